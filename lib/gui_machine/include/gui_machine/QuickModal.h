#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

/** A borderless, always-on-top desktop window that shows one component modally. It goes away on Escape,
    on a click outside it, and on the dismiss command. Mouse events outside the content's margin pass
    through. */
class QuickModal : public juce::Component
{
public:
    static constexpr int dismissCommandId = 0x4f83a04b;

    /** Shows `content` (not owned) in a temporary desktop window with the given screen bounds. */
    QuickModal (juce::Component& content, juce::Rectangle<int> screenBounds);
    ~QuickModal() override;

    const juce::Path& getShape() const noexcept { return shape; }

    void resized() override;
    void moved() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override {}
    bool keyPressed (const juce::KeyPress&) override;
    void inputAttemptWhenModal() override;
    void handleCommandMessage (int commandId) override;
    void childBoundsChanged (juce::Component*) override {}

    /** Space between the overlay's hit area and the content. */
    float margin = 4.0f;

private:
    void dismissNow();
    void refreshShape();

    juce::Component& content;
    juce::Path shape;

    JUCE_DECLARE_NON_COPYABLE (QuickModal)
};

/** Owns a shown component and the QuickModal over it. Made on the heap; the modal manager owns it once
    the overlay is modal and deletes it when the modal state ends. Every 200 ms it checks whether another
    process has come to the foreground and then dismisses the overlay. */
class QuickModalCallback : public juce::ModalComponentManager::Callback, private juce::Timer
{
public:
    QuickModalCallback (std::unique_ptr<juce::Component> content, juce::Rectangle<int> screenBounds);
    ~QuickModalCallback() override;

    void modalStateFinished (int) override {}

    QuickModal& getOverlay() noexcept { return overlay; }

    /** One foreground check (what the timer runs). */
    void checkForeground();

private:
    void timerCallback() override { checkForeground(); }

    std::unique_ptr<juce::Component> content;
    QuickModal overlay;
};
