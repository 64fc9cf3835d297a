/*
 * Rotary knobs built on the JUCE slider, with an editable value label, a fading highlight and
 * listeners of their own. A change of the slider arrives in sliderValueChanged(), goes to the
 * knob's listeners and then to the label; typed text comes in through labelTextChanged(). A
 * listener may delete the knob, so a safe pointer is checked before members are used after such a
 * call. The variants change the range, draw names instead of numbers, or keep a finer value with
 * its own label.
 */
#include "gui_machine/BaseKnob.h"

#include <cmath>
#include <cstdlib>

#include "gui_machine/LookAndFeelZandorix.h"

using namespace juce;

namespace
{
Font valueFont() { return Font ("Grotesk Text 55", 10.0f, Font::plain).withPointHeight (10.0f); }

int justificationFor (int position)
{
    return position == Justification::centredRight ? Justification::centredLeft : Justification::centred;
}
} // namespace

//==============================================================================
MouseWheelValueChangeEnabler::MouseWheelValueChangeEnabler() : internalListener (std::make_unique<InternalListener> (*this)) {}

MouseWheelValueChangeEnabler::~MouseWheelValueChangeEnabler() { internalListener->value.removeListener (internalListener.get()); }

void MouseWheelValueChangeEnabler::referToValue (Value& shared)
{
    // The listener is off while the value is rebound, so the rebinding makes no callback; the last
    // line applies the current setting instead.
    internalListener->value.removeListener (internalListener.get());
    internalListener->value.referTo (shared);
    internalListener->value.addListener (internalListener.get());
    setMouseWheelEnabled ((bool) shared.getValue());
}

//==============================================================================
BaseKnob::BaseKnob (String knobName) : Slider (RotaryVerticalDrag, NoTextBox), name (std::move (knobName))
{
    setScrollWheelEnabled (false);
    setRange (-128.0, 127.0, 1.0);
    setKnobValue (0.0, dontSendNotification);
    setDoubleClickReturnValue (true, 0.0, ModifierKeys::altModifier);

    valueLabel = std::make_unique<SneakyLabel>();
    addAndMakeVisible (*valueLabel);
    valueLabel->setEditable (false, true, false);
    valueLabel->setFont (valueFont());
    valueLabel->setJustificationType (Justification::centredBottom);
    valueLabel->setMinimumHorizontalScale (1.0f);
    valueLabel->setBorderSize ({});
    valueLabel->setText (valueText (getValue()), dontSendNotification);
    valueLabel->addListener (this);

    setOpaque (true);
    setSize (100, 100);
    Slider::addListener (this);
}

BaseKnob::~BaseKnob() { Slider::removeListener (this); }

String BaseKnob::valueText (double value) const { return decimals <= 0 ? String (roundToInt (value)) : String (value, decimals); }

// Sets the value from outside, limited to the range. It does nothing during a drag, so incoming
// values cannot pull the knob from under the mouse. A new value raises the highlight to 1, which
// decayHighlight() wears down.
void BaseKnob::setKnobValue (double value, NotificationType notification)
{
    if (getThumbBeingDragged() >= 0)
        return;
    if (value != getValue())
        highlight = 1.0f;
    Component::SafePointer<BaseKnob> alive (this);
    Slider::setValue (jlimit (getMinimum(), getMaximum(), value), notification);
    if (alive == nullptr)
        return;                // a listener deleted the knob
    if (valueLabel != nullptr) // not yet made while the constructor sets the first value
        valueLabel->setText (valueText (getValue()), dontSendNotification);
    repaint();
}

// Stops only below 0, so the last repaint shows no highlight: with a step of 0.25 the fifth call
// goes from 0 to -0.25 and the sixth does nothing.
void BaseKnob::decayHighlight (float step)
{
    if (highlight >= 0.0f)
    {
        highlight -= step;
        repaint();
    }
}

void BaseKnob::addListener (Listener* l)
{
    if (l != nullptr)
        listeners.addIfNotAlreadyThere (l);
}

void BaseKnob::removeListener (Listener* l) { listeners.removeFirstMatchingValue (l); }

