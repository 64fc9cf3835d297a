// The track sound, effect, CV and global-settings objects: registration, what they send (controller
// values and records, golden bytes typed from the record layouts), and what they take from records.

#include "VessikModelRig.h"

#include "machine_data/RecordHelpers.h"
#include "support/TestUtil.h"
#include "vessik_model/Cv.h"
#include "vessik_model/Fx.h"
#include "vessik_model/Globals.h"
#include "vessik_model/Sound.h"
#include "vessik_model/VessikParameterIds.h"
#include "vessik_storage/VessikByteOrder.h"
#include "vessik_storage/VessikParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

using namespace Vessik;
using vessiktest::ControllerItem;
using vessiktest::hexBytes;
using vessiktest::Rig;

namespace
{
// Drives the sound, effect, CV and global-settings objects against a rig that captures what they
// send. Values enter as if from the machine, the editor, the host or a stored record, and leave
// either as single controller values, which the rig shows after a flush, or as a whole setup
// record. Setup records are compared with golden bytes in device order, while the storage setters
// take the same fields in host order, so byte swaps sit between the two. Tests in which edits are
// sent in the background start the object's thread and stop it again before the object goes.
int valueOf (const MachineDataObject& o, const juce::Identifier& id)
{
    int v = -999999;
    EXPECT_TRUE (o.getValue (id, v)) << id.toString();
    return v;
}

// Keeps the order of the ids, so a comparison covers registration order and not just membership.
std::vector<std::string> texts (const std::vector<juce::Identifier>& ids)
{
    std::vector<std::string> out;
    for (const auto& id : ids)
        out.push_back (id.toString().toStdString());
    return out;
}

// Two digits per byte and a line break after every sixteenth, so that a failed comparison shows
// which bytes differ and not just that two vectors do.
std::string hexOf (const std::vector<std::uint8_t>& bytes)
{
    std::string s;
    for (size_t i = 0; i < bytes.size(); ++i)
        s += juce::String::toHexString (bytes[i]).paddedLeft ('0', 2).toStdString() + ((i + 1) % 16 == 0 ? "\n" : " ");
    return s;
}

/** A registered identifier: one the object holds a value for. */
bool holds (const MachineDataObject& o, const juce::Identifier& id)
{
    // Tries both getters because names are held as strings and the rest as integers; an id missing
    // from both was never registered.
    int v = 0;
    juce::String s;
    return o.getValue (id, v) || o.getStringValue (id, s);
}

//==============================================================================
TEST (VessikSound, RegistrationAndInitialValues)
{
    // Must precede the object, so that JUCE outlives it.
    juce::ScopedJuceInitialiser_GUI juce;
    Sound sound;
    const auto ids = sound.getIds();
    // 166 keys exist, less the group word and Sound_NoiseToMain, which are not registered.
    EXPECT_EQ (ids.size(), 164u);
    for (const auto* id : allSoundIds())
        EXPECT_EQ (holds (sound, *id), *id != soundGroupWord && *id != Sound_NoiseToMain) << id->toString();

    const auto automatable = sound.getAutomatableIds (0);
    ASSERT_EQ (automatable.size(), 98u);
    EXPECT_EQ (automatable.front(), Sound_Osc1Tune);
    EXPECT_EQ (automatable[1], Sound_Osc2Tune);
    EXPECT_EQ (automatable[2], Sound_Osc1Detune);
    EXPECT_EQ (automatable.back(), Sound_None);
    // The frequency modulation keys are registered but not offered for automation.
    for (const auto& freqMod : { Sound_Osc1FreqMod, Sound_Osc2FreqMod, Sound_Osc12FreqMod })
        EXPECT_EQ (std::count (automatable.begin(), automatable.end(), freqMod), 0);
    // The registration order ahead of the table parameters, and the performance sources after them.
    EXPECT_EQ (texts ({ ids.begin(), ids.begin() + 8 }),
               (std::vector<std::string> { "Sound_Name", "Sound_Tags", "Sound_OscillatorDrift", "Sound_PortamentoMode", "Sound_LegatoMode",
                                           "Sound_VelocityVolMode", "Sound_ResonanceBoost", "Sound_Osc1Tune" }));
    // Seven parameters of the object's own take indexes 0 to 6 and the table parameters 7 to 107.
    // After the bipolar switch at 108 come five performance sources of 11 entries, one for the
    // source itself, five depths and five destinations: velocity starts at 109, aftertouch at 120,
    // and 109 + 55 gives the 164 in total.
    EXPECT_EQ (ids[107], Sound_None);
    EXPECT_EQ (ids[108], Sound_VelocityBipolar);
    EXPECT_EQ (ids[109], Sound_Velocity);
    EXPECT_EQ (ids[120], Sound_Aftertouch);
    EXPECT_EQ (ids.back(), Sound_BreathEDestination);

    juce::String name;
    EXPECT_TRUE (sound.getStringValue (Sound_Name, name));
    EXPECT_EQ (name, "NEW SOUND");
    // Holds a reference, which is fine for the global ids but would dangle with a temporary one.
    struct Initial
    {
        const juce::Identifier& id;
        int value;
    };
    // A depth of 32768 is the middle of the range and stands for no modulation; a destination
    // keeps its number in the high byte, so 3072 is 12 * 256 and 12288 is 48 * 256.
    const Initial initial[] = {
        { Sound_Tags, 0 },
        { Sound_OscillatorDrift, 1 },
        { Sound_PortamentoMode, 2 },
        { Sound_LegatoMode, 0 },
        { Sound_VelocityVolMode, 2 },
        { Sound_ResonanceBoost, 1 },
        { Sound_VelocityBipolar, 0 },
        { Sound_VelocityADepth, 32768 },
        { Sound_BreathEDepth, 32768 },
        { Sound_AftertouchCDestination, 0 },
        { Sound_ModWheel, 0 },
        { Sound_Osc1Tune, 16384 },
        { Sound_EnvFilterDest1, 3072 },
        { Sound_Lfo2Dest2, 12288 },
        { Sound_None, 0 },
    };
    for (const auto& i : initial)
        EXPECT_EQ (valueOf (sound, i.id), i.value) << i.id.toString();
    EXPECT_EQ (sound.getNoneId(), Sound_None);
    // A destination number that belongs to no parameter gives the none id and not a null one, so
    // callers get a registered key in both cases.
    EXPECT_EQ (sound.findIdByModulationDestination (200), Sound_None);
    float normalised = 0;
    EXPECT_FALSE (sound.getNormalisedValue (Sound_Filter12Frequency, normalised)) << "a destination-only row has no width";
}

TEST (VessikSound, TableParametersGoAsControllerValues)
{
    // The rig comes before the sound so that the interface the sound points to is destroyed after
    // it.
    Rig rig;
    Sound sound;
    sound.setTrackIndex (2);
    EXPECT_FALSE (sound.transmitToMachine (Sound_Lfo1Depth1, 20000)) << "no interface yet";
    sound.setInterface (rig.interface());
    EXPECT_TRUE (sound.transmitToMachine (Sound_Lfo1Depth1, 20000));
    // Three kinds of refusal: a null id, a key that exists but is not registered, and a key
    // unknown to the model. None of them may leave an item in the queue, which the exact
    // comparison below confirms.
    EXPECT_FALSE (sound.transmitToMachine (juce::Identifier(), 1));
    EXPECT_FALSE (sound.transmitToMachine (Sound_NoiseToMain, 1));
    EXPECT_FALSE (sound.transmitToMachine (juce::Identifier ("Sound_Nothing"), 1));
    // Storing a value as if from the machine sends nothing; the item with 5000 comes from the
    // resend, which takes the stored value.
    ASSERT_TRUE (sound.setValueFromMachine (Sound_AmpPan, 5000, false));
    EXPECT_TRUE (sound.resendToMachine (Sound_AmpPan));
    // Controller values wait in a queue until the rig flushes it, so reading them earlier would
    // find nothing.
    rig.flush();
    // The first field is 5 for a track sound, the next two carry the track, and the last two are
    // the parameter's transmit number and its value.
    const std::vector<ControllerItem> expected { { 5, 2, 2, 167, 20000 }, { 5, 2, 2, 133, 5000 } };
    EXPECT_EQ (rig.controllers(), expected);
    // Table parameters must not trigger the much larger setup record.
    EXPECT_TRUE (rig.records().empty());
    EXPECT_TRUE (rig.instrument.protocolErrors().empty());
}

// Sound setup record, device order (big-endian words), typed from its layout: track, tags, name,
// five setup bytes, then the modulation block: velocity slots A..E at 27 {depth, 0, destination},
// byte 47, bipolar at 48, pitch bend at 49, mod wheel at 69, breath at 89, aftertouch at 109.
const char* const goldenSetup = "00 01"                                           // track 1
                                "80 00 00 01"                                     // tags
                                "4E 45 57 20 53 4F 55 4E 44 00 00 00 00 00 00 00" // "NEW SOUND"
                                "01 02 00 02 01"                                  // drift, portamento, legato, velocity volume, boost
                                "03 E8 00 60"                                     // velocity A: 33768 - 32768, destination 96
                                "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00" // velocity B..E
                                "00 01"                                           // byte 47, bipolar
                                "00 00 00 00 00 00 00 00"                         // pitch bend A, B
                                "80 00 00 02";                                    // pitch bend C: depth 0, destination 600

// Puts the values behind goldenSetup into a sound; the two have to change together. It returns
// void because the ASSERT macros need that, and a failing one leaves this helper but not the
// calling test.
void setUpGoldenSound (Sound& sound)
{
    sound.setTrackIndex (1);
    // The top bit is set on purpose: tags are 32 plain bits held in a signed integer, and the
    // pattern must pass unchanged although the number is negative.
    ASSERT_TRUE (sound.setPlainValueFromMachine (Sound_Tags, static_cast<int32_t> (0x80000001u)));
    // On the wire a depth is the value less 32768, so 33768 becomes 1000, or 03 E8. A destination
    // is the value divided by 256, so 24576 becomes 96, or 60.
    ASSERT_TRUE (sound.setValueFromMachine (Sound_VelocityADepth, 33768, false));
    ASSERT_TRUE (sound.setValueFromMachine (Sound_VelocityADestination, 24576, false));
    ASSERT_TRUE (sound.setValueFromMachine (Sound_VelocityBipolar, 1, false));
    ASSERT_TRUE (sound.setValueFromMachine (Sound_PitchBendCDepth, 0, false));
    // Not a multiple of 256: 600 / 256 gives 2 and drops the remainder of 88, so this value does
    // not survive the round trip.
    ASSERT_TRUE (sound.setValueFromMachine (Sound_PitchBendCDestination, 600, false));
}

TEST (VessikSound, SetupRecordGoldenBytesBothWays)
{
    Rig rig;
    Sound sound;
    sound.setInterface (rig.interface());
    setUpGoldenSound (sound);
    // Resending one modulation parameter sends the complete record, since these parameters have no
    // controller value of their own. The record is there without a flush.
    EXPECT_TRUE (sound.resendToMachine (Sound_VelocityADepth));
    const auto records = rig.records();
    ASSERT_EQ (records.size(), 1u);
    EXPECT_EQ (records[0].dataType, 6);
    EXPECT_EQ (records[0].argument, 1);
    EXPECT_EQ (records[0].command, 0x10);
    // 129 bytes is the full record: 27 ahead of the modulation block and 102 for the block. The
    // golden text spells out the first 61; the slots left at their default depth of 32768 give
    // zeros.
    const auto golden = hexBytes (goldenSetup, 129);
    EXPECT_EQ (hexOf (records[0].payload), hexOf (golden));

    // Back: the golden record's fields, as a stored sound carries them, load into the same values.
    TlAsyncSoundSetupData device, host;
    // The bytes are copied into the struct as they stand and then swapped, so the words are right
    // in host order alone.
    std::memcpy (&device, golden.data(), sizeof device);
    byteSwapSoundSetupData (&device, &host);
    sound_t stored;
    // The stored sound is cleared first because loading also reads its parameter array, which this
    // test does not fill in.
    std::memset (&stored, 0, sizeof stored);
    stored.tags = host.tags;
    std::memcpy (stored.name, host.name, 16);
    stored.setupParameters.oscillatorDrift = host.oscillatorDrift;
    stored.setupParameters.portamentoMode = host.portamentoMode;
    stored.setupParameters.legatoMode = host.legatoMode;
    stored.setupParameters.velocityVolMode = host.velocityVolMode;
    stored.setupParameters.resonanceBoost = host.resonanceBoost;
    stored.velocityMod = host.modulation.velocityMod;
    stored.pitchBendMod = host.modulation.pitchBendMod;
    stored.modWheelMod = host.modulation.modWheelMod;
    stored.breathMod = host.modulation.breathMod;
    stored.aftertouchMod = host.modulation.aftertouchMod;
    // A fresh object, so that a field the loader skipped shows its default and not the value set
    // earlier.
    Sound loaded;
    // The record begins with the track number but a stored sound has none, so the track must be
    // set by hand or the first two bytes would differ.
    loaded.setTrackIndex (1);
    ASSERT_TRUE (loaded.setFromSoundStorage (stored));
    TlAsyncSoundSetupData rebuilt;
    ASSERT_TRUE (loaded.buildSoundSetup (rebuilt));
    TlAsyncSoundSetupData rebuiltDevice;
    // Building gives host order; it is swapped back before the comparison with the device-order
    // golden bytes.
    byteSwapSoundSetupData (&rebuilt, &rebuiltDevice);
    EXPECT_EQ (std::memcmp (&rebuiltDevice, golden.data(), sizeof rebuiltDevice), 0);
    // The field 2 loads as 2 * 256 = 512. The rebuilt record still matches because 512 and 600
    // give the same field.
    EXPECT_EQ (valueOf (loaded, Sound_PitchBendCDestination), 512) << "600 travels as 2";
}

TEST (VessikSound, SetupRecordFieldCases)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // No interface is set, since building a record only reads the object's values.
    Sound sound;
    TlAsyncSoundSetupData r;

