#pragma once
// The editor's data side (remote device client, data worker and IO processor) opened on a fake
// engine over real loopback sockets, with the simulated instrument behind the fake slave, which
// hands it the editor's data-port frames and sends its packets back one frame per packet, as the
// engine does. The engine side runs in this process (DataPortRig) or in a process of its own
// (tl_sim_dataport_engine).

#include "machine_data/AsyncDataWorker.h"

#include "ipc/RemoteDeviceClient.h"

#include "sim_dataport/DataPortInstrument.h"

#include "support/FakeEngineMaster.h"
#include "support/FakeSlave.h"

#include <atomic>
#include <functional>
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

/** The editor's side: remote device client, data worker and IO processor. */
class EditorDataSide
{
public:
    EditorDataSide(int masterPort, uint64_t uid);
    ~EditorDataSide();

    /** Connects to the engine and opens the instrument; false on a time-out. */
    bool open();
    /** Starts the IO processor's thread, then the worker's. */
    void startThreads();
    /** Stops the threads; closeEngineSide must drop the engine's end of the connections, so that
        the client's reader closes its own socket. */
    void shutdown(const std::function<void()>& closeEngineSide);

    std::unique_ptr<RemoteDeviceClient> client;
    AsyncDataListener listener;
    std::unique_ptr<TlAsyncDataWorker> worker;
    const uint64_t uid;

private:
    bool down = false;
};

/** The engine's side in this process: fake master and slave with the instrument behind them. */
class SimulatedEngine
{
public:
    SimulatedEngine(int masterPort, uint64_t uid);
    ~SimulatedEngine();

    bool start();
    void stop();
    /** Lets the bridge forget the frames it has passed on; call while no frames are in flight. */
    void clearFramesWhenIdle();

    TlSim::DataPortInstrument instrument;
    std::unique_ptr<tltest::FakeSlave> slave;
    std::unique_ptr<tltest::FakeEngineMaster> master;
    std::atomic<int> framesDelivered{0};
    std::atomic<int> deliveriesRefused{0};

private:
    void bridge();

    std::atomic<bool> stopBridge{false};
    size_t framesSeen = 0;
    std::thread bridgeThread;
};

/** Both sides in this process. */
class DataPortRig
{
public:
    DataPortRig();
    ~DataPortRig();

    bool open() { return engine.start() && editor.open(); }
    void startThreads() { editor.startThreads(); }
    void clearFramesWhenIdle() { engine.clearFramesWhenIdle(); }

    const uint64_t uid;
    const int masterPort;
    SimulatedEngine engine;
    EditorDataSide editor;
    TlSim::DataPortInstrument& instrument;
    TlAsyncDataWorker* worker;
};
}  // namespace dataport_e2e
