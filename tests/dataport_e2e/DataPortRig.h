#pragma once
// The editor's data side (remote device client, data worker and IO processor) opened on a fake
// engine over real loopback sockets, with the simulated instrument behind the fake slave, which
// hands it the editor's data-port frames and sends its packets back one frame per packet, as the
// engine does. The engine side runs in this process (DataPortRig) or in a process of its own
// (tl_sim_dataport_engine).

#include "machine_data/AsyncDataWorker.h"

#include "ipc/RemoteDeviceClient.h"

#include "sim_dataport/DataPortInstrument.h"

#include "support/AsyncDataForwarder.h"
#include "support/FakeEngineMaster.h"
#include "support/FakeSlave.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace dataport_e2e
{
/** The editor's side: remote device client, data worker and IO processor. */
class EditorDataSide
{
public:
    EditorDataSide (int masterPort, uint64_t uid);
    ~EditorDataSide();

    /** Connects to the engine and opens the instrument; false on a time-out. */
    bool open();
    /** Starts the IO processor's thread, then the worker's. */
    void startThreads();
    /** Stops the threads; closeEngineSide must drop the engine's end of the connections, so that
        the client's reader closes its own socket. */
    void shutdown (const std::function<void()>& closeEngineSide);

    std::unique_ptr<RemoteDeviceClient> client;
    tltest::AsyncDataForwarder listener;
    std::unique_ptr<TlAsyncDataWorker> worker;
    const uint64_t uid;

private:
    bool down = false;
};

/** The engine's side in this process: fake master and slave with the instrument behind them. */
class SimulatedEngine
{
public:
    SimulatedEngine (int masterPort, uint64_t uid);
    ~SimulatedEngine();

    bool start();
    void stop();
    /** Lets the bridge forget the frames it has passed on; call while no frames are in flight. */
    void clearFramesWhenIdle();

    TlSim::DataPortInstrument instrument;
    std::unique_ptr<tltest::FakeSlave> slave;
    std::unique_ptr<tltest::FakeEngineMaster> master;
    std::atomic<int> framesDelivered { 0 };
    std::atomic<int> deliveriesRefused { 0 };

private:
    void bridge();

    std::atomic<bool> stopBridge { false };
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
/** A read request that hands the record's bytes to whoever waits on its future. */
class BytesRequest : public TlAsyncDataWorker::AbstractReadRequest
{
public:
    BytesRequest (uint8_t dt, int32_t arg) : AbstractReadRequest (dt, arg) {}
    bool decode (const uint8_t* data, int length) override
    {
        if (length <= 0)
            return false;
        promise.set_value (std::vector<uint8_t> (data, data + length));
        return true;
    }
    std::promise<std::vector<uint8_t>> promise;
};

/** Remembers every notification: data type, argument, index, parameter, signed value. */
struct NotificationLog : TlAsyncDataWorker::Listener
{
    std::mutex lock;
    std::vector<std::tuple<int, int, int, int, int>> got;
    void onTlAsyncNotification (uint8_t dt, uint16_t arg, std::shared_ptr<TlAsyncParamData> d) override
    {
        std::lock_guard<std::mutex> l (lock);
        got.emplace_back (dt, arg, d->index, d->parameter, static_cast<int16_t> (d->value));
    }
    size_t size()
    {
        std::lock_guard<std::mutex> l (lock);
        return got.size();
    }
    void clear()
    {
        std::lock_guard<std::mutex> l (lock);
        got.clear();
    }
    std::vector<std::tuple<int, int, int, int, int>> all()
    {
        std::lock_guard<std::mutex> l (lock);
        return got;
    }
    /** True once the last notification is the end marker (data type 0xFF). */
    bool hasEnd()
    {
        std::lock_guard<std::mutex> l (lock);
        return !got.empty() && std::get<0> (got.back()) == 0xFF;
    }
};

/** n bytes of a fixed, non-repeating-looking pattern. */
inline std::vector<uint8_t> pattern (size_t n)
{
    std::vector<uint8_t> v (n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t> ((i * 131) >> 4);
    return v;
}
} // namespace dataport_e2e
