/*
 * Implements the value controls of the interface: a fade knob, a vertical fader, text-box sliders,
 * a modulation bar and a small state lamp. Most take their colours from the look-and-feel by hue
 * at paint time, and several skip part of their drawing when that look-and-feel is not the
 * expected type. Setters on the bar and lamp repaint only on a real change. The knob and fader
 * also have a highlight level, which the fader sets when its value changes and lowers through
 * decayHighlight().
 */
#include "gui_machine/Sliders.h"

#include <cmath>
#include <cstdlib>

#include "gui_machine/LookAndFeelZandorix.h"

using namespace juce;

namespace
{
const Colour white (0xfff0f0f0);

Font valueFont() { return Font ("Grotesk Text 55", 10.0f, Font::plain).withPointHeight (10.0f); }
} // namespace

//==============================================================================
FadeSlider::FadeSlider (String knobName) : BaseKnob (std::move (knobName))
{
    setRange (-64.0, 63.0, 1.0);
    applyColours();
    valueLabel->setBorderSize ({});
    valueLabel->setFont (valueFont());
    valueLabel->setJustificationType (Justification::centred);
    // Editing starts on a double click only, leaving single clicks alone.
    valueLabel->setEditable (false, true, false);
    updateCurve (0);
}

void FadeSlider::applyColours()
{
    const auto c = findColour (labelTextColourId);
    valueLabel->setColour (SneakyLabel::textColourId, c);
    valueLabel->setColour (Label::textColourId, c);
    valueLabel->setColour (Label::textWhenEditingColourId, c);
}

void FadeSlider::lookAndFeelChanged()
{
    BaseKnob::lookAndFeelChanged();
    applyColours();
}

void FadeSlider::resized()
{
    BaseKnob::resized();
    const int d = jmin (getHeight(), 80);
    // The label sits at the bottom of a square at most 80 high, so a height of 100 puts it at y =
    // 64. Under 16 pixels it is centred and overhangs instead.
    valueLabel->setBounds ((getWidth() - 26) / 2, d >= 16 ? d - 16 : (d - 16) / 2, 26, 16);
}

// Describes the fade as three points in a 30 by 18 box, with y growing downwards. Negative values
// start at the bottom and reach the middle line later the lower they are: -32 gets there at x =
// 15, -64 only at x = 30. Values up to 32 pull the right end down, so 16 ends at y = 13.5. Above
// that the end stays at the bottom and moves left, reaching x = 15 at 63.
std::array<Point<float>, 3> FadeSlider::curvePoints (int v)
{
    v = jlimit (-64, 63, v);
    const float f = (float) v;
    if (v < 0)
        return { { { 0.0f, 18.0f }, { -f / 64.0f * 30.0f, 9.0f }, { 30.0f, 9.0f } } };
    if (v == 0)
        return { { { 0.0f, 9.0f }, { 15.0f, 9.0f }, { 30.0f, 9.0f } } };
    if (v <= 32)
        return { { { 0.0f, 9.0f }, { 15.0f, 9.0f }, { 30.0f, 9.0f + f / 32.0f * 9.0f } } };
    return { { { 0.0f, 9.0f }, { 15.0f, 9.0f }, { 30.0f - (f - 32.0f) / 31.0f * 15.0f, 18.0f } } };
}

void FadeSlider::updateCurve (int v)
{
    curve.clear();
    const int d = jmin (getHeight(), sizeMode != 0 ? 70 : 100);
    const auto pts = curvePoints (v);
    Path p;
    p.startNewSubPath (pts[0]);
    p.lineTo (pts[1]);
    p.lineTo (pts[2]);
    // Centres the 30 by 18 box in the knob area and lifts it by 2 pixels.
    p.applyTransform (AffineTransform::translation ((float) ((getWidth() - 30) / 2), (float) ((d - 18) / 2 - 2)));
    curve = p.createPathWithRoundedCorners (2.0f);
}

