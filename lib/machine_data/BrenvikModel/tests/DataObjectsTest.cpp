/*
 * Checks the four data objects against the parameter table, against hand-filled records and
 * against the exact items and bytes they send. The early tests need no owner and look at
 * registration and at how records are taken in. The later ones give the objects a recording owner
 * and compare what arrives there, first by direct calls and then through the objects' own threads.
 * The last test runs record updates, single values and user edits at the same time. All of them
 * rely on parameter maps built once before the first test.
 */
#include "RecordingOwner.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "brenvik_storage/BrenvikParameterTable.h"
#include "brenvik_storage/BrenvikSerializer.h"
#include "support/TestUtil.h"

#include "machine_data/RecordHelpers.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace BrenvikModelTest;
using namespace Brenvik;

// The maps have to exist before a test takes in a record, since slots are turned into identifiers
// through them.
class MapsBuilt : public ::testing::Environment
{
public:
    void SetUp() override { buildParameterMaps(); }
};
// This runs while static objects are set up, before main, so the environment is known when the
// tests start. GoogleTest takes ownership of the object, so nothing here may delete it; the
// variable exists to make the call possible at namespace scope.
const auto* const maps = ::testing::AddGlobalTestEnvironment (new MapsBuilt);

// Comparing strings instead of identifiers makes a failed order check print readable names.
std::vector<juce::String> texts (const std::vector<juce::Identifier>& ids)
{
    std::vector<juce::String> out;
    for (const auto& id : ids)
        out.push_back (id.toString());
    return out;
}

// An unknown id fails the test but does not end it, and the caller then gets -999999, which no
// parameter checked here can hold.
int valueOf (const MachineDataObject& o, const juce::Identifier& id)
{
    int v = -999999;
    EXPECT_TRUE (o.getValue (id, v)) << id.toString();
    return v;
}

// Each parameter copies its row: number, object id, range, default and modulation destination.
void expectRow (const MachineDataObject& o, const juce::Identifier& id, int row)
{
    SCOPED_TRACE (id.toString());
    const auto& p = parameterTable[static_cast<std::size_t> (row)];
    // Each output starts at a value of its own before the call, so a getter that returns true
    // without writing is likely to show up in the comparison after it.
    int number = -1, objectId = -1, destination = -1, def = -1;
    EXPECT_TRUE (o.getParameterNumber (id, number));
    EXPECT_EQ (number, row);
    EXPECT_TRUE (o.getTransmitNumber (id, objectId));
    EXPECT_EQ (objectId, p.objectId);
    // The names cross over here: the object's parameter number is the row itself, while the table
    // field called parameterNumber is the modulation destination.
    EXPECT_TRUE (o.getModulationDestination (id, destination));
    EXPECT_EQ (destination, p.parameterNumber);
    EXPECT_TRUE (o.getDefaultValue (id, def));
    EXPECT_EQ (def, p.defaultValue);
    // A new object must already hold its default, not merely report it.
    EXPECT_EQ (valueOf (o, id), p.defaultValue);
}

