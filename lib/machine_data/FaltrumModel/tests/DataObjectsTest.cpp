#include "FaltrumModelRig.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "faltrum_storage/FaltrumSerializer.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace Faltrum;
using faltrumtest::be16;
using faltrumtest::Rig;
using faltrumtest::Sent;

TEST (FaltrumObjects, EditsQueueRealtimeValuesOfTheirObject)
{
    struct Case
    {
        const char* what;
        std::function<MachineDataObject&(Rig&)> object;
        const juce::Identifier& id;
        int value;
        uint8_t dataType;
        uint16_t argument;
        std::vector<uint8_t> payload;
    };
    const Case cases[] = {
        { "sound volume", [] (Rig& r) -> MachineDataObject& { return r.kit->getSound (2); }, Sound_AmpVolume, 100 * 256, 5, 2,
          be16 ({ 2, 78, 25600 }) },
        { "pattern mute", [] (Rig& r) -> MachineDataObject& { return *r.kit; }, Kit_PatternTrackMute3, 256, 42, 0, be16 ({ 2, 16, 256 }) },
        { "track level", [] (Rig& r) -> MachineDataObject& { return *r.kit; }, Kit_TrackLevel1, 12800, 14, 0, be16 ({ 0, 10, 12800 }) },
        { "delay time", [] (Rig& r) -> MachineDataObject& { return r.kit->getFx(); }, FX_DelayTime, 5888 + 256, 8, 8,
          be16 ({ 8, 90, 5888 + 256 }) },
        { "solo", [] (Rig& r) -> MachineDataObject& { return *r.settings; }, Settings_TrackSolo6, 256, 26, 0, be16 ({ 5, 8, 256 }) },
        { "active track", [] (Rig& r) -> MachineDataObject& { return *r.settings; }, Settings_ActiveEditTrack, 512, 26, 0,
          be16 ({ 0, 15, 512 }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        ASSERT_TRUE (c.object (rig).setValueFromGui2 (c.id, c.value));
        Sent s;
        ASSERT_TRUE (rig.waitFor (c.dataType, s));
        EXPECT_EQ (s.command, 16);
        EXPECT_EQ (s.argument, c.argument);
        EXPECT_EQ (s.payload, c.payload);
    }
}

TEST (FaltrumObjects, AVoiceValueSendsTheWholeVoiceConfiguration)
{
    Rig rig;
    ASSERT_TRUE (rig.kit->setValueFromGui2 (Kit_Unison2, 3));
    Sent s;
    ASSERT_TRUE (rig.waitFor (16, s));
    EXPECT_EQ (s.command, 16);
    EXPECT_EQ (s.argument, 0);
    std::vector<uint8_t> expected (21, 0);
    for (int t = 0; t < 4; ++t)
        expected[(size_t) (3 + 5 * t)] = 32; // unison spread
    expected[2 + 5] = 3;
    EXPECT_EQ (s.payload, expected);
}

TEST (FaltrumObjects, EveryVoiceConfigFieldLandsUnderItsTracksIdentifier)
{
    Rig rig;
    auto& kit = *rig.kit;
    kitVoiceConfigStorage_t config {};
    config.voiceSteal = 1;
    for (std::uint64_t t = 0; t < 4; ++t)
    {
        auto& v = config.voicePerTrack[t];
        const auto base = static_cast<int8_t> (10 * t);
        v.layer = (int8_t) (base + 1);
        v.lockedVoices = (int8_t) (base + 2);
        v.unison = (int8_t) (base + 3);
        v.unisonSpread = (int8_t) (base + 4);
        v.voice_reuse = (int8_t) (base + 5);
    }
    kit.setVoiceConfig (config);
    for (std::uint64_t t = 0; t < 4; ++t)
    {
        SCOPED_TRACE (t);
        const int base = 10 * (int) t;
        const std::pair<juce::Identifier, int> expected[] = { { getLayerId (t), base + 1 },
                                                              { getLockedVoicesId (t), base + 2 },
                                                              { getUnisonId (t), base + 3 },
                                                              { getUnisonSpreadId (t), base + 4 },
                                                              { getVoiceReuseId (t), base + 5 } };
        for (const auto& [id, value] : expected)
        {
            int v = -1;
            ASSERT_TRUE (kit.getValue (id, v)) << id.toString();
            EXPECT_EQ (v, value) << id.toString();
        }
    }
    int steal = -1;
    ASSERT_TRUE (kit.getValue (Kit_VoiceAllocationVoiceSteal, steal));
    EXPECT_EQ (steal, 1);
}

TEST (FaltrumObjects, ValuesFromTheInstrumentAreKeptAndNotSentBack)
{
    Rig rig;
    auto& kit = *rig.kit;
    kitVoiceConfigStorage_t config {};
    config.voiceSteal = 2;
    config.voicePerTrack[1].unisonSpread = (int8_t) 200;
    config.voicePerTrack[2].lockedVoices = (int8_t) 200;
    config.voicePerTrack[3].layer = 5;
    kit.setVoiceConfig (config);
    int v = 0;
    ASSERT_TRUE (kit.getValue (Kit_UnisonSpread2, v));
    EXPECT_EQ (v, 0); // -56 clamped into 0..127
    ASSERT_TRUE (kit.getValue (Kit_LockedVoices3, v));
    EXPECT_EQ (v, -56); // a plain value keeps what came
    ASSERT_TRUE (kit.getValue (Kit_Layer4, v));
    EXPECT_EQ (v, 5);
    ASSERT_TRUE (kit.getValue (Kit_VoiceAllocationVoiceSteal, v));
    EXPECT_EQ (v, 2);

    EXPECT_FALSE (kit.setValueFromMachineClamped (Kit_VoiceReuse1, 7, false));
    ASSERT_TRUE (kit.getValue (Kit_VoiceReuse1, v));
    EXPECT_EQ (v, 7);
    EXPECT_TRUE (kit.setValueFromMachineClamped (Kit_TrackLevel2, 40000, false));
    ASSERT_TRUE (kit.getValue (Kit_TrackLevel2, v));
    EXPECT_EQ (v, 32512);

    EXPECT_TRUE (kit.getSound (1).setValueFromMachine (Sound_AmpVolume, 100, false));
    EXPECT_TRUE (kit.getFx().setValueFromMachine (FX_DelayTime, 100, false));
    EXPECT_TRUE (rig.settings->setValueFromMachine (Settings_TrackMute2, 256, false));
    // Let the objects' threads run: nothing of the above goes out.
    ASSERT_TRUE (kit.setValueFromGui2 (Kit_TrackLevel4, 1024));
    Sent s;
    ASSERT_TRUE (rig.waitFor (14, s));
    EXPECT_EQ (s.payload, be16 ({ 3, 10, 1024 }));
    for (const auto& x : rig.sent())
        EXPECT_TRUE (x.dataType == 14) << int (x.dataType);
}

TEST (FaltrumObjects, WithoutAnInterfaceOrAKeyNothingIsSent)
{
    Kit kit (nullptr);
    kit.startThread();
    EXPECT_TRUE (kit.setValueFromGui2 (Kit_TrackLevel1, 512)); // stored, its send fails
    int v = 0;
    ASSERT_TRUE (kit.getValue (Kit_TrackLevel1, v));
    EXPECT_EQ (v, 512);
    EXPECT_TRUE (kit.setValueFromGui2 (Kit_Unison1, 2));
    kit.stopThread (5000);

    Rig rig;
    // An unregistered key is stored apart and sends nothing; nor does the empty key.
    rig.kit->getFx().setValueFromGui2 (juce::Identifier ("FX_NoSuchParameter"), 5);
    rig.kit->getFx().setValueFromGui2 (juce::Identifier(), 5);
    ASSERT_TRUE (rig.kit->getFx().setValueFromGui2 (FX_ChorusDepth, 256));
    Sent s;
    ASSERT_TRUE (rig.waitFor (8, s));
    EXPECT_EQ (rig.sent().size(), 1u);

    struct TestFx : Fx
    {
        using Fx::Fx;
        using Fx::transmitToMachine;
    };
    TestFx alone (nullptr), linked (&rig.faltrum);
    EXPECT_FALSE (alone.transmitToMachine (FX_DelayTime, 1));
    EXPECT_FALSE (linked.transmitToMachine (juce::Identifier(), 1));
    EXPECT_FALSE (linked.transmitToMachine (Sound_AmpVolume, 1)); // not an effect key
    EXPECT_TRUE (linked.transmitToMachine (FX_DelayTime, 1));

    // A full realtime ring refuses the value.
    auto& io = rig.worker.getIoProcessor();
    int queued = 0;
    while (io.queueControllerValue (1, 0, { 0, 0, 0 }))
        ++queued;
    EXPECT_GT (queued, 100);
    EXPECT_FALSE (linked.transmitToMachine (FX_DelayTime, 2));
}

TEST (FaltrumObjects, NamesAndDefaults)
{
    EXPECT_EQ (getTrackName (8), "");
    EXPECT_EQ (getTrackName (-1), "");
    const char* names[] = { "TR 1", "TR 2", "TR 3", "TR 4", "Midi A", "Midi B", "Midi C", "Midi D" };
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ (getTrackName (t), names[t]);

    Rig rig;
    auto& kit = *rig.kit;
    EXPECT_EQ (kit.getTrackDisplayName (5), "Midi B");
    EXPECT_EQ (kit.getTrackDisplayName (1), "TR 2 - NEW SOUND");
    juce::String text;
    ASSERT_TRUE (kit.getStringValue (Kit_Name, text));
    EXPECT_EQ (text, "NEW KIT");
    int v = -7;
    for (int t = 0; t < 4; ++t)
    {
        ASSERT_TRUE (kit.getSound (t).getStringValue (Sound_Name, text));
        EXPECT_EQ (text, "NEW SOUND");
        EXPECT_EQ (kit.getSound (t).getTrack(), t);
        ASSERT_TRUE (kit.getValue (*allParameterIds()[(size_t) (33 + t)], v));
        EXPECT_EQ (v, 25600);
        ASSERT_TRUE (kit.getValue (getUnisonSpreadId ((uint64_t) t), v));
        EXPECT_EQ (v, 32);
        ASSERT_TRUE (kit.getSound (t).getValue (Sound_VelocityVolMode, v));
        EXPECT_EQ (v, 2);
        ASSERT_TRUE (kit.getSound (t).getValue (Sound_AmpVolume, v));
        EXPECT_EQ (v, 28160);
    }
    ASSERT_TRUE (kit.getValue (Kit_VoiceMuteFromMainMask, v));
    EXPECT_EQ (v, -1);
    ASSERT_TRUE (kit.getValue (Kit_VoiceMuteFromFxMask, v));
    EXPECT_EQ (v, -1);
    ASSERT_TRUE (kit.getDefaultValue (Kit_TrackLevel3, v));
    EXPECT_EQ (v, 25600);
    ASSERT_TRUE (rig.settings->getValue (Settings_ActiveEditTrack, v));
    EXPECT_EQ (v, 0);
    ASSERT_TRUE (rig.settings->getValue (Settings_TrackSolo8, v));
    EXPECT_EQ (v, 0);
    EXPECT_EQ (kit.getSound (0).getNoneId(), Sound_None);
    EXPECT_EQ (kit.getFx().getNoneId(), FX_None);
    EXPECT_EQ (kit.getNoneId(), juce::Identifier());
    EXPECT_EQ (kit.getSound (0).getDisplayName (Sound_AmpVolume), "Amp Volume");
    EXPECT_EQ (kit.getDisplayName (Kit_TrackLevel2), "T2 Track Level");
}

TEST (FaltrumObjects, RegistrationFollowsTheOrders)
{
    Rig rig;
    const auto soundIds = rig.kit->getSound (0).getIds();
    ASSERT_GE (soundIds.size(), 10u);
    EXPECT_EQ (soundIds[0], Sound_Name);
    EXPECT_EQ (soundIds[1], Sound_Tags);
    EXPECT_EQ (soundIds[2], Sound_VelocityVolMode);
    EXPECT_EQ (soundIds[5], Sound_FilterFrequency);
    EXPECT_EQ (soundIds.back(), Sound_PlayMode);
    EXPECT_EQ (soundIds.size(), 161u); // every key of the sound family
    const auto fxIds = rig.kit->getFx().getIds();
    ASSERT_EQ (fxIds.size(), 32u);
    EXPECT_EQ (fxIds[11], FX_DelayLpFilter);
    EXPECT_EQ (fxIds[12], FX_DelayHpFilter);
    EXPECT_EQ (fxIds.back(), FX_None);
    const auto kitIds = rig.kit->getIds();
    EXPECT_EQ (kitIds.front(), Kit_Name);
    EXPECT_EQ (kitIds[5], Kit_VoiceAllocationVoiceSteal);
    EXPECT_EQ (kitIds[6], Kit_LockedVoices1);
    EXPECT_EQ (kitIds[7], Kit_Unison1);
    EXPECT_EQ (kitIds[8], Kit_Layer1);
    EXPECT_EQ (kitIds.back(), Kit_VoiceReuse4);
}

TEST (FaltrumObjects, SettingsRecordSetsMutesAndSolosAs256AndLeavesTheMidiTracks)
{
    Rig rig;
    auto& settings = *rig.settings;
    ASSERT_TRUE (settings.setValueFromMachine (Settings_TrackMute6, 256, false));
    ASSERT_TRUE (settings.setValueFromMachine (Settings_TrackSolo1, 256, false));
    auto record = std::make_unique<projectSettings_t>();
    std::memset (record.get(), 0, sizeof (projectSettings_t));
    record->activeTrack = 3;
    record->activeParamPage = 7;
    record->activeScalePage = 2;
    record->activeBank = 5;
    record->gridMode = 1;
    record->midiTurboSpeed = 9;
    record->trackMuteMask = 0b11110101; // bits 4 to 7 name the MIDI tracks: not taken from here
    record->trackSoloMask = 0b0010;

    struct Probe : SafeChangeListener
    {
        void sourceUpdated (SafeChangeBroadcaster& source) override
        {
            ++calls;
            lastId = source.changedId;
        }
        int calls = 0;
        juce::Identifier lastId { "unset" };
    } probe;
    settings.addChangeListener (&probe);
    settings.setFromSettingsStorage (*record);

    auto value = [&] (const juce::Identifier& id)
    {
        int v = -1;
        settings.getValue (id, v);
        return v;
    };
    EXPECT_EQ (value (Settings_ActiveEditTrack), 3 * 256); // the parameter's stored form
    EXPECT_EQ (value (Settings_ActiveSynthParamPage), 7);
    EXPECT_EQ (value (Settings_ActiveScalePage), 2);
    EXPECT_EQ (value (Settings_ActiveBank), 5);
    EXPECT_EQ (value (Settings_GridMode), 1);
    EXPECT_EQ (value (Settings_MidiTurboSpeed), 9);
    EXPECT_EQ (value (Settings_TrackMute1), 256);
    EXPECT_EQ (value (Settings_TrackMute2), 0);
    EXPECT_EQ (value (Settings_TrackMute3), 256);
    EXPECT_EQ (value (Settings_TrackMute4), 0);
    EXPECT_EQ (value (Settings_TrackMute5), 0);
    EXPECT_EQ (value (Settings_TrackMute6), 256);
    EXPECT_EQ (value (Settings_TrackSolo1), 0);
    EXPECT_EQ (value (Settings_TrackSolo2), 256);

    ASSERT_TRUE (tltest::waitUntil ([&] { return probe.calls > 0; }));
    EXPECT_EQ (probe.calls, 1);
    EXPECT_EQ (probe.lastId, juce::Identifier());
    settings.removeChangeListener (&probe);
    EXPECT_TRUE (rig.sent().empty());
}

} // namespace
