// The output frame-difference counter: a second at the expected value forgives an earlier excursion.
#include "FrameDiffCounter.h"

#include <gtest/gtest.h>

namespace
{
// Three output requests of 10 frames: expected -30, low limit -50, high limit -20.
struct Counter
{
    uint32_t outMax = 3;
    FrameDiffCounter counter;
    Counter() { counter.bind (&outMax, 48000); }
    // Passes of 10 output frames that each leave the value at `held`; the first pass that asks for a
    // restart (0: none).
    int hold (int64_t held, int passes)
    {
        for (int pass = 1; pass <= passes; ++pass)
        {
            counter.mValue = held + 10;
            if (counter.on_Output (10))
                return pass;
        }
        return 0;
    }
};
} // namespace

TEST (FrameDiffCounter, ASecondAtTheExpectedValueClearsTheCounts)
{
    struct Case
    {
        const char* what;
        int64_t excursion;
        int justUnder; // passes just short of a restart
    };
    const Case cases[] = {
        { "at the low limit", -50, 4799 },
        { "below the low limit", -60, 2399 },
        { "at the high limit", -20, 4799 },
        { "above the high limit", -10, 2399 },
    };
    for (const Case& c : cases)
    {
        // One second (48000 frames) at the expected value: the excursion again does not restart.
        Counter steady;
        EXPECT_EQ (steady.hold (c.excursion, c.justUnder), 0) << c.what;
        EXPECT_EQ (steady.hold (-30, 4800), 0) << c.what;
        EXPECT_EQ (steady.counter.mStable, -1) << c.what;
        EXPECT_EQ (steady.hold (c.excursion, c.justUnder), 0) << c.what;
        EXPECT_EQ (steady.hold (c.excursion, 1), 1) << c.what;

        // Ten frames short of a second forgives nothing: the next pass of the excursion restarts.
        Counter brief;
        EXPECT_EQ (brief.hold (c.excursion, c.justUnder), 0) << c.what;
        EXPECT_EQ (brief.hold (-30, 4799), 0) << c.what;
        EXPECT_EQ (brief.hold (c.excursion, 1), 1) << c.what;
    }
}

TEST (FrameDiffCounter, TheExpectedValueBeforeAnyExcursionCountsNothing)
{
    Counter c;
    EXPECT_EQ (c.hold (-30, 100), 0);
    EXPECT_EQ (c.counter.mStable, -1);
    EXPECT_EQ (c.hold (-50, 4799), 0);
    EXPECT_EQ (c.counter.mHitLow, 47990);
    EXPECT_EQ (c.counter.mStable, 0);
}
