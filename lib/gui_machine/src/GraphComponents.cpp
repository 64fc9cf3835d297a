/*
 * Supplies the pieces of an interactive graph: a control point moved with the mouse, a background
 * grid, a round handle, and builders that turn envelope and LFO settings into outlines. The
 * builders work in a unit box with y pointing down, so 0 is the top and 1 the bottom. The control
 * point announces drags through change messages, while its setters just clamp and repaint. A drag
 * needs a mouse move inside the component first, then the press, which stores the values that the
 * drag starts from.
 */
#include "gui_machine/GraphComponents.h"

#include <cmath>

#include "gui_machine/Icons.h"
#include "gui_machine/LookAndFeelZandorix.h"

namespace
{
// Holds v between lo and hi without the debug assertion that juce::jlimit makes about the order of
// the bounds.
float clampTo (float v, float lo, float hi) { return v < lo ? lo : juce::jmin (v, hi); }

juce::Colour greyOf (juce::Colour c) { return c.withSaturation (0.0f); }
} // namespace

//==============================================================================
void ControlPointComponent::setX (float v)
{
    // No change message goes out here, so a listener may call the setters from its callback
    // without starting a loop.
    x = clampTo (v, xMin, xMax);
    repaint();
}

void ControlPointComponent::setY (float v)
{
    y = clampTo (v, yMin, yMax);
    repaint();
}

void ControlPointComponent::mouseMove (const juce::MouseEvent& e)
{
    // A move inside the bounds is what arms dragging. mouseUp disarms it again, so the next drag
    // also has to be preceded by a move.
    const auto p = e.getPosition();
    if (p.x >= 0 && p.x < getWidth() && p.y >= 0 && p.y < getHeight())
        dragEnabled = hovered = true;
}

void ControlPointComponent::mouseEnter (const juce::MouseEvent&) { hovered = false; }

void ControlPointComponent::mouseExit (const juce::MouseEvent&) { hovered = false; }

void ControlPointComponent::mouseDown (const juce::MouseEvent&)
{
    // mouseDrag works from the total offset since the press, so the start values are kept apart
    // from x and y, which change during the drag.
    dragStartX = x;
    dragStartY = y;
    dragging = true;
}

void ControlPointComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragEnabled)
        return;
    dragging = true;
    const auto offset = e.getOffsetFromDragStart();
    const float dx = (float) offset.x, dy = (float) offset.y;
    if (mode == moveX || mode == moveBoth)
    {
        // Starting from the stored value stops clamping and rounding from adding up. With a start
        // of 0.5 and a scale of 0.01, 20 pixels to the right give 0.7, if that lies within the
        // limits.
        x = clampTo (dragStartX + dx * xScale, xMin, xMax);
        sendChangeMessage();
    }
    if (mode == moveY || mode == moveBoth)
    {
        // Screen y grows downwards, so the offset is subtracted and an upward drag raises the
        // value.
        y = clampTo (dragStartY - dy * yScale, yMin, yMax);
        sendChangeMessage();
    }
}

void ControlPointComponent::mouseUp (const juce::MouseEvent&) { dragEnabled = dragging = false; }

//==============================================================================
namespace zandorix
{

LineGridComponent::LineGridComponent()
{
    // The grid is decoration, so clicks pass through to whatever lies beneath it.
    setInterceptsMouseClicks (false, false);
    // The colour is copied once, at construction; a later change of scheme does not reach the grid
    // by itself.
    if (auto* lf = dynamic_cast<LookAndFeelZandorix*> (&getLookAndFeel()))
        setColour (
            gridColourId,
            lf->getHouseColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground).withAlpha ((juce::uint8) 0x1a));
}

void LineGridComponent::paint (juce::Graphics& g)
{
    g.setColour (findColour (gridColourId));
    if (rows > 0)
    {
        // The step is rounded to whole pixels to keep the lines sharp: a height of 100 with 3 rows
        // gives lines at 33 and 66.
        const int step = juce::roundToInt ((float) getHeight() / (float) rows);
        for (int i = 1; i < rows; ++i)
            g.fillRect (0, i * step, getWidth(), 1);
    }
    if (columns > 0)
    {
        const int cstep = juce::roundToInt ((float) getWidth() / (float) columns);
        // Each column is one decade of a logarithmic axis. The first column starts at j = 2,
        // because j = 1 would fall on the left edge.
        for (int i = 0; i < columns; ++i)
            for (int j = i == 0 ? 2 : 1; j <= linesPerColumn; ++j)
            {
                // With a column step of 100, i = 1 and j = 2 give (0.301 + 1) * 100, about 130.
                // Decade lines (j = 1) are one pixel wide and those between them half a pixel,
                // which makes them fainter.
                const float x = (std::log10 ((float) j) + (float) i) * (float) cstep;
                g.fillRect (juce::Rectangle<float> (x, 0.0f, j == 1 ? 1.0f : 0.5f, (float) getHeight()));
            }
    }
}

} // namespace zandorix

