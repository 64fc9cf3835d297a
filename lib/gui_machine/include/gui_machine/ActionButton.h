#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"

/** The house push/toggle button with a hued outline. Draws through ActionButton::LookAndFeelMethods. */
class ActionButton : public juce::TextButton, public HasHue
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2002030,
        backgroundOnColourId = 0x2002031,
        outlineOnColourId = 0x2002041,
        textColourId = 0x2002050,
        textOnColourId = 0x200205b
    };

    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawActionButton (juce::Graphics&, ActionButton&, bool isHighlighted, bool isDown) = 0;
    };

    ActionButton (const juce::String& text = {}, const juce::String& tooltip = {});

    void setHue (int newHue) override;
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

protected:
    void internalClickCallback (const juce::ModifierKeys&) override;
};