    ASSERT_TRUE (sound.setValueFromMachine (Sound_VelocityBDestination, 300, false));
    // The longest name that fits. It is stored in upper case and fills the field to its last byte,
    // so the text has to be read with an explicit length of 16.
    sound.setValueFromGui2 (Sound_Name, juce::String ("abcdefghijklmnop"));
    ASSERT_TRUE (sound.buildSoundSetup (r));
    EXPECT_EQ (std::string (r.name, 16), "ABCDEFGHIJKLMNOP") << "16 characters, no terminator";
    EXPECT_EQ (r.modulation.velocityMod.destinations[1].paramId, 1);

    struct Depth
    {
        int value;
        int16_t field;
    };
    // The field is a signed 16-bit number, the value less 32768. 65536 would give 32768, one more
    // than fits, and is held at 32767 where it would otherwise turn into the deepest negative
    // depth. The built record and the conversion function are checked against the same table.
    for (const auto& d : { Depth { 32768, 0 }, Depth { 0, -32768 }, Depth { 65535, 32767 }, Depth { 65536, 32767 }, Depth { 1, -32767 } })
    {
        ASSERT_TRUE (sound.setValueFromMachine (Sound_AftertouchEDepth, d.value, false));
        ASSERT_TRUE (sound.buildSoundSetup (r));
        EXPECT_EQ (r.modulation.aftertouchMod.destinations[4].depth, d.field) << d.value;
        EXPECT_EQ (depthField (d.value), d.field) << d.value;
    }
    struct Destination
    {
        int value;
        int8_t field;
    };
    // The low byte is dropped, not rounded: 255 still gives 0 and 300 gives 1. 32512 is 127 * 256,
    // the largest destination a signed byte can hold.
    for (const auto& d : { Destination { 24576, 96 }, Destination { 300, 1 }, Destination { 255, 0 }, Destination { 32512, 127 } })
        EXPECT_EQ (destinationField (d.value), d.field) << d.value;
}

