// The FM synthesizer's processor on the fake engine, with the simulated Faltrum behind the fake
// slave: buses, host parameters, host MIDI, opening and the values that travel both ways.
#include "AllocationCounter.h"

#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"
#include "plugin_base/HostMidi.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "faltrum_storage/FaltrumParameterTable.h"
#include "sim_faltrum/SimFaltrumPrivateData.h"
#include "sim_faltrum_device/FaltrumDevice.h"
#include "storage_common/StorageOutput.h"
#include "support/FaltrumEditorRig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

using namespace Faltrum;

namespace tltest
{
namespace
{
/** The FM synthesizer's processor with the simulated Faltrum (product 20, twelve channels). */
struct FaltrumRig : FaltrumEditorRig
{
    /** quietStorage: the readers' reports on the simulator's patterned fields are kept from the output
        (off: a capture of the test's own sees them). */
    explicit FaltrumRig (bool quietStorage = true) : FaltrumEditorRig (options (quietStorage)) {}

    // Static because the constructor calls it while building the argument for the base class,
    // before any member of this object exists.
    static FaltrumEditorRigOptions options (bool quietStorage)
    {
        // Starts from the rig's default options and changes one field, so a default added later to
        // the options struct reaches these tests too.
        FaltrumEditorRigOptions o;
        o.quietStorage = quietStorage;
        return o;
    }

