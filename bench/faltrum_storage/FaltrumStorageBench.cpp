// A kit's whole way from the instrument's bytes to the decoded kit_t (version dispatch, upgrade
// chain, reader), for a current version 7 kit and for a version 0 kit through all seven steps,
// each beside memcpy of the same 2560 bytes: the counter "ratio" (kit path over memcpy) says how
// far below a plain copy the path runs. The readers' warnings go into a capture, cleared per run.
#include "faltrum_storage/FaltrumByteOrder.h"
#include "faltrum_storage/FaltrumSerializer.h"
#include "storage_common/StorageOutput.h"

#include "sim_faltrum/SimFaltrumRecords.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

/// Best of several timed runs of memcpy over `bytes` bytes, in GB/s.
double memcpyGBps (std::size_t bytes)
{
    Bytes from (bytes, 1), to (bytes);
    double best = 0;
    const int reps = std::max<int> (4, int (200000000 / std::max<std::size_t> (bytes, 1) / 50));
    for (int run = 0; run < 7; ++run)
    {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < reps; ++i)
        {
            benchmark::DoNotOptimize (from.data());
            std::memcpy (to.data(), from.data(), bytes);
            benchmark::ClobberMemory();
        }
        const double s = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        best = std::max (best, double (bytes) * reps / s / 1e9);
    }
    return best;
}

Bytes deviceKit (std::uint32_t version)
{
    auto bytes = SimFaltrum::makeRecord (SimFaltrum::Kind::kit, version, SimFaltrum::Order::device);
    SimFaltrum::Writer (bytes, SimFaltrum::Order::device).name (4, "BENCH KIT");
    return bytes;
}

void kitPath (benchmark::State& state, std::uint32_t version)
{
    StorageOutputCapture capture;
    Faltrum::ensureParameterMapsBuilt();
    const auto device = deviceKit (version);
    auto decoded = std::make_unique<Faltrum::kit_t>();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (device.data());
        auto kit = Faltrum::makeKitStorageContainer (device.data(), device.size());
        if (!Faltrum::Serializer::upgradeKit (kit.get()) || !Faltrum::Serializer::readKit (decoded.get(), &kit->v7))
        {
            state.SkipWithError ("kit refused");
            break;
        }
        benchmark::DoNotOptimize (decoded.get());
        benchmark::ClobberMemory();
        capture.clear();
    }
    const double s = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    const double gbps = double (device.size()) * double (state.iterations()) / s / 1e9;
    const double peer = memcpyGBps (device.size());
    state.SetBytesProcessed (int64_t (state.iterations()) * int64_t (device.size()));
    state.counters["memcpy_GBps"] = benchmark::Counter (peer);
    state.counters["ratio"] = benchmark::Counter (gbps / peer);
}

void BM_KitV7ToDecoded (benchmark::State& state) { kitPath (state, 7); }
BENCHMARK (BM_KitV7ToDecoded)->Unit (benchmark::kMicrosecond);

void BM_KitV0ThroughTheChain (benchmark::State& state) { kitPath (state, 0); }
BENCHMARK (BM_KitV0ThroughTheChain)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
