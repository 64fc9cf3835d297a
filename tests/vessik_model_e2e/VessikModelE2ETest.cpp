// The synthesizers' device model opened through the fake engine on the simulated synthesizer: the
// model equals the instrument's records (expected values read here from the records' bytes at the
// offsets of the record layouts), knobs turned on the instrument reach their objects, and edits
// reach the instrument as realtime items or records.
#include "vessik_model/VessikInterface.h"
#include "vessik_model/VessikParameterIds.h"
#include "sim_vessik/SimVessikRecords.h"
#include "sim_vessik_device/VessikDevice.h"

#include "support/ModelE2ERig.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>

using namespace Vessik;
namespace
{
// Ties the shared model rig to this instrument: its device, its interface and how the data threads
// start. Stopping needs no step of its own here.
struct VessikKind
{
    using Device = SimVessik::VessikDevice;
    using Interface = VessikInterface;
    static tltest::ModelRigInstrument instrument() { return { 4, "Vessik", { 4, 14, 6 }, 8, 5000 }; } // the synthesizers' product ids
    static void startThreads (Interface& vessik) { vessik.startDataObjectThreads(); }
    static void stopThreads (Interface&) {}
};
using Rig = tltest::ModelE2ERig<VessikKind>;

using Bytes = std::vector<uint8_t>;

// The cast to 16 bits brings back the sign: FF 00 reads as -256, not 65280. As in the other
// readers, at() throws on an offset outside the record, so a wrong layout can't read foreign
// memory.
int be16s (const Bytes& b, size_t at) { return static_cast<int16_t> ((b.at (at) << 8) | b.at (at + 1)); }
uint32_t be32 (const Bytes& b, size_t at)
{
    // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more doesn't
    // reach an int's sign bit.
    return (uint32_t (b.at (at)) << 24) | (uint32_t (b.at (at + 1)) << 16) | (uint32_t (b.at (at + 2)) << 8) | b.at (at + 3);
}
int s8 (const Bytes& b, size_t at) { return static_cast<int8_t> (b.at (at)); }
// Keeps the low 16 bits, so negative values go in as two's complement: -2 becomes FF FE.
void putBe16 (Bytes& b, size_t at, int v)
{
    b.at (at) = uint8_t (v >> 8);
    b.at (at + 1) = uint8_t (v);
}
void putBe32 (Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at (at + size_t (i)) = uint8_t (v >> (24 - 8 * i));
}
// The name may have at most 16 characters, and the field has to lie within the record, because
// neither is checked here. Clearing first removes the rest of a longer old name.
void putName (Bytes& b, size_t at, const std::string& name)
{
    std::fill (b.begin() + long (at), b.begin() + long (at + 16), 0);
    std::memcpy (b.data() + at, name.data(), name.size());
}
// Ends at the first zero or after 16 bytes, so a name that fills its field needs no terminator.
std::string nameAt (const Bytes& b, size_t at)
{
    std::string s;
    for (size_t i = 0; i < 16 && b.at (at + i) != 0; ++i)
        s += char (b.at (at + i));
    return s;
}

// Where things sit in a version-10 kit in device order (kitStorage_v10_t).
constexpr size_t kSoundsAt = 32, kSoundSize = 350, kFxAt = 1432, kCvAt = 1692, kPerfAt = 1944, kPolyAt = 2400;
// Inside a version-5 sound: tags, name, 104 parameter words, the setup bytes, the modulation.
constexpr size_t kSoundTags = 8, kSoundName = 12, kSoundParams = 28, kSoundSetup = 236, kSoundModulation = 244;

using Lookup = const juce::Identifier& (*) (std::uint64_t);
// Index i means the same source in both arrays and in modulationValue(): velocity, pitch bend, mod
// wheel, breath, aftertouch. Reordering one without the others would compare the wrong bytes.
struct Sources
{
    Lookup depth[5];
    Lookup destination[5];
};
const Sources soundSources { { getSoundVelocityDepthId, getSoundPitchBendDepthId, getSoundModWheelDepthId, getSoundBreathDepthId,
                               getSoundAftertouchDepthId },
                             { getSoundVelocityDestinationId, getSoundPitchBendDestinationId, getSoundModWheelDestinationId,
                               getSoundBreathDestinationId, getSoundAftertouchDestinationId } };
const Sources fxSources { { getFxVelocityDepthId, getFxPitchBendDepthId, getFxModWheelDepthId, getFxBreathDepthId, getFxAftertouchDepthId },
                          { getFxVelocityDestinationId, getFxPitchBendDestinationId, getFxModWheelDestinationId, getFxBreathDestinationId,
                            getFxAftertouchDestinationId } };
const Sources cvSources { { getCvVelocityDepthId, getCvPitchBendDepthId, getCvModWheelDepthId, getCvBreathDepthId, getCvAftertouchDepthId },
                          { getCvVelocityDestinationId, getCvPitchBendDestinationId, getCvModWheelDestinationId, getCvBreathDestinationId,
                            getCvAftertouchDestinationId } };

/** The value a modulation block at `at` (velocity slots, value and bipolar bytes, then four sources of
    five slots) gives the identifier; nothing when it is none of the block's. */
std::optional<int> modulationValue (const Bytes& b, size_t at, const Sources& s, const juce::Identifier& bipolar,
                                    const juce::Identifier& id)
{
    // Five slots of four bytes make 20 per source. The velocity slots are followed by the value
    // and bipolar bytes at 20 and 21, so pitch bend starts at 22 and the others follow every 20
    // bytes.
    const size_t sourceAt[5] = { at, at + 22, at + 42, at + 62, at + 82 };
    for (int src = 0; src < 5; ++src)
        for (uint64_t slot = 0; slot < 5; ++slot)
        {
            // Depths are signed in the record and shifted up in the model: 0 becomes 32768, and
            // 0x0300 becomes 768 + 32768 = 33536.
            if (id == s.depth[src](slot))
                return be16s (b, sourceAt[src] + 4 * slot) + 32768;
            // The slot's last byte is the destination number, which the model keeps in the upper
            // byte: 3 becomes 768.
            if (id == s.destination[src](slot))
                return s8 (b, sourceAt[src] + 4 * slot + 3) * 256;
        }
    if (id == bipolar)
        return s8 (b, at + 21);
    return std::nullopt;
}

/** A table parameter's word: slot = its modulation destination number, below `count`. */
std::optional<int> tableValue (const MachineDataObject& o, const juce::Identifier& id, const Bytes& b, size_t paramsAt, int count)
{
    int d = -1;
    // Identifiers without a destination number, or with one outside the table, give nothing, so
    // expectObject() then expects the default of a fresh object.
    if (!o.getModulationDestination (id, d) || d < 0 || d >= count)
        return std::nullopt;
    return be16s (b, paramsAt + 2 * size_t (d));
}

/** Every value and text of the model object equals the expectation, or the fresh object's value where
    the record has none. */
void expectObject (const MachineDataObject& model, const MachineDataObject& fresh,
                   const std::function<std::optional<int> (const juce::Identifier&)>& value,
                   const std::function<std::optional<juce::String> (const juce::Identifier&)>& text, const std::string& what,
                   int& fromRecord)
{
    for (const auto& id : fresh.getIds())
    {
        juce::String s, t;
        // Text is tried first; only identifiers without text go on to the numeric comparison.
        if (fresh.getStringValue (id, t))
        {
            const auto e = text (id);
            ASSERT_TRUE (model.getStringValue (id, s)) << what << " " << id.toString();
            EXPECT_EQ (s, e ? *e : t) << what << " " << id.toString();
            fromRecord += e ? 1 : 0;
            continue;
        }
        int a = 0, b = 0;
        // An identifier with neither text nor number has nothing to compare.
        if (!fresh.getValue (id, b))
            continue;
        // A fatal assertion leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE (model.getValue (id, a)) << what << " " << id.toString();
        const auto e = value (id);
        EXPECT_EQ (a, e ? *e : b) << what << " " << id.toString() << (e ? " (from the record)" : " (not in the record)");
        fromRecord += e ? 1 : 0;
    }
}

/** A kit in range everywhere (the instrument's default kit) with values of its own in every part. */
Bytes testKit()
{
    auto kit = SimVessik::defaultKit();
    putName (kit, 4, "E2E KIT");
    // The level words start at 20, so this is the second track: 12800 is 50 * 256.
    putBe16 (kit, 20 + 2 * 1, 12800);
    for (size_t t = 0; t < 4; ++t)
    {
        const size_t s = kSoundsAt + t * kSoundSize;
        putName (kit, s + kSoundName, "E2E SOUND " + std::to_string (t + 1));
        // The shift gives each sound its own pair of tag bits: 0x00010002 for the first,
        // 0x00080010 for the fourth.
        putBe32 (kit, s + kSoundTags, 0x00010002u << t);
        // Slot B begins four bytes into the velocity slots. The depth grows with the track, so
        // sounds read in the wrong order show up.
        putBe16 (kit, s + kSoundModulation + 4, 0x0100 * int (t + 1)); // velocity B depth
        kit[s + kSoundModulation + 7] = 3;                             // velocity B destination
        kit[s + kSoundSetup + 3] = 2;                                  // velocity volume mode
    }
    // The effect's modulation block starts at 156, pitch bend 22 bytes into it and slot C another
    // 8 bytes on; its destination is the byte at 11.
    putBe16 (kit, kFxAt + 156 + 22 + 8, 0x0200); // pitch bend C depth
    kit[kFxAt + 156 + 22 + 11] = 5;
    // Aftertouch is the last source, at 82, so this also checks the far end of the block.
    putBe16 (kit, kCvAt + 148 + 82, 0x0300); // aftertouch A depth
    kit[kCvAt + 148 + 85] = 2;
    // The third macro, as each takes 38 bytes; its value byte sits at 36 and shows in the model as
    // 20 * 256 = 5120.
    putName (kit, kPerfAt + 38 * 2, "E2E MACRO");
    kit[kPerfAt + 38 * 2 + 36] = 20;
    kit[kPolyAt] = 2; // poly group
    return kit;
}

/** Project settings: edit track 2, tracks 1 and 3 muted, global slot 1. */
Bytes testSettings()
{
    auto b = SimVessik::makeRecord (SimVessik::Kind::projectSettings, 5, SimVessik::Order::device);
    b.at (6) = 2;
    // One bit per track from the lowest up: 0x05 sets bits 0 and 2, which are tracks 1 and 3.
    b.at (13) = 0x05;
    b.at (24) = 1;
    return b;
}
// Identifiers left out of this table are expected to keep their default. The unmuted tracks are
// listed so that a mute bit read from the wrong place fails.
const std::map<juce::String, int> settingsValues = { { "Settings_ActiveEditTrack", 2 }, { "Settings_TrackMute1", 256 },
                                                     { "Settings_TrackMute2", 0 },      { "Settings_TrackMute3", 256 },
                                                     { "Settings_TrackMute4", 0 },      { "Settings_TrackMuteFx", 0 },
                                                     { "Settings_TrackMuteCv", 0 },     { "Settings_GlobalSlot", 1 } };

/** Global settings written field by field (projectGlobalsStorage_v11_t, device order), with the
    values the identifiers must show. */
Bytes testGlobals (std::map<juce::String, int>& values)
{
    Bytes b (2277, 0);
    putBe32 (b, 0, 11);
    // The byte keeps the low 8 bits while the map keeps the signed number, so fields are expected
    // to read back with their sign.
    const auto byteField = [&] (size_t at, const char* id, int v)
    {
        b.at (at) = uint8_t (v);
        values[id] = v;
    };
    byteField (4, "Click_Enabled", 1);
    byteField (5, "Click_Numerator", 3);
    byteField (6, "Click_Denominator", 4);
    byteField (7, "Click_Preroll", 0);
    byteField (8, "Click_Volume", 100);
    byteField (9, "Click_Tonal_Enabled", 0);
    byteField (10, "Click_Pitch", 0);
    byteField (11, "Midi_AutoChannel", 9);
    const char* channels[6] = { "Midi_Track1Channel", "Midi_Track2Channel",  "Midi_Track3Channel",
                                "Midi_Track4Channel", "Midi_TrackFxChannel", "Midi_TrackCvChannel" };
    // Channels run down from 6 to 1 while the offsets run up, so two swapped fields are noticed.
    for (int i = 0; i < 6; ++i)
        byteField (12 + size_t (i), channels[i], 6 - i);
    // Stored as 0xFF; a reader that took it as unsigned would show 255 instead of -1.
    byteField (18, "Midi_ProgramChangeRxChannel", -1);
    byteField (19, "Midi_ProgramChangeTxChannel", 2);
    byteField (20, "Midi_PerfChannel", 8);
    // The order of this list is the byte order from 21 on. Its 20 entries end at 40, just before
    // the tuning word at 41, so an entry added or moved shifts the ones after it.
    const char* ones[] = { "Midi_OutPortCfg",
                           "Midi_ThruPortCfg",
                           "Midi_InputFilter",
                           "Midi_OutputFilter",
                           "Midi_EncoderOutputType",
                           "Midi_SyncIn",
                           "Midi_SyncOut",
                           "Midi_TransportIn",
                           "Midi_TransportOut",
                           "Midi_ProgramChangeIn",
                           "Midi_ProgramChangeOut",
                           "Midi_NoteInputEnabled",
                           "Midi_ParamInputEnabled",
                           "Midi_JoystickOutputConf",
                           "Midi_ArpeggiatorOutputConf",
                           "Midi_KeyboardOutputConf",
                           "Midi_EncoderOutputConf",
                           "Midi_MuteOutputConf",
                           "Midi_SequencerOutputConf",
                           "Midi_OutputToTrkChannel" };
    // Ones and zeros alternate, so a read that is off by one byte gives the opposite value.
    for (size_t i = 0; i < std::size (ones); ++i)
        byteField (21 + i, ones[i], i % 2 == 0 ? 1 : 0);
    putBe16 (b, 41, 4390);
    values["Globals_MasterTune"] = 4390;
    for (int o = 0; o < 4; ++o)
    {
        // Device order of an output: type, note 0, volt 0, note 1, volt 1, trig polarity, level, length, range.
        const size_t at = 43 + 40 * size_t (o);
        // Nearly every field depends on the output's index. The third one, with o = 2, has type 3,
        // notes 50 and 62, voltages 200 and 2002 and a mix voltage of -2000.
        const int fields[10] = { o + 1, 48 + o, 100 * o, 60 + o, 2000 + o, o % 2, 4000 + o, 16 + o, -1000 * o, 3000 + o };
        // The conversion to unsigned keeps the bit pattern, so the negative mix voltages are
        // stored as two's complement.
        for (int f = 0; f < 10; ++f)
            putBe32 (b, at + 4 * size_t (f), uint32_t (fields[f]));
        const auto n = juce::String (o + 1);
        values["Cv" + n + "Type"] = fields[0];
        values["Cv" + n + "Note1"] = fields[1];
        values["Cv" + n + "NoteVoltage1"] = fields[2];
        values["Cv" + n + "Note2"] = fields[3];
        values["Cv" + n + "NoteVoltage2"] = fields[4];
        values["Cv" + n + "TrigPolarity"] = fields[5];
        values["Cv" + n + "TrigLevel"] = fields[6];
        values["Cv" + n + "TrigLength"] = fields[7];
        values["Cv" + n + "ValueVoltageMix"] = fields[8];
        values["Cv" + n + "ValueVoltageMax"] = fields[9];
    }
    byteField (203, "Globals_KitReloadOnKitChange", 1);
    byteField (204, "Globals_QuantizedLiveRecord", 1);
    byteField (206, "Globals_VoiceMuteFromMainMask", 3);
    byteField (207, "Globals_VoiceMuteFromFxMask", 5);
    byteField (208, "Midi_TrkChannelLiveRecording", 1);
    putName (b, 2257, "GLOBAL 1");
    values["Globals_MultiMap"] = 1; // one record taken
    return b;
}

// The start value lies outside what the tests expect, so an identifier the object doesn't know
// fails a comparison instead of passing as 0.
int valueOf (const MachineDataObject& o, const juce::Identifier& id)
{
    int v = -999999;
    o.getValue (id, v);
    return v;
}
} // namespace

