// Byte order conversion of a version-10 kit and a version-21 legacy project image, each beside
// memcpy of the same number of bytes: memcpy is the ceiling, the counter "ratio" (conversion over
// memcpy) says how far below it the field-by-field conversion runs. The kit container adds its
// allocation and padding copy.
#include "vessik_storage/VessikByteOrder.h"
#include "vessik_storage/VessikLegacyProjectImage.h"

#include "sim_vessik/SimVessikLegacyImage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

/// Best of several timed runs of memcpy over `bytes` bytes, in GB/s of bytes converted.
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

template <typename Convert>
void runAgainstMemcpy (benchmark::State& state, std::size_t bytes, Convert&& convert)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        convert();
        benchmark::ClobberMemory();
    }
    const double s = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    const double gbps = double (bytes) * double (state.iterations()) / s / 1e9;
    const double peer = memcpyGBps (bytes);
    state.SetBytesProcessed (int64_t (state.iterations()) * int64_t (bytes));
    state.counters["memcpy_GBps"] = benchmark::Counter (peer);
    state.counters["ratio"] = benchmark::Counter (gbps / peer);
}

void BM_KitV10 (benchmark::State& state)
{
    const auto device = SimVessik::makeRecord (SimVessik::Kind::kit, 10, SimVessik::Order::device);
    Vessik::kitStorage_v10_t host;
    runAgainstMemcpy (state, device.size(),
                      [&]
                      {
                          benchmark::DoNotOptimize (device.data());
                          Vessik::byteSwapKitStorage_v10 (reinterpret_cast<const Vessik::kitStorage_v10_t*> (device.data()), &host);
                          benchmark::DoNotOptimize (&host);
                      });
}
BENCHMARK (BM_KitV10)->Unit (benchmark::kMicrosecond);

void BM_KitContainerV10 (benchmark::State& state)
{
    const auto device = SimVessik::makeRecord (SimVessik::Kind::kit, 10, SimVessik::Order::device);
    runAgainstMemcpy (state, device.size(),
                      [&] { benchmark::DoNotOptimize (Vessik::makeKitStorageContainer (device.data(), device.size())); });
}
BENCHMARK (BM_KitContainerV10)->Unit (benchmark::kMicrosecond);

void BM_LegacyImageV21 (benchmark::State& state)
{
    const auto host = SimVessik::makeLegacyImage (21, SimVessik::Order::host);
    Bytes buffer (Vessik::legacyProjectImageBufferSize, 0);
    runAgainstMemcpy (state, host.size(),
                      [&]
                      {
                          benchmark::DoNotOptimize (host.data());
                          Vessik::byteSwapLegacyProjectImage (host.data(), host.size(), buffer.data(), buffer.size());
                          benchmark::DoNotOptimize (buffer.data());
                      });
}
BENCHMARK (BM_LegacyImageV21)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
