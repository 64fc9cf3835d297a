// The SSE2 set. Plane bytes are placed so that the most significant plane lands in the highest
// byte of a register; a left shift brings the wanted lane bit of every byte to bit 7 and one
// move-byte-mask gathers sixteen plane bits at once. Runs only between dmaSaveHook and dmaRestoreHook.
#include "codecs/DmaCodecs.h"

#include "LaneFormat.h"

#include <emmintrin.h>

namespace
{

/// Two 8-byte plane groups in one register: `high` in bytes 8..15, `low` in bytes 0..7, each
/// byte-reversed so that the group's first plane is its highest byte.
inline __m128i planeGroups (const uint8_t* high, const uint8_t* low)
{
    return _mm_set_epi64x (int64_t (__builtin_bswap64 (load64 (high))), int64_t (__builtin_bswap64 (load64 (low))));
}

inline __m128i planeGroup (const uint8_t* high) { return _mm_set_epi64x (int64_t (__builtin_bswap64 (load64 (high))), 0); }

/// Eight 16-bit words in reverse order: word i of the result is word 7 - i of v.
inline __m128i reverseWords (__m128i v)
{
    v = _mm_shufflelo_epi16 (v, _MM_SHUFFLE (0, 1, 2, 3));
    v = _mm_shufflehi_epi16 (v, _MM_SHUFFLE (0, 1, 2, 3));
    return _mm_shuffle_epi32 (v, _MM_SHUFFLE (1, 0, 3, 2));
}

inline uint32_t gatherSample (__m128i a, __m128i b)
{
    // a: planes 0..15 (sample bits 31..16); b: planes 16..23 in its high byte (bits 15..8)
    return (uint32_t (_mm_movemask_epi8 (a)) << 16) | (uint32_t (_mm_movemask_epi8 (b)) & 0xFF00u);
}

template <int kLanes>
int32_t laneDecode16Sse2 (DmaCodecCall* call)
{
    constexpr int channels = 2 * kLanes;
    constexpr int32_t count = channels * 8;
    if (!decoderCallReady (call, count * sizeof (int32_t)))
        return count;

    const auto* in = static_cast<const uint8_t*> (call->source);
    auto* out = static_cast<uint8_t*> (call->destination);
    for (int f = 0; f < 8; ++f)
    {
        uint8_t* frame = out + 4 * f * channels;
        for (int h = 0; h < 2; ++h)
        {
            const uint8_t* half = in + 64 * f + 32 * h;
            __m128i a = planeGroups (half, half + 8);
            __m128i b = planeGroup (half + 16);
            // highest lane first: its bit needs 7 - (kLanes - 1) shifts, each lower lane one more
            a = _mm_slli_epi64 (a, 8 - kLanes);
            b = _mm_slli_epi64 (b, 8 - kLanes);
#pragma GCC unroll 16
            for (int k = kLanes - 1; k >= 0; --k)
            {
                store32 (frame + 4 * (2 * k + h), gatherSample (a, b));
                a = _mm_slli_epi64 (a, 1);
                b = _mm_slli_epi64 (b, 1);
            }
        }
    }
    return count;
}

template <int kLanes>
int32_t laneDecode32Sse2 (DmaCodecCall* call)
{
    constexpr int channels = 2 * kLanes;
    constexpr int32_t count = channels * 4;
    if (!decoderCallReady (call, count * sizeof (int32_t)))
        return count;

    const auto* in = static_cast<const uint8_t*> (call->source);
    auto* out = static_cast<uint8_t*> (call->destination);
    const __m128i lowBytes = _mm_set1_epi16 (0x00FF);
    const __m128i zero = _mm_setzero_si128();
    for (int f = 0; f < 4; ++f)
    {
        uint8_t* frame = out + 4 * f * channels;
        for (int h = 0; h < 2; ++h)
        {
            const uint8_t* half = in + 128 * f + 64 * h;
            const __m128i u0 = reverseWords (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (half)));
            const __m128i u1 = reverseWords (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (half + 16)));
            const __m128i u2 = reverseWords (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (half + 32)));
            // first byte of each unit (lanes 0..7) and second byte (lanes 8..15), planes 0..15 in
            // bytes 15..0 of a and planes 16..23 in bytes 15..8 of b
            __m128i aLow = _mm_packus_epi16 (_mm_and_si128 (u1, lowBytes), _mm_and_si128 (u0, lowBytes));
            __m128i aHigh = _mm_packus_epi16 (_mm_srli_epi16 (u1, 8), _mm_srli_epi16 (u0, 8));
            __m128i bLow = _mm_packus_epi16 (zero, _mm_and_si128 (u2, lowBytes));
            __m128i bHigh = _mm_packus_epi16 (zero, _mm_srli_epi16 (u2, 8));
#pragma GCC unroll 8
            for (int k = 7; k >= 0; --k)
            {
                if (k < kLanes)
                    store32 (frame + 4 * (2 * k + h), gatherSample (aLow, bLow));
                if (8 + k < kLanes)
                    store32 (frame + 4 * (2 * (8 + k) + h), gatherSample (aHigh, bHigh));
                aLow = _mm_slli_epi64 (aLow, 1);
                bLow = _mm_slli_epi64 (bLow, 1);
                aHigh = _mm_slli_epi64 (aHigh, 1);
                bHigh = _mm_slli_epi64 (bHigh, 1);
            }
        }
    }
    return count;
}

