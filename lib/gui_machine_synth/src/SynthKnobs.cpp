/*
 * Implements three rotary controls: a high-resolution knob with its own editable number, a slider
 * drawn as a cone that fills up, and a knob that switches between a unipolar and a bipolar range.
 * The knobs keep their value in the slider base, and the number label and the switch are brought
 * into line with it after each change. Listeners may delete a knob while it notifies them, so code
 * that goes on after such a call first checks a SafePointer.
 */
#include "gui_synth/SynthKnobs.h"

#include <cmath>

#include "SynthColours.h"

namespace
{
const juce::Colour lightGrey (0xfff0f0f0);
const juce::Colour background (0xff1e1e1e);
} // namespace

//==============================================================================
UniHighResKnob::UniHighResKnob (juce::String knobName) : UnidirectionalKnob (std::move (knobName))
{
    // An interval of 0 makes the range continuous, so fractions of a unit survive.
    setRange (0.0, 127.0 * rawPerUnit, 0.0);
    stepsPerUnit = rawPerUnit;
    // The inherited value label is kept hidden, because this class shows its own label in that
    // place.
    placeValueLabel = false;
    valueLabel->setVisible (false);

    addAndMakeVisible (label);
    // Opens for editing on a single or double click; losing the focus commits the text instead of
    // discarding it.
    label.setEditable (true, true, false);
    label.setJustificationType (juce::Justification::centred);
    label.setMinimumHorizontalScale (1.0f);
    label.setFont (juce::Font ("Grotesk Text 55", 10.0f, juce::Font::plain).withPointHeight (10.0f));
    label.setBorderSize ({});
    label.addListener (this);
    refreshLabel (getValue());
}

UniHighResKnob::~UniHighResKnob() { label.removeListener (this); }

juce::String UniHighResKnob::getTextFromValue (double value) { return fixedPointToText ((int) value); }

// Sends no notification, so a refresh never comes back through labelTextChanged() as if the user
// had typed.
void UniHighResKnob::refreshLabel (double value) { label.setText (getTextFromValue (value), juce::dontSendNotification); }

void UniHighResKnob::setKnobValue (double value, juce::NotificationType notification)
{
    juce::Component::SafePointer<UniHighResKnob> alive (this);
    BaseKnob::setKnobValue (value, notification);
    // A Slider does not call valueChanged() for a silent change, so the label would go stale
    // without this refresh.
    if (alive != nullptr)
        refreshLabel (getValue());
}

void UniHighResKnob::valueChanged() { refreshLabel (getValue()); }

// Does no snapping. It is overridden to show the value being dragged to before the slider takes it
// on.
double UniHighResKnob::snapValue (double attempted, DragMode)
{
    refreshLabel (attempted);
    return attempted;
}

void UniHighResKnob::labelTextChanged (juce::Label* changed)
{
    if (changed != &label)
    {
        UnidirectionalKnob::labelTextChanged (changed);
        return;
    }
    const double typed = label.getText().getDoubleValue();
    // The user types display units, and the limits are divided down to match before scaling back
    // up. At 256 raw steps per unit, 64.5 becomes 16512 and 200 is held at 127, or 32512. Text
    // without a number reads as 0.
    const double v = juce::jlimit (getMinimum() / rawPerUnit, getMaximum() / rawPerUnit, typed) * rawPerUnit;
    BaseKnob::setKnobValue (v, juce::dontSendNotification);
    // Replaces what was typed with the standard text of the value in effect.
    refreshLabel (getValue());
    juce::Component::SafePointer<UniHighResKnob> alive (this);
    callListeners (getValue());
    if (alive == nullptr)
        return; // a listener deleted the knob
    // A listener may have set another value in the meantime.
    refreshLabel (getValue());
    repaint();
}

void UniHighResKnob::resized()
{
    UnidirectionalKnob::resized();
    label.setBounds (getValueLabelBounds().expanded (8, 0));
}

void UniHighResKnob::enablementChanged()
{
    UnidirectionalKnob::enablementChanged();
    // Hidden again after the base call, so that the inherited label cannot show up beside this
    // one. A disabled knob shows no number.
    valueLabel->setVisible (false);
    label.setVisible (isEnabled());
}

