/*
 * Draws the house buttons: hue-tinted action buttons, a hold-to-preview button, a selector, a
 * scene tile and a labelled on/off switch. Colours come partly from the colour ids of each button
 * and partly from the shades that the house look-and-feel gives for a hue. Where a hue sets colour
 * ids, it has to be stored first, because the shades are looked up from the stored value. Painting
 * reads the toggle, pressed and enabled state afresh each time, and the switch derives its knob
 * from its track, so geometry is worked out in one place.
 */
#include "gui_machine/HouseButtons.h"

#include "gui_machine/Icons.h"
#include "gui_machine/LookAndFeelZandorix.h"

using namespace juce;

namespace
{
// In the default rounding mode ties go to the even number, so 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven (float v) { return (int) std::nearbyint (v); }

// JUCE's isEnabled already answers false when a parent is disabled, so no walk up the tree is
// needed.
bool enabledWithParents (const Component& c) { return c.isEnabled(); }
} // namespace

//==============================================================================
void ColorfulActionButton::setHue (int newHue)
{
    // The base class stores the hue before it is used below to pick the shade.
    HasHue::setHue (newHue);
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        // The background ids are transparent because paintButton fills the area itself with the
        // darkest shade of the hue.
        setColour (backgroundColourId, Colours::transparentBlack);
        setColour (backgroundOnColourId, Colours::transparentBlack);
        setColour (outlineOnColourId, Colours::transparentBlack);
        // An alpha of 0x57 is 87 of 255, about a third, so the text looks dim until the button is
        // toggled on.
        setColour (textColourId, lf->getHueShades (hue).bright.withAlpha ((uint8) 0x57));
        setColour (textOnColourId, Colour (0xfff0f0f0));
    }
}

void ColorfulActionButton::paintButton (Graphics& g, bool isHighlighted, bool)
{
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const auto font = lf->getTextButtonFont (*this, getHeight()).withPointHeight (10.0f);
    const auto colour = findColour (getToggleState() ? textOnColourId : textColourId);
    g.fillAll (lf->getHueShades (hue).darkest);
    lf->drawHouseButtonText (g, *this, font, colour, isHighlighted, Justification::centred);
}

//==============================================================================
FontActionButton::FontActionButton (const String& text) : ActionButton (text, {}) {}

Rectangle<int> FontActionButton::textArea (int width, int height, float fontHeight)
{
    // The margins are capped at 2 and 4 pixels. A button of 100 by 20 with a font height of 14
    // gets margins of 2 and 4, leaving an area of 96 by 12.
    const int mx = jmin (roundHalfEven (fontHeight * 0.6f), 2);
    const int my = jmin (roundHalfEven ((float) height * 0.3f), 4);
    return { mx, my, width - 2 * mx, height - 2 * my };
}

void FontActionButton::paintButton (Graphics& g, bool isHighlighted, bool isDown)
{
    // A solid base comes first, since the state colours drawn over it may be translucent.
    g.fillAll (Colour (0xff1e1e1e));
    const auto bounds = getLocalBounds();
    Colour outline;
    // A button that is toggled on looks the same whether or not it is hovered or pressed, apart
    // from the disabled text colour.
    if (getToggleState())
    {
        g.setColour (findColour (backgroundOnColourId));
        g.fillRect (bounds);
        outline = findColour (outlineOnColourId);
    }
    else
    {
        auto fill = findColour (isDown ? backgroundOnColourId : backgroundColourId);
        if (isHighlighted && isDown)
            fill = fill.withMultipliedBrightness (0.9f);
        g.setColour (fill);
        g.fillRect (bounds);
        const auto* lf = LookAndFeelZandorix::from (*this);
        // Without the house look-and-feel the outline becomes translucent black.
        outline = (lf != nullptr ? lf->getHueShades (hue).bright : Colours::transparentBlack).withAlpha ((uint8) 0x57);
    }
    g.setColour (outline);
    g.drawRect (bounds, 1);

    auto textColour = findColour ((getToggleState() || isDown) ? textOnColourId : textColourId);
    // The disabled grey is applied last, so it wins over the toggled and pressed colours.
    if (!enabledWithParents (*this))
        textColour = Colour (0xff808080);

    // The size has to be set before textArea is called, because the side margins depend on the
    // resulting font height.
    font = font.withPointHeight (14.0f);
    g.setFont (font);
    g.setColour (textColour);
    const auto area = textArea (getWidth(), getHeight(), font.getHeight());
    // One line at a minimum scale of 1.0 means that long text is cut short, not squeezed.
    g.drawFittedText (getButtonText(), area, Justification::centred, 1, 1.0f);
}

//==============================================================================
PreviewButton::PreviewButton() : TextButton (juce::String())
{
    setWantsKeyboardFocus (false);
    setColour (TextButton::buttonColourId, Colours::transparentBlack);
    setTooltip ("Click and hold this button to preview the sample. The sample will continue playing until you "
                "release the mouse button.");
}

void PreviewButton::paintButton (Graphics& g, bool, bool isDown)
{
    auto k = findColour (iconColourId);
    // Pressing darkens and hovering brightens. The result is capped at 1, so a brightness of 0.9
    // times 1.3 does not exceed the range.
    if (isMouseOverOrDragging())
        k = k.withBrightness (jmin (1.0f, k.getBrightness() * (isDown ? 0.8f : 1.3f)));

    const int w = getWidth(), h = getHeight();
    {
        // The saved state ends with this block, so the scaling does not affect the edge line drawn
        // afterwards.
        Graphics::ScopedSaveState saved (g);
        // The icon is doubled first and then moved, so both offsets are in button pixels.
        g.addTransform (AffineTransform::scale (2.0f).translated ((float) w * 0.25f, -5.0f));
        g.setColour (k);
        g.fillPath (playIconPath);
    }
    // The line starts at y = 1 and would have no length on a button one pixel high.
    if (h > 1)
    {
        g.setColour (Colours::black.withAlpha ((uint8) 0x33));
        g.drawVerticalLine (w - 1, 1.0f, (float) h);
    }
}

