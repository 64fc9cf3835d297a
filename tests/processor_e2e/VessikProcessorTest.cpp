// The synthesizers' processors (Vessik and Ombrel builds) on the fake engine and slave with the
// simulated synthesizer behind the data port: buses, names and host parameters, host MIDI through
// block processing, the device lifecycle, Zazoz Uzaver sessions and the round trips of parameters
// and state.
#include "AllocationCounter.h"

#include "plugin_base/State/ZazozUzaverText.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "storage_common/StorageOutput.h"
#include "support/FakeEngineMaster.h"
#include "support/TemporaryHome.h"
#include "support/TestUtil.h"
#include "support/VessikEditorRig.h"

#include "vessik_model/VessikParameterIds.h"
#include "vessik_storage/VessikParameterTable.h"

#include "zandorix/LogCapture.h"

#include <gtest/gtest.h>

#include <set>

using SimVessik::ControllerItem;
using SimVessik::TotalRecallUser;

namespace tltest
{
namespace
{
using Commands = std::vector<std::pair<uint8_t, uint32_t>>;

MachineParameter* machineParameter (juce::AudioProcessor& p, int index)
{
    return dynamic_cast<MachineParameter*> (p.getParameters()[index]);
}

MachineParameter* findParameter (juce::AudioProcessor& p, MachineDataObject& object, const juce::Identifier& id)
{
    for (auto* param : p.getParameters())
        if (auto* mp = dynamic_cast<MachineParameter*> (param); mp != nullptr && mp->getDataObject() == &object && mp->getId() == id)
            return mp;
    return nullptr;
}

juce::MemoryBlock toBlock (const std::vector<uint8_t>& bytes) { return juce::MemoryBlock (bytes.data(), bytes.size()); }

std::vector<uint8_t> pattern (size_t size, int seed)
{
    std::vector<uint8_t> bytes (size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (uint8_t) ((i * 29 + (size_t) seed) % 251);
    return bytes;
}

juce::MemoryBlock storedProject (SynthPluginState& state)
{
    juce::MemoryBlock block;
    state.getTotalRecallData (block);
    return block;
}

VessikEditorRigOptions withStoredSession (int id, const std::vector<uint8_t>& project)
{
    VessikEditorRigOptions o;
    o.prepareState = [id, project] (SynthPluginState& s)
    {
        s.setInt (StateIds::TotalRecallSessionId, id);
        s.setTotalRecallData (toBlock (project));
    };
    return o;
}

bool threadsRunning (Vessik::VessikInterface& model)
{
    return model.getKit().isThreadRunning() && model.getSettings().isThreadRunning() && model.getGlobals().isThreadRunning();
}

bool threadsStopped (Vessik::VessikInterface& model)
{
    return !model.getKit().isThreadRunning() && !model.getSettings().isThreadRunning() && !model.getGlobals().isThreadRunning();
}
} // namespace

TEST (VessikProcessor, BusesChannelsNamesAndParameterCountOfBothBuilds)
{
    struct Build
    {
        bool keyboard;
        const char* name;
    };
    for (const auto& build : { Build { false, "Vessik" }, Build { true, "Ombrel" } })
    {
        SCOPED_TRACE (build.name);
        VessikEditorRigOptions o;
        o.keyboardBuild = build.keyboard;
        VessikEditorRig rig (o);
        auto& p = rig.processor();
        EXPECT_EQ (p.getName(), build.name);
        EXPECT_EQ (p.getDeviceName(), build.name);
        // The keyboard build serves product 6, the four-track build products 4 and 14.
        EXPECT_EQ (build.keyboard ? Vessik::OmbrelAudioProcessor::productIds() : Vessik::VessikAudioProcessor::productIds(),
                   build.keyboard ? (std::set<int32_t> { 6 }) : (std::set<int32_t> { 4, 14 }));
        EXPECT_EQ (p.getInputChannelNames(), juce::StringArray ({ "Main L", "Main R", "Track 1", "Track 2", "Track 3", "Track 4" }));

        struct Bus
        {
            const char* name;
            int firstChannel;
            int instrumentChannels;
        };
        const Bus buses[] = { { "Main", 0, 2 },    { "Track 1", 2, 1 }, { "Track 2", 3, 1 },
                              { "Track 3", 4, 1 }, { "Track 4", 5, 1 }, { "Input", 6, 2 } };
        ASSERT_EQ (p.getBusCount (false), 6);
        for (int b = 0; b < 6; ++b)
        {
            EXPECT_EQ (p.getBus (false, b)->getName(), buses[b].name) << b;
            EXPECT_EQ (p.getBusLayout().getDeviceChannel (b, 0).channel, buses[b].firstChannel) << b;
            EXPECT_EQ (p.getBusLayout().getDeviceChannel (b, 0).stereo, buses[b].instrumentChannels == 2) << b;
        }
        for (int i = 0; i < Vessik::VessikAudioProcessor::numChannelMapEntries; ++i)
            EXPECT_EQ (p.getChannelMapEntry (i), i);
        EXPECT_EQ (p.getChannelMapEntry (-1), -1);
        EXPECT_EQ (p.getChannelMapEntry (16), -1);
        EXPECT_EQ (p.getParameters().size(), 539);
        EXPECT_FALSE (p.hasEditor()) << "no editor factory is set here";
        EXPECT_EQ (p.createEditor(), nullptr);
    }
}

TEST (VessikProcessor, ProcessorsOfBothBuildsBuildTheParameterMapsOnceForTheProcess)
{
    StorageOutputCapture capture;
    for (bool keyboard : { true, false, true })
    {
        VessikEditorRigOptions o;
        o.keyboardBuild = keyboard;
        VessikEditorRig rig (o);
        // Rows 40 and 41 share destination 0 of the sound, CC 16/48 and NRPN 128: the first row holds
        // the destination, the later one the controllers and the NRPN.
        EXPECT_EQ (Vessik::destinationMap()[1][0], 40);
        EXPECT_EQ (Vessik::ccMap()[1][16], 41);
        EXPECT_EQ (Vessik::ccMap()[1][48], 41);
        EXPECT_EQ (Vessik::nrpnMap()[1][128], 41);
        // The sound's "Pan" and the effects' "Ext.L Pan" keep CC 10 each in their own category.
        EXPECT_EQ (Vessik::ccMap()[1][10], 97);
        EXPECT_EQ (Vessik::ccMap()[7][10], 144);
    }
    EXPECT_EQ (capture.text().find ("Parameter maps already built"), std::string::npos) << capture.text();
}

TEST (VessikProcessor, EachBuildsFactoryListsOnlyItsOwnProducts)
{
    // The factory's device client dials the engine on its own port: a fake engine listing four instruments.
    TemporaryHome home;
    FakeEngineMaster engine (46000);
    const uint64_t base = uniqueUid();
    engine.setDevices ({ DeviceDescription { base, 4, "Vessik", 112, 0, 0 }, DeviceDescription { base + 1, 6, "Ombrel", 112, 0, 0 },
                         DeviceDescription { base + 2, 8, "Korrim", 112, 0, 0 }, DeviceDescription { base + 3, 14, "Vessik", 112, 0, 0 } });
    engine.start();
    struct Case
    {
        bool keyboard;
        std::set<uint64_t> listed;
    };
    for (const auto& c : { Case { false, { base, base + 3 } }, Case { true, { base + 1 } } })
    {
        SCOPED_TRACE (c.keyboard ? "Ombrel" : "Vessik");
        auto processor = Vessik::createDeviceProcessor (c.keyboard);
        auto list = processor->getDeviceClient().getDeviceList();
        auto listed = [&]
        {
            const auto uids = list->getDeviceUids();
            return std::set<uint64_t> (uids.begin(), uids.end());
        };
        ASSERT_TRUE (waitUntil ([&] { return listed().size() == c.listed.size(); }, 10000));
        pumpMessages (100);
        EXPECT_EQ (listed(), c.listed);
        EXPECT_EQ (processor->getName(), c.keyboard ? "Ombrel" : "Vessik");
    }
}

TEST (VessikProcessor, HostParametersFollowTheBinderOrderWithDistinctIds)
{
    VessikEditorRig rig;
    auto& p = rig.processor();
    auto& model = rig.model();
    auto& kit = model.getKit();
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 539);

