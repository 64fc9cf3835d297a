// GB/s of input plus output for every codec slot (scalar, integer-register, SSE2), the PCM
// converters and the RIAA filter. Each case also times memcpy over the same number of bytes
// (half read, half written) and reports the ratio codec / memcpy: memcpy is the ceiling.
#include "codecs/DmaCodecs.h"
#include "codecs/IsoConverters.h"
#include "codecs/ZqQuadPoleFilter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int kCallsPerPass = 64; // one processing pass, bracketed by the hooks once

// The fixed seed gives the same bytes on every call, so runs and codec sets are compared on
// identical input. Each byte is the low eight bits of one draw.
std::vector<uint8_t> randomBytes (size_t n)
{
    std::mt19937 rng (1);
    std::vector<uint8_t> v (n);
    for (auto& b : v)
        b = uint8_t (rng());
    return v;
}

/// Best of several timed runs of memcpy over `bytes` bytes (bytes/2 copied), in GB/s.
double memcpyGBps (size_t bytes)
{
    // Halved because a copy of n bytes touches 2n: for 98304 bytes, 49152 are read and 49152
    // written. The minimum of 1 keeps the buffers non-empty for an input of 0 or 1.
    const size_t half = std::max<size_t> (bytes / 2, 1);
    std::vector<uint8_t> from (half, 1), to (half);
    double best = 0;
    for (int run = 0; run < 7; ++run)
    {
        // One clock reading covers 200 copies, which spreads the cost of reading the clock thinly.
        const int reps = 200;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < reps; ++i)
        {
            benchmark::DoNotOptimize (from.data());
            std::memcpy (to.data(), from.data(), half);
            benchmark::ClobberMemory();
        }
        const double s = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        // Keeps the fastest of the seven runs, since interruptions can only slow a copy down. With
        // half = 1,000,000 and s = 0.04, the figure is 2,000,000 * 200 / 0.04 / 1e9 = 10 GB/s.
        best = std::max (best, double (2 * half) * reps / s / 1e9);
    }
    return best;
}

// Takes the bytes of a single iteration: the rate flag multiplies by the iteration count and
// divides by the time, so 0.0001 GB per iteration at 10 us each shows as 10. RatioReporter looks
// up both counters by these exact names.
void report (benchmark::State& state, size_t bytesPerIteration, double peerGBps)
{
    const double gigabytes = double (bytesPerIteration) / 1e9;
    state.SetBytesProcessed (int64_t (state.iterations()) * int64_t (bytesPerIteration));
    state.counters["GBps"] = benchmark::Counter (gigabytes, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["memcpy_GBps"] = benchmark::Counter (peerGBps);
}

// A codec set together with the hooks that must bracket it; tableWith copies both into one table,
// so a set never runs with another set's hooks.
struct SetChoice
{
    const char* name;
    void (*install) (DmaCodecTableType&);
    DmaStateHook save;
    DmaStateHook restore;
};

// Leaves the table as installCCodecs filled it, which is what makes the first set purely scalar.
void scalarOnly (DmaCodecTableType&) {}

const SetChoice kSets[] = {
    { "scalar", scalarOnly, noSaveHook, noRestoreHook },
    { "integer", installIntegerCodecs, noSaveHook, noRestoreHook },
    { "sse2", installSse2Codecs, saveFpuState, restoreFpuState },
};

// The C codecs go in first so that a slot the chosen set does not supply keeps its scalar routine;
// the other way round they would overwrite the faster ones. The hooks are assigned last and so win
// over anything an installer put there.
DmaCodecTableType tableWith (const SetChoice& set)
{
    DmaCodecTableType table {};
    installCCodecs (table);
    set.install (table);
    table.dmaSaveHook = set.save;
    table.dmaRestoreHook = set.restore;
    return table;
}

// Decodes 64 consecutive blocks per iteration. Here count is the number of 32-bit samples one call
// produces, so 128 gives 128 * 64 * 4 = 32768 output bytes, added to the input bytes for both the
// codec's rate and its memcpy peer.
void benchDecoder (benchmark::State& state, DmaDecoder decoder, DmaCodecTableType table, int32_t count)
{
    const auto in = randomBytes (kDmaBlockBytes * kCallsPerPass);
    std::vector<int32_t> out (size_t (count) * kCallsPerPass);
    const size_t bytes = in.size() + out.size() * 4;
    const double peer = memcpyGBps (bytes);
    alignas (16) unsigned char area[kDmaStateAreaBytes];
    DmaCodecCall call;
    for (auto _ : state)
    {
        // Save and restore run once around the 64 calls and lie inside the timing, so each call
        // bears a 64th of their cost. Both get the same area, because restore needs what save
        // stored there.
        table.dmaSaveHook (area);
        for (int i = 0; i < kCallsPerPass; ++i)
        {
            // Each call moves on to its own block and its own stretch of output, so a pass walks
            // the whole buffers instead of hitting one cached block again and again.
            call.source = in.data() + kDmaBlockBytes * size_t (i);
            call.destination = out.data() + size_t (count) * size_t (i);
            decoder (&call);
        }
        table.dmaRestoreHook (area);
        benchmark::ClobberMemory();
    }
    report (state, bytes, peer);
}

// Here hostBytes is the input of one call in bytes, unlike the decoder's count of samples.
// outStride is the distance between output blocks and may be larger than what is counted as
// written.
void benchEncoder (benchmark::State& state, DmaEncoder encoder, DmaCodecTableType table, uint32_t hostBytes, size_t outStride)
{
    const auto in = randomBytes (size_t (hostBytes) * kCallsPerPass);
    std::vector<uint8_t> out (outStride * kCallsPerPass);
    // The stride doubles as the sign of the layout, so the bulk and interrupt strides must stay
    // different for the right byte count to be chosen.
    const size_t written = outStride == kDmaBlockBytes ? kDmaBulkEncodeBytes : kDmaInterruptEncodeBytes - 4;
    const size_t bytes = in.size() + written * kCallsPerPass;
    const double peer = memcpyGBps (bytes);
    alignas (16) unsigned char area[kDmaStateAreaBytes];
    // One carry serves all calls and passes and is not reset between them, so whatever an encoder
    // leaves in it is there for the next call.
    int32_t carry = 0;
    DmaCodecCall call;
    call.carry = &carry;
    for (auto _ : state)
    {
        table.dmaSaveHook (area);
        for (int i = 0; i < kCallsPerPass; ++i)
        {
            call.source = in.data() + size_t (hostBytes) * size_t (i);
            call.destination = out.data() + outStride * size_t (i);
            encoder (&call);
        }
        table.dmaRestoreHook (area);
        benchmark::ClobberMemory();
    }
    report (state, bytes, peer);
}

// For input converters the source is device data and count is in bytes; for output converters the
// source is host data and count is in samples. A new converter must follow the convention of its
// direction.
void benchIso (benchmark::State& state, IsoConverter converter, bool input, int deviceBytesPerSample)
{
    constexpr size_t kSamples = 6 * 48 * 8; // eight 1-ms packets of six channels
    const auto host = randomBytes (kSamples * 4);
    const auto device = randomBytes (kSamples * size_t (deviceBytesPerSample));
    // Room for 2304 * 16 = 36864 bytes; the widest case named here needs 2304 * 3 * 4 = 27648.
    std::vector<uint8_t> out (kSamples * 16); // 2to6 writes three host samples per device sample
    IsoConvertCall call;
    call.destination = out.data();
    call.source = input ? device.data() : host.data();
    call.count = input ? device.size() : kSamples;
    // An untimed call that finds out how much is produced, which the memcpy peer needs before the
    // loop starts. The result is taken as samples for input converters, hence the factor 4 below,
    // and as bytes for output converters.
    int64_t produced = converter (&call);
    const size_t bytes = (input ? device.size() + size_t (produced) * 4 : host.size() + size_t (produced));
    const double peer = memcpyGBps (bytes);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (converter (&call));
        benchmark::ClobberMemory();
    }
    report (state, bytes, peer);
}