/// kCount consecutive samples (an even number up to 8) in two registers, zero-padded; nothing
/// beyond them is read.
template <int kCount>
inline void loadSamples (const uint8_t* s, __m128i& low, __m128i& high)
{
    low = _mm_setzero_si128();
    high = _mm_setzero_si128();
    if (kCount >= 4)
        low = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s));
    else if (kCount == 2)
        low = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (s));
    if (kCount == 8)
        high = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s + 16));
    else if (kCount == 6)
        high = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (s + 16));
}

/// Samples 0, 2, 4, 6 (four lanes of half A) and 1, 3, 5, 7 (half B) of eight loaded samples.
inline void splitEvenOdd (__m128i low, __m128i high, __m128i& even, __m128i& odd)
{
    const __m128 l = _mm_castsi128_ps (low), h = _mm_castsi128_ps (high);
    even = _mm_castps_si128 (_mm_shuffle_ps (l, h, _MM_SHUFFLE (2, 0, 2, 0)));
    odd = _mm_castps_si128 (_mm_shuffle_ps (l, h, _MM_SHUFFLE (3, 1, 3, 1)));
}

/// The lane samples of one frame: a0/b0 lanes 0..3 and a1/b1 lanes 4..7 of halves A and B.
template <int kChannels, DmaLane4 kLane4, int kPair>
inline void loadLanes (const uint8_t* s, uint32_t& carry, __m128i& a0, __m128i& a1, __m128i& b0, __m128i& b1)
{
    constexpr int first = kChannels < 8 ? kChannels : 8;
    __m128i low, high;
    loadSamples<first> (s, low, high);
    splitEvenOdd (low, high, a0, b0);
    if (kLane4 == DmaLane4::plain)
    {
        constexpr int rest = kChannels > 8 ? kChannels - 8 : 0;
        loadSamples<rest> (s + 32, low, high);
        splitEvenOdd (low, high, a1, b1);
        return;
    }
    constexpr int evenChannel = kLane4 == DmaLane4::mirror ? 2 * kPair : 8;
    a1 = _mm_cvtsi32_si128 (int32_t (carry));
    b1 = _mm_cvtsi32_si128 (int32_t (load32 (s + 4 * evenChannel)));
    carry = load32 (s + 4 * (evenChannel + 1));
}

/// One byte of every lane sample as eight 16-bit values: (sample >> kShift) & 0xFF.
template <int kShift>
inline __m128i sampleBytes (__m128i lanes0to3, __m128i lanes4to7)
{
    const __m128i mask = _mm_set1_epi32 (0xFF);
    return _mm_packs_epi32 (_mm_and_si128 (_mm_srli_epi32 (lanes0to3, kShift), mask),
                            _mm_and_si128 (_mm_srli_epi32 (lanes4to7, kShift), mask));
}

