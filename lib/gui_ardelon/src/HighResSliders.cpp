/*
 * Provides vertical sliders that work in fine steps, 256 to a whole unit, with a text field beside
 * the thumb and, in one variant, a level meter drawn inside the track. A typed number is scaled to
 * fine steps and sent to the slider, and slider movement rewrites the text. In the meter variant
 * the slider owns the meter and hands out weak references. Its painting is split in two, so that
 * the handle shows both under and over the meter.
 */
#include "gui_ardelon/HighResSliders.h"

#include "gui_machine/LookAndFeelZandorix.h"

namespace Ardelon
{
std::shared_ptr<PlainVerticalLevelMeter> makePlainVerticalLevelMeter()
{
    auto meter = std::make_shared<PlainVerticalLevelMeter>();
    meter->peakLabel.setJustificationType (juce::Justification::centredTop);
    meter->peakLabel.repaint();
    meter->meter->setVisible (true);
    // The meter may already have a parent, so it is added only if this object does not hold it
    // yet.
    if (meter->meter->getParentComponent() != meter.get())
        meter->addAndMakeVisible (*meter->meter);
    return meter;
}

VerticalHighResSlider::VerticalHighResSlider (juce::String title, std::unique_ptr<ExtendedSlider> inner)
    : VerticalSlider (std::move (title), std::move (inner))
{
    slider->setRange (0.0, (double) maximumFine, 0.0);
    slider->addListener (this);
    slider->setScrollWheelEnabled (false);
}

VerticalHighResSlider::~VerticalHighResSlider() { slider->removeListener (this); }

// The text follows every call, but the thumb stays where it is while the user drags it
// (getThumbBeingDragged() is -1 when idle), so incoming values don't pull it from under the mouse.
void VerticalHighResSlider::setValue (int fineValue, juce::NotificationType notification)
{
    showValueText (fineValue, notification);
    if (slider->getThumbBeingDragged() < 0)
        slider->setValueHighlighted ((double) fineValue, notification);
}

void VerticalHighResSlider::showValueText (int fineValue, juce::NotificationType notification)
{
    valueLabel->setText (fixedPointToText (fineValue), notification);
}

void VerticalHighResSlider::sliderValueChanged (juce::Slider* s)
{
    if (s == slider.get())
        showValueText ((int) slider->getValue(), juce::dontSendNotification);
}

void VerticalHighResSlider::labelTextChanged (juce::Label* label)
{
    if (label != valueLabel.get())
        return;
    // The limit keeps the result inside the fine range: 1.5 becomes 384, and 127.99 becomes 32765
    // after the fraction is dropped. Text that is no number reads as 0.
    const double v = juce::jlimit (0.0, 127.99, label->getText().getDoubleValue());
    const int fine = (int) (v * 256.0);
    // The comparison has to come before setValue(), which would make both sides equal and hide the
    // change.
    if ((double) fine != slider->getValue())
        slider->highlight = 1.0f;
    slider->setValue ((double) fine, juce::sendNotificationAsync);
}

// ---------------------------------------------------------------------------------------------

VerticalHighResMeterSlider::MeterSlider::MeterSlider() : meter (makePlainVerticalLevelMeter())
{
    hue = 9;
    // The meter covers the track, so it lets clicks through to the slider beneath.
    meter->setInterceptsMouseClicks (false, false);
    meter->barThickness = (int) trackWidth;
    addAndMakeVisible (*meter);
}

void VerticalHighResMeterSlider::MeterSlider::setHue (int newHue)
{
    hue = newHue;
    meter->setHue (newHue);
}

void VerticalHighResMeterSlider::MeterSlider::resized()
{
    juce::Slider::resized();
    const int tw = (int) trackWidth;
    meter->setBounds ((getWidth() - tw) / 2, 0, tw, getHeight());
    // The handle's thickness is 3 percent of the height, and handleY() depends on it to keep the
    // handle inside the component.
    handleSize = (float) getHeight() * 0.03f;
    handleStroke = juce::PathStrokeType (handleSize, juce::PathStrokeType::curved, juce::PathStrokeType::square);
}

// Gives the centre line of the handle. At a height of 200 handleSize is 6, so the maximum lies at
// y = 3 and 0 at y = 197. The value is divided by the span without subtracting a minimum, which
// relies on the range starting at 0, as VerticalHighResSlider sets it.
float VerticalHighResMeterSlider::MeterSlider::handleY() const
{
    const double span = getMaximum() - getMinimum();
    const double proportion = span > 0.0 ? getValue() / span : 0.0;
    return ((float) getHeight() - handleSize) * (float) (1.0 - proportion) + handleSize / 2.0f;
}

// The modulation limits are fractions of the full height relative to the handle. With a height of
// 200, a low of -0.1 and a high of 0.25, the band starts 50 pixels above the handle and is 70
// tall.
juce::Rectangle<float> VerticalHighResMeterSlider::MeterSlider::modulationBand() const
{
    const float h = (float) getHeight(), cx = (float) getWidth() / 2.0f;
    return { cx - trackWidth, handleY() - h * modulationHigh, 2.0f * trackWidth, h * (modulationHigh - modulationLow) };
}

void VerticalHighResMeterSlider::MeterSlider::paint (juce::Graphics& g)
{
    auto* lf = dynamic_cast<LookAndFeelZandorix*> (&getLookAndFeel());
    if (lf == nullptr)
        return;
    const auto& shades = lf->getHueShades (hue);
    // Scales the handle's brightness: darker while pressed, brighter under the mouse, and capped
    // at 1 below.
    float k = 1.0f;
    if (isMouseOverOrDragging())
        k = isMouseButtonDown() ? 0.7f : 1.3f;
    const float h = (float) getHeight(), cx = (float) getWidth() / 2.0f;
    const float y = handleY();
    g.setColour (shades.darkest);
    g.fillRect (modulationBand());
    // The path and colour are kept as members because paintOverChildren() draws the same handle
    // again.
    handlePath.clear();
    handlePath.startNewSubPath (cx - 1.5f * trackWidth, y);
    handlePath.lineTo (cx + 1.5f * trackWidth, y);
    handleColour = shades.bright.withBrightness (juce::jmin (1.0f, shades.bright.getBrightness() * k)).withAlpha ((juce::uint8) 0xff);
    g.setColour (handleColour);
    g.strokePath (handlePath, handleStroke);
    g.setColour (juce::Colour (0xffffffff));
    g.fillRect (cx - trackWidth / 2.0f, 0.0f, trackWidth, h);
}

// Runs after the meter has been painted, so the handle stays visible on top of it; 0xbf is about
// 75 percent opacity.
void VerticalHighResMeterSlider::MeterSlider::paintOverChildren (juce::Graphics& g)
{
    g.setColour (handleColour.withAlpha ((juce::uint8) 0xbf));
    g.strokePath (handlePath, handleStroke);
}

void VerticalHighResMeterSlider::MeterSlider::mouseDown (const juce::MouseEvent& e)
{
    // Right clicks never reach the slider, so they don't move the thumb.
    if (e.mods.isRightButtonDown())
        return;
    ExtendedSlider::mouseDown (e);
}

VerticalHighResMeterSlider::VerticalHighResMeterSlider (juce::String title)
    : VerticalHighResSlider (std::move (title), std::make_unique<MeterSlider>())
{
    if (auto m = getMeter().lock())
        m->backgroundColour = juce::Colour (0xff2b2b2b);
}

// Callers have to lock the result for each use, as the meter goes away with the slider. It is
// empty when there is no meter slider.
std::weak_ptr<PlainVerticalLevelMeter> VerticalHighResMeterSlider::getMeter() const
{
    if (auto* m = getMeterSlider())
        return m->meter;
    return {};
}

void VerticalHighResMeterSlider::setModulationRange (float low, float high)
{
    auto* m = getMeterSlider();
    // An unchanged range returns early, so repeated calls cost no repaint.
    if (m == nullptr || (m->modulationLow == low && m->modulationHigh == high))
        return;
    m->modulationLow = low;
    m->modulationHigh = high;
    m->repaint();
}
} // namespace Ardelon
