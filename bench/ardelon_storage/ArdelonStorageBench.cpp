// A version 3 preset read (check, CRC and conversion) and written, each beside memcpy of its 142
// bytes, and the CRC-32 over the 126 checked bytes beside zlib's crc32 of the same bytes. The counter
// "ratio" is the peer's time over ours: 1 is as fast as the peer.
#include "ardelon_storage/ArdelonByteOrder.h"
#include "ardelon_storage/ArdelonSerializer.h"

#include "sim_ardelon/SimArdelonRecords.h"

#include "bench_ratio/PeerRatio.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>

namespace
{
constexpr int peerRuns = 200000;

using tlbench::runAgainst;

const SimArdelon::Bytes& record()
{
    static const auto bytes = SimArdelon::presetRecord (SimArdelon::randomPreset (3), 3);
    return bytes;
}

void BM_ReadPresetV3 (benchmark::State& state)
{
    const auto host = Ardelon::makePresetStorageContainer (record().data(), record().size());
    Ardelon::preset_t preset {};
    std::uint8_t copy[142];
    runAgainst (
        state, peerRuns,
        [&]
        {
            benchmark::DoNotOptimize (Ardelon::Serializer::readPreset (preset, *host));
            benchmark::DoNotOptimize (&preset);
        },
        [&]
        {
            std::memcpy (copy, host.get(), sizeof copy);
            benchmark::DoNotOptimize (copy);
        });
}
BENCHMARK (BM_ReadPresetV3);

void BM_WritePresetV3 (benchmark::State& state)
{
    const auto host = Ardelon::makePresetStorageContainer (record().data(), record().size());
    Ardelon::preset_t preset {};
    Ardelon::Serializer::readPreset (preset, *host);
    Ardelon::Preset_storage_container out;
    std::uint8_t copy[142];
    runAgainst (
        state, peerRuns,
        [&]
        {
            Ardelon::Serializer::writePreset (preset, out);
            benchmark::DoNotOptimize (&out);
        },
        [&]
        {
            std::memcpy (copy, host.get(), sizeof copy);
            benchmark::DoNotOptimize (copy);
        });
}
BENCHMARK (BM_WritePresetV3);

void BM_Crc32Of126Bytes (benchmark::State& state)
{
    const auto* bytes = record().data() + 16;
    runAgainst (
        state, peerRuns, [&] { benchmark::DoNotOptimize (Ardelon::calculateCrc32 (0, bytes, 126)); },
        [&] { benchmark::DoNotOptimize (crc32 (0L, bytes, 126)); });
}
BENCHMARK (BM_Crc32Of126Bytes);
} // namespace

BENCHMARK_MAIN();