    // Searches the host's parameter list in order and gives back the first exact name match, or
    // null when there is none. The cast skips entries that are not a MachineParameter. The 100 is
    // the length limit handed to getName, so a name longer than that may not match. Check the
    // result before using it.
    MachineParameter* findParameter (const juce::String& name)
    {
        for (auto* p : processor().getParameters())
            if (auto* mp = dynamic_cast<MachineParameter*> (p); mp != nullptr && mp->getName (100) == name)
                return mp;
        return nullptr;
    }
};
} // namespace

TEST (FaltrumProcessor, SixStereoBusesAndTheChannelMap)
{
    FaltrumRig rig;
    auto& p = rig.processor();
    EXPECT_EQ (p.getName(), "Faltrum");
    EXPECT_EQ (p.getDeviceName(), "Faltrum");
    // The Faltrum and the Faltrum Keys.
    EXPECT_EQ (FaltrumAudioProcessor::productIds(), (std::set<int32_t> { 20, 28 }));
    EXPECT_EQ (p.getInputChannelNames(), (juce::StringArray { "Main L", "Main R" }));

    struct Bus
    {
        const char* name;
        int firstChannel;
    };
    const Bus buses[] = { { "Main", 0 }, { "Track 1", 2 }, { "Track 2", 4 }, { "Track 3", 6 }, { "Track 4", 8 }, { "Input", 10 } };
    // A hard stop, because the loop below indexes the processor's buses up to 5.
    ASSERT_EQ (p.getBusCount (false), 6);
    for (int b = 0; b < 6; ++b)
    {
        SCOPED_TRACE (buses[b].name);
        EXPECT_EQ (p.getBus (false, b)->getName(), buses[b].name);
        EXPECT_EQ (p.getChannelCountOfBus (false, b), 2);
        // The two sides of a bus must sit on neighbouring device channels: for Track 2, side 0 is
        // channel 4 and side 1 is channel 5.
        EXPECT_EQ (p.getBusLayout().getDeviceChannel (b, 0).channel, buses[b].firstChannel);
        EXPECT_EQ (p.getBusLayout().getDeviceChannel (b, 1).channel, buses[b].firstChannel + 1);
    }
    EXPECT_EQ (p.getTotalNumOutputChannels(), 12);

    // Entry i of the shared 16-entry map; beyond it, its last entry.
    for (int i = 0; i < CommonAudioProcessor::numRoutingEntries; ++i)
        EXPECT_EQ (p.getInputRouting (i), p.getRoutedDeviceChannel (i)) << i;
    // 99 stands for any index past the map, which must neither fail nor give a channel of its own.
    EXPECT_EQ (p.getInputRouting (99), p.getRoutedDeviceChannel (CommonAudioProcessor::numRoutingEntries - 1));
    EXPECT_FALSE (p.hasEditor()); // until the editor's shell sets its factory
    EXPECT_EQ (p.createEditor(), nullptr);
}

// Page 0 of tracks 1 to 4, the effects, the kit and the settings, then page 1 of each, until a pass
// makes none: the host's order follows the model's automatable identifiers.
TEST (FaltrumProcessor, HostParametersInterleavePageByPage)
{
    FaltrumRig rig;
    auto& model = rig.processor().getFaltrumInterface();
    struct Object
    {
        MachineDataObject* object;
        int track;
        juce::String prefix;
    };
    const Object objects[] = {
        { &model.getKit().getSound (0), 0, "T1 " },
        { &model.getKit().getSound (1), 1, "T2 " },
        { &model.getKit().getSound (2), 2, "T3 " },
        { &model.getKit().getSound (3), 3, "T4 " },
        { &model.getKit().getFx(), TRACK_FX, "FX " },
        { &model.getKit(), 0, "" },
        { &model.getSettings(), 0, "" },
    };
    // Rebuilds the order independently from the model. The owning object is stored beside the
    // identifier so that the right identifier on the wrong track still fails.
    std::vector<std::pair<const MachineDataObject*, juce::Identifier>> expected;
    // The loop has no page limit of its own; it ends at the first page for which all the objects
    // return no identifiers.
    for (int page = 0;; ++page)
    {
        bool any = false;
        for (const auto& o : objects)
            for (const auto& id : o.object->getAutomatableIds (page))
            {
                // Set before the number lookup on purpose: a page whose identifiers all lack a
                // parameter number adds nothing to the list but still counts as a page, so later
                // pages are reached.
                any = true;
                int number = -1;
                if (o.object->getParameterNumber (id, number))
                    expected.push_back ({ o.object, id });
            }
        if (!any)
            break;
    }
    const auto& params = rig.processor().getParameters();
    // Stops here on a size mismatch, since the loop below uses the expected list's indices on the
    // host's list.
    ASSERT_EQ ((size_t) params.size(), expected.size());
    // Without a lower bound, two empty lists would compare equal and the loop would check nothing.
    ASSERT_GT (expected.size(), 100u);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        auto* mp = dynamic_cast<MachineParameter*> (params[(int) i]);
        ASSERT_NE (mp, nullptr) << i;
        EXPECT_EQ (mp->getDataObject(), expected[i].first) << i;
        EXPECT_EQ (mp->getId(), expected[i].second) << i;
        // Finds the table row of the parameter's owner to check name prefix and track index. For
        // the kit and the settings the prefix is empty, so the name check passes for any name and
        // just the track index, 0, is tested.
        for (const auto& o : objects)
            if (o.object == mp->getDataObject())
            {
                EXPECT_TRUE (mp->getName (100).startsWith (o.prefix)) << mp->getName (100);
                EXPECT_EQ (mp->getTrackIndex(), o.track) << mp->getName (100);
            }
    }
    EXPECT_NE (rig.findParameter ("T1 Amp Volume"), nullptr);
    EXPECT_NE (rig.findParameter ("T4 Amp Volume"), nullptr);
}

TEST (FaltrumProcessor, EveryProcessorBuildsTheParameterMapsAndALaterOneSaysTheyWereBuilt)
{
    // Has to be read before the first rig is made, since making one builds the maps. Another test
    // in the same process may already have built them.
    const bool builtBefore = parameterMapsBuilt();
    juce::String first, second;
    {
        // Declared before the rig so that it catches output from the rig's construction. The first
        // text is copied out before the second capture starts, which keeps the two constructions
        // apart.
        StorageOutputCapture capture;
        FaltrumRig one (false);
        first = capture.text();
        StorageOutputCapture again;
        FaltrumRig two (false);
        second = again.text();
        EXPECT_NE (two.findParameter ("T2 Amp Volume"), nullptr);
        EXPECT_NE (one.findParameter ("T2 Amp Volume"), nullptr);
    }
    const juce::String line = "Parameter maps already built. Check for redundant call to buildParameterMaps().\n";
    // The absence of the line can be checked only if nothing built the maps earlier in this
    // process. The second rig's report is expected either way.
    if (!builtBefore)
    {
        EXPECT_FALSE (first.contains (line)) << first;
    }
    EXPECT_TRUE (second.contains (line)) << second;
}