TEST (VessikModelEndToEnd, OpeningReadsEverythingAndTheModelEqualsTheInstrument)
{
    Rig rig;
    const auto kitBytes = testKit();
    // The records are put in place before the rig opens, so that what the model reads is the
    // test's data and not the device's initial state.
    rig.device.loadKit (0, kitBytes);
    rig.device.setRecord (24, 0, testSettings());
    std::map<juce::String, int> globalsValues;
    rig.device.setRecord (21, 0, testGlobals (globalsValues));
    ASSERT_TRUE (rig.open());
    rig.model->updateAllFromMachineAsync();
    // The reads are awaited by count before settling, so that a quiet moment before they were made
    // isn't taken for the end.
    ASSERT_TRUE (tltest::waitUntil ([&] { return rig.readsOf (38) == 16; }, 20000));
    ASSERT_TRUE (rig.settle());
    for (uint8_t dt : { 13, 41, 42, 24, 21, 36 })
        EXPECT_EQ (rig.readsOf (dt), 1u) << int (dt);
    EXPECT_TRUE (rig.device.port().protocolErrors().empty());

    auto& kit = rig.model->getKit();
    // An untouched kit supplies both the list of identifiers and the defaults for those the record
    // doesn't hold.
    Kit freshKit (nullptr);
    // Shared by the sounds, effect, CV, kit and settings; the globals are counted on their own
    // below.
    int fromRecord = 0;
    const auto noText = [] (const juce::Identifier&) -> std::optional<juce::String> { return std::nullopt; };
    for (int t = 0; t < 4; ++t)
    {
        const size_t s = kSoundsAt + size_t (t) * kSoundSize;
        const auto& sound = kit.getSound (t);
        // In record order: entry i is the setup byte at offset 236 + i.
        const juce::Identifier setupIds[5] = { Sound_OscillatorDrift, Sound_PortamentoMode, Sound_LegatoMode, Sound_VelocityVolMode,
                                               Sound_ResonanceBoost };
        ASSERT_NO_FATAL_FAILURE (expectObject (
            sound, freshKit.getSound (t),
            [&] (const juce::Identifier& id) -> std::optional<int>
            {
                if (id == Sound_Tags)
                    return int (be32 (kitBytes, s + kSoundTags));
                for (size_t i = 0; i < 5; ++i)
                    if (id == setupIds[i])
                        return s8 (kitBytes, s + kSoundSetup + i);
                // The modulation slots are looked up before the parameter table, and the first
                // match decides.
                if (auto m = modulationValue (kitBytes, s + kSoundModulation, soundSources, Sound_VelocityBipolar, id))
                    return m;
                // The 104 words begin at 28 and fill 208 bytes, which ends them at 236, where the
                // setup bytes start.
                return tableValue (sound, id, kitBytes, s + kSoundParams, 104);
            },
            [&] (const juce::Identifier& id) -> std::optional<juce::String>
            { return id == Sound_Name ? std::optional<juce::String> (nameAt (kitBytes, s + kSoundName)) : std::nullopt; },
            "sound " + std::to_string (t), fromRecord));
    }
    // A fixed check beside the computed ones: the third sound got 0x0300 in slot B, so the model
    // has to show 33536. It would catch an error shared by all the lookups above.
    EXPECT_EQ (valueOf (kit.getSound (2), getSoundVelocityDepthId (1)), 0x0300 + 32768);

    ASSERT_NO_FATAL_FAILURE (expectObject (
        kit.getFx(), freshKit.getFx(),
        [&] (const juce::Identifier& id) -> std::optional<int>
        {
            if (auto m = modulationValue (kitBytes, kFxAt + 156, fxSources, FX_VelocityBipolar, id))
                return m;
            // The effect's 76 words begin at 4 and end at 156, where its modulation block starts.
            return tableValue (kit.getFx(), id, kitBytes, kFxAt + 4, 76);
        },
        noText, "fx", fromRecord));
    ASSERT_NO_FATAL_FAILURE (expectObject (
        kit.getCv(), freshKit.getCv(),
        [&] (const juce::Identifier& id) -> std::optional<int>
        {
            if (auto m = modulationValue (kitBytes, kCvAt + 148, cvSources, CV_VelocityBipolar, id))
                return m;
            // The CV table has 69 words and ends at 142, whereas its modulation block starts at
            // 148; its place can't be derived from the table's length.
            return tableValue (kit.getCv(), id, kitBytes, kCvAt + 4, 69);
        },
        noText, "cv", fromRecord));

    const juce::Identifier levels[5] = { Kit_TrackLevel1, Kit_TrackLevel2, Kit_TrackLevel3, Kit_TrackLevel4, Kit_TrackLevelFx };
    const juce::Identifier poly[7] = { Kit_PolyGroup,           Kit_PolyMode,
                                       Kit_PolyUseTrackSounds,  Kit_PolyUnisonDetune,
                                       Kit_PolyUnisonPanSpread, Kit_VoiceMuteFromMainMask,
                                       Kit_VoiceMuteFromFxMask };
    ASSERT_NO_FATAL_FAILURE (expectObject (
        kit, freshKit,
        [&] (const juce::Identifier& id) -> std::optional<int>
        {
            // Five level words at 20 to 28, the effect's after the four tracks. Only the second
            // was changed, to 12800.
            for (size_t t = 0; t < 5; ++t)
                if (id == levels[t])
                    return be16s (kitBytes, 20 + 2 * t);
            // Seven single bytes from 2400 on, in the order of the list above.
            for (size_t i = 0; i < 7; ++i)
                if (id == poly[i])
                    return s8 (kitBytes, kPolyAt + i);
            for (uint64_t m = 0; m < 10; ++m)
            {
                // A macro is a name of 16 bytes, five slots of four bytes and then the value and
                // bipolar bytes, 38 in all. Macro 2 therefore starts at 1944 + 76 = 2020.
                const size_t p = kPerfAt + 38 * m;
                if (id == getPerformanceValueId (m))
                    return s8 (kitBytes, p + 36) * 256;
                if (id == getPerformanceBipolarId (m))
                    return s8 (kitBytes, p + 37);
                for (uint64_t j = 0; j < 5; ++j)
                {
                    // Each slot holds a depth word, a track byte and a destination byte, so slot 1
                    // has them at 20, 22 and 23.
                    if (id == getPerformanceDepthId (m, j))
                        return be16s (kitBytes, p + 16 + 4 * j) + 32768;
                    if (id == getPerformanceTrackId (m, j))
                        return s8 (kitBytes, p + 18 + 4 * j);
                    if (id == getPerformanceDestinationId (m, j))
                        return s8 (kitBytes, p + 19 + 4 * j) * 256;
                }
            }
            return std::nullopt;
        },
        [&] (const juce::Identifier& id) -> std::optional<juce::String>
        {
            if (id == Kit_Name)
                return juce::String (nameAt (kitBytes, 4));
            for (uint64_t m = 0; m < 10; ++m)
                if (id == getPerformanceNameId (m))
                    return juce::String (nameAt (kitBytes, kPerfAt + 38 * m));
            return std::nullopt;
        },
        "kit", fromRecord));

    Settings freshSettings (nullptr);
    ASSERT_NO_FATAL_FAILURE (expectObject (
        rig.model->getSettings(), freshSettings,
        [&] (const juce::Identifier& id) -> std::optional<int>
        {
            const auto it = settingsValues.find (id.toString());
            return it != settingsValues.end() ? std::optional<int> (it->second) : std::nullopt;
        },
        noText, "settings", fromRecord));
    Globals freshGlobals;
    // Counted apart, so that the total can be compared with the number of global identifiers.
    int globalsFromRecord = 0;
    ASSERT_NO_FATAL_FAILURE (expectObject (
        rig.model->getGlobals(), freshGlobals,
        [&] (const juce::Identifier& id) -> std::optional<int>
        {
            const auto it = globalsValues.find (id.toString());
            return it != globalsValues.end() ? std::optional<int> (it->second) : std::nullopt;
        },
        noText, "globals", globalsFromRecord));
    // Every global identifier comes from the record.
    EXPECT_EQ (globalsFromRecord, int (freshGlobals.getIds().size()));
    // A lower bound against empty success: if the lookups stopped matching, untouched defaults
    // would still equal defaults, and only this count would fall.
    EXPECT_GT (fromRecord, 700);

    ASSERT_EQ (rig.model->getKitNames().size(), 128);
    EXPECT_EQ (rig.model->getKitNames()[0], "E2E KIT");
    // A slot the test didn't load, so its name has to be the one the device started with.
    EXPECT_EQ (rig.model->getKitNames()[1], juce::String (SimVessik::VessikDevice::initialKitName (1)));
    EXPECT_EQ (rig.model->getActiveKitIndex(), 0);
}

