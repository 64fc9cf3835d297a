/*
 * Draws a delay as a row of echo discs and a reverb as a decay curve with two draggable handles.
 * The delay side is display only: setters clamp and store values, and paint() works out the discs
 * from them. On the reverb side, createCurvePath() both builds the curve and moves the handles, so
 * painting and hit testing go through it. Hovering marks a handle active, pressing stores its
 * value, and dragging adds the pointer's travel to that value and sends a change message.
 */
#include "gui_shared/graphs/DelayReverbGraphs.h"

#include <map>

#include "GraphSupport.h"

namespace
{
const std::map<int, const char*>& noteNames()
{
    static const std::map<int, const char*> names {
        { 1, "1/128" }, { 2, "1/64" },  { 3, "1/64." }, { 4, "1/32" },  { 6, "1/32." }, { 8, "1/16" },  { 12, "1/16." },
        { 16, "1/8" },  { 24, "1/8." }, { 32, "1/4" },  { 48, "1/4." }, { 64, "1/2" },  { 96, "1/2." }, { 128, "1/1" },
    };
    return names;
}

// Writes through the reference, so one helper serves all four delay setters. Non-finite input
// keeps the old value, since NaN would survive the clamp.
void setClamped (juce::Component& c, double& member, double v, double lo, double hi)
{
    if (!std::isfinite (v))
        return;
    member = juce::jlimit (lo, hi, v);
    c.repaint();
}
} // namespace

DelayRingGraph::DelayRingGraph() { setOpaque (true); }

void DelayRingGraph::setTime (double t) { setClamped (*this, time, t, 1.0, 128.0); }
void DelayRingGraph::setFeedback (double f) { setClamped (*this, feedback, f, 0.0, 198.0); }
void DelayRingGraph::setWidth (double w) { setClamped (*this, width, w, -64.0, 63.0); }
void DelayRingGraph::setOverdrive (double o) { setClamped (*this, overdrive, o, 0.0, 127.0); }

void DelayRingGraph::setHue (int newHue)
{
    hue = newHue;
    // Colours are cached for paint(). Without the look-and-feel the previous ones stay in use.
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        const auto& shades = lf->getHueShades (hue);
        ringColour = shades.bright;
        haloColour = shades.dark;
        grownRingColour = lf->getHueShades (13).bright;
        backgroundColour = shades.darkest;
    }
}

// Whole times with a table entry read as note lengths: 16 gives "Note: 1/8", while 5 gives "Time:
// 5". Other times are scaled by 256 for the fixed-point formatter, so 16.5 is passed as 4224.
juce::String DelayRingGraph::timeText (double t)
{
    const int whole = graphs::truncToInt (t);
    if (std::abs (t - whole) < 0.001)
    {
        const auto it = noteNames().find (whole);
        if (it != noteNames().end())
            return juce::String ("Note: ") + it->second;
        return "Time: " + juce::String (whole);
    }
    return "Time: " + fixedPointToText (graphs::truncToInt (t * 256.0));
}

void DelayRingGraph::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    drawGrid (g);
    drawRings (g);
    drawLabels (g);
}

void DelayRingGraph::drawGrid (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (ringColour.withAlpha ((juce::uint8) 0x66));
    if (h > 0)
    {
        g.fillRect (9, 0, 1, h);
        g.fillRect (10, 0, 1, h);
    }
    const int mid = h / 2;
    if (w > 0)
        g.fillRect (0, mid, w, 1);
    for (int x = 10; x < w; ++x)
    {
        const int rel = x - 10;
        // The largest multiple is tested first because multiples of 128 also divide by 64 and 32.
        // Ticks are 40, 20 and 12 pixels tall, counted from the origin at x = 10.
        const int half = rel % 128 == 0 ? 20 : rel % 64 == 0 ? 10 : rel % 32 == 0 ? 6 : 0;
        if (half > 0)
            g.fillRect (x, mid - half, 1, 2 * half);
    }
}

