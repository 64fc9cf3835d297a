#pragma once
// The synthesizer's interface on the editor's real data side (remote device client, data worker,
// IO processor), opened on a fake engine over loopback sockets whose slave hands the data-port
// frames to the simulated synthesizer and its packets back, one frame per packet.

#include "vessik_model/VessikInterface.h"

#include "ipc/JobExecutor.h"
#include "ipc/RemoteDeviceClient.h"
#include "sim_vessik_device/VessikDevice.h"

#include "support/AsyncDataForwarder.h"
#include "support/FakeEngineMaster.h"
#include "support/FakeSlave.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <thread>

namespace vessik_e2e
{
class Rig
{
public:
    Rig();
    ~Rig();

    /** Connects to the fake engine, opens the instrument, starts the data threads. */
    bool open();
    /** Waits until no job runs and no read is pending. */
    bool settle (int timeoutMs = 20000);
    size_t readsOf (uint8_t dataType, int argument = -1);

    juce::ScopedJuceInitialiser_GUI juceInit; // first in, last out: the message manager
    SimVessik::VessikDevice device;
    std::unique_ptr<tltest::FakeSlave> slave;
    std::unique_ptr<tltest::FakeEngineMaster> master;
    std::unique_ptr<RemoteDeviceClient> client;
    tltest::AsyncDataForwarder listener;
    std::unique_ptr<TlAsyncDataWorker> worker;
    std::unique_ptr<JobExecutor> executor;
    std::unique_ptr<Vessik::VessikInterface> vessik;
    uint64_t uid = 0;

private:
    void bridge();
    std::atomic<bool> stopBridge { false };
    std::thread bridgeThread;
};
} // namespace vessik_e2e
