/*
 * Tests a sample rate converter, its coefficient table and the helpers that reorder samples. Input
 * goes through Converter::feed into arsProcess, which hands blocks to collect, and collect appends
 * them to the Collected record behind the converter's user pointer. The results are compared with
 * a slow direct computation, with a fitted sine or with known counts. Tests that read arsTable()
 * call arsInitTables first, while arsStoredTable() is read without it.
 */
#include "asio_common/Ars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

using namespace asio_common;

namespace
{
void* allocate (uint64_t size) { return std::malloc (size); }
// Fails for any size, which is how the tests reach arsCreate's -4 result.
void* refuse (uint64_t) { return nullptr; }
void release (void* p) { std::free (p); }

// Output of a whole run: the samples joined together, and the size of each callback, so that a
// test can check the block limit apart from the data.
struct Collected
{
    std::vector<int32_t> samples;
    std::vector<uint32_t> callCounts;
};

// Copies the block into the record. A null user pointer is answered with -2, and 0 tells the
// converter to go on.
int collect (ArsConverter* c, const int32_t* samples, uint32_t count)
{
    auto* out = static_cast<Collected*> (c->user);
    if (out == nullptr)
        return -2;
    out->samples.insert (out->samples.end(), samples, samples + count);
    out->callCounts.push_back (count);
    return 0;
}

// One rate pair. L / M is the input advance per output sample, for instance 160 / 147 from 48 to
// 44.1 kHz. The multiplier is 2^32 / M rounded down, so phase times multiplier is the fraction of
// an input sample in 32 bits.
struct PairInfo
{
    int32_t in, out;
    uint32_t L, M;
    int64_t multiplier;
};
const PairInfo kPairs[] = {
    { 48000, 96000, 1, 2, 0x80000000LL },
    { 48000, 44100, 160, 147, 0x1BDD2B8LL },
    { 44100, 48000, 147, 160, 0x1999999LL },
    { 96000, 48000, 2, 1, 0x100000000LL },
};

// The converter written directly over the whole input: output m advances the input by
// floor ((m + 1) L / M) samples in all, and its 33-tap window starts 39 samples before that point.
std::vector<int32_t> reference (const PairInfo& p, const std::vector<int32_t>& x)
{
    arsInitTables (allocate);
    const int64_t* table = arsTable();
    std::vector<int32_t> y;
    for (uint64_t m = 0;; ++m)
    {
        uint64_t total = (m + 1) * p.L;
        int64_t advanced = int64_t (total / p.M);
        uint64_t phase = total % p.M;
        // An advance equal to the input size still counts: the last tap reads index advanced - 39
        // + 32, seven below it, so the access stays inside x.
        if (advanced > int64_t (x.size()))
            break;
        uint64_t scaled = phase * uint64_t (p.multiplier);
        // The top 5 bits of the 32-bit fraction choose one of 32 rows. With M = 2 and phase 1,
        // scaled is 2^31, which gives row 16 and nothing left over.
        uint32_t row = uint32_t (scaled >> 27);
        // The lower 27 bits, scaled to 30, become the weight of the next phase: 0 is this row
        // alone, and 2^30 would be the next row alone.
        int64_t f = int64_t (scaled & ((1ull << 27) - 1)) * 8;
        int64_t a = 0, b = 0;
        for (int j = 0; j < 33; ++j)
        {
            int64_t at = advanced - 39 + j;
            // Before the first input sample the history is silence. Halving each sample leaves
            // headroom in the sums, and the final shift by 23 makes up for it.
            int64_t s = at >= 0 ? (x[size_t (at)] >> 1) : 0;
            a += s * table[row * 66 + 2 * j];
            b += s * table[row * 66 + 2 * j + 1];
        }
        // Blends the two phases. For a constant x and coefficients summing to 2^26, a is x * 2^25,
        // a >> 32 is x / 2^7, and the weight of 2^30 followed by the shift of 23 gives x again.
        int64_t v = (((int64_t (1) << 30) - f) * (a >> 32) + f * (b >> 32)) >> 23;
        // The coefficients sum to slightly more than 2^26, so a full-scale constant exceeds the
        // 32-bit range and has to be clamped.
        y.push_back (int32_t (std::clamp<int64_t> (v, INT32_MIN, INT32_MAX)));
    }
    return y;
}

// Owns a converter and its output for one test. The user pointer refers to the member out, so the
// object has to stay where it was built while it is being fed.
struct Converter
{
    ArsConverter c;
    Collected out;
    Converter (int32_t in, int32_t outRate)
    {
        arsInitTables (allocate);
        c.inRate = in;
        c.outRate = outRate;
        c.user = &out;
        // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in
        // a constructor.
        EXPECT_EQ (arsCreate (&c, allocate), 0);
    }
    ~Converter()
    {
        arsDestroy (&c, release);
        c.state = nullptr;
    }
    // Feeds x in calls of the given sizes (cycled).
    void feed (const std::vector<int32_t>& x, const std::vector<uint32_t>& sizes)
    {
        size_t at = 0, i = 0;
        while (at < x.size())
        {
            // The last call is cut to what is left: 5,000 samples with size 4,096 go in as 4,096
            // and then 904. The list needs at least one nonzero size, or the loop would not
            // advance.
            uint32_t n = uint32_t (std::min<size_t> (sizes[i++ % sizes.size()], x.size() - at));
            EXPECT_EQ (arsProcess (&c, x.data() + at, n, collect), 0);
            at += n;
        }
    }
};

// The amplitude is a fraction of full scale and must not exceed 1, or the rounded value would not
// fit an int32_t.
std::vector<int32_t> sine (size_t n, double cyclesPerSample, double amplitude)
{
    std::vector<int32_t> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = int32_t (std::lround (amplitude * 2147483647.0 * std::sin (2 * M_PI * cyclesPerSample * double (i))));
    return x;
}

// Values stay within half of full scale, and the fixed seed makes a failure repeatable.
std::vector<int32_t> noise (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_int_distribution<int32_t> d (-(1 << 30), 1 << 30);
    std::vector<int32_t> x (n);
    for (auto& v : x)
        v = d (rng);
    return x;
}

// Least-squares amplitude of a sine of known frequency, and the residual's level relative to it (dB).
void fitSine (const std::vector<int32_t>& y, size_t from, double cyclesPerSample, double& amplitude, double& residualDb)
{
    // Sums for fitting A sin + B cos. Both terms are needed because the converter delays the sine
    // by an amount the fit does not know.
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (size_t i = from; i < y.size(); ++i)
    {
        double s = std::sin (2 * M_PI * cyclesPerSample * double (i)), c = std::cos (2 * M_PI * cyclesPerSample * double (i));
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y[i] * s;
        yc += y[i] * c;
    }
    // Solves the two normal equations by Cramer's rule. det is near zero if sine and cosine cannot
    // be told apart, as at frequency 0.
    double det = ss * cc - sc * sc;
    double A = (ys * cc - yc * sc) / det, B = (yc * ss - ys * sc) / det;
    // The length of (A, B) is the amplitude whatever the phase, given as a fraction of full scale.
    amplitude = std::hypot (A, B) / 2147483647.0;
    double signal = 0, residual = 0;
    for (size_t i = from; i < y.size(); ++i)
    {
        double fit = A * std::sin (2 * M_PI * cyclesPerSample * double (i)) + B * std::cos (2 * M_PI * cyclesPerSample * double (i));
        signal += fit * fit;
        residual += (y[i] - fit) * (y[i] - fit);
    }
    // A ratio of powers, hence the factor 10: -60 dB means the residual holds a millionth of the
    // fitted sine's power.
    residualDb = 10 * std::log10 (residual / signal);
}

// Prototype p[n], n = 0..1055, from the table: h_r[k] = p[32k + 31 - r].
std::vector<double> prototype()
{
    const int32_t* t = arsStoredTable();
    // 32 phases of 33 taps. Row 0 tap 0 lands at p[31], row 31 tap 0 at p[0] and row 0 tap 32 at
    // p[1055], so each position is filled once. Only the first value of each pair is read, as the
    // second belongs to the next phase.
    std::vector<double> p (1056);
    for (int r = 0; r < 32; ++r)
        for (int k = 0; k < 33; ++k)
            if (32 * k + 31 - r < 1056)
                p[size_t (32 * k + 31 - r)] = t[r * 66 + 2 * k];
    return p;
}

// Level at frequency f, in units of the input rate, relative to the coefficient sum dc. The
// prototype runs at 32 times the input rate, hence the division by 32. The tiny addend keeps the
// logarithm finite if the response is exactly zero.
double responseDb (const std::vector<double>& p, double f, double dc)
{
    double re = 0, im = 0, w = 2 * M_PI * f / 32;
    for (size_t n = 0; n < p.size(); ++n)
    {
        re += p[n] * std::cos (w * double (n));
        im += p[n] * std::sin (w * double (n));
    }
    return 20 * std::log10 (std::hypot (re, im) / dc + 1e-300);
}
} // namespace

