#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

/** The house speech-bubble pop-up: one content component inside a bubble whose arrow points at the area
    that opened it. Its bubble is drawn through CustomCallOutBox::LookAndFeelMethods. */
class CustomCallOutBox : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x299300,
        outlineColourId = 0x299301,
        innerOutlineColourId = 0x299302
    };

    static constexpr int dismissCommandId = 0x4f83a04b;

    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawCallOutBoxBackground (CustomCallOutBox&, juce::Graphics&, const juce::Path& outline, juce::Image& cachedImage) = 0;
        virtual int getCallOutBoxBorderSize (const CustomCallOutBox&) = 0;
    };

    /** Shows `content` (not owned) pointing at `area`: inside `parent` (in its coordinates), or, without a
        parent, on the desktop (screen coordinates) within the display that holds the area's centre. */
    CustomCallOutBox (juce::Component& content, juce::Rectangle<int> area, juce::Component* parent);

    /** A bubble laid out by its owner: the content fills the box less its border, the arrow points at
        `targetPoint` (in the box's parent's coordinates). */
    CustomCallOutBox (juce::Component& content, juce::Point<float> targetPoint);

    /** Shows a box over `content` modally; the modal manager deletes box and content when it is dismissed.
        Every 200 ms the box is dismissed if another process's window has come to the foreground. */
    static CustomCallOutBox& launchAsynchronously (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                                   juce::Component* parent);

    /** max (the look-and-feel's border size, arrow size). */
    int getBorderSize() const;

    /** Places the box (size from the content) so that its arrow points at `areaToPointTo`, inside
        `areaToFitIn` as far as it can. */
    void updatePosition (juce::Rectangle<int> areaToPointTo, juce::Rectangle<int> areaToFitIn);

    /** Posts the dismiss command to the box. */
    void dismiss();

    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    void childBoundsChanged (juce::Component*) override;
    bool hitTest (int x, int y) override;
    void inputAttemptWhenModal() override;
    void handleCommandMessage (int commandId) override;
    bool keyPressed (const juce::KeyPress&) override;

    const juce::Path& getOutline() const noexcept { return outline; }
    juce::Point<float> getTargetPoint() const noexcept { return targetPoint; }

    float arrowSize = 16.0f;
    float margin = 4.0f;
    bool dismissalMouseClicksAreAlwaysConsumed = false;

    class Callback;

private:
    void refreshPath();
    float contentScale() const;

    juce::Component& content;
    juce::Point<float> targetPoint;
    juce::Rectangle<int> availableArea, targetArea;
    juce::Path outline;
    juce::Image background;
    bool contentFillsBox = false;

    JUCE_DECLARE_NON_COPYABLE (CustomCallOutBox)
};

/** Owns a launched call-out box and its content; the modal manager owns the callback. */
class CustomCallOutBox::Callback : public juce::ModalComponentManager::Callback, public juce::Timer
{
public:
    Callback (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area, juce::Component* parent);

    void modalStateFinished (int) override {}
    void timerCallback() override;

    std::unique_ptr<juce::Component> content;
    CustomCallOutBox callout;
};

using CustomCallOutBoxCallback = CustomCallOutBox::Callback;
