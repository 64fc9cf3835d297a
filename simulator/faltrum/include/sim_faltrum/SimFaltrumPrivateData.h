#pragma once

// The private data the simulated FM synthesizer sends beside its audio: 80-byte records written byte
// by byte at the offsets of the record layout, streams of them with garbage between, and cuts of a
// stream into the chunks of audio blocks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace SimFaltrum
{
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t realtimeRecordSize = 80;
constexpr std::uint8_t realtimeRecordMarker = 0xE0;

/** One record. The payload written is the LFO or the input one by `payload`, independent of the
    selector byte, so a record can carry one payload under another selector. */
struct RealtimeRecord
{
    enum class Payload
    {
        none,
        lfo,
        input,
    };

    struct Lfo
    {
        std::int8_t output = 0, destination = 0, amount = 0;
    };
    struct Controllers
    {
        std::uint8_t pitchBend = 64, modWheel = 0, breath = 0, aftertouch = 0;
    };

    std::uint32_t counter = 0;
    std::uint8_t selector = 2;
    Payload payload = Payload::none;
    std::array<std::array<Lfo, 2>, 8> lfo {}; // [voice][LFO 1, LFO 2]
    std::array<Controllers, 4> controllers {};
    std::array<std::uint8_t, 8> velocity {};
    std::array<std::int8_t, 8> filterLevel {};
    std::array<std::uint8_t, 4> voiceMask {}; // synth tracks 1 to 4
    std::uint8_t fill = 0;                    // the bytes no field covers

    static RealtimeRecord lfoRecord();   // selector 0
    static RealtimeRecord inputRecord(); // selector 1

    Bytes bytes() const;
};

/** Bytes none of which is a marker. */
Bytes garbage (std::size_t count, std::uint32_t seed);

/** The records one after another. */
Bytes stream (const std::vector<RealtimeRecord>& records);

Bytes concat (const std::vector<Bytes>& parts);

/** The stream cut before each offset (ascending; offsets past the end are ignored). */
std::vector<Bytes> cutAt (const Bytes& bytes, const std::vector<std::size_t>& offsets);

/** The stream cut into chunks of 1 to maxChunk bytes, lengths from the seed. */
std::vector<Bytes> cutRandomly (const Bytes& bytes, std::size_t maxChunk, std::uint32_t seed);

/** Any bytes: records with random fields, cut records and garbage, from the seed. */
Bytes hostileStream (std::size_t size, std::uint32_t seed);
} // namespace SimFaltrum
