/*
 * Small custom-drawn controls: a four-way drop-down, a button with an arrow, an on/off switch and
 * a picture of a jack plug with its tip or ring lit, plus a text for the trigger polarity. They
 * share a few greys and an inset helper and otherwise take their colours from findColour or the
 * current hue. The drop-down opens its menu from a later message and has to survive being deleted
 * while the menu is up.
 */
#include "gui_synth/SynthButtons.h"

#include <cmath>

#include "SynthColours.h"
#include "gui_machine/HouseFonts.h"
#include "gui_machine/MenuRunner.h"

namespace
{
const juce::Colour lightGrey (0xfff0f0f0);
const juce::Colour midGrey (0xff646464);
const juce::Colour background (0xff1e1e1e);

// withPointHeight replaces the height given to the constructor, because JUCE's own font height is
// not measured in points.
juce::Font houseFont (const char* face, float points) { return juce::Font (face, points, juce::Font::plain).withPointHeight (points); }

/** A rectangle inset by `inset` on every side, its size not below 0. */
juce::Rectangle<float> insetArea (float w, float h, float inset)
{
    return { inset, inset, juce::jmax (0.0f, w - 2.0f * inset), juce::jmax (0.0f, h - 2.0f * inset) };
}
} // namespace

//==============================================================================
VelButtonCombo::FontPopupOption::FontPopupOption (const juce::String& g, bool t) : CustomComponent (true), glyph (g), ticked (t) {}

void VelButtonCombo::FontPopupOption::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 30;
    idealHeight = 28;
}

void VelButtonCombo::FontPopupOption::paint (juce::Graphics& g)
{
    if (isItemHighlighted())
        g.fillAll (midGrey);
    // The current choice stands out by a lighter colour and a larger glyph rather than by a tick
    // mark.
    g.setColour (ticked ? lightGrey : juce::Colour (0xffa0a0a0));
    g.setFont (getFontZandorix (ticked ? 13.0f : 11.0f));
    g.drawText (glyph, insetArea ((float) getWidth(), (float) getHeight(), 7.5f), juce::Justification::centredLeft, false);
}

VelButtonCombo::VelButtonCombo() = default;

juce::Rectangle<int> VelButtonCombo::arrowArea() const
{
    // The arrow takes the rightmost 26 pixels, or the whole width if the combo is narrower.
    const int a = juce::jmin (getWidth(), 26);
    return { getWidth() - a, 0, a, getHeight() };
}

void VelButtonCombo::mouseDown (const juce::MouseEvent& e)
{
    juce::Desktop::getInstance().beginDragAutoRepeat (dragRepeatIntervalMs);
    // menuOpen stays set from the press until the menu closes, so a second click in between cannot
    // queue another menu.
    if (!isEnabled() || e.mods.isRightButtonDown() || e.eventComponent != this || menuOpen)
        return;
    menuOpen = true;
    repaint();
    // Shown from a later message, so that the click has been handled first; a combo deleted meanwhile shows nothing.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<VelButtonCombo> (this)]
        {
            if (safe != nullptr)
                safe->showMenu();
        });
}

// Runs the menu and takes over the choice. Picking the current item again still sends a change
// message.
void VelButtonCombo::showMenu()
{
    juce::PopupMenu menu;
    // Item ids are the index plus one, because a popup menu returns 0 when it is dismissed without
    // a choice; result 3 thus means value 2. Item 0 is plain text, and the others are glyphs that
    // need the custom component to get their font.
    menu.addItem (1, itemTexts[0], true, value == 0);
    for (int i = 1; i < 4; ++i)
        menu.addCustomItem (i + 1, std::make_unique<FontPopupOption> (itemTexts[i], value == i), nullptr, itemTexts[i]);
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (getWidth())
                             .withStandardItemHeight (getHeight())
                             .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);

    // The menu can outlive this component, so no member may be touched after runMenu until this
    // pointer has been checked.
    juce::Component::SafePointer<VelButtonCombo> alive (this);
    const int result = runMenu (menu, options);
    if (alive == nullptr)
        return; // deleted while the menu ran
    menuOpen = false;
    juce::PopupMenu::dismissAllActiveMenus();
    repaint();
    if (result > 0 && result <= 4)
    {
        value = result - 1;
        repaint();
        sendChangeMessage();
    }
}