void FadeSlider::paint (Graphics& g)
{
    // Rebuilt on every paint, because the shape depends on both the value and the component size
    // and resized() does not refresh it.
    updateCurve ((int) getValue());
    g.fillAll (Colour (0xff1e1e1e));
    applyColours();

    auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
    if (methods == nullptr)
        return;
    const bool down = isMouseButtonDown();
    methods->drawKnobTrack (g, *this, isMouseOver (false), down);
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;

    // Stays transparent when disabled, which makes the inner dot of the indicator disappear.
    Colour main = Colours::transparentBlack;
    if (isEnabled())
    {
        const auto base = down ? white : lf->getHueShades (hue).bright;
        // Blends from the hue colour towards white; a highlight of 0.25 goes a quarter of the way.
        // While the button is held the base is white already.
        main = base.interpolatedWith (white, jlimit (0.0f, 1.0f, highlight));
        g.setColour (main);
    }
    g.strokePath (curve, PathStrokeType (2.0f, PathStrokeType::mitered, PathStrokeType::butt), AffineTransform::translation (0.0f, -6.0f));

    const int w = getWidth(), h = getHeight();
    const float f = (float) jmax (0, jmin (h, 41) - 1);
    const bool compact = sizeMode != 0;
    // Distance of the indicator from the knob centre. At 41 or more pixels high and at least 40
    // wide, f is 40, giving 18.35 at normal size and 19 in compact mode.
    const float r = (compact ? 4.0f : 6.85f) + (jmin (f, (float) w) * 0.5f - (compact ? 3.0f : 6.5f) - 2.0f);
    const double range = getMaximum() - getMinimum();
    // Maps the value to an angle from -0.8 pi to +0.8 pi, or -144 to +144 degrees, with zero
    // pointing up. An empty range divides by 1 instead of 0.
    const float a = (float) ((getValue() - getMinimum()) / (range != 0.0 ? range : 1.0)) * 1.6f * MathConstants<float>::pi -
                    0.8f * MathConstants<float>::pi;
    Graphics::ScopedSaveState saved (g);
    // Move out by the radius, then rotate, then shift to the knob centre. This order lets both
    // ellipses be drawn around the origin; rotating last would swing them around the component's
    // corner.
    g.addTransform (AffineTransform::translation (0.0f, -r - 1.0f).rotated (a).translated ((float) w * 0.5f, f * 0.5f + 1.0f));
    g.setColour (findColour (indicatorBackgroundColourId));
    g.drawEllipse (-2.0f, -2.0f, 4.0f, 4.0f, 4.0f);
    g.setColour (main);
    g.drawEllipse (-1.0f, 0.0f, 2.0f, 2.0f, 2.0f);
}

//==============================================================================
void VerticalSlider::ExtendedSlider::mouseDown (const MouseEvent& e)
{
    // A right click must not start a drag or move the value.
    if (e.mods.isRightButtonDown())
        return;
    Slider::mouseDown (e);
}

void VerticalSlider::ExtendedSlider::setValueHighlighted (double v, NotificationType notification)
{
    // Compare before the base class stores v, otherwise no change would ever be seen.
    if (v != getValue())
        highlight = 1.0f;
    Slider::setValue (v, notification);
}

// A negative step relights the highlight fully. Other steps lower it until it falls below zero,
// where it rests: from 1 in steps of 0.25 it passes 0 and stops at -0.25.
void VerticalSlider::ExtendedSlider::decayHighlight (float step)
{
    if (step < 0.0f)
    {
        highlight = 1.0f;
        repaint();
    }
    else if (highlight >= 0.0f)
        highlight -= step;
}

VerticalSlider::VerticalSlider (String sliderName, std::unique_ptr<ExtendedSlider> inner)
    : name (std::move (sliderName)), slider (std::move (inner))
{
    // Callers may pass their own slider subclass; null falls back to the plain one. It must exist
    // before the calls below.
    if (slider == nullptr)
        slider = std::make_unique<ExtendedSlider>();
    addAndMakeVisible (*slider);

    title = std::make_unique<SmallLabel> (name);
    addAndMakeVisible (*title);
    title->setJustificationType (Justification::centredTop);

    valueLabel = std::make_unique<SneakyLabel>();
    addAndMakeVisible (*valueLabel);
    valueLabel->setEditable (true, true, true);
    valueLabel->addListener (this);
    valueLabel->setJustificationType (Justification::centred);
    valueLabel->setFont (valueFont());

    slider->setSliderStyle (Slider::LinearVertical);
    slider->setTextBoxStyle (Slider::NoTextBox, true, 0, 0);
    slider->setRange (0.0, 127.0, 1.0);
    slider->setScrollWheelEnabled (false);
    slider->setPopupMenuEnabled (false);
    setOpaque (true);
}

VerticalSlider::~VerticalSlider() { valueLabel->removeListener (this); }

void VerticalSlider::setValue (int v, NotificationType notification)
{
    valueLabel->setText (String (v), notification);
    // The thumb index is negative when nothing is being dragged. During a drag only the label
    // follows, so an incoming value cannot pull the thumb away from the user.
    if (slider->getThumbBeingDragged() < 0)
        slider->setValueHighlighted ((double) v, notification);
}

