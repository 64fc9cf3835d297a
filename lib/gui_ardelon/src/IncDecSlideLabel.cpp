/*
 * Implements a number label whose value changes by vertical dragging, the mouse wheel or typed
 * text. These inputs all end in setValue(), which snaps to the interval, refreshes the text and
 * tells the listeners at once, later or not at all. mouseDown() arms a drag, mouseDrag() turns
 * movement into a value in absolute or velocity mode, and mouseUp() restores the mouse and ends
 * the drag. Listeners may delete the label during a callback, so the notification loops watch it
 * through a weak reference.
 */
#include "gui_ardelon/IncDecSlideLabel.h"

#include "gui_machine/MenuRunner.h"

#include <cmath>

namespace Ardelon
{
/** Lives from mouse-down to mouse-up (or around a wheel step): dragStarted on creation, dragEnded on
    destruction, every listener last registered first. */
class IncDecSlideLabel::DragNotification
{
public:
    explicit DragNotification (IncDecSlideLabel& l) : label (l)
    {
        juce::WeakReference<IncDecSlideLabel> alive (&label);
        // A listener may remove others or delete the label. Counting down with a fresh size check
        // copes with a shrinking list, and the weak reference ends the loop once the label is
        // gone.
        for (int i = label.listeners.size(); --i >= 0 && alive != nullptr;)
            if (i < label.listeners.size())
                label.listeners.getUnchecked (i)->dragStarted (label);
    }
    ~DragNotification()
    {
        juce::WeakReference<IncDecSlideLabel> alive (&label);
        for (int i = label.listeners.size(); --i >= 0 && alive != nullptr;)
            if (i < label.listeners.size())
                label.listeners.getUnchecked (i)->dragEnded (label);
    }

private:
    IncDecSlideLabel& label;
};

IncDecSlideLabel::IncDecSlideLabel()
{
    currentValue.addListener (this);
    textLabel.setJustificationType (juce::Justification::centred);
    textLabel.setFont (juce::Font ("Grotesk Text 55", 14.0f, juce::Font::plain));
    // Editing starts on a double click, which leaves single clicks free for dragging.
    textLabel.setEditable (false, true, false);
    textLabel.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // The text label fills the whole component, so mouse events reach this class only through this
    // registration.
    textLabel.addMouseListener (this, true);
    textLabel.addListener (this);
    addAndMakeVisible (textLabel);
}

IncDecSlideLabel::~IncDecSlideLabel()
{
    currentValue.removeListener (this);
    textLabel.removeListener (this);
    textLabel.removeMouseListener (this);
    // The listeners may be going too: a drag cut short by destruction tells nobody.
    listeners.clear();
    dragNotification.reset();
}

void IncDecSlideLabel::setRange (double newMinimum, double newMaximum, double newInterval)
{
    if (newMinimum == minimum && newMaximum == maximum && newInterval == interval)
        return;
    minimum = newMinimum;
    maximum = newMaximum;
    interval = newInterval;
    // Decimals are counted by stripping trailing zeros from the interval times 10^7: 0.25 gives
    // 2500000, five zeros go, and 7 - 5 = 2 decimals remain. An interval of 0 keeps all 7.
    decimals = 7;
    if (interval != 0.0)
    {
        // Intervals between 1e-7 and 214 give a defined count; others keep what the loop leaves.
        const double scaled = std::abs (interval * 10000000.0);
        int v = scaled < 2147483647.0 ? (int) scaled : 0;
        while (v != 0 && v % 10 == 0 && decimals > 0)
        {
            --decimals;
            v /= 10;
        }
    }
    // The current value is fitted to the new range silently, without telling the listeners.
    setValue (getValue(), juce::dontSendNotification);
    updateText();
}

double IncDecSlideLabel::getValue() const { return (double) currentValue.getValue(); }

// Rounds to the nearest step counted from minimum, not from 0: with minimum 0 and interval 0.25,
// 0.4 becomes 0.5. The limits are applied after rounding, because a step can overshoot: with
// interval 0.3 and maximum 1, 1.1 rounds to 1.2 and is cut to 1.
double IncDecSlideLabel::snapValue (double x) const
{
    if (interval > 0.0)
        x = minimum + interval * std::floor ((x - minimum) / interval + 0.5);
    if (!(x > minimum)) // also a NaN
        return minimum;
    if (minimum >= maximum)
        return minimum;
    return std::min (x, maximum);
}

juce::String IncDecSlideLabel::textOf (double value) const
{
    const juce::String number = decimals < 1 ? juce::String ((juce::int64) value) : juce::String (value, decimals);
    return number + suffix;
}

void IncDecSlideLabel::updateText()
{
    const auto text = textOf (getValue());
    if (text != textLabel.getText())
        textLabel.setText (text, juce::dontSendNotification);
}

void IncDecSlideLabel::setValue (double x, juce::NotificationType notification)
{
    x = snapValue (x);
    // Compares the snapped value, so drag movements smaller than one step notify nobody.
    if (x != lastShownValue)
    {
        // Passing true discards what is being typed, so a half-finished entry can't overwrite the
        // new value.
        textLabel.hideEditor (true);
        lastShownValue = x;
        if (getValue() != x)
            currentValue = x;
        updateText();
        repaint();
        triggerChangeMessage (notification);
        return;
    }
    // A rejected or unchanged entry: the valid text comes back.
    textLabel.hideEditor (true);
    textLabel.setText (textOf (lastShownValue), juce::dontSendNotification);
}

void IncDecSlideLabel::refreshShownValue()
{
    updateText();
    repaint();
}

void IncDecSlideLabel::triggerChangeMessage (juce::NotificationType notification)
{
    if (notification == juce::dontSendNotification)
        return;
    // The text is brought up to date first, so listeners see a label that matches its value.
    refreshShownValue();
    if (notification == juce::sendNotificationSync)
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void IncDecSlideLabel::handleAsyncUpdate()
{
    // A synchronous call also lands here, and cancelling drops an update queued earlier that would
    // notify the listeners a second time.
    cancelPendingUpdate();
    juce::WeakReference<IncDecSlideLabel> alive (this);
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i < listeners.size())
            listeners.getUnchecked (i)->valueChanged (*this);
        if (alive == nullptr)
            return;
    }
}

