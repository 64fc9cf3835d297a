/*
 * Draws two transfer curves, input running left to right and output bottom to top. DistGraph is
 * display only: two flat levels joined by a ramp, which amount steepens and symmetry skews.
 * KneeGraph draws a straight line that bends at a threshold, with one handle on the bend. Its
 * createCurvePath() also positions that handle, so paint() and mouseMove() both call it, and
 * dragging changes the threshold and sends a change message.
 */
#include "gui_shared/graphs/DistKneeGraphs.h"

#include "GraphSupport.h"

namespace
{
constexpr int distBackgroundId = 0x20202020, distCrossId = 0x20202022, distCurveId = 0x20202024;
}

DistGraph::DistGraph()
{
    addAndMakeVisible (grid);
    setOpaque (true);
}

void DistGraph::setSymmetry (float s)
{
    if (std::isnan (s))
        return;
    // Only the lower limit is applied here; paint() caps the value at 63 when it uses it.
    symmetry = juce::jmax (s, -63.0f);
    repaint();
}

void DistGraph::resized() { grid.setBounds (0, 0, getWidth(), getHeight()); }

void DistGraph::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float wf = (float) w, hf = (float) h;
    g.fillAll (graphs::colourOr (*this, distBackgroundId, juce::Colour (0xff1e1e1e)));
    g.setColour (graphs::colourOr (*this, distCrossId, juce::Colour (0xfff0f0f0)));
    if (w > 0)
        g.fillRect (0, juce::roundToInt (hf * 0.5f), w, 1);
    if (h > 0)
        g.fillRect (juce::roundToInt (wf * 0.5f), 0, 1, h);

    const auto* shades = graphs::shadesOf (*this, hue);
    if (shades == nullptr)
        return;

    // Amount 0 gives a full diagonal. At 127 the factor is 0.95, so with a width of 200 the
    // corners sit at x = 95 and 105 and the ramp stays just short of vertical.
    const float a = (graphs::finite (amount) ? amount : 0.0f) / 127.0f * 0.95f;
    float yTop = (float) juce::roundToInt (hf * 0.166667f), yBot = (float) juce::roundToInt (hf * 0.833333f);
    float xK = (float) juce::roundToInt (wf * 0.5f) * a, xT = wf - xK;

    const juce::Point<float> lower (xK, yBot), dir (xT - xK, yTop - yBot);
    const float length = dir.getDistanceFromOrigin();
    juce::Line<float> guide;
    // Taken before symmetry moves the corners, so the guide keeps showing the unskewed slope. It
    // runs from 45 pixels before the lower corner to 240 past it; the length test avoids dividing
    // by zero.
    if (length > 0.0f)
        guide = { lower - dir * (45.0f / length), lower + dir * (240.0f / length) };

    // Each sign moves one corner. With h = 120, yTop is 20 and r is 40, so -32 lowers the top
    // level to 40 and pulls its corner halfway to the centre. Likewise +32 raises the bottom level
    // from 100 to 80.
    const float s = juce::jmin (symmetry, 63.0f), r = (float) juce::roundToInt (hf * 0.3333f);
    if (s < 0.0f)
    {
        yTop -= s / 64.0f * r;
        xT -= (xT - wf / 2.0f) * (-s / 64.0f);
    }
    else if (s > 0.0f)
    {
        yBot -= r * s / 64.0f;
        xK += (wf / 2.0f - xK) * s / 64.0f;
    }

    juce::Path curve;
    curve.startNewSubPath (0.0f, yBot);
    curve.lineTo (xK, yBot);
    curve.lineTo (xT, yTop);
    curve.lineTo (wf, yTop);
    curve = curve.createPathWithRoundedCorners (12.0f);

    const auto curveColour = graphs::colourOr (*this, distCurveId, juce::Colour (0xfff0f0f0));
    if (length > 0.0f)
    {
        g.setColour (shades->bright.withAlpha ((juce::uint8) 153));
        g.drawLine (guide, 1.0f);
    }
    g.setColour (curveColour);
    g.strokePath (curve, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (curveColour.withAlpha (0.34f));
    g.drawRect (0, 0, w, h, 1);
}

