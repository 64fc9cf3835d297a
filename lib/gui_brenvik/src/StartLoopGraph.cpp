/*
 * Draws a sample's waveform preview and, in a separate overlay, the shaded parts outside the
 * played section, the start, end and loop markers and the playhead. StartLoopGraph turns an
 * overview of value pairs into a filled path, while StartLoopGraphOverlay works out its positions
 * in geometry() and then paints them. Both take their horizontal scale from waveformInnerWidth,
 * which keeps markers and waveform aligned. The setters repaint only when a value has really
 * changed.
 */
#include "gui_brenvik/StartLoopGraph.h"

#include "PageSupport.h"

#include <cmath>

namespace Brenvik
{
namespace
{
// Two missing overviews count as equal; otherwise both must be present, of the same length and
// equal pair by pair.
bool sameOverview (const std::optional<WaveformOverview>& a, const std::optional<WaveformOverview>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a.has_value())
        return true;
    if (a->size() != b->size())
        return false;
    for (size_t i = 0; i < a->size(); ++i)
        if ((*a)[i].first != (*b)[i].first || (*a)[i].second != (*b)[i].second)
            return false;
    return true;
}

// Reads the byte as a signed number and scales it to -1 up to just under 1: 64 gives 0.5, and 128
// is read as -128 and gives -1.
float peak (std::uint8_t raw) noexcept { return (float) static_cast<std::int8_t> (raw) / 128.0f; }

/** A pixel column for a marker position: none when it is not a number, left of the graph or at or
    beyond its right end. */
std::optional<int> markerColumn (double x, int inner) noexcept
{
    if (!std::isfinite (x) || x < 0.0 || x >= inner + 10)
        return std::nullopt;
    return juce::roundToInt (x);
}

/** x × 3 × step as whole pixels, held to 0..W (the drawn columns). */
int columnsOf (double value, double step, int W) noexcept
{
    const double x = value * 3.0 * step;
    // An infinite position fills the whole width. NaN fails the comparison and gives 0, so
    // juce::roundToInt gets finite numbers only.
    if (!std::isfinite (x))
        return x > 0 ? W : 0;
    return juce::roundToInt (juce::jlimit (0.0, (double) W, x));
}

// NaN differs from itself, so without the second test a setter given NaN repeatedly would repaint
// on each call.
bool sameValue (float a, float b) noexcept { return a == b || (std::isnan (a) && std::isnan (b)); }
} // namespace

// The width without 10 pixels on either side: 200 gives 180, and anything up to 20 gives 0.
int waveformInnerWidth (int width) noexcept { return juce::jmax (juce::jmax (width - 10, 0) - 10, 0); }

//==============================================================================
StartLoopGraph::StartLoopGraph()
{
    hue = 9;
    setOpaque (true);
    // The waveform is kept as an image, so a moving playhead in the overlay does not need the path
    // to be filled again.
    setBufferedToImage (true);
    setTooltip ("Sample waveform preview. Highlights the section that will be played.");
}

void StartLoopGraph::setOverview (std::optional<WaveformOverview> newOverview)
{
    if (sameOverview (overview, newOverview))
        return;
    overview = std::move (newOverview);
    repaint();
}

// One pixel inside the inner area on all four sides: 200 x 100 gives x 11, y 1, width 178 and
// height 98.
juce::Rectangle<float> StartLoopGraph::waveformArea (int width, int height)
{
    const int inner = waveformInnerWidth (width);
    return { 11.0f, 1.0f, (float) juce::jmax (inner - 2, 0), (float) juce::jmax (height - 2, 0) };
}

juce::Rectangle<float> StartLoopGraph::zeroLine (int width, int height)
{
    const int inner = waveformInnerWidth (width);
    if (inner + 10 <= 10)
        return {};
    return { 10.0f, (float) (height / 2), (float) inner, 1.0f };
}

juce::Path StartLoopGraph::waveformPath (const WaveformOverview& points, juce::Rectangle<float> a)
{
    juce::Path path;
    const float step = a.getWidth() / (float) waveformColumns;
    const float cy = a.getY() + a.getHeight() * 0.5f;
    // Just under half the height, so a full peak stays inside the area. At a height of 98 the
    // centre is y = 50 and the scale 48.02; a raw value of 64 ends at 50 - 24.01 = 25.99.
    const float scale = a.getHeight() * 0.49f;
    // Points beyond waveformColumns are dropped. Fewer points keep the same column width and leave
    // the right part empty.
    const int n = (int) juce::jmin (points.size(), (size_t) waveformColumns);
    path.startNewSubPath (a.getX(), cy);
    float x = a.getX();
    for (int i = 0; i < n; ++i)
    {
        const float y = cy - scale * peak (points[(size_t) i].second);
        // Each column starts and ends on the centre line, so it fills as its own block and no
        // slope joins neighbouring heights.
        path.lineTo (x, cy);
        path.lineTo (x, y);
        x += step;
        path.lineTo (x, y);
        path.lineTo (x, cy);
    }
    x = a.getX() + (float) juce::jmax (n - 1, 0) * step;
    for (int i = n - 1; i >= 1; --i)
    {
        const float y = cy - scale * peak (points[(size_t) i].first);
        path.lineTo (x, cy);
        path.lineTo (x, y);
        x -= step;
        path.lineTo (x, y);
        path.lineTo (x, cy);
    }
    return path;
}