TEST (ArsCreate, RefusesBadDescriptorsAndRatePairs)
{
    struct Case
    {
        int32_t in, out;
        int expected;
        int32_t delay;
    };
    const Case cases[] = {
        { 44100, 96000, -3, 0 }, { 32000, 48000, -3, 0 }, { 96000, 44100, -3, 0 }, { 48000, 192000, -3, 0 }, { 48000, 48000, 0, 0 },
        { 44100, 44100, 0, 0 },  { 48000, 96000, 0, 16 }, { 48000, 44100, 0, 16 }, { 44100, 48000, 0, 16 },  { 96000, 48000, 0, 16 },
    };
    for (const Case& c : cases)
    {
        ArsConverter a;
        a.inRate = c.in;
        a.outRate = c.out;
        // An impossible delay, so that the 0 or 16 checked below must have been written by
        // arsCreate.
        a.delay = -7;
        EXPECT_EQ (arsCreate (&a, allocate), c.expected) << c.in << " to " << c.out;
        if (c.expected == 0)
        {
            EXPECT_EQ (a.delay, c.delay);
            EXPECT_NE (a.state, nullptr);
        }
        else
            EXPECT_EQ (a.state, nullptr);
        // Also runs after a refused pair, so arsDestroy has to accept a converter whose state is
        // null.
        arsDestroy (&a, release);
    }
    ArsConverter a;
    a.inRate = a.outRate = 48000;
    EXPECT_EQ (arsCreate (nullptr, allocate), -2);
    EXPECT_EQ (arsCreate (&a, nullptr), -2);
    EXPECT_EQ (arsCreate (&a, refuse), -4);
    // Any size other than the descriptor's own default is refused before allocation matters; the
    // same call with the default size succeeds in the loop above.
    a.size = 39;
    EXPECT_EQ (arsCreate (&a, allocate), -2);

    int32_t x[4] = {};
    // Never passed to arsCreate, so it has no state and a well-formed call returns -1. The bad
    // arguments below give -2 on the same object, which shows that they are checked before the
    // state.
    ArsConverter empty;
    EXPECT_EQ (arsProcess (&empty, x, 4, collect), -1);
    EXPECT_EQ (arsProcess (nullptr, x, 4, collect), -2);
    EXPECT_EQ (arsProcess (&empty, nullptr, 4, collect), -2);
    EXPECT_EQ (arsProcess (&empty, x, 4, nullptr), -2);
    empty.size = 41;
    EXPECT_EQ (arsProcess (&empty, x, 4, collect), -2);
}

