// The effects processor on the fake engine and fake slave, with the simulated Ardelon behind the
// slave's data port and the private data written into the slave's audio blocks: connection order,
// the stored preset pushed or read, disconnection, the channel processing mode, the trim after a
// load, the private data decoded and the audio thread free of allocations.
#include "AllocationCounter.h"

#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

#include "ardelon_storage/ArdelonByteOrder.h"
#include "ardelon_storage/ArdelonParameterIds.h"
#include "ipc/IpcConnectionAsyncData.h"
#include "ipc/SharedMemoryConnection.h"
#include "sim_ardelon_device/ArdelonDevice.h"

#include "support/FakeEngineMaster.h"
#include "support/FakeGlobalPreferences.h"
#include "support/FakeSlave.h"
#include "support/Settle.h"
#include "support/TestUtil.h"
#include "../../lib/plugin_base/tests/Ardelon/ArdelonRecordBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <deque>
#include <mutex>

namespace
{
using namespace Ardelon;
using namespace tltest;

struct ArdelonProcessorRig
{
    explicit ArdelonProcessorRig (const std::function<void (ArdelonPluginState&)>& prepareState = {},
                                  const std::function<void (SimArdelon::ArdelonDevice&)>& prepareDevice = {}, int productId = 10)
        : uid (uniqueUid())
    {
        {
            const juce::ScopedLock sl (state->getLock());
            state->upgradeTree();
        }
        if (prepareState)
            prepareState (*state);
        if (prepareDevice)
            prepareDevice (device);
        const int masterPort = findFreePortBlock (1);
        FakeSlave::Config cfg;
        cfg.uid = uid;
        cfg.basePort = findFreePortBlock (3);
        cfg.numInputs = cfg.numOutputs = 4;
        slave = std::make_unique<FakeSlave> (cfg);
        master = std::make_unique<FakeEngineMaster> (masterPort);
        master->setDevices ({ DeviceDescription { uid, productId, "Ardelon", kSupportedDeviceProtocolVersionBrenvikArdelon, 0, 0 } });
        master->setConnectionData (uid, slave->connectionData());
        device.setSender ([this] (const std::vector<uint8_t>& block) { slave->deliverToEditor (block); });
        slave->setFromEditorHandler ([this] (const std::vector<uint8_t>& frame) { device.receive (frame.data(), frame.size()); });
        slave->setBlockHook ([this] (SharedMemoryAudioData& block) { fillPrivateData (block); });
        slave->start();
        master->start();

        RemoteIpcMessageConnection::Timing timing;
        timing.port = masterPort;
        auto messages = std::make_shared<RemoteIpcMessageConnection> (std::make_unique<ZandorixInterProcessConnection>(), timing);
        RemoteDeviceClient::Options options;
        options.supportedProtocolVersion = kSupportedDeviceProtocolVersionBrenvikArdelon;
        options.swapFirstStereoPairs = true;
        auto client = std::make_unique<RemoteDeviceClient> (
            ArdelonAudioProcessor::productIds(), preferences, std::make_unique<IpcConnectionAudioData> (std::make_unique<IpcSocket>()),
            std::make_unique<IpcConnectionAsyncData> (std::make_unique<IpcSocket>()),
            std::make_unique<SharedMemoryAudioConnection> (std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>()), messages, options);
        processor = std::make_unique<ArdelonAudioProcessor> (
            state, preferences, std::move (client), HostContext { HostType::Reaper, false, juce::AudioProcessor::wrapperType_VST });
        // What the state announced while it was prepared reaches the processor now, not after a
        // test's first load (where it would read the loaded values and stand in for the load's own).
        deliverPostedMessages();
    }

    ~ArdelonProcessorRig()
    {
        processor.reset();
        slave->setBlockHook ({});
        slave->setFromEditorHandler ({});
        master.reset();
        slave.reset();
    }

    bool waitUntilOpenAndRead()
    {
        if (!waitUntil ([&] { return processor->getDeviceClient().isDeviceOpen() && slave->numAsyncConnections() >= 1; }, 10000))
            return false;
        return waitUntil ([&] { return readsOf (6) >= 1 && readsOf (8) >= 1 && processor->getWorker().getNumPendingReadRequests() == 0; },
                          10000);
    }