void DelayRingGraph::drawRings (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (ringColour);
    juce::Graphics::ScopedSaveState state (g);
    // From here y = 0 is the centre line, so a disc's offset alone says how far above or below it
    // sits.
    g.addTransform (juce::AffineTransform::translation (0.0f, (float) juce::roundToInt (0.5f * (float) h)));

    // Negative width moves discs up towards the L label. With h = 100, a width of -64 gives -40
    // pixels.
    float offset = (float) (width / 64.0 * juce::roundToInt (0.4 * h));
    // The loop flips the sign before drawing, so this extra flip puts the first echo on the side
    // that width asks for.
    if (pingPong)
        offset = -offset;
    const float glow = (float) (overdrive / 100.0 * 6.0);
    // One time unit is one pixel, matching the grid: time 16 puts discs at x = 26, 42, 58. The
    // minimum of 1 keeps x advancing, which ends the loop even when the discs keep their size.
    const int step = juce::jmax (1, juce::roundToInt (time));
    // Feedback 50 halves each disc (16, 8, 4), 100 keeps the size, and anything above 100 makes
    // them grow.
    const float factor = (float) (feedback / 100.0);
    float x = (float) (step + 10), d = 16.0f;
    for (;;)
    {
        if (pingPong)
            offset = -offset;
        if (overdrive >= 1.0)
        {
            // The halo is drawn first so that the disc covers its middle. Overdrive 127 adds 7.62
            // pixels to the diameter.
            const float outer = d + glow;
            g.setColour (haloColour);
            g.fillEllipse (x - outer / 2.0f, offset - outer / 2.0f, outer + 0.5f, outer + 0.5f);
        }
        g.setColour (d > 16.0f ? grownRingColour : ringColour);
        g.fillEllipse (x - d / 2.0f, offset - d / 2.0f, d, d);
        // Tested after drawing, so the first disc wider than 100 pixels still appears and is the
        // last one.
        if (d > 100.0f)
            break;
        x += (float) step;
        if (x >= (float) w)
            break;
        d *= factor;
        if (d <= 0.01f)
            break;
    }
}

void DelayRingGraph::drawLabels (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // Keeps about 43% of each channel's distance from white: 0 becomes 144 and 255 stays 255.
    const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (int) (255.0 - (255.0 - c) * 0.43478262); };
    g.setColour (juce::Colour (lighten (ringColour.getRed()), lighten (ringColour.getGreen()), lighten (ringColour.getBlue()),
                               ringColour.getAlpha()));
    g.setFont (juce::Font ("Grotesk Text 55", 10.0f, juce::Font::plain));
    // On a very low component the top label takes the rows first and the bottom one gets what is
    // left, so neither height goes negative.
    const int left = juce::jmin (w, 13), top = juce::jmin (h, 12), bottom = juce::jmin (h - top, 12);
    const juce::Rectangle<int> lArea (left, 0, w - left, top), rArea (left, h - bottom, w - left, bottom);
    g.drawText ("L", lArea, juce::Justification::centredLeft, true);
    g.drawText ("R", rArea, juce::Justification::centredLeft, true);
    g.drawText (timeText (time), rArea, juce::Justification::centred, true);
}

//==============================================================================
ReverbGraph::ReverbGraph()
{
    // Handle 0 belongs to the pre-delay and handle 1 to the decay; the setters and mouse code rely
    // on this order.
    for (int i = 0; i < 2; ++i)
    {
        GraphHandle h;
        h.size = 6.0f;
        h.vertical = false;
        h.visible = true;
        handles.push_back (h);
    }
    addAndMakeVisible (grid);
    // The grid covers the whole component, so its mouse events are wanted here too. That is why
    // handlers convert positions with getEventRelativeTo().
    addMouseListener (this, true);
    setOpaque (true);
}

bool ReverbGraph::handleDragged (int index) const
{
    const auto& h = handles[(size_t) index];
    return h.visible && h.active && mouseIsDown;
}

void ReverbGraph::setPreDelay (int v)
{
    // A value set from outside is dropped, not stored for later, while the user holds this handle.
    if (handleDragged (0))
        return;
    preDelay = v;
    repaint();
}

void ReverbGraph::setDecay (int v)
{
    if (handleDragged (1))
        return;
    decay = v;
    repaint();
}

juce::AffineTransform ReverbGraph::getGraphTransform() const { return graphs::marginTransform (*this, margin); }

void ReverbGraph::resized() { grid.setBounds (getLocalBounds()); }

