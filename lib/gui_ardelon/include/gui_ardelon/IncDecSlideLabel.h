/*
 * Holds a number in a juce::Value and its text in a juce::Label, with handlers for pointer input,
 * typed text and changes to the Value. A drag spans mouseDown, mouseDrag and mouseUp, and the
 * start position and value kept in members carry it from one call to the next. Registered Listener
 * objects are the way out to the owner, and the AsyncUpdater base allows work to be put off to a
 * later message-thread callback.
 */
#pragma once
// A number field changed by dragging up and down (absolute or velocity-sensitive), by the mouse wheel
// or by typing; the settings pages use it for voltages, times and the tempo.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Ardelon
{
class IncDecSlideLabel : public juce::Component, public juce::Value::Listener, public juce::AsyncUpdater, public juce::Label::Listener
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        // The one callback a listener must implement; the two drag callbacks default to doing
        // nothing.
        virtual void valueChanged (IncDecSlideLabel&) = 0;
        virtual void dragStarted (IncDecSlideLabel&) {}
        virtual void dragEnded (IncDecSlideLabel&) {}
    };

    IncDecSlideLabel();
    ~IncDecSlideLabel() override;

    void setRange (double minimum, double maximum, double interval);
    void setValue (double value, juce::NotificationType notification);
    double getValue() const;
    void setTextValueSuffix (const juce::String& suffix);
    /** Listeners run last registered first; adding one twice adds nothing. */
    void addListener (Listener* listener);
    // The list holds plain pointers and owns nothing, so a listener must be removed before it is
    // destroyed.
    void removeListener (Listener* listener);

    double getMinimum() const noexcept { return minimum; }
    double getMaximum() const noexcept { return maximum; }
    double getInterval() const noexcept { return interval; }
    int getNumDecimals() const noexcept { return decimals; }
    // The label's committed text, suffix included; characters still being typed in its open editor
    // are not part of it.
    juce::String getText() const { return textLabel.getText(); }
    juce::Label& getTextLabel() noexcept { return textLabel; }
    bool isVelocityModeOn() const noexcept { return velocityMode; }

    /** The text of a value: its decimals, then the suffix. */
    juce::String textOf (double value) const;

    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // Called by juce::Value, which notifies asynchronously, so it can arrive after the code that
    // changed the value has returned. Listener::valueChanged is the separate, outward callback.
    void valueChanged (juce::Value&) override;
    void labelTextChanged (juce::Label*) override;
    void handleAsyncUpdate() override;

    // Plain fields without setters: writing one neither repaints nor notifies.
    bool popupMenuEnabled = false;
    bool wheelEnabled = true;
    bool keySwapsDragMode = true;
    bool notifyOnlyOnRelease = false;
    int velocityThreshold = 1;
    int dragRegionStart = 0, dragRegionSize = 1;
    int pixelsForFullRange = 5000;
    double velocitySensitivity = 0.5;
    double velocityOffset = 0.0;

private:
    // Only declared here, so the destructor must be defined where this type is complete, or the
    // unique_ptr holding it cannot delete it.
    class DragNotification;

    double snapValue (double x) const;
    void updateText();
    void triggerChangeMessage (juce::NotificationType notification);
    void showPopupMenu();
    void restoreMouseIfHidden();
    void refreshShownValue();

    juce::Array<Listener*> listeners;
    juce::Value currentValue;
    double lastShownValue = 0.0;
    double minimum = 0.0, maximum = 10.0, interval = 0.0;
    bool dragArmed = true;
    bool dragStarted = false;
    bool velocityMode = false;
    int decimals = 7;
    int draggedValueIndex = -1;
    double valueOnMouseDown = 0.0, valueWhileDragging = 0.0;
    juce::Point<float> dragStartPosition, lastDragPosition;
    std::unique_ptr<DragNotification> dragNotification;
    juce::int64 lastWheelEventTime = 0;
    juce::String suffix;
    juce::Label textLabel { {}, "0" };

    JUCE_DECLARE_WEAK_REFERENCEABLE (IncDecSlideLabel)
    JUCE_DECLARE_NON_COPYABLE (IncDecSlideLabel)
};
} // namespace Ardelon