template <int kChannels, DmaLayout kLayout, DmaLane4 kLane4 = DmaLane4::plain, int kPair = 0>
uint32_t laneEncodeSse2 (DmaCodecCall* call)
{
    constexpr int frames = encoderFrames<kLayout>();
    constexpr uint32_t count = uint32_t (frames * kChannels * 4);
    if (!encoderCallReady<kLayout> (call))
        return count;

    const auto* in = static_cast<const uint8_t*> (call->source);
    auto* out = static_cast<uint8_t*> (call->destination);
    uint32_t carry = loadCarry (call);
    for (int f = 0; f < frames; ++f)
    {
        __m128i a0, a1, b0, b1;
        loadLanes<kChannels, kLane4, kPair> (in + 4 * f * kChannels, carry, a0, a1, b0, b1);
        // six groups in frame order: A byte 3, A byte 2, A byte 1, B byte 3, B byte 2, B byte 1;
        // byte k of a group belongs to lane k
        __m128i r0 = _mm_packus_epi16 (sampleBytes<24> (a0, a1), sampleBytes<16> (a0, a1));
        __m128i r1 = _mm_packus_epi16 (sampleBytes<8> (a0, a1), sampleBytes<24> (b0, b1));
        __m128i r2 = _mm_packus_epi16 (sampleBytes<16> (b0, b1), sampleBytes<8> (b0, b1));
        uint64_t groups[6] = {};
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r)
        {
            const uint32_t m0 = uint32_t (_mm_movemask_epi8 (r0));
            const uint32_t m1 = uint32_t (_mm_movemask_epi8 (r1));
            const uint32_t m2 = uint32_t (_mm_movemask_epi8 (r2));
            const int shift = 8 * r; // plane r of a group is its byte r, stored little-endian
            groups[0] |= uint64_t (m0 & 0xFF) << shift;
            groups[1] |= uint64_t (m0 >> 8) << shift;
            groups[2] |= uint64_t (m1 & 0xFF) << shift;
            groups[3] |= uint64_t (m1 >> 8) << shift;
            groups[4] |= uint64_t (m2 & 0xFF) << shift;
            groups[5] |= uint64_t (m2 >> 8) << shift;
            r0 = _mm_slli_epi32 (r0, 1);
            r1 = _mm_slli_epi32 (r1, 1);
            r2 = _mm_slli_epi32 (r2, 1);
        }
        uint8_t* frame = out + encodedFrameOffset<kLayout> (f);
        for (int g = 0; g < 6; ++g)
            store64 (frame + 8 * g, groups[g]);
    }
    if (kLane4 != DmaLane4::plain)
        storeCarry (call, carry);
    return count;
}

using L4 = DmaLane4;
constexpr DmaLayout kBulk = DmaLayout::bulk;
constexpr DmaLayout kIrq = DmaLayout::interrupt;

} // namespace

