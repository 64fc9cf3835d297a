// A kit's whole way from the instrument's bytes to the decoded kit_t (version dispatch, upgrade
// chain, reader), for a current version 7 kit and for a version 0 kit through all seven steps,
// each beside memcpy of the same 2560 bytes: the counter "ratio" (kit path over memcpy) says how
// far below a plain copy the path runs. The readers' warnings go into a capture, cleared per run.
#include "faltrum_storage/FaltrumByteOrder.h"
#include "faltrum_storage/FaltrumSerializer.h"
#include "storage_common/StorageOutput.h"

#include "sim_faltrum/SimFaltrumRecords.h"

#include "bench_ratio/PeerRatio.h"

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
    tlbench::reportAgainstMemcpy (state, device.size(), std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count());
}

void BM_KitV7ToDecoded (benchmark::State& state) { kitPath (state, 7); }
BENCHMARK (BM_KitV7ToDecoded)->Unit (benchmark::kMicrosecond);

void BM_KitV0ThroughTheChain (benchmark::State& state) { kitPath (state, 0); }
BENCHMARK (BM_KitV0ThroughTheChain)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