void IncDecSlideLabel::addListener (Listener* listener)
{
    // Duplicates are ignored, since a listener held twice would be called twice and
    // removeListener() takes out only one entry.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void IncDecSlideLabel::removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

void IncDecSlideLabel::setTextValueSuffix (const juce::String& newSuffix)
{
    if (newSuffix == suffix)
        return;
    suffix = newSuffix;
    updateText();
}

void IncDecSlideLabel::resized() { textLabel.setBounds (getLocalBounds()); }

void IncDecSlideLabel::valueChanged (juce::Value&) { refreshShownValue(); }

void IncDecSlideLabel::labelTextChanged (juce::Label* label)
{
    if (label != &textLabel)
        return;
    // The number parser stops at the suffix; text that is no number reads as 0.
    setValue (textLabel.getText().getDoubleValue(), juce::sendNotificationAsync);
}

void IncDecSlideLabel::mouseDown (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    dragArmed = false;
    dragStarted = false;
    lastDragPosition = dragStartPosition = e.position;
    // Ends a drag that is still open before a new press is handled, so its dragEnded comes before
    // the next dragStarted.
    dragNotification.reset();
    if (e.mods.isPopupMenu() && popupMenuEnabled)
    {
        showPopupMenu();
        return;
    }
    // With an empty range nothing is armed, and mouseDrag() and mouseUp() then leave the value
    // alone.
    if (maximum > minimum)
    {
        dragArmed = true;
        textLabel.hideEditor (true);
        draggedValueIndex = 0;
        valueWhileDragging = valueOnMouseDown = getValue();
        dragNotification = std::make_unique<DragNotification> (*this);
        mouseDrag (event);
    }
}

void IncDecSlideLabel::mouseDrag (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    if (!dragArmed || !(maximum > minimum))
        return;
    if (!dragStarted)
    {
        if (e.position.getDistanceFrom (dragStartPosition) < 10.0f)
            return;
        dragStarted = true;
        dragStartPosition = e.position; // the first 10 pixels do not count
    }
    // The modifier key inverts the chosen mode for as long as it is held.
    const bool swap = keySwapsDragMode && (e.mods.isCtrlDown() || e.mods.isAltDown());
    const double range = maximum - minimum;
    // Absolute applies when velocity mode is off without the swap key or on with it. It is also
    // forced when one step is wider than one pixel's share of the range: with range 10 and
    // dragRegionSize 100, any interval above 0.1.
    const bool absolute = velocityMode == swap || interval > range / (double) juce::jmax (1, dragRegionSize);
    if (absolute)
    {
        // The distance from the drag start is added to the starting proportion. With a range of 0
        // to 100, a start at 50 and pixelsForFullRange at 250, moving up 25 pixels gives 0.1 + 0.5
        // = 0.6, so 60.
        const double p = (double) (dragStartPosition.y - e.position.y) / (double) pixelsForFullRange + (valueOnMouseDown - minimum) / range;
        valueWhileDragging = minimum + juce::jlimit (0.0, 1.0, p) * range;
    }
    else
    {
        const double d = (double) (e.position.y - lastDragPosition.y);
        const double maxSpeed = juce::jmax (200.0, (double) dragRegionSize);
        const double speed = juce::jlimit (0.0, maxSpeed, std::abs (d));
        if (speed != 0.0)
        {
            // t runs up to 0.5 and the sine makes slow movement finer: t = 0 gives a step of 0,
            // and t = 0.5 gives 0.2 * velocitySensitivity of the range, the largest step per
            // event.
            const double t = std::min (0.5, velocityOffset + std::max (0.0, speed - velocityThreshold) / maxSpeed);
            double s = 0.2 * velocitySensitivity * (1.0 + std::sin (juce::MathConstants<double>::pi * (1.5 + t)));
            if (d > 0.0)
                s = -s; // moving the mouse up raises the value
            const double p = (valueWhileDragging - minimum) / range + s;
            valueWhileDragging = minimum + juce::jlimit (0.0, 1.0, p) * range;
            juce::MouseInputSource source (e.source);
            // Lets the drag go on past the screen edge; restoreMouseIfHidden() undoes it on
            // release.
            source.enableUnboundedMouseMovement (true);
        }
    }
    valueWhileDragging = juce::jlimit (minimum, maximum, valueWhileDragging);
    // valueWhileDragging keeps the unsnapped value while setValue() snaps its own copy, so small
    // velocity steps add up until they reach the next interval.
    if (draggedValueIndex == 0)
        setValue (valueWhileDragging, notifyOnlyOnRelease ? juce::dontSendNotification : juce::sendNotificationSync);
    lastDragPosition = e.position;
}

void IncDecSlideLabel::mouseUp (const juce::MouseEvent&)
{
    if (dragArmed && maximum > minimum)
    {
        restoreMouseIfHidden();
        // When drags are silent, one message is sent on release, and only if the value differs
        // from the one at mouse-down. Being asynchronous, it arrives after the dragEnded call
        // below.
        if (notifyOnlyOnRelease && valueOnMouseDown != getValue())
        {
            refreshShownValue();
            triggerAsyncUpdate();
        }
    }
    draggedValueIndex = -1;
    dragNotification.reset();
}

void IncDecSlideLabel::restoreMouseIfHidden()
{
    for (auto source : juce::Desktop::getInstance().getMouseSources())
    {
        if (!source.isUnboundedMouseMovementEnabled())
            continue;
        source.enableUnboundedMouseMovement (false);
        const double v = getValue();
        const double proportion = maximum <= minimum ? 0.5 : v < minimum ? 0.0 : v > maximum ? 1.0 : (v - minimum) / (maximum - minimum);
        // Puts the pointer back level with the current value: a proportion of 0.25 in a 100 pixel
        // region lies 75 pixels below dragRegionStart.
        const auto local = juce::Point<float> ((float) getWidth() * 0.5f, (float) (dragRegionStart + dragRegionSize * (1.0 - proportion)));
        source.setScreenPosition (localPointToGlobal (local));
    }
}

void IncDecSlideLabel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!wheelEnabled)
        return;
    const auto time = e.eventTime.toMilliseconds();
    // One wheel event can arrive twice, through the listener on textLabel and by being passed up
    // to the parent; the equal timestamp drops the second.
    if (time == lastWheelEventTime)
        return;
    lastWheelEventTime = time;
    if (!(maximum > minimum) || e.mods.isAnyMouseButtonDown())
        return;
    // Here false keeps the typed text, so an open entry is committed before the wheel step is
    // added to it.
    textLabel.hideEditor (false);
    const double amount =
        (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY) * (wheel.isReversed ? -1.0 : 1.0);
    const double step = amount * interval;
    if (step == 0.0)
        return;
    // A movement always covers at least one interval: an amount of 0.1 with interval 1 moves by 1,
    // and -0.1 moves by -1. With an interval of 0 the step is 0 and the wheel does nothing.
    const double next = getValue() + std::copysign (std::max (std::abs (step), interval), step);
    {
        // The scope makes listeners see dragStarted, the change and dragEnded in that order, as
        // with a real drag.
        const DragNotification around (*this);
        setValue (next, juce::sendNotificationSync);
    }
    draggedValueIndex = -1;
}

void IncDecSlideLabel::showPopupMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (1, "Velocity-sensitive mode", true, velocityMode);
    // The label may be deleted while the menu is open, so it is checked before its member is
    // touched.
    juce::WeakReference<IncDecSlideLabel> alive (this);
    const int chosen = runMenu (menu);
    if (alive != nullptr && chosen == 1)
        velocityMode = !velocityMode;
}
} // namespace Ardelon
