#include "korrim_model/Globals.h"
#include "korrim_model/Kit.h"
#include "korrim_model/KorrimInterface.h"
#include "korrim_storage/KorrimParamDescriptors.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "korrim_storage/KorrimSerializer.h"
#include "korrim_model/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace Korrim;

namespace
{
int valueOf (const MachineDataObject& o, const juce::Identifier& id)
{
    int v = -999999;
    EXPECT_TRUE (o.getValue (id, v)) << id.toString();
    return v;
}

juce::String textOf (const MachineDataObject& o, const juce::Identifier& id)
{
    juce::String s;
    EXPECT_TRUE (o.getStringValue (id, s)) << id.toString();
    return s;
}

soundParams_t makeSoundParams (int8_t machineType)
{
    soundParams_t r;
    std::memset (&r, 0, sizeof r);
    r.machineType = machineType;
    for (int slot = 0; slot < numParamSlots; ++slot)
        r.params[slot] = static_cast<uint16_t> (1000 + slot * 10);
    std::memcpy (r.name, "ABCDEFGHIJKLMNOP", 16); // 16 characters, no terminating NUL
    r.tags = 0x80000005u;
    r.sampleFile.words[1] = 0xCAFEBABEu;
    r.sampleFile.words[2] = 123456;
    r.velocityVolMode = 1;
    r.chromaticEnableMask = 2;
    r.envResetMask = 3;
    r.legacyFxSend = 1;
    r.velocityMod[0] = { -64 * 256, 5 };
    return r;
}

class DataObjects : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInit;
};
} // namespace