void StartLoopGraph::paint (juce::Graphics& g)
{
    ++paints;
    if (LookAndFeelZandorix::from (*this) == nullptr)
        return;
    const int w = getWidth(), h = getHeight();
    g.fillAll (hueShade (*this, hue, 3));
    g.setColour (juce::Colour (zeroLineColour));
    const auto line = zeroLine (w, h);
    if (!line.isEmpty())
        g.fillRect (line);
    if (!overview.has_value())
        return;
    const auto path = waveformPath (*overview, waveformArea (w, h));
    // An overview without points leaves a path with just its starting position, which counts as
    // empty.
    if (path.isEmpty() || g.getClipBounds().isEmpty())
        return;
    g.setColour (juce::Colour (waveformColour));
    g.fillPath (path);
}

//==============================================================================
StartLoopGraphOverlay::StartLoopGraphOverlay()
{
    hue = 9;
    // Clicks pass through to the component underneath.
    setInterceptsMouseClicks (false, false);
}

void StartLoopGraphOverlay::setStart (float v)
{
    if (sameValue (start, v))
        return;
    start = v;
    repaint();
}

void StartLoopGraphOverlay::setLength (float v)
{
    if (sameValue (length, v))
        return;
    length = v;
    repaint();
}

void StartLoopGraphOverlay::setLoop (float v)
{
    if (sameValue (loop, v))
        return;
    loop = v;
    repaint();
}

// Turns the values into pixel positions without touching the component. At w = 200 the inner width
// is 180: a start of 32 out of 128 gives 32 / 128 * 180 + 10 = 55, and a length of 64 out of 128
// puts the end at 55 + 90 = 145. A maximum of 0 leads to infinity or NaN, which markerColumn turns
// into no marker.
StartLoopGraphOverlay::Geometry StartLoopGraphOverlay::geometry (int w, int h, float s, float len, float lp, float play, float sMax,
                                                                 float lenMax, float lpMax)
{
    Geometry out;
    w = juce::jmax (0, w);
    h = juce::jmax (0, h);
    const int inner = waveformInnerWidth (w);
    const int W = juce::jmax (inner - 2, 0);
    const double step = W / (double) waveformColumns;
    out.beforeStart = { 11, 0, columnsOf (s, step, W), juce::jmax (h - 2, 0) };
    // The end is clipped to W. When the section reaches the right side nothing remains, and
    // afterEnd keeps its empty default.
    const int e = columnsOf ((double) s + (double) len, step, W);
    if (W - e > 0)
        out.afterEnd = { e + 11, 0, W - e, h };
    out.markerBottom = h + 1;
    if (lp > 0.0f)
        out.loopX = markerColumn ((double) lp / lpMax * inner + 10, inner);
    if ((double) s + (double) len > 0.0)
        out.endX = markerColumn ((double) s / sMax * inner + 10 + (double) len / lenMax * inner, inner);
    if (s > 0.0f)
        out.startX = markerColumn ((double) s / sMax * inner + 10, inner);
    const double xP = (double) inner * play;
    // The playhead is left out at position 0 as well as at or beyond the right end. At 0.5 and an
    // inner width of 180 it stands at 100.
    if (std::isfinite (xP) && xP > 0.0 && xP + 10 < inner + 10)
        out.playheadX = juce::roundToInt (xP + 10);
    out.edge = { 0, 0, juce::jmin (w, 4), h };
    return out;
}

StartLoopGraphOverlay::Geometry StartLoopGraphOverlay::geometry() const
{
    return geometry (getWidth(), getHeight(), start, length, loop, playPosition, startMax, lengthMax, loopMax);
}

void StartLoopGraphOverlay::paint (juce::Graphics& g)
{
    ++paints;
    const auto geo = geometry();
    g.setColour (juce::Colour (shadeColour));
    g.fillRect (geo.beforeStart);
    if (!geo.afterEnd.isEmpty())
        g.fillRect (geo.afterEnd);

    g.setColour (juce::Colour (markerColour));
    auto dashed = [&] (std::optional<int> x, float dash)
    {
        if (!x.has_value())
            return;
        const float lengths[] = { dash, dash };
        g.drawDashedLine ({ (float) *x, 0.0f, (float) *x, (float) geo.markerBottom }, lengths, 2, 1.0f);
    };
    dashed (geo.loopX, 12.0f);
    dashed (geo.endX, 4.0f);
    dashed (geo.startX, 4.0f);

    // Shading and markers use fixed colours and are already drawn. The playhead and the edge need
    // the hue shades of this look and feel.
    if (LookAndFeelZandorix::from (*this) == nullptr)
        return;
    if (geo.playheadX.has_value())
    {
        g.setColour (hueShade (*this, hue, 0));
        g.fillRect (juce::Rectangle<float> ((float) *geo.playheadX, 0.0f, 1.0f, (float) geo.markerBottom));
    }
    g.setColour (hueShade (*this, hue, 3));
    g.fillRect (geo.edge);
}
} // namespace Brenvik