TEST (ArsProcess, EqualRatesPassThrough)
{
    Converter c (48000, 48000);
    std::vector<int32_t> x = noise (1000, 1);
    c.feed (x, { 1000 });
    // Exact equality holds only because the filter is bypassed; its gain of about 1.004 would
    // change the samples.
    EXPECT_EQ (c.out.samples, x);
    EXPECT_EQ (c.c.delay, 0);
}

TEST (ArsProcess, OutputCountsFollowTheRatio)
{
    struct Case
    {
        int32_t in, out;
        size_t inputs;
        size_t expected;
    };
    // Raising the rate, one output comes before the first input sample.
    const Case cases[] = {
        { 48000, 96000, 1000, 2001 },
        { 96000, 48000, 1000, 500 },
        { 48000, 44100, 160 * 100, 147 * 100 },
        { 44100, 48000, 147 * 100, 160 * 100 + 1 },
    };
    for (const Case& c : cases)
    {
        Converter conv (c.in, c.out);
        // Silence is enough, since only the count matters. From 48 to 96 kHz output m needs
        // floor((m + 1) / 2) input samples, which stays within 1,000 up to m = 2000, hence 2,001
        // outputs.
        conv.feed (std::vector<int32_t> (c.inputs, 0), { 512 });
        EXPECT_EQ (conv.out.samples.size(), c.expected) << c.in << " to " << c.out;
    }
}

