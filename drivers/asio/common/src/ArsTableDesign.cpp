// Designs the converter's lowpass prototype (1,055 symmetric taps and a trailing zero, 32 phases of
// 33 taps) by weighted least squares, scales every phase to sum to about 1.0043 x 2^26 and prints
// the stored table (32 rows of 33 pairs: phase r and phase r + 1) as C++ source.
// Usage: tl_ars_table_design > ArsTable.cpp
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using Real = long double;
constexpr int kTaps = 1055;
constexpr int kHalf = (kTaps - 1) / 2; // 527
constexpr int kPhases = 32;
constexpr Real kPi = 3.14159265358979323846264338327950288L;

// Integral of cos (k w) over [w1, w2].
Real integralCos (int k, Real w1, Real w2)
{
    if (k == 0)
        return w2 - w1;
    return (std::sin (k * w2) - std::sin (k * w1)) / k;
}

struct Band
{
    Real w1, w2, desired, weight;
};

// Solves the symmetric positive system in place (Cholesky); false when not positive.
bool solve (std::vector<Real>& q, std::vector<Real>& b, int n)
{
    for (int j = 0; j < n; ++j)
    {
        Real d = q[j * n + j];
        for (int k = 0; k < j; ++k)
            d -= q[j * n + k] * q[j * n + k];
        if (d <= 0)
            return false;
        d = std::sqrt (d);
        q[j * n + j] = d;
        for (int i = j + 1; i < n; ++i)
        {
            Real s = q[i * n + j];
            for (int k = 0; k < j; ++k)
                s -= q[i * n + k] * q[j * n + k];
            q[i * n + j] = s / d;
        }
    }
    for (int i = 0; i < n; ++i)
    {
        Real s = b[i];
        for (int k = 0; k < i; ++k)
            s -= q[i * n + k] * b[k];
        b[i] = s / q[i * n + i];
    }
    for (int i = n - 1; i >= 0; --i)
    {
        Real s = b[i];
        for (int k = i + 1; k < n; ++k)
            s -= q[k * n + i] * b[k];
        b[i] = s / q[i * n + i];
    }
    return true;
}

Real response (const std::vector<Real>& p, Real fRelativeToInput)
{
    Real w = 2 * kPi * fRelativeToInput / kPhases;
    Real a = 0;
    for (int n = 0; n < kTaps; ++n)
        a += p[n] * std::cos (w * (n - kHalf));
    return a;
}
} // namespace

int main (int argc, char** argv)
{
    // Weights: the band edges weigh more, where a least-squares error gathers.
    auto arg = [&] (int i, Real fallback) { return argc > i ? std::strtold (argv[i], nullptr) : fallback; };
    const Real pass = 0.40L, stop = 0.55L;
    const Real edgeWeight = arg (1, 30), nearStopWeight = arg (2, 3.0e8L), farStopWeight = arg (3, 3.0e6L), split = arg (4, 0.60L);
    const int n = kHalf + 1;
    auto w = [] (Real f) { return 2 * kPi * f / kPhases; };
    const Band bands[4] = { { 0, w (pass), 1, 1 },
                            { w (pass - 0.04L), w (pass), 1, edgeWeight },
                            { w (stop), w (split), 0, nearStopWeight },
                            { w (split), kPi, 0, farStopWeight } };
    std::vector<Real> q (n * n, 0), b (n, 0);
    for (const Band& band : bands)
    {
        for (int i = 0; i < n; ++i)
        {
            for (int j = 0; j <= i; ++j)
            {
                Real v = 0.5L * (integralCos (i - j, band.w1, band.w2) + integralCos (i + j, band.w1, band.w2));
                q[i * n + j] += band.weight * v;
            }
            b[i] += band.weight * band.desired * integralCos (i, band.w1, band.w2);
        }
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            q[i * n + j] = q[j * n + i];
    if (!solve (q, b, n))
    {
        std::fprintf (stderr, "system not positive definite\n");
        return 1;
    }
    std::vector<Real> p (kTaps + 1, 0);
    p[kHalf] = b[0];
    for (int i = 1; i < n; ++i)
        p[kHalf + i] = p[kHalf - i] = b[i] / 2;

    // Scale: each phase sums to about 1.0043 x 2^26, so the prototype sums to 32 times that.
    Real sum = 0;
    for (Real v : p)
        sum += v;
    const Real target = 1.00434L * 67108864.0L * kPhases;
    std::vector<long> c (kTaps + 1, 0);
    for (int i = 0; i < kTaps; ++i)
        c[i] = std::lround (p[i] * target / sum);

    // Report the response of the rounded prototype on stderr.
    std::vector<Real> pr (kTaps + 1);
    for (int i = 0; i <= kTaps; ++i)
        pr[i] = c[i];
    Real dc = response (pr, 0);
    Real passDev = 0, stopPeak = -1000;
    for (int i = 0; i <= 4000; ++i)
    {
        Real f = pass * i / 4000;
        passDev = std::fmax (passDev, std::fabs (20 * std::log10 (std::fabs (response (pr, f) / dc))));
    }
    for (int i = 0; i <= 40000; ++i)
    {
        Real f = stop + (16 - stop) * i / 40000;
        stopPeak = std::fmax (stopPeak, 20 * std::log10 (std::fabs (response (pr, f) / dc) + 1e-30L));
    }
    std::fprintf (stderr, "passband deviation %.4Lf dB, stopband peak %.2Lf dB; at 0.42 %.2Lf, 0.45 %.2Lf, 0.50 %.2Lf dB\n", passDev,
                  stopPeak, 20 * std::log10 (std::fabs (response (pr, 0.42L) / dc)),
                  20 * std::log10 (std::fabs (response (pr, 0.45L) / dc)), 20 * std::log10 (std::fabs (response (pr, 0.50L) / dc)));

    // h_r[k] = p[32k + 31 - r]; h_32[k] = h_0[k - 1].
    auto h = [&] (int r, int k) -> long
    {
        if (r == kPhases)
            return k == 0 ? 0 : c[32 * (k - 1) + 31];
        return c[32 * k + 31 - r];
    };
    std::printf ("// The converter's coefficient table, made by tl_ars_table_design: 32 rows of 33 pairs\n"
                 "// (phase r, phase r + 1) of a 1,056-tap lowpass prototype.\n"
                 "#include \"ArsTable.h\"\n\nnamespace asio_common\n{\nconst int32_t kArsStoredTable[kArsTableSize] = {\n");
    for (int r = 0; r < kPhases; ++r)
    {
        std::printf ("    // row %d\n   ", r);
        for (int k = 0; k <= 32; ++k)
        {
            std::printf (" %ld, %ld,", h (r, k), h (r + 1, k));
            if (k % 6 == 5)
                std::printf ("\n   ");
        }
        std::printf ("\n");
    }
    std::printf ("};\n} // namespace asio_common\n");
    return 0;
}