// The list has 41 entries: the name, seven setup values, 32 device parameters and the none entry.
// A parameter inserted in the middle of the constructor breaks this test even if its row is right.
TEST (BrenvikObjects, SoundRegistersInOrderFromTheTable)
{
    Sound sound;
    const std::vector<juce::String> order { "Sound_Name",
                                            "Sound_Tags",
                                            "Sound_MachineType",
                                            "Sound_VelocityVolMode",
                                            "Sound_AmpEnvRestart",
                                            "Sound_FilterEnvRestart",
                                            "Sound_SampleFileHash",
                                            "Sound_SampleFileSize",
                                            "Sound_SampleTune",
                                            "Sound_SamplePlayMode",
                                            "Sound_SampleBitReduction",
                                            "Sound_SampleSlot",
                                            "Sound_SampleStart",
                                            "Sound_SampleLength",
                                            "Sound_SampleLoopPos",
                                            "Sound_SampleLevel",
                                            "Sound_FilterFrequency",
                                            "Sound_FilterResonance",
                                            "Sound_FilterType",
                                            "Sound_FilterAttack",
                                            "Sound_FilterDecay",
                                            "Sound_FilterSustain",
                                            "Sound_FilterRelease",
                                            "Sound_FilterEnvDepth",
                                            "Sound_AmpAttack",
                                            "Sound_AmpHold",
                                            "Sound_AmpDecay",
                                            "Sound_AmpOverdrive",
                                            "Sound_AmpDelaySend",
                                            "Sound_AmpReverbSend",
                                            "Sound_AmpPan",
                                            "Sound_AmpVolume",
                                            "Sound_LfoSpeed",
                                            "Sound_LfoMult",
                                            "Sound_LfoFade",
                                            "Sound_LfoDest",
                                            "Sound_LfoWaveform",
                                            "Sound_LfoStart",
                                            "Sound_LfoTrig",
                                            "Sound_LfoDepth",
                                            "Sound_None" };
    EXPECT_EQ (texts (sound.getIds()), order);
    juce::String name;
    EXPECT_TRUE (sound.getStringValue (Sound_Name, name));
    EXPECT_EQ (name, "NEW SOUND");
    EXPECT_EQ (valueOf (sound, Sound_MachineType), 1);
    EXPECT_EQ (valueOf (sound, Sound_VelocityVolMode), 2);
    // The sample ids follow the table, so entry i is row 79 + i. The amp ids do not: volume (44)
    // and pan (43) come before the two sends (41 and 42), which is why their rows are written out.
    for (int i = 0; i < 8; ++i)
    {
        expectRow (sound, sampleParameterIds[static_cast<std::size_t> (i)], 79 + i);
        expectRow (sound, ampParameterIds[static_cast<std::size_t> (i)],
                   std::array<int, 8> { 37, 38, 39, 40, 44, 43, 41, 42 }[static_cast<std::size_t> (i)]);
    }
    expectRow (sound, Sound_FilterType, 31);
    expectRow (sound, Sound_LfoDest, 48);
    expectRow (sound, Sound_None, 16);
    EXPECT_EQ (sound.getNoneId(), Sound_None);
    const auto automatable = sound.getAutomatableIds (0);
    // Only the 32 table rows count. The name, the seven setup values and the none entry are left
    // out.
    EXPECT_EQ (automatable.size(), 32u);
    EXPECT_EQ (std::find (automatable.begin(), automatable.end(), Sound_None), automatable.end());
    // The setup values are no device parameters but follow the instrument over their ranges.
    int number = 0;
    EXPECT_TRUE (sound.getParameterNumber (Sound_MachineType, number));
    EXPECT_EQ (number, -1);
    // A value outside the range is accepted but clamped, so the call returns true and 7 is stored
    // as 1.
    EXPECT_TRUE (sound.setValueFromMachine (Sound_MachineType, 7, false));
    EXPECT_EQ (valueOf (sound, Sound_MachineType), 1);
    // With the top bit set this is a negative int32_t. It survives only because the range covers
    // the full word; a range starting at 0 would clamp it.
    EXPECT_TRUE (sound.setValueFromMachine (Sound_Tags, static_cast<int32_t> (0xF0000001u), false));
    EXPECT_EQ (static_cast<std::uint32_t> (valueOf (sound, Sound_Tags)), 0xF0000001u);
    EXPECT_TRUE (sound.setValueFromMachine (Sound_SampleFileHash, static_cast<int32_t> (0xCAFEBABEu), false));
    EXPECT_EQ (static_cast<std::uint32_t> (valueOf (sound, Sound_SampleFileHash)), 0xCAFEBABEu);
}