//==============================================================================
KneeGraph::KneeGraph()
{
    GraphHandle h;
    h.size = 6.0f;
    h.vertical = false;
    h.visible = true;
    handles.push_back (h);
    addMouseListener (this, true);
    setOpaque (true);
}

void KneeGraph::setThreshold (float x)
{
    // Values from outside are ignored while the handle is being dragged, so they can't pull it
    // from under the pointer.
    if ((handles[0].visible && handles[0].active && mouseIsDown) || !graphs::finite (x))
        return;
    threshold = x;
    repaint();
}

juce::AffineTransform KneeGraph::getGraphTransform() const
{
    return juce::AffineTransform::scale ((float) getWidth(), (float) getHeight());
}

// Gives the output rise per unit of input above the threshold; an index outside 0 to 3 draws a
// straight diagonal.
float KneeGraph::slope() const
{
    if (useCustomRatio)
        return graphs::finite (customRatio) ? customRatio : 1.0f; // a bad ratio draws unity gain
    switch (ratioIndex)
    {
        case 0: return 0.5f;
        case 1: return 0.25f;
        case 2: return 0.125f;
        case 3: return 0.05f;
        default: return 1.0f;
    }
}

// Works in unit space with y pointing down and returns the path unscaled, while the handle is
// stored in pixels. For t = 0.5 and a slope of 0.25 the knee is at (0.5, 0.5) and the end at (1,
// 0.375): a rise of 0.125 over 0.5.
juce::Path KneeGraph::createCurvePath()
{
    const float t = threshold / valueRange, u = 1.0f - t, r = slope();
    juce::Path path;
    path.startNewSubPath (0.0f, 1.0f);
    path.lineTo (t, u);
    path.lineTo (1.0f, (1.0f - r) * u);
    // The path is not scaled yet, so this radius is in unit space, not pixels.
    if (rounded)
        path = path.createPathWithRoundedCorners (14.0f);
    juce::Point<float> knee;
    // Rounding pulls the curve away from the corner, so the handle takes the nearest point on the
    // curve, then moves up by 1% of the height.
    path.getNearestPoint ({ t, u }, knee, {}, 0.6f);
    knee.y -= 0.01f;
    const auto px = knee.transformedBy (getGraphTransform());
    handles[0].x = px.x;
    handles[0].y = px.y;
    return path;
}

void KneeGraph::paint (juce::Graphics& g)
{
    auto path = createCurvePath();
    const auto* shades = graphs::shadesOf (*this, hue);
    if (shades == nullptr)
        return;
    g.fillAll (shades->darkest);
    // Scaled before stroking so the line stays one pixel thick whatever the component's
    // proportions.
    path.applyTransform (getGraphTransform());
    g.setColour (shades->bright);
    g.strokePath (path, juce::PathStrokeType (1.0f));
    graphs::drawHandles (g, handles, shades->bright, isMouseButtonDown(), true);
}

void KneeGraph::mouseMove (const juce::MouseEvent& e)
{
    graphs::clearHovered (handles);
    const auto p = e.getEventRelativeTo (this).getPosition().toFloat();
    if (graphs::inside (*this, p))
    {
        createCurvePath();
        handles[(size_t) graphs::nearestHandle (handles, p, true, std::numeric_limits<float>::max())].active = true;
    }
    repaint();
}

void KneeGraph::mouseExit (const juce::MouseEvent&)
{
    graphs::clearHovered (handles);
    repaint();
}

void KneeGraph::mouseDown (const juce::MouseEvent&) { mouseIsDown = true; }

void KneeGraph::mouseUp (const juce::MouseEvent&) { mouseIsDown = false; }

void KneeGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (!handles[0].active || getWidth() <= 0)
        return;
    // The threshold follows the pointer's absolute position: a quarter of the way across gives a
    // quarter of valueRange, and leaving the sides pins it to 0 or valueRange.
    const float unitX = e.getEventRelativeTo (this).position.x / (float) getWidth();
    threshold = juce::jlimit (0.0f, 1.0f, unitX) * valueRange;
    repaint();
    sendChangeMessage();
}