//==============================================================================
void drawGraphHandle (const GraphHandle& handle, juce::Graphics& g, const juce::Colour& colour, bool buttonDown)
{
    // The handle's position is its centre, while fillEllipse wants the top left corner.
    const float x0 = handle.x - handle.size / 2.0f, y0 = handle.y - handle.size / 2.0f;
    const bool greyed = buttonDown && handle.active;
    const auto fill = greyed ? greyOf (colour) : colour;
    g.setColour (fill);
    g.fillEllipse (x0, y0, handle.size, handle.size);

    if (!handle.active)
        return;

    const float pi = juce::MathConstants<float>::pi;
    // The arcs are centred 3 pixels in from the corner, which is the middle of the dot for a size
    // of 6.
    const float cx = x0 + 3.0f, cy = y0 + 3.0f;
    juce::Path arrows;
    // Angles run clockwise from 12 o'clock. A vertical handle gets arcs above and below the dot,
    // any other gets them to the left and right.
    if (handle.vertical)
    {
        arrows.addCentredArc (cx, cy, 7.0f, 7.0f, 0.0f, -pi / 4, pi / 4, true);
        arrows.addCentredArc (cx, cy, 7.0f, 7.0f, 0.0f, -5 * pi / 4, -3 * pi / 4, true);
    }
    else
    {
        arrows.addCentredArc (cx, cy, 7.0f, 7.0f, 0.0f, -3 * pi / 4, -pi / 4, true);
        arrows.addCentredArc (cx, cy, 7.0f, 7.0f, 0.0f, -7 * pi / 4, -5 * pi / 4, true);
    }
    g.setColour (greyed ? fill : colour.withAlpha ((juce::uint8) 0xcc));
    g.strokePath (arrows, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

namespace
{
using P = juce::Point<float>;

// Leaves p horizontally and arrives at e vertically. From (0, 1) to (0.33, 0) the control points
// are (0.165, 1) and (0.33, 0.3).
void logRise (juce::Path& path, P p, P e) { path.cubicTo ({ p.x + (e.x - p.x) * 0.5f, p.y }, { e.x, e.y - (e.y - p.y) * 0.3f }, e); }

void expFall (juce::Path& path, P p, P e)
{
    // Covers most of the height early and arrives at e horizontally. From (0, 0) to (1, 1) the
    // control points are (0.23, 0.66) and (0.38, 1).
    path.cubicTo ({ p.x + (e.x - p.x) * 0.23f, p.y + (e.y - p.y) * 0.66f }, { e.x - (e.x - p.x) * 0.62f, e.y }, e);
}

enum Segment
{
    line,
    rise,
    fall
};

GraphHandle handleAt (P p, bool visible = true, bool vertical = false)
{
    GraphHandle h;
    h.x = p.x;
    h.y = p.y;
    h.visible = visible;
    h.vertical = vertical;
    return h;
}

/** Maps the path's bounds onto (0, 0, w, h). */
void spanTo (juce::Path& path, float w, float h)
{
    const auto b = path.getBounds();
    // An empty or flat path would lead to a division by zero, so it is left as it is.
    if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
        return;
    path.applyTransform (juce::AffineTransform::translation (-b.getX(), -b.getY()).scaled (w / b.getWidth(), h / b.getHeight()));
}
} // namespace

GraphPath createEnvelopePath (const EnvData& env, bool infiniteRelease)
{
    // Types outside 0 to 7 give an empty path without handles, so callers must not index the
    // handles unchecked.
    GraphPath result;
    if (env.type < 0 || env.type > 7)
        return result;

    // Each time takes up to 0.33 of the width. Attack and decay together reach at most 0.66, so
    // the sustain segment, which ends at 0.7, cannot run backwards.
    const float a = (float) env.attack / 127.0f * 0.33f;
    const float d = (float) env.decay / 127.0f * 0.33f;
    const float s = (float) env.sustain / 127.0f;
    // Types 6 and 7 read the sustain setting as the length of a hold, not as a level.
    const float h = (float) env.sustain / 127.0f * 0.33f;
    const float r = (float) env.release / 127.0f * 0.33f;

    // Up to six points and five segments per type.
    P pts[6];
    Segment segs[5] { line, line, line, line, line };
    int numSegs = 4;
    int sustainFrom = 2; // the sustain segment runs from this point to the next
    const bool curved = env.type % 2 == 1;
    switch (env.type)
    {
        case 0:
        case 1:
        case 2:
        case 3:
            pts[0] = { 0, 1 };
            pts[1] = { a, 0 };
            pts[2] = { a + d, 1 - s };
            pts[3] = { 0.7f, 1 - s };
            pts[4] = { 0.7f + r, 1 };
            // Types 2 and 3 bend the attack; the odd types bend the falling segments.
            segs[0] = env.type >= 2 ? rise : line;
            segs[1] = segs[3] = curved ? fall : line;
            break;
        case 4:
        case 5:
            pts[0] = { 0, 1 };
            // Types 4 and 5 jump straight to the top and stay there for the attack time. The extra
            // point moves the sustain segment along by one.
            pts[1] = { 0, 0 };
            pts[2] = { a, 0 };
            pts[3] = { a + d, 1 - s };
            pts[4] = { 0.7f, 1 - s };
            pts[5] = { 0.7f + r, 1 };
            segs[2] = segs[4] = curved ? fall : line;
            numSegs = 5;
            sustainFrom = 3;
            break;
        default:
            pts[0] = { 0, 1 };
            pts[1] = { a, 0 };
            // Repeating the point keeps the release in segment 3 and the hold in segment 2, as in
            // types 0 to 3.
            pts[2] = { a, 0 };
            pts[3] = { a + h, 0 };
            pts[4] = { a + h + r, 1 };
            segs[1] = segs[3] = curved ? fall : line;
            break;
    }

    if (infiniteRelease && env.type < 6)
    {
        // The last point moves to the right edge at the sustain height, giving a level line in
        // place of the release.
        pts[numSegs] = { 1.0f, pts[numSegs - 1].y };
        segs[numSegs - 1] = line;
    }

    result.path.startNewSubPath (pts[0]);
    for (int i = 0; i < numSegs; ++i)
    {
        if (segs[i] == rise)
            logRise (result.path, pts[i], pts[i + 1]);
        else if (segs[i] == fall)
            expFall (result.path, pts[i], pts[i + 1]);
        else
            result.path.lineTo (pts[i + 1]);
    }

    // The middle of the sustain segment carries the handle that moves up and down.
    const P m { (pts[sustainFrom].x + pts[sustainFrom + 1].x) / 2.0f, pts[sustainFrom + 1].y };
    const bool holdType = env.type >= 6;
    result.handles.reserve (4);
    result.handles.push_back (handleAt (pts[sustainFrom - 1]));
    // Unused handles are hidden, not left out, so each non-empty result has four in the same
    // order.
    result.handles.push_back (handleAt (pts[sustainFrom], !holdType));
    result.handles.push_back (handleAt (m, !holdType, true));
    result.handles.push_back (handleAt (pts[numSegs]));
    return result;
}

GraphPath createLfoWaveformPath (const LfoSettings& lfo)
{
    GraphPath result;
    auto& p = result.path;
    switch (lfo.waveform)
    {
        case 0:
            p.startNewSubPath (0.0f, 0.5f);
            p.lineTo (0.25f, 0.0f);
            p.lineTo (0.5f, 0.5f);
            p.lineTo (0.75f, 1.0f);
            p.lineTo (1.0f, 0.5f);
            p.scaleToFit (0.0f, 0.0f, 1.0f, 1.0f, false);
            break;
        case 1:
            p.startNewSubPath (0.0f, 0.5f);
            // The samples stop at 0.98 and swing from about -0.5 to 1.5; spanTo stretches them to
            // fill the unit box.
            for (int i = 0; i < 50; ++i) // x = 0, 0.02 ... 0.98
            {
                const float x = (float) i * 0.02f;
                p.lineTo (x, 0.5f - std::sin (2.0f * 3.14f * x));
            }
            spanTo (p, 1.0f, 1.0f);
            break;
        case 2:
            p.startNewSubPath (0.0f, 0.5f);
            p.lineTo (0.0f, 0.0f);
            p.lineTo (0.5f, 0.0f);
            p.lineTo (0.5f, 0.5f);
            p.startNewSubPath (0.5f, 0.5f);
            p.lineTo (0.5f, 1.0f);
            p.lineTo (1.0f, 1.0f);
            p.lineTo (1.0f, 0.5f);
            p.scaleToFit (0.0f, 0.0f, 1.0f, 1.0f, false);
            break;
        case 3:
            p.startNewSubPath (0.0f, 0.5f);
            p.lineTo (0.0f, 0.0f);
            p.lineTo (0.5f, 0.5f);
            p.startNewSubPath (0.5f, 0.5f);
            p.lineTo (1.0f, 1.0f);
            p.lineTo (1.0f, 0.5f);
            spanTo (p, 1.0f, 1.0f);
            break;
        case 4:
            p.startNewSubPath (0.0f, 0.98f);
            p.lineTo (0.0f, 0.0f);
            p.cubicTo (0.0f, 0.98f, 0.5f, 0.98f, 1.0f, 0.98f);
            // A height of 0.5 keeps this one-sided shape in the upper half, with its base on the
            // middle line. Case 5 does the same.
            spanTo (p, 1.0f, 0.5f);
            break;
        case 5:
            p.startNewSubPath (0.0f, 1.0f);
            p.lineTo (0.5f, 0.0f);
            p.lineTo (0.5f, 0.98f);
            p.lineTo (1.0f, 0.98f);
            spanTo (p, 1.0f, 0.5f);
            break;
        case 6:
            // spanTo changes its path in place, so it works on a copy of the shared icon.
            p = randomStepsIconPath;
            spanTo (p, 1.0f, 1.0f);
            break;
        default: break;
    }
    return result;
}