    struct Row
    {
        int index;
        const char* name;
        const char* id;
        MachineDataObject* object;
    };
    const Row rows[] = {
        { 0, "T1 Osc1 Coarse Tune", "57@0", &kit.getSound (0) },
        { 97, "T1 None", "50@0", &kit.getSound (0) },
        { 98, "T2 Osc1 Coarse Tune", "57@1", &kit.getSound (1) },
        { 294, "T4 Osc1 Coarse Tune", "57@3", &kit.getSound (3) },
        { 392, "FX Ext.L Volume", "194@4", &kit.getFx() },
        { 449, "Performance A", "10@0", &kit },
        { 459, "T1 Level", "40@0", &kit },
        { 463, "T5 Level", "40@4", &kit },
        { 464, "T1 Track Mute", "41@0", &model.getSettings() },
        { 469, "T6 Track Mute", "41@5", &model.getSettings() },
        { 470, "CV CV A Coarse Tune", "260@5", &kit.getCv() },
        { 538, "CV None", "250@5", &kit.getCv() },
    };
    for (const auto& r : rows)
    {
        auto* mp = machineParameter (p, r.index);
        ASSERT_NE (mp, nullptr) << r.index;
        EXPECT_EQ (mp->getName (100), r.name) << r.index;
        EXPECT_EQ (mp->getParameterID(), r.id) << r.index;
        EXPECT_EQ (mp->getDataObject(), r.object) << r.index;
    }