TEST (VessikSound, EditsSendRecordOrControllerValue)
{
    Rig rig;
    Sound sound;
    sound.setTrackIndex (3);
    sound.setInterface (rig.interface());
    // Edits from the editor are sent by the object's own thread, so without it the waits below
    // would time out.
    sound.startThread();

    // Counts the setup records of this track alone; the comparison yields 0 or 1 and is added
    // directly.
    auto recordsOfTrack3 = [&]
    {
        size_t n = 0;
        for (const auto& r : rig.records())
            n += r.dataType == 6 && r.argument == 3;
        return n;
    };
    // The test waits for each record before the next edit, so that the count can be compared
    // exactly.
    sound.setValueFromGui2 (Sound_VelocityADepth, 40000);
    ASSERT_TRUE (tltest::waitUntil ([&] { return recordsOfTrack3() == 1; }));
    sound.setValueFromGui2 (Sound_PortamentoMode, 1);
    ASSERT_TRUE (tltest::waitUntil ([&] { return recordsOfTrack3() == 2; }));
    sound.setValueFromGui2 (Sound_Name, juce::String ("Bass"));
    ASSERT_EQ (recordsOfTrack3(), 3u) << "a name goes at once, on the editing thread";
    // The name starts at byte 6, after two bytes of track and four of tags. The length 5 is given
    // so that the terminator after the four letters is compared too.
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (rig.records().back().payload.data()) + 6, 5), std::string ("BASS\0", 5));

    sound.setValueFromGui2 (Sound_Lfo1Depth1, 12345);
    // A table parameter of track 3: it must come out as this controller item and leave the record
    // count at 3.
    const ControllerItem item { 5, 3, 3, 167, 12345 };
    ASSERT_TRUE (tltest::waitUntil (
        [&]
        {
            // Flushed inside the wait because the thread may queue the value after an earlier
            // flush has run.
            rig.flush();
            const auto c = rig.controllers();
            return std::find (c.begin(), c.end(), item) != c.end();
        }));
    EXPECT_EQ (recordsOfTrack3(), 3u);
    // Stopped while the sound and the rig still exist, since the thread uses both.
    sound.stopThread (5000);
}