//==============================================================================
TextToggleButton::TextToggleButton (const String& text) : TextButton (text)
{
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        using UI = LookAndFeel_V4::ColourScheme::UIColour;
        const auto& scheme = lf->getHouseColourScheme();
        // The scheme's colours are copied here, so the button needs setting again if the scheme
        // changes.
        setColour (TextButton::buttonColourId, scheme.getUIColour (UI::defaultFill));
        setColour (TextButton::buttonOnColourId, scheme.getUIColour (UI::highlightedFill));
        setColour (TextButton::textColourOffId, scheme.getUIColour (UI::defaultText));
        setColour (TextButton::textColourOnId, scheme.getUIColour (UI::highlightedText));
    }
    setWantsKeyboardFocus (false);
    setComponentID ("selectorbtn");
}

//==============================================================================
SceneButton::SceneButton (int number) : sceneNumber (number)
{
    setClickingTogglesState (true);
    setOpaque (true);
}

void SceneButton::setTrackText (const String& t)
{
    trackText = t;
    repaint();
}
void SceneButton::setNameText (const String& t)
{
    nameText = t;
    repaint();
}
void SceneButton::setValueText (const String& t)
{
    valueText = t;
    repaint();
}

void SceneButton::paint (Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (getToggleState())
    {
        g.setColour (findColour (backgroundOnColourId));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
    }
    else
    {
        g.setColour (findColour (backgroundOffColourId));
        g.fillRect (0, 0, w, h);
        g.setColour (Colour (0xff656565));
        // The frame is inset by 2 pixels on each side; the lower bound of 0 avoids a negative size
        // on tiles smaller than 4 pixels.
        g.drawRoundedRectangle (2.0f, 2.0f, (float) jmax (0, w - 4), (float) jmax (0, h - 4), 4.0f, 2.0f);
    }
}

//==============================================================================
LabeledOnOffButton::LabeledOnOffButton() : LabeledOnOffButton ("LabeledOnOffButton") {}

LabeledOnOffButton::LabeledOnOffButton (const String& name) : Button (name)
{
    setButtonText (name);
    // paintButton ignores the highlighted and pressed flags, so repainting on hover would be
    // wasted work.
    setRepaintsOnMouseActivity (false);
    setOpaque (true);
    setClickingTogglesState (true);
    setColour (backgroundColourId, Colour (0xff1e1e1e));
}

Rectangle<int> LabeledOnOffButton::trackBounds() const
{
    // The track is 24 by 9 pixels at the right end, or turned upright at the bottom. A width of 60
    // and height of 20 give x = 36 and y = 5. Below 24 pixels it keeps its size and is centred, so
    // a width of 20 gives x = -2 and both ends are clipped.
    const int w = getWidth(), h = getHeight();
    if (vertical)
    {
        const int strip = jmin (h, 24);
        return { (w - 9) / 2, h - strip + (strip - 24) / 2, 9, 24 };
    }
    const int strip = jmin (w, 24);
    return { w - strip + (strip - 24) / 2, (h - 9) / 2, 24, 9 };
}

Rectangle<int> LabeledOnOffButton::knobBounds() const
{
    const auto track = trackBounds();
    const bool on = getToggleState();
    // The knob fills half of the track: the top or right half when on, the bottom or left half
    // when off.
    if (vertical)
        return on ? track.withHeight (12) : track.withTrimmedTop (12);
    return on ? track.withTrimmedLeft (12) : track.withWidth (12);
}

void LabeledOnOffButton::paintButton (Graphics& g, bool, bool)
{
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const float a = enabledWithParents (*this) ? 1.0f : 0.5f;
    g.fillAll (findColour (backgroundColourId));

    g.setFont (Font ("Grotesk Text 55", 10.0f, Font::plain).withPointHeight (10.0f));
    g.setColour (findColour (labelTextColourId));
    g.drawText (getButtonText(), getLocalBounds(), vertical ? Justification::centredTop : Justification::centredLeft, true);

    const bool on = getToggleState();
    const auto& shades = lf->getHueShades (hue);
    auto track = on ? shades.dark : findColour (trackOffColourId);
    Colour knob;
    if (on)
        knob = shades.bright;
    else
    {
        // Scaling the channels darkens the knob and leaves its alpha alone. The cast drops the
        // fraction, so 200 becomes 142.
        const auto k = findColour (knobOffColourId);
        constexpr float f = 0.71428573f;
        knob = Colour ((uint8) (k.getRed() * f), (uint8) (k.getGreen() * f), (uint8) (k.getBlue() * f), k.getAlpha());
    }
    g.setColour (track.withMultipliedAlpha (a));
    g.fillRect (trackBounds());
    g.setColour (knob.withMultipliedAlpha (a));
    g.fillRect (knobBounds());
}

void LabeledOnOffButton::mouseDown (const MouseEvent& e)
{
    // The right button is kept from Button in both handlers, so it neither presses nor toggles the
    // switch.
    if (e.mods.isRightButtonDown())
        return;
    Button::mouseDown (e);
}

void LabeledOnOffButton::mouseUp (const MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    Button::mouseUp (e);
}
