/*
 * Two envelope editors that share one way of working: hovering marks a handle active, pressing
 * stores the stage's value, and dragging changes it by the pointer's travel and sends a change
 * message. A value set from outside for the handle being dragged is parked in held and applied on
 * mouse up or exit. AmpEnvelopeGraph rebuilds its curve from three float stages whenever it
 * paints. EnvelopePanelGraph edits four integer stages and strokes a cached path, so changes to
 * its envelope must be followed by updatePath().
 */
#include "gui_shared/graphs/EnvelopeGraphs.h"

#include "GraphSupport.h"

namespace
{
GraphHandle horizontalHandle()
{
    GraphHandle h;
    h.size = 6.0f;
    h.vertical = false;
    h.visible = true;
    return h;
}
} // namespace

AmpEnvelopeGraph::AmpEnvelopeGraph()
{
    // Handle indexes match stage(): 0 attack, 1 hold, 2 decay.
    handles.assign (3, horizontalHandle());
    setOpaque (true);
}

// Returns a reference so that setters, dragging and parked values all write through the same
// mapping.
float& AmpEnvelopeGraph::stage (int index) { return index == 0 ? attack : index == 1 ? hold : decay; }

void AmpEnvelopeGraph::setStage (int index, float v)
{
    if (!graphs::finite (v))
        return;
    const auto& h = handles[(size_t) index];
    if (dragging && h.active && h.visible)
    {
        held.values[index] = v; // applied when the drag ends
        return;
    }
    // Drops an older parked value, which would otherwise overwrite this newer one at the next
    // applyHeldValues().
    held.values[index].reset();
    stage (index) = v;
    repaint();
}

// A parked value replaces whatever the user dragged the stage to. Only the latest one per stage is
// kept.
void AmpEnvelopeGraph::applyHeldValues()
{
    for (int i = 0; i < 3; ++i)
        if (held.values[i])
        {
            stage (i) = *held.values[i];
            held.values[i].reset();
            repaint();
        }
}

void AmpEnvelopeGraph::setAttack (float v) { setStage (0, v); }
void AmpEnvelopeGraph::setHold (float v) { setStage (1, v); }
void AmpEnvelopeGraph::setDecay (float v) { setStage (2, v); }

juce::AffineTransform AmpEnvelopeGraph::getGraphTransform() const { return graphs::marginTransform (*this, margin); }

// Takes stage values as fractions of 127 and lays them end to end, each adding up to one segment
// of width. Fractions 0.5, 0.25 and 0.5 put the corners at 0.5, 0.75 and 1.25 segments. The path
// is returned in unit space, but the handles are stored in pixels.
juce::Path AmpEnvelopeGraph::buildCurvePath (float a, float h, float d)
{
    const auto t = getGraphTransform();
    const auto place = [&t] (GraphHandle& handle, float x, float y)
    {
        const auto p = juce::Point<float> (x, y).transformedBy (t);
        handle.x = p.x;
        handle.y = p.y;
    };
    juce::Path path;
    path.startNewSubPath (0.0f, 1.0f);
    const float xA = segment * a;
    path.lineTo (xA, 0.0f);
    place (handles[0], xA, 0.0f);
    float xH = xA + segment * h, xD = xH + segment * d;
    // The comparison is exact, so hold must equal the marker value precisely. The automatic hold
    // has no handle and is drawn one segment longer, which also shifts the decay.
    if (h != automaticHoldFraction)
    {
        handles[1].visible = true;
        place (handles[1], xH, 0.0f);
    }
    else
    {
        handles[1].visible = false;
        xH += segment;
        xD += segment;
    }
    path.lineTo (xH, 0.0f);
    if (d != infiniteDecayFraction)
    {
        // The control point lies straight below the start, so the curve drops steeply at first and
        // flattens out as it reaches the bottom.
        path.quadraticTo (xH, 1.0f, xD, 1.0f);
        handles[2].visible = true;
        place (handles[2], xD, 1.0f);
    }
    else
    {
        // An infinite decay stays at full level and comes down at x = 1.5, past the end of the
        // unit width.
        path.lineTo (1.0f, 0.0f);
        path.lineTo (1.5f, 0.0f);
        path.lineTo (1.5f, 1.0f);
        handles[2].visible = false;
    }
    return path;
}

void AmpEnvelopeGraph::paint (juce::Graphics& g)
{
    const auto* shades = graphs::shadesOf (*this, hue);
    if (shades == nullptr)
        return;
    g.fillAll (shades->darkest);
    auto path = buildCurvePath (attack / 127.0f, hold / 127.0f, decay / 127.0f);
    path.applyTransform (getGraphTransform());
    g.setColour (shades->dark);
    g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    if (hold / 127.0f == automaticHoldFraction)
    {
        const float usable = (float) juce::jmax (0, getWidth() - 2 * margin);
        // Centres the text half a segment after the attack peak, over the automatic hold.
        const int x = graphs::truncToInt ((segment * attack / 127.0f + segment * 0.5f) * usable + (float) margin);
        g.setFont (juce::Font ("Grotesk Text 55", 10.0f, juce::Font::plain));
        g.drawSingleLineText (autoText, x, 25, juce::Justification::horizontallyCentred);
    }
    graphs::drawHandles (g, handles, shades->bright, isMouseButtonDown(), false);
}

