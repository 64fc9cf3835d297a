/*
 * Shows a short text, such as an icon glyph, in a font chosen by the function passed in, and
 * leaves all painting to the house look-and-feel; without that look-and-feel nothing is drawn.
 */
#include "gui_machine/FontButton.h"

#include "gui_machine/LookAndFeelZandorix.h"

FontButton::FontButton (const juce::String& text, FontFunction function)
    : juce::TextButton ("FontAwesome"), fontFunction (std::move (function))
{
    setTooltip (text);
    setButtonText (text);
    setOpaque (true);
}

void FontButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    // The background id is found by adding two to the glyph's id, so the colour ids must keep that
    // spacing.
    const int glyphId = (isDown || getToggleState()) ? textOnColourId : textColourId;
    if (auto* lf = LookAndFeelZandorix::from (*this))
        lf->drawFontButton (g, *this, isHighlighted, isDown, glyphId + 2, glyphId);
}