TEST (FaltrumHostMidi, TranslationOfTheFourTracks)
{
    using A = HostMidiAction;
    struct Case
    {
        juce::MidiMessage message;
        std::optional<A> expected;
        const char* what;
    };
    // Channels count from 1 and tracks from 0, so channel 4 gives track 3, and channel 5 is past
    // the four tracks. A 7-bit value goes into the high byte: 10 * 256 = 2560 and 127 * 256 =
    // 32512. A 14-bit bend is doubled: 16383 * 2 = 32766, and the centre, 8192 * 2, is 16384. The
    // raw bend messages give the low data byte first, so 0, 64 is 64 * 128 = 8192.
    const Case cases[] = {
        { juce::MidiMessage::noteOn (16, 60, (juce::uint8) 100), A { A::trigNote, 60, 0, A::aftertouch }, "note-on, channel 16" },
        { juce::MidiMessage (0x9F, 60, 0), std::nullopt, "velocity 0, channel 16" },
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), std::nullopt, "note-on, channel 1" },
        { juce::MidiMessage::controllerEvent (1, 7, 100), std::nullopt, "CC 7, channel 1" },
        { juce::MidiMessage::controllerEvent (5, 1, 100), std::nullopt, "CC 1, channel 5" },
        { juce::MidiMessage::channelPressureChange (4, 10), A { A::controller, 3, 2560, A::aftertouch }, "pressure, channel 4" },
        { juce::MidiMessage::controllerEvent (2, 1, 127), A { A::controller, 1, 32512, A::modulationWheel }, "CC 1, channel 2" },
        { juce::MidiMessage::controllerEvent (3, 2, 1), A { A::controller, 2, 256, A::breath }, "CC 2, channel 3" },
        { juce::MidiMessage (0xE0, 127, 127), A { A::controller, 0, 32766, A::pitchBend }, "bend MSB 127 LSB 127" },
        { juce::MidiMessage (0xE0, 0, 64), A { A::controller, 0, 16384, A::pitchBend }, "bend centre" },
        { juce::MidiMessage::channelPressureChange (5, 10), std::nullopt, "pressure, channel 5" },
        { juce::MidiMessage::midiClock(), std::nullopt, "system message" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (translateHostMidi (c.message, FaltrumAudioProcessor::numTracks), c.expected) << c.what;
}

TEST (FaltrumProcessorE2E, OpeningReadsTheModelAndValuesTravelBothWays)
{
    FaltrumRig rig;
    auto& p = rig.processor();
    // The model must have been read from the device first; the kit name below comes from that
    // read.
    ASSERT_TRUE (rig.waitUntilRead());
    auto& kit = p.getKit();
    juce::String kitName;
    kit.getStringValue (Kit_Name, kitName);
    EXPECT_EQ (kitName, SimFaltrum::FaltrumDevice::initialKitName);
    EXPECT_TRUE (kit.isThreadRunning());
    EXPECT_TRUE (p.getSettings().isThreadRunning());

    // The host sets track 1's amp volume: data type 5, track 0, object id 78.
    auto* volume = rig.findParameter ("T1 Amp Volume");
    ASSERT_NE (volume, nullptr);
    // Taken before the change, so the wait looks at writes made from here on and cannot miss a
    // quick one.
    const auto from = rig.numRealtimeWrites();
    volume->setValueNotifyingHost (50.0f / 127.0f);
    EXPECT_TRUE (rig.waitForRealtimeWrite (from, [] (const RealtimeWrite& w)
                                           { return w.dataType == 5 && w.index == 0 && w.parameter == 78 && w.value == 50 * 256; }));

    // The knob at 100 on the instrument: the host parameter at 100/127.
    rig.device.turnKnob (5, 0, 78, 100 * 256);
    // The knob's value arrives asynchronously, so the test polls the raw value, 100 * 256 = 25600,
    // before it looks at the normalised one.
    EXPECT_TRUE (waitUntil ([&] { return volume->getRawValue() == 100 * 256; }));
    EXPECT_NEAR (volume->getValue(), 100.0f / 127.0f, 1e-4f);
}

