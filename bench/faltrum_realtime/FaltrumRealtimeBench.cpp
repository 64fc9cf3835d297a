// The private-data road of the FM synthesizer.
// - BM_RingWrite: PrivateDataFifo::write of a 2048-byte chunk (one audio block's private data)
//   beside memcpy of the same bytes; "ratio" is memcpy's time over ours (1: as fast as memcpy).
// - BM_DecodeRecords: decoder passes over full batches of LFO, input and filter records (input
//   records weighed with a kit's sounds); "records_per_s" beside "supply_per_s", the most the
//   shared audio block can bring (2048 bytes per block at the engine's smallest block, 32 frames at
//   48 kHz: 1500 blocks a second); "ratio" is how many times that supply the decoder keeps up with.
#include "plugin_base/Faltrum/FaltrumPrivateDataDecoder.h"
#include "plugin_base/Faltrum/FaltrumRealtimeStates.h"

#include "faltrum_model/Kit.h"
#include "faltrum_storage/FaltrumParameterIds.h"
#include "ipc/SharedMemoryAudioData.h"
#include "sim_faltrum/SimFaltrumPrivateData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int chunk = (int) kSharedAudioPrivateDataSize;
constexpr double smallestBlockFrames = 32.0, sampleRate = 48000.0;
constexpr int chunksPerRound = 3; // what fits in the ring before it is drained

double seconds (Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double> (b - a).count(); }

void BM_RingWrite (benchmark::State& state)
{
    const auto bytes = SimFaltrum::garbage ((size_t) chunk, 1);
    std::vector<uint8_t> copy ((size_t) chunk), sink (PrivateDataFifo::capacity);
    PrivateDataFifo fifo;
    double ours = 0.0, peer = 0.0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        for (int i = 0; i < chunksPerRound; ++i)
            benchmark::DoNotOptimize (fifo.write (bytes.data(), chunk));
        const auto t1 = Clock::now();
        for (int i = 0; i < chunksPerRound; ++i)
        {
            std::memcpy (copy.data(), bytes.data(), (size_t) chunk);
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        ours += seconds (t0, t1);
        peer += seconds (t1, t2);
        state.SetIterationTime (seconds (t0, t1));
        fifo.drain (sink.data(), (int32_t) sink.size());
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * chunksPerRound * chunk);
    state.counters["peer_ns"] = benchmark::Counter (peer * 1e9 / ((double) state.iterations() * chunksPerRound));
    state.counters["ratio"] = benchmark::Counter (peer / ours);
}

SimFaltrum::Bytes batch()
{
    auto lfo = SimFaltrum::RealtimeRecord::lfoRecord();
    auto input = SimFaltrum::RealtimeRecord::inputRecord();
    lfo.voiceMask = input.voiceMask = { 0x01, 0x06, 0x80, 0xFF };
    for (size_t v = 0; v < 8; ++v)
    {
        lfo.lfo[v][0] = { (int8_t) (v * 10), (int8_t) (20 + v), 100 };
        lfo.lfo[v][1] = { (int8_t) - (int) v, 55, -60 };
        lfo.filterLevel[v] = input.filterLevel[v] = (int8_t) (v * 15);
        input.velocity[v] = (uint8_t) (100 + v);
    }
    std::vector<SimFaltrum::RealtimeRecord> records;
    while ((records.size() + 1) * SimFaltrum::realtimeRecordSize <= (size_t) PrivateDataFifo::maxHeld)
        records.push_back (records.size() % 2 == 0 ? lfo : input);
    return SimFaltrum::stream (records);
}

void BM_DecodeRecords (benchmark::State& state)
{
    PrivateDataFifo fifo;
    Faltrum::Kit kit (nullptr);
    for (int t = 0; t < Faltrum::numTracks; ++t)
        for (std::uint64_t slot = 0; slot < 4; ++slot)
        {
            kit.getSound (t).takeValueFromMachine (Faltrum::getVelocityDepthId (slot), 16384, false);
            kit.getSound (t).takeValueFromMachine (Faltrum::getVelocityDestinationId (slot), (int) (30 + slot) * 256, false);
            kit.getSound (t).takeValueFromMachine (Faltrum::getModWheelDepthId (slot), -8192, false);
            kit.getSound (t).takeValueFromMachine (Faltrum::getModWheelDestinationId (slot), 55 * 256, false);
        }
    Faltrum::KitDecoderLink link (fifo, kit, nullptr);
    Faltrum::TlRealtimeStates states;
    Faltrum::PrivateDataDecoder decoder (link, states);
    const auto bytes = batch();
    const int perBatch = (int) (bytes.size() / SimFaltrum::realtimeRecordSize);
    double busy = 0.0;
    for (auto _ : state)
    {
        fifo.write (bytes.data(), (int32_t) bytes.size());
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize (decoder.runPass());
        const auto t1 = Clock::now();
        busy += seconds (t0, t1);
        state.SetIterationTime (seconds (t0, t1));
    }
    const double decoded = (double) state.iterations() * perBatch;
    const double supply = sampleRate / smallestBlockFrames * chunk / SimFaltrum::realtimeRecordSize;
    state.counters["records_per_s"] = benchmark::Counter (decoded / busy);
    state.counters["supply_per_s"] = benchmark::Counter (supply);
    state.counters["ratio"] = benchmark::Counter (decoded / busy / supply);
}
} // namespace

BENCHMARK (BM_RingWrite)->UseManualTime();
BENCHMARK (BM_DecodeRecords)->UseManualTime();
BENCHMARK_MAIN();