TEST (VessikSound, TakesAStoredSound)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Sound sound;
    sound_t stored;
    std::memset (&stored, 0, sizeof stored);
    // A distinct value at every index, inside every range but the narrow ones (which clamp).
    for (int d = 0; d < numSoundParams; ++d)
        stored.params[d] = static_cast<uint16_t> (200 + d);
    // The word is unsigned in storage but is read as signed 16 bits, so 0xFFFF counts as -1 and
    // goes to the minimum, not to the maximum.
    stored.params[0] = 0xFFFF;  // Sound_Osc1Tune: -1 clamps to the minimum 128
    // Several words share Sound_None and are written in index order, so the last one decides:
    // 32600 from index 103, limited to 32512, replaces the 1000.
    stored.params[96] = 1000;   // Sound_None, then 101..103 land on it as well
    stored.params[103] = 32600; // clamped to 32512
    stored.tags = 0xFFFFFFFFu;
    std::memcpy (stored.name, "PAD\0", 4);
    // Copied over the five setup bytes in their order: drift, portamento, legato, velocity volume
    // and resonance boost.
    const uint8_t setup[] = { 0, 1, 2, 3, 1 };
    std::memcpy (&stored.setupParameters, setup, 5);
    // The braces hold depth, a middle byte and destination. The middle byte is 3 here to show that
    // it has no effect: the results are -100 + 32768 = 32668 and 9 * 256 = 2304.
    stored.velocityMod.destinations[0] = { -100, 3, 9 };
    // The negative destination would give -1280 and is held at 0.
    stored.velocityMod.destinations[4] = { 32767, 0, -5 };
    stored.velocityMod.bipolar = 1;
    stored.pitchBendMod.destinations[2] = { -32768, 0, 96 };
    stored.breathMod.destinations[1] = { 7, 0, 20 };
    stored.aftertouchMod.destinations[3] = { 1, 0, 127 };
    ASSERT_TRUE (sound.setFromSoundStorage (stored));

    // Index 0 has its own expectation because of the clamped value, and 96 is skipped because
    // later words overwrite it. For the rest, the index in the array is the parameter's modulation
    // destination.
    for (int d = 1; d <= 100; ++d)
    {
        if (d == 96)
            continue;
        const auto id = sound.findIdByModulationDestination (d);
        ASSERT_FALSE (id.isNull()) << d;
        int row = -1;
        ASSERT_TRUE (sound.getParameterNumber (id, row));
        const auto& r = parameterRow (row);
        EXPECT_EQ (r.modulationDestination, d);
        // The expected value takes its limits from the table row, so narrow parameters are covered
        // without listing them: one whose maximum is below 200 + d must hold that maximum.
        EXPECT_EQ (valueOf (sound, id), juce::jlimit (r.minimum, r.maximum, 200 + d)) << id.toString();
    }
    struct Expect
    {
        const juce::Identifier& id;
        int value;
    };
    // The cleared slots matter as well: velocity B has a stored depth of 0, which loads as 32768.
    const Expect expected[] = {
        { Sound_Osc1Tune, 128 },
        { Sound_Osc2Tune, 201 },
        { Sound_None, 32512 },
        { Sound_Tags, -1 },
        { Sound_OscillatorDrift, 0 },
        { Sound_PortamentoMode, 1 },
        { Sound_LegatoMode, 2 },
        { Sound_VelocityVolMode, 3 },
        { Sound_ResonanceBoost, 1 },
        { Sound_VelocityBipolar, 1 },
        { Sound_VelocityADepth, 32668 },
        { Sound_VelocityADestination, 2304 },
        { Sound_VelocityEDepth, 65535 },
        { Sound_VelocityEDestination, 0 },
        { Sound_VelocityBDepth, 32768 },
        { Sound_PitchBendCDepth, 0 },
        { Sound_PitchBendCDestination, 24576 },
        { Sound_BreathBDepth, 32775 },
        { Sound_BreathBDestination, 5120 },
        { Sound_AftertouchDDepth, 32769 },
        { Sound_AftertouchDDestination, 32512 },
    };
    for (const auto& e : expected)
        EXPECT_EQ (valueOf (sound, e.id), e.value) << e.id.toString();
    juce::String name;
    EXPECT_TRUE (sound.getStringValue (Sound_Name, name));
    EXPECT_EQ (name, "PAD");
}