TEST_F (DataObjects, SoundRecordSetsTheKeysOfItsMachineTypeOnly)
{
    Sound sound;
    const int bdHardBefore = valueOf (sound, Sound_BdHardTune);
    ASSERT_TRUE (sound.setFromSoundStorage (makeSoundParams (1)));

    EXPECT_EQ (valueOf (sound, Sound_MachineType), 1);
    // Words 9 to 16 go to the machine's keys by the machine map.
    ensureParameterMapsBuilt();
    for (int slot = 9; slot <= 16; ++slot)
    {
        const auto id = sound.findIdByParameterNumber (machineSlotToLogicalParamId[1][slot - 9]);
        ASSERT_TRUE (id.toString().startsWith ("Sound_BdClassic")) << slot;
        const auto& row = paramDescriptors[static_cast<size_t> (machineSlotToLogicalParamId[1][slot - 9])];
        EXPECT_EQ (valueOf (sound, id), juce::jlimit (row.min, row.max, 1000 + slot * 10)) << id.toString();
    }
    EXPECT_EQ (valueOf (sound, Sound_BdHardTune), bdHardBefore);
    EXPECT_EQ (textOf (sound, Sound_Name), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ (valueOf (sound, Sound_VelocityVolMode), 1);
    EXPECT_EQ (valueOf (sound, Sound_ChromaticEnabledSynth), 0);
    EXPECT_EQ (valueOf (sound, Sound_ChromaticEnabledSample), 1);
    EXPECT_EQ (valueOf (sound, Sound_AmpEnvRestart), 1);
    EXPECT_EQ (valueOf (sound, Sound_FilterEnvRestart), 1);
    EXPECT_EQ (valueOf (sound, Sound_LegacyFxSend), 1);
    EXPECT_EQ (valueOf (sound, Sound_VelocityADepth), 32768 - 64 * 256);
    EXPECT_EQ (valueOf (sound, Sound_VelocityADestination), 5 * 256);

    // The instrument's tags and sample reference are held, and go back unchanged in the setup.
    EXPECT_EQ (static_cast<uint32_t> (valueOf (sound, Sound_Tags)), 0x80000005u);
    EXPECT_EQ (static_cast<uint32_t> (valueOf (sound, Sound_SampleFileHash)), 0xCAFEBABEu);
    EXPECT_EQ (valueOf (sound, Sound_SampleFileSize), 123456);
    TlAsyncSoundSetupData setup;
    ASSERT_TRUE (sound.buildSoundSetup (setup));
    EXPECT_EQ (setup.tags, 0x80000005u);
    EXPECT_EQ (setup.sampleFile.words[0], 0u);
    EXPECT_EQ (setup.sampleFile.words[1], 0xCAFEBABEu);
    EXPECT_EQ (setup.sampleFile.words[2], 123456u);
    EXPECT_EQ (std::memcmp (setup.name, "ABCDEFGHIJKLMNOP", 16), 0);
    EXPECT_EQ (setup.chromaticEnabledMask, 2);
    EXPECT_EQ (setup.envResetMask, 3);
    EXPECT_EQ (setup.velocityMod[0].depth, -64);
}

TEST_F (DataObjects, SoundFlagBitsOnTheirKeysAndInTheSetup)
{
    // Bit 0 and bit 1 of the chromatic and envelope-restart bytes, each alone.
    const struct
    {
        uint8_t mask;
        int bit0;
        int bit1;
    } rows[] = { { 0, 0, 0 }, { 1, 1, 0 }, { 2, 0, 1 }, { 3, 1, 1 } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (static_cast<int> (r.mask));
        Sound sound;
        auto record = makeSoundParams (1);
        record.envResetMask = static_cast<int8_t> (r.mask);
        record.chromaticEnableMask = static_cast<int8_t> (r.mask);
        ASSERT_TRUE (sound.setFromSoundStorage (record));
        EXPECT_EQ (valueOf (sound, Sound_AmpEnvRestart), r.bit0);
        EXPECT_EQ (valueOf (sound, Sound_FilterEnvRestart), r.bit1);
        EXPECT_EQ (valueOf (sound, Sound_ChromaticEnabledSynth), r.bit0);
        EXPECT_EQ (valueOf (sound, Sound_ChromaticEnabledSample), r.bit1);

        TlAsyncSoundSetupData setup;
        ASSERT_TRUE (sound.buildSoundSetup (setup));
        EXPECT_EQ (static_cast<int> (setup.envResetMask), r.mask);
        EXPECT_EQ (static_cast<int> (setup.chromaticEnabledMask), r.mask);
    }
}

TEST_F (DataObjects, SoundRecordWithoutMachineTypeTakesNoMachineParameters)
{
    Sound sound;
    const int before = valueOf (sound, Sound_BdClassicTune);
    sound.setFromSoundStorage (makeSoundParams (-1));
    EXPECT_EQ (valueOf (sound, Sound_MachineType), 0);
    EXPECT_EQ (valueOf (sound, Sound_BdClassicTune), before);
    EXPECT_EQ (valueOf (sound, Sound_BdHardTune), paramDescriptors[100].defaultValue);
}

TEST_F (DataObjects, ModulationBytesOfTheSoundSetup)
{
    const struct
    {
        int32_t depth;
        int8_t byte;
    } depths[] = { { 32768, 0 }, { 0, -128 }, { 65280, 127 }, { 65536, 127 }, { 32768 - 64 * 256, -64 } };
    for (const auto& c : depths)
        EXPECT_EQ (Sound::depthByte (c.depth), c.byte) << c.depth;

    EXPECT_EQ (Sound::destinationByte (9 * 256), 0); // slot 9 is storage word 0
    EXPECT_EQ (Sound::destinationByte (0), 41);
    EXPECT_EQ (Sound::destinationByte (5 * 256 + 255), soundSlotToStorage[5]);
    EXPECT_EQ (Sound::destinationByte (42 * 256), 0);
    EXPECT_EQ (Sound::destinationByte (32512), 0);
}

TEST_F (DataObjects, KitTracksNamesAndRecord)
{
    Kit kit (nullptr);
    EXPECT_EQ (kit.getTrackDataObject (12), &kit.getFx());
    EXPECT_EQ (kit.getTrackDataObject (13), &kit.getSound (11));
    EXPECT_EQ (kit.getTrackDataObject (-1), &kit.getSound (0));
    EXPECT_EQ (getTrackName (9), "OH 10");
    EXPECT_EQ (getTrackName (12), "FX");
    EXPECT_EQ (getTrackName (13), "");
    EXPECT_EQ (kit.getTrackAndSoundName (0), "BD 1 - NEW SOUND");
    EXPECT_EQ (kit.getTrackAndSoundName (12), "FX");
    EXPECT_EQ (kit.getSound (4).getNoneId(), Sound_None);
    EXPECT_EQ (kit.getFx().getNoneId(), FX_None);

    auto record = std::make_unique<kitParams_t>();
    std::memset (record.get(), 0, sizeof (kitParams_t));
    std::memcpy (record->name, "TECHNO", 6);
    record->trackLevel[4] = 12800;
    record->fxParams.params[9] = 5888;
    record->retrigAlwaysActiveMask = 8191;
    record->activeScene = 3;
    for (auto& e : record->perfEntries)
        e = { 0, 0xFF, 0xFF, 0xFF };
    for (auto& e : record->sceneEntries)
        e = { 0, 0xFF, 0xFF, 0xFF };
    record->perfEntries[5] = { 0x4000, 3, 9, 0 };
    for (int t = 0; t < 12; ++t)
        record->sounds[t] = makeSoundParams (static_cast<int8_t> (t));
    ASSERT_TRUE (kit.setFromKitStorage (*record));

    EXPECT_EQ (textOf (kit, Kit_Name), "TECHNO");
    EXPECT_EQ (valueOf (kit, Kit_TrackLevel5), 12800);
    EXPECT_EQ (valueOf (kit.getFx(), FX_DelayTime), 5888);
    EXPECT_EQ (valueOf (kit, Kit_RetrigAlwaysActiveMask), 8191);
    EXPECT_EQ (valueOf (kit, Kit_ActiveScene), 3);
    EXPECT_EQ (valueOf (kit.getSound (7), Sound_MachineType), 7);
    ASSERT_EQ (kit.performanceSetup.getEntries().size(), 1u);
    EXPECT_EQ (kit.performanceSetup.getEntries()[0], (PerformanceEntry { 0, 3, 9, 16384 }));
    EXPECT_TRUE (kit.sceneSetup.getEntries().empty());
}

TEST_F (DataObjects, SetupKeysStartAtTheirInitialValuesWithinTheirRanges)
{
    struct Row
    {
        const juce::Identifier& key;
        int initial, min, max;
    };
    auto check = [] (MachineDataObject& o, const Row& r)
    {
        SCOPED_TRACE (r.key.toString());
        EXPECT_EQ (valueOf (o, r.key), r.initial);
        int def = -999999;
        EXPECT_TRUE (o.getDefaultValue (r.key, def));
        EXPECT_EQ (def, r.initial);
        o.setValueFromMachine (r.key, 1000000, false);
        EXPECT_EQ (valueOf (o, r.key), r.max);
        o.setValueFromMachine (r.key, -1000000, false);
        EXPECT_EQ (valueOf (o, r.key), r.min);
    };

    Kit kit (nullptr);
    EXPECT_EQ (textOf (kit, Kit_Name), "NEW KIT");
    EXPECT_EQ (kit.getMaxStringLength(), 16);
    const Row kitRows[] = {
        { Kit_ActiveScene, -1, -1, 11 },
        { Kit_TrackMuteFromMainMask, -1, -1, 4095 },
        { Kit_TrackMuteFromFxMask, -1, -1, 4095 },
        { Kit_RetrigAlwaysActiveMask, -1, -1, 8191 },
    };
    for (const auto& r : kitRows)
        check (kit, r);

    Sound sound;
    EXPECT_EQ (textOf (sound, Sound_Name), "NEW SOUND");
    EXPECT_EQ (valueOf (sound, Sound_Tags), 0);
    const Row soundRows[] = {
        { Sound_MachineType, 1, 0, 47 },
        { Sound_ChromaticEnabledSynth, 1, 0, 1 },
        { Sound_ChromaticEnabledSample, 1, 0, 1 },
        { Sound_VelocityVolMode, 2, 0, 3 },
        { Sound_LegacyFxSend, 0, 0, 1 },
        { Sound_AmpEnvRestart, 0, 0, 1 },
        { Sound_FilterEnvRestart, 0, 0, 1 },
        { Sound_Velocity, 0, 0, 32512 },
        { Sound_VelocityADepth, 32768, 0, 65536 },
        { Sound_VelocityBDepth, 32768, 0, 65536 },
        { Sound_VelocityCDepth, 32768, 0, 65536 },
        { Sound_VelocityDDepth, 32768, 0, 65536 },
        { Sound_VelocityADestination, 0, 0, 32512 },
        { Sound_VelocityDDestination, 0, 0, 32512 },
        { Sound_Aftertouch, 0, 0, 32512 },
        { Sound_AftertouchADepth, 32768, 0, 65536 },
        { Sound_AftertouchDDepth, 32768, 0, 65536 },
        { Sound_AftertouchADestination, 0, 0, 32512 },
        { Sound_AftertouchDDestination, 0, 0, 32512 },
    };
    for (const auto& r : soundRows)
        check (sound, r);

    const char* trackNames[] = { "BD 1", "SD 2", "RS 3", "CP 4", "BT 5", "LT 6", "MT 7", "HT 8", "CH 9", "OH 10", "CY 11", "CB 12", "FX" };
    for (int t = 0; t < 13; ++t)
        EXPECT_EQ (getTrackName (t), trackNames[t]) << t;
}

TEST_F (DataObjects, AssignmentListsKeepKeysUnique)
{
    PerformanceSetup perf;
    perf.addEntry ({ 2, 5, 20, 100 });
    perf.addEntry ({ 2, 5, 20, 200 });
    ASSERT_EQ (perf.getEntries().size(), 1u);
    EXPECT_EQ (perf.findEntry (2, 5, 20)->value, 200);
    EXPECT_FALSE (perf.findEntry (2, 5, 21).has_value());

    perf.addEntry ({ 2, 1, 9, 0 });
    perf.addEntry ({ 2, 4, 9, 0 });
    perf.addEntry ({ 3, 1, 9, 0 });
    EXPECT_EQ (perf.countEntries (2), 3);
    perf.removeEntry (2, 5, 20);
    EXPECT_EQ (perf.countEntries (2), 2);
    perf.removeEntry (9, 9, 9);
    EXPECT_EQ (perf.getEntries().size(), 3u);

    // Only the first 48 entries reach the stored form; the rest is left empty.
    SceneSetup scenes;
    for (int i = 0; i < 50; ++i)
        scenes.addEntry ({ i % 12, i % 13, i, i });
    perfSceneEntry_t stored[numPerfSceneEntries];
    scenes.fillStoredEntries (stored);
    EXPECT_EQ (stored[47].slot, 47);
    SceneSetup none;
    none.fillStoredEntries (stored);
    for (const auto& e : stored)
        EXPECT_EQ (e.track, 0xFF);

    perfSceneEntry_t fromDevice[numPerfSceneEntries];
    std::memset (fromDevice, 0xFF, sizeof fromDevice);
    ASSERT_TRUE (scenes.setFromStorage (fromDevice));
    EXPECT_TRUE (scenes.getEntries().empty());
}

TEST_F (DataObjects, SettingsTakeTheRecordAndTheSampleSlots)
{
    Settings settings (nullptr);
    juce::String name;
    EXPECT_TRUE (settings.sampleNameCache.getName (0, name));
    EXPECT_EQ (name, "---");
    EXPECT_FALSE (settings.sampleNameCache.getName (7, name));
    EXPECT_EQ (name, "<wait>");

    auto record = std::make_unique<projectSettings_t>();
    std::memset (record.get(), 0, sizeof (projectSettings_t));
    record->trackMuteMask = 0x0005;
    record->trackSoloMask = 0x0800;
    record->tempo = 14400;
    record->globalSlot = 2;
    record->gridMode = 1;
    record->activeEditTrack = 7;
    record->sampleSlots[3] = { { 7, 0x1234, 4096, 9 } };
    ASSERT_TRUE (settings.setFromSettingsStorage (*record));
    for (int t = 0; t < 12; ++t)
    {
        EXPECT_EQ (valueOf (settings, getTrackMuteId (static_cast<uint64_t> (t))), (t == 0 || t == 2) ? 256 : 0) << t;
        EXPECT_EQ (valueOf (settings, getTrackSoloId (static_cast<uint64_t> (t))), t == 11 ? 256 : 0) << t;
    }
    EXPECT_EQ (valueOf (settings, Settings_ActiveEditTrack), 7);
    // Every value of the record is held, also those without a realtime item.
    EXPECT_EQ (valueOf (settings, Settings_Tempo), 14400);
    EXPECT_EQ (valueOf (settings, Settings_GlobalSlot), 2);
    EXPECT_EQ (valueOf (settings, Settings_GridMode), 1);

    sampleFileRecord_t slot {};
    ASSERT_TRUE (settings.getSampleSlotInfo (3, slot));
    EXPECT_EQ (slot.words[0], 0u);
    EXPECT_EQ (slot.words[1], 0x1234u);
    EXPECT_EQ (slot.words[2], 4096u);
    EXPECT_EQ (slot.words[3], 0u);
    EXPECT_FALSE (settings.getSampleSlotInfo (200, slot));
}

TEST_F (DataObjects, WaveformCacheReplacesPointsOfTheSameSample)
{
    SampleWaveformCache cache;
    uint8_t header[16] = {};
    const uint32_t id = 0x1234;
    std::memcpy (header + 4, &id, 4);
    uint8_t first[360], second[360];
    for (int i = 0; i < 360; ++i)
    {
        first[i] = static_cast<uint8_t> (i);
        second[i] = static_cast<uint8_t> (i + 1);
    }
    cache.setWaveform (header, first, second, 360);
    ASSERT_TRUE (cache.contains (0x1234));
    const auto* entry = cache.findWaveform (0x1234);
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ ((*entry)[10].first, 11); // point i is {second[i], first[i]}
    EXPECT_EQ ((*entry)[10].second, 10);
    first[10] = 99;
    cache.setWaveform (header, first, second, 360);
    EXPECT_EQ (cache.findWaveform (0x1234), entry);
    EXPECT_EQ ((*entry)[10].second, 99);
}

TEST_F (DataObjects, GlobalsStartAtTheirInitialValues)
{
    Globals globals;
    const std::pair<const juce::Identifier&, int> rows[] = {
        { Click_Denominator, 4 },
        { Click_Numerator, 4 },
        { Click_Pitch, 1300 },
        { Click_Volume, 64 },
        { Click_Enabled, 0 },
        { Click_Preroll, 0 },
        { Click_Tonal_Enabled, 0 },
        { Midi_AutoChannel, 9 },
        { Midi_Track1Channel, 0 },
        { Midi_Track12Channel, 11 },
        { Midi_TrackFxChannel, 12 },
        { Midi_ProgramChangeRxChannel, -1 },
        { Midi_ProgramChangeTxChannel, -1 },
        { Midi_PerfChannel, 8 },
        { Midi_OutPortCfg, 0 },
        { Midi_ThruPortCfg, 0 },
        { Midi_InputFilter, 3 },
        { Midi_OutputFilter, 3 },
        { Midi_EncoderOutputType, 0 },
        { Midi_OutputToTrkChannel, 1 },
        { Midi_SyncIn, 1 },
        { Midi_SyncOut, 1 },
        { Midi_TransportIn, 1 },
        { Midi_TransportOut, 1 },
        { Midi_ProgramChangeIn, 1 },
        { Midi_ProgramChangeOut, 1 },
        { Midi_NoteInputEnabled, 1 },
        { Midi_ParamInputEnabled, 1 },
        { Midi_ArpeggiatorOutputConf, 0 },
        { Midi_EncoderOutputConf, 0 },
        { Midi_MuteOutputConf, 0 },
        { Midi_SequencerOutputConf, 0 },
        { Globals_KitReloadOnKitChange, 0 },
        { Globals_QuantizedLiveRecord, 0 },
        { Midi_PadDestinationOutputConf, 0 },
        { Midi_PressureDestinationOutputConf, 0 },
        { Globals_VoiceMuteFromMainMask, 0 },
        { Globals_VoiceMuteFromFxMask, 0 },
        { Midi_TrkChannelLiveRecording, 0 },
    };
    for (const auto& [key, initial] : rows)
        EXPECT_EQ (valueOf (globals, key), initial) << key.toString();
    globals.setValueFromMachine (Globals_VoiceMuteFromMainMask, 5000, false);
    EXPECT_EQ (valueOf (globals, Globals_VoiceMuteFromMainMask), 4095);
    globals.setValueFromMachine (Globals_VoiceMuteFromFxMask, -5, false);
    EXPECT_EQ (valueOf (globals, Globals_VoiceMuteFromFxMask), 0);
}

TEST_F (DataObjects, GlobalsFollowEveryFieldOfTheRecord)
{
    Globals globals;
    EXPECT_EQ (valueOf (globals, Click_Pitch), 1300);
    auto record = std::make_unique<projectGlobals_t>();
    std::memset (record.get(), 0, sizeof (projectGlobals_t));
    record->trackMuteFromMainMask = 4095;
    record->trackMuteFromFxMask = 5000;
    record->clickNumerator = 7;
    record->midiChannel[12] = 15;
    record->midiProgramChangeRxChannel = -1;
    record->midiPadTrigOutputConf = 2;
    ASSERT_TRUE (globals.setFromGlobalsStorage (*record));
    EXPECT_EQ (valueOf (globals, Globals_VoiceMuteFromMainMask), 4095);
    EXPECT_EQ (valueOf (globals, Globals_VoiceMuteFromFxMask), 4095);
    EXPECT_EQ (valueOf (globals, Click_Numerator), 7);
    EXPECT_EQ (valueOf (globals, Click_Pitch), 0);
    EXPECT_EQ (valueOf (globals, Midi_TrackFxChannel), 15);
    EXPECT_EQ (valueOf (globals, Midi_ProgramChangeRxChannel), -1);
    EXPECT_EQ (valueOf (globals, Midi_PadDestinationOutputConf), 2);
}

TEST_F (DataObjects, HostParametersFollowTheRegistrationOrder)
{
    Sound sound;
    const auto group0 = sound.getAutomatableIds (0);
    ASSERT_GE (group0.size(), 8u);
    EXPECT_EQ (group0[0], Sound_SampleTune);
    EXPECT_EQ (group0[8], Sound_FilterFrequency);
    EXPECT_EQ (std::find (group0.begin(), group0.end(), Sound_None), group0.end());
    EXPECT_EQ (sound.getAutomatableIds (1),
               (std::vector<juce::Identifier> { Sound_DVCOOsc1Tune, Sound_DVCOOsc2Detune, Sound_DVCOOsc1Decay, Sound_DVCOOsc2Decay,
                                                Sound_DVCOOscConfig, Sound_DVCOBend, Sound_DVCOBalance, Sound_DVCOLevel }));

    Kit kit (nullptr);
    const auto kitIds = kit.getAutomatableIds (0);
    ASSERT_EQ (kitIds.size(), 25u);
    EXPECT_EQ (kitIds[0], Kit_Performance1Value);
    EXPECT_EQ (kitIds[24], Kit_TrackLevelFx);
    int track = -1;
    EXPECT_TRUE (kit.getParameterIndex (Kit_TrackLevelFx, track));
    EXPECT_EQ (track, 12);
    EXPECT_EQ (kit.getFx().getAutomatableIds (0).size(), 36u);
}