TEST (VessikModelEndToEnd, KnobsOnTheInstrumentReachTheirObjectsWithinASecond)
{
    Rig rig;
    ASSERT_TRUE (rig.open());
    auto& v = *rig.model;
    // One knob movement: the code and track the device sends, and the object and value where it
    // should arrive.
    struct Case
    {
        uint8_t code;
        uint16_t track;
        std::function<MachineDataObject&()> object;
        juce::Identifier id;
        int value;
    };
    // The four sounds use tracks 0 to 3, the effect 4 and CV 5. Kit levels and mutes belong to one
    // object each, so there the track picks the identifier: track 3 is level 4. Each case has a
    // value of its own, so an item that reaches the wrong object isn't mistaken for the right one.
    const Case cases[] = {
        { 5, 1, [&]() -> MachineDataObject& { return v.getKit().getSound (1); }, Sound_AmpPan, 20 * 256 },
        { 8, 4, [&]() -> MachineDataObject& { return v.getKit().getFx(); }, FX_DelayFeedback, 30 * 256 },
        { 11, 5, [&]() -> MachineDataObject& { return v.getKit().getCv(); }, CV_CvFine3, 40 * 256 },
        { 14, 3, [&]() -> MachineDataObject& { return v.getKit(); }, Kit_TrackLevel4, 50 * 256 },
        { 25, 4, [&]() -> MachineDataObject& { return v.getSettings(); }, Settings_TrackMuteFx, Settings::mutedValue },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString());
        auto& object = c.object();
        int transmit = 0;
        // The number comes from the object itself, so the test covers the way back from number to
        // identifier and not the number's own value.
        ASSERT_TRUE (object.getTransmitNumber (c.id, transmit));
        rig.device.turnKnob (c.code, c.track, static_cast<uint16_t> (transmit), static_cast<uint16_t> (c.value));
        // The limit of 1000 ms is the second promised in the test's name.
        EXPECT_TRUE (tltest::waitUntil ([&] { return valueOf (object, c.id) == c.value; }, 1000));
    }
}