    /** Waits until the messages posted so far are delivered and the processor's jobs and reads are
        done, with nothing new sent to the device meanwhile. */
    bool waitUntilIdle (int timeoutMs = 10000)
    {
        return waitUntilSettled ([&] { return processor->getNumJobs() == 0 && processor->getWorker().getNumPendingReadRequests() == 0; },
                                 [&] { return device.port().received().size(); }, timeoutMs);
    }

    size_t readsOf (uint8_t dataType)
    {
        size_t n = 0;
        for (const auto& t : device.port().receivedWithCommand (0x20))
            n += t.dataType == dataType ? 1 : 0;
        return n;
    }

    std::vector<TlSim::PortTransaction> presetWrites()
    {
        std::vector<TlSim::PortTransaction> out;
        for (const auto& t : device.receivedWrites())
            if (t.dataType == 3)
                out.push_back (t);
        return out;
    }

    /** Private data for the next audio blocks, at most a block's share each. */
    void queuePrivateData (const std::vector<uint8_t>& bytes, size_t perBlock = 160)
    {
        const std::lock_guard<std::mutex> l (pendingLock);
        pending.insert (pending.end(), bytes.begin(), bytes.end());
        bytesPerBlock = perBlock;
    }

    void fillPrivateData (SharedMemoryAudioData& block)
    {
        const std::lock_guard<std::mutex> l (pendingLock);
        const size_t n = std::min ({ pending.size(), bytesPerBlock, kSharedAudioPrivateDataSize });
        for (size_t i = 0; i < n; ++i)
            block.privateData[i] = pending[i];
        pending.erase (pending.begin(), pending.begin() + (std::ptrdiff_t) n);
        block.privateDataLength = (uint32_t) n;
    }

    int value (MachineDataObject& object, const juce::Identifier& id)
    {
        int v = -99999;
        object.getValue (id, v);
        return v;
    }