// Positions are checked at the borders between groups, where a missing or extra entry would shift
// everything behind it.
TEST (BrenvikObjects, FxKitAndSettingsRegisterInOrder)
{
    Fx fx;
    const auto fxIds = texts (fx.getIds());
    // 25 table rows, 54 to 78, and the none entry. ASSERT is used because the indexing below would
    // run past a shorter list.
    ASSERT_EQ (fxIds.size(), 26u);
    EXPECT_EQ (fxIds[4], "FX_DelayLpFilter");
    EXPECT_EQ (fxIds[5], "FX_DelayHpFilter");
    EXPECT_EQ (fxIds[12], "FX_ReverbLpFilter");
    EXPECT_EQ (fxIds[13], "FX_ReverbHpFilter");
    EXPECT_EQ (fxIds.back(), "FX_None");
    // These two tie the swapped filter order to the right rows: low-pass has the higher row of
    // each pair although it is registered first.
    expectRow (fx, FX_DelayLpFilter, 59);
    expectRow (fx, FX_ReverbHpFilter, 66);
    expectRow (fx, FX_CompressorLevel, 78);
    EXPECT_EQ (fx.getNoneId(), FX_None);

    Kit kit;
    const auto kitIds = texts (kit.getIds());
    // One name, eight levels and eight pattern mutes. The sounds and the effects keep their
    // parameters in their own lists.
    ASSERT_EQ (kitIds.size(), 17u);
    EXPECT_EQ (kitIds[0], "Kit_Name");
    EXPECT_EQ (kitIds[1], "Kit_TrackLevel1");
    EXPECT_EQ (kitIds[9], "Kit_PatternTrackMute1");
    EXPECT_EQ (kitIds[16], "Kit_PatternTrackMute8");
    juce::String name;
    EXPECT_TRUE (kit.getStringValue (Kit_Name, name));
    EXPECT_EQ (name, "NEW KIT");
    int track = -1;
    // The index counts from 0, so the eighth level belongs to track 7.
    EXPECT_TRUE (kit.getParameterIndex (Kit_TrackLevel8, track));
    EXPECT_EQ (track, 7);
    // Levels are registered in group 0 and pattern mutes in group 1.
    EXPECT_EQ (kit.getGroup (Kit_TrackLevel3), 0);
    EXPECT_EQ (kit.getGroup (Kit_PatternTrackMute3), 1);
    int def = 0;
    EXPECT_TRUE (kit.getDefaultValue (Kit_TrackLevel1, def));
    // Values are scaled by 256, so this default is 100 in the table's unscaled steps.
    EXPECT_EQ (def, 25600);
    // The kit owns an effects object but does not answer for its ids.
    EXPECT_FALSE (kit.getDefaultValue (FX_DelayTime, def));
    EXPECT_TRUE (kit.getNoneId().isNull());
    for (int t = 0; t < 8; ++t)
    {
        // The sounds are built with track 0, so this shows that the constructor has numbered them
        // afterwards.
        EXPECT_EQ (kit.getSound (t).getTrack(), t);
        // The constructor starts these threads, whereas the kit's own thread is left to the
        // caller.
        EXPECT_TRUE (kit.getSound (t).isThreadRunning());
    }
    EXPECT_TRUE (kit.getFx().isThreadRunning());

    Settings settings;
    const auto settingsIds = texts (settings.getIds());
    // One edit track, five ranged values, 16 mutes and 8 solos make 30. The mutes therefore start
    // at index 6 and end at 21, and the last solo is at 29.
    ASSERT_EQ (settingsIds.size(), 1u + 5u + 16u + 8u);
    EXPECT_EQ (settingsIds[0], "Settings_ActiveEditTrack");
    EXPECT_EQ (settingsIds[6], "Settings_TrackMute1");
    EXPECT_EQ (settingsIds[21], "Settings_TrackMute16");
    EXPECT_EQ (settingsIds[29], "Settings_TrackSolo8");
    // Even the last mute has row 8, because all 16 share it and differ only in their track.
    expectRow (settings, Settings_TrackMute16, 8);
    expectRow (settings, Settings_TrackSolo1, 7);
    EXPECT_TRUE (settings.getNoneId().isNull());
}

TEST (BrenvikObjects, TrackNamesAndIdLists)
{
    // Tracks 0 to 7 are drums, MIDI tracks start at 8 and 16 is the effects track. One step beyond
    // either end gives an empty name instead of an error.
    EXPECT_EQ (getTrackName (0), "1:Kick");
    EXPECT_EQ (getTrackName (7), "8:Cymbal");
    EXPECT_EQ (getTrackName (8), "Midi A");
    EXPECT_EQ (getTrackName (16), "FX");
    EXPECT_EQ (getTrackName (17), "");
    EXPECT_EQ (getTrackName (-1), "");
    EXPECT_EQ (getPatternTrackMuteId (7), Kit_PatternTrackMute8);
    // The id lists return a null identifier past their end, so 8 is checked for the lists of eight
    // and 16 for the mutes.
    EXPECT_TRUE (getPatternTrackMuteId (8).isNull());
    EXPECT_EQ (getTrackMuteId (15), Settings_TrackMute16);
    EXPECT_TRUE (getTrackMuteId (16).isNull());
    EXPECT_EQ (getTrackSoloId (7), Settings_TrackSolo8);
    EXPECT_TRUE (getTrackSoloId (8).isNull());

    Kit kit;
    // Only sound 3 is renamed, so track 0 must still show the default name of a new sound.
    kit.getSound (3).setStringValueFromMachine (Sound_Name, "BASS");
    EXPECT_EQ (kit.getTrackDisplayName (3), "4:Clap - BASS");
    EXPECT_EQ (kit.getTrackDisplayName (0), "1:Kick - NEW SOUND");
    // Track 12 has no sound behind it, so no dash and no second name are added.
    EXPECT_EQ (kit.getTrackDisplayName (12), "Midi E");
    EXPECT_EQ (kit.getTrackDisplayName (16), "FX");
    EXPECT_EQ (kit.getTrackDisplayName (17), "");
}

