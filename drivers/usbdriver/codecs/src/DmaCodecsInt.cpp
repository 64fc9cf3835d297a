// The integer-register set: general-purpose registers only (this file is built without vector
// code), so it needs no processor-state hooks. Eight plane words of a half form an 8x8 bit matrix
// (word index by lane); one bit-matrix transpose turns it into eight lane bytes, and back.
#include "codecs/DmaCodecs.h"

#include "LaneFormat.h"

namespace
{

/// Transposes the 8x8 bit matrix whose row i is byte i: bit 8i + j and bit 8j + i change places.
inline uint64_t transpose8x8 (uint64_t x)
{
    uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    return x;
}

/// From eight plane bytes (plane 0 in byte 0) to eight lane bytes: byte k holds lane k's bits,
/// plane 0 in bit 7.
inline uint64_t planesToLanes (uint64_t planes) { return transpose8x8 (__builtin_bswap64 (planes)); }

/// The inverse: from lane bytes (lane k in byte k, the first plane in bit 7) to plane bytes.
inline uint64_t lanesToPlanes (uint64_t lanes) { return __builtin_bswap64 (transpose8x8 (lanes)); }

/// Bytes 0, 2, 4, 6 of x packed into bits 0..31.
inline uint64_t evenBytes (uint64_t x)
{
    x &= 0x00FF00FF00FF00FFull;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
    return (x | (x >> 16)) & 0xFFFFFFFFull;
}

template <int kLanes, int kWordBytes>
int32_t laneDecodeInt (DmaCodecCall* call)
{
    constexpr int channels = 2 * kLanes;
    constexpr int frames = kWordBytes == 1 ? 8 : 4;
    constexpr int32_t count = channels * frames;
    constexpr size_t halfBytes = 32 * kWordBytes;
    if (!decoderCallReady (call, count * sizeof (int32_t)))
        return count;

    const auto* in = static_cast<const uint8_t*> (call->source);
    auto* out = static_cast<uint8_t*> (call->destination);
    for (int f = 0; f < frames; ++f)
    {
        for (int h = 0; h < 2; ++h)
        {
            const uint8_t* half = in + (2 * f + h) * halfBytes;
            // lanes[w][g]: lane bytes of sample byte 3 - g, for lanes 0..7 (w 0) and 8..15 (w 1)
            uint64_t lanes[2][3];
            for (int g = 0; g < 3; ++g)
            {
                if (kWordBytes == 1)
                {
                    lanes[0][g] = planesToLanes (load64 (half + 8 * g));
                    lanes[1][g] = 0;
                }
                else
                {
                    const uint64_t w0 = load64 (half + 16 * g);
                    const uint64_t w1 = load64 (half + 16 * g + 8);
                    lanes[0][g] = planesToLanes (evenBytes (w0) | (evenBytes (w1) << 32));
                    lanes[1][g] = planesToLanes (evenBytes (w0 >> 8) | (evenBytes (w1 >> 8) << 32));
                }
            }
            uint8_t* frame = out + 4 * f * channels;
            for (int k = 0; k < kLanes; ++k)
            {
                const int w = k >> 3;
                const int shift = 8 * (k & 7);
                const uint32_t sample = uint32_t ((lanes[w][0] >> shift) & 0xFF) << 24 | uint32_t ((lanes[w][1] >> shift) & 0xFF) << 16 |
                                        uint32_t ((lanes[w][2] >> shift) & 0xFF) << 8;
                store32 (frame + 4 * (2 * k + h), sample);
            }
        }
    }
    return count;
}

/// Lane bytes of sample byte `byteIndex` (3: bits 31..24) of up to eight lane samples.
template <int kLanesUsed>
inline uint64_t laneBytes (const uint32_t* samples, int byteIndex)
{
    uint64_t y = 0;
    for (int k = 0; k < kLanesUsed; ++k)
        y |= uint64_t ((samples[k] >> (8 * byteIndex)) & 0xFF) << (8 * k);
    return y;
}

template <int kChannels, DmaLayout kLayout, DmaLane4 kLane4 = DmaLane4::plain, int kPair = 0>
uint32_t laneEncodeInt (DmaCodecCall* call)
{
    constexpr int frames = encoderFrames<kLayout>();
    constexpr uint32_t count = uint32_t (frames * kChannels * 4);
    constexpr int lanesUsed = filledLanes<kChannels, kLane4>();
    if (!encoderCallReady<kLayout> (call))
        return count;

    const auto* in = static_cast<const uint8_t*> (call->source);
    auto* out = static_cast<uint8_t*> (call->destination);
    uint32_t carry = loadCarry (call);
    for (int f = 0; f < frames; ++f)
    {
        LaneSamples lanes;
        gatherLanes<kChannels, kLane4, kPair> (in + 4 * f * kChannels, carry, lanes);
        uint8_t* frame = out + encodedFrameOffset<kLayout> (f);
        for (int g = 0; g < 3; ++g)
        {
            store64 (frame + 8 * g, lanesToPlanes (laneBytes<lanesUsed> (lanes.a, 3 - g)));
            store64 (frame + 24 + 8 * g, lanesToPlanes (laneBytes<lanesUsed> (lanes.b, 3 - g)));
        }
    }
    if (kLane4 != DmaLane4::plain)
        storeCarry (call, carry);
    return count;
}

using L4 = DmaLane4;
constexpr DmaLayout kBulk = DmaLayout::bulk;
constexpr DmaLayout kIrq = DmaLayout::interrupt;

} // namespace

