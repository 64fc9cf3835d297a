#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

/** A square button showing one glyph of an icon font; the glyph is the button text. */
class FontButton : public juce::TextButton
{
public:
    using FontFunction = std::function<juce::Font (float)>;

    enum ColourIds
    {
        textColourId = 0x20206200,
        textOnColourId = 0x20206201,
        backgroundColourId = 0x20206202,
        backgroundOnColourId = 0x20206203
    };

    FontButton (const juce::String& text, FontFunction fontFunction);

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

    FontFunction fontFunction;
    int bottomInset = 3;      ///< kept free under the glyph when its size comes from the height
    int margin = 4;           ///< kept free on each side when the size comes from the bounds
    int fixedFontHeight = -1; ///< used as the glyph size when above 0
    int justification = juce::Justification::centred;
};
