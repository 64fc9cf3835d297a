/*
 * Builds 80-byte records and puts them, with seeded garbage, into byte streams that can be cut
 * into chunks. A record starts as a full buffer of filler over which the fields are written at the
 * fixed offsets below. The cutters only split a finished stream, so joining their chunks with
 * concat gives back the input. Each random function seeds its own generator, so calls share no
 * state.
 */
#include "sim_faltrum/SimFaltrumPrivateData.h"

#include <algorithm>
#include <random>

namespace SimFaltrum
{
namespace
{
// Offsets of the record.
constexpr std::size_t counterAt = 1, selectorAt = 5, payloadAt = 6, filterAt = 54, masksAt = 62;
// Eight voices of six bytes fill 6 to 53, so the LFO payload ends right before the filter levels
// at 54. The input payload is shorter: controllers at 6 to 21, velocities at 22 to 29.
constexpr std::size_t lfoVoiceSize = 6, lfoTripleSize = 3, velocityAt = 16;

std::uint8_t byteOf (std::int8_t v) { return static_cast<std::uint8_t> (v); }
} // namespace

RealtimeRecord RealtimeRecord::lfoRecord()
{
    RealtimeRecord r;
    r.selector = 0;
    r.payload = Payload::lfo;
    return r;
}

RealtimeRecord RealtimeRecord::inputRecord()
{
    RealtimeRecord r;
    r.selector = 1;
    r.payload = Payload::input;
    return r;
}

Bytes RealtimeRecord::bytes() const
{
    // Filling first leaves the filler wherever no field is written: 66 to 79 in each record, also
    // 30 to 53 under the input payload and 6 to 53 without a payload.
    Bytes b (realtimeRecordSize, fill);
    b[0] = realtimeRecordMarker;
    // Most significant byte first: counter 0x01020304 becomes 01 02 03 04 at offsets 1 to 4.
    for (std::size_t i = 0; i < 4; ++i)
        b[counterAt + i] = static_cast<std::uint8_t> (counter >> (24 - 8 * i));
    b[selectorAt] = selector;
    if (payload == Payload::lfo)
    {
        for (std::size_t v = 0; v < 8; ++v)
            for (std::size_t k = 0; k < 2; ++k)
            {
                const auto at = payloadAt + v * lfoVoiceSize + k * lfoTripleSize;
                b[at] = byteOf (lfo[v][k].output);
                b[at + 1] = byteOf (lfo[v][k].destination);
                b[at + 2] = byteOf (lfo[v][k].amount);
            }
    }
    else if (payload == Payload::input)
    {
        for (std::size_t t = 0; t < 4; ++t)
        {
            const auto at = payloadAt + 4 * t;
            b[at] = controllers[t].pitchBend;
            b[at + 1] = controllers[t].modWheel;
            b[at + 2] = controllers[t].breath;
            b[at + 3] = controllers[t].aftertouch;
        }
        for (std::size_t v = 0; v < 8; ++v)
            b[payloadAt + velocityAt + v] = velocity[v];
    }
    for (std::size_t v = 0; v < 8; ++v)
        b[filterAt + v] = byteOf (filterLevel[v]);
    for (std::size_t t = 0; t < 4; ++t)
        b[masksAt + t] = voiceMask[t];
    return b;
}

Bytes garbage (std::size_t count, std::uint32_t seed)
{
    std::mt19937 random (seed);
    Bytes b (count);
    for (auto& x : b)
    {
        x = static_cast<std::uint8_t> (random());
        // A neighbouring value replaces the marker, so a search for a record start finds none in
        // here.
        if (x == realtimeRecordMarker)
            x = 0xE1;
    }
    return b;
}

Bytes stream (const std::vector<RealtimeRecord>& records)
{
    Bytes out;
    for (const auto& r : records)
    {
        const auto b = r.bytes();
        out.insert (out.end(), b.begin(), b.end());
    }
    return out;
}

Bytes concat (const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}

std::vector<Bytes> cutAt (const Bytes& bytes, const std::vector<std::size_t>& offsets)
{
    std::vector<Bytes> out;
    std::size_t from = 0;
    for (auto at : offsets)
    {
        at = std::min (at, bytes.size());
        // Only a descending offset is skipped; an equal one gives an empty chunk. Ten bytes cut at
        // 4, 4 and 2 become chunks of 4, 0 and 6 bytes.
        if (at < from)
            continue;
        out.emplace_back (bytes.begin() + (std::ptrdiff_t) from, bytes.begin() + (std::ptrdiff_t) at);
        from = at;
    }
    // The remainder is added even when empty, so an empty stream yields one empty chunk.
    out.emplace_back (bytes.begin() + (std::ptrdiff_t) from, bytes.end());
    return out;
}

std::vector<Bytes> cutRandomly (const Bytes& bytes, std::size_t maxChunk, std::uint32_t seed)
{
    std::mt19937 random (seed);
    std::vector<Bytes> out;
    std::size_t from = 0;
    while (from < bytes.size())
    {
        // The max keeps the modulo off zero, so maxChunk 0 acts as 1. Each pass takes at least one
        // byte, which ends the loop.
        const auto n = std::min<std::size_t> (1 + random() % std::max<std::size_t> (maxChunk, 1), bytes.size() - from);
        out.emplace_back (bytes.begin() + (std::ptrdiff_t) from, bytes.begin() + (std::ptrdiff_t) (from + n));
        from += n;
    }
    return out;
}

Bytes hostileStream (std::size_t size, std::uint32_t seed)
{
    std::mt19937 random (seed);
    Bytes out;
    while (out.size() < size)
    {
        switch (random() % 4)
        {
            case 0:
            {
                const auto g = garbage (random() % 200, random());
                out.insert (out.end(), g.begin(), g.end());
                break;
            }
            case 1:
            {
                // A record of random bytes, cut anywhere.
                Bytes b (realtimeRecordSize);
                for (auto& x : b)
                    x = static_cast<std::uint8_t> (random());
                b[0] = realtimeRecordMarker;
                b[selectorAt] = static_cast<std::uint8_t> (random() % 4);
                // Keeps 1 to 80 bytes: the marker survives each cut, but a piece below 6 bytes
                // loses its selector.
                out.insert (out.end(), b.begin(), b.begin() + (std::ptrdiff_t) (1 + random() % realtimeRecordSize));
                break;
            }
            default:
            {
                // A whole record of random bytes under a meaningful selector: every extreme value.
                Bytes b (realtimeRecordSize);
                for (auto& x : b)
                    x = static_cast<std::uint8_t> (random());
                b[0] = realtimeRecordMarker;
                b[selectorAt] = static_cast<std::uint8_t> (random() % 3);
                out.insert (out.end(), b.begin(), b.end());
                break;
            }
        }
    }
    // The last piece can overshoot the size, so the stream may end inside a record.
    out.resize (size);
    return out;
}
} // namespace SimFaltrum
