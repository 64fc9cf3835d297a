#include "gui_korrim/ValueTexts.h"

#include <cmath>
#include <limits>

namespace Korrim
{
namespace
{
/** The value truncated to an int; NaN reads as 0, values beyond the int range as its ends. */
int truncated (double value)
{
    if (std::isnan (value))
        return 0;
    if (value >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return (int) value;
}

juce::Path crossIcon()
{
    static const float points[][2] = {
        { 145.41f, 327.94f }, { 128.39f, 345.23f }, { 84.09f, 300.94f }, { 39.80f, 345.23f },  { 22.78f, 328.22f },  { 67.08f, 284.20f },
        { 23.06f, 239.91f },  { 40.08f, 222.61f },  { 84.38f, 266.91f }, { 128.39f, 222.89f }, { 145.12f, 239.91f }, { 101.39f, 283.92f },
    };
    juce::Path p;
    p.setUsingNonZeroWinding (true);
    p.startNewSubPath (points[0][0], points[0][1]);
    for (size_t i = 1; i < std::size (points); ++i)
        p.lineTo (points[i][0], points[i][1]);
    p.closeSubPath();
    return p;
}

juce::Path dotIcon()
{
    // Eight quadratic segments around an ellipse; each control point sits on the tangents' crossing.
    const float cx = 50.34f, cy = 284.91f, rx = 71.4f / 2.0f, ry = 71.2f / 2.0f;
    const float step = juce::MathConstants<float>::twoPi / 8.0f, reach = 1.0f / std::cos (step / 2.0f);
    juce::Path p;
    p.startNewSubPath (cx + rx, cy);
    for (int i = 0; i < 8; ++i)
    {
        const float mid = step * ((float) i + 0.5f), end = step * (float) (i + 1);
        p.quadraticTo (cx + rx * reach * std::cos (mid), cy + ry * reach * std::sin (mid), cx + rx * std::cos (end),
                       cy + ry * std::sin (end));
    }
    p.closeSubPath();
    return p;
}
} // namespace

const ValueToText lfoMultiplierToText = [] (double value) -> juce::String
{
    const int n = ((truncated (value) % 12) + 12) % 12;
    if (n == 10)
        return "1k";
    if (n == 11)
        return "2k";
    return juce::String (1 << n);
};

const ValueToPath lfoMultiplierToIcon = [] (double value) -> juce::Path
{
    const int v = truncated (value);
    if (v >= 0 && v < 12)
        return crossIcon();
    if (v >= 12 && v < 24)
        return dotIcon();
    return {};
};

const ValueToText delayFeedbackToText = [] (double value)
{
    const double v = (double) truncated (value);
    return juce::String ((juce::int64) (v * 100.0 * 0.015625));
};

Notification::TextFunction fixedNotificationText (const juce::String& text)
{
    return [text] { return text; };
}

Notification::TimerFunction threeSecondNotificationTimer (NotificationClock clock)
{
    if (!clock)
        clock = [] { return juce::Time::currentTimeMillis(); };
    const juce::int64 created = clock();
    return [clock, created]
    {
        const double elapsed = (double) (clock() - created) * 0.001;
        return elapsed < 3.0 ? Notification::TimerFunctionResult::Show : Notification::TimerFunctionResult::Dismiss;
    };
}

} // namespace Korrim
