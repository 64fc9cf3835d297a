// The sampler's private data as the device link delivers it: 10,000 records cut at odd packet sizes,
// written into the ring and drained and decoded as the decoder thread does, beside memcpy of the same
// bytes in the same pieces. The ratio counter is the peer's time over ours.
#include "plugin_base/Brenvik/BrenvikRealtimeState.h"
#include "plugin_base/PrivateDataFifo.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <vector>

namespace
{
constexpr int numRecords = 10000;
constexpr std::array<size_t, 5> pieceSizes { 37, 113, 251, 7, 509 };

std::vector<uint8_t> stream()
{
    std::vector<uint8_t> bytes ((size_t) numRecords * 80, 0);
    for (size_t r = 0; r < (size_t) numRecords; ++r)
    {
        auto* at = bytes.data() + 80 * r;
        at[0] = 0xE0;
        at[4] = (uint8_t) r;
        for (int t = 0; t < 8; ++t)
        {
            at[21 + 4 * t] = (uint8_t) (1 + (r + (size_t) t) % 47); // LFO destination
            at[22 + 4 * t] = (uint8_t) (r % 200);                   // LFO modulation
            at[24 + 4 * t] = (uint8_t) (t * 9);                     // filter envelope modulation
        }
        at[55] = (uint8_t) r;
        at[79] = 0xEF;
    }
    return bytes;
}

/** Every piece through the ring into the decoder, the reader draining after each write. */
int decodeAll (const std::vector<uint8_t>& bytes, PrivateDataFifo& fifo, std::vector<uint8_t>& drained, PrivateDataAssembler& assembler,
               Brenvik::RealtimeState& state)
{
    int decoded = 0;
    size_t piece = 0;
    for (size_t at = 0; at < bytes.size(); ++piece)
    {
        const size_t n = std::min (pieceSizes[piece % pieceSizes.size()], bytes.size() - at);
        fifo.write (bytes.data() + at, (int32_t) n);
        at += n;
        const int count = fifo.drain (drained.data(), fifo.getNumReady());
        decoded += Brenvik::decodePrivateDataBytes (assembler, drained.data(), count, state);
    }
    return decoded;
}

void copyAll (const std::vector<uint8_t>& bytes, std::vector<uint8_t>& copy)
{
    size_t piece = 0;
    for (size_t at = 0; at < bytes.size(); ++piece)
    {
        const size_t n = std::min (pieceSizes[piece % pieceSizes.size()], bytes.size() - at);
        std::memcpy (copy.data() + at, bytes.data() + at, n);
        at += n;
    }
}

void BM_RingAndDecoder (benchmark::State& state)
{
    const auto bytes = stream();
    static PrivateDataFifo fifo;
    std::vector<uint8_t> drained (PrivateDataFifo::capacity), copy (bytes.size());
    Brenvik::RealtimeState realtime;
    PrivateDataAssembler assembler;
    double ours = 0.0, theirs = 0.0;
    int decoded = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        decoded = decodeAll (bytes, fifo, drained, assembler, realtime);
        const auto t1 = std::chrono::steady_clock::now();
        copyAll (bytes, copy);
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::nano> (t1 - t0).count();
        theirs += std::chrono::duration<double, std::nano> (t2 - t1).count();
    }
    if (decoded != numRecords)
        state.SkipWithError ("not every record was decoded");
    const auto runs = (double) state.iterations();
    state.counters["ours_ns"] = benchmark::Counter (ours / runs);
    state.counters["memcpy_ns"] = benchmark::Counter (theirs / runs);
    state.counters["ratio"] = benchmark::Counter (theirs / ours);
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) bytes.size());
}

BENCHMARK (BM_RingAndDecoder)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