    // Each range is one object's, with its class and kind.
    struct Range
    {
        int first, last, kind;
        std::function<bool (juce::AudioProcessorParameter*)> isClass;
    };
    const Range ranges[] = {
        { 0, 391, PluginParameter::sound, [] (auto* q) { return dynamic_cast<MachineSoundParameter*> (q) != nullptr; } },
        { 392, 448, PluginParameter::effects, [] (auto* q) { return dynamic_cast<MachineFxParameter*> (q) != nullptr; } },
        { 449, 463, PluginParameter::kitOrSettings, [] (auto* q) { return dynamic_cast<MachineKitParameter*> (q) != nullptr; } },
        { 464, 469, PluginParameter::kitOrSettings, [] (auto* q) { return dynamic_cast<MachineSettingsParameter*> (q) != nullptr; } },
        { 470, 538, PluginParameter::cv, [] (auto* q) { return dynamic_cast<MachineCvParameter*> (q) != nullptr; } },
    };
    for (const auto& range : ranges)
        for (int i = range.first; i <= range.last; ++i)
        {
            EXPECT_TRUE (range.isClass (params[i])) << i;
            EXPECT_EQ (machineParameter (p, i)->getKind(), range.kind) << i;
        }

    std::set<juce::String> ids;
    for (int i = 0; i < params.size(); ++i)
        EXPECT_TRUE (ids.insert (machineParameter (p, i)->getParameterID()).second) << "duplicate id at " << i;