    juce::ScopedJuceInitialiser_GUI juce; // first in, last out
    uint64_t uid;
    SimArdelon::ArdelonDevice device;
    std::unique_ptr<FakeSlave> slave;
    std::unique_ptr<FakeEngineMaster> master;
    std::shared_ptr<FakeGlobalPreferences> preferences = std::make_shared<FakeGlobalPreferences>();
    std::shared_ptr<ArdelonPluginState> state = std::make_shared<ArdelonPluginState>();
    std::unique_ptr<ArdelonAudioProcessor> processor;
    std::mutex pendingLock;
    std::deque<uint8_t> pending;
    size_t bytesPerBlock = 160;
};

juce::String presetText (const SimArdelon::Preset& preset)
{
    const auto wire = SimArdelon::presetRecord (preset, 3);
    const auto host = makePresetStorageContainer (wire.data(), wire.size());
    return juce::MemoryBlock (host.get(), sizeof (Preset_storage_container)).toBase64Encoding();
}

// The effects processor serves the two models of the instrument, products 10 and 22.
TEST (ArdelonProcessor, BothModelsAreListedOpenedAndRead)
{
    EXPECT_EQ (ArdelonAudioProcessor::productIds(), (std::set<int32_t> { 10, 22 }));
    for (int productId : { 10, 22 })
    {
        SCOPED_TRACE (productId);
        ArdelonProcessorRig rig ({}, {}, productId);
        EXPECT_TRUE (rig.waitUntilOpenAndRead());
    }
}

TEST (ArdelonProcessor, AStoredPresetIsPushedOnConnectionAndNeverReadBack)
{
    // The instrument holds its preset before the processor can connect: the rig connects as it is made.
    ArdelonProcessorRig rig ([] (ArdelonPluginState& s) { s.setPresetData (presetText (SimArdelon::distinctPreset ("FROM THE DAW"))); },
                             [] (SimArdelon::ArdelonDevice& d) { d.setCurrentPreset (SimArdelon::distinctPreset ("ON THE DEVICE")); });
    ASSERT_TRUE (rig.waitUntilOpenAndRead());
    EXPECT_TRUE (rig.processor->getArdelonInterface().isPresetPushed());
    ASSERT_TRUE (waitUntil ([&] { return rig.presetWrites().size() == 1; }));
    EXPECT_EQ (rig.presetWrites()[0].payload.size(), 142u);
    EXPECT_EQ (rig.device.currentPreset().name, "FROM THE DAW");
    EXPECT_TRUE (rig.waitUntilIdle());
    EXPECT_EQ (rig.readsOf (3), 0u);
    EXPECT_EQ (rig.readsOf (6), 1u);
    EXPECT_EQ (rig.readsOf (8), 1u);
    juce::String name;
    rig.processor->getArdelonInterface().getSound().getStringValue (Preset_Name, name);
    EXPECT_EQ (name, "FROM THE DAW");
}

TEST (ArdelonProcessor, WithoutAStoredPresetTheInstrumentsIsReadAndStoredOnDisconnection)
{
    ArdelonProcessorRig rig ({},
                             [] (SimArdelon::ArdelonDevice& d)
                             {
                                 d.setCurrentPreset (SimArdelon::distinctPreset ("ON THE DEVICE"));
                                 SimArdelon::Settings settings;
                                 settings.active = 1;
                                 d.setSettings (settings);
                             });
    ASSERT_TRUE (rig.waitUntilOpenAndRead());
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (3) == 1 && rig.processor->getWorker().getNumPendingReadRequests() == 0; }));
    EXPECT_TRUE (rig.presetWrites().empty());
    ASSERT_TRUE (waitUntil (
        [&]
        {
            juce::String n;
            return rig.processor->getArdelonInterface().getSound().getStringValue (Preset_Name, n) && n == "ON THE DEVICE";
        }));
    // Its settings too (their record is read on its own).
    ASSERT_TRUE (waitUntil (
        [&]
        {
            auto& s = rig.processor->getArdelonInterface().getSettings();
            int active = 0;
            return s.hasReportedActive() && s.getValue (Settings_Active, active) && active == 1;
        }));

    // The instrument goes: the preset it had is kept before the threads stop.
    EXPECT_EQ (rig.state->getPresetData(), "");
    rig.processor->deviceClosed();
    const auto text = rig.state->getPresetData();
    EXPECT_TRUE (text.startsWith ("142.")) << text;
    EXPECT_TRUE (rig.state->getBool (EffectActive, false));
    juce::MemoryBlock decoded;
    ASSERT_TRUE (decoded.fromBase64Encoding (text));
    Preset_storage_container c {};
    std::memcpy (&c, decoded.getData(), sizeof c);
    EXPECT_EQ (std::string (c.name, strnlen (c.name, sizeof c.name)), "ON THE DEVICE");
}

TEST (ArdelonProcessor, ChannelProcessingModesSwitchMidSideAndTheInstrumentsActiveChannels)
{
    ArdelonProcessorRig rig;
    ASSERT_TRUE (rig.waitUntilOpenAndRead());
    // The opening records are applied by jobs after their reads have completed: a settings record
    // applied after the first mode would put back the instrument's old value, and the next mode,
    // carrying that value, would be taken for its echo.
    ASSERT_TRUE (rig.waitUntilIdle());
    auto& settings = rig.processor->getArdelonInterface().getSettings();
    struct Case
    {
        int mode;
        bool midSide;
        int activeOnChannels;
    };
    const Case cases[] = { { 2, true, 1 }, { 1, true, 0 }, { 3, true, 2 }, { 0, false, 0 } };
    for (const auto& c : cases)
    {
        rig.state->setInt (ChannelProcessingMode, c.mode);
        EXPECT_TRUE (waitUntil (
            [&]
            { return rig.processor->isMidSide() == c.midSide && rig.value (settings, Setting_FxActiveOnChannels) == c.activeOnChannels; }))
            << c.mode;
        EXPECT_TRUE (waitUntil ([&] { return rig.device.settings().fxActiveOnChannels == c.activeOnChannels; })) << c.mode;
    }
}

