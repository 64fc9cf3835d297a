// The full read when the instrument connects (22 jobs: kit, kit names, active kit, settings, globals,
// pool and the 16 library banks, about 100 KB) through the device interface on the in-process rig,
// beside bare data-worker reads of the same records: the counter "ratio" is the interface's time
// over the bare reads' time, what decoding, upgrading and storing the records adds.
#include "VessikInterfaceRig.h"

#include "messagedispatchers/InterfaceHelpers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <utility>
#include <vector>

namespace
{
const std::vector<std::pair<uint8_t, int>>& fullRead()
{
    static const std::vector<std::pair<uint8_t, int>> reads = []
    {
        std::vector<std::pair<uint8_t, int>> r = { { 13, 0 }, { 41, 0 }, { 42, 0 }, { 24, 0 }, { 21, 0 }, { 36, 0 } };
        for (int bank = 0; bank < 16; ++bank)
            r.push_back ({ 38, bank });
        return r;
    }();
    return reads;
}

void waitIdle (vessiktest::InterfaceRig& rig)
{
    while (rig.executor->getNumJobs() != 0 || rig.worker->getNumPendingReadRequests() != 0)
        std::this_thread::yield();
}

/** The same reads straight on the worker, as bytes; returns the bytes read. */
size_t bareReads (vessiktest::InterfaceRig& rig)
{
    std::vector<std::future<std::vector<uint8_t>>> futures;
    for (const auto& [dataType, argument] : fullRead())
        futures.push_back (readAsync<std::vector<uint8_t>> (*rig.worker, 0, 0, dataType, argument));
    size_t bytes = 0;
    for (auto& f : futures)
        bytes += f.get().size();
    return bytes;
}

void BM_FullReadThroughTheInterface (benchmark::State& state)
{
    vessiktest::InterfaceRig rig;
    const size_t bytes = bareReads (rig); // also warms the rig
    double bareSeconds = 1e9;
    for (int run = 0; run < 5; ++run)
    {
        const auto t0 = std::chrono::steady_clock::now();
        bareReads (rig);
        bareSeconds = std::min (bareSeconds, std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count());
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        rig.vessik->updateAllFromMachineAsync();
        waitIdle (rig);
    }
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count() / double (state.iterations());
    state.SetBytesProcessed (int64_t (state.iterations()) * int64_t (bytes));
    state.counters["bytes"] = benchmark::Counter (double (bytes));
    state.counters["bare_ms"] = benchmark::Counter (bareSeconds * 1e3);
    state.counters["ratio"] = benchmark::Counter (seconds / bareSeconds);
}
BENCHMARK (BM_FullReadThroughTheInterface)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
