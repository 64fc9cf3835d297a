/*
 * Pins down the texts and icons shown for LFO multiplier and delay feedback values, and the
 * helpers behind a notice that dismisses itself after three seconds. The conversions are plain
 * calls checked against tables, including fractional, negative and NaN input. The notice tests
 * inject a clock held in a local variable, so no test has to wait.
 */
#include <gtest/gtest.h>

#include "gui_korrim/ValueTexts.h"

using namespace Korrim;

TEST (KorrimValueTexts, LfoMultiplierTexts)
{
    // Twelve texts run through the powers of two from 1 to 2k and then repeat: 9 gives 512, and 21
    // gives 512 again because 21 - 12 = 9. Fractions are dropped, so 12.9 reads as 12.
    const std::pair<double, const char*> cases[] = {
        { 0, "1" },  { 1, "2" },    { 9, "512" }, { 10, "1k" },  { 11, "2k" },
        { 12, "1" }, { 21, "512" }, { 23, "2k" }, { 12.9, "1" }, { -1, "2k" }, // negative values wrap instead of indexing out of range
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (lfoMultiplierToText (value), juce::String (text)) << value;
    EXPECT_EQ (lfoMultiplierToText (std::nan ("")), "1");
}

TEST (KorrimValueTexts, LfoMultiplierIcons)
{
    const auto cross = lfoMultiplierToIcon (11), dot = lfoMultiplierToIcon (12);
    // The cross is the closed twelve-point polygon around (84, 284); the dot a round shape at (50.34, 284.91).
    const auto cb = cross.getBounds(), db = dot.getBounds();
    EXPECT_NEAR (cb.getX(), 22.78f, 0.01f);
    EXPECT_NEAR (cb.getRight(), 145.41f, 0.01f);
    EXPECT_NEAR (cb.getY(), 222.61f, 0.01f);
    EXPECT_NEAR (cb.getBottom(), 345.23f, 0.01f);
    EXPECT_TRUE (cross.isUsingNonZeroWinding());
    EXPECT_TRUE (cross.contains (84.0f, 284.0f));
    EXPECT_FALSE (cross.contains (84.0f, 230.0f)); // between the bars' upper arms

    EXPECT_NEAR (db.getCentreX(), 50.34f, 0.01f);
    EXPECT_NEAR (db.getCentreY(), 284.91f, 0.01f);
    EXPECT_NEAR (db.getWidth(), 71.4f, 0.05f);
    EXPECT_NEAR (db.getHeight(), 71.2f, 0.05f);
    // Bounds alone would accept any round outline, so the curve segments are counted too.
    int quadratics = 0;
    for (juce::Path::Iterator it (dot); it.next();)
        quadratics += it.elementType == juce::Path::Iterator::quadraticTo;
    EXPECT_EQ (quadratics, 8);

    // The icon changes between 11 and 12, where the texts start over. Unlike the texts, icons do
    // not wrap: -1 and 24 give an empty path.
    EXPECT_EQ (lfoMultiplierToIcon (0).getBounds(), cb);
    EXPECT_EQ (lfoMultiplierToIcon (23).getBounds(), db);
    EXPECT_TRUE (lfoMultiplierToIcon (24).isEmpty());
    EXPECT_TRUE (lfoMultiplierToIcon (-1).isEmpty());
}

TEST (KorrimValueTexts, DelayFeedbackTexts)
{
    // The scale is value * 100 / 64, cut to a whole number: 127 gives 198.4, shown as 198. The
    // fraction goes before scaling, since 127.9 would otherwise give 199.
    const std::pair<double, const char*> cases[] = {
        { 0, "0" }, { 1, "1" }, { 32, "50" }, { 64, "100" }, { 127, "198" }, { 127.9, "198" }
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (delayFeedbackToText (value), juce::String (text)) << value;
    EXPECT_EQ (delayFeedbackToText (std::nan ("")), "0");
}

TEST (KorrimValueTexts, TransientNotice)
{
    EXPECT_EQ (fixedNotificationText ("Tag saved.")(), "Tag saved.");

    juce::int64 now = 1'700'000'000'000;
    // The lambda holds `now` by reference, so assigning to it moves the timer's clock.
    const auto timer = threeSecondNotificationTimer ([&now] { return now; });
    const juce::int64 made = now;
    using R = Notification::TimerFunctionResult;
    const std::pair<juce::int64, R> ticks[] = {
        { 0, R::Show }, { 1000, R::Show }, { 2999, R::Show }, { 3000, R::Dismiss }, { 4000, R::Dismiss }
    };
    for (const auto& [after, result] : ticks)
    {
        now = made + after;
        EXPECT_EQ (timer(), result) << after;
    }

    // As the timer function of a notice: made at `now`, shown until three seconds have passed.
    Notification notice (fixedNotificationText ("Saved."), Notification::Type::Info, Notification::Buttons::none, false,
                         threeSecondNotificationTimer ([&now] { return now; }), nullptr);
    // The loop left `now` at made + 4000, so this passes only if the second timer counts from its
    // own creation.
    EXPECT_EQ (notice.getText(), "Saved.");
    now += 2999;
    EXPECT_EQ (notice.getTimerFunction()(), R::Show);
    now += 1;
    EXPECT_EQ (notice.getTimerFunction()(), R::Dismiss);
}
