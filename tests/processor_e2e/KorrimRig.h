#pragma once
// The drum machine's processor on the fake engine and fake slave, with the simulated drum machine
// behind the slave's data port.

#include "plugin_base/Korrim/KorrimAudioProcessor.h"

#include "sim_korrim_device/KorrimDevice.h"
#include "support/FakeEngineMaster.h"
#include "support/FakeGlobalPreferences.h"
#include "support/FakeSlave.h"
#include "support/Settle.h"
#include "support/TestUtil.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace tltest
{
/** The drum machine's processor on the fake engine, whose slave hands the data-port frames to the
    simulated drum machine and its answers back. */
struct KorrimRig
{
    explicit KorrimRig (int hostType = HostType::Reaper, bool listDevice = true,
                        const std::function<void (SynthPluginState&)>& prepareState = {})
        : uid (uniqueUid())
    {
        if (prepareState)
            prepareState (*state);
        const int masterPort = findFreePortBlock (1);
        FakeSlave::Config cfg;
        cfg.uid = uid;
        cfg.basePort = findFreePortBlock (3);
        cfg.numInputs = cfg.numOutputs = 12;
        slave = std::make_unique<FakeSlave> (cfg);
        master = std::make_unique<FakeEngineMaster> (masterPort);
        if (listDevice)
        {
            master->setDevices ({ DeviceDescription { uid, 8, "Korrim", 112, 0, 0 } });
            master->setConnectionData (uid, slave->connectionData());
        }
        device.setSender ([this] (const std::vector<uint8_t>& block) { slave->deliverToEditor (block); });
        bridgeThread = std::thread ([this] { bridge(); });
        slave->start();
        master->start();

        RemoteIpcMessageConnection::Timing timing;
        timing.port = masterPort;
        auto messages = std::make_shared<RemoteIpcMessageConnection> (std::make_unique<ZandorixInterProcessConnection>(), timing);
        auto client = std::make_unique<RemoteDeviceClient> (
            Korrim::KorrimAudioProcessor::productIds(), preferences,
            std::make_unique<IpcConnectionAudioData> (std::make_unique<IpcSocket>()),
            std::make_unique<IpcConnectionAsyncData> (std::make_unique<IpcSocket>()),
            std::make_unique<SharedMemoryAudioConnection> (std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>()), messages);
        processor = std::make_unique<Korrim::KorrimAudioProcessor> (state, preferences, std::move (client),
                                                                    HostContext { hostType, false, juce::AudioProcessor::wrapperType_VST });
    }

    ~KorrimRig()
    {
        processor.reset();
        stopBridge = true;
        bridgeThread.join();
        master.reset();
        slave.reset();
    }

    void bridge()
    {
        size_t seen = 0;
        while (!stopBridge)
        {
            const auto frames = slave->framesFromEditor();
            for (; seen < frames.size(); ++seen)
                device.receive (frames[seen].data(), frames[seen].size());
            framesForwarded = seen;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    /** Waits until the device is open and the refresh on open has been read: its first request has
        gone out (the processor sends nothing on the data port before it), all have been answered, and
        the gestures its values began on the host parameters have ended. */
    bool waitUntilOpenAndRead()
    {
        if (!waitUntil (
                [&] {
                    return processor->getDeviceClient().isDeviceOpen() && slave->numAsyncConnections() >= 1 &&
                           !slave->framesFromEditor().empty();
                },
                10000))
            return false;
        return waitUntilIdle() && waitUntil ([&] { return !anyGestureActive(); }, 10000);
    }

    bool anyGestureActive() const
    {
        for (auto* p : processor->getParameters())
            if (auto* pp = dynamic_cast<PluginParameter*> (p); pp != nullptr && pp->isGestureActive())
                return true;
        return false;
    }

    /** Waits until the messages posted so far are delivered, the processor's jobs and reads are done and
        every frame it sent has reached the device, with nothing new sent meanwhile. */
    bool waitUntilIdle (int timeoutMs = 10000)
    {
        return waitUntilSettled (
            [&]
            {
                return processor->getNumJobs() == 0 && processor->getWorker().getNumPendingReadRequests() == 0 &&
                       framesForwarded.load() >= slave->framesFromEditor().size();
            },
            [&] { return slave->framesFromEditor().size(); }, timeoutMs);
    }

    MachineParameter* findParameter (MachineDataObject& object, const juce::Identifier& id)
    {
        for (auto* p : processor->getParameters())
            if (auto* mp = dynamic_cast<MachineParameter*> (p); mp != nullptr && mp->getDataObject() == &object && mp->getId() == id)
                return mp;
        return nullptr;
    }

    uint64_t uid;
    SimKorrim::KorrimDevice device;
    std::unique_ptr<FakeSlave> slave;
    std::unique_ptr<FakeEngineMaster> master;
    std::shared_ptr<FakeGlobalPreferences> preferences = std::make_shared<FakeGlobalPreferences>();
    std::shared_ptr<SynthPluginState> state = std::make_shared<SynthPluginState>();
    std::unique_ptr<Korrim::KorrimAudioProcessor> processor;
    std::atomic<bool> stopBridge { false };
    std::atomic<std::size_t> framesForwarded { 0 };
    std::thread bridgeThread;
};

} // namespace tltest
