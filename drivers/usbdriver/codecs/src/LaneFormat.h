#pragma once
// Helpers shared by the three codec sets. Everything here has internal linkage: the scalar and
// integer-register sets are compiled for general-purpose registers only, and an inline function
// merged across translation units could otherwise bring vector code into them.
#include "codecs/DmaCodecTable.h"

#include <cstdint>
#include <cstring>

namespace
{

inline uint32_t load32 (const uint8_t* p)
{
    uint32_t v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void store32 (uint8_t* p, uint32_t v) { std::memcpy (p, &v, sizeof v); }

inline uint64_t load64 (const uint8_t* p)
{
    uint64_t v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void store64 (uint8_t* p, uint64_t v) { std::memcpy (p, &v, sizeof v); }

/// Byte offset of frame f in an encoder's output: 48-byte frames, and in the interrupt layout a
/// 2-byte gap before frame 9 and another before frame 19.
template <DmaLayout layout>
constexpr size_t encodedFrameOffset (int f)
{
    return 48u * size_t (f) + (layout == DmaLayout::interrupt ? (f >= 9 ? 2u : 0u) + (f >= 19 ? 2u : 0u) : 0u);
}

template <DmaLayout layout>
constexpr int encoderFrames()
{
    return layout == DmaLayout::bulk ? 10 : 20;
}

/// Silence for an encoder call without source: the frame bytes of its layout, never the gaps.
template <DmaLayout layout>
inline void clearEncodedFrames (uint8_t* out)
{
    if (layout == DmaLayout::bulk)
    {
        std::memset (out, 0, kDmaBulkEncodeBytes);
    }
    else
    {
        std::memset (out, 0, kDmaInterruptGap0);
        std::memset (out + kDmaInterruptGap0 + 2, 0, kDmaInterruptGap1 - kDmaInterruptGap0 - 2);
        std::memset (out + kDmaInterruptGap1 + 2, 0, kDmaInterruptEncodeBytes - kDmaInterruptGap1 - 2);
    }
}

/// The samples one frame puts on the eight lanes of each half. Lanes an entry does not fill are 0.
struct LaneSamples
{
    uint32_t a[8];
    uint32_t b[8];
};

/// Fills the lanes of one frame from the host frame s and moves the carry on for the lane-4
/// entries: lane 4 of half A takes the carry, lane 4 of half B the even channel of the repeated
/// pair, and the pair's odd channel becomes the next carry.
template <int kChannels, DmaLane4 kLane4, int kPair>
inline void gatherLanes (const uint8_t* s, uint32_t& carry, LaneSamples& lanes)
{
    for (int k = 0; k < 8; ++k)
    {
        lanes.a[k] = 0;
        lanes.b[k] = 0;
    }
    if (kLane4 == DmaLane4::plain)
    {
        for (int k = 0; k < kChannels / 2; ++k)
        {
            lanes.a[k] = load32 (s + 8 * k);
            lanes.b[k] = load32 (s + 8 * k + 4);
        }
        return;
    }
    for (int k = 0; k < 4; ++k)
    {
        lanes.a[k] = load32 (s + 8 * k);
        lanes.b[k] = load32 (s + 8 * k + 4);
    }
    constexpr int evenChannel = kLane4 == DmaLane4::mirror ? 2 * kPair : 8;
    lanes.a[4] = carry;
    lanes.b[4] = load32 (s + 4 * evenChannel);
    carry = load32 (s + 4 * (evenChannel + 1));
}

template <int kChannels, DmaLane4 kLane4>
constexpr int filledLanes()
{
    return kLane4 == DmaLane4::plain ? kChannels / 2 : 5;
}

/// Common checks of every lane decoder: returns false when nothing is to be decoded (no record or
/// no destination); writes silence and returns false when the source is missing.
inline bool decoderCallReady (DmaCodecCall* call, size_t outBytes)
{
    if (call == nullptr || call->destination == nullptr)
        return false;
    if (call->source == nullptr)
    {
        std::memset (call->destination, 0, outBytes);
        return false;
    }
    return true;
}

/// Common checks of every lane encoder, the same way. A missing carry reads as 0 and is not written.
template <DmaLayout layout>
inline bool encoderCallReady (DmaCodecCall* call)
{
    if (call == nullptr || call->destination == nullptr)
        return false;
    if (call->source == nullptr)
    {
        clearEncodedFrames<layout> (static_cast<uint8_t*> (call->destination));
        return false;
    }
    return true;
}

inline uint32_t loadCarry (const DmaCodecCall* call) { return call->carry != nullptr ? uint32_t (*call->carry) : 0u; }

inline void storeCarry (DmaCodecCall* call, uint32_t value)
{
    if (call->carry != nullptr)
        *call->carry = int32_t (value);
}

} // namespace