void AmpEnvelopeGraph::mouseMove (const juce::MouseEvent& e)
{
    graphs::clearHovered (handles);
    const auto p = e.getEventRelativeTo (this).getPosition().toFloat();
    if (graphs::inside (*this, p))
    {
        // The path is thrown away; the call brings the handle positions up to date for the
        // distance test.
        buildCurvePath (attack / 127.0f, hold / 127.0f, decay / 127.0f);
        handles[(size_t) graphs::nearestHandle (handles, p, false)].active = true;
    }
    repaint();
}

void AmpEnvelopeGraph::mouseEnter (const juce::MouseEvent&)
{
    graphs::clearHovered (handles);
    repaint();
}

void AmpEnvelopeGraph::mouseExit (const juce::MouseEvent&)
{
    graphs::clearHovered (handles);
    // Once no handle is active, setters write straight through again, so parked values are
    // delivered now.
    applyHeldValues();
    repaint();
}

void AmpEnvelopeGraph::mouseDown (const juce::MouseEvent& e)
{
    if (!graphs::inside (*this, e.getEventRelativeTo (this).position))
        return;
    const int first = graphs::firstHovered (handles, true);
    // Dragging adds to this starting value. With no handle under the pointer there is nothing to
    // store.
    if (first >= 0)
        dragStart = stage (first);
    armed = dragging = true;
}

void AmpEnvelopeGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (!armed)
        return;
    const float usable = (float) juce::jmax (0, getWidth() - 2 * margin);
    const auto rel = e.getEventRelativeTo (this);
    const float dx = (float) juce::roundToInt (rel.position.x - rel.mouseDownPosition.x);
    const int first = graphs::firstHovered (handles, true);
    if (usable > 0.0f && first >= 0)
    {
        // One segment's width in pixels equals 127 steps. Hold and decay are then limited further,
        // so a drag can't take hold below 1 or decay above 126.
        const float v = juce::jlimit (0.0f, 127.0f, dx * 127.0f / (usable * segment) + dragStart);
        if (first == 0)
            attack = v;
        else if (first == 1)
            hold = juce::jlimit (1.0f, 127.0f, v);
        else
            decay = juce::jlimit (0.0f, 126.0f, v);
        sendChangeMessage();
    }
    repaint();
}

void AmpEnvelopeGraph::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    applyHeldValues();
}

//==============================================================================
namespace
{
/** A stage whose range ends below 127 reads a value past its end as infinite. */
InfiniteStages infiniteStages (const EnvData& e)
{
    // With a maximum of 126, a decay of 127 counts as infinite and 126 does not. With a maximum of
    // 127 the first test fails and the stage is finite.
    return { e.decayRange.maximum < 127 && e.decay > e.decayRange.maximum,
             e.releaseRange.maximum < 127 && e.release > e.releaseRange.maximum };
}
} // namespace

template <typename Envelope>
EnvelopePanelGraph<Envelope>::EnvelopePanelGraph()
{
    shape = createEnvelopePath (envelope, infiniteStages (envelope));
    // The shape decides how many handles there are. They keep the shape's own coordinates until
    // updatePath() converts them to pixels.
    handles = shape.handles;
    setOpaque (true);
}

template <typename Envelope>
int& EnvelopePanelGraph<Envelope>::stage (int index)
{
    switch (index)
    {
        case 0: return envelope.attack;
        case 1: return envelope.decay;
        case 2: return envelope.sustain;
        default: return envelope.release;
    }
}

template <typename Envelope>
void EnvelopePanelGraph<Envelope>::setStage (int index, int v)
{
    // The size check comes first because the number of handles depends on the shape, not on the
    // four stages.
    if ((size_t) index < handles.size() && dragging && handles[(size_t) index].active)
    {
        held.values[index] = (float) v; // applied when the drag ends
        return;
    }
    held.values[index].reset();
    stage (index) = v;
    updatePath();
    repaint();
}

template <typename Envelope>
void EnvelopePanelGraph<Envelope>::applyHeldValues()
{
    // Collects all parked stages before rebuilding, so the path is worked out once rather than
    // once per stage.
    bool changed = false;
    for (int i = 0; i < 4; ++i)
        if (held.values[i])
        {
            stage (i) = (int) *held.values[i];
            held.values[i].reset();
            changed = true;
        }
    if (changed)
    {
        updatePath();
        repaint();
    }
}

