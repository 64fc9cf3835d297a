// The SSE2 set. Plane bytes are placed so that the most significant plane lands in the highest
// byte of a register; a left shift brings the wanted lane bit of every byte to bit 7 and one
// move-byte-mask gathers sixteen plane bits at once. Runs only between dmaSaveHook and dmaRestoreHook.
#include "codecs/DmaCodecs.h"

#include "LaneFormat.h"

#include <emmintrin.h>

namespace {

/// Two 8-byte plane groups in one register: `high` in bytes 8..15, `low` in bytes 0..7, each
/// byte-reversed so that the group's first plane is its highest byte.
inline __m128i planeGroups(const uint8_t* high, const uint8_t* low)
{
    return _mm_set_epi64x(int64_t(__builtin_bswap64(load64(high))), int64_t(__builtin_bswap64(load64(low))));
}

inline __m128i planeGroup(const uint8_t* high)
{
    return _mm_set_epi64x(int64_t(__builtin_bswap64(load64(high))), 0);
}

/// Sixteen 16-bit words in reverse order: word i of the result is word 7 - i of v.
inline __m128i reverseWords(__m128i v)
{
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
}

inline uint32_t gatherSample(__m128i a, __m128i b)
{
    // a: planes 0..15 (sample bits 31..16); b: planes 16..23 in its high byte (bits 15..8)
    return (uint32_t(_mm_movemask_epi8(a)) << 16) | (uint32_t(_mm_movemask_epi8(b)) & 0xFF00u);
}

template <int kLanes>
int32_t laneDecode16Sse2(DmaCodecCall* call)
{
    constexpr int channels = 2 * kLanes;
    constexpr int32_t count = channels * 8;
    if (!decoderCallReady(call, count * sizeof(int32_t)))
        return count;

    const auto* in = static_cast<const uint8_t*>(call->source);
    auto* out = static_cast<uint8_t*>(call->destination);
    for (int f = 0; f < 8; ++f)
    {
        alignas(16) uint32_t samples[16];
        for (int h = 0; h < 2; ++h)
        {
            const uint8_t* half = in + 64 * f + 32 * h;
            __m128i a = planeGroups(half, half + 8);
            __m128i b = planeGroup(half + 16);
            // highest lane first: its bit needs 7 - (kLanes - 1) shifts, each lower lane one more
            a = _mm_slli_epi64(a, 8 - kLanes);
            b = _mm_slli_epi64(b, 8 - kLanes);
            for (int k = kLanes - 1; k >= 0; --k)
            {
                samples[2 * k + h] = gatherSample(a, b);
                a = _mm_slli_epi64(a, 1);
                b = _mm_slli_epi64(b, 1);
            }
        }
        std::memcpy(out + 4 * f * channels, samples, 4 * channels);
    }
    return count;
}

template <int kLanes>
int32_t laneDecode32Sse2(DmaCodecCall* call)
{
    constexpr int channels = 2 * kLanes;
    constexpr int32_t count = channels * 4;
    if (!decoderCallReady(call, count * sizeof(int32_t)))
        return count;

    const auto* in = static_cast<const uint8_t*>(call->source);
    auto* out = static_cast<uint8_t*>(call->destination);
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    const __m128i zero = _mm_setzero_si128();
    for (int f = 0; f < 4; ++f)
    {
        alignas(16) uint32_t samples[32];
        for (int h = 0; h < 2; ++h)
        {
            const uint8_t* half = in + 128 * f + 64 * h;
            const __m128i u0 = reverseWords(_mm_loadu_si128(reinterpret_cast<const __m128i*>(half)));
            const __m128i u1 = reverseWords(_mm_loadu_si128(reinterpret_cast<const __m128i*>(half + 16)));
            const __m128i u2 = reverseWords(_mm_loadu_si128(reinterpret_cast<const __m128i*>(half + 32)));
            // first byte of each unit (lanes 0..7) and second byte (lanes 8..15), planes 0..15 in
            // bytes 15..0 of a and planes 16..23 in bytes 15..8 of b
            __m128i aLow = _mm_packus_epi16(_mm_and_si128(u1, lowBytes), _mm_and_si128(u0, lowBytes));
            __m128i aHigh = _mm_packus_epi16(_mm_srli_epi16(u1, 8), _mm_srli_epi16(u0, 8));
            __m128i bLow = _mm_packus_epi16(zero, _mm_and_si128(u2, lowBytes));
            __m128i bHigh = _mm_packus_epi16(zero, _mm_srli_epi16(u2, 8));
            for (int k = 7; k >= 0; --k)
            {
                if (k < kLanes)
                    samples[2 * k + h] = gatherSample(aLow, bLow);
                if (8 + k < kLanes)
                    samples[2 * (8 + k) + h] = gatherSample(aHigh, bHigh);
                aLow = _mm_slli_epi64(aLow, 1);
                bLow = _mm_slli_epi64(bLow, 1);
                aHigh = _mm_slli_epi64(aHigh, 1);
                bHigh = _mm_slli_epi64(bHigh, 1);
            }
        }
        std::memcpy(out + 4 * f * channels, samples, 4 * channels);
    }
    return count;
}

/// One byte of every lane sample as eight 16-bit values: (sample >> shift) & 0xFF.
inline __m128i sampleBytes(__m128i lanes0to3, __m128i lanes4to7, int shift)
{
    const __m128i mask = _mm_set1_epi32(0xFF);
    const __m128i count = _mm_cvtsi32_si128(shift);
    return _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(lanes0to3, count), mask),
                           _mm_and_si128(_mm_srl_epi32(lanes4to7, count), mask));
}

