// The timestamp filter's reset, phases, fitted time and the time record it fills.
#include "asio_client/QVTimestampFilter.h"

#include "win32/Sync.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace asio_client;

namespace
{

// These tests drive the timestamp filter from a hand-set clock, so its results can be worked out
// exactly. gNow counts milliseconds, while the filter's periods and times are in nanoseconds. A
// test calls reset with a buffer size and rate, then moves gNow and calls update once per buffer,
// which advances the sample position and the fitted time. gNow is shared, so a test that updates
// the filter sets it first.
uint32_t gNow = 0;
uint32_t fakeClock() { return gNow; }

TEST (TimestampFilter, ResetClampsRateAndBufferAndComputesThePeriod)
{
    QVTimestampFilter f (0, fakeClock);
    const struct
    {
        int frames, rate, minimum;
        // The period is frames x 1,000,000,000 / rate, cut to whole nanoseconds after clamping:
        // 512 at 48000 gives 10,666,666. Zero frames become 1 and rate 0 becomes 44100, but rate
        // -1 ends at the upper limit, 768000. The minimum can raise the buffer, as 256 to 1024 in
        // the third case.
        uint64_t bufferFrames, rateOut, period;
    } cases[] = {
        { 0, 0, 0, 1, 44100, 22675 },
        { 512, 48000, 256, 512, 48000, 10666666 },
        { 256, 48000, 1024, 1024, 48000, 21333333 },
        { 256, 1000000, 256, 256, 768000, 333333 },
        { 256, -1, 256, 256, 768000, 333333 },
        { 99999, 48000, 0, 16384, 48000, 341333333 },
    };
    for (auto& c : cases)
    {
        f.reset (c.frames, c.rate, c.minimum);
        EXPECT_EQ (f.bufferFrames, c.bufferFrames) << c.frames << "/" << c.rate;
        EXPECT_EQ (f.sampleRate, c.rateOut);
        EXPECT_EQ (f.bufferPeriod, c.period);
        EXPECT_EQ (f.samplePosition, 0u);
    }
}

TEST (TimestampFilter, ThePeriodIsCappedAndReturned)
{
    // The request count is shared by the process, so the test compares with its starting value.
    // The inner scope ends the filter's life, which has to give its request back.
    const int before = win32::timerPeriodRequests (20);
    {
        QVTimestampFilter f (50, fakeClock);
        EXPECT_EQ (f.timerPeriod, 20u);
        EXPECT_EQ (win32::timerPeriodRequests (20), before + 1);
    }
    EXPECT_EQ (win32::timerPeriodRequests (20), before);
    QVTimestampFilter none (0, fakeClock);
    EXPECT_EQ (none.timerPeriod, 0u);
}

TEST (TimestampFilter, PhasesTurnEvery256UpdatesAndTheFirstTimeIsNowMinusABuffer)
{
    QVTimestampFilter f (0, fakeClock);
    f.reset (256, 48000, 256);
    gNow = 1000;
    f.update (256);
    EXPECT_EQ (f.smoothedTime, 1000ull * 1000000 - f.bufferPeriod);
    for (int i = 1; i < 256; ++i)
    {
        gNow += 5;
        f.update (256);
    }
    EXPECT_EQ (f.phase, 1);
    // One update before the loops and 255 in the first make 256, the end of phase 0. These 768
    // more complete four phases and wrap to 0.
    for (int i = 256; i < 1024; ++i)
    {
        gNow += 5;
        f.update (256);
    }
    EXPECT_EQ (f.phase, 0);
    EXPECT_EQ (f.updateCount, 1024u);
    EXPECT_EQ (f.samplePosition, 1024u * 256);
    // An out-of-range phase makes the next update start over at phase 0, as the first sample of
    // that phase and of fitA.
    f.phase = 9;
    gNow += 5;
    f.update (256);
    EXPECT_EQ (f.phase, 0);
    EXPECT_EQ (f.phaseCount, 1u);
    EXPECT_EQ (f.fitA.count, 1u);
}

TEST (TimestampFilter, ASteadyClockIsFittedExactlyAcrossThePhases)
{
    QVTimestampFilter f (0, fakeClock);
    // One buffer lasts exactly 5 ms, so the whole-millisecond clock adds no rounding and the fit
    // can be compared for equality.
    f.reset (250, 50000, 250); // 20,000 ns per frame
    gNow = 7;
    for (int i = 0; i < 2000; ++i)
    {
        gNow += 5;
        f.update (250);
        ASSERT_EQ (f.smoothedTime, uint64_t (gNow) * 1000000 - 5000000) << i;
    }
}

TEST (TimestampFilter, TheTimeNeverFallsWhereTheOutputChangesFits)
{
    // Switches that come late for a while and then catch up: the young fit and the old one then
    // disagree by more than a buffer where the output passes between them.
    QVTimestampFilter f (0, fakeClock);
    f.reset (64, 48000, 64);
    gNow = 100;
    uint64_t last = 0;
    int falls = 0;
    for (int i = 0; i < 4000; ++i)
    {
        gNow += i % 700 < 300 ? 3 : 1;
        f.update (64);
        if (i > 0)
        {
            ASSERT_GE (f.smoothedTime, last) << i;
            // Counts times that repeat, not times that go back; the assertion above rules those
            // out.
            falls += f.smoothedTime == last;
        }
        last = f.smoothedTime;
    }
    EXPECT_GT (falls, 0); // the clock was held where the fits disagreed
}

TEST (TimestampFilter, TheTimeRecordFlagsARateChangeOnce)
{
    QVTimestampFilter f (0, fakeClock);
    f.reset (256, 48000, 256);
    // In nanoseconds this time needs more than 32 bits, so the high half of the record's system
    // time is tested too.
    gNow = 0x12345;
    f.update (256);
    ASIOTimeRecord t;
    // A last rate other than 48000 adds 0x10 to the flags. The call stores 48000 here, so the
    // second one returns plain 7.
    double last = 44100;
    f.fillAsioTime (&t, &last);
    EXPECT_EQ (t.flags, 0x17u);
    EXPECT_EQ (last, 48000.0);
    EXPECT_EQ (t.speed, 1.0);
    EXPECT_EQ (t.sampleRate, 48000.0);
    EXPECT_EQ (t.samplePositionLo, 256u);
    EXPECT_EQ (t.samplePositionHi, 0u);
    EXPECT_EQ (t.timeCodeSamplesLo, 256u);
    EXPECT_EQ ((uint64_t (t.systemTimeHi) << 32) | t.systemTimeLo, f.smoothedTime);
    EXPECT_EQ (t.timeCodeFlags, 0u);
    f.fillAsioTime (&t, &last);
    EXPECT_EQ (t.flags, 7u);
    f.fillAsioTime (nullptr, &last);
    EXPECT_EQ (f.getSamplePosition32(), 256u);
}

} // namespace