// Rebuilds the shape and maps it to pixels with the current size. Fields are copied one by one
// instead of replacing the handles, so the active flag survives and a rebuild during a drag
// doesn't lose the handle.
template <typename Envelope>
void EnvelopePanelGraph<Envelope>::updatePath()
{
    shape = createEnvelopePath (envelope, infiniteStages (envelope));
    const auto t = graphs::marginTransform (*this, margin);
    for (size_t i = 0; i < shape.handles.size() && i < handles.size(); ++i)
    {
        const auto p = juce::Point<float> (shape.handles[i].x, shape.handles[i].y).transformedBy (t);
        handles[i].x = p.x;
        handles[i].y = p.y;
        handles[i].visible = shape.handles[i].visible;
        handles[i].vertical = shape.handles[i].vertical;
    }
    drawnPath = shape.path;
    drawnPath.applyTransform (t);
}

template <typename Envelope>
void EnvelopePanelGraph<Envelope>::paint (juce::Graphics& g)
{
    const auto* shades = graphs::shadesOf (*this, hue);
    if (shades == nullptr)
        return;
    g.fillAll (shades->darkest);
    g.setColour (shades->dark);
    g.strokePath (drawnPath, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    if (restart)
    {
        // The envelope restarts from zero: mark its start point.
        const auto start = juce::Point<float> (0.0f, 1.0f).transformedBy (graphs::marginTransform (*this, margin));
        g.setColour (shades->bright);
        g.fillEllipse (start.x - 3.0f, start.y - 3.0f, 6.0f, 6.0f);
    }
    graphs::drawHandles (g, handles, shades->bright, isMouseButtonDown(), true);
}

template <typename Envelope>
void EnvelopePanelGraph<Envelope>::mouseMove (const juce::MouseEvent& e)
{
    graphs::clearHovered (handles);
    const auto p = e.getEventRelativeTo (this).getPosition().toFloat();
    // The empty check keeps the result from indexing a list without handles.
    if (graphs::inside (*this, p) && !handles.empty())
        handles[(size_t) graphs::nearestHandle (handles, p, true)].active = true;
    repaint();
}

template <typename Envelope>
void EnvelopePanelGraph<Envelope>::mouseEnter (const juce::MouseEvent&)
{
    graphs::clearHovered (handles);
    repaint();
}

template <typename Envelope>
void EnvelopePanelGraph<Envelope>::mouseExit (const juce::MouseEvent&)
{
    graphs::clearHovered (handles);
    applyHeldValues();
    repaint();
}

template <typename Envelope>
void EnvelopePanelGraph<Envelope>::mouseDown (const juce::MouseEvent& e)
{
    if (!graphs::inside (*this, e.getEventRelativeTo (this).position))
        return;
    const int first = graphs::firstHovered (handles);
    if (first >= 0)
        dragStart = stage (first);
    armed = dragging = true;
}

template <typename Envelope>
void EnvelopePanelGraph<Envelope>::mouseDrag (const juce::MouseEvent& e)
{
    if (!armed)
        return;
    dragging = true;
    const auto rel = e.getEventRelativeTo (this);
    const double dx = juce::roundToInt (rel.position.x - rel.mouseDownPosition.x);
    const double dy = juce::roundToInt (rel.position.y - rel.mouseDownPosition.y);
    const double wu = juce::jmax (0, getWidth() - 2 * margin), hu = juce::jmax (0, getHeight() - 2 * margin);
    const int first = graphs::firstHovered (handles);
    if (first == 2 && hu > 0.0)
        envelope.sustain = juce::jlimit (0, 127, dragStart - graphs::truncToInt (dy * 127.0 / hu));
    else if (first >= 0 && first != 2 && wu > 0.0)
    {
        // Each time stage spans about a third of the width: with 300 usable pixels, moving 33 adds
        // 42 steps. The clamp ends at the stage's maximum, so dragging can't reach the infinite
        // setting above it.
        const auto& range = first == 0 ? envelope.attackRange : first == 1 ? envelope.decayRange : envelope.releaseRange;
        stage (first) = juce::jlimit ((int) range.minimum, (int) range.maximum, dragStart + graphs::truncToInt (dx * 127.0 / (0.33 * wu)));
    }
    // Must come before the repaint, since paint() strokes the cached path.
    updatePath();
    sendChangeMessage();
    repaint();
}

template <typename Envelope>
void EnvelopePanelGraph<Envelope>::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    applyHeldValues();
}

// The template's bodies live in this source file, so other sources can link only to the types
// instantiated here. A new envelope type needs its own line.
template class EnvelopePanelGraph<EnvData>;
template class EnvelopePanelGraph<EnvDataInfRelease>;
template class EnvelopePanelGraph<EnvDataInfDecayInfRelease>;