TEST (VessikModelEndToEnd, EditsReachTheInstrument)
{
    Rig rig;
    ASSERT_TRUE (rig.open());
    auto& kit = rig.model->getKit();
    // Searches the device's whole log, so neither the order of arrival nor other items in between
    // matter.
    const auto hasItem =
        [&] (uint8_t type, uint16_t argument, uint16_t track, const juce::Identifier& id, const MachineDataObject& o, int value)
    {
        int transmit = 0;
        if (!o.getTransmitNumber (id, transmit))
            return false;
        // The key has the transmit number in its upper half and the track in its lower: number 7
        // on track 2 gives 0x00070002. The value is compared as 16 bits, as it is logged.
        for (const auto& item : rig.device.controllerLog())
            if (item.type == type && item.argument == argument && item.key == (uint32_t (transmit) << 16 | track) &&
                item.value == uint16_t (value))
                return true;
        return false;
    };
    // Looks for a record write by type and argument only; what the record holds is checked further
    // down on the device's kit.
    const auto hasWrite = [&] (uint8_t dataType, uint16_t argument)
    {
        for (const auto& t : rig.device.receivedWrites())
            if (t.channelByte == 0xE1 && t.dataType == dataType && t.argument == argument)
                return true;
        return false;
    };

    // All five edits are made before the first wait, so they may be under way together. Different
    // values keep their items apart.
    kit.getSound (2).setValueFromGui2 (Sound_AmpPan, 10 * 256);
    kit.getFx().setValueFromGui2 (FX_DelayFeedback, 11 * 256);
    kit.getCv().setValueFromGui2 (CV_CvFine1, 12 * 256);
    kit.setValueFromGui2 (Kit_TrackLevel3, 13 * 256);
    rig.model->getSettings().setValueFromGui2 (Settings_TrackMute2, Settings::mutedValue);
    // For sounds, effect and CV the argument repeats the track.
    EXPECT_TRUE (tltest::waitUntil ([&] { return hasItem (5, 2, 2, Sound_AmpPan, kit.getSound (2), 10 * 256); }, 5000));
    EXPECT_TRUE (tltest::waitUntil ([&] { return hasItem (8, 4, 4, FX_DelayFeedback, kit.getFx(), 11 * 256); }, 5000));
    EXPECT_TRUE (tltest::waitUntil ([&] { return hasItem (11, 5, 5, CV_CvFine1, kit.getCv(), 12 * 256); }, 5000));
    // Kit and settings use argument 0, and the track names the entry counted from 0: level 3 is
    // track 2, and mute 2 below is track 1.
    EXPECT_TRUE (tltest::waitUntil ([&] { return hasItem (14, 0, 2, Kit_TrackLevel3, kit, 13 * 256); }, 5000));
    EXPECT_TRUE (
        tltest::waitUntil ([&] { return hasItem (25, 0, 1, Settings_TrackMute2, rig.model->getSettings(), Settings::mutedValue); }, 5000));

    // Record edits: the sound setup, the effect and CV modulation blocks, the kit setup, a macro.
    kit.getSound (1).setValueFromGui2 (Sound_Name, juce::String ("e2e lead"));
    // Depths are set in the model's shifted form: 40000 stands for 40000 - 32768 = 7232 in the
    // record.
    kit.getFx().setValueFromGui2 (getFxModWheelDepthId (0), 40000);
    kit.getCv().setValueFromGui2 (getCvBreathDepthId (1), 41000);
    kit.setValueFromGui2 (Kit_Name, juce::String ("e2e set"));
    kit.setValueFromGui2 (getPerformanceNameId (4), juce::String ("e2e m5"));
    // The argument names the part: sound 1, effect 4, CV 5, kit 0 and macro 4, all counted from 0.
    EXPECT_TRUE (tltest::waitUntil ([&] { return hasWrite (6, 1); }, 5000));
    EXPECT_TRUE (tltest::waitUntil ([&] { return hasWrite (9, 4); }, 5000));
    EXPECT_TRUE (tltest::waitUntil ([&] { return hasWrite (12, 5); }, 5000));
    EXPECT_TRUE (tltest::waitUntil ([&] { return hasWrite (15, 0); }, 5000));
    EXPECT_TRUE (tltest::waitUntil ([&] { return hasWrite (16, 4); }, 5000));
    // The instrument keeps them: its kit now carries the names.
    EXPECT_TRUE (tltest::waitUntil ([&] { return nameAt (rig.device.kit(), 4) == "E2E SET"; }, 5000));
    // Read without waiting, because the writes of this sound and of the macro were already seen
    // above. The second sound's name is at 32 + 350 + 12 = 394.
    EXPECT_EQ (nameAt (rig.device.kit(), kSoundsAt + kSoundSize + kSoundName), "E2E LEAD");
    EXPECT_EQ (nameAt (rig.device.kit(), kPerfAt + 38 * 4), "E2E M5");

    // Commands: a kit loaded into a slot, the instrument reports the change, the model reads it.
    ASSERT_TRUE (rig.model->loadKit (3));
    // The active index and the kit's contents are awaited separately, as the new index alone
    // doesn't show that the kit has been read again.
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.model->getActiveKitIndex() == 3; }, 5000));
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            juce::String name;
            kit.getStringValue (Kit_Name, name);
            // Slot 3 still has its initial name, so this also shows that the name edited before
            // has been replaced in the model.
            return name == juce::String (SimVessik::VessikDevice::initialKitName (3));
        },
        10000));
    EXPECT_TRUE (rig.device.port().protocolErrors().empty());
}