void VelButtonCombo::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // Value 0 shows a word in the text font, the other values a glyph from the symbol font.
    g.setFont (value != 0 ? getFontZandorix (12.0f) : houseFont ("Grotesk Text 55", 12.0f));
    g.setColour (midGrey);
    g.drawRect (getLocalBounds(), 1);
    g.setColour (lightGrey);
    g.drawText (itemTexts[juce::jlimit (0, 3, value)], insetArea (W, H, 7.5f), juce::Justification::centredLeft, true);

    auto arrow = findColour (juce::ComboBox::arrowColourId);
    if (!isEnabled())
        arrow = arrow.withMultipliedAlpha (0.3f);
    g.setColour (arrow);
    g.setFont (getFontAwesome (12.0f));
    g.drawText (juce::String::charToString (arrowGlyph()), arrowArea(), juce::Justification::centred, false);
}

//==============================================================================
ButtonWithArrow::ButtonWithArrow() : juce::Button ({})
{
    setButtonText ("None");
    setColour (0x2002031, background);
    // Opaque means nothing is drawn behind the button, so colour 0x2002031, which paintButton
    // fills with, has to stay without transparency.
    setOpaque (true);
}

void ButtonWithArrow::setOpen (bool isOpen)
{
    if (open == isOpen)
        return;
    open = isOpen;
    repaint();
}

juce::Rectangle<float> ButtonWithArrow::textArea() const
{
    // Low buttons get the smaller inset to keep room for the text: at height 19 it leaves 11
    // pixels, where 7.5 would leave 4.
    return insetArea ((float) getWidth(), (float) getHeight(), getHeight() > 19 ? 7.5f : 4.0f);
}

juce::Rectangle<float> ButtonWithArrow::arrowBox() const
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const float a = juce::jmin (W, 24.0f);
    // Centres a 10 × 6 box in the rightmost 24 pixels: a 100 × 20 button puts it at x = 83, y = 7.
    return { W - a + (a - 10.0f) / 2.0f, (H - 6.0f) / 2.0f, 10.0f, 6.0f };
}

// A frame set to the default background colour would not be seen against it, so mid grey is used
// instead.
juce::Colour ButtonWithArrow::frameColour() const
{
    const auto f = findColour (0x2002030);
    return f == background ? midGrey : f;
}

void ButtonWithArrow::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    const auto frame = frameColour();
    g.fillAll (findColour (0x2002031));
    g.setColour (isButtonDown ? frame.withAlpha ((juce::uint8) 0x57) : frame);
    g.drawRect (getLocalBounds(), 1);

    g.setFont (houseFont ("Grotesk Text 75", 10.0f));
    g.setColour (findColour (0x2002050));
    g.drawText (getButtonText(), textArea(), juce::Justification::centredLeft, true);

    g.setFont (getFontAwesome (12.0f));
    g.drawText (juce::String::charToString (open ? 0xf106 : 0xf107), arrowBox(), juce::Justification::centred, false);
}

//==============================================================================
OnOffButton::OnOffButton() = default;

juce::Rectangle<float> OnOffButton::trackBounds() const { return { 1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f }; }

// Half of the shorter side, rounded, and the base for the knob's place and size: a 40 × 20 switch
// gives 10.
float OnOffButton::knobUnit() const { return std::round (juce::jmin ((float) getWidth() / 2.0f, (float) getHeight() / 2.0f)); }

// Runs from the left end at t = 0 to the right end at t = 1; for the 40 × 20 switch x goes from 10
// to 30, with y at 10.
juce::Point<float> OnOffButton::knobCentre (float t) const
{
    const float e = knobUnit();
    return { ((float) getWidth() - 2.0f * e) * t + e, e };
}

// With a unit of 10 the radius is 5, growing to 6.75 under the mouse; a press shrinks either by a
// fifth, to 4 or 5.4.
float OnOffButton::knobRadius (bool mouseOver, bool pressed) const
{
    const float r = knobUnit() * (mouseOver ? 0.675f : 0.5f);
    return pressed ? r * 0.8f : r;
}

