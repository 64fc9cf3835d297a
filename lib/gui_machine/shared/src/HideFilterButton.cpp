/*
 * Draws a toggle button as a text followed by a Font Awesome glyph, both chosen by the toggle
 * state. paintButton takes the place of the text from textBox, so the glyph starts right where the
 * measured text ends.
 */
#include "gui_shared/HideFilterButton.h"

#include "gui_machine/HouseFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::Font hideFilterFont() { return juce::Font ("Grotesk Text 75", 20.0f, juce::Font::plain).withPointHeight (11.0f); }
juce::String hideFilterText (bool on) { return on ? "SHOW FILTERS" : "HIDE FILTERS"; }
} // namespace

HideFilterButton::HideFilterButton() : juce::TextButton ("Hide Filters")
{
    setButtonText ("HIDE FILTERS");
    setClickingTogglesState (true);
}

juce::Rectangle<int> HideFilterButton::textBox() const
{
    const int textWidth = (int) std::ceil (hideFilterFont().getStringWidthFloat (hideFilterText (getToggleState())));
    // The measured width is rounded up so that the text is not cut, and limited to leave 4 pixels
    // on each side; a button narrower than 8 gives 0 instead of a negative width.
    return { 4, 0, std::max (0, std::min (textWidth, getWidth() - 8)), getHeight() };
}

void HideFilterButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    g.setColour (juce::Colour (0xfff0f0f0));
    g.setFont (hideFilterFont());
    const auto box = textBox();
    g.drawText (hideFilterText (on), box, juce::Justification::centredLeft, true);
    g.setFont (getFontAwesome (12.0f));
    const int glyphWidth = std::max (0, std::min (16, getWidth() - 8 - box.getWidth()));
    g.drawText (juce::String::charToString ((juce::juce_wchar) (on ? 0xf106 : 0xf107)), 4 + box.getWidth(), 0, glyphWidth, getHeight(),
                juce::Justification::centred, false);
}