TEST (FaltrumProcessorE2E, HostMidiReachesTheInstrumentWithoutAnAllocation)
{
    FaltrumRig rig;
    auto& p = rig.processor();
    ASSERT_TRUE (rig.waitUntilRead());
    auto& port = rig.device.port();
    const juce::MidiMessage messages[] = { juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), // not a trig
                                           juce::MidiMessage::noteOn (16, 36, (juce::uint8) 100),
                                           juce::MidiMessage::pitchWheel (2, 16383) };
    // The messages are built above this point so that their construction stays out of the count.
    AllocationCounter::reset();
    AllocationCounter::setCounting (true);
    for (const auto& m : messages)
        p.handleMidiMessage (m);
    // Switched off before the expectation, so that the test framework's own allocations are not
    // counted.
    AllocationCounter::setCounting (false);
    EXPECT_EQ (AllocationCounter::count(), 0);

    // Trigs leave in the order they were queued: one for the earlier note would be here by now.
    ASSERT_TRUE (waitUntil ([&] { return !port.receivedWithCommand (0x33).empty() && !port.receivedWithCommand (0x32).empty(); }));
    const auto trigs = port.receivedWithCommand (0x33);
    // Exactly one trig shows that the note on channel 1 made none, and it makes the index below
    // valid.
    ASSERT_EQ (trigs.size(), 1u);
    EXPECT_EQ (trigs[0].payload, (std::vector<uint8_t> { 36 }));
    // The wait above ended only once this list had an entry, so the first element exists.
    EXPECT_EQ (port.receivedWithCommand (0x32)[0].dataType, 2);
}
} // namespace tltest

namespace tltest
{
// The private data the device link hands over: into the ring without an allocation, decoded by the
// processor's decoder thread into the realtime states the editor reads.
TEST (FaltrumProcessor, PrivateDataReachesTheRealtimeStatesThroughTheDecoder)
{
    FaltrumRig rig;
    auto& p = rig.processor();
    // With no decoder running, the wait further down could only time out; this names the cause
    // directly.
    ASSERT_TRUE (p.isDecoderRunning());

    auto record = SimFaltrum::RealtimeRecord::lfoRecord();
    record.voiceMask[0] = 0x06;
    record.lfo[1][0] = { 40, 20, 127 };
    // Serialised before counting starts, because building the byte vector allocates.
    const auto bytes = record.bytes();
    AllocationCounter::reset();
    AllocationCounter::setCounting (true);
    p.privateDataReceived (bytes.data(), (int) bytes.size());
    AllocationCounter::setCounting (false);
    EXPECT_EQ (AllocationCounter::count(), 0);

    auto& states = p.getRealtimeStates();
    // Decoding happens on another thread, so the test polls for the voice mask before it reads the
    // other states.
    ASSERT_TRUE (waitUntil ([&] { return states.activeVoices[0].load() == 0x06; }, 2000));
    // The 40 is the first of the three values put in the record at lfo[1][0]; it appears here at
    // [0][0].
    EXPECT_EQ (states.lfoValue[0][0].load(), 40);
    EXPECT_FLOAT_EQ (states.tracks[0].getRange (20).high, 1.0f);
    EXPECT_EQ (p.getParameterModulation (7, 1), (std::pair<float, float> { 0.0f, 0.0f }));
}

// Deleting the processor while private data keeps coming in ends with the link down first, then the
// decoder, then its states.
TEST (FaltrumProcessor, DeletedWhilePrivateDataStreams)
{
    // Held by pointer so that the test can choose the moment of deletion and time it.
    auto rig = std::make_unique<FaltrumRig>();
    auto record = SimFaltrum::RealtimeRecord::lfoRecord();
    record.voiceMask[1] = 0x01;
    const auto bytes = SimFaltrum::stream ({ record, record, record });
    for (int i = 0; i < 20; ++i)
        rig->processor().privateDataReceived (bytes.data(), (int) bytes.size());
    // Proves that the decoder has handled data before the deletion is tried.
    ASSERT_TRUE (waitUntil ([&] { return rig->processor().getRealtimeStates().activeVoices[1].load() == 0x01; }, 2000));
    // A second burst with no wait after it, so that the deletion can meet data still waiting to be
    // decoded.
    for (int i = 0; i < 20; ++i)
        rig->processor().privateDataReceived (bytes.data(), (int) bytes.size());
    const auto started = juce::Time::getMillisecondCounter();
    rig.reset();
    // The counter is unsigned, so the difference stays right even if it wraps between the two
    // readings. The limit catches a slow shutdown; one that never returns would not reach this
    // line.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 6000u);
}
} // namespace tltest
