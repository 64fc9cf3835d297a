/*
 * Tests the RIAA filter from its creation to its run routines. createRIAA fills a holder and
 * returns the routine for the rate; a test then sets input, output and count in the holder and
 * calls that routine between saveFpuState and restoreFpuState, or directly where only refusals and
 * a single frame are checked. Results are compared with a plain double-precision model, with
 * expected gains at chosen frequencies, and with the limits of 24-bit output. Filter state lives
 * in the holder, so consecutive blocks must reuse the same one.
 */
#include "codecs/CodecLog.h"
#include "codecs/DmaCodecTable.h"
#include "codecs/ZqQuadPoleFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The print hook takes a plain function that carries no state, so recordLine and the tests share
// this one list. It outlives each test and has to be cleared between them.
std::vector<std::string>& logLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void recordLine (const char* line) { logLines().emplace_back (line); }

// Redirects the codec log into logLines for the length of a test and puts the previous print
// function back afterwards, so other tests keep their own output.
class RiaaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        logLines().clear();
        mPrevious = setCodecPrintFunction (recordLine);
    }
    void TearDown() override { setCodecPrintFunction (mPrevious); }

    /// Runs a filter over a block the way the input post-processing does: pair at `offset`,
    /// in place, between the table's hooks.
    static void run (ZqQuadPoleFilterFunction fn, ZqQuadPoleFilterData& holder, std::vector<int32_t>& block, int offset)
    {
        alignas (16) unsigned char area[kDmaStateAreaBytes];
        saveFpuState (area);
        holder.input = block.data() + offset;
        holder.output = holder.input;
        // The routine derives the frame count by dividing by the channel count. For 200 frames of
        // four channels this is 800 even at offset 2: the last pair touched is elements 798 and
        // 799, still inside the block.
        holder.count = uint32_t (block.size()); // frames times channels, whatever the pair's offset
        fn (&holder);
        restoreFpuState (area);
    }

    CodecPrintFunction mPrevious = nullptr;
};

/// The filter written out plainly, in double precision, from the design table.
struct ReferenceRiaa
{
    // b weighs the four previous inputs and a the four previous outputs. The a values are added,
    // so their signs already include the feedback negation. The current input has an implied
    // weight of one.
    double b[4], a[4], gain;
    bool upSampling;
    double x[4] = {}, y[4] = {};

    double step (double in)
    {
        double acc = in;
        for (int i = 0; i < 4; ++i)
            acc += b[i] * x[i];
        for (int i = 0; i < 4; ++i)
            acc += a[i] * y[i];
        // Moves the history from the oldest entry down, so no value is overwritten before it has
        // been passed on. Index 0 is the newest.
        for (int i = 3; i > 0; --i)
            x[i] = x[i - 1], y[i] = y[i - 1];
        x[0] = in;
        y[0] = acc;
        return acc;
    }

    int32_t process (int32_t sample)
    {
        double acc = step (double (sample) / 2147483648.0);
        // At the low rates the filter runs at twice the sample rate: a zero follows each real
        // sample, and only the output of that second step is kept. Both steps advance the history.
        if (upSampling)
            acc = step (0.0);
        // The gain takes the result to 24-bit steps. Clamping must come before the integer
        // conversion, because converting a double outside the int32_t range is undefined.
        const double v = std::nearbyint (std::clamp (acc * gain, -8388608.0, 8388607.0));
        // The 24-bit value moves into the top of the word, so the largest output is 0x7FFFFF00 and
        // the low byte is zero. Shifting as unsigned keeps negative values well defined.
        return int32_t (uint32_t (int32_t (v)) << 8);
    }
};