//==============================================================================
// A modulation block in device order, typed from its layout: velocity A..E at 0, byte 20, bipolar at
// 21, pitch bend at 22, mod wheel at 42, breath at 62, aftertouch at 82 (4 bytes a slot).
const char* const goldenBlock = "03 E8 00 09"                                                 // velocity A: depth 1000, destination 9
                                "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"             // velocity B..E
                                "00 01"                                                       // byte 20, bipolar
                                "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00" // pitch bend
                                "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00" // mod wheel
                                "00 00 00 00 00 00 00 00 80 00 00 49";                        // breath A, B, C: depth 0, destination 73

// Checks the modulation block of an effect or CV object, whose record is that block alone. The rig
// must not hold a record yet, because exactly one is expected afterwards. The values set here
// belong to goldenBlock and have to change with it.
template <typename Track>
void checkModulationBlock (Track& track, Rig& rig, const juce::Identifier& bipolar, ModulationIds::Lookup velocityDepth,
                           ModulationIds::Lookup velocityDestination, ModulationIds::Lookup breathDepth,
                           ModulationIds::Lookup breathDestination, uint8_t dataType, uint16_t argument)
{
    // In the golden bytes 33768 becomes 1000 (03 E8), 2304 becomes 9, a breath depth of 0 becomes
    // -32768 (80 00), and 18688 becomes 73 (49).
    ASSERT_TRUE (track.setValueFromMachine (velocityDepth (0), 33768, false));
    ASSERT_TRUE (track.setValueFromMachine (velocityDestination (0), 2304, false));
    ASSERT_TRUE (track.setValueFromMachine (bipolar, 1, false));
    ASSERT_TRUE (track.setValueFromMachine (breathDepth (2), 0, false));
    ASSERT_TRUE (track.setValueFromMachine (breathDestination (2), 18688, false));
    EXPECT_TRUE (track.resendToMachine (breathDepth (2)));
    const auto records = rig.records();
    ASSERT_EQ (records.size(), 1u);
    EXPECT_EQ (records[0].dataType, dataType);
    EXPECT_EQ (records[0].argument, argument);
    // Five sources of five slots at 4 bytes make 100, and the two bytes after the velocity slots,
    // one of them the bipolar switch, bring it to 102.
    const auto golden = hexBytes (goldenBlock, 102);
    EXPECT_EQ (hexOf (records[0].payload), hexOf (golden));
}

/** Loads the host-order form of a device-order block into a fresh object's setup record. */
template <typename Record>
void putBlock (Record& record, const std::vector<uint8_t>& deviceOrder)
{
    // Needs at least a block's worth of bytes. It replaces the five sources and leaves the
    // record's parameter words alone; the bipolar switch travels inside the velocity part.
    modulationBlock_t device, host;
    std::memcpy (&device, deviceOrder.data(), sizeof device);
    byteSwapModulationBlock (&device, &host);
    record.velocityMod = host.velocityMod;
    record.pitchBendMod = host.pitchBendMod;
    record.modWheelMod = host.modWheelMod;
    record.breathMod = host.breathMod;
    record.aftertouchMod = host.aftertouchMod;
}