void VerticalSlider::decayHighlight (float step)
{
    if (slider == nullptr)
        return;
    slider->decayHighlight (step);
    // Repaints stop once the highlight has dropped below zero, so an idle fader costs nothing.
    if (slider->highlight >= 0.0f)
        repaint();
}

void VerticalSlider::labelTextChanged (Label* label)
{
    // Typed text is read as a leading integer, so "12abc" becomes 12 and text without digits
    // becomes 0. Going through setValue() also rewrites the label with the parsed number.
    if (label == valueLabel.get())
        setValue (std::atoi (label->getText().toRawUTF8()), sendNotificationAsync);
}

void VerticalSlider::editorShown (Label*, TextEditor& editor)
{
    editor.setFont (valueFont());
    editor.setPopupMenuEnabled (false);
}

void VerticalSlider::setMouseWheelEnabled (bool enabled) { slider->setScrollWheelEnabled (enabled); }

void VerticalSlider::paint (Graphics& g) { g.fillAll (backgroundColour); }

void VerticalSlider::resized()
{
    const int w = getWidth(), h = getHeight();
    // Title first, then value, then the slider gets the rest: 200 pixels split into 16, 24 and
    // 160. At 30 pixels the value keeps 14 and the slider has none.
    const int t = jmin (h, 16);
    title->setBounds (0, 0, w, t);
    const int v = jmin (h - t, 24);
    const int r = h - t - v;
    valueLabel->setBounds (0, t + r, w, v);
    slider->setBounds (4, t, jmax (0, w - 8), jmax (0, r));
}

//==============================================================================
TextBoxSlider::TextBoxSlider (std::function<Path (double)> toIcon)
    : Slider (RotaryHorizontalVerticalDrag, NoTextBox), valueToIcon (std::move (toIcon))
{
    setRange (0.0, 127.0, 1.0);
    setScrollWheelEnabled (false);
    setOpaque (true);
}

// Passes on an empty icon function, which makes paint() take its text-only branch.
TextBoxSlider::TextBoxSlider (std::function<String (double)> valueToText) : TextBoxSlider (std::function<Path (double)> {})
{
    if (valueToText)
        textFromValueFunction = std::move (valueToText);
}

String TextBoxSlider::displayText()
{
    const double v = getValue();
    String text = getTextFromValue (v);
    // The plus sign is for ranges that go below zero, and zero itself counts as positive, so it
    // reads "+0".
    if (showPlusSign && getMinimum() < 0.0 && v >= 0.0)
        text = "+" + text;
    return text;
}

void TextBoxSlider::paint (Graphics& g)
{
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const auto& shades = lf->getHueShades (hue);
    g.fillAll (shades.darkest);

    const int w = getWidth(), h = getHeight();
    const int wb = boxWidth();
    const float x = (float) ((w - wb) / 2), y = (float) ((h - 12) / 2), fb = (float) wb;
    g.setColour (shades.dark);
    // Six short lines form a pair of square brackets, 12 pixels high, around the box.
    g.drawLine (x - 0.5f, y, x + 3.0f, y, 1.0f);
    g.drawLine (x, y, x, y + 12.0f, 1.0f);
    g.drawLine (x - 0.5f, y + 12.0f, x + 3.0f, y + 12.0f, 1.0f);
    g.drawLine (x + fb + 0.5f, y, x + fb - 3.0f, y, 1.0f);
    g.drawLine (x + fb, y, x + fb, y + 12.0f, 1.0f);
    g.drawLine (x + fb + 0.5f, y + 12.0f, x + fb - 3.0f, y + 12.0f, 1.0f);

    const bool enabled = isEnabled();
    g.setColour (enabled ? shades.bright : shades.dark);
    // A disabled slider with no disabledText still shows its value, in the dark shade.
    if (!enabled && disabledText.isNotEmpty())
    {
        g.drawText (disabledText, 0, 0, w, h, Justification::centred, true);
        return;
    }
    const auto text = displayText();
    if (!valueToIcon)
    {
        g.drawText (text, 0, 0, w, h, Justification::centred, true);
        return;
    }
    // The text width plus 6 pixels for the icon is centred as one block. For text 20 wide in a box
    // of 40, tw is 26 and left is x + 8, so the text starts at x + 14.
    const float tw = g.getCurrentFont().getStringWidthFloat (text) + 6.0f;
    const float iw = jmin (tw, 6.0f);
    const float left = (fb - tw) / 2.0f + x + 1.0f;
    // An empty path means no icon for this value; the text keeps its place either way.
    auto icon = valueToIcon (getValue());
    if (!icon.isEmpty())
    {
        icon.applyTransform (icon.getTransformToScaleToFit ({ left + (iw - 6.0f) / 2.0f - 2.0f, y + 3.0f, 6.0f, 6.0f }, true));
        g.fillPath (icon);
    }
    g.drawText (text, Rectangle<float> (left + iw, y, tw - iw, 12.0f), Justification::centred, true);
}

