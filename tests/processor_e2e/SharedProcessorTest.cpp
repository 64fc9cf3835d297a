// The processor layer every instrument shares: a stub two-track model under SynthAudioProcessor on the
// device rig with a bare data-port device, a processor on a plain PluginState, and the private data
// the device link hands to the processor's ring.
#include "AllocationCounter.h"
#include "ProcessorRig.h"
#include "StubTwoTrackModel.h"

#include "support/DeviceEditorRig.h"

#include <gtest/gtest.h>

namespace tltest
{
namespace
{
/** The stub processor on the rig base, with a two-track data-port device of eight library banks. */
struct StubRig : DeviceEditorRig
{
    StubRig()
    {
        // The two track sounds the stub model reads on opening.
        for (uint16_t t = 0; t < 2; ++t)
            device.setRecord (TlAsync::dtTrackSound, t, std::vector<uint8_t> (64, (uint8_t) (t + 1)));
        start (device, RigInstrument { 8, "Korrim", 12 },
               [] (std::shared_ptr<SynthPluginState> s, std::shared_ptr<GlobalPreferencesIfc> p, std::unique_ptr<RemoteDeviceClient> c,
                   HostContext h) { return std::make_unique<StubTwoTrackProcessor> (std::move (s), std::move (p), std::move (c), h); },
               {});
    }
    ~StubRig() override { stop(); }
    bool modelIdle() override { return model().readsOutstanding.load() == 0; }

    StubTwoTrackProcessor& processor() { return static_cast<StubTwoTrackProcessor&> (synthProcessor()); }
    StubTwoTrackModel& model() { return processor().model(); }

    mutable TlSim::DataPortDevice device { 2, 8 };
};

std::vector<uint16_t> readArguments (const TlSim::DataPortDevice& device, uint8_t dataType)
{
    std::vector<uint16_t> out;
    for (const auto& t : const_cast<TlSim::DataPortDevice&> (device).port().receivedWithCommand (0x20))
        if (t.dataType == dataType && (t.channelByte & 0x0F) != 0)
            out.push_back (t.argument);
    return out;
}
} // namespace

TEST (SharedProcessor, BindersMakeTheHostParametersOfEveryTrackInGroupPasses)
{
    StubRig rig;
    auto& model = rig.model();
    struct Expected
    {
        const char* name;
        juce::String id;
        MachineDataObject* object;
    };
    // Group 0 of the two sounds, the effects (as the track after the last), the kit and the settings;
    // then group 1 of those that have one.
    const Expected expected[] = {
        { "T1 Level", "40@0", &model.sounds[0] }, { "T2 Level", "40@1", &model.sounds[1] }, { "FX Mix", "50@2", &model.fx },
        { "Tempo", "60@0", &model.kit },          { "Volume", "70@0", &model.settings },    { "T1 Tune", "41@0", &model.sounds[0] },
        { "T2 Tune", "41@1", &model.sounds[1] },  { "Swing", "61@0", &model.kit },
    };
    const auto& parameters = rig.processor().getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (expected));
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = dynamic_cast<MachineParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr) << i;
        EXPECT_EQ (p->getName (64), expected[i].name) << i;
        EXPECT_EQ (p->getParameterID(), expected[i].id) << i;
        EXPECT_EQ (p->getDataObject(), expected[i].object) << i;
    }
    EXPECT_NE (dynamic_cast<MachineSoundParameter*> (parameters[1]), nullptr);
    EXPECT_NE (dynamic_cast<MachineFxParameter*> (parameters[2]), nullptr);
    EXPECT_NE (dynamic_cast<MachineKitParameter*> (parameters[3]), nullptr);
    EXPECT_NE (dynamic_cast<MachineSettingsParameter*> (parameters[4]), nullptr);
}

TEST (SharedProcessor, OpeningStartsTheDataObjectsAndReadsTheModelClosingStopsThem)
{
    StubRig rig;
    ASSERT_TRUE (rig.waitUntilRead()) << "open " << rig.processor().getDeviceClient().isDeviceOpen() << " pending "
                                      << rig.processor().getWorker().getNumPendingReadRequests() << " reads "
                                      << rig.device.port().received().size();
    auto& model = rig.model();
    EXPECT_TRUE (model.threadsRunning());
    EXPECT_EQ (model.refreshes.load(), 1);
    EXPECT_EQ (model.soundsRead.load(), 2);
    EXPECT_EQ (readArguments (rig.device, TlAsync::dtTrackSound), (std::vector<uint16_t> { 0, 1 }));

    rig.engine().setDevices ({});
    rig.engine().pushDetached (rig.uid);
    ASSERT_TRUE (waitUntil ([&] { return !rig.processor().getDeviceClient().isDeviceOpen(); }, 10000));
    EXPECT_TRUE (waitUntil ([&] { return !model.threadsRunning(); }, 10000));

    // Back again: the threads run and the model is read anew.
    rig.engine().setDevices ({ DeviceDescription { rig.uid, 8, "Korrim", 112, 0, 0 } });
    rig.engine().pushAttached (rig.uid);
    ASSERT_TRUE (rig.waitUntilRead());
    EXPECT_TRUE (model.threadsRunning());
    EXPECT_EQ (model.refreshes.load(), 2);
    EXPECT_EQ (model.soundsRead.load(), 4);
}

