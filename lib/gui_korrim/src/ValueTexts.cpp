/*
 * Makes the callbacks that give a Notification its text and its three-second lifetime.
 */
#include "gui_korrim/ValueTexts.h"

namespace Korrim
{
Notification::TextFunction fixedNotificationText (const juce::String& text)
{
    return [text] { return text; };
}

Notification::TimerFunction threeSecondNotificationTimer (NotificationClock clock)
{
    if (!clock)
        clock = [] { return juce::Time::currentTimeMillis(); };
    // The three seconds run from this call, not from the first time the returned function is
    // asked.
    const juce::int64 created = clock();
    return [clock, created]
    {
        const double elapsed = (double) (clock() - created) * 0.001;
        return elapsed < 3.0 ? Notification::TimerFunctionResult::Show : Notification::TimerFunctionResult::Dismiss;
    };
}

} // namespace Korrim
