/*
 * Draws a filter response as flat levels joined by slopes and lets the user drag them. Each node
 * holds a level and the x position of the slope that follows it, while handles are a separate list
 * tied to nodes through handleNode. createCurvePath() turns nodes into a pixel path and places the
 * handles on it, so it runs before painting and hit testing. Dragging converts the pointer back to
 * graph units, updates the node and sends a change message. BPFilter and ShelvingFilter set up
 * particular node chains and change how incoming positions or levels are applied.
 */
#include "gui_shared/graphs/FilterGraph.h"

#include "GraphSupport.h"

namespace
{
constexpr float halfSlope = FilterGraph::slopeWidth / 2.0f;

GraphHandle makeHandle (bool vertical)
{
    GraphHandle h;
    h.size = 6.0f;
    h.vertical = vertical;
    h.visible = true;
    return h;
}

bool enabledWithParents (const juce::Component& c) { return c.isEnabled(); }
} // namespace

FilterGraph::FilterGraph (const std::vector<NodeSpec>& specs, float radius) : cornerRadius (radius)
{
    for (size_t i = 0; i < specs.size(); ++i)
    {
        Node node;
        // No slope follows the last node, so it gets the neutral type whatever its spec says.
        node.slopeType = i + 1 == specs.size() ? 1 : specs[i].slopeType;
        node.anchor = specs[i].anchor;
        nodes.push_back (node);
        if (specs[i].noVerticalHandle == 0)
        {
            // A node can have no, one or two handles, so handle and node indexes drift apart and
            // the pairing has to be recorded.
            handleNode[(int) handles.size()] = (int) i;
            handles.push_back (makeHandle (true));
        }
        if (specs[i].noHorizontalHandle == 0 && i + 1 < specs.size())
        {
            handleNode[(int) handles.size()] = (int) i;
            handles.push_back (makeHandle (false));
        }
    }
    if (!specs.empty())
    {
        // An end margin is kept only where the end node has a vertical handle that isn't anchored
        // to the inner end of its flat stretch.
        leftMargin = specs.front().noVerticalHandle == 0 && specs.front().anchor != 2;
        rightMargin = specs.back().noVerticalHandle == 0 && specs.back().anchor != 0;
    }
    setOpaque (true);
    addMouseListener (this, true);
}

void FilterGraph::setHandleY (int node, int level)
{
    if (node < 0 || node >= (int) nodes.size())
        return;
    nodes[(size_t) node].level = level;
    repaint();
}

void FilterGraph::setHandleX (int node, double x)
{
    if (node < 0 || node >= (int) nodes.size() || !graphs::finite (x))
        return;
    nodes[(size_t) node].x = graphs::truncToInt (x);
    repaint();
}

void FilterGraph::setHandlePosition (int x)
{
    if (nodes.empty() || (!handles.empty() && handles[0].visible && handles[0].active && mouseIsDown))
        return;
    nodes[0].x = x;
    repaint();
}

// Shifts a slope relative to its node: type 0 starts at the node's x, type 2 ends there, and other
// types are centred on it.
float FilterGraph::slopeOffset (int node) const
{
    const int type = nodes[(size_t) node].slopeType;
    return type == 0 ? halfSlope : type == 2 ? -halfSlope : 0.0f;
}

// Maps graph units to pixels with y flipped, so higher levels draw higher. The full range covers
// the height less 10 pixels, and x = 0 lands just after the left margin.
juce::AffineTransform FilterGraph::getGraphTransform() const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float l = getLeftMargin(), span = l + range + getRightMargin();
    const float sx = w / span, sy = -(h - 10.0f) / range;
    return juce::AffineTransform (sx, 0.0f, l * sx, 0.0f, sy, h + 5.0f * sy);
}