TEST (VessikFx, RegistrationControllerValuesAndBlock)
{
    Rig rig;
    // Without an interface the object still works as a store, but both ways of sending report
    // false.
    Fx noLink (nullptr);
    EXPECT_FALSE (noLink.transmitToMachine (FX_ChorusSpeed, 13056));
    EXPECT_FALSE (noLink.resendToMachine (FX_BreathCDepth));
    EXPECT_FALSE (noLink.resendToMachine (FX_ChorusSpeed));

    Fx fx (rig.interface());
    EXPECT_EQ (fx.getIds().size(), 113u);
    const auto automatable = fx.getAutomatableIds (0);
    ASSERT_EQ (automatable.size(), 57u);
    EXPECT_EQ (automatable.front(), FX_ExtIn1Lev);
    EXPECT_EQ (automatable[1], FX_ExtIn1Pan);
    EXPECT_EQ (automatable[36], FX_Lfo1Speed);
    EXPECT_EQ (automatable[37], FX_Lfo2Speed);
    EXPECT_EQ (automatable.back(), FX_None);
    // 57 table parameters come first, then velocity with its ten slot entries. The bipolar switch
    // follows at 57 + 11 = 68, after its source and not before it as in the sound.
    EXPECT_EQ (fx.getIds()[57], FX_Velocity);
    EXPECT_EQ (fx.getIds()[68], FX_VelocityBipolar);
    EXPECT_EQ (fx.getDisplayName (FX_DelayMode), "Delay Pingpong");
    EXPECT_EQ (fx.getDisplayName (FX_DelayTime), "Delay Time");
    EXPECT_EQ (valueOf (fx, FX_ExtIn2Pan), 32512);
    EXPECT_EQ (valueOf (fx, FX_BreathEDepth), 32768);
    EXPECT_EQ (fx.getNoneId(), FX_None);

    EXPECT_TRUE (fx.transmitToMachine (FX_ChorusSpeed, 13056));
    rig.flush(); // one batch merges the values of one parameter
    ASSERT_TRUE (fx.setValueFromMachine (FX_ChorusSpeed, 13312, false));
    EXPECT_TRUE (fx.resendToMachine (FX_ChorusSpeed));
    EXPECT_FALSE (fx.transmitToMachine (juce::Identifier(), 1));
    rig.flush();
    // Both values survive because of the flush between them. The leading 8, 4, 4 mark effect
    // parameters, and 201 is the number of the chorus speed.
    const std::vector<ControllerItem> expected { { 8, 4, 4, 201, 13056 }, { 8, 4, 4, 201, 13312 } };
    EXPECT_EQ (rig.controllers(), expected);
    // The helper called next relies on this: it expects its own record to be the first.
    EXPECT_TRUE (rig.records().empty());

    checkModulationBlock (fx, rig, FX_VelocityBipolar, getFxVelocityDepthId, getFxVelocityDestinationId, getFxBreathDepthId,
                          getFxBreathDestinationId, 9, 4);

    // The same golden bytes now go the other way, into an object with no link.
    fxSetup_t record;
    std::memset (&record, 0, sizeof record);
    putBlock (record, hexBytes (goldenBlock, 102));
    Fx loaded (nullptr);
    ASSERT_TRUE (loaded.setFromFxSetupStorage (record));
    // Equality holds here because the destinations used are multiples of 256 and lose nothing on
    // the way. The last two ids were never set and check that a zero slot loads as the default.
    for (const auto* id : { &FX_VelocityADepth, &FX_VelocityADestination, &FX_VelocityBipolar, &FX_BreathCDepth, &FX_BreathCDestination,
                            &FX_PitchBendADepth, &FX_AftertouchEDestination })
        EXPECT_EQ (valueOf (loaded, *id), valueOf (fx, *id)) << id->toString();
}

TEST (VessikFx, TakesAnEffectSetup)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Fx fx (nullptr);
    fxSetup_t record;
    std::memset (&record, 0, sizeof record);
    // Gives each word a value that names its slot: a parameter that reads 139 was loaded from slot
    // 39.
    for (int slot = 0; slot < numFxParams; ++slot)
        record.params[slot] = static_cast<uint16_t> (100 + slot);
    // Above the range of the delay mode, which must end at its maximum of 256.
    record.params[37] = 512;
    // As in the sound, the middle byte has no effect, and the negative destination in the
    // aftertouch slot below loads as 0.
    record.velocityMod.destinations[0] = { -100, 5, 9 };
    record.velocityMod.bipolar = 1;
    record.aftertouchMod.destinations[4] = { 10, 0, -3 };
    ASSERT_TRUE (fx.setFromFxSetupStorage (record));
    struct Expect
    {
        const juce::Identifier& id;
        int value;
    };
    // FX_None ends with 175, the value of slot 75, and not with that of an earlier slot.
    const Expect expected[] = {
        { FX_ExtIn1Lev, 100 },
        { FX_ExtIn2ReverbSend, 109 },
        { FX_ChorusPreDelay, 126 },
        { FX_DelayMode, 256 },
        { FX_DelayWidth, 139 },
        { FX_Lfo1Mult, 155 },
        { FX_Lfo2Depth2, 172 },
        { FX_None, 175 },
        { FX_VelocityADepth, 32668 },
        { FX_VelocityADestination, 2304 },
        { FX_VelocityBipolar, 1 },
        { FX_AftertouchEDepth, 32778 },
        { FX_AftertouchEDestination, 0 },
    };
    for (const auto& e : expected)
        EXPECT_EQ (valueOf (fx, e.id), e.value) << e.id.toString();
}