// The two low rates use four taps on each side and upsampling; the two high rates use three, with
// the fourth set to zero. Any rate not listed gets the 96000 set, so callers must stay within
// kRates.
ReferenceRiaa referenceFor (int rate)
{
    switch (rate)
    {
        case 44100:
            return { { 2.0349993445, 0.1049980335, -1.8950019665, -0.9650006555 },
                     { 0.75031045, 1.089753595, -0.75086336, -0.090306504 },
                     483938.79552,
                     true };
        case 48000:
            return { { 2.032200911, 0.096602733, -1.903397267, -0.967799089 },
                     { 0.667873563, 1.171989885, -0.668382568, -0.172498891 },
                     484274.33984,
                     true };
        case 88200:
            return {
                { 1.0349993445, -0.930001311, -0.9650006555, 0 }, { 0.8557748235, 0.9994998397, -0.8562749838, 0 }, 437969.22368, false
            };
        default:
            return {
                { 1.0322009111, -0.9355981778, -0.9677990889, 0 }, { 0.8667859301, 0.999575444, -0.8672104861, 0 }, 403911.4752, false
            };
    }
}

constexpr int kRates[] = { 44100, 48000, 88200, 96000 };

/// Amplitude of a sine of `hz` through a fresh filter (mono signal on both channels of a pair).
double sineGain (int rate, double hz, double level)
{
    auto holder = std::make_unique<ZqQuadPoleFilterData>();
    ZqQuadPoleFilterFunction fn = ZqQuadPoleFilterData::createRIAA (holder.get(), rate, 2);
    const int frames = rate; // one second to settle, one to measure
    std::vector<int32_t> block (size_t (2 * frames));
    double peak = 0;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int f = 0; f < frames; ++f)
        {
            // Time runs on into the second pass, so the sine has no phase jump that would disturb
            // the settled filter.
            const double t = double (pass * frames + f) / rate;
            const auto s = int32_t (std::lround (level * 2147483648.0 * std::sin (2 * M_PI * hz * t))) & ~0xFF;
            block[size_t (2 * f)] = block[size_t (2 * f + 1)] = s;
        }
        alignas (16) unsigned char area[kDmaStateAreaBytes];
        saveFpuState (area);
        holder->input = holder->output = block.data();
        holder->count = uint32_t (block.size());
        fn (holder.get());
        restoreFpuState (area);
        // The first pass only lets the start-up transient die away; its peaks would distort the
        // measured gain.
        if (pass == 1)
            for (int f = 0; f < frames; ++f)
                peak = std::max (peak, std::abs (double (block[size_t (2 * f)])));
    }
    return peak / (level * 2147483648.0);
}

} // namespace

TEST_F (RiaaTest, CreatePicksTheRoutineByRateAndRefusesTheRest)
{
    const struct
    {
        int rate;
        int channels;
        ZqQuadPoleFilterFunction expected;
        const char* routineLine;
    } cases[] = {
        { 44100, 2, ZqQuadPoleFilterFunction_UpSampling_SSE, "ZqQuadPoleFilterFunction_UpSampling_SSE\n" },
        { 48000, 6, ZqQuadPoleFilterFunction_UpSampling_SSE, "ZqQuadPoleFilterFunction_UpSampling_SSE\n" },
        { 88200, 2, ZqQuadPoleFilterFunction_SSE, "ZqQuadPoleFilterFunction_SSE\n" },
        { 96000, 4, ZqQuadPoleFilterFunction_SSE, "ZqQuadPoleFilterFunction_SSE\n" },
        { 192000, 2, nullptr, nullptr },
        { 32000, 2, nullptr, nullptr },
        { 48000, 1, nullptr, nullptr },
        { 48000, 0, nullptr, nullptr },
    };
    for (const auto& c : cases)
    {
        // Drops the lines of the previous case, so the counts below belong to this call alone.
        logLines().clear();
        auto holder = std::make_unique<ZqQuadPoleFilterData>();
        EXPECT_EQ (ZqQuadPoleFilterData::createRIAA (holder.get(), c.rate, c.channels), c.expected) << c.rate;
        ASSERT_GE (logLines().size(), 1u);
        EXPECT_EQ (logLines()[0],
                   "ZqQuadPoleFilterData::createRIAA freq:" + std::to_string (c.rate) + " chan:" + std::to_string (c.channels) + "\n");
        if (c.routineLine != nullptr)
        {
            ASSERT_EQ (logLines().size(), 2u);
            EXPECT_EQ (logLines()[1], c.routineLine);
        }
        else
        {
            EXPECT_EQ (logLines().size(), 1u);
        }
        // the block sits at the first 16-byte boundary at or after the holder's start plus 32
        const auto start = reinterpret_cast<uintptr_t> (holder.get()) + 32;
        // Rounds up to a multiple of 16: a start ending in 0x28 gives 0x30, one ending in 0x30
        // stays. The block is placed and filled even for the rates and channel counts that return
        // null.
        EXPECT_EQ (reinterpret_cast<uintptr_t> (holder->data), (start + 15) & ~uintptr_t (15));
        EXPECT_EQ (holder->data->scale[0], 2147483648.0);
        EXPECT_EQ (holder->data->channels, c.channels);
    }
    EXPECT_EQ (ZqQuadPoleFilterData::createRIAA (nullptr, 48000, 2), nullptr);
}