// Builds a record in which each slot has a different value, so that a value that ends up in the
// wrong parameter can be recognised.
SoundRecord readableSoundRecord (int machineType)
{
    SoundRecord r {};
    // Slot k holds 256 + 3k: slot 0 has 256, slot 12 has 292 and slot 32 has 352.
    for (int k = 0; k < 35; ++k)
        r.params[k] = static_cast<std::int16_t> (256 + 3 * k);
    r.machineType = static_cast<std::int8_t> (machineType);
    r.velocityVolMode = 3;
    // Only bit 1 is set, so the filter restart must read 1 and the amp restart 0; swapped bits
    // would show.
    r.envResetMask = 2;
    r.tags = 0x80000005u;
    // Eleven characters without a terminator; the rest of the field is zero from the initialiser.
    // The digit at index 10 is the one the kit test replaces.
    std::memcpy (r.name, "KICK DRUM 1", 11);
    // The hash has its top bit set to test the passage through a signed value. The outer two
    // fields, 7 and 9, are not taken over by a sound.
    r.sample = { 7, 0xAABBCCDDu, 4096, 9 };
    return r;
}

// Samples the slot ranges at their edges: 8 and 17 lie just outside the machine's slots, 9 and 16
// are the first and last inside.
TEST (BrenvikObjects, SoundTakesARecordSlotBySlot)
{
    Sound sound;
    ASSERT_TRUE (sound.setFromRecord (readableSoundRecord (0)));
    EXPECT_EQ (valueOf (sound, Sound_MachineType), 0);
    // slot -> identifier, through the sound map and the machine map of type 0.
    const std::pair<int, const juce::Identifier*> slots[] = {
        { 0, &Sound_None },        { 1, &Sound_LfoSpeed },         { 2, &Sound_LfoMult },        { 4, &Sound_LfoDest },
        { 8, &Sound_LfoDepth },    { 9, &Sound_SampleTune },       { 12, &Sound_SampleSlot },    { 16, &Sound_SampleLevel },
        { 17, &Sound_FilterType }, { 18, &Sound_FilterFrequency }, { 24, &Sound_FilterRelease }, { 25, &Sound_AmpAttack },
        { 31, &Sound_AmpPan },     { 32, &Sound_AmpVolume },
    };
    for (const auto& [slot, id] : slots)
    {
        // Values are clamped to the parameter's range.
        int minimum = 0, maximum = 0;
        // This repeats the choice that setFromRecord makes, for type 0 only, where the offset 8 *
        // type is zero. Slot 12 therefore reads machine entry 3.
        const auto row =
            slot >= 9 && slot <= 16 ? machineParamIds[static_cast<std::size_t> (slot - 9)] : soundParamIds[static_cast<std::size_t> (slot)];
        minimum = parameterTable[static_cast<std::size_t> (row)].minimum;
        maximum = parameterTable[static_cast<std::size_t> (row)].maximum;
        // Parameters with a small range cannot hold 256 + 3 * slot, so the expected value is
        // limited by the same table row the object uses.
        EXPECT_EQ (valueOf (sound, *id), juce::jlimit (minimum, maximum, 256 + 3 * slot)) << id->toString();
    }
    EXPECT_EQ (valueOf (sound, Sound_VelocityVolMode), 3);
    EXPECT_EQ (valueOf (sound, Sound_AmpEnvRestart), 0);
    EXPECT_EQ (valueOf (sound, Sound_FilterEnvRestart), 1);
    juce::String name;
    sound.getStringValue (Sound_Name, name);
    EXPECT_EQ (name, "KICK DRUM 1");
    // Read back as unsigned, the bits must equal those of the record although the stored value is
    // negative.
    EXPECT_EQ (static_cast<std::uint32_t> (valueOf (sound, Sound_Tags)), 0x80000005u);
    EXPECT_EQ (static_cast<std::uint32_t> (valueOf (sound, Sound_SampleFileHash)), 0xAABBCCDDu);
    EXPECT_EQ (valueOf (sound, Sound_SampleFileSize), 4096);

    // Machine type 1 has no machine parameters: the sample values stay.
    Sound other;
    other.setFromRecord (readableSoundRecord (1));
    EXPECT_EQ (valueOf (other, Sound_MachineType), 1);
    // A new sound still has the table defaults here, so any value written by mistake from slots 9
    // to 16 would differ from them.
    EXPECT_EQ (valueOf (other, Sound_SampleTune), parameterTable[79].defaultValue);
    EXPECT_EQ (valueOf (other, Sound_SampleLevel), parameterTable[86].defaultValue);
    // Slot 32 is outside the machine's slots and is taken for either type: 256 + 96 = 352.
    EXPECT_EQ (valueOf (other, Sound_AmpVolume), 256 + 3 * 32);
}