int32_t dmaDecode16To02At32BitSse2 (DmaCodecCall* call) { return laneDecode16Sse2<1> (call); }
int32_t dmaDecode16To04At32BitSse2 (DmaCodecCall* call) { return laneDecode16Sse2<2> (call); }
int32_t dmaDecode16To06At32BitSse2 (DmaCodecCall* call) { return laneDecode16Sse2<3> (call); }
int32_t dmaDecode16To08At32BitSse2 (DmaCodecCall* call) { return laneDecode16Sse2<4> (call); }
int32_t dmaDecode16To10At32BitSse2 (DmaCodecCall* call) { return laneDecode16Sse2<5> (call); }
int32_t dmaDecode16To12At32BitSse2 (DmaCodecCall* call) { return laneDecode16Sse2<6> (call); }
int32_t dmaDecode16To14At32BitSse2 (DmaCodecCall* call) { return laneDecode16Sse2<7> (call); }
int32_t dmaDecode16To16At32BitSse2 (DmaCodecCall* call) { return laneDecode16Sse2<8> (call); }
int32_t dmaDecode32To18At32BitSse2 (DmaCodecCall* call) { return laneDecode32Sse2<9> (call); }
int32_t dmaDecode32To20At32BitSse2 (DmaCodecCall* call) { return laneDecode32Sse2<10> (call); }
int32_t dmaDecode32To22At32BitSse2 (DmaCodecCall* call) { return laneDecode32Sse2<11> (call); }
int32_t dmaDecode32To24At32BitSse2 (DmaCodecCall* call) { return laneDecode32Sse2<12> (call); }
int32_t dmaDecode32To26At32BitSse2 (DmaCodecCall* call) { return laneDecode32Sse2<13> (call); }
int32_t dmaDecode32To28At32BitSse2 (DmaCodecCall* call) { return laneDecode32Sse2<14> (call); }
int32_t dmaDecode32To30At32BitSse2 (DmaCodecCall* call) { return laneDecode32Sse2<15> (call); }
int32_t dmaDecode32To32At32BitSse2 (DmaCodecCall* call) { return laneDecode32Sse2<16> (call); }

uint32_t dmaEncode02To16At32BitSse2 (DmaCodecCall* call) { return laneEncodeSse2<2, kBulk> (call); }
uint32_t dmaEncode04To16At32BitSse2 (DmaCodecCall* call) { return laneEncodeSse2<4, kBulk> (call); }
uint32_t dmaEncode06To16At32BitSse2 (DmaCodecCall* call) { return laneEncodeSse2<6, kBulk> (call); }
uint32_t dmaEncode08To16At32BitSse2 (DmaCodecCall* call) { return laneEncodeSse2<8, kBulk> (call); }
uint32_t dmaEncode06To16At32BitInterruptSse2 (DmaCodecCall* call) { return laneEncodeSse2<6, kIrq> (call); }
uint32_t dmaEncode08To16At32BitInterruptSse2 (DmaCodecCall* call) { return laneEncodeSse2<8, kIrq> (call); }
uint32_t dmaEncode10To16At32BitInterruptSse2 (DmaCodecCall* call) { return laneEncodeSse2<10, kIrq> (call); }
uint32_t dmaEncode16To16At32BitInterruptSse2 (DmaCodecCall* call) { return laneEncodeSse2<16, kIrq> (call); }
uint32_t dmaEncode10To16At32BitSse2 (DmaCodecCall* call) { return laneEncodeSse2<10, kBulk> (call); }
uint32_t dmaEncode12To16At32BitSse2 (DmaCodecCall* call) { return laneEncodeSse2<12, kBulk> (call); }
uint32_t dmaEncode14To16At32BitSse2 (DmaCodecCall* call) { return laneEncodeSse2<14, kBulk> (call); }
uint32_t dmaEncode16To16At32BitSse2 (DmaCodecCall* call) { return laneEncodeSse2<16, kBulk> (call); }
uint32_t dmaEncode08To16At32BitMirror0Sse2 (DmaCodecCall* call) { return laneEncodeSse2<8, kBulk, L4::mirror, 0> (call); }
uint32_t dmaEncode08To16At32BitMirror1Sse2 (DmaCodecCall* call) { return laneEncodeSse2<8, kBulk, L4::mirror, 1> (call); }
uint32_t dmaEncode08To16At32BitMirror2Sse2 (DmaCodecCall* call) { return laneEncodeSse2<8, kBulk, L4::mirror, 2> (call); }
uint32_t dmaEncode08To16At32BitMirror3Sse2 (DmaCodecCall* call) { return laneEncodeSse2<8, kBulk, L4::mirror, 3> (call); }
uint32_t dmaEncode10To16At32BitShiftedSse2 (DmaCodecCall* call) { return laneEncodeSse2<10, kBulk, L4::shifted> (call); }
uint32_t dmaEncode10To16At32BitShiftedInterruptSse2 (DmaCodecCall* call) { return laneEncodeSse2<10, kIrq, L4::shifted> (call); }
