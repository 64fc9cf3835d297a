/*
 * Applies a RIAA curve to the first two channels of interleaved 32-bit samples with a recursive
 * filter in double precision, one SSE2 lane per channel. createRIAA aligns the holder's block,
 * fills it from the design for the sample rate and returns the routine to call; that routine takes
 * input, output and count from the holder at each run. The filter history stays in the block
 * between runs, so consecutive buffers join without a break, each stream needs its own holder, and
 * createRIAA has to come before the first run.
 */
#include "codecs/ZqQuadPoleFilter.h"

#include "codecs/CodecLog.h"

#include <emmintrin.h>

#include <cstring>

namespace
{

struct RiaaDesign
{
    int32_t rate;
    double gain;
    // The coefficient of the current input is an implied 1. The a terms carry the sign under which
    // filterStep adds them, so they must not be negated again.
    double coef[8]; // b1..b4, a1..a4
    bool upSampling;
};

// The 44100 and 48000 Hz designs are made for twice the rate and run by the up-sampling routine.
constexpr RiaaDesign kRiaaDesigns[] = {
    { 44100,
      483938.79552,
      { 2.0349993445, 0.1049980335, -1.8950019665, -0.9650006555, 0.75031045, 1.089753595, -0.75086336, -0.090306504 },
      true },
    { 48000,
      484274.33984,
      { 2.032200911, 0.096602733, -1.903397267, -0.967799089, 0.667873563, 1.171989885, -0.668382568, -0.172498891 },
      true },
    { 88200, 437969.22368, { 1.0349993445, -0.930001311, -0.9650006555, 0, 0.8557748235, 0.9994998397, -0.8562749838, 0 }, false },
    { 96000, 403911.4752, { 1.0322009111, -0.9355981778, -0.9677990889, 0, 0.8667859301, 0.999575444, -0.8672104861, 0 }, false },
};

struct Pair
{
    // The aligned load faults off a 16-byte boundary, which is why alignData rounds the block's
    // address up and runnable checks it.
    static __m128d load (const double (&p)[2]) { return _mm_load_pd (p); }
    static void store (double (&p)[2], __m128d v) { _mm_store_pd (p, v); }
};

/// One filter step on a pair of scaled inputs, returning y[n].
inline __m128d filterStep (ZqQuadPoleFilterBlock& d, __m128d x)
{
    // All four old inputs are read before the shift below overwrites them, because the sum still
    // needs them.
    const __m128d x1 = Pair::load (d.x[0]), x2 = Pair::load (d.x[1]), x3 = Pair::load (d.x[2]), x4 = Pair::load (d.x[3]);
    Pair::store (d.x[3], x3);
    Pair::store (d.x[2], x2);
    Pair::store (d.x[1], x1);
    Pair::store (d.x[0], x);
    __m128d acc = x;
    acc = _mm_add_pd (acc, _mm_mul_pd (Pair::load (d.coef[0]), x1));
    acc = _mm_add_pd (acc, _mm_mul_pd (Pair::load (d.coef[1]), x2));
    acc = _mm_add_pd (acc, _mm_mul_pd (Pair::load (d.coef[2]), x3));
    acc = _mm_add_pd (acc, _mm_mul_pd (Pair::load (d.coef[3]), x4));
    const __m128d y1 = Pair::load (d.y[0]), y2 = Pair::load (d.y[1]), y3 = Pair::load (d.y[2]), y4 = Pair::load (d.y[3]);
    acc = _mm_add_pd (acc, _mm_mul_pd (Pair::load (d.coef[4]), y1));
    acc = _mm_add_pd (acc, _mm_mul_pd (Pair::load (d.coef[5]), y2));
    acc = _mm_add_pd (acc, _mm_mul_pd (Pair::load (d.coef[6]), y3));
    acc = _mm_add_pd (acc, _mm_mul_pd (Pair::load (d.coef[7]), y4));
    Pair::store (d.y[3], y3);
    Pair::store (d.y[2], y2);
    Pair::store (d.y[1], y1);
    // The history keeps the result before gain and clamp, so a clipped output sample does not feed
    // back into the filter.
    Pair::store (d.y[0], acc);
    return acc;
}

/// The holder's block when a run may go ahead, else null.
inline ZqQuadPoleFilterBlock* runnable (ZqQuadPoleFilterData* holder)
{
    if (holder == nullptr || holder->input == nullptr || holder->output == nullptr || holder->data == nullptr)
        return nullptr;
    if ((reinterpret_cast<uintptr_t> (holder->data) & 15) != 0)
        return nullptr;
    // the pair needs two samples per frame: a stride below 2 would read past the block
    const int32_t channels = holder->data->channels;
    // A count below one whole frame leaves nothing to do, and the output is then not touched.
    if (channels < 2 || holder->count < uint32_t (channels))
        return nullptr;
    return holder->data;
}

inline __m128d loadInputPair (const int32_t* in, __m128d scale)
{
    // The copy lets the sample buffer have any alignment. With a scale of 2147483648 the sample
    // 0x40000000 becomes 0.5.
    int64_t bits;
    std::memcpy (&bits, in, sizeof bits);
    return _mm_div_pd (_mm_cvtepi32_pd (_mm_cvtsi64_si128 (bits)), scale);
}

/// Gain, round to nearest (even), clamp to 24 bits and left-justify. The clamp is done before the
/// conversion so that a result beyond the integer range cannot wrap to the other sign.
inline void storeOutputPair (int32_t* out, __m128d acc, __m128d gain)
{
    const __m128d scaled = _mm_mul_pd (acc, gain);
    const __m128d clamped = _mm_max_pd (_mm_min_pd (scaled, _mm_set1_pd (8388607.0)), _mm_set1_pd (-8388608.0));
    // A clamped value of 2.5 rounds to 2 and is stored as 0x200; the largest output is 8388607
    // shifted left by 8, which is 0x7FFFFF00.
    const __m128i ints = _mm_slli_epi32 (_mm_cvtpd_epi32 (clamped), 8);
    const int64_t bits = _mm_cvtsi128_si64 (ints);
    std::memcpy (out, &bits, sizeof bits);
}

template <bool kUpSampling>
void runFilter (ZqQuadPoleFilterData* holder)
{
    ZqQuadPoleFilterBlock* d = runnable (holder);
    if (d == nullptr)
        return;
    const int32_t stride = d->channels;
    // The count covers the samples of all channels: 1027 samples at stride 2 give 513 frames, and
    // the last sample is left alone.
    const uint32_t frames = holder->count / uint32_t (stride);
    const __m128d scale = Pair::load (d->scale);
    const __m128d gain = Pair::load (d->gain);
    const int32_t* in = holder->input;
    int32_t* out = holder->output;
    // Each frame is read before it is written, so input and output may be the same buffer.
    // Channels after the second are skipped, not copied.
    for (uint32_t f = 0; f < frames; ++f, in += stride, out += stride)
    {
        __m128d acc = filterStep (*d, loadInputPair (in, scale));
        // A zero follows each input sample to reach the doubled rate of the design. Only the
        // second result is kept, but the first step still advances the history.
        if (kUpSampling)
            acc = filterStep (*d, _mm_setzero_pd());
        storeOutputPair (out, acc, gain);
    }
}

} // namespace