// Switches on time, read from the millisecond clock: past the first 512 updates every step of the
// fitted time, hand-overs between the fits included, stays within a quarter of a buffer's period.
TEST (TimestampFilter, OnTimeSwitchesStepEvenlyThroughTheHandOvers)
{
    const struct
    {
        int frames, rate;
    } cases[] = { { 64, 48000 }, { 1024, 48000 }, { 32, 44100 }, { 512, 96000 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frames);
        SCOPED_TRACE (c.rate);
        QVTimestampFilter f (0, fakeClock);
        f.reset (c.frames, c.rate, c.frames);
        const double period = double (c.frames) * 1e9 / c.rate;
        const double start = 123456.0e6;
        uint64_t last = 0;
        int off = 0;
        for (int i = 1; i <= 5000; ++i)
        {
            // A 64-frame buffer lasts 1.333 ms, so the clock moves by 1 or 2 ms a step. The filter
            // has to smooth that to within 0.333 ms.
            gNow = uint32_t ((start + i * period) / 1e6); // timeGetTime's whole milliseconds
            f.update (c.frames);
            // The signed difference turns a backward step into a negative number, which counts as
            // off.
            if (i > 512 && std::fabs (double (int64_t (f.smoothedTime - last)) - period) > 0.25 * period)
                ++off;
            last = f.smoothedTime;
        }
        EXPECT_EQ (off, 0);
    }
}