//==============================================================================
HighResultionTextBoxSlider::HighResultionTextBoxSlider() : TextBoxSlider (std::function<String (double)> {})
{
    setRange (0.0, 32512.0, 1.0);
}

// displayText() reaches this through the virtual call, so the formatting applies to painting too.
// Any fraction is cut off by the cast.
String HighResultionTextBoxSlider::getTextFromValue (double value) { return fixedPointToText ((int) value); }

//==============================================================================
ModulationSlider::ModulationSlider() { setOpaque (true); }

void ModulationSlider::setValue (double v)
{
    if (v != value)
    {
        value = v;
        repaint();
    }
}

void ModulationSlider::setRange (double newMinimum, double newMaximum)
{
    if (newMinimum == minimum && newMaximum == maximum)
        return;
    minimum = newMinimum;
    maximum = newMaximum;
    repaint();
}

void ModulationSlider::setMarkerColour (juce::Colour colour)
{
    if (colour == dotColour)
        return;
    dotColour = colour;
    repaint();
}

void ModulationSlider::setModulationRange (std::pair<float, float> range)
{
    if (range.first == modulationStart && range.second == modulationEnd)
        return;
    modulationStart = range.first;
    modulationEnd = range.second;
    repaint();
}

// Converts the value plus an offset, given as a fraction of the range, to an x position with 2
// pixels kept free at each end. For range 0 to 100, value 50, offset 0.25 and width 104 the result
// is 77.
float ModulationSlider::positionOf (float offset) const
{
    const double range = maximum - minimum;
    // Avoids dividing by zero; the marker then rests at the left end.
    if (range == 0.0)
        return 2.0f;
    const float w = (float) getWidth();
    const float p = (float) ((offset * range + (value - minimum)) / range) * (w - 4.0f) + 2.0f;
    // The inner jmax keeps the upper limit from dropping below the lower one on very narrow
    // components.
    return jlimit (2.0f, jmax (2.0f, w - 2.0f), p);
}

void ModulationSlider::paint (Graphics& g)
{
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const auto& shades = lf->getHueShades (hue);
    g.fillAll (shades.darkest);
    const float w = (float) getWidth(), mid = (float) getHeight() / 2.0f;
    const PathStrokeType round (2.0f, PathStrokeType::curved, PathStrokeType::rounded);

    auto line = [&] (float x0, float x1, Colour c)
    {
        Path p;
        p.startNewSubPath (x0, mid);
        p.lineTo (x1, mid);
        g.setColour (c);
        g.strokePath (p, round);
    };
    // Drawing order matters: the full track first, the modulated part over it, and the marker at
    // offset 0 on top.
    line (2.0f, w - 2.0f, shades.dark);
    line (positionOf (modulationStart), positionOf (modulationEnd), shades.bright);

    const float q = positionOf (0.0f) - (w < 8.0f ? (8.0f - w) / 2.0f : 0.0f);
    g.setColour (dotColour);
    g.fillEllipse (q - 4.0f, mid - 4.0f, 8.0f, 8.0f);
    g.setColour (shades.dark);
    g.fillEllipse (q - 2.0f, mid - 2.0f, 4.0f, 4.0f);
}

//==============================================================================
Led::Led()
{
    setSize (32, 32);
    setOpaque (true);
}

void Led::setState (int s)
{
    if (s != state)
    {
        state = s;
        repaint();
    }
}

void Led::paint (Graphics& g)
{
    g.fillAll (backgroundColour);
    const int w = getWidth(), h = getHeight();
    // The lamp takes 80 percent of the shorter side, rounded down: 32 pixels give a diameter of
    // 25.
    const int d = (int) (0.8f * (float) jmin (w, h));
    const Rectangle<float> box ((float) ((w - d) / 2), (float) ((h - d) / 2), (float) d, (float) d);
    if (state == 0)
    {
        g.setColour (findColour (offColourId));
        g.drawEllipse (box, 1.0f);
    }
    else if (state >= 1 && state <= 4)
    {
        // Relies on the four state colour ids being consecutive. States outside 0 to 4 show only
        // the background.
        g.setColour (findColour (state1ColourId + state - 1));
        g.fillEllipse (box);
    }
}