    // Every parameter is of group 0: a later group adds nothing.
    EXPECT_FALSE (p.addCvHostParameters (kit.getCv(), 1));
    EXPECT_EQ (p.getParameters().size(), 539);
}

TEST (VessikProcessor, ZeroWidthSoundParametersReadZeroAndKeepTheirValue)
{
    VessikEditorRig rig;
    auto& p = rig.processor();
    for (int track = 0; track < 4; ++track)
        for (const auto& id :
             { Vessik::Sound_Osc1PitchMod, Vessik::Sound_Osc2PitchMod, Vessik::Sound_Osc12PitchMod, Vessik::Sound_Filter12Frequency })
        {
            auto* param = findParameter (p, rig.model().getKit().getSound (track), id);
            ASSERT_NE (param, nullptr) << id.toString() << " track " << track;
            EXPECT_EQ (param->getValue(), 0.0f);
            for (float v : { 0.0f, 0.3f, 1.0f })
            {
                param->setValue (v);
                EXPECT_EQ (param->getRawValue(), 16384) << id.toString();
                EXPECT_EQ (param->getValue(), 0.0f);
            }
        }
}

TEST (VessikProcessorE2E, HostMidiThroughBlockProcessingReachesTheInstrumentWithoutAllocating)
{
    VessikEditorRig rig;
    ASSERT_TRUE (rig.waitUntilRead());
    auto& p = rig.processor();
    constexpr int block = 256;
    p.prepareToPlay (48000.0, block);
    juce::AudioBuffer<float> buffer (std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), block);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi); // the first block configures the host side

    constexpr uint16_t aftertouch = 1, modWheel = 2, pitchBend = 4, breath = 8;
    struct Case
    {
        juce::MidiMessage message;
        std::vector<ControllerItem> expected;
        const char* what;
    };
    const Case cases[] = {
        { juce::MidiMessage::noteOn (16, 60, (juce::uint8) 1), { { 3, 0, 0, 60 } }, "channel 16 velocity 1: trig" },
        { juce::MidiMessage (0x9F, 61, 0), {}, "channel 16 velocity 0" },
        { juce::MidiMessage::channelPressureChange (4, 127), { { 2, 3, aftertouch, 32512 } }, "pressure on channel 4" },
        { juce::MidiMessage::channelPressureChange (5, 127), {}, "pressure on channel 5" },
        { juce::MidiMessage (0xE0, 0x7F, 0x7F), { { 2, 0, pitchBend, 32766 } }, "pitch bend full" },
        { juce::MidiMessage (0xE1, 0x00, 0x40), { { 2, 1, pitchBend, 16384 } }, "pitch bend centre" },
        { juce::MidiMessage::controllerEvent (1, 2, 64), { { 2, 0, breath, 16384 } }, "breath" },
        { juce::MidiMessage::controllerEvent (3, 1, 100), { { 2, 2, modWheel, 25600 } }, "mod wheel" },
        { juce::MidiMessage::controllerEvent (1, 7, 100), {}, "volume controller" },
        { juce::MidiMessage::controllerEvent (5, 1, 100), {}, "mod wheel on channel 5" },
        { juce::MidiMessage::midiClock(), {}, "system message" },
        { juce::MidiMessage::noteOn (2, 40, (juce::uint8) 100), {}, "a note on a track channel is no trig" },
    };
    const auto marker = juce::MidiMessage::noteOn (16, 127, (juce::uint8) 100);
    int allocations = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        rig.device.clearControllerLog();
        // The case, then a trig as a marker: once the marker is in, the case's items are too.
        midi.clear();
        midi.addEvent (c.message, 0);
        midi.addEvent (marker, 1);
        AllocationCounter::reset();
        AllocationCounter::setCounting (true);
        p.processBlock (buffer, midi);
        AllocationCounter::setCounting (false);
        allocations += AllocationCounter::count();
        ASSERT_TRUE (waitUntil (
            [&]
            {
                const auto log = rig.device.controllerLog();
                return !log.empty() && log.back() == ControllerItem { 3, 0, 0, 127 };
            },
            5000));
        auto log = rig.device.controllerLog();
        log.pop_back();
        EXPECT_EQ (log, c.expected);
    }
    EXPECT_EQ (allocations, 0);
    p.releaseResources();
}

TEST (VessikProcessorE2E, OpeningStartsTheObjectsAndReadsTheModelClosingStopsThemAndResetsZazozUzaver)
{
    VessikEditorRig rig;
    ASSERT_TRUE (rig.waitUntilRead());
    auto& model = rig.model();
    EXPECT_TRUE (threadsRunning (model));
    std::vector<std::pair<int, int>> expected = { { 13, 0 }, { 41, 0 }, { 42, 0 }, { 24, 0 }, { 21, 0 }, { 36, 0 } };
    for (int bank = 0; bank < 16; ++bank)
        expected.push_back ({ 38, bank });
    std::multiset<std::pair<int, int>> reads;
    for (const auto& t : rig.device.port().receivedWithCommand (0x20))
        reads.insert ({ t.dataType, t.argument });
    const std::multiset<std::pair<int, int>> expectedReads (expected.begin(), expected.end());
    EXPECT_EQ (reads, expectedReads);

    // A session is running when the instrument goes away.
    rig.device.setTotalRecallState (2);
    auto manager = rig.processor().getTotalRecallManager();
    ASSERT_TRUE (waitUntil ([&] { return manager->getState() == 2; }, 5000));
    rig.engine().setDevices ({});
    rig.engine().pushDetached (rig.uid);
    ASSERT_TRUE (waitUntil ([&] { return !rig.processor().getDeviceClient().isDeviceOpen(); }, 10000));
    EXPECT_TRUE (waitUntil ([&] { return threadsStopped (model); }, 10000));
    EXPECT_EQ (manager->getState(), 0);

    // Back again: the threads run and everything is read anew.
    const auto readsBefore = rig.device.port().receivedWithCommand (0x20).size();
    const auto instrument = rig.instrument();
    rig.engine().setDevices ({ DeviceDescription { rig.uid, instrument.productId, instrument.name, 112, 0, 0 } });
    rig.engine().pushAttached (rig.uid);
    ASSERT_TRUE (rig.waitUntilRead());
    EXPECT_TRUE (threadsRunning (model));
    EXPECT_EQ (rig.device.port().receivedWithCommand (0x20).size(), readsBefore + 22);
}

