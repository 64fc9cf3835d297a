#pragma once
// Least-squares fit of a sine of known frequency to a signal: its amplitude, its phase and what is
// left over, for tests and benchmarks that measure audio.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace tltest
{
struct SineFit
{
    double amplitude = 0.0;
    double phase = 0.0; // radians, of sin (2 pi f k + phase) at sample index k
    double snrDb = 0.0; // the fitted sine's power over the residual's
};

/** Fits a sin (2 pi f k) + b cos (2 pi f k) to y, f in cycles per sample, sample i at index first + i. */
inline SineFit fitSine (const float* y, size_t n, int64_t first, double f)
{
    constexpr double pi = 3.14159265358979323846;
    auto angle = [&] (size_t i) { return 2.0 * pi * std::fmod (f * (double) (first + (int64_t) i), 1.0); };
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;

    for (size_t i = 0; i < n; ++i)
    {
        const double a = angle (i), s = std::sin (a), c = std::cos (a);
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y[i] * s;
        yc += y[i] * c;
    }

    const double det = ss * cc - sc * sc;
    const double A = (ys * cc - yc * sc) / det, B = (yc * ss - ys * sc) / det;
    double residual = 0, signal = 0;

    for (size_t i = 0; i < n; ++i)
    {
        const double a = angle (i), v = A * std::sin (a) + B * std::cos (a);
        residual += (y[i] - v) * (y[i] - v);
        signal += v * v;
    }

    return { std::sqrt (A * A + B * B), std::atan2 (B, A), 10.0 * std::log10 (std::max (signal, 1e-30) / std::max (residual, 1e-30)) };
}
} // namespace tltest