template <int kChannels, DmaLayout kLayout, DmaLane4 kLane4 = DmaLane4::plain, int kPair = 0>
uint32_t laneEncodeSse2(DmaCodecCall* call)
{
    constexpr int frames = encoderFrames<kLayout>();
    constexpr uint32_t count = uint32_t(frames * kChannels * 4);
    if (!encoderCallReady<kLayout>(call))
        return count;

    const auto* in = static_cast<const uint8_t*>(call->source);
    auto* out = static_cast<uint8_t*>(call->destination);
    uint32_t carry = loadCarry(call);
    for (int f = 0; f < frames; ++f)
    {
        LaneSamples lanes;
        gatherLanes<kChannels, kLane4, kPair>(in + 4 * f * kChannels, carry, lanes);
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.a));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.a + 4));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.b));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.b + 4));
        // six groups in frame order: A byte 3, A byte 2, A byte 1, B byte 3, B byte 2, B byte 1
        const __m128i a3 = sampleBytes(a0, a1, 24);
        const __m128i a2 = sampleBytes(a0, a1, 16);
        const __m128i a1b = sampleBytes(a0, a1, 8);
        const __m128i b3 = sampleBytes(b0, b1, 24);
        const __m128i b2 = sampleBytes(b0, b1, 16);
        const __m128i b1b = sampleBytes(b0, b1, 8);
        __m128i r0 = _mm_packus_epi16(a3, a2);
        __m128i r1 = _mm_packus_epi16(a1b, b3);
        __m128i r2 = _mm_packus_epi16(b2, b1b);
        uint64_t groups[6] = {};
        for (int r = 0; r < 8; ++r)
        {
            const uint32_t m0 = uint32_t(_mm_movemask_epi8(r0));
            const uint32_t m1 = uint32_t(_mm_movemask_epi8(r1));
            const uint32_t m2 = uint32_t(_mm_movemask_epi8(r2));
            const int shift = 8 * r; // plane r of a group is its byte r, stored little-endian
            groups[0] |= uint64_t(m0 & 0xFF) << shift;
            groups[1] |= uint64_t(m0 >> 8) << shift;
            groups[2] |= uint64_t(m1 & 0xFF) << shift;
            groups[3] |= uint64_t(m1 >> 8) << shift;
            groups[4] |= uint64_t(m2 & 0xFF) << shift;
            groups[5] |= uint64_t(m2 >> 8) << shift;
            r0 = _mm_slli_epi32(r0, 1);
            r1 = _mm_slli_epi32(r1, 1);
            r2 = _mm_slli_epi32(r2, 1);
        }
        std::memcpy(out + encodedFrameOffset<kLayout>(f), groups, sizeof groups);
    }
    if (kLane4 != DmaLane4::plain)
        storeCarry(call, carry);
    return count;
}

using L4 = DmaLane4;
constexpr DmaLayout kBulk = DmaLayout::bulk;
constexpr DmaLayout kIrq = DmaLayout::interrupt;

} // namespace

