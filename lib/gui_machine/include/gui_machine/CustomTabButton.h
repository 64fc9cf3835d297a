#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A tab of the house static-panel tab sets. Draws through CustomTabButton::LookAndFeelMethods. */
class CustomTabButton : public juce::TextButton
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2002330,
        backgroundOnColourId = 0x2002331,
        textColourId = 0x2002350,
        textOnColourId = 0x2002351
    };

    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawCustomTabButton (juce::Graphics&, CustomTabButton&, bool isHighlighted, bool isDown) = 0;
    };

    CustomTabButton (const juce::String& name = {}, const juce::String& tooltip = {});

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
};

/** A section tab of the editor shells. Draws through CustomSectionTabButton::LookAndFeelMethods. */
class CustomSectionTabButton : public juce::TextButton
{
public:
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawCustomSectionTabButton (juce::Graphics&, CustomSectionTabButton&, bool isHighlighted, bool isDown) = 0;
    };

    explicit CustomSectionTabButton (const juce::String& title = {});

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
};