void UniHighResKnob::setTooltip (const juce::String& text)
{
    UnidirectionalKnob::setTooltip (text);
    // The label covers part of the knob, and a tooltip is looked up on the component directly
    // under the mouse.
    label.setTooltip (text);
}

void UniHighResKnob::mouseDrag (const juce::MouseEvent& e)
{
    dragging = true;
    if (isEnabled())
        UnidirectionalKnob::mouseDrag (e);
}

void UniHighResKnob::mouseUp (const juce::MouseEvent& e)
{
    dragging = false;
    // Returns the label to the real value, as snapValue() may have left an attempted one there.
    refreshLabel (getValue());
    UnidirectionalKnob::mouseUp (e);
}

void UniHighResKnob::mouseMove (const juce::MouseEvent& e)
{
    repaint();
    UnidirectionalKnob::mouseMove (e);
}

//==============================================================================
ConeSlider::ConeSlider()
{
    setUpRotary (1.0);
    setTextBoxStyle (TextBoxBelow, false, 40, 20);
}

// Lightens a colour by shrinking each channel's distance from 255 to five sevenths: 115 becomes
// 155, and 255 stays. Alpha is kept.
juce::Colour ConeSlider::surfaceColour (juce::Colour c)
{
    const auto lift = [] (juce::uint8 k) { return (juce::uint8) juce::roundToInt (255.0f - (255.0f - (float) k) * 0.71428573f); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

// Paints from back to front: outline, level, shine, then the level's surface, which covers the top
// edges of the two before it.
void ConeSlider::paint (juce::Graphics& g)
{
    g.fillAll (background);

    const bool down = isMouseButtonDown();
    auto a = down ? lightGrey : gui_synth::hueColour (*this, hue, 2);
    auto b = down ? lightGrey : gui_synth::hueColour (*this, hue, 0);
    if (highlight > 0.0f)
    {
        a = a.interpolatedWith (lightGrey, juce::jmin (1.0f, highlight));
        b = b.interpolatedWith (lightGrey, juce::jmin (1.0f, highlight));
    }

    const auto area = getLookAndFeel().getSliderLayout (*this).sliderBounds.toFloat();
    const float x0 = area.getX(), y0 = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float L = x0 + (w - coneWidth) / 2.0f;
    const juce::Point<float> apex (L + coneWidth / 2.0f, y0);
    const float e = juce::jmin (h, 8.0f);
    // The centre line of the base ellipse, where the sides of the cone and the level start.
    const float m = y0 + h - e / 2.0f;
    const juce::Rectangle<float> base (L, y0 + h - e, coneWidth, e);

    g.setColour (a);
    g.fillEllipse (base);
    g.setColour (b);
    g.drawEllipse (base, 2.0f);
    g.drawLine ({ { L, m }, apex }, 2.0f);
    g.drawLine ({ { L + coneWidth, m }, apex }, 2.0f);

    const double range = getMaximum() - getMinimum();
    if (getValue() <= getMinimum() || range <= 0.0)
        return; // the empty cone: the level has no area, and there is no shine or surface

    // The fill fraction, which drives the shapes below. At 0.5 the level reaches halfway to the
    // apex, each side has moved in by 8.5 pixels and the surface is 4 pixels high.
    const float n = (float) juce::jlimit (0.0, 1.0, (getValue() - getMinimum()) / range);
    const float levelY = m + (y0 - m) * n;
    const float levelLeft = L + 17.0f * n, levelRight = L + coneWidth - 17.0f * n;

    juce::Path level;
    level.startNewSubPath (L, m);
    level.lineTo (levelLeft, levelY);
    level.lineTo (levelRight, levelY);
    level.lineTo (L + coneWidth, m);
    level.closeSubPath();
    level.addEllipse (base);
    g.setColour (b.withAlpha ((juce::uint8) 0xcc));
    g.fillPath (level);

    const juce::Point<float> shineStart (L + 28.0f, m + 3.0f);
    juce::Path shine;
    shine.startNewSubPath (shineStart);
    // Goes the same fraction of the way to the apex as the level, so the shine's edge stays on a
    // line to the tip and ends at the level's height.
    shine.lineTo (shineStart + (apex - shineStart) * n);
    shine.lineTo (levelRight, levelY);
    shine.lineTo (L + coneWidth, m);
    shine.quadraticTo (L + 31.0f, m + 4.0f, shineStart.x, shineStart.y);
    shine.closeSubPath();
    g.setColour (a);
    g.fillPath (shine);

    // Flattens from 8 pixels, the full height of the base, to nothing at the tip.
    const float surfaceHeight = (1.0f - n) * 8.0f;
    g.setColour (surfaceColour (b));
    g.fillEllipse (levelLeft, levelY - surfaceHeight / 2.0f, levelRight - levelLeft, surfaceHeight);
}

//==============================================================================
PerformanceKnob::PerformanceKnob (juce::String knobName) : BaseKnob (std::move (knobName))
{
    setRange (0.0, 127.0, 1.0);
    addAndMakeVisible (bipolarLabel);
    addAndMakeVisible (bipolarSwitch);
    bipolarSwitch.setHue (9);
    bipolarSwitch.addListener (this);
}

PerformanceKnob::~PerformanceKnob() { bipolarSwitch.removeListener (this); }

// Switches the range and shifts the value by 64 to keep the knob's relative position: 44 becomes
// -20, and back again. An unchanged mode leaves the value alone but still repaints and sends a
// change message.
void PerformanceKnob::setBipolar (bool bipolar)
{
    if (bipolar != bipolarSwitch.getToggleState())
    {
        // The value is read before the range changes, which would clamp it.
        const double v = getValue();
        if (bipolar)
            setRange (-64.0, 63.0, 1.0);
        else
            setRange (0.0, 127.0, 1.0);
        setValue (bipolar ? v - 64.0 : v + 64.0, juce::dontSendNotification);
        // Silent, because a notification would run buttonClicked() and shift the value a second
        // time.
        bipolarSwitch.setToggleState (bipolar, juce::dontSendNotification);
    }
    repaint();
    sendChangeMessage();
}

void PerformanceKnob::setBipolarControlsShown (bool shown)
{
    showBipolarControls = shown;
    resized();
}

void PerformanceKnob::buttonClicked (juce::Button* b)
{
    if (b != &bipolarSwitch)
        return;
    const double v = getValue();
    // The switch has already flipped by now, so setBipolar() would see no difference and do
    // nothing; the range change is therefore made here. The value is read first, as the new range
    // would clamp it.
    const bool on = bipolarSwitch.getToggleState();
    if (on)
        setRange (-64.0, 63.0, 1.0);
    else
        setRange (0.0, 127.0, 1.0);
    juce::Component::SafePointer<PerformanceKnob> alive (this);
    setValue (on ? v - 64.0 : v + 64.0, juce::sendNotificationSync);
    if (alive == nullptr)
        return; // a listener deleted the knob
    repaint();
    sendChangeMessage();
}

void PerformanceKnob::resized()
{
    BaseKnob::resized();
    if (!showBipolarControls)
    {
        // Empty bounds take both controls off the knob without changing their visibility flags.
        bipolarLabel.setBounds ({});
        bipolarSwitch.setBounds ({});
        return;
    }
    const int W = getWidth(), H = getHeight();
    const int labelW = juce::jmin (W, 50), rowH = juce::jmin (H, 16);
    bipolarLabel.setBounds (0, H - rowH, labelW, rowH);
    // The switch is centred in what the label leaves, up to 30 pixels. At 80 by 100 the label
    // takes x 0 to 50 and the switch sits at x = 51, y = 84.
    const int s = juce::jmin (W - labelW, 30);
    int y = H - rowH;
    // The switch stays 16 pixels high, so on a lower knob it is centred and overhangs both edges:
    // height 10 gives y = -3.
    if (H < 16)
        y -= (16 - H) / 2;
    bipolarSwitch.setBounds (W - s + (s - 28) / 2, y, 28, 16);
}
