#pragma once

#include <functional>

#include <juce_graphics/juce_graphics.h>

#include "gui_machine/ValueTexts.h"
#include "zandorix/Notification.h"

namespace Korrim
{

/** LFO multiplier 0..23 as a power of two: "1" .. "512", "1k", "2k"; 12..23 read as 0..11. */
extern const ValueToText lfoMultiplierToText;
/** The multiplier's icon: a cross for 0..11, a dot for 12..23; empty otherwise. */
extern const ValueToPath lfoMultiplierToIcon;
/** Delay feedback 0..127 as the percentage the delay shows, 0..198. */
extern const ValueToText delayFeedbackToText;

/** Milliseconds since 1970 (UTC). */
using NotificationClock = std::function<juce::int64()>;

/** Text function of a transient notice: always the text given. */
Notification::TextFunction fixedNotificationText (const juce::String& text);

/** Timer function of a transient notice made now: show for three seconds, then dismiss. */
Notification::TimerFunction threeSecondNotificationTimer (NotificationClock clock = [] { return juce::Time::currentTimeMillis(); });

} // namespace Korrim