// One record has to reach ten objects: the kit itself, its eight sounds and the effects.
TEST (BrenvikObjects, KitTakesNameLevelsSoundsAndFx)
{
    Kit kit;
    KitRecord record {};
    std::memcpy (record.name, "KIT 12", 6);
    for (int t = 0; t < 8; ++t)
    {
        // Levels are multiples of 1000 by index, so the second track has 1000 and the eighth 7000.
        record.trackLevel[t] = static_cast<std::int16_t> (1000 * t);
        record.sounds[t] = readableSoundRecord (0);
        // Gives each sound its own last digit: sound 5 gets '1' + 5, which is '6', and so the name
        // KICK DRUM 6 checked below.
        record.sounds[t].name[10] = static_cast<char> ('1' + t);
    }
    for (int k = 0; k < 35; ++k)
        record.fx.params[k] = static_cast<std::int16_t> (100 + k);
    ASSERT_TRUE (kit.setFromRecord (record));
    juce::String name;
    kit.getStringValue (Kit_Name, name);
    EXPECT_EQ (name, "KIT 12");
    EXPECT_EQ (valueOf (kit, Kit_TrackLevel2), 1000);
    EXPECT_EQ (valueOf (kit, Kit_TrackLevel8), 7000);
    kit.getSound (5).getStringValue (Sound_Name, name);
    EXPECT_EQ (name, "KICK DRUM 6");
    auto& fx = kit.getFx();
    // The effects slots hold 100 plus their number, so 109, 124 and 133 show that slots 9, 24 and
    // 33 were used.
    EXPECT_EQ (valueOf (fx, FX_DelayTime), 109);
    EXPECT_EQ (valueOf (fx, FX_ReverbPrePost), 124);
    EXPECT_EQ (valueOf (fx, FX_CompressorLevel), 133);
    // The slots no parameter has (1 to 8, and 34) go to FX_None; the last of them wins.
    EXPECT_EQ (valueOf (fx, FX_None), 134);
}

// Covers both the plain fields and the masks, where one bit turns into 0 or 256.
TEST (BrenvikObjects, SettingsTakeTheRecordWithMutesAs256)
{
    Settings settings;
    // Both tracks start muted. The record must clear track 2, whose bit is not set, while track 9
    // lies beyond the eight tracks taken from the record.
    settings.setValueFromMachine (Settings_TrackMute9, 256, false);
    settings.setValueFromMachine (Settings_TrackMute2, 256, false);
    SettingsRecord record {};
    record.activeTrack = 5;
    record.activeParamPage = 3;
    record.activeScalePage = 2;
    record.activeBank = 6;
    // Bits 0, 2 and 8 are set. The first two are tracks 1 and 3.
    record.trackMuteMask = 0x0105;
    record.midiTurboSpeed = 9;
    record.gridMode = 1;
    // The hash depends on the slot, so a shifted table would show: slot 127 must have 0x1000 + 127
    // = 0x107F.
    for (int i = 0; i < 128; ++i)
        record.sampleSlots[i] = { static_cast<std::uint32_t> (i), 0x1000u + static_cast<std::uint32_t> (i), 77, 3 };
    ASSERT_TRUE (settings.setFromRecord (record));
    EXPECT_EQ (valueOf (settings, Settings_ActiveEditTrack), 5);
    EXPECT_EQ (valueOf (settings, Settings_ActiveSynthParamPage), 3);
    EXPECT_EQ (valueOf (settings, Settings_ActiveScalePage), 2);
    EXPECT_EQ (valueOf (settings, Settings_ActiveBank), 6);
    EXPECT_EQ (valueOf (settings, Settings_MidiTurboSpeed), 9);
    EXPECT_EQ (valueOf (settings, Settings_GridMode), 1);
    EXPECT_EQ (valueOf (settings, Settings_TrackMute1), 256);
    EXPECT_EQ (valueOf (settings, Settings_TrackMute3), 256);
    // Track 2 was muted before, so for it the zero proves a real change; the others were zero from
    // the start.
    for (const auto* id : { &Settings_TrackMute2, &Settings_TrackMute4, &Settings_TrackMute5, &Settings_TrackMute8 })
        EXPECT_EQ (valueOf (settings, *id), 0) << id->toString();
    EXPECT_EQ (valueOf (settings, Settings_TrackMute9), 256); // MIDI track mutes are not in the record
    EXPECT_EQ (valueOf (settings, Settings_TrackSolo1), 0);
    SampleSlotInfo slot {};
    // The last slot is checked because a loop that stops one short would miss it.
    ASSERT_TRUE (settings.getSampleSlotInfo (127, slot));
    EXPECT_EQ (slot.sampleId, 127u);
    EXPECT_EQ (slot.fileHash, 0x107Fu);
    EXPECT_EQ (slot.reserved, 3u);
}