TEST (ArdelonProcessor, TheTrimFollowsTheStateAlsoAfterALoadThatKeepsItsValue)
{
    ArdelonProcessorRig rig ([] (ArdelonPluginState& s) { s.setInputTrimGainDb (-6.0); });
    EXPECT_EQ (rig.processor->getTrimGain(), (float) std::pow (10.0, -0.3));

    juce::MemoryBlock chunk;
    rig.processor->getStateInformation (chunk);
    rig.state->setInputTrimGainDb (0.0);
    ASSERT_TRUE (waitUntil ([&] { return rig.processor->getTrimGain() == 1.0f; }));
    rig.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_TRUE (waitUntil ([&] { return rig.processor->getTrimGain() == (float) std::pow (10.0, -0.3); }));

    // Loading the same value again: the trim is computed again, from the state.
    rig.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (rig.processor->getTrimGain(), (float) std::pow (10.0, -0.3));
}

/** A project's chunk holding the state as `prepare` leaves it (written as stored, not stored again). */
juce::MemoryBlock projectChunk (const std::function<void (ArdelonPluginState&)>& prepare)
{
    ArdelonPluginState saved;
    {
        const juce::ScopedLock sl (saved.getLock());
        saved.upgradeTree();
    }
    prepare (saved);
    juce::MemoryBlock chunk;
    juce::MemoryOutputStream stream (chunk, false);
    saved.copyState().writeToStream (stream);
    stream.flush();
    return chunk;
}

TEST (ArdelonProcessor, AProjectsProcessingModeCodesTheAudioAndReachesTheInstrumentWithNoEditor)
{
    struct Case
    {
        int mode;
        bool midSide;
        int activeOnChannels;
        int modeBefore; // what the processor ran before the load: another coding or other active channels
    };
    const Case cases[] = { { 0, false, 0, 3 }, { 1, true, 0, 2 }, { 2, true, 1, 3 }, { 3, true, 2, 0 } };
    const auto activeFor = [] (int mode) { return mode == 2 ? 1 : mode == 3 ? 2 : 0; };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        // A project saved with the instrument connected: its preset and its mode.
        const auto chunk = projectChunk (
            [&] (ArdelonPluginState& s)
            {
                s.setPresetData (presetText (SimArdelon::distinctPreset ("PROJECT")));
                s.setInt (ChannelProcessingMode, c.mode);
            });
        // Before the load the processor and the instrument run the other mode.
        ArdelonProcessorRig rig ([&] (ArdelonPluginState& s) { s.setInt (ChannelProcessingMode, c.modeBefore); },
                                 [&] (SimArdelon::ArdelonDevice& d)
                                 {
                                     auto settings = d.settings();
                                     settings.fxActiveOnChannels = (std::int8_t) activeFor (c.modeBefore);
                                     d.setSettings (settings);
                                 });
        ASSERT_EQ (rig.processor->isMidSide(), c.modeBefore != 0);
        // The host sets the project's state right after making the plug-in, before the instrument is open.
        rig.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        ASSERT_TRUE (rig.waitUntilOpenAndRead());
        auto& settings = rig.processor->getArdelonInterface().getSettings();
        EXPECT_TRUE (waitUntil (
            [&]
            {
                return rig.processor->isMidSide() == c.midSide && rig.value (settings, Setting_FxActiveOnChannels) == c.activeOnChannels &&
                       rig.device.settings().fxActiveOnChannels == c.activeOnChannels;
            }))
            << "mid/side " << rig.processor->isMidSide() << ", settings " << rig.value (settings, Setting_FxActiveOnChannels)
            << ", instrument " << (int) rig.device.settings().fxActiveOnChannels;
        EXPECT_EQ (rig.state->getInt (ChannelProcessingMode, -1), c.mode);

        // Loaded again while open (a revert to the saved project after another choice).
        rig.state->setInt (ChannelProcessingMode, c.modeBefore);
        // Its announcement arrives now, not after the load (where it would read the loaded mode).
        ASSERT_TRUE (deliverPostedMessages());
        ASSERT_TRUE (waitUntil (
            [&] {
                return rig.processor->isMidSide() == (c.modeBefore != 0) &&
                       rig.device.settings().fxActiveOnChannels == activeFor (c.modeBefore);
            }));
        rig.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_TRUE (waitUntil (
            [&] { return rig.processor->isMidSide() == c.midSide && rig.device.settings().fxActiveOnChannels == c.activeOnChannels; }));
    }
}