TEST (SharedProcessor, NewZazozUzaverSessionOnTheStubModelEndsActiveWithTheProjectStored)
{
    StubRig rig;
    ASSERT_TRUE (rig.waitUntilRead());
    auto manager = rig.processor().getTotalRecallManager();
    manager->setClock ([] { return (juce::int64) 1700000000000; });
    manager->startSession();
    ASSERT_TRUE (waitUntil ([&] { return manager->isActive(); }, 10000)) << "state " << (int) manager->getState();
    EXPECT_EQ (manager->getSessionId(), 0xE4FB801Du);
    EXPECT_EQ (rig.totalRecallCommands(), (std::vector<std::pair<uint8_t, uint32_t>> { { 4, 0xE4FB801D }, { 12, 0xE4FB801D } }));
    const auto image = rig.device.record (TlAsync::dtTotalRecallImage);
    ASSERT_TRUE (waitUntil (
        [&]
        {
            juce::MemoryBlock stored;
            return rig.state->getTotalRecallData (stored) && stored == juce::MemoryBlock (image.data(), image.size());
        },
        5000));
    EXPECT_EQ (rig.state->getInt (StateIds::TotalRecallSessionId, 0), (int) 0xE4FB801Du);
}

TEST (SharedProcessor, AProjectImageThatCannotBeReadEndsTheTransferWithoutData)
{
    StubRig rig;
    rig.device.setRecord (TlAsync::dtTotalRecallImage, 0, {});
    ASSERT_TRUE (rig.waitUntilRead());
    auto manager = rig.processor().getTotalRecallManager();
    std::atomic<int> failures { 0 }, stateAfterFailure { -1 };
    rig.model().afterProjectFailure = [&]
    {
        stateAfterFailure = manager->getState();
        ++failures;
    };
    manager->startSession();
    // The instrument accepts and sends its project; the image read brings nothing.
    ASSERT_TRUE (waitUntil ([&] { return failures.load() == 1; }, 10000)) << "state " << (int) manager->getState();
    EXPECT_EQ (stateAfterFailure.load(), (int) TotalRecallManager::noSession);
    EXPECT_EQ (readArguments (rig.device, TlAsync::dtTotalRecallImage).size(), 1u);
    juce::MemoryBlock stored;
    EXPECT_FALSE (rig.state->getTotalRecallData (stored));
    rig.model().afterProjectFailure = {};
}

TEST (SharedProcessor, PlainPluginStateStreamsAndItsChunkRoundTrips)
{
    ProcessorRigSetup setup;
    setup.plainPluginState = true;
    ProcessorRig rig (setup);
    ASSERT_TRUE (rig.start());
    rig.prepare (48000.0, 128);
    ASSERT_TRUE (
        waitUntil ([&] { return rig.processor->getDeviceClient().isDeviceOpen() && !isProcessingSuspended (*rig.processor); }, 5000));
    ASSERT_TRUE (rig.runUntilFullGain (5000));

    auto& state = *rig.processorState;
    EXPECT_EQ (dynamic_cast<SynthPluginState*> (&state), nullptr);
    state.setBool (StateIds::AutoSelectDeviceEnabled, false);
    state.setInt64 (StateIds::SelectedDeviceUID, (juce::int64) rig.uid);
    state.setString (StateIds::UIScale, "1.25");
    juce::MemoryBlock chunk;
    rig.processor->getStateInformation (chunk);
    ASSERT_GT (chunk.getSize(), 0u);

    state.setString (StateIds::UIScale, "2");
    rig.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (state.getString (StateIds::UIScale, {}), "1.25");
    EXPECT_EQ (state.getInt64 (StateIds::SelectedDeviceUID, 0), (juce::int64) rig.uid);
    juce::MemoryBlock again;
    rig.processor->getStateInformation (again);
    EXPECT_EQ (again, chunk);
}

TEST (SharedProcessor, PrivateDataReachesTheRingWithoutAnAllocationAndTheRingDropsWhatDoesNotFit)
{
    ProcessorRig rig;
    auto& fifo = rig.processor->getPrivateDataFifo();
    std::vector<uint8_t> block (2048);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (uint8_t) (i * 7);
    AllocationCounter::reset();
    AllocationCounter::setCounting (true);
    for (int i = 0; i < 4; ++i) // three blocks fit; the fourth, one byte too many, is dropped whole
        rig.processor->privateDataReceived (block.data(), (int) block.size());
    rig.processor->privateDataReceived (nullptr, 16);
    rig.processor->privateDataReceived (block.data(), -1);
    AllocationCounter::setCounting (false);
    EXPECT_EQ (AllocationCounter::count(), 0);
    EXPECT_EQ (fifo.getNumReady(), 3 * 2048);
    std::vector<uint8_t> out (8192);
    ASSERT_EQ (fifo.drain (out.data(), (int32_t) out.size()), 3 * 2048);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE (std::equal (block.begin(), block.end(), out.begin() + k * 2048)) << k;
}
} // namespace tltest