TEST (VessikProcessorE2E, DestroyingEitherBuildWhileAReadWaitsIsClean)
{
    for (bool keyboard : { false, true })
    {
        SCOPED_TRACE (keyboard ? "Ombrel" : "Vessik");
        Zandorix::LogCapture log;
        VessikEditorRigOptions o;
        o.keyboardBuild = keyboard;
        auto rig = std::make_unique<VessikEditorRig> (o);
        ASSERT_TRUE (rig->waitUntilRead());
        rig->device.setAnswerFault (SimVessik::kitRecord, SimVessik::AnswerFault::never);
        rig->model().updateAllFromMachineAsync();
        ASSERT_TRUE (waitUntil ([&] { return rig->processor().getWorker().getNumPendingReadRequests() >= 1; }, 5000));
        rig.reset();
        EXPECT_EQ (log.count ("About to shutdown. Goodbye!"), 1u) << "the teardown runs once";
    }
}

TEST (VessikProcessorE2E, HostAndInstrumentChangesMeetAndTheChunkKeepsSettingsAndZazozUzaver)
{
    VessikEditorRig rig;
    ASSERT_TRUE (rig.waitUntilRead());
    auto& p = rig.processor();
    auto* coarse = machineParameter (p, 98); // "T2 Osc1 Coarse Tune", transmit 57 on track 1
    ASSERT_NE (coarse, nullptr);

    // The host automates it: a realtime item of type 5 for the instrument.
    const auto from = rig.numRealtimeWrites();
    coarse->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (
        rig.waitForRealtimeWrite (from, [&] (const RealtimeWrite& w) { return w.dataType == 5 && w.index == 1 && w.parameter == 57; }));
    const auto written = rig.realtimeWrites (from);
    EXPECT_EQ (written.back().value, coarse->getRawValue());

    // A knob turned on the instrument moves the host parameter.
    rig.device.turnKnob (5, 1, 57, 16384);
    ASSERT_TRUE (waitUntil ([&] { return coarse->getRawValue() == 16384; }, 5000));

    // The chunk keeps the plug-in's settings and its Zazoz Uzaver data for a fresh instance.
    const auto project = pattern (4000, 2);
    rig.state->setString (StateIds::UIScale, "1.5");
    rig.state->setInt (StateIds::TotalRecallSessionId, 4242);
    rig.state->setTotalRecallData (toBlock (project));
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    ASSERT_GT (chunk.getSize(), 0u);

    VessikEditorRig fresh;
    fresh.processor().setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (fresh.state->getString (StateIds::UIScale, {}), "1.5");
    EXPECT_EQ (fresh.state->getInt (StateIds::TotalRecallSessionId, 0), 4242);
    EXPECT_EQ (storedProject (*fresh.state), toBlock (project));
}

TEST (VessikZazozUzaverE2E, NewSessionConfirmedOnTheInstrumentStoresItsProject)
{
    VessikEditorRig rig;
    ASSERT_TRUE (rig.waitUntilRead());
    auto manager = rig.processor().getTotalRecallManager();
    rig.device.setTotalRecallUser (TotalRecallUser::waits);
    manager->setClock ([] { return (juce::int64) 1700000000000; });
    manager->startSession();
    ASSERT_TRUE (waitUntil ([&] { return manager->getState() == 5; }, 5000));
    EXPECT_EQ (rig.totalRecallCommands(), (Commands { { 4, 0xE4FB801D } }));

    rig.device.answerTotalRecall (TotalRecallUser::accepts);
    ASSERT_TRUE (waitUntil ([&] { return manager->isActive(); }, 10000));
    EXPECT_EQ (manager->getSessionId(), 0xE4FB801Du);
    EXPECT_EQ (rig.totalRecallCommands(), (Commands { { 4, 0xE4FB801D }, { 12, 0xE4FB801D } }));
    ASSERT_TRUE (waitUntil ([&] { return storedProject (*rig.state) == toBlock (rig.device.record (27)); }, 5000));
    EXPECT_EQ (rig.state->getInt (StateIds::TotalRecallSessionId, 0), (int) 0xE4FB801Du);
}