// Goes through the stages of a slot: no record, a record without a cached name, then a name, and
// the same for its waveform.
TEST (BrenvikObjects, SampleSlotNamesAndWaveforms)
{
    Settings settings;
    juce::String name;
    EXPECT_FALSE (settings.getSampleSlotName (5, name)); // no record
    // Slot 0 gets a record with a hash of its own, yet its name must stay OFF.
    settings.setSampleSlotInfo (0, { 1, 0x55u, 10, 0 });
    settings.setSampleSlotInfo (5, { 1, 0x1234u, 10, 0 });
    EXPECT_TRUE (settings.getSampleSlotName (0, name));
    EXPECT_EQ (name, "OFF");
    // A false result does not mean that name is untouched: the waiting text is written to it all
    // the same.
    EXPECT_FALSE (settings.getSampleSlotName (5, name));
    EXPECT_EQ (name, "<wait>");
    settings.sampleNameCache.setName (0x1234u, "KICK");
    EXPECT_TRUE (settings.getSampleSlotName (5, name));
    EXPECT_EQ (name, "KICK");
    // A hash of 0 counts as a known name, so the call returns true at once and nothing has to be
    // cached for it.
    settings.setSampleSlotInfo (6, { 1, 0, 10, 0 });
    EXPECT_TRUE (settings.getSampleSlotName (6, name));
    EXPECT_EQ (name, "---");

    // These two fail for different reasons: slot 9 has no record at all, slot 5 has one but no
    // waveform in the cache.
    EXPECT_FALSE (settings.findSampleWaveform (9).has_value());
    EXPECT_FALSE (settings.findSampleWaveform (5).has_value());
    std::uint8_t header[16] = {};
    const std::uint32_t hash = 0x1234u;
    // The cache takes the hash from byte 4 of the header. It is copied in the machine's own byte
    // order, without a swap.
    std::memcpy (header + 4, &hash, 4);
    const std::uint8_t first[3] = { 1, 2, 3 }, second[3] = { 4, 5, 6 };
    settings.sampleWaveformCache.setWaveform (header, first, second, 3);
    const auto points = settings.findSampleWaveform (5);
    // ASSERT guards the dereference in the next line, and the size check after it guards index 2.
    ASSERT_TRUE (points.has_value());
    ASSERT_EQ (points->size(), 3u);
    // The overview as the cache keeps it (the drum machine's code, used unchanged).
    const auto cached = settings.sampleWaveformCache.getWaveform (0x1234u);
    // The result is a copy, so it is compared with what the cache returns for the same hash and
    // not with the input bytes.
    EXPECT_EQ ((*points)[2].first, cached[2].first);
    EXPECT_EQ ((*points)[2].second, cached[2].second);
}

// Calls transmitToMachine directly, so the items arrive in the order of the calls and can be
// compared as one list.
TEST (BrenvikObjects, TransmitQueuesTheObjectsItems)
{
    // Declared before the objects so that it is destroyed after them; they keep a pointer to it
    // and some run threads.
    RecordingOwner owner;
    Opened<Sound> sound (&owner, 3);
    Opened<Fx> fx (&owner);
    Opened<Kit> kit (&owner);
    Opened<Settings> settings (&owner);

    EXPECT_TRUE (sound.transmitToMachine (Sound_AmpVolume, 1000));
    EXPECT_TRUE (fx.transmitToMachine (FX_DelayTime, 2000));
    EXPECT_TRUE (kit.transmitToMachine (Kit_PatternTrackMute2, 256));
    EXPECT_TRUE (kit.transmitToMachine (Kit_TrackLevel2, 3000));
    EXPECT_TRUE (settings.transmitToMachine (Settings_TrackMute3, 256));
    EXPECT_TRUE (settings.transmitToMachine (Settings_ActiveEditTrack, 4));
    // Each item holds type, argument, track, object id and value. The object id comes from the
    // table and need not equal the row: amp volume is row 44 but id 78, the mutes are row 8 but id
    // 9. Tracks count from 0, so the second track is 1. The effects use 16 for both argument and
    // track.
    const std::vector<Item> expected {
        { 5, 3, 3, 78, 1000 },  { 8, 16, 16, 90, 2000 }, { 41, 0, 1, 16, 256 },
        { 14, 0, 1, 10, 3000 }, { 25, 0, 2, 9, 256 },    { 25, 0, 0, 15, 4 },
    };
    EXPECT_EQ (owner.takeItems(), expected);

    // Empty and unknown identifiers send nothing.
    const juce::Identifier unknown ("Sound_NoSuchThing");
    EXPECT_FALSE (sound.transmitToMachine ({}, 1));
    EXPECT_FALSE (sound.transmitToMachine (unknown, 1));
    // A valid id of another object is as unknown here as an invented one.
    EXPECT_FALSE (fx.transmitToMachine (Sound_AmpVolume, 1));
    EXPECT_FALSE (kit.transmitToMachine ({}, 1));
    EXPECT_FALSE (settings.transmitToMachine (unknown, 1));
    EXPECT_FALSE (fx.resendToMachine (unknown));
    // The comparison above has already emptied the queue, so anything found now would come from
    // the refused calls.
    EXPECT_TRUE (owner.takeItems().empty());
    EXPECT_TRUE (owner.takeTransactions().empty());

    // Without an owner nothing is sent.
    Opened<Sound> alone (nullptr, 0);
    // Both ways out are tried, the single item and the setup record, since each checks the owner
    // for itself.
    EXPECT_FALSE (alone.transmitToMachine (Sound_AmpVolume, 1));
    EXPECT_FALSE (alone.resendToMachine (Sound_Name));
}

