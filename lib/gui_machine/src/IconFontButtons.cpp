/*
 * Sets up the buttons that show a single icon glyph and tints one kind by hue. Each passes its
 * character and font function to FontButton; the hue-tinted kind paints itself so that the darkest
 * shade of its hue lies behind the glyph.
 */
#include "gui_machine/IconFontButtons.h"

#include "gui_machine/HouseFonts.h"
#include "gui_machine/LookAndFeelZandorix.h"

using namespace juce;

EditButton::EditButton (int i) : FontButton (String::charToString ((juce_wchar) 0xf044), getFontAwesome), index (i)
{
    setClickingTogglesState (true);
    setColour (backgroundColourId, Colours::transparentBlack);
    setColour (FontButton::backgroundOnColourId, Colours::transparentBlack);
    setColour (textColourId, Colour (0xff787878));
    setColour (textOnColourId, Colour (0xfff0f0f0));
}

ColourfulFontButton::ColourfulFontButton (const String& text, FontFunction function) : FontButton (text, std::move (function)) {}

void ColourfulFontButton::paintButton (Graphics& g, bool isHighlighted, bool isDown)
{
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const bool on = getToggleState();
    // The hue's shade is the real background, which is why setHue makes both background ids
    // transparent.
    g.fillAll (lf->getHueShades (hue).darkest);
    lf->drawFontButton (g, *this, isHighlighted, isDown, on ? backgroundOnColourId : backgroundOffColourId,
                        on ? glyphOnColourId : glyphOffColourId);
}

void ColourfulFontButton::setHue (int newHue)
{
    // The hue must be stored first, as the glyph colour below is looked up from it.
    HasHue::setHue (newHue);
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        setColour (backgroundOnColourId, Colours::transparentBlack);
        setColour (backgroundOffColourId, Colours::transparentBlack);
        setColour (glyphOffColourId, lf->getHueShades (hue).bright.withAlpha ((uint8) 0x57));
    }
}

// In the house icon font the letter "s" is the bin glyph.
TrashbinButton::TrashbinButton() : FontButton ("s", getFontZandorix)
{
    setWantsKeyboardFocus (false);
    // FontButton declares itself opaque; with a transparent background the parent must be painted
    // behind this one.
    setOpaque (false);
    setColour (backgroundColourId, Colours::transparentBlack);
    setColour (FontButton::backgroundOnColourId, Colours::transparentBlack);
}