TEST (VessikCv, RegistrationControllerValuesAndBlock)
{
    Rig rig;
    Cv cv (rig.interface());
    EXPECT_EQ (cv.getIds().size(), 125u);
    const auto automatable = cv.getAutomatableIds (0);
    ASSERT_EQ (automatable.size(), 69u);
    EXPECT_EQ (automatable.front(), CV_CvCoarse1);
    EXPECT_EQ (automatable[68], CV_None);
    EXPECT_EQ (cv.getDisplayName (CV_CvCoarse1), "CV A Coarse Tune");
    EXPECT_EQ (cv.getDisplayName (CV_None), "None");
    EXPECT_EQ (cv.getNoneId(), CV_None);

    EXPECT_TRUE (cv.transmitToMachine (CV_CvCoarse2, 16384));
    // A valid key of another group is refused, so objects do not send each other's parameters.
    EXPECT_FALSE (cv.transmitToMachine (FX_ChorusSpeed, 1)) << "not a CV parameter";
    rig.flush();
    // 11, 5, 5 mark a CV parameter in the way that 8, 4, 4 mark an effect parameter.
    const std::vector<ControllerItem> expected { { 11, 5, 5, 270, 16384 } };
    EXPECT_EQ (rig.controllers(), expected);

    checkModulationBlock (cv, rig, CV_VelocityBipolar, getCvVelocityDepthId, getCvVelocityDestinationId, getCvBreathDepthId,
                          getCvBreathDestinationId, 12, 5);

    cvSetup_t record;
    std::memset (&record, 0, sizeof record);
    for (int slot = 0; slot < numCvParams; ++slot)
        record.params[slot] = static_cast<uint16_t> (50 + slot);
    record.params[71] = 7;
    putBlock (record, hexBytes (goldenBlock, 102));
    // Must follow putBlock, which would overwrite it. The destination from the golden block stays,
    // so the slot loads as depth 32668 with destination 2304.
    record.velocityMod.destinations[0].depth = -100;
    Cv loaded (nullptr);
    ASSERT_TRUE (loaded.setFromCvSetupStorage (record));
    EXPECT_EQ (valueOf (loaded, CV_CvCoarse1), 50);
    // The value shows that this parameter comes from word 67.
    EXPECT_EQ (valueOf (loaded, CV_NoteSlidetime4), 50 + 67);
    // Words that name no parameter fall to CV_None and the last one wins, so the 7 from word 71 is
    // what remains.
    EXPECT_EQ (valueOf (loaded, CV_None), 7) << "slots 69..71 name no parameter";
    EXPECT_EQ (valueOf (loaded, CV_VelocityADepth), 32668);
    EXPECT_EQ (valueOf (loaded, CV_VelocityADestination), 2304);
    EXPECT_EQ (valueOf (loaded, CV_BreathCDestination), 18688);
    EXPECT_EQ (valueOf (loaded, CV_VelocityBipolar), 1);
}

//==============================================================================
TEST (VessikGlobals, RegistrationRecordAndMultiMap)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Globals globals;
    EXPECT_EQ (globals.getIds().size(), 84u);
    // Globals_MidiTurbo has a key but is not registered with the object.
    for (const auto* id : allGlobalsIds())
        EXPECT_EQ (holds (globals, *id), *id != Globals_MidiTurbo) << id->toString();
    struct Initial
    {
        const juce::Identifier& id;
        int value;
    };
    const Initial initial[] = {
        { Midi_ProgramChangeRxChannel, -1 },
        { Globals_MasterTune, 4400 },
        { Cv1Note2, 72 },
        { Cv1NoteVoltage2, 1000 },
        { Cv1TrigLength, 32 },
        { Cv4ValueVoltageMax, 5000 },
        { Click_Pitch, 1300 },
        { Midi_TrackCvChannel, 5 },
        { Midi_InputFilter, 3 },
        { Midi_ParamInputEnabled, 1 },
        { Globals_MultiMap, 0 },
    };
    for (const auto& i : initial)
        EXPECT_EQ (valueOf (globals, i.id), i.value) << i.id.toString();
    // Ten keys go ahead of the second output's type.
    EXPECT_EQ (globals.getIds()[10], Cv2Type);
    EXPECT_EQ (globals.getIds()[5], Cv1TrigLength) << "TrigLength before TrigLevel and TrigPolarity";
    // The output lookups count from 0, so 3 is Cv4. Index 4 and a negative index turned unsigned
    // both give a null id.
    EXPECT_EQ (getCvOutputTrigLevelId (3), Cv4TrigLevel);
    EXPECT_TRUE (getCvOutputTrigLevelId (4).isNull());
    EXPECT_EQ (getCvOutputValueVoltageMixId (0).toString(), "Cv1ValueVoltageMix");
    EXPECT_TRUE (getCvOutputTypeId (static_cast<std::uint64_t> (-1)).isNull());
    for (const auto& m : globals.getMultiMapEntries())
        EXPECT_EQ (m.rangeLen, 0);

    // A cleared record is a full set of values, not a partial update: fields left at zero
    // overwrite the defaults, as Cv1NoteVoltage2 shows by going from 1000 to 0.
    projectGlobals_t record;
    std::memset (&record, 0, sizeof record);
    // Array indexes are one less than the numbers in the keys, so cvSettings[2] fills Cv3Type. The
    // note fields are offset as well: note1 of the first output is Cv1Note2.
    record.cvSettings[2].type = 6;
    record.cvSettings[0].note1 = 84;
    // Voltages may be negative and must keep their sign when loaded.
    record.cvSettings[3].valueRangeMin = -10000;
    record.clickPitch = 900;
    record.midiChannel[5] = 15;
    record.midiProgramChangeRxChannel = 4;
    record.masterTune = 4420;
    record.midiTrkChannelLiveRecording = 1;
    // The last entry of the map, which shows that the copy reaches the end.
    record.multiMapEntries[127].rangeLen = 12;
    EXPECT_TRUE (globals.setFromGlobalsStorage (record));
    const Initial loaded[] = {
        { Cv3Type, 6 },
        { Cv1Note2, 84 },
        { Cv4ValueVoltageMix, -10000 },
        { Click_Pitch, 900 },
        { Midi_TrackCvChannel, 15 },
        { Midi_ProgramChangeRxChannel, 4 },
        { Globals_MasterTune, 4420 },
        { Midi_TrkChannelLiveRecording, 1 },
        { Cv1NoteVoltage2, 0 },
        { Globals_MultiMap, 1 },
    };
    for (const auto& l : loaded)
        EXPECT_EQ (valueOf (globals, l.id), l.value) << l.id.toString();
    EXPECT_EQ (globals.getMultiMapEntries()[127].rangeLen, 12);
    // Globals_MultiMap is a counter of loads and not the map itself, which is read through
    // getMultiMapEntries().
    EXPECT_TRUE (globals.setFromGlobalsStorage (record));
    EXPECT_EQ (valueOf (globals, Globals_MultiMap), 2) << "counted even when the map is unchanged";

    // The false result does not mean that the value was dropped; the next check finds 4300 stored.
    EXPECT_FALSE (globals.setValueFromStorage (Globals_MasterTune, 4300)) << "a plain value has no range";
    EXPECT_EQ (valueOf (globals, Globals_MasterTune), 4300);
    EXPECT_FALSE (globals.transmitToMachine (Globals_MasterTune, 1));
    EXPECT_FALSE (globals.resendToMachine (Globals_MasterTune));
}