int32_t dmaDecode16To02At32BitInt (DmaCodecCall* call) { return laneDecodeInt<1, 1> (call); }
int32_t dmaDecode16To04At32BitInt (DmaCodecCall* call) { return laneDecodeInt<2, 1> (call); }
int32_t dmaDecode16To06At32BitInt (DmaCodecCall* call) { return laneDecodeInt<3, 1> (call); }
int32_t dmaDecode16To08At32BitInt (DmaCodecCall* call) { return laneDecodeInt<4, 1> (call); }
int32_t dmaDecode16To10At32BitInt (DmaCodecCall* call) { return laneDecodeInt<5, 1> (call); }
int32_t dmaDecode16To12At32BitInt (DmaCodecCall* call) { return laneDecodeInt<6, 1> (call); }
int32_t dmaDecode16To14At32BitInt (DmaCodecCall* call) { return laneDecodeInt<7, 1> (call); }
int32_t dmaDecode16To16At32BitInt (DmaCodecCall* call) { return laneDecodeInt<8, 1> (call); }
int32_t dmaDecode32To18At32BitInt (DmaCodecCall* call) { return laneDecodeInt<9, 2> (call); }
int32_t dmaDecode32To20At32BitInt (DmaCodecCall* call) { return laneDecodeInt<10, 2> (call); }
int32_t dmaDecode32To22At32BitInt (DmaCodecCall* call) { return laneDecodeInt<11, 2> (call); }
int32_t dmaDecode32To24At32BitInt (DmaCodecCall* call) { return laneDecodeInt<12, 2> (call); }
int32_t dmaDecode32To26At32BitInt (DmaCodecCall* call) { return laneDecodeInt<13, 2> (call); }
int32_t dmaDecode32To28At32BitInt (DmaCodecCall* call) { return laneDecodeInt<14, 2> (call); }
int32_t dmaDecode32To30At32BitInt (DmaCodecCall* call) { return laneDecodeInt<15, 2> (call); }
int32_t dmaDecode32To32At32BitInt (DmaCodecCall* call) { return laneDecodeInt<16, 2> (call); }

uint32_t dmaEncode02To16At32BitInt (DmaCodecCall* call) { return laneEncodeInt<2, kBulk> (call); }
uint32_t dmaEncode04To16At32BitInt (DmaCodecCall* call) { return laneEncodeInt<4, kBulk> (call); }
uint32_t dmaEncode06To16At32BitInt (DmaCodecCall* call) { return laneEncodeInt<6, kBulk> (call); }
uint32_t dmaEncode08To16At32BitInt (DmaCodecCall* call) { return laneEncodeInt<8, kBulk> (call); }
uint32_t dmaEncode06To16At32BitInterruptInt (DmaCodecCall* call) { return laneEncodeInt<6, kIrq> (call); }
uint32_t dmaEncode08To16At32BitInterruptInt (DmaCodecCall* call) { return laneEncodeInt<8, kIrq> (call); }
uint32_t dmaEncode08To16At32BitMirror0Int (DmaCodecCall* call) { return laneEncodeInt<8, kBulk, L4::mirror, 0> (call); }
uint32_t dmaEncode08To16At32BitMirror1Int (DmaCodecCall* call) { return laneEncodeInt<8, kBulk, L4::mirror, 1> (call); }
uint32_t dmaEncode08To16At32BitMirror2Int (DmaCodecCall* call) { return laneEncodeInt<8, kBulk, L4::mirror, 2> (call); }
uint32_t dmaEncode08To16At32BitMirror3Int (DmaCodecCall* call) { return laneEncodeInt<8, kBulk, L4::mirror, 3> (call); }
uint32_t dmaEncode10To16At32BitShiftedInt (DmaCodecCall* call) { return laneEncodeInt<10, kBulk, L4::shifted> (call); }