void OnOffButton::setHue (int newHue)
{
    HasHue::setHue (newHue);
    repaint();
}

void OnOffButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto track = trackBounds();
    // A disabled switch shows an outline alone, without knob or state.
    if (!isEnabled())
    {
        g.setColour (findColour (0x2000505));
        g.drawRect (track, 1.0f);
        return;
    }
    const float t = getToggleState() ? 1.0f : 0.0f;
    g.setColour (findColour (0x2000501));
    g.fillRect (track);
    // Hue 15 selects the colours registered with the component; other hues use the hue palette for
    // the lit track and knob.
    const auto trackOn = hue == 15 ? findColour (0x2000502) : gui_synth::hueColour (*this, hue, 2);
    // The lit colour is laid over the unlit one with t as its alpha, so at 0 it is invisible and
    // at 1 it covers it fully.
    g.setColour (trackOn.withAlpha (t));
    g.fillRect (track);
    if (t == 0.0f)
    {
        g.setColour (findColour (0x2000506));
        g.drawRect (track, 1.0f);
    }

    const auto c = knobCentre (t);
    const float r = knobRadius (isMouseOver, isButtonDown);
    const juce::Rectangle<float> knob (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    g.setColour (findColour (0x2000503));
    g.fillEllipse (knob);
    const auto knobOn = hue == 15 ? findColour (0x2000504) : gui_synth::hueColour (*this, hue, 0);
    g.setColour (knobOn.withAlpha (t));
    g.fillEllipse (knob);
}

//==============================================================================
void TipRingComponent::setActive (bool isActive)
{
    active = isActive;
    repaint();
    setOpaque (true);
}

// Draws the plug from the cable at the right to the cone at the left. For w = 100 the cable starts
// at x = 96, the sleeve at 75, the ring at 62 and the tip at 49, and the cone gets the 40 pixels
// from x = 9.
void TipRingComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0xff000000));
    const auto k = gui_synth::hueColour (*this, hue, 0);
    const auto dim = k.withAlpha ((juce::uint8) 0x4c), lit = k.withAlpha ((juce::uint8) 0xff);
    const int left = juce::jmin (w, 9);
    int u = w - left;
    // Takes `width` (at most what is left) at the right end of the remaining space, then a gap.
    auto segment = [&] (int width, int top, int height, juce::Colour colour, int gap)
    {
        const int taken = juce::jmin (u, width);
        g.setColour (colour);
        g.fillRect (left + u - taken, top, taken, height);
        u -= taken;
        u -= juce::jmin (u, gap);
    };
    const int t = juce::jmin (h, 4), b = juce::jmin (h - t, 4), inner = h - t - b;
    segment (4, 0, h, dim, 4);                     // cable
    segment (17, t, inner, dim, 2);                // sleeve
    // Exactly one of ring and tip is lit: the tip when active, the ring otherwise.
    segment (11, t, inner, active ? dim : lit, 2); // ring
    const auto tipColour = active ? lit : dim;
    segment (11, t, inner, tipColour, 0); // tip
    juce::Path cone;
    cone.startNewSubPath (0.0f, 6.23f);
    cone.lineTo (2.1f, 4.57f);
    cone.lineTo (9.0f, 5.6f);
    cone.lineTo (9.0f, 10.4f);
    cone.lineTo (2.1f, 12.0f);
    cone.lineTo (0.0f, 9.71f);
    cone.closeSubPath();
    // Uses what the segments left over, and reaches 4 pixels above and below them. The fit keeps
    // the cone's proportions and centres it, so it need not touch the tip.
    const juce::Rectangle<float> coneArea ((float) left, (float) (t - 4), (float) juce::jmax (0, u), (float) juce::jmax (0, inner + 8));
    if (!coneArea.isEmpty())
    {
        g.setColour (tipColour);
        g.fillPath (cone, cone.getTransformToScaleToFit (coneArea, true, juce::Justification::centred));
    }
}

// The cast drops the fraction, so 0.9 still reads as V-Trig, and values that do not truncate to 0
// read as S-Trig.
juce::String triggerPolarityText (double value) { return (int) value == 0 ? "V-Trig" : "S-Trig"; }