TEST (ArsProcess, MatchesTheDirectFormForAnyCallSizes)
{
    // One call of 4,096, calls of 32, and uneven calls (1, 3, 7, 1,000, ...) all give the direct
    // form's output; the 44.1 to 48 kHz pair also in one call of 5,000 samples, more than its
    // output block holds.
    const std::vector<std::vector<uint32_t>> splits = { { 4096 }, { 32 }, { 1, 3, 7, 1000, 2, 64, 5 }, { 5000 } };
    for (const PairInfo& p : kPairs)
    {
        std::vector<int32_t> x = noise (5000, unsigned (p.in + p.out));
        std::vector<int32_t> expected = reference (p, x);
        // Guards against a reference that stops early. The smallest case, 96 to 48 kHz, yields
        // exactly 2,500 samples from 5,000.
        ASSERT_GE (expected.size(), 2500u);
        for (const auto& split : splits)
        {
            Converter c (p.in, p.out);
            c.feed (x, split);
            EXPECT_EQ (c.out.samples, expected) << p.in << " to " << p.out << ", first call " << split[0];
            // However large the input call, each callback stays within the output block.
            for (uint32_t n : c.out.callCounts)
                EXPECT_LE (n, kArsBlockSamples);
        }
    }
}

TEST (ArsProcess, PassbandSineKeepsItsLevelAndImagesStayDown)
{
    struct Case
    {
        int32_t in, out;
        double maxResidualDb;
    };
    // Upsampling by two uses exact phases: what is left is the prototype's stopband. The other pairs
    // interpolate between phases and leave a little more.
    const Case cases[] = { { 48000, 96000, -100 }, { 48000, 44100, -60 }, { 44100, 48000, -60 }, { 96000, 48000, -100 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.in) + " to " + std::to_string (c.out));
        // 0.30 of the lower of the two rates, so that it lies in every pair's passband.
        double hz = 0.30 * std::min (c.in, c.out);
        Converter conv (c.in, c.out);
        // The same tone has a different step on each side: 13,230 Hz is 0.275625 cycles per sample
        // at 48 kHz but 0.30 at 44.1 kHz, so the fit divides by the output rate.
        conv.feed (sine (20000, hz / c.in, 0.5), { 256 });
        double amplitude = 0, residualDb = 0;
        // Skips the start, where the window still covers the silence before the input. That takes
        // at most 39 input samples, or 78 outputs when doubling the rate.
        fitSine (conv.out.samples, 200, hz / c.out, amplitude, residualDb);
        double gainDb = 20 * std::log10 (amplitude / 0.5);
        EXPECT_GT (gainDb, -0.1);
        EXPECT_LT (gainDb, 0.1);
        EXPECT_LT (residualDb, c.maxResidualDb);
    }
}

TEST (ArsProcess, FullScaleSaturatesInsteadOfWrapping)
{
    for (const PairInfo& p : kPairs)
        for (int32_t level : { INT32_MAX, INT32_MIN })
        {
            Converter c (p.in, p.out);
            c.feed (std::vector<int32_t> (2000, level), { 100 });
            ASSERT_GT (c.out.samples.size(), 200u);
            // By output 100 the window holds only the constant level in every pair. The gain
            // slightly above 1 then pushes the result past the limit, so exact equality shows the
            // clamp at work.
            for (size_t i = 100; i < c.out.samples.size(); ++i)
                ASSERT_EQ (c.out.samples[i], level) << p.in << " to " << p.out << " at " << i;
        }
}

