#include "gui_ardelon/ArdelonCVGraphs.h"

#include <cmath>

namespace Ardelon
{
namespace
{
/** Stores a changed value; false when it is the same (NaN included, so NaN never repaints twice). */
bool store (double& member, double v)
{
    if (member == v || (std::isnan (member) && std::isnan (v)))
        return false;
    member = v;
    return true;
}
} // namespace

void CVGraphValueLinear::setLowValue (double v)
{
    if (store (lowValue, v))
        repaint();
}

void CVGraphValueLinear::setHighValue (double v)
{
    if (store (highValue, v))
        repaint();
}

void CVGraphValueLinear::setPosition (double p)
{
    if (store (position, p))
        repaint();
}

juce::String CVGraphValueLinear::valueText (double v) const { return juce::String (v) + " " + unit; }

void CVGraphValueLinear::paint (juce::Graphics& g)
{
    if (!paintBackgroundAndAxes (g))
        return;
    const float yLow = screenY (lowValue), yHigh = screenY (highValue), w = getAreaWidth();
    juce::Path line;
    line.startNewSubPath (16.0f, yLow);
    line.lineTo (w + 16.0f, yHigh);
    strokeCurve (g, line);

    const float p = std::isfinite (position) ? (float) juce::jlimit (-1.0e6, 1.0e6, position) : 0.0f;
    const float cx = 16.0f + w * p, cy = yLow + (yHigh - yLow) * p;
    // A dot off the component shows nothing; far off, its bounds would not fit the renderer's integers.
    if (std::isfinite (cx) && std::isfinite (cy) && getLocalBounds().toFloat().expanded (8.0f).contains (cx, cy))
        g.fillEllipse (cx - 4.0f, cy - 4.0f, 8.0f, 8.0f);

    if (!showLabels)
        return;
    // Area y, so an unmoved label stands 16 above its end of the line; the lower end's label goes below.
    drawLabel (g, valueText (lowValue), 23, voltageToY (lowValue) + (lowValue < highValue ? 17.0f : 0.0f));
    drawLabel (g, valueText (highValue), getWidth() - 40, voltageToY (highValue) + (highValue < lowValue ? 17.0f : 0.0f));
    const int h = getHeight(), band = juce::jmin (h, 18);
    const juce::Rectangle<int> strip (20, h - band, juce::jmax (getWidth() - 40, 0), band);
    g.drawFittedText (leftCaption, strip, juce::Justification::centredLeft, 1);
    g.drawFittedText (rightCaption, strip, juce::Justification::centredRight, 1);
}

void CVGraphValueLinearZeroMax::drawAxes (juce::Graphics& g) { drawAxesAt (g, (screenY (lowValue) + screenY (highValue)) * 0.5f); }
} // namespace Ardelon
