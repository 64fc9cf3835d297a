#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The house speech-bubble pop-up. Its bubble is drawn through CustomCallOutBox::LookAndFeelMethods. */
class CustomCallOutBox : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId   = 0x299300,
        outlineColourId      = 0x299301,
        innerOutlineColourId = 0x299302
    };

    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawCallOutBoxBackground (CustomCallOutBox&, juce::Graphics&, const juce::Path& outline, juce::Image& cachedImage) = 0;
        virtual int getCallOutBoxBorderSize (const CustomCallOutBox&) = 0;
    };

    /** Shows `content` (not owned) inside a bubble whose arrow points at `targetPoint` (local coordinates). */
    CustomCallOutBox (juce::Component& content, juce::Point<float> targetPoint);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool hitTest (int x, int y) override;

    const juce::Path& getOutline() const noexcept { return outline; }

    float arrowSize = 16.0f;
    float margin = 4.0f;

private:
    void refreshPath();

    juce::Component& content;
    juce::Point<float> targetPoint;
    juce::Path outline;
    juce::Image background;
};