juce::Path FilterGraph::createCurvePath()
{
    juce::Path path;
    if (nodes.empty())
        return path;
    const float l = getLeftMargin(), rm = getRightMargin();
    // The vertical ends lie 1000 units outside the visible span, which keeps them and their
    // rounded corners out of sight.
    const float farLeft = -(l + 1000.0f), farRight = rm + range + 1000.0f;
    const size_t last = nodes.size() - 1;

    path.startNewSubPath (farLeft, 0.0f);
    path.lineTo (farLeft, (float) nodes[0].level);
    for (size_t i = 0; i < last; ++i)
    {
        const float x = (float) nodes[i].x, off = slopeOffset ((int) i);
        path.lineTo (x - halfSlope + off, (float) nodes[i].level);
        path.lineTo (x + halfSlope + off, (float) nodes[i + 1].level);
    }
    path.lineTo (farRight, (float) nodes[last].level);
    path.lineTo (farRight, 0.0f);
    // Done before scaling, so the radius is in graph units, and before the handles are placed, so
    // they sit on the rounded curve.
    if (cornerRadius > 0.0f)
        path = path.createPathWithRoundedCorners (cornerRadius);

    for (const auto& [index, j] : handleNode)
    {
        auto& handle = handles[(size_t) index];
        const auto& node = nodes[(size_t) j];
        juce::Point<float> nominal;
        if (handle.vertical)
        {
            // A vertical handle belongs on its node's flat stretch, from the end of the previous
            // slope to the start of the next, or to the visible edge at either end. Anchor 0 picks
            // the left end, 2 the right, and others the middle.
            const float from = j == 0 ? -l : (float) nodes[(size_t) j - 1].x + halfSlope + slopeOffset (j - 1);
            const float to = (size_t) j == last ? range + rm : (float) node.x - halfSlope + slopeOffset (j);
            nominal = { node.anchor == 0 ? from : node.anchor == 2 ? to : (from + to) / 2.0f, (float) node.level };
        }
        else
        {
            const float next = (float) nodes[(size_t) j + 1].level, own = (float) node.level;
            // Picks the curve's height at the node's x: its own level where the slope starts
            // there, the next level where it ends there, and the average where it is centred.
            nominal = { (float) node.x, node.slopeType == 0 ? own : node.slopeType == 2 ? next : (own + next) / 2.0f };
        }
        juce::Point<float> onPath;
        path.getNearestPoint (nominal, onPath, {}, 0.6f);
        const auto px = onPath.transformedBy (getGraphTransform());
        handle.x = px.x;
        handle.y = px.y;
    }

    path.applyTransform (getGraphTransform());
    return path;
}

// Adds the part of a's slope right of its node to the part of b's slope left of its own. Type 0
// followed by type 2 needs two slope widths, two centred slopes need one, and type 2 followed by
// type 0 needs none.
int FilterGraph::minimumNodeDistance (int a, int b) const
{
    const int ta = nodes[(size_t) a].slopeType, tb = nodes[(size_t) b].slopeType;
    const float right = ta == 0 ? slopeWidth : ta == 2 ? 0.0f : halfSlope;
    const float left = tb == 0 ? 0.0f : tb == 2 ? slopeWidth : halfSlope;
    return (int) (right + left);
}

void FilterGraph::paint (juce::Graphics& g)
{
    const auto* shades = graphs::shadesOf (*this, hue);
    if (shades != nullptr)
        g.fillAll (shades->darkest);
    // Built even without colours, so the handle positions stay current.
    const auto curve = createCurvePath();
    if (shades == nullptr)
        return;
    g.setColour (shades->dark);
    g.strokePath (curve, juce::PathStrokeType (2.0f));
    graphs::drawHandles (g, handles, shades->bright, isMouseButtonDown(), false);
}

void FilterGraph::mouseMove (const juce::MouseEvent& e)
{
    graphs::clearHovered (handles);
    const auto p = e.getEventRelativeTo (this).position;
    if (graphs::inside (*this, p))
    {
        createCurvePath(); // handle positions as drawn
        float best = std::numeric_limits<float>::max();
        for (const auto& h : handles)
            if (h.visible)
                best = juce::jmin (best, p.getDistanceFrom ({ h.x, h.y }));
        // Handles tied for nearest all become active, so ones lying on top of each other are
        // dragged together.
        for (auto& h : handles)
            if (h.visible && p.getDistanceFrom ({ h.x, h.y }) <= best + 0.001f)
                h.active = true;
    }
    repaint();
}

