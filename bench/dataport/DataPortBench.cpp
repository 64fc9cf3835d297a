// Data-port throughput through the fake engine over loopback, against the simulated instrument.
//
//  - Read64KiB: one read request answered by a 64 KiB record (66 packets), in transactions per
//    second. Peer: the same 66 answer packets sent by the slave without a request, reassembled
//    alone (no request, no instrument, no compression); the ratio says what the protocol costs.
//  - RealtimeChanges: 1000 changes of distinct parameters queued at once until the instrument has
//    them all, in changes per second. Limit: one batch of 201 changes per 1 ms cycle.
#include "DataPortRig.h"

#include "support/TestUtil.h"

#include <benchmark/benchmark.h>

#include <future>

using dataport_e2e::DataPortRig;

namespace
{
class BytesRequest : public TlAsyncDataWorker::AbstractReadRequest
{
public:
    BytesRequest() : AbstractReadRequest (27, 0) {}
    bool decode (const uint8_t* data, int length) override
    {
        if (length <= 0)
            return false;
        promise.set_value (static_cast<size_t> (length));
        juce::ignoreUnused (data);
        return true;
    }
    std::promise<size_t> promise;
};

std::vector<uint8_t> record64k()
{
    std::vector<uint8_t> v (64 * 1024);
    uint32_t x = 12345;
    for (auto& b : v)
    {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t> (x >> 24); // does not compress: every byte crosses
    }
    return v;
}

double gRawReadSeconds = 0.0;

void BM_Raw64KiBPackets (benchmark::State& state)
{
    DataPortRig rig;
    if (!rig.open())
    {
        state.SkipWithError ("fake engine did not open");
        return;
    }
    rig.startThreads();
    rig.worker->stopThread (5000); // this peer takes the transactions itself
    // The instrument's answer, packet by packet.
    std::vector<std::vector<uint8_t>> packets;
    rig.instrument.setSender ([&] (const std::vector<uint8_t>& b) { packets.push_back (b); });
    rig.instrument.sendTransaction (1, 0x21, 27, 0, 1, record64k());
    AsyncIoProcessor& io = rig.worker->getIoProcessor();
    AsyncIoProcessor::ReceivedTransaction t;
    int64_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (const auto& p : packets)
            rig.engine.slave->deliverToEditor (p);
        while (!io.popReceivedTransaction (t))
            std::this_thread::yield();
        benchmark::DoNotOptimize (t.payload.data());
        ++n;
    }
    gRawReadSeconds =
        std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / static_cast<double> (std::max<int64_t> (n, 1));
    state.counters["transactions_per_s"] = benchmark::Counter (static_cast<double> (n), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_Raw64KiBPackets)->UseRealTime()->Unit (benchmark::kMicrosecond);

void BM_Read64KiB (benchmark::State& state)
{
    DataPortRig rig;
    if (!rig.open())
    {
        state.SkipWithError ("fake engine did not open");
        return;
    }
    rig.startThreads();
    rig.instrument.setObject (27, 0, record64k());
    int64_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        auto r = std::make_shared<BytesRequest>();
        auto f = r->promise.get_future();
        rig.worker->queueReadRequest (std::move (r));
        if (f.wait_for (std::chrono::seconds (10)) != std::future_status::ready || f.get() != 64 * 1024)
        {
            state.SkipWithError ("read not answered");
            break;
        }
        ++n;
    }
    const double perRead =
        std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / static_cast<double> (std::max<int64_t> (n, 1));
    state.counters["transactions_per_s"] = benchmark::Counter (static_cast<double> (n), benchmark::Counter::kIsRate);
    if (gRawReadSeconds > 0.0)
        state.counters["ratio_to_raw_packets"] = perRead / gRawReadSeconds;
}
BENCHMARK (BM_Read64KiB)->UseRealTime()->Unit (benchmark::kMicrosecond);

void BM_RealtimeChanges (benchmark::State& state)
{
    DataPortRig rig;
    if (!rig.open())
    {
        state.SkipWithError ("fake engine did not open");
        return;
    }
    rig.startThreads();
    constexpr int kChanges = 1000;
    AsyncIoProcessor& io = rig.worker->getIoProcessor();
    int64_t changes = 0;
    double timed = 0.0;
    for (auto _ : state)
    {
        rig.instrument.clearReceived();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kChanges; ++i)
            io.queueControllerValue (5, i % 12,
                                     { static_cast<uint16_t> (i % 12), static_cast<uint16_t> (i / 12), static_cast<int16_t> (i) });
        if (!tltest::waitUntil ([&] { return rig.instrument.receivedWithCommand (0x10).size() >= kChanges; }, 10000))
        {
            state.SkipWithError ("changes did not arrive");
            break;
        }
        changes += kChanges;
        timed += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        rig.clearFramesWhenIdle();
        state.ResumeTiming();
    }
    state.counters["changes_per_s"] = benchmark::Counter (static_cast<double> (changes), benchmark::Counter::kIsRate);
    // The IO thread's own limit: 201 merged changes per cycle of about 1 ms.
    const double limit = 201.0 * 1000.0;
    if (timed > 0.0)
        state.counters["ratio_to_cycle_limit"] = static_cast<double> (changes) / timed / limit;
}
BENCHMARK (BM_RealtimeChanges)->UseRealTime()->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