TEST_F (RiaaTest, MatchesTheDoublePrecisionReferenceOnThePairOnly)
{
    for (int rate : kRates)
        for (int offset : { 0, 2 })
        {
            SCOPED_TRACE (std::to_string (rate) + " offset " + std::to_string (offset));
            const int channels = 4;
            auto holder = std::make_unique<ZqQuadPoleFilterData>();
            ZqQuadPoleFilterFunction fn = ZqQuadPoleFilterData::createRIAA (holder.get(), rate, channels);
            ASSERT_NE (fn, nullptr);
            // One model per channel of the pair, created outside the block loop so that its
            // history carries on just as the holder's does.
            ReferenceRiaa ref[2] = { referenceFor (rate), referenceFor (rate) };
            uint32_t noise = 12345;
            int worst = 0;
            for (int blockIndex = 0; blockIndex < 5; ++blockIndex) // the state runs on across blocks
            {
                std::vector<int32_t> block (size_t (channels * 200));
                for (size_t i = 0; i < block.size(); ++i)
                {
                    noise = noise * 1664525u + 1013904223u;
                    // The cast comes before the division, so the noise is signed and stays within
                    // an eighth of full scale.
                    block[i] = int32_t (noise & 0xFFFFFF00u) / 8; // about -18 dBFS of noise
                }
                // The filter works in place, so the model needs this copy of the input.
                const std::vector<int32_t> input = block;
                run (fn, *holder, block, offset);
                for (size_t f = 0; f < block.size() / channels; ++f)
                    for (int c = 0; c < channels; ++c)
                    {
                        const size_t i = f * channels + size_t (c);
                        if (c == offset || c == offset + 1)
                        {
                            const int32_t expected = ref[c - offset].process (input[i]);
                            // Dropping the low byte measures the difference in 24-bit steps. One
                            // step is tolerated, so the routines need not match the model bit for
                            // bit.
                            worst = std::max (worst, std::abs ((block[i] >> 8) - (expected >> 8)));
                            EXPECT_EQ (block[i] & 0xFF, 0);
                        }
                        else
                        {
                            ASSERT_EQ (block[i], input[i]) << "channel " << c << " is not the pair's";
                        }
                    }
            }
            EXPECT_LE (worst, 1) << "in 24-bit steps";
        }
}

TEST_F (RiaaTest, ResponseFollowsThePlaybackCurve)
{
    for (int rate : kRates)
    {
        SCOPED_TRACE (rate);
        // Low enough to stay clear of the clamp at the strongest boost: 19.3 dB over 0.74 is a
        // gain of about 6.8, which takes 0.02 to about 0.14.
        const double level = 0.02;
        const double at1k = sineGain (rate, 1000, level);
        EXPECT_NEAR (at1k, 0.74, 0.04);
        const auto dB = [&] (double hz) { return 20 * std::log10 (sineGain (rate, hz, level) / at1k); };
        EXPECT_NEAR (dB (20), 19.3, 0.5);
        EXPECT_NEAR (dB (500), 2.65, 0.3);
        EXPECT_NEAR (dB (2122), -2.9, 0.3);
    }
}

