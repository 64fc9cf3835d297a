/*
 * Drives the animator by calling its timer callback by hand, so the results do not depend on the
 * clock. The tests collect what the value callback receives and count the calls of the finish
 * callback. From these they check the path, the exact end value and what happens when a second
 * animation replaces a running one.
 */
#include "control_panel/SpringMassAnimator.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Ticks by hand until the motion ends; the count of ticks it took.
int runToEnd (SpringMassAnimator& a)
{
    int ticks = 0;
    // The cap keeps a motion that does not settle from hanging the test.
    while (a.isTimerRunning() && ticks < 1000)
    {
        a.timerCallback();
        ++ticks;
    }
    return ticks;
}
} // namespace

TEST (SpringMassAnimator, SlideOf388Pixels)
{
    SpringMassAnimator a;
    std::vector<float> values;
    int finished = 0;
    a.animate (
        388.0f, 0.0f, new Mass (12.0f), new Spring (2.5f, 7.5f), [&] (float v) { values.push_back (v); }, [&] { ++finished; });
    const int ticks = runToEnd (a);
    EXPECT_EQ (ticks, 21);
    ASSERT_GE (values.size(), 5u);
    // The start value arrives before the first tick. The steps fit a speed that grows by (2.5 *
    // distance - 7.5 * speed) / 12 per tick: 388 * 2.5 / 12 is 80.8, giving 307.2, and the next
    // step of 94.3 gives 212.9.
    const float expected[] = { 388.0f, 307.2f, 212.9f, 133.2f, 75.5f };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR (values[i], expected[i], 0.1f) << i;
    // The motion overshoots the target of 0 before it ends there exactly.
    EXPECT_NEAR (*std::min_element (values.begin(), values.end()), -2.7f, 0.1f);
    EXPECT_EQ (values.back(), 0.0f);
    EXPECT_EQ (finished, 1);
}

TEST (SpringMassAnimator, AlreadyAtTargetStopsOnTheFirstTick)
{
    SpringMassAnimator a;
    std::vector<float> values;
    int finished = 0;
    a.animate (
        5.0f, 5.0f, new Mass (12.0f), new Spring (3.0f, 7.5f), [&] (float v) { values.push_back (v); }, [&] { ++finished; });
    EXPECT_EQ (runToEnd (a), 1);
    EXPECT_EQ (values, (std::vector<float> { 5.0f, 5.0f }));
    EXPECT_EQ (finished, 1);
}

TEST (SpringMassAnimator, NewAnimateFinishesTheRunningOne)
{
    SpringMassAnimator a;
    std::vector<float> values;
    int firstFinished = 0, secondFinished = 0;
    a.animate (
        0.0f, 100.0f, new Mass (12.0f), new Spring (2.5f, 7.5f), [&] (float v) { values.push_back (v); }, [&] { ++firstFinished; });
    a.timerCallback();
    values.clear();
    a.animate (
        50.0f, 60.0f, new Mass (12.0f), new Spring (2.5f, 7.5f), [&] (float v) { values.push_back (v); }, [&] { ++secondFinished; });
    EXPECT_EQ (values, (std::vector<float> { 100.0f, 50.0f })); // the old target, then the new start
    EXPECT_EQ (firstFinished, 1);
    EXPECT_EQ (secondFinished, 0);
    runToEnd (a);
    EXPECT_EQ (firstFinished, 1);
    EXPECT_EQ (secondFinished, 1);
    EXPECT_EQ (a.getPosition(), 60.0f);
}