TEST (VessikZazozUzaverE2E, StoredSessionIsRecalledOrTheInstrumentKeepsItsOwnProject)
{
    struct Case
    {
        const char* what;
        TotalRecallUser user;
        Commands expected;
        bool projectSent;
    };
    const Case cases[] = {
        { "recall accepted: the plug-in's project goes to the instrument", TotalRecallUser::accepts, { { 7, 1234 }, { 11, 1234 } }, true },
        { "the instrument keeps its project and sends it", TotalRecallUser::keepsOwnProject, { { 7, 1234 }, { 12, 1234 } }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto project = pattern (50000, 4);
        auto options = withStoredSession (1234, project);
        options.prepareDevice = [&] (SimVessik::VessikDevice& d) { d.setTotalRecallUser (c.user); };
        VessikEditorRig rig (options);
        ASSERT_TRUE (rig.waitUntilRead());
        auto manager = rig.processor().getTotalRecallManager();
        ASSERT_TRUE (waitUntil ([&] { return manager->isActive(); }, 10000)) << "state " << (int) manager->getState();
        EXPECT_EQ (rig.totalRecallCommands(), c.expected);
        if (c.projectSent)
            EXPECT_EQ (toBlock (rig.device.record (27)), toBlock (project));
        else
            EXPECT_TRUE (waitUntil ([&] { return storedProject (*rig.state) == toBlock (rig.device.record (27)); }, 5000));
    }
}

TEST (VessikZazozUzaverE2E, AnUnreadableProjectImageEndsInStateZeroWithOneChangeMessage)
{
    VessikEditorRig rig;
    ASSERT_TRUE (rig.waitUntilRead());
    rig.device.setAnswerFault (SimVessik::projectImage, SimVessik::AnswerFault::empty);
    auto manager = rig.processor().getTotalRecallManager();

    struct Counter : SafeChangeListener
    {
        void sourceUpdated (SafeChangeBroadcaster&) override { ++changes; }
        std::atomic<int> changes { 0 };
    } counter;
    manager->addChangeListener (&counter);
    Zandorix::LogCapture log;
    manager->startSession();
    // The instrument answers the image read with nothing, which is no image: the read stays pending
    // until the worker drops it.
    auto& worker = rig.processor().getWorker();
    ASSERT_TRUE (waitUntil ([&] { return worker.getNumPendingReadRequests() == 1 && manager->getState() == 2; }, 10000));
    ASSERT_TRUE (deliverPostedMessages());
    counter.changes = 0; // the session's own state changes so far
    worker.clearPendingReadRequests();
    ASSERT_TRUE (waitUntil ([&] { return log.contains ("Project transfer has failed!"); }, 5000)) << "state " << (int) manager->getState();
    ASSERT_TRUE (waitUntil ([&] { return counter.changes.load() >= 1; }, 5000));
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (counter.changes.load(), 1);
    EXPECT_EQ (manager->getState(), TotalRecallManager::noSession);
    juce::MemoryBlock stored;
    EXPECT_FALSE (rig.state->getTotalRecallData (stored));
    manager->removeChangeListener (&counter);
}

TEST (VessikZazozUzaverE2E, SavingWithSyncOnSaveReadsTheProjectFirst)
{
    auto options = withStoredSession (99, pattern (500, 3));
    options.prepareDevice = [] (SimVessik::VessikDevice& d) { d.setTotalRecallUser (TotalRecallUser::keepsOwnProject); };
    VessikEditorRig rig (options);
    ASSERT_TRUE (rig.waitUntilRead());
    auto manager = rig.processor().getTotalRecallManager();
    ASSERT_TRUE (waitUntil ([&] { return manager->isActive(); }, 10000));
    ASSERT_TRUE (waitUntil ([&] { return storedProject (*rig.state) == toBlock (rig.device.record (27)); }, 5000));

    const auto edited = pattern (7000, 8);
    rig.device.setRecord (27, 0, edited);
    rig.state->setBool (StateIds::SyncOnSave, true);
    juce::MemoryBlock chunk;
    const auto started = juce::Time::getMillisecondCounter();
    rig.processor().getStateInformation (chunk);
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, (juce::uint32) SynthAudioProcessor::saveResyncTimeoutMs + 1000);
    EXPECT_EQ (rig.totalRecallCommands().back(), (std::pair<uint8_t, uint32_t> { 12, 99 }));
    SynthPluginState restored;
    ASSERT_TRUE (restored.restoreFromChunk (chunk.getData(), chunk.getSize()));
    EXPECT_EQ (storedProject (restored), toBlock (edited));
}
} // namespace tltest
