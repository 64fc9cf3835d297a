#pragma once
// The slave's sample conversions between the driver's 32-bit integers (full scale 2^31) and the
// audio block's floats, four samples per instruction where SSE2 is there. Both paths give the same
// bits: the integer to float conversion rounds once, the scaling by 2^-31 is exact; the output's
// product of a float and the scale is exact in a double, is limited, and is rounded to the nearest
// integer, ties to even (the default rounding mode). A NaN from the editor becomes silence.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace slave_samples
{
constexpr double kInputScale = 1.0 / 2147483648.0;
constexpr double kOutputScale = 2147483392.0;

inline float inputSample (int32_t v) { return (float) v * (float) kInputScale; }

inline int32_t outputSample (float f)
{
    // Adding and taking away 1.5 x 2^52 rounds to the nearest integer, ties to even.
    constexpr double kRound = 6755399441055744.0;
    double v = (double) f * kOutputScale;
    v = v == v ? v : 0.0;
    v = v < -kOutputScale ? -kOutputScale : (v > kOutputScale ? kOutputScale : v);
    v = (v + kRound) - kRound;
    return (int32_t) v;
}

inline void convertInputs (const int32_t* __restrict in, float* __restrict out, uint32_t n)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps ((float) kInputScale);
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (out + i, _mm_mul_ps (_mm_cvtepi32_ps (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (in + i))), scale));
#endif
    for (; i < n; ++i)
        out[i] = inputSample (in[i]);
}

inline void convertOutputs (const float* __restrict in, int32_t* __restrict out, uint32_t n)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128d scale = _mm_set1_pd (kOutputScale), low = _mm_set1_pd (-kOutputScale);
    auto two = [&] (__m128d v)
    {
        v = _mm_mul_pd (v, scale);
        v = _mm_and_pd (v, _mm_cmpord_pd (v, v)); // NaN: 0
        v = _mm_min_pd (_mm_max_pd (v, low), scale);
        return _mm_cvtpd_epi32 (v); // nearest, ties to even
    };
    for (; i + 4 <= n; i += 4)
    {
        const __m128 f = _mm_loadu_ps (in + i);
        const __m128i a = two (_mm_cvtps_pd (f));
        const __m128i b = two (_mm_cvtps_pd (_mm_movehl_ps (f, f)));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), _mm_unpacklo_epi64 (a, b));
    }
#endif
    for (; i < n; ++i)
        out[i] = outputSample (in[i]);
}
} // namespace slave_samples