// Runs from the end, so a listener may remove itself without another being skipped. If the last of
// three removes two entries, one is left: index 1 is past the end and is passed over, index 0 is
// still called.
void BaseKnob::callListeners (double value)
{
    Component::SafePointer<BaseKnob> alive (this);
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i >= listeners.size())
            continue; // a listener removed others during its call
        listeners.getUnchecked (i)->knobValueChanged (*this, value);
        if (alive == nullptr)
            return;
    }
}

void BaseKnob::setSizeMode (int mode)
{
    sizeMode = mode;
    valueLabel->setFont (valueLabel->getFont().withPointHeight (10.0f).withExtraKerningFactor (-0.04f));
}

void BaseKnob::setValueLabelPosition (int position)
{
    valueLabelPosition = position;
    const Justification j (justificationFor (position));
    if (valueLabel->getJustificationType() != j)
    {
        valueLabel->setJustificationType (j);
        valueLabel->repaint();
    }
}

// d is the height used for the dial, at most 100, or 70 in any mode but 0. At 100 by 100 and
// bottom, the label sits at x (100 - 42) / 2 = 29 and y 82, or y 52 with the 70 limit. A label
// that does not fit is centred and may reach outside; an unlisted position gives empty bounds.
Rectangle<int> BaseKnob::getValueLabelBounds() const
{
    const int w = getWidth(), h = getHeight();
    const int d = jmin (h, sizeMode != 0 ? 70 : 100);
    constexpr int lw = 42, lh = 18;
    switch (valueLabelPosition)
    {
        case Justification::centredBottom: return { (w - lw) / 2, d >= lh ? d - lh : (d - lh) / 2, lw, lh };
        case Justification::centredRight: return { w >= lw ? w - lw : (w - lw) / 2, (d - lh) / 2, lw, lh };
        case Justification::centred: return { (w - lw) / 2, (d - lh) / 2, lw, lh };
        default: return {};
    }
}

void BaseKnob::setTooltip (const String& text)
{
    Slider::setTooltip (text);
    // The label covers part of the knob, and a tooltip is taken from the component under the
    // mouse, so both need the text.
    valueLabel->setTooltip (text);
}

void BaseKnob::setMouseWheelEnabled (bool enabled) { setScrollWheelEnabled (enabled); }

void BaseKnob::mouseDown (const MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    Slider::mouseDown (e);
}

void BaseKnob::applyLabelColours()
{
    const auto c = findColour (valueLabelTextColourId);
    valueLabel->setColour (Label::textColourId, c);
    valueLabel->setColour (Label::textWhenEditingColourId, c);
    valueLabel->setColour (SneakyLabel::textColourId, c);
}

void BaseKnob::lookAndFeelChanged()
{
    Slider::lookAndFeelChanged();
    applyLabelColours();
}

void BaseKnob::enablementChanged()
{
    Slider::enablementChanged();
    valueLabel->setVisible (isEnabled());
}

void BaseKnob::paint (Graphics& g)
{
    g.fillAll (findColour (indicatorBackgroundColourId));
    // Repeated on each paint to follow a colour changed on the knob itself. setColour() reacts
    // only to a real change, so this does not ask for endless repaints.
    applyLabelColours();

    auto* lf = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
    if (lf == nullptr)
        return;

    Graphics::ScopedSaveState saved (g);
    // Makes room for the label on the right: at 120 by 70 the drawing moves 25 left, so the middle
    // at 60 lands on 35, the centre of the left 70 by 70 square.
    if (valueLabelPosition == Justification::centredRight)
        g.setOrigin (-(getWidth() - getHeight()) / 2, 0);

    const bool over = isMouseOver (false), down = isMouseButtonDown();
    lf->drawKnobTrack (g, *this, over, down);
    if (!isEnabled())
        return;
    if (getMinimum() < 0.0)
        lf->drawKnobValueBipolar (g, *this, over, down);
    else
        lf->drawKnobValue (g, *this, over, down);
    lf->drawKnobModulation (g, *this, over);
    lf->drawKnobModulationRange (g, *this, over);
}

void BaseKnob::resized()
{
    Slider::resized();
    if (placeValueLabel)
        valueLabel->setBounds (getValueLabelBounds());
}

void BaseKnob::sliderValueChanged (Slider*)
{
    Component::SafePointer<BaseKnob> alive (this);
    callListeners (getValue());
    if (alive != nullptr)
        valueLabel->setText (valueText (getValue()), dontSendNotification);
}

