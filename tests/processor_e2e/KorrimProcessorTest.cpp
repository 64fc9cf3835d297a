/*
 * Tests the Korrim processor from its static setup to traffic with an emulated instrument. The
 * first tests check how host MIDI is translated, the buses and parameters offered to the host, the
 * shared parameter maps, and how state changes reach the processor as posted messages. The
 * end-to-end tests first wait until the device is open and read. They then set a parameter, turn a
 * knob or send MIDI, and wait for the effect at the device's port or on the host parameter, since
 * both sides work asynchronously.
 */
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

#include "KorrimRig.h"

#include "korrim_storage/KorrimParamDescriptors.h"
#include "korrim_storage/KorrimParameterIds.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Korrim;

namespace tltest
{
namespace
{
// The members are atomic so that a waiting test can read them whichever thread the callbacks
// arrive on. The start value of -1 lies outside the 0 to 1 range of parameter values, so it cannot
// be mistaken for a reported one.
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float v) override
    {
        last = v;
        ++changes;
    }
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
    std::atomic<float> last { -1.0f };
    std::atomic<int> changes { 0 }, begins { 0 }, ends { 0 };
};
} // namespace

TEST (KorrimHostMidi, TranslationTable)
{
    using A = HostMidiAction;
    // An empty expected value means that the message is not translated into an action.
    struct Case
    {
        juce::MidiMessage message;
        std::optional<A> expected;
        const char* what;
    };
    // Channels count from 1 and tracks from 0, so pressure on channel 3 lands on track 2.
    // Seven-bit values are multiplied by 256: 64 gives 16384, and a mod wheel at 127 gives 32512.
    // Pitch bend has 14 bits and is doubled: the centre, 64 * 128 = 8192, gives 16384, and the
    // maximum of 16383 gives 32766. For a trig the second field holds the note number instead of a
    // track. Channel 12 is the last that maps to a track.
    const Case cases[] = {
        { juce::MidiMessage::noteOn (16, 36, (juce::uint8) 100), A { A::trigNote, 36, 0, A::aftertouch }, "channel 16 note-on trigs" },
        { juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), std::nullopt, "notes on tracks travel as device events" },
        { juce::MidiMessage (0x9F, 36, 0), std::nullopt, "velocity 0 on channel 16" },
        { juce::MidiMessage::controllerEvent (16, 1, 64), std::nullopt, "anything else on channel 16" },
        { juce::MidiMessage::channelPressureChange (3, 64), A { A::controller, 2, 16384, A::aftertouch }, "pressure" },
        { juce::MidiMessage (0xE0, 0, 64), A { A::controller, 0, 16384, A::pitchBend }, "pitch bend centre" },
        { juce::MidiMessage (0xE0, 127, 127), A { A::controller, 0, 32766, A::pitchBend }, "pitch bend full" },
        { juce::MidiMessage::controllerEvent (12, 1, 127), A { A::controller, 11, 32512, A::modulationWheel }, "mod wheel" },
        { juce::MidiMessage::controllerEvent (1, 2, 1), A { A::controller, 0, 256, A::breath }, "breath" },
        { juce::MidiMessage::controllerEvent (5, 7, 100), std::nullopt, "volume controller" },
        { juce::MidiMessage::controllerEvent (13, 1, 100), std::nullopt, "channel 13" },
        { juce::MidiMessage::midiClock(), std::nullopt, "system message" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (translateHostMidi (c.message, KorrimAudioProcessor::numTracks), c.expected) << c.what;
}

TEST (KorrimProcessor, BusesNamesAndHostParameters)
{
    // The layout is the same for both hosts except for the width of the individual outputs: one
    // channel each in Reason, two in Reaper.
    for (int host : { (int) HostType::Reaper, (int) HostType::Reason })
    {
        KorrimRig rig (host, false);
        auto& p = *rig.processor;
        EXPECT_EQ (p.getName(), "Korrim");
        EXPECT_EQ (KorrimAudioProcessor::productIds(), (std::set<int32_t> { 8, 16 }));
        EXPECT_EQ (p.getInputChannelNames().size(), 12);
        EXPECT_EQ (p.getInputChannelNames()[2], "Main FX L");
        ASSERT_EQ (p.getBusCount (false), 10);
        EXPECT_EQ (p.getBus (false, 1)->getName(), "BD 1");
        EXPECT_EQ (p.getChannelCountOfBus (false, 0), 2);
        EXPECT_EQ (p.getChannelCountOfBus (false, 1), host == HostType::Reason ? 1 : 2) << "host " << host;
        // Bus, name and the instrument channel of its first channel; Main and Input are stereo pairs.
        const std::pair<const char*, int> buses[] = { { "Main", 0 },        { "BD 1", 2 },  { "SD 2", 3 },      { "RS/CP 3/4", 4 },
                                                      { "BT 5", 5 },        { "LT 6", 6 },  { "MT/HT 7/8", 7 }, { "CH/OH 9/10", 8 },
                                                      { "CY/CB 11/12", 9 }, { "Input", 10 } };
        // Main takes instrument channels 0 and 1, the eight buses after it one channel each from 2
        // to 9, and Input 10 and 11. Even where the host sees a stereo bus, a single voice bus
        // advances the instrument channel by one.
        for (int bus = 0; bus < 10; ++bus)
        {
            EXPECT_EQ (p.getBus (false, bus)->getName(), buses[bus].first) << bus;
            EXPECT_EQ (p.getBusLayout().getDeviceChannel (bus, 0).channel, buses[bus].second) << bus;
        }
        EXPECT_EQ (p.getBusLayout().getDeviceChannel (0, 1).channel, 1);
        EXPECT_EQ (p.getBusLayout().getDeviceChannel (9, 1).channel, 11);
        EXPECT_EQ (p.getSequencerSync().channelLow, 1);
        EXPECT_EQ (p.getSequencerSync().channelHigh, 13);

        // Every track's sounds, the effects, the kit and the settings, the first track first.
        const auto& params = p.getParameters();
        // Fatal, as the next line reads the first parameter.
        ASSERT_GT (params.size(), 12);
        EXPECT_TRUE (params[0]->getName (100).startsWith ("T1 "));
        bool sawTrack12 = false, sawFx = false;
        for (auto* param : params)
        {
            sawTrack12 = sawTrack12 || param->getName (100).startsWith ("T12 ");
            sawFx = sawFx || param->getName (100).startsWith ("FX ");
        }
        EXPECT_TRUE (sawTrack12);
        EXPECT_TRUE (sawFx);
    }
}

TEST (KorrimProcessorE2E, HostParametersReachTheInstrumentAndTheInstrumentsChangesReachTheHost)
{
    KorrimRig rig;
    auto& p = *rig.processor;
    // Parameters can be exchanged with the instrument only after it was opened and its data read,
    // so each end-to-end test starts with this wait.
    ASSERT_TRUE (rig.waitUntilOpenAndRead());
    EXPECT_EQ (rig.state->getInt64 (StateIds::SelectedDeviceUID, 0), (juce::int64) rig.uid) << "auto-selected";

    // Index 6 is track 7, counted from 0; the knob below is turned with the same index.
    auto& sound = p.getKorrimInterface().getKit().getSound (6);
    auto* volume = rig.findParameter (sound, Sound_AmpVolume);
    ASSERT_NE (volume, nullptr);

    // The host automates track 7's amp volume: a realtime item for the instrument.
    const auto before = rig.device.port().receivedWithCommand (0x10).size();
    // The messages of this command were counted just before, so earlier ones cannot satisfy the
    // wait that follows.
    volume->setValueNotifyingHost (0.5f);
    ASSERT_TRUE (waitUntil ([&] { return rig.device.port().receivedWithCommand (0x10).size() > before; }, 5000));

    // A knob turned on the instrument: one gesture on the host parameter, with the new value.
    GestureRecorder recorder;
    // Added after the host's own change, so that the recorder sees only what the knob causes.
    volume->addListener (&recorder);
    rig.device.turnKnob (5, 6, 78, 9000); // transmit number 78 is the amp volume
    // Waiting for the end of the gesture is enough: by then its begin and the new value have been
    // reported.
    ASSERT_TRUE (waitUntil ([&] { return recorder.ends.load() == 1; }, 5000));
    EXPECT_EQ (recorder.begins.load(), 1);
    EXPECT_EQ (volume->getRawValue(), 9000);
    // The recorder goes out of scope before the rig and its parameters, so it has to be taken off
    // the list first.
    volume->removeListener (&recorder);
}
} // namespace tltest

