#pragma once
// The editor's data side (remote device client, data worker and IO processor) opened on a fake
// engine (master and slave over real loopback sockets), whose slave hands the data-port frames to
// a simulated instrument and the instrument's packets back, one frame per packet, as the engine does.

#include "machine_data/AsyncDataWorker.h"

#include "ipc/RemoteDeviceClient.h"

#include "sim_dataport/DataPortInstrument.h"

#include "support/FakeEngineMaster.h"
#include "support/FakeSlave.h"

#include <atomic>
#include <memory>
#include <thread>

namespace dataport_e2e
{
/** Forwards the client's data-port bytes to the IO processor. */
class AsyncDataListener : public RemoteDeviceClient::DeviceListener
{
public:
    void deviceOpened() override { opened = true; }
    void deviceClosed() override { opened = false; }
    void startStreaming() override {}
    void processDeviceAudio(const float* const*, int, float* const* outputs, int numOutputs, int frames, double) override
    {
        for (int c = 0; c < numOutputs; ++c)
            for (int i = 0; i < frames; ++i)
                outputs[c][i] = 0.0f;
    }
    void privateDataReceived(const uint8_t*, int) override {}
    void prepareSyncBlock(uint8_t*, uint32_t, int, int) override {}
    void handleAsyncData(const uint8_t* bytes, int count) override
    {
        ++framesReceived;
        if (auto* io = ioProcessor.load())
            io->handlePartialAsyncData(bytes, count);
    }

    std::atomic<AsyncIoProcessor*> ioProcessor{nullptr};
    std::atomic<bool> opened{false};
    std::atomic<int> framesReceived{0};
};

/** Everything of one test: fake engine, simulated instrument, editor side. */
class DataPortRig
{
public:
    DataPortRig();
    ~DataPortRig();

    /** Connects to the fake engine and opens the instrument; false on a time-out. */
    bool open();
    /** Starts the IO processor's thread, then the worker's. */
    void startThreads();
    /** Lets the bridge forget the frames it has passed on; call while no frames are in flight. */
    void clearFramesWhenIdle();

    TlSim::DataPortInstrument instrument;
    std::unique_ptr<tltest::FakeSlave> slave;
    std::unique_ptr<tltest::FakeEngineMaster> master;
    std::unique_ptr<RemoteDeviceClient> client;
    AsyncDataListener listener;
    std::unique_ptr<TlAsyncDataWorker> worker;
    uint64_t uid = 0;
    std::atomic<int> framesDelivered{0};
    std::atomic<int> deliveriesRefused{0};

private:
    void bridge();

    std::atomic<bool> stopBridge{false};
    size_t framesSeen = 0;
    std::thread bridgeThread;
};
}  // namespace dataport_e2e