void FilterGraph::mouseExit (const juce::MouseEvent&)
{
    graphs::clearHovered (handles);
    repaint();
}

void FilterGraph::mouseDown (const juce::MouseEvent&)
{
    if (enabledWithParents (*this))
        mouseIsDown = true;
}

void FilterGraph::mouseUp (const juce::MouseEvent&)
{
    if (enabledWithParents (*this))
        mouseIsDown = false;
}

void FilterGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (!enabledWithParents (*this))
        return;
    const auto p = e.getEventRelativeTo (this).position;
    const float w = (float) getWidth(), h = (float) getHeight();
    const size_t last = nodes.size() - 1;
    for (size_t i = 0; i < handles.size(); ++i)
    {
        if (!handles[i].active || !handles[i].visible)
            continue;
        const int j = handleNode[(int) i];
        if (handles[i].vertical)
        {
            if (!(h > 0.0f))
                continue;
            const float g = juce::jlimit (0.0f, 1.0f, p.y / h);
            // The top edge gives the full range and the bottom edge 0. The qualified call goes
            // straight to the base version, because ShelvingFilter's own setHandleY() ignores
            // levels while its handle is dragged.
            FilterGraph::setHandleY (j, (int) (range - range * g));
        }
        else
        {
            const float f = getLeftMargin() / range;
            // Undoes the horizontal part of getGraphTransform(); scale is the pixel width of the
            // range without margins. With margins of half the range each and w = 300, scale is 150
            // and a pointer at 150 gives the middle of the range.
            const float scale = w / (getRightMargin() / range + f + 1.0f);
            if (!(scale > 0.0f))
                continue;
            double t = range * juce::jlimit (0.0f, 1.0f, (p.x - f * scale) / scale);
            // Neighbouring slopes must not overlap, so the node stops at the minimum distance from
            // each neighbour.
            if (j > 0)
                t = juce::jmax (t, (double) nodes[(size_t) j - 1].x + minimumNodeDistance (j - 1, j));
            // The last node's x isn't used for drawing, so it sets no limit.
            if ((size_t) j + 1 != last)
                t = juce::jmin (t, (double) nodes[(size_t) j + 1].x - minimumNodeDistance (j, j + 1));
            setHandleX (j, t);
        }
        sendChangeMessage();
    }
}

//==============================================================================
BPFilter::BPFilter() : FilterGraph ({ { 1, 1, 2, 0 }, { 1, 1, 0, 0 }, { 1, 1, 0, 1 } }, 4.0f)
{
    // A level of -10 falls below the visible area, so only the middle band and its two slopes
    // show.
    nodes[0].level = -10;
    nodes[1].level = 64;
    nodes[2].level = -10;
}

void BPFilter::setHandleX (int node, double x)
{
    if (!graphs::finite (x))
        return;
    // Moving node 0 leaves the bandwidth alone, and the update below carries node 1 along with it.
    if (node == 0)
        nodes[0].x = graphs::truncToInt (x);
    else if (node == 1)
        bandwidth = graphs::truncToInt (juce::jmax (0.0, x - nodes[0].x - minimumWidth / 2) / (((double) range - minimumWidth) / range));
    updateBandwidthHandle();
}

void BPFilter::updateBandwidthHandle()
{
    // Bandwidth 0 puts node 1 minimumWidth to the right of node 0, and a bandwidth equal to range
    // puts it a full range away. The cap then holds it at range + 1.
    const double upper = juce::jmin ((double) range + 1.0, ((double) range - minimumWidth) / range * bandwidth + nodes[0].x + minimumWidth);
    nodes[1].x = graphs::truncToInt (upper);
    repaint();
}

//==============================================================================
ShelvingFilter::ShelvingFilter() : FilterGraph ({ { 0, 1, 2, 0 }, { 0, 0, 1, 1 } }, 15.0f) {}

// The node argument is ignored: the level goes to node 1, unless the user is dragging its handle.
void ShelvingFilter::setHandleY (int, int level)
{
    if (handles[1].visible && handles[1].active && mouseIsDown)
        return;
    nodes[1].level = level;
    repaint();
}