// Compares whole byte strings, so field order, byte order, padding and length are all fixed by
// this test.
TEST (BrenvikObjects, ResendSendsTheSetupRecords)
{
    RecordingOwner owner;
    Opened<Sound> sound (&owner, 2);
    // 20 letters, four more than the name field holds; the record must end the name at P.
    sound.setStringValueFromMachine (Sound_Name, "ABCDEFGHIJKLMNOPQRST");
    sound.setValueFromMachine (Sound_Tags, 0x11223344, false);
    sound.setValueFromMachine (Sound_MachineType, 0, false);
    sound.setValueFromMachine (Sound_VelocityVolMode, 3, false);
    // Only the amp restart is set, so the mask byte must be 1.
    sound.setValueFromMachine (Sound_AmpEnvRestart, 1, false);
    sound.setValueFromMachine (Sound_SampleFileHash, static_cast<int32_t> (0xCAFEBABEu), false);
    sound.setValueFromMachine (Sound_SampleFileSize, 0x00012345, false);
    ASSERT_TRUE (sound.resendToMachine (Sound_Name));
    auto sent = owner.takeTransactions();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].command, 16);
    EXPECT_EQ (sent[0].dataType, 6);
    EXPECT_EQ (sent[0].argument, 2);
    // 49 bytes: 2 for the track, 4 tags, 16 name, 3 setup, 16 sample and 8 modulation. Numbers
    // have their highest byte first. In the sample part only hash and size are filled; the first
    // and last words stay zero.
    const std::vector<std::uint8_t> golden {
        0x00, 0x02,                                                                                     // track
        0x11, 0x22, 0x33, 0x44,                                                                         // tags
        'A',  'B',  'C',  'D',  'E',  'F',  'G',  'H',  'I',  'J',  'K',  'L',  'M',  'N',  'O',  'P',  // name, cut at 16
        0x00, 0x03, 0x01,                                                                               // type, mode, mask
        0x00, 0x00, 0x00, 0x00, 0xCA, 0xFE, 0xBA, 0xBE, 0x00, 0x01, 0x23, 0x45, 0x00, 0x00, 0x00, 0x00, // sample
        0,    0,    0,    0,    0,    0,    0,    0,                                                    // modulation
    };
    EXPECT_EQ (sent[0].bytes, golden);
    // Sending a setup record wakes the worker once.
    EXPECT_EQ (owner.wakes.load(), 1);

    // A device parameter sends its value again as an item.
    sound.setValueFromMachine (Sound_AmpPan, 5000, false);
    ASSERT_TRUE (sound.resendToMachine (Sound_AmpPan));
    // Pan is row 43 with object id 77. No setup record is built for it.
    EXPECT_EQ (owner.takeItems(), (std::vector<Item> { { 5, 2, 2, 77, 5000 } }));

    Opened<Kit> kit (&owner);
    kit.setStringValueFromMachine (Kit_Name, "MY KIT");
    ASSERT_TRUE (kit.resendToMachine (Kit_Name));
    sent = owner.takeTransactions();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].command, 16);
    EXPECT_EQ (sent[0].dataType, 15);
    EXPECT_EQ (sent[0].argument, 0);
    // The kit record is the 16-byte name field and nothing else, filled up with zeros.
    EXPECT_EQ (sent[0].bytes, (std::vector<std::uint8_t> { 'M', 'Y', ' ', 'K', 'I', 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    // The count went from 1 to 2 although three resends were made, so the single item for pan did
    // not wake the worker.
    EXPECT_EQ (owner.wakes.load(), 2);

    Opened<Settings> settings (&owner);
    settings.setValueFromMachine (Settings_TrackSolo4, 256, false);
    ASSERT_TRUE (settings.resendToMachine (Settings_TrackSolo4));
    // The fourth solo is track 3, and row 7 has object id 8.
    EXPECT_EQ (owner.takeItems(), (std::vector<Item> { { 25, 0, 3, 8, 256 } }));
    // The settings have no setup record to fall back on, so an unknown id can only fail.
    EXPECT_FALSE (settings.resendToMachine (juce::Identifier ("Settings_Nothing")));
}

// Nothing is transmitted by hand here: an edit made as the user would make it must reach the owner
// by itself.
TEST (BrenvikObjects, ChangesReachTheOwnerThroughTheObjectThread)
{
    RecordingOwner owner;
    Kit kit (&owner);
    // The level is the kit's own parameter and needs this thread; the sounds and the effects
    // already run theirs.
    kit.startThread();
    kit.getSound (4).setValueFromGui2 (Sound_AmpDecay, 4096);
    kit.getFx().setValueFromGui2 (FX_ReverbVolume, 1234);
    kit.setValueFromGui2 (Kit_TrackLevel3, 512);
    std::vector<Item> seen;
    ASSERT_TRUE (tltest::waitUntil (
        [&]
        {
            // Taking the items empties the owner's list, so they are gathered in seen across the
            // repeated calls until all three have come.
            auto more = owner.takeItems();
            seen.insert (seen.end(), more.begin(), more.end());
            return seen.size() >= 3;
        }));
    // Three threads deliver the items, so their order is open and each is searched for. Track 4 in
    // the first one also shows that the kit gave the sound its number and its owner.
    EXPECT_NE (std::find (seen.begin(), seen.end(), Item { 5, 4, 4, 73, 4096 }), seen.end());
    EXPECT_NE (std::find (seen.begin(), seen.end(), Item { 8, 16, 16, 106, 1234 }), seen.end());
    EXPECT_NE (std::find (seen.begin(), seen.end(), Item { 14, 0, 2, 10, 512 }), seen.end());
}

// Three threads write to the same objects while the objects' own threads send. Which write wins is
// left open, so no final values are checked; the test is about finishing without a crash or a
// deadlock.
TEST (BrenvikObjects, RecordsSingleValuesAndGuiWritesRunSideBySide)
{
    RecordingOwner owner;
    Kit kit (&owner);
    Settings settings (&owner);
    kit.startThread();
    settings.startThread();
    KitRecord record {};
    for (int t = 0; t < 8; ++t)
        record.sounds[t] = readableSoundRecord (0);
    SettingsRecord settingsRecord {};
    // Atomic because one thread sets it while another reads it in its loop.
    std::atomic<bool> stop { false };
    std::thread pool (
        [&]
        {
            for (int i = 0; i < 200; ++i)
            {
                // Only this thread touches the two records once it has started, so they need no
                // lock.
                record.trackLevel[i % 8] = static_cast<std::int16_t> (i);
                kit.setFromRecord (record);
                settingsRecord.trackMuteMask = i;
                settings.setFromRecord (settingsRecord);
            }
        });
    std::thread worker (
        [&]
        {
            // Runs without a fixed count, so that single values keep coming for as long as whole
            // records do.
            for (int i = 0; !stop; ++i)
            {
                kit.getSound (i % 8).setValueFromMachine (Sound_AmpPan, i % 32000, false);
                settings.setValueFromMachine (getTrackMuteId (i % 16), (i % 2) * 256, false);
            }
        });
    for (int i = 0; i < 200; ++i)
    {
        kit.getSound (i % 8).setValueFromGui2 (Sound_FilterFrequency, i * 10);
        kit.setValueFromGui2 (getPatternTrackMuteId (i % 8), (i % 2) * 256);
        juce::String unused;
        // 0 to 16 covers tracks with a sound as well as MIDI and effects tracks, so names are read
        // while records replace them.
        kit.getTrackDisplayName (i % 17);
        settings.getSampleSlotName (i % 128, unused);
    }
    // The record thread is joined first and the flag set afterwards; the other way round, part of
    // the records would be taken in with nobody competing.
    pool.join();
    stop = true;
    worker.join();
    kit.stopThread (5000);
    settings.stopThread (5000);
    int value = 0;
    // After all the traffic a plain read must still work; a lock left held would make it hang.
    EXPECT_TRUE (kit.getValue (Kit_TrackLevel1, value));
}

} // namespace