// Filters 480 frames of four channels, 1920 samples, in place: the block is not refilled, so a
// pass starts from what the last one left. It sets no GBps counter, so these cases do not appear
// in the ratio table.
void benchRiaa (benchmark::State& state, int rate)
{
    auto holder = std::make_unique<ZqQuadPoleFilterData>();
    ZqQuadPoleFilterFunction fn = ZqQuadPoleFilterData::createRIAA (holder.get(), rate, 4);
    constexpr int kFrames = 480;
    std::vector<int32_t> block (kFrames * 4, 0x01000000);
    alignas (16) unsigned char area[kDmaStateAreaBytes];
    for (auto _ : state)
    {
        saveFpuState (area);
        // Set again before each call, so the loop does not depend on the filter leaving these
        // fields unchanged.
        holder->input = holder->output = block.data();
        holder->count = uint32_t (block.size());
        fn (holder.get());
        restoreFpuState (area);
        benchmark::ClobberMemory();
    }
    // The rate is frames times 1e-9 per second, and inverting it gives nanoseconds per frame: at
    // 4.8 us a pass, 480e-9 / 4.8e-6 = 0.1, inverted 10.
    state.counters["ns_per_frame"] =
        benchmark::Counter (double (kFrames) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void registerAll()
{
    for (const SetChoice& set : kSets)
    {
        const DmaCodecTableType table = tableWith (set);
        for (int slot = 0; slot < kDmaDecoderSlotCount; ++slot)
        {
            const DmaDecoderSlotInfo& info = kDmaDecoderSlots[slot];
            benchmark::RegisterBenchmark ((std::string ("decode/") + info.name + "/" + set.name).c_str(), benchDecoder,
                                          table.decoders[slot], table, info.count);
        }
        for (int slot = 0; slot < kDmaEncoderSlotCount; ++slot)
        {
            const DmaEncoderSlotInfo& info = kDmaEncoderSlots[slot];
            if (set.install == installIntegerCodecs && !dmaEncoderSlotHasInteger (slot))
                continue; // the integer set keeps the scalar routine here
            // benchEncoder reads the layout back from this stride, so the two choices have to
            // change together.
            const size_t stride = info.layout == DmaLayout::bulk ? kDmaBlockBytes : kDmaInterruptEncodeBytes;
            benchmark::RegisterBenchmark ((std::string ("encode/") + info.name + "/" + set.name).c_str(), benchEncoder,
                                          table.encoders[slot], table, info.count, stride);
        }
    }
    // These routines are passed directly rather than looked up in a slot; the scalar table only
    // supplies the empty hooks.
    const DmaCodecTableType scalar = tableWith (kSets[0]);
    benchmark::RegisterBenchmark ("decode/dmaDecodeBlock08/scalar", benchDecoder, dmaDecodeBlock08, scalar, 128);
    benchmark::RegisterBenchmark ("decode/dmaDecodeBlock16/scalar", benchDecoder, dmaDecodeBlock16, scalar, 128);
    benchmark::RegisterBenchmark ("decode/dmaDecodeBlock32/scalar", benchDecoder, dmaDecodeBlock32, scalar, 128);
    benchmark::RegisterBenchmark ("encode/dmaEncodeBlock08/scalar", benchEncoder, dmaEncodeBlock08, scalar, 640u, kDmaBlockBytes);
    benchmark::RegisterBenchmark ("encode/dmaEncodeBlock16/scalar", benchEncoder, dmaEncodeBlock16, scalar, 640u, kDmaBlockBytes);
    benchmark::RegisterBenchmark ("encode/dmaEncodeBlock32/scalar", benchEncoder, dmaEncodeBlock32, scalar, 640u, kDmaBlockBytes);

    // The last field is the size of a device sample. It sizes the source of the input rows; in the
    // output rows it only sizes a buffer that is not read.
    const struct
    {
        const char* name;
        IsoConverter fn;
        bool input;
        int bytes;
    } iso[] = {
        { "usbDecode16", usbDecode16, true, 2 },
        { "usbDecode24", usbDecode24, true, 3 },
        { "usbDecode24_HML", usbDecode24_HML, true, 3 },
        { "usbDecode24_HLM", usbDecode24_HLM, true, 3 },
        { "usbDecode24_2to4", usbDecode24_2to4, true, 3 },
        { "usbDecode24_2to6", usbDecode24_2to6, true, 3 },
        { "usbDecode24_4to6", usbDecode24_4to6, true, 3 },
        { "usbDecode32Msb", usbDecode32Msb, true, 4 },
        { "usbDecode32", usbDecode32, true, 4 },
        { "usbEncode16", usbEncode16, false, 2 },
        { "usbEncode16EvenOdd", usbEncode16EvenOdd, false, 2 },
        { "usbEncode24", usbEncode24, false, 3 },
        { "usbEncode24STD_Swap", usbEncode24STD_Swap, false, 3 },
        { "usbEncode24_HLM", usbEncode24_HLM, false, 3 },
        { "usbEncode24_HML", usbEncode24_HML, false, 3 },
        { "usbEncode24_4to2", usbEncode24_4to2, false, 3 },
        { "usbEncode24Route00", usbEncode24Route00, false, 3 },
        { "usbEncode24Route10", usbEncode24Route10, false, 3 },
        { "usbEncode24Route11", usbEncode24Route11, false, 3 },
        { "usbEncode24_6to2", usbEncode24_6to2, false, 3 },
        { "usbEncode24_6to4", usbEncode24_6to4, false, 3 },
        { "usbEncode32Msb", usbEncode32Msb, false, 4 },
        { "usbEncode32", usbEncode32, false, 4 },
    };
    for (const auto& c : iso)
        benchmark::RegisterBenchmark ((std::string ("iso/") + c.name).c_str(), benchIso, c.fn, c.input, c.bytes);
    for (int rate : { 48000, 96000 })
        benchmark::RegisterBenchmark (("riaa/" + std::to_string (rate)).c_str(), benchRiaa, rate);
}

} // namespace

/// The usual console output, then one table of every case with its ratio to memcpy.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Gathers rows as results come in, because Finalize gets no runs. Requiring a positive peer
    // keeps the division there from being by zero.
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const Run& run : runs)
        {
            const auto gbps = run.counters.find ("GBps");
            const auto peer = run.counters.find ("memcpy_GBps");
            if (gbps != run.counters.end() && peer != run.counters.end() && peer->second.value > 0)
                mRows.push_back ({ run.benchmark_name(), gbps->second.value, peer->second.value });
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\n%-56s %10s %12s %8s\n", "codec", "GB/s", "memcpy GB/s", "ratio");
        for (const Row& row : mRows)
            std::printf ("%-56s %10.3f %12.3f %8.4f\n", row.name.c_str(), row.gbps, row.peer, row.gbps / row.peer);
    }

private:
    struct Row
    {
        std::string name;
        double gbps;
        double peer;
    };
    std::vector<Row> mRows;
};

// Registration has to come before RunSpecifiedBenchmarks, which runs only what is registered by
// then.
int main (int argc, char** argv)
{
    registerAll();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