namespace tltest
{
// The maps are shared by the whole program and outlive a single processor, so the first rig here
// may itself not be the first to build them. That is why its output is not examined; the second
// rig is certain to find the maps built.
TEST (KorrimProcessor, EveryProcessorBuildsTheParameterMapsAndALaterOneSaysTheyWereBuilt)
{
    const std::string line = "Parameter maps already built. Check for redundant call to buildParameterMaps().\n";
    KorrimRig one (HostType::Reaper, false);
    EXPECT_TRUE (Korrim::parameterMapsBuilt());
    // Capturing starts after the first rig and ends once the second has been destroyed, so the
    // text covers the second one's whole life. The line is searched for and not compared, as other
    // output may surround it.
    testing::internal::CaptureStdout();
    {
        KorrimRig two (HostType::Reaper, false);
    }
    const std::string second = testing::internal::GetCapturedStdout();
    EXPECT_NE (second.find (line), std::string::npos) << second;
}

TEST (KorrimProcessor, SyncModeAndHostInputRoutingFollowTheState)
{
    KorrimRig rig (HostType::Reaper, false);
    auto& p = *rig.processor;
    // The state announces its values at construction; the processor takes them on the message thread.
    EXPECT_EQ (p.getSyncMode(), 0);
    // The processor reports 0 until the posted announcement is delivered, then the state's own
    // value of 2. Each change of the state below needs a delivery of its own before it can be
    // checked.
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (p.getSyncMode(), 2);
    rig.state->setInt (StateIds::SyncMode, 3);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (p.getSyncMode(), 3);

    // Takes a snapshot of the whole table, so a change to one input also proves that the other
    // entries stayed as they were.
    auto routing = [&]
    {
        std::vector<int> r;
        for (int i = 0; i < CommonAudioProcessor::numRoutingEntries; ++i)
            r.push_back (p.getRoutedDeviceChannel (i));
        return r;
    };
    std::vector<int> expected (CommonAudioProcessor::numRoutingEntries, -1);

    // Eight host inputs: input 0 feeds instrument channel 5, everything from input 8 on is unrouted.
    ASSERT_EQ (p.getTotalNumInputChannels(), 8);
    EXPECT_EQ (routing(), expected) << "a fresh state routes no host input";
    rig.state->setAudioInputRouting (0, 5);
    EXPECT_TRUE (deliverPostedMessages());
    expected[0] = 5;
    EXPECT_EQ (routing(), expected);
    // The question is about the instrument's channel and not the host's input: input 0 feeds
    // channel 5, so 5 has an input and 0 has none.
    EXPECT_TRUE (p.hasTrackInput (5));
    EXPECT_FALSE (p.hasTrackInput (0));

    // Two host inputs: a routing of input 2 is beyond them and leaves it unrouted.
    for (int bus = 1; bus < p.getBusCount (true); ++bus)
        ASSERT_TRUE (p.getBus (true, bus)->enable (false));
    ASSERT_EQ (p.getTotalNumInputChannels(), 2);
    rig.state->setAudioInputRouting (2, 7);
    EXPECT_TRUE (deliverPostedMessages());
    // The valid inputs are now 0 and 1, so the entry for input 2 stays at -1, while input 0 still
    // feeds channel 5.
    EXPECT_EQ (routing(), expected);
    EXPECT_FALSE (p.hasTrackInput (7));
}
} // namespace tltest