void ZqQuadPoleFilterData::alignData()
{
    // The first 32 bytes of the holder are left free. A holder at an address ending in 0x08 gives
    // 0x28, rounded up to 0x30. The result depends on where the holder lies, so it must be
    // computed again at a new address.
    const uintptr_t start = reinterpret_cast<uintptr_t> (this) + 32;
    data = reinterpret_cast<ZqQuadPoleFilterBlock*> ((start + 15) & ~uintptr_t (15));
}

ZqQuadPoleFilterFunction ZqQuadPoleFilterData::createRIAA (ZqQuadPoleFilterData* holder, int32_t rate, int32_t channels)
{
    codecPrint ("ZqQuadPoleFilterData::createRIAA freq:%d chan:%d\n", rate, channels);
    if (holder == nullptr)
        return nullptr;
    holder->alignData();
    ZqQuadPoleFilterBlock& d = *holder->data;
    d.scale[0] = d.scale[1] = 2147483648.0;
    // Stored before the check, so that after a refusal for too few channels runnable also rejects
    // the holder.
    d.channels = channels;
    if (channels < 2)
        return nullptr;
    const RiaaDesign* design = nullptr;
    for (const RiaaDesign& candidate : kRiaaDesigns)
        if (candidate.rate == rate)
            design = &candidate;
    if (design == nullptr)
    {
        d.gain[0] = 0.0;
        for (auto& c : d.coef)
            c[0] = 0.0;
        return nullptr;
    }
    d.gain[0] = d.gain[1] = design->gain;
    for (int i = 0; i < 8; ++i)
        d.coef[i][0] = d.coef[i][1] = design->coef[i];
    // A new design starts from silence; history left from another one would sound in the first
    // output samples.
    std::memset (d.x, 0, sizeof d.x);
    std::memset (d.y, 0, sizeof d.y);
    if (design->upSampling)
    {
        codecPrint ("ZqQuadPoleFilterFunction_UpSampling_SSE\n");
        return ZqQuadPoleFilterFunction_UpSampling_SSE;
    }
    codecPrint ("ZqQuadPoleFilterFunction_SSE\n");
    return ZqQuadPoleFilterFunction_SSE;
}

void ZqQuadPoleFilterFunction_SSE (ZqQuadPoleFilterData* holder) { runFilter<false> (holder); }

void ZqQuadPoleFilterFunction_UpSampling_SSE (ZqQuadPoleFilterData* holder) { runFilter<true> (holder); }