// Works in unit space with y = 0 at the top. Pre-delay takes up to split of the width and decay up
// to the rest, so both at 127 end at x = 1. The returned path and the handle positions are in
// pixels.
juce::Path ReverbGraph::createCurvePath()
{
    const float x0 = split * (float) preDelay / 127.0f;
    const float xEnd = (1.0f - split) * (float) decay / 127.0f + x0;
    juce::Path path;
    path.startNewSubPath (x0, 1.0f);
    path.lineTo (x0, 0.0f);
    if (decay == infiniteDecay)
    {
        // An infinite decay levels off at a height of 0.25 and runs on to x = 5 instead of
        // falling, so there is no end point for a handle to mark.
        path.cubicTo (x0, 0.0f, 1.0f, 0.25f, 5.0f, 0.25f);
        path.lineTo (5.0f, 1.0f);
        handles[1].visible = false;
    }
    else
    {
        path.cubicTo (x0, 0.0f, (xEnd - x0) / 2.0f + x0, 1.0f, xEnd, 1.0f);
        handles[1].visible = true;
    }
    const auto t = getGraphTransform();
    path.applyTransform (t);
    const auto p0 = juce::Point<float> (x0, 0.0f).transformedBy (t), p1 = juce::Point<float> (xEnd, 1.0f).transformedBy (t);
    handles[0].x = p0.x;
    handles[0].y = p0.y;
    handles[1].x = p1.x;
    handles[1].y = p1.y;
    return path;
}

void ReverbGraph::paint (juce::Graphics& g)
{
    // Built before the colour check so that handle positions are refreshed even when nothing can
    // be drawn.
    const auto curve = createCurvePath();
    const auto* shades = graphs::shadesOf (*this, hue);
    if (shades == nullptr)
        return;
    g.fillAll (shades->darkest);
    g.setColour (shades->bright);
    g.strokePath (curve, juce::PathStrokeType (2.0f));
    drawHandles (g);
}

void ReverbGraph::drawHandles (juce::Graphics& g)
{
    if (const auto* shades = graphs::shadesOf (*this, hue))
        graphs::drawHandles (g, handles, shades->bright, isMouseButtonDown(), false);
}

void ReverbGraph::mouseMove (const juce::MouseEvent& e)
{
    graphs::clearHovered (handles);
    const auto p = e.getEventRelativeTo (this).position;
    if (graphs::inside (*this, p))
    {
        // Called for its side effect: the handles must match the current values and size before
        // distances are measured.
        createCurvePath();
        handles[(size_t) graphs::nearestHandle (handles, p, false)].active = true;
    }
    grid.setBounds (getLocalBounds());
    repaint();
}

void ReverbGraph::mouseEnter (const juce::MouseEvent&)
{
    graphs::clearHovered (handles);
    repaint();
}

void ReverbGraph::mouseExit (const juce::MouseEvent&)
{
    graphs::clearHovered (handles);
    repaint();
}

void ReverbGraph::mouseDown (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    if (!graphs::inside (*this, e.getEventRelativeTo (this).position))
        return;
    const int first = graphs::firstHovered (handles);
    if (first == 0)
        dragStart = (float) preDelay;
    else if (first == 1)
        dragStart = (float) decay;
    armed = true;
}

void ReverbGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (!armed)
        return;
    const float usable = (float) juce::jmax (0, getWidth() - 2 * margin);
    const auto rel = e.getEventRelativeTo (this);
    const float dx = (float) juce::roundToInt (rel.position.x - rel.mouseDownPosition.x);
    const int first = graphs::firstHovered (handles);
    if (usable > 0.0f)
    {
        // usable * split pixels of travel cover the full 127 steps. Working from dragStart rather
        // than the current value keeps repeated drag events from adding up.
        if (first == 0)
            preDelay = juce::jlimit (0, 127, graphs::truncToInt (dx * 127.0f / (usable * split) + dragStart));
        else if (first == 1)
            decay = juce::jlimit (0, 126, graphs::truncToInt (dx * 127.0f / ((1.0f - split) * usable) + dragStart));
    }
    sendChangeMessage();
    repaint();
}

void ReverbGraph::mouseUp (const juce::MouseEvent&) { mouseIsDown = false; }