int32_t dmaDecode16To02At32BitSse2(DmaCodecCall* call) { return laneDecode16Sse2<1>(call); }
int32_t dmaDecode16To04At32BitSse2(DmaCodecCall* call) { return laneDecode16Sse2<2>(call); }
int32_t dmaDecode16To06At32BitSse2(DmaCodecCall* call) { return laneDecode16Sse2<3>(call); }
int32_t dmaDecode16To08At32BitSse2(DmaCodecCall* call) { return laneDecode16Sse2<4>(call); }
int32_t dmaDecode16To10At32BitSse2(DmaCodecCall* call) { return laneDecode16Sse2<5>(call); }
int32_t dmaDecode16To12At32BitSse2(DmaCodecCall* call) { return laneDecode16Sse2<6>(call); }
int32_t dmaDecode16To14At32BitSse2(DmaCodecCall* call) { return laneDecode16Sse2<7>(call); }
int32_t dmaDecode16To16At32BitSse2(DmaCodecCall* call) { return laneDecode16Sse2<8>(call); }
int32_t dmaDecode32To18At32BitSse2(DmaCodecCall* call) { return laneDecode32Sse2<9>(call); }
int32_t dmaDecode32To20At32BitSse2(DmaCodecCall* call) { return laneDecode32Sse2<10>(call); }
int32_t dmaDecode32To22At32BitSse2(DmaCodecCall* call) { return laneDecode32Sse2<11>(call); }
int32_t dmaDecode32To24At32BitSse2(DmaCodecCall* call) { return laneDecode32Sse2<12>(call); }
int32_t dmaDecode32To26At32BitSse2(DmaCodecCall* call) { return laneDecode32Sse2<13>(call); }
int32_t dmaDecode32To28At32BitSse2(DmaCodecCall* call) { return laneDecode32Sse2<14>(call); }
int32_t dmaDecode32To30At32BitSse2(DmaCodecCall* call) { return laneDecode32Sse2<15>(call); }
int32_t dmaDecode32To32At32BitSse2(DmaCodecCall* call) { return laneDecode32Sse2<16>(call); }

uint32_t dmaEncode02To16At32BitSse2(DmaCodecCall* call) { return laneEncodeSse2<2, kBulk>(call); }
uint32_t dmaEncode04To16At32BitSse2(DmaCodecCall* call) { return laneEncodeSse2<4, kBulk>(call); }
uint32_t dmaEncode06To16At32BitSse2(DmaCodecCall* call) { return laneEncodeSse2<6, kBulk>(call); }
uint32_t dmaEncode08To16At32BitSse2(DmaCodecCall* call) { return laneEncodeSse2<8, kBulk>(call); }
uint32_t dmaEncode06To16At32BitInterruptSse2(DmaCodecCall* call) { return laneEncodeSse2<6, kIrq>(call); }
uint32_t dmaEncode08To16At32BitInterruptSse2(DmaCodecCall* call) { return laneEncodeSse2<8, kIrq>(call); }
uint32_t dmaEncode10To16At32BitInterruptSse2(DmaCodecCall* call) { return laneEncodeSse2<10, kIrq>(call); }
uint32_t dmaEncode16To16At32BitInterruptSse2(DmaCodecCall* call) { return laneEncodeSse2<16, kIrq>(call); }
uint32_t dmaEncode10To16At32BitSse2(DmaCodecCall* call) { return laneEncodeSse2<10, kBulk>(call); }
uint32_t dmaEncode12To16At32BitSse2(DmaCodecCall* call) { return laneEncodeSse2<12, kBulk>(call); }
uint32_t dmaEncode14To16At32BitSse2(DmaCodecCall* call) { return laneEncodeSse2<14, kBulk>(call); }
uint32_t dmaEncode16To16At32BitSse2(DmaCodecCall* call) { return laneEncodeSse2<16, kBulk>(call); }
uint32_t dmaEncode08To16At32BitMirror0Sse2(DmaCodecCall* call) { return laneEncodeSse2<8, kBulk, L4::mirror, 0>(call); }
uint32_t dmaEncode08To16At32BitMirror1Sse2(DmaCodecCall* call) { return laneEncodeSse2<8, kBulk, L4::mirror, 1>(call); }
uint32_t dmaEncode08To16At32BitMirror2Sse2(DmaCodecCall* call) { return laneEncodeSse2<8, kBulk, L4::mirror, 2>(call); }
uint32_t dmaEncode08To16At32BitMirror3Sse2(DmaCodecCall* call) { return laneEncodeSse2<8, kBulk, L4::mirror, 3>(call); }
uint32_t dmaEncode10To16At32BitShiftedSse2(DmaCodecCall* call) { return laneEncodeSse2<10, kBulk, L4::shifted>(call); }
uint32_t dmaEncode10To16At32BitShiftedInterruptSse2(DmaCodecCall* call) { return laneEncodeSse2<10, kIrq, L4::shifted>(call); }
