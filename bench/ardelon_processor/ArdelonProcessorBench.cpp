// The audio thread's bus processing of 256-frame stereo blocks (trim alone, trim and mid/side
// encoding, decoding) beside FloatVectorOperations::multiply of the same samples, and one decoder
// pass over 8192 bytes of private-data records beside memcpy of those bytes. The counter "ratio" is
// the peer's time over ours: 1 is as fast as the peer.
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"
#include "plugin_base/Ardelon/ArdelonPrivateData.h"

#include "bench_ratio/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace
{
constexpr int frames = 256;
constexpr int peerRuns = 100000;

using tlbench::runAgainst;

juce::AudioBuffer<float> block()
{
    juce::AudioBuffer<float> b (2, frames);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < frames; ++i)
            b.setSample (ch, i, 0.001f * (float) (i + ch));
    return b;
}

/** The peer: one vector multiply per channel, as the trim alone does. */
void multiplyPeer (juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::multiply (b.getWritePointer (ch), 1.0f, frames);
}

void BM_Trim (benchmark::State& state)
{
    auto ours = block(), theirs = block();
    runAgainst (
        state, peerRuns, [&] { Ardelon::ArdelonAudioProcessor::encodeBus (ours, 1.0f, false); }, [&] { multiplyPeer (theirs); });
}

void BM_TrimAndEncodeMidSide (benchmark::State& state)
{
    auto ours = block(), theirs = block();
    runAgainst (
        state, peerRuns, [&] { Ardelon::ArdelonAudioProcessor::encodeBus (ours, 1.0f, true); }, [&] { multiplyPeer (theirs); });
}

void BM_DecodeMidSide (benchmark::State& state)
{
    auto ours = block(), theirs = block();
    runAgainst (
        state, peerRuns, [&] { Ardelon::ArdelonAudioProcessor::decodeBus (ours, true); }, [&] { multiplyPeer (theirs); });
}

std::vector<uint8_t> records()
{
    std::vector<uint8_t> bytes (8192, 0);
    for (size_t at = 0; at + Ardelon::privateDataRecordSize <= bytes.size(); at += Ardelon::privateDataRecordSize)
    {
        bytes[at] = Ardelon::privateDataStartMarker;
        bytes[at + 8] = (uint8_t) at;
        bytes[at + 26] = 5;
        bytes[at + 27] = 0x10;
        bytes[at + 79] = Ardelon::privateDataEndMarker;
    }
    return bytes;
}

void BM_DecoderPass (benchmark::State& state)
{
    const auto bytes = records();
    std::vector<uint8_t> copy (bytes.size());
    Ardelon::PrivateDataValues values;
    Ardelon::PrivateDataAssembler assembler;
    uint32_t counter = 0;
    const Ardelon::PrivateDataAssembler::RecordHandler handler = [&] (const uint8_t* wire)
    {
        Ardelon::PrivateDataRecord r;
        Ardelon::byteSwapPrivateDataRecord (wire, r);
        Ardelon::decodePrivateDataRecord (r, values, nullptr, 1.0f, counter);
    };
    runAgainst (
        state, peerRuns,
        [&]
        {
            assembler.reset();
            assembler.feed (bytes.data(), (int) bytes.size(), handler);
        },
        [&] { std::memcpy (copy.data(), bytes.data(), bytes.size()); });
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) bytes.size());
}

BENCHMARK (BM_Trim);
BENCHMARK (BM_TrimAndEncodeMidSide);
BENCHMARK (BM_DecodeMidSide);
BENCHMARK (BM_DecoderPass);
} // namespace

BENCHMARK_MAIN();
