/*
 * Draws a vertical volume fader as a column with a 12 pixel cap and converts its value to and from
 * text. In high resolution one displayed unit is 256 steps, otherwise the value is shown as a
 * whole number.
 */
#include "gui_faltrum/FLVolumeSlider.h"

#include <cmath>

#include "gui_machine/LookAndFeelZandorix.h"

namespace Faltrum
{

FLVolumeSlider::FLVolumeSlider (bool highRes)
    : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox), highResolution (highRes)
{
    if (highResolution)
        setRange (0.0, 32512.0, 0.01);
    else
        setRange (0.0, 127.0, 1.0);
    setScrollWheelEnabled (false);
    // Both resets mean the same level: 100 * 256 = 25600.
    setDoubleClickReturnValue (true, highResolution ? 25600.0 : 100.0, juce::ModifierKeys::altModifier);
}

FLVolumeSlider::~FLVolumeSlider() = default;

juce::String FLVolumeSlider::getTextFromValue (double value)
{
    return highResolution ? fixedPointToText ((int) value) : juce::String ((int) value);
}

double FLVolumeSlider::getValueFromText (const juce::String& text)
{
    const double t = text.trim().getDoubleValue();
    // Typed text is scaled and rounded up to a whole step: 0.01 * 256 = 2.56 becomes 3.
    return highResolution ? std::ceil (t * 256.0) : t;
}

void FLVolumeSlider::paint (juce::Graphics& g)
{
    const auto* lf = LookAndFeelZandorix::from (*this);
    const auto shades = lf != nullptr ? lf->getHueShades (hue) : HueShades {};
    const auto area = getLookAndFeel().getSliderLayout (*this).sliderBounds;
    const int x = area.getX() + (area.getWidth() - columnWidth) / 2;
    const int y = area.getY(), h = area.getHeight();

    g.setColour (shades.dark);
    g.fillRect (x, y - 12, columnWidth, h + 12);

    const double range = getMaximum() - getMinimum();
    const double p = range > 0.0 ? juce::jlimit (0.0, 1.0, (getValue() - getMinimum()) / range) : 0.0;
    // The screen axis runs downwards, so the maximum gives 0 and the minimum gives h.
    const int v = juce::roundToInt ((1.0 - p) * h);

    g.setColour (shades.bright);
    // A range reaching below zero is filled from the middle to the cap, in either direction.
    if (getMinimum() < 0.0)
    {
        const int centre = y + h / 2 - 6;
        g.fillRect (x, juce::jmin (centre, v), columnWidth, std::abs (centre - v));
    }
    else
        g.fillRect (x, v, columnWidth, h - v + 12);

    g.setColour (juce::Colour (0xfff0f0f0));
    g.fillRect (x, v, columnWidth, 12);
}

} // namespace Faltrum
