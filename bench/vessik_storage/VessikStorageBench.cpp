// Byte order conversion of a version-10 kit and a version-21 legacy project image, each beside
// memcpy of the same number of bytes: memcpy is the ceiling, the counter "ratio" (conversion over
// memcpy) says how far below it the field-by-field conversion runs. The kit container adds its
// allocation and padding copy.
#include "vessik_storage/VessikByteOrder.h"
#include "vessik_storage/VessikLegacyProjectImage.h"

#include "sim_vessik/SimVessikLegacyImage.h"

#include "bench_ratio/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

using tlbench::runAgainstMemcpy;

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