namespace tltest
{
TEST (KorrimProcessorE2E, HostMidiReachesTheInstrumentAsTrigsAndControllers)
{
    KorrimRig rig;
    auto& p = *rig.processor;
    ASSERT_TRUE (rig.waitUntilOpenAndRead());
    auto& port = rig.device.port();

    p.handleMidiMessage (juce::MidiMessage::noteOn (10, 40, (juce::uint8) 100)); // a device note, not a trig
    p.handleMidiMessage (juce::MidiMessage::noteOn (16, 36, (juce::uint8) 100));
    // Trigs leave in the order they were queued: one for the earlier note would be here by now.
    ASSERT_TRUE (waitUntil ([&] { return !port.receivedWithCommand (0x33).empty(); }, 5000));
    const auto trigs = port.receivedWithCommand (0x33);
    // Exactly one trig: had note 40 on channel 10 been turned into one, it would stand before this
    // one.
    ASSERT_EQ (trigs.size(), 1u);
    EXPECT_EQ (trigs[0].dataType, 3);
    // Only the note number is sent; the velocity of 100 does not appear in the payload.
    EXPECT_EQ (trigs[0].payload, (std::vector<uint8_t> { 36 }));

    p.handleMidiMessage (juce::MidiMessage::pitchWheel (3, 16383));
    ASSERT_TRUE (waitUntil ([&] { return !port.receivedWithCommand (0x32).empty(); }, 5000));
    const auto controllers = port.receivedWithCommand (0x32);
    EXPECT_EQ (controllers[0].dataType, 2);
    // One pitch wheel message makes one record, so the payload is exactly one record long.
    EXPECT_EQ ((int) controllers[0].payload.size(), AsyncIoProcessor::kMidiControllerRecordSize);
}
} // namespace tltest
