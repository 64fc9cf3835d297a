/*
 * Sets up a slider with fixed-point text and a plain coloured rectangle that lets clicks through.
 */
#include "gui_faltrum/ConeSlider.h"
#include "gui_faltrum/RectangleWidget.h"

namespace Faltrum
{

ConeSlider::ConeSlider() { fixedPointText = true; }

RectangleWidget::RectangleWidget()
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

void RectangleWidget::paint (juce::Graphics& g)
{
    // Asked first because findColour asserts on an undefined colour.
    const bool known = isColourSpecified (fillColourId) || getLookAndFeel().isColourSpecified (fillColourId);
    g.fillAll (known ? findColour (fillColourId) : juce::Colours::black);
}

} // namespace Faltrum