TEST (ArsTable, StructureSymmetryAndPhaseSums)
{
    const int32_t* t = arsStoredTable();
    // Tap k of phase r. Phase 32 is a whole input sample on, so it is phase 0 moved by one tap,
    // with 0 entering at the front.
    auto h = [&] (int r, int k) -> int64_t { return r == 32 ? (k == 0 ? 0 : t[2 * (k - 1)]) : t[r * 66 + 2 * k]; };
    for (int r = 0; r < 32; ++r)
        for (int k = 0; k < 33; ++k)
        {
            // Each pair holds a tap and the same tap of the next phase, which lets the converter
            // interpolate from one row. The mirror test after it expresses the prototype's
            // symmetry.
            ASSERT_EQ (t[r * 66 + 2 * k + 1], h (r + 1, k)) << "row " << r << " pair " << k;
            ASSERT_EQ (h (r, k), h (32 - r, 32 - k)) << "phase " << r << " tap " << k;
        }
    for (int r = 0; r <= 32; ++r)
    {
        int64_t sum = 0;
        for (int k = 0; k < 33; ++k)
            sum += h (r, k);
        // About 1.0043 times 2^26. The narrow band matters because a sum that varied with the
        // phase would put ripple on a constant input.
        EXPECT_GE (sum, 67398531) << "phase " << r;
        EXPECT_LE (sum, 67401059) << "phase " << r;
    }
    arsInitTables (allocate);
    ASSERT_NE (arsTable(), nullptr);
    // The working table is the stored one widened to 64 bits, 32 rows of 66 values.
    for (int i = 0; i < 2112; ++i)
        ASSERT_EQ (arsTable()[i], int64_t (t[i]));
}

TEST (ArsTable, PrototypeIsFlatToPointFourAndQuietFromPointFiftyFive)
{
    std::vector<double> p = prototype();
    double dc = 0;
    for (double v : p)
        dc += v;
    double worstPass = 0, worstStop = -400;
    // The absolute value catches ripple both above and below the level at zero frequency.
    for (int i = 0; i <= 400; ++i)
        worstPass = std::max (worstPass, std::fabs (responseDb (p, 0.40 * i / 400, dc)));
    // Up to the prototype's Nyquist frequency, 16 times the input rate.
    for (int i = 0; i <= 12000; ++i)
        worstStop = std::max (worstStop, responseDb (p, 0.55 + (16 - 0.55) * i / 12000, dc));
    EXPECT_LT (worstPass, 0.1);
    EXPECT_LT (worstStop, -110);
    EXPECT_LT (responseDb (p, 0.50, dc), -20); // a real transition, not a wide-open filter
}

TEST (SampleLayout, DeinterleavesColumnsAndShifts)
{
    const int32_t a[6] = { 1, 2, 3, 4, 5, 6 };
    const int32_t b[6] = { -256, 512, -1024, 2048, 0x7FFFFF00, -1 };
    int32_t out[6] = {};
    // Two rows of three samples become three pairs. The 77 is only handed back through frames; the
    // amount copied comes from 2 and 3.
    SampleLayout layout { 2, 3, 77, a, b, out };
    uint32_t frames = 0;
    EXPECT_EQ (deinterleaveSamples (&layout, 0, &frames), out);
    EXPECT_EQ (frames, 77u);
    EXPECT_EQ (std::vector<int32_t> (out, out + 6), (std::vector<int32_t> { 1, 4, 2, 5, 3, 6 }));
    // Selector 1 reads b, and each value is shifted down 8 bits with its sign kept: -256 becomes
    // -1 and 2048 becomes 8.
    deinterleaveSamplesShifted (&layout, 1, &frames);
    EXPECT_EQ (std::vector<int32_t> (out, out + 6), (std::vector<int32_t> { -1, 8, 2, 0x7FFFFF, -4, -1 }));

    // A nonzero start value, so the 0 expected for a null layout has to be written by the call.
    frames = 5;
    EXPECT_EQ (deinterleaveSamples (nullptr, 0, &frames), nullptr);
    EXPECT_EQ (frames, 0u);
    // With no source for the chosen side, the output pointer and the frame count are still
    // returned.
    SampleLayout noSource { 2, 3, 9, a, nullptr, out };
    EXPECT_EQ (deinterleaveSamples (&noSource, 1, &frames), out);
    EXPECT_EQ (frames, 9u);

    int32_t s[3] = { -256, 256, -1 };
    shiftSamplesDown (s, 3);
    EXPECT_EQ (std::vector<int32_t> (s, s + 3), (std::vector<int32_t> { -1, 1, -1 }));
    // Null or a zero count has to do nothing; these calls pass by returning.
    shiftSamplesDown (nullptr, 3);
    shiftSamplesDown (s, 0);
}
