#pragma once

#include <functional>

#include <juce_graphics/juce_graphics.h>

#include "gui_machine/ValueTexts.h"
#include "zandorix/Notification.h"

namespace Korrim
{

using ::delayFeedbackToText;
using ::lfoMultiplierToIcon;
using ::lfoMultiplierToText;

/** Milliseconds since 1970 (UTC). */
using NotificationClock = std::function<juce::int64()>;

/** Text function of a transient notice: always the text given. */
Notification::TextFunction fixedNotificationText (const juce::String& text);

/** Timer function of a transient notice made now: show for three seconds, then dismiss. */
Notification::TimerFunction threeSecondNotificationTimer (NotificationClock clock = [] { return juce::Time::currentTimeMillis(); });

} // namespace Korrim
