/*
 * Draws one LFO waveform with optional grid lines, a line at the start phase and a dot that marks
 * a position on the curve. The inner graph caches the fitted path, so its fields must be set
 * before updatePath() is called. The outer component lays the dot over the graph by searching that
 * same path for the height at the marker's x. Colours come from the hue's palette row and keep
 * their previous values when the look-and-feel offers none.
 */
#include "gui_shared/graphs/LFOSelector.h"

#include "GraphSupport.h"

LFOSelector::InternalGraph::InternalGraph() { setOpaque (true); }

void LFOSelector::InternalGraph::setHue (int newHue)
{
    hue = newHue;
    if (const auto* shades = graphs::shadesOf (*this, hue))
    {
        curveColour = shades->dark;
        backgroundColour = shades->darkest;
    }
}

void LFOSelector::InternalGraph::updatePath()
{
    LfoSettings lfo;
    lfo.rate = startPhase;
    lfo.waveform = waveform;
    path = createLfoWaveformPath (lfo).path;
    const auto b = path.getBounds();
    const float w = (float) getWidth(), h = (float) getHeight();
    // A path without extent in either direction cannot be fitted: nothing is drawn.
    if (!(b.getWidth() > 0.0f && b.getHeight() > 0.0f && graphs::finite (b.getWidth()) && graphs::finite (b.getHeight())))
        path.clear();
    else
    {
        // Scales the path to leave a 2 pixel margin on each side. With a width of 104 and a path
        // 50 wide, sx is 100 / 50 = 2 and the curve runs from x = 2 to 102.
        const float sx = juce::jmax (0.0f, w - 4.0f) / b.getWidth(), sy = juce::jmax (0.0f, h - 4.0f) / b.getHeight();
        path.applyTransform (juce::AffineTransform (sx, 0.0f, 2.0f - b.getX() * sx, 0.0f, sy, 2.0f - b.getY() * sy));
    }
    repaint();
}

void LFOSelector::InternalGraph::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (backgroundColour);
    const auto guide = juce::Colour::fromHSV (backgroundColour.getHue(), backgroundColour.getSaturation(), 0.9f, 1.0f);
    g.setColour (guide.withAlpha ((juce::uint8) 38));
    if (showGrid && h > 0)
    {
        g.fillRect ((int) ((float) w / 4.0f), 0, 1, h);
        g.fillRect ((int) ((float) w - (float) w / 4.0f), 0, 1, h);
        g.fillRect ((int) ((float) w / 2.0f), 0, 1, h);
    }
    g.setColour (curveColour);
    g.strokePath (path, stroke);
    g.setColour (guide.withAlpha ((juce::uint8) 51));
    if (showGrid && w > 0)
        g.fillRect (0, (int) ((float) h / 2.0f), w, 1);
    if (waveform != 6 && triggerMode != 0)
    {
        // Clamping the phase keeps both columns of the line inside. At width 131, phase 127 gives
        // 127 / 128 * 128 + 1 = 128, so columns 128 and 129 of 0 to 130 are filled.
        const int x = (int) std::floor ((float) juce::jlimit (0, 127, startPhase) / 128.0f * (float) (w - 3)) + 1;
        g.setColour (juce::Colour (0xfff0f0f0));
        if (h > 0)
        {
            g.fillRect (x, 0, 1, h);
            g.fillRect (x + 1, 0, 1, h);
        }
    }
}

//==============================================================================
LFOSelector::LFOSelector() { addAndMakeVisible (graph); }

void LFOSelector::takeMarkerColours()
{
    if (const auto* shades = graphs::shadesOf (*this, hue))
    {
        markerFill = shades->bright;
        markerOutline = shades->darkest;
    }
}

void LFOSelector::setHue (int newHue)
{
    hue = newHue;
    graph.setHue (newHue);
    takeMarkerColours();
}

void LFOSelector::colourChanged() { takeMarkerColours(); }

void LFOSelector::resized()
{
    markerArea = getLocalBounds().toFloat();
    // The graph is one pixel larger on each side, so its outermost pixels are clipped away by this
    // component.
    graph.setBounds (-1, -1, getWidth() + 2, getHeight() + 2);
}

void LFOSelector::paintOverChildren (juce::Graphics& g)
{
    if (graph.waveform == 6 || !markerVisible)
        return;
    const float x = markerPosition * 1.55f * markerArea.getWidth();
    if (!graphs::finite (x))
        return;
    juce::PathFlatteningIterator it (graph.getPath(), {}, 0.36f);
    while (it.next())
    {
        // The half-open test skips vertical and backward segments, so the division below never has
        // a zero divisor. If no segment spans x, no dot is drawn.
        if (it.x1 < x && x <= it.x2)
        {
            // Linear interpolation along the segment: from (10, 20) to (14, 28) at x = 11 it gives
            // 8 * 1 / 4 + 20 = 22. The dot's centre is then placed one pixel further left, which
            // matches the graph's own offset of -1.
            const float y = (it.y2 - it.y1) * (x - it.x1) / (it.x2 - it.x1) + it.y1;
            const juce::Rectangle<float> dot (x - 3.5f, y - 3.0f, 5.0f, 5.0f);
            g.setColour (markerFill);
            g.fillEllipse (dot);
            g.setColour (markerOutline);
            g.drawEllipse (dot, 1.0f);
            return;
        }
    }
}