TEST (VessikGlobals, MultiMapReadersNeverSeeHalfAMap)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Globals globals;
    // Shared by the two threads: the flag ends the reader, and the counters report torn maps and
    // finished copies.
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 }, copies { 0 };
    std::thread reader (
        [&]
        {
            while (!done.load())
            {
                // Takes its own copy and examines that, so the copy is the step that must not
                // overlap with a store.
                const auto map = globals.getMultiMapEntries();
                const auto first = map[0].rangeLen;
                // The writer gives both fields of all the entries one number, so a single
                // differing field means that parts of two maps were mixed.
                for (const auto& e : map)
                    if (e.rangeLen != first || e.function != first)
                        ++torn;
                ++copies;
            }
        });
    projectGlobals_t record;
    std::memset (&record, 0, sizeof record);
    // Runs at least 300 rounds, and longer until the reader has made 100 copies; a slow start of
    // the reader could otherwise let the writer finish before the two overlap.
    for (int round = 1; round <= 300 || copies.load() < 100; ++round)
    {
        // The remainder keeps the number between 0 and 99, which fits a signed byte, and makes
        // neighbouring rounds differ.
        for (auto& e : record.multiMapEntries)
            e.rangeLen = e.function = static_cast<int8_t> (round % 100);
        globals.setFromGlobalsStorage (record);
    }
    // Set before the join, or the reader would loop on and the join would never return.
    done = true;
    reader.join();
    EXPECT_EQ (torn.load(), 0);
}

//==============================================================================
TEST (VessikDataObjects, RefusalsOfAFullQueueAreNotLost)
{
    Rig rig;
    // The refusal's cause, as the send loop reads it: only a full queue is worth a retry.
    clearRealtimeChangeRefusal();
    // With no worker the change is refused, but the cause must not read as a full queue, since
    // waiting would not help.
    EXPECT_FALSE (queueRealtimeChange (nullptr, 5, 0, 0, 1, 2));
    EXPECT_FALSE (lastRealtimeChangeFoundQueueFull());

    auto& io = rig.worker->getIoProcessor();
    int filled = 0;
    // Filled until it refuses. The type 99 keeps these items apart from the sound's own, which
    // have type 5.
    while (io.queueControllerValue (99, 0, { 0, 0, 0 }))
        ++filled;
    // The ring takes one item less than its size.
    EXPECT_EQ (filled, AsyncIoProcessor::kRealtimeQueueSize - 1);
    // The cause is kept between calls, so it is cleared to make sure that the answer belongs to
    // the next one.
    clearRealtimeChangeRefusal();
    EXPECT_FALSE (queueRealtimeChange (rig.worker.get(), 5, 0, 0, 1, 2));
    EXPECT_TRUE (lastRealtimeChangeFoundQueueFull());

    Sound sound;
    sound.setTrackIndex (1);
    sound.setInterface (rig.interface());
    sound.startThread();
    // Host automation: the first value and a newer one are refused while the ring is full.
    sound.setValueFromHost (Sound_AmpVolume, 0.25f);
    // Replaces the first value while neither can be queued; what has to arrive later is this one.
    sound.setValueFromHost (Sound_AmpVolume, 0.5f);
    // Half of the volume's range of 0 to 32512. The object holds it at once, although the send is
    // still refused.
    const auto newest = static_cast<int16_t> (16256);
    ASSERT_EQ (valueOf (sound, Sound_AmpVolume), newest);
    const ControllerItem item { 5, 1, 1, 134, newest };
    // The flush makes room and the sound's thread tries again, so the value arrives with no
    // further edit. Without a retry the wait would run out after its 10000 ms.
    ASSERT_TRUE (tltest::waitUntil (
        [&]
        {
            rig.flush(); // makes room, 201 items a cycle
            const auto c = rig.controllers();
            return std::find (c.begin(), c.end(), item) != c.end();
        },
        10000));
    int volumeItems = 0;
    for (const auto& c : rig.controllers())
        volumeItems += c.type == 5 && c.transmitNumber == 134;
    // A lower bound, because how many volume items get through depends on the timing of the two
    // threads.
    EXPECT_GE (volumeItems, 1);
    sound.stopThread (5000);
}

} // namespace
