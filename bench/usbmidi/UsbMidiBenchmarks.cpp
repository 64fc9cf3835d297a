// 1 MiB of mixed MIDI traffic (notes with running status, controllers, real time, SysEx) through
// the packet encoder, and its packets through the capture reader, each beside memcpy of the same
// bytes; the counters give MB/s and the ratio to memcpy (memcpy is the ceiling).
#include "midi/UsbMidiCoding.h"

#include "bench_ratio/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace
{

// Builds one fixed stream of MIDI bytes, then times two passes over it. Encoder feeds the stream
// to onMidiMsg and gathers the 4-byte packets handed to its callback in a buffer the caller owns.
// Capture plays the reverse part: it serves a packet buffer through readInput and adds up the
// events it receives in sendEvent. Both benchmarks measure the memcpy peer before their clock
// starts, then pass the loop's wall time to report, which derives the counters.
constexpr size_t kTraffic = 1 << 20;

std::vector<uint8_t> mixedTraffic()
{
    // The fixed seed gives both benchmarks the same bytes on each run, so their rates can be
    // compared.
    std::mt19937 rng (7);
    std::vector<uint8_t> v;
    // The longest message is a SysEx of 46 bytes (0xF0, up to 44 data bytes, 0xF7), so the loop
    // passes kTraffic by at most 45 bytes and the spare 64 avoid a reallocation.
    v.reserve (kTraffic + 64);
    while (v.size() < kTraffic)
    {
        switch (rng() % 6)
        {
            // One status byte serves two notes: the second pair relies on running status, and its
            // velocity of 0 makes it a note off.
            case 0: v.insert (v.end(), { 0x90, uint8_t (rng() & 0x7F), 0x40, uint8_t (rng() & 0x7F), 0x00 }); break;
            case 1: v.insert (v.end(), { 0xB3, 0x07, uint8_t (rng() & 0x7F) }); break;
            case 2: v.push_back (0xF8); break;
            case 3: v.insert (v.end(), { 0xC5, uint8_t (rng() & 0x7F) }); break;
            case 4:
            {
                v.push_back (0xF0);
                const size_t n = 5 + rng() % 40;
                for (size_t i = 0; i < n; ++i)
                    v.push_back (uint8_t (rng() & 0x7F));
                v.push_back (0xF7);
                break;
            }
            default: v.insert (v.end(), { 0xE0, uint8_t (rng() & 0x7F), uint8_t (rng() & 0x7F) }); break;
        }
    }
    // Trims the overshoot, which may cut the last message in the middle.
    v.resize (kTraffic);
    return v;
}

struct Encoder : ZqMidiMsgData
{
    Encoder() { setupMidiMsgData (this, 0, nullptr, nullptr, &Encoder::record, nullptr); }
    static bool record (ZqMidiMsgData* m)
    {
        // The cast holds because the constructor registers this callback only for its own object.
        // out must be set before the first packet and have 4 free bytes for each one.
        auto* self = static_cast<Encoder*> (m);
        std::memcpy (self->out + self->used, m->header.packet, 4);
        self->used += 4;
        return true;
    }
    uint8_t* out = nullptr;
    size_t used = 0;
};

struct Capture : MidiCaptureTarget
{
    Capture() { resetMidiParser (&state); }
    MidiParserState& parserState() override { return state; }
    uint32_t readInput (uint8_t* d, uint32_t wanted) override
    {
        // Clamps the request to what is left: with 100 bytes remaining, a request for 512 gets 100
        // and the next gets 0.
        const uint32_t n = uint32_t (std::min<size_t> (wanted, size - pos));
        std::memcpy (d, data + pos, n);
        pos += n;
        return n;
    }
    bool sendEvent (uint32_t count, uint16_t, uint8_t b0, uint8_t b1, uint8_t b2) override
    {
        // Folding every event into sum gives the decoding a result that BM_Decode can keep the
        // optimizer from discarding.
        sum += count + b0 + b1 + b2;
        return true;
    }
    MidiParserState state;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    uint64_t sum = 0;
};

double memcpyMBps (size_t bytes) { return tlbench::memcpyBytesPerSecond (bytes, 5, 50) / 1e6; }

// `seconds` is the wall time of the timed loop, measured beside the library's own clock.
void report (benchmark::State& state, size_t bytes, double peer, double seconds)
{
    state.SetBytesProcessed (int64_t (state.iterations()) * int64_t (bytes));
    // A MB is 1e6 bytes here, as in memcpyMBps: 100 iterations of 1048576 bytes in 0.1 s give
    // about 1048.6.
    const double mbps = seconds > 0 ? double (bytes) * double (state.iterations()) / seconds / 1e6 : 0;
    state.counters["MBps"] = mbps;
    state.counters["memcpy_MBps"] = peer;
    state.counters["ratio_to_memcpy"] = peer > 0 ? mbps / peer : 0;
}

double since (std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
}

void BM_Encode (benchmark::State& state)
{
    const std::vector<uint8_t> in = mixedTraffic();
    // Room for one 4-byte packet per traffic byte, so 1 MiB of input gets 4 MiB.
    std::vector<uint8_t> out (in.size() * 4);
    const double peer = memcpyMBps (in.size());
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // A fresh encoder starts again at offset 0 and carries no state over from the cut-off end
        // of the previous pass.
        Encoder e;
        e.out = out.data();
        benchmark::DoNotOptimize (onMidiMsg (&e, in.data(), uint32_t (in.size())));
        benchmark::ClobberMemory();
    }
    report (state, in.size(), peer, since (t0));
}

void BM_Decode (benchmark::State& state)
{
    const std::vector<uint8_t> in = mixedTraffic();
    std::vector<uint8_t> packets (in.size() * 4);
    Encoder e;
    e.out = packets.data();
    onMidiMsg (&e, in.data(), uint32_t (in.size()));
    // Drops the unwritten tail, so the reader sees only real packets.
    packets.resize (e.used);
    const double peer = memcpyMBps (in.size());
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // A new Capture rewinds pos and resets the parser; a reused one would have nothing left to
        // read after the first iteration.
        Capture c;
        c.data = packets.data();
        c.size = packets.size();
        readCapturePackets (&c);
        benchmark::DoNotOptimize (c.sum);
    }
    // Rated per byte of MIDI traffic, as the encoder is.
    report (state, in.size(), peer, since (t0));
}

} // namespace

BENCHMARK (BM_Encode)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Decode)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