// Typed "300" is limited to 127 in the default range, and text without a leading number gives 0.
// The listeners are called directly, as the slider reports nothing when the value stays the same.
// After a change they hear it a second time, later, from sliderValueChanged().
void BaseKnob::labelTextChanged (Label* label)
{
    if (label != valueLabel.get())
        return;
    const auto typed = (double) std::atoi (label->getText().toRawUTF8());
    const auto v = jlimit ((double) (int) getMinimum(), (double) (int) getMaximum(), typed);
    setKnobValue (v, sendNotificationAsync);
    callListeners (v);
}

//==============================================================================
UnidirectionalKnob::UnidirectionalKnob (String knobName) : BaseKnob (std::move (knobName))
{
    setRange (0.0, 127.0, 1.0);
    setDoubleClickReturnValue (true, 0.0, ModifierKeys::altModifier);
}

DuodirectionalKnob::DuodirectionalKnob (String knobName) : BaseKnob (std::move (knobName))
{
    setDoubleClickReturnValue (true, 0.0, ModifierKeys::altModifier);
    setRange (-64.0, 63.0, 1.0);
}

//==============================================================================
ListKnob::ListKnob (String knobName, int lastIndex, std::function<String (double)> toText, std::function<Path (double)> toIcon)
    : UnidirectionalKnob (std::move (knobName)), valueToText (std::move (toText)), valueToIcon (std::move (toIcon)), font (valueFont())
{
    // lastIndex is the highest index, so 7 gives eight entries; a negative one leaves only 0.
    setRange (0.0, (double) jmax (0, lastIndex), 1.0);
    placeValueLabel = false;
    valueLabel->setVisible (false);
}

void ListKnob::setSizeMode (int mode)
{
    BaseKnob::setSizeMode (mode);
    // The point size of a font is its height times its typeface's height-to-points factor; that factor is
    // read back from a font of one point.
    const auto& lf = valueLabel->getFont();
    const auto onePoint = lf.withPointHeight (1.0f);
    // For example 12 / 1.2 = 10 points.
    const float points = onePoint.getHeight() > 0.0f ? lf.getHeight() / onePoint.getHeight() : 10.0f;
    font = font.withPointHeight (jlimit (0.1f, 10000.0f, points));
}

// Centres the text on the label's area. With the area at x 29 and 42 wide, a text of 30 starts at
// 35, and one of 60 starts at 20, hanging out 9 on both sides.
Rectangle<int> ListKnob::textBox (int textWidth) const
{
    const auto area = getValueLabelBounds();
    return { area.getX() + (jmax (0, area.getWidth()) - textWidth) / 2, area.getY(), textWidth, jmax (0, area.getHeight()) };
}

void ListKnob::paint (Graphics& g)
{
    BaseKnob::paint (g);
    if (!isEnabled() || !valueToText)
        return;

    const auto text = valueToText (getValue());
    auto box = textBox ((int) std::ceil (font.getStringWidthFloat (text)));
    if (valueToIcon)
    {
        auto icon = valueToIcon (getValue());
        if (!icon.isEmpty())
        {
            const Rectangle<float> iconBox ((float) box.getX() - 5.0f, (float) box.getY(), 6.0f, (float) box.getHeight());
            icon.applyTransform (icon.getTransformToScaleToFit (iconBox, true));
            g.fillPath (icon);
        }
        // The text moves for every entry once icons are in use, even if this one has none, so the
        // names stay aligned.
        box.translate (5, 0);
    }
    if (auto* lf = LookAndFeelZandorix::from (*this))
        g.setColour (lf->getHouseColourScheme().getUIColour (LookAndFeel_V4::ColourScheme::UIColour::defaultText));
    g.setFont (font);
    g.drawText (text, box, Justification::centred, true);
}