TEST (ArdelonProcessor, AStoredTrimIsHeldToTheKnobsRange)
{
    ArdelonProcessorRig rig;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double stored, held;
        bool inChunk; // the chunk reader refuses what is no finite number: those reach the tree directly
    };
    // Consecutive cases differ in their gain, so each load is seen to arrive; the chunk reader takes
    // numbers up to the 32-bit bounds.
    const Case cases[] = { { 400.0, 12.0, true },          { nan, 0.0, false },         { -1000.0, -12.0, true }, { inf, 0.0, false },
                           { 11.5, 11.5, true },           { -inf, 0.0, false },        { -12.0, -12.0, true },   { 12.0, 12.0, true },
                           { -2147483648.0, -12.0, true }, { 2147483647.0, 12.0, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        if (c.inChunk)
        {
            const auto chunk = projectChunk ([&] (ArdelonPluginState& s) { s.setInputTrimGainDb (c.stored); });
            rig.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        }
        else
        {
            rig.state->setInputTrimGainDb (c.stored);
        }
        EXPECT_EQ (rig.state->getInputTrimGainDb(), c.held);
        const auto gain = (float) std::pow (10.0, c.held / 20.0);
        EXPECT_TRUE (waitUntil ([&] { return rig.processor->getTrimGain() == gain; })) << rig.processor->getTrimGain() << " for " << gain;
    }
}

TEST (ArdelonProcessor, PrivateDataFromTheAudioBlocksReachesTheStatusValuesAndRanges)
{
    ArdelonProcessorRig rig;
    ASSERT_TRUE (rig.waitUntilOpenAndRead());
    ardelontest::WireRecord a, b;
    a.counter = 1;
    a.lfoPosition = -1234;
    a.flags = 0x08;
    a.controlA1 = 4321;
    a.modulation = { { 13, 16384 } };
    b.counter = 2;
    b.lfoPosition = 777;
    b.modulation = { { 13, -8192 } };
    const std::vector<uint8_t> junk { 0x01, 0xEF, 0x33 };
    rig.queuePrivateData (ardelontest::concat ({ junk, a.bytes(), junk, b.bytes() }), 37); // records cut across blocks
    auto& values = rig.processor->getPrivateDataValues();
    ASSERT_TRUE (waitUntil ([&] { return rig.processor->getNumDecodedRecords() == 2; }, 10000));
    EXPECT_EQ (values.getStatus (3), 777);
    EXPECT_EQ (values.getStatus (4), 0);
    EXPECT_FLOAT_EQ (values.getRange (13).minimum, -8192.0f / 32767.0f);
    EXPECT_FLOAT_EQ (values.getRange (13).maximum, 16384.0f / 32767.0f);
    EXPECT_EQ (values.getRange (12).maximum, 0.0f);
}

TEST (ArdelonProcessor, TheAudioThreadTrimsAndCodesWithoutAllocating)
{
    ArdelonProcessorRig rig (
        [] (ArdelonPluginState& s)
        {
            s.setInputTrimGainDb (-6.0);
            s.setInt (ChannelProcessingMode, 1);
        });
    ASSERT_TRUE (rig.waitUntilOpenAndRead());
    auto& p = *rig.processor;
    EXPECT_TRUE (p.isMidSide());
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    for (int warm = 0; warm < 4; ++warm)
        p.processBlock (buffer, midi);
    AllocationCounter::reset();
    AllocationCounter::setCounting (true);
    for (int i = 0; i < 20; ++i)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 256; ++s)
                buffer.setSample (ch, s, 0.25f * (float) (ch + 1));
        p.processBlock (buffer, midi);
    }
    AllocationCounter::setCounting (false);
    EXPECT_EQ (AllocationCounter::count(), 0);
    for (int ch = 0; ch < 2; ++ch)
        for (int s = 0; s < 256; ++s)
            EXPECT_TRUE (std::isfinite (buffer.getSample (ch, s)));
}
} // namespace