// The constant gain follows from the coefficients. At 96000, one plus the b values is 0.1288 and
// one minus the a values is 0.000849, a ratio of about 151.7; times 403911 / 8388608 this gives
// 7.30. An input of 0.05 therefore settles near 0.365, while 0.5 would reach 3.65 and clamps.
TEST_F (RiaaTest, ConstantInputSettlesAtSevenPointThreeAndClampsBeyondFullScale)
{
    for (int rate : kRates)
    {
        SCOPED_TRACE (rate);
        for (const auto& level : { 0.05, 0.5, -0.5 })
        {
            auto holder = std::make_unique<ZqQuadPoleFilterData>();
            ZqQuadPoleFilterFunction fn = ZqQuadPoleFilterData::createRIAA (holder.get(), rate, 2);
            const auto in = int32_t (std::lround (level * 2147483648.0)) & ~0xFF;
            std::vector<int32_t> block (size_t (2 * 4 * rate), in); // four seconds
            run (fn, *holder, block, 0);
            const int32_t last = block.back();
            if (level == 0.05)
                EXPECT_NEAR (double (last) / double (in), 7.30, 0.05);
            else
                EXPECT_EQ (uint32_t (last), level > 0 ? 0x7FFFFF00u : 0x80000000u) << "clamped, never wrapped";
            // once settled, the sign never flips (the clamp happens before the integer conversion)
            for (size_t i = block.size() / 2; i < block.size(); ++i)
                ASSERT_EQ (block[i] > 0, level > 0) << i;
        }
    }
}

TEST_F (RiaaTest, RunRoutinesRefuseWhatTheyCannotFilter)
{
    auto holder = std::make_unique<ZqQuadPoleFilterData>();
    ZqQuadPoleFilterFunction fn = ZqQuadPoleFilterData::createRIAA (holder.get(), 48000, 4);
    ASSERT_NE (fn, nullptr);
    std::vector<int32_t> block = { 0x10000000, 0x20000000, 0x30000000, 0x40000000, 0x7E, 0x7F };
    const std::vector<int32_t> original = block;

    holder->input = holder->output = block.data();
    holder->count = 3; // fewer samples than channels: no whole frame
    fn (holder.get());
    EXPECT_EQ (block, original);

    // Now one whole frame is available, so each refusal below is due to a pointer and not to the
    // count.
    holder->count = 4;
    ZqQuadPoleFilterBlock* aligned = holder->data;
    // Eight bytes past a 16-byte boundary breaks the alignment the routines require. The good
    // pointer is kept in aligned and put back later.
    holder->data = reinterpret_cast<ZqQuadPoleFilterBlock*> (reinterpret_cast<char*> (aligned) + 8);
    fn (holder.get());
    EXPECT_EQ (block, original) << "a misaligned block is refused";
    holder->data = nullptr;
    fn (holder.get());
    holder->data = aligned;
    holder->input = nullptr;
    fn (holder.get());
    holder->input = block.data();
    holder->output = nullptr;
    fn (holder.get());
    // One comparison covers three refusals: a null block, a null input and a null output.
    EXPECT_EQ (block, original);
    fn (nullptr);
    ZqQuadPoleFilterFunction_SSE (nullptr);

    // one whole frame of four channels: exactly one frame is written, the rest stays
    holder->output = block.data();
    fn (holder.get());
    // From a zero history the first output is about (2.0322 + 0.6679) * 0.125 * 484274, or 163447
    // steps, against an input of 1048576. Element 2 belongs to the other pair, and elements 4 and
    // 5 lie beyond the count.
    EXPECT_NE (block[0], original[0]);
    EXPECT_EQ (block[2], original[2]);
    EXPECT_EQ (block[4], original[4]);
    EXPECT_EQ (block[5], original[5]);
}
