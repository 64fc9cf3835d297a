/*
 * Shows a chorus amount as two equal ellipses that slide apart from the centre as the value grows.
 */
#include "gui_shared/graphs/ChorusGraph.h"

#include <cmath>

#include "GraphSupport.h"

ChorusGraph::ChorusGraph() { setOpaque (true); }

void ChorusGraph::setValue (double newValue)
{
    // The clamp below would let NaN through, so non-finite input leaves the last value in place.
    if (!std::isfinite (newValue))
        return;
    newValue = juce::jlimit (0.0, 127.0, newValue);
    if (newValue == value)
        return;
    value = newValue;
    repaint();
}

void ChorusGraph::setHue (int newHue)
{
    hue = newHue;
    repaint();
}

void ChorusGraph::paint (juce::Graphics& g)
{
    const auto* shades = graphs::shadesOf (*this, hue);
    if (shades == nullptr)
        return;
    g.fillAll (shades->darkest);
    g.setColour (shades->bright);
    const int cx = (getWidth() - ellipseWidth) / 2;
    const float y = (float) ((getHeight() - ellipseHeight) / 2);
    // Each ellipse moves up to 11 pixels, so they coincide at 0 and sit 22 apart at 127.
    const float d = (float) (value / 127.0 * 11.0);
    for (float x : { (float) cx - d, (float) cx + d })
        g.drawEllipse (x, y, (float) ellipseWidth, (float) ellipseHeight, 2.0f);
}
