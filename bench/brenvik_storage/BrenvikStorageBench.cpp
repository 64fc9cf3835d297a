// Byte order conversion of a version-5 kit and of the project settings, and a version-0 kit
// converted, upgraded to version 5 and read into a kit record, each beside memcpy of the same 2560
// bytes: memcpy is the ceiling, the counter "ratio" (work over memcpy) says how far below it runs.
#include "brenvik_storage/BrenvikByteOrder.h"
#include "brenvik_storage/BrenvikSerializer.h"
#include "storage_common/StorageOutput.h"

#include "sim_brenvik/SimBrenvikImages.h"

#include "bench_ratio/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace
{
using tlbench::runAgainstMemcpy;

// Every pass reads the same const device image and writes a separate host struct, so the source
// stays in device order and no pass undoes the swap of the one before. The image is built once,
// outside the timed lambda.
void BM_KitV5 (benchmark::State& state)
{
    const auto device = SimBrenvik::makeImage (SimBrenvik::Kind::kit, 5, SimBrenvik::Order::device);
    Brenvik::kitStorage_v5_t host;
    runAgainstMemcpy (state, device.size(),
                      [&]
                      {
                          // Hides the pointer from the optimiser so the swap cannot be moved out
                          // of the loop; the matching call after it keeps the writes to host from
                          // being dropped as unused.
                          benchmark::DoNotOptimize (device.data());
                          Brenvik::byteSwapKitStorage_v5 (reinterpret_cast<const Brenvik::kitStorage_v5_t*> (device.data()), &host);
                          benchmark::DoNotOptimize (&host);
                      });
}
BENCHMARK (BM_KitV5)->Unit (benchmark::kMicrosecond);

void BM_ProjectSettingsV3 (benchmark::State& state)
{
    const auto device = SimBrenvik::makeImage (SimBrenvik::Kind::projectSettings, 3, SimBrenvik::Order::device);
    Brenvik::projectSettingsStorage_v3_t host;
    runAgainstMemcpy (state, device.size(),
                      [&]
                      {
                          benchmark::DoNotOptimize (device.data());
                          Brenvik::byteSwapProjectSettingsStorage_v3 (
                              reinterpret_cast<const Brenvik::projectSettingsStorage_v3_t*> (device.data()), &host);
                          benchmark::DoNotOptimize (&host);
                      });
}
BENCHMARK (BM_ProjectSettingsV3)->Unit (benchmark::kMicrosecond);

void BM_KitV0UpgradedAndRead (benchmark::State& state)
{
    // The library may call this function several times while it settles on an iteration count; the
    // static initialiser builds the maps on the first call only, before the first readKit and
    // outside the timing.
    static const int mapsBuilt = []
    {
        StorageOutputCapture quiet;
        return Brenvik::buildParameterMaps();
    }();
    benchmark::DoNotOptimize (mapsBuilt);
    const auto device = SimBrenvik::makeReadableImage (SimBrenvik::Kind::kit, 0, SimBrenvik::Order::device);
    Brenvik::kitStorageContainer_t container;
    Brenvik::KitRecord record;
    StorageOutputCapture quiet;
    runAgainstMemcpy (state, device.size(),
                      [&]
                      {
                          benchmark::DoNotOptimize (device.data());
                          // upgradeKit works in place on the container, so each pass has to refill
                          // v0 first; readKit then takes the upgraded container. The three calls
                          // cannot be reordered.
                          Brenvik::byteSwapKitStorage_v0 (reinterpret_cast<const Brenvik::kitStorage_v0_t*> (device.data()), &container.v0);
                          Brenvik::Serializer::upgradeKit (&container);
                          // Clears what the previous pass read, so each readKit starts from the
                          // same zeroed record. The cost of clearing counts as part of the
                          // measured work.
                          std::memset (&record, 0, sizeof record);
                          Brenvik::Serializer::readKit (&record, &container);
                          benchmark::DoNotOptimize (&record);
                      });
    // Looked at after the last pass, so the check adds nothing to the measured time.
    if (quiet.text() != "")
        state.SkipWithError ("the readable kit printed a message");
}
BENCHMARK (BM_KitV0UpgradedAndRead)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