//==============================================================================
HighResKnob::HighResKnob (String knobName) : DuodirectionalKnob (std::move (knobName))
{
    addAndMakeVisible (fineLabel);
    fineLabel.setEditable (true, true, false);
    fineLabel.setFont (valueFont());
    fineLabel.setJustificationType (Justification::centred);
    fineLabel.setBorderSize ({});
    fineLabel.setMinimumHorizontalScale (1.0f);
    fineLabel.addListener (this);
    fineLabel.toBack();

    placeValueLabel = false;
    setKnobValue (0.0, dontSendNotification);
    refreshFineText();
    repaint();

    setRange (0.0, 32766.0, 0.0);
    stepsPerUnit = 128.0;
    valueLabel->setVisible (false);
}

HighResKnob::~HighResKnob() { fineLabel.removeListener (this); }

// Formats 128 steps per unit around 16384: 16576 is 192 steps up, so "1.50". The sign is added
// apart, since the whole part of -64 steps is 0 and cannot carry it. One step is 100 / 128 = 0
// hundredths and is raised to 1, so "0.00" is left to the exact middle.
String HighResKnob::highResText (double valueAboveMinimum)
{
    const int b = (int) valueAboveMinimum - 16384;
    if (b == 0)
        return "0.00";
    const int m = std::abs (b);
    int hundredths = std::abs ((b % 128) * 100 / 128);
    if (m < 8)
        hundredths = jmax (1, hundredths);
    return String::formatted ("%s%d.%02d", b < 0 ? "-" : "", m / 128, hundredths);
}

String HighResKnob::getTextFromValue (double value) { return highResText (value - getMinimum()); }

void HighResKnob::refreshFineText() { fineLabel.setText (getTextFromValue (fineValue), dontSendNotification); }

// The text is made from fineValue, so that has to be set before the slider's value changes;
// setHighResValue() sets both.
void HighResKnob::valueChanged() { refreshFineText(); }

// The slider passes each dragged position through here before taking it. It is kept as fineValue
// and returned as it came, so nothing is snapped.
double HighResKnob::snapValue (double attempted, DragMode)
{
    fineValue = attempted;
    refreshFineText();
    return attempted;
}

void HighResKnob::labelTextChanged (Label* label)
{
    if (label != &fineLabel)
    {
        BaseKnob::labelTextChanged (label);
        return;
    }
    const double d = label->getText().getDoubleValue();
    // The middle of the range is 16383, one short of the zero at 16384; the added 1.28 and the
    // floor() make up for it. So 0 gives 16384.28 and then 16384, and 1.5 gives 16576. On the
    // negative side -1.5 gives 16191, which still reads "-1.50".
    double v = (getMaximum() - getMinimum()) / 2.0 + d * 128.0;
    if (d * 128.0 >= 0.0)
        v += 1.28;
    v = std::floor (jlimit (getMinimum(), getMaximum(), v));

    fineValue = v;
    setKnobValue (v, dontSendNotification);
    refreshFineText();
    repaint();
    Component::SafePointer<HighResKnob> alive (this);
    // The slider was set silently, so this is the one report of the typed value. The text is made
    // again afterwards, as a listener may have set another value.
    callListeners (fineValue);
    if (alive == nullptr)
        return;
    refreshFineText();
    repaint();
}

void HighResKnob::setHighResValue (double v)
{
    fineValue = v;
    setKnobValue (v, dontSendNotification);
    refreshFineText();
    repaint();
}

void HighResKnob::mouseUp (const MouseEvent& e)
{
    // The knob's own work comes first, because listeners told by the base handler may delete the
    // knob.
    refreshFineText();
    repaint();
    DuodirectionalKnob::mouseUp (e);
}

void HighResKnob::resized()
{
    DuodirectionalKnob::resized();
    fineLabel.setBounds (getValueLabelBounds());
}

void HighResKnob::enablementChanged()
{
    DuodirectionalKnob::enablementChanged();
    // The base class has just shown this label again for an enabled knob, so it is hidden after
    // that call.
    valueLabel->setVisible (false);
    fineLabel.setVisible (isEnabled());
}

void HighResKnob::setValueLabelPosition (int position)
{
    DuodirectionalKnob::setValueLabelPosition (position);
    const Justification j (justificationFor (position));
    if (fineLabel.getJustificationType() != j)
    {
        fineLabel.setJustificationType (j);
        fineLabel.repaint();
    }
}

void HighResKnob::setTooltip (const String& text)
{
    DuodirectionalKnob::setTooltip (text);
    fineLabel.setTooltip (text);
}
