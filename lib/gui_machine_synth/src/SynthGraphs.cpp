/*
 * Draws two graphs: a filter response curve with a draggable point, and a wireframe cube that
 * grows with a decay value. For the filter, cutoff and resonance arrive either from the setters or
 * from the point through sourceUpdated(); both ways lead to updateCurve(), which samples the
 * response and stores a finished path, so paint() only strokes it. The cube keeps no geometry and
 * works it out from the value at each paint.
 */
#include "gui_synth/SynthGraphs.h"

#include <algorithm>
#include <cmath>

#include "SynthColours.h"

namespace zandorix
{
namespace
{
// Feedback amount K by cutoff row and resonance column.
const double feedbackTable[5][8] = {
    { 1, 1, 1, 2, 6, 10, 13, 14 },   { 1, 1, 2, 3, 10, 14, 14.5, 15.5 },   { 1, 2, 5, 12, 14, 15, 16, 16 },
    { 1, 3, 7, 13, 15, 16, 17, 17 }, { 1, 5, 10, 14, 16, 17, 17.2, 17.2 },
};

// Maps a cutoff to a fractional table row. Rows 0 to 4 sit at cutoffs 0, 31, 63, 95 and 127, so 79
// gives 2 + 16 / 32 = 2.5.
double rowPosition (int q)
{
    if (q == 127)
        return 4.0;
    if (q >= 95)
        return 3.0 + (q - 95) * 0.03125;
    if (q >= 63)
        return 2.0 + (q - 63) * 0.03125;
    if (q >= 31)
        return 1.0 + (q - 31) * 0.03125;
    if (q < 0)
        return 0.0;
    return q / 31.0;
}

// Maps a resonance to a fractional table column. Columns 0 to 6 sit at 0, 31, 63, 95, 111, 127 and
// 255; the range goes past 127 because boost can double the resonance.
double columnPosition (double g)
{
    if (g >= 127)
        return 5.0 + (g - 127) / 128.0;
    if (g >= 111)
        return 4.0 + (g - 111) * 0.0625;
    if (g >= 95)
        return 3.0 + (g - 95) * 0.0625;
    if (g >= 63)
        return 2.0 + (g - 63) * 0.03125;
    if (g >= 31)
        return 1.0 + (g - 31) * 0.03125;
    if (g >= 0)
        return g / 31.0;
    return 0.0;
}

// Interpolates linearly between two columns. The last column is returned as it is, since there is
// no column after it to read.
double alongRow (int row, double column)
{
    const int c = std::min (7, (int) column);
    if (c >= 7)
        return feedbackTable[row][7];
    const double f = column - c;
    return feedbackTable[row][c] * (1.0 - f) + feedbackTable[row][c + 1] * f;
}

// Rejects NaN and infinity, but also zero and subnormal values.
bool usable (float v) { return std::isnormal (v); }
} // namespace

FourPoleFilterComponent::FourPoleFilterComponent()
{
    // The point takes no clicks as a component; it gets this component's mouse events as a
    // listener instead.
    point.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (point);
    addMouseListener (&point, true);
    point.addChangeListener (this);
    setOpaque (true);
}

FourPoleFilterComponent::~FourPoleFilterComponent()
{
    point.removeChangeListener (this);
    removeMouseListener (&point);
}

// Blends four table cells. Without boost, cutoff 79 and resonance 79 give row 2.5 and column 2.5:
// row 2 yields 8.5, row 3 yields 10, and the result is 9.25.
double FourPoleFilterComponent::resonanceFeedback (int cutoff, int reso, bool boostOn)
{
    const double rowPos = std::min (4.0, rowPosition (cutoff));
    double g = reso;
    // The boost factor falls from 2.6 at 0 to 2.0 at 62, where it meets the constant factor used
    // above: 31 becomes 31 * 2.3 = 71.3.
    if (boostOn)
        g = g < 63 ? g * (2.6 - 0.6 * g / 62.0) : 2.0 * g;
    const double column = std::min (7.0, columnPosition (g));
    const int row = (int) rowPos;
    // Row 4 is the last one, so blending with row + 1 would read past the table.
    if (row >= 4)
        return alongRow (4, column);
    const double f = rowPos - row;
    return alongRow (row, column) * (1.0 - f) + alongRow (row + 1, column) * f;
}

std::vector<juce::Point<float>> FourPoleFilterComponent::computeResponse (int width) const
{
    std::vector<juce::Point<float>> out;
    if (width <= 0)
        return out;
    const double F = frequency, R = resonance;
    const double K = resonanceFeedback ((int) std::lround (F), (int) std::lround (R), boost);
    constexpr double c = 5.81192607230036e-5;
    for (double u = 0.0; u < width;)
    {
        const float t = (float) u / (float) width;
        // Spans three decades across the width. A higher cutoff starts lower, from 1 at 127
        // against 1000 at 0, which moves the curve to the right.
        const double z = std::pow (1000.0, (127.0 - F) / 127.0 + t);
        const double w = 20.0 * z * c;
        const double re = w * w * w * w - 14.142 * w * w + 1.0 + K;
        const double im = 20.0 * z * 9.514 * c - 6.727 * w * w * w;
        const double a = std::pow (1000.0, (double) t) * 20.0 / 86.0 * std::pow (10.0, R / 40.0);
        // The four-pole magnitude times a first-order high-pass factor; a higher resonance
        // enlarges a and so cuts less at the left.
        const double m = (1.0 / std::sqrt (im * im + re * re)) * a / std::sqrt (a * a + 1.0);
        const float y = -20.0f * (float) std::log10 (m);
        if (!std::isnan (y))
            out.push_back ({ (float) u, 2.0f * y });
        // A negative y means gain above 0 dB, around the peak, where steps of 0.1 pixel keep the
        // curve smooth; elsewhere 0.5 is enough.
        u += y < 0.0f ? 0.1 : 0.5;
    }
    return out;
}

// Rebuilds samples, kept and curve. With no samples, or none that pass the filter below, it
// returns early and the previous curve stays.
void FourPoleFilterComponent::updateCurve()
{
    const float W = (float) getWidth(), H = (float) getHeight();
    samples = computeResponse (getWidth());
    if (samples.empty())
        return;
    float lo = samples.front().y, hi = lo;
    for (const auto& s : samples)
        lo = std::min (lo, s.y), hi = std::max (hi, s.y);

    std::vector<juce::Point<float>> next;
    // A flat response has hi == lo, so the division gives no usable number and each sample is
    // dropped. The sample at x = 0 is dropped as well.
    for (const auto& s : samples)
        if (usable (s.x) && usable (s.y) && usable (s.y * H / (hi - lo)))
            next.push_back (s);
    if (next.empty())
        return;
    kept = std::move (next);

    juce::Path p;
    p.startNewSubPath (kept.front());
    for (size_t i = 1; i < kept.size(); ++i)
        p.lineTo (kept[i]);
    const auto b = p.getBounds();
    // Stretches the kept samples back to the full width and to lo..hi, which makes up for samples
    // dropped at the ends.
    if (b.getWidth() > 0.0f && b.getHeight() > 0.0f)
        p.applyTransform (juce::AffineTransform::fromTargetPoints (b.getX(), b.getY(), 0.0f, lo, b.getRight(), b.getY(), W, lo, b.getX(),
                                                                   b.getBottom(), 0.0f, hi));
    p.lineTo (W, H);
    p.lineTo (0.0f, H);
    p.closeSubPath();
    // Pushes the closing side lines out of view: at width 400 they land at x = -2 and x = 406.
    p.applyTransform (juce::AffineTransform::scale (1.02f, 1.0f).translated (-2.0f, 0.0f));
    curve = p;
}

bool FourPoleFilterComponent::userDragging() const { return point.dragging && point.dragEnabled; }

// Takes raw units, 256 to one cutoff step. During a drag the value is discarded, not stored for
// later, so outside updates cannot pull the point from under the mouse.
void FourPoleFilterComponent::setFrequency (float raw)
{
    const float f = raw / 256.0f;
    if (userDragging() || f == frequency)
        return;
    frequency = f;
    point.setX (f);
    updateCurve();
    repaint();
}

void FourPoleFilterComponent::setResonance (float r)
{
    if (userDragging() || r == resonance)
        return;
    resonance = r;
    point.setY (r);
    updateCurve();
    repaint();
}

// Takes both coordinates from the point, as one drag can change cutoff and resonance together,
// then tells this component's own listeners.
void FourPoleFilterComponent::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &point)
        return;
    frequency = point.x;
    resonance = point.y;
    updateCurve();
    repaint();
    sendChangeMessage();
}

void FourPoleFilterComponent::resized()
{
    point.setBounds (getLocalBounds());
    // Value units per pixel: at width 400 one pixel is 0.32. The checks avoid dividing by zero
    // before the component has a size.
    if (getWidth() > 0)
        point.xScale = 128.0f / (float) getWidth();
    if (getHeight() > 0)
        point.yScale = 128.0f / (float) getHeight();
    updateCurve();
}

void FourPoleFilterComponent::paint (juce::Graphics& g)
{
    using gui_synth::hueColour;
    g.fillAll (hueColour (*this, hue, 3));
    juce::Graphics::ScopedSaveState state (g);
    // Puts 0 dB 40 pixels below the top; at two pixels per dB that leaves room for 20 dB of gain.
    g.setOrigin (0, 40);
    auto colour = hueColour (*this, hue, 0);
    if (isMouseButtonDown (true))
        colour = colour.withSaturation (0.0f);
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace zandorix

//==============================================================================
ReverbDecayGraph::ReverbDecayGraph() { setOpaque (true); }

void ReverbDecayGraph::setValue (double x)
{
    if (x != value)
        highlight = 1.0f;
    value = x;
    repaint();
}

void ReverbDecayGraph::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const int S = std::min (W, H);
    const float sx = (float) ((W - S) / 2), sy = (float) ((H - S) / 2 + 1);
    g.fillAll (gui_synth::hueColour (*this, hue, 3));

    const juce::Colour light (0xfff0f0f0);
    auto colour = isMouseButtonDown() ? light : gui_synth::hueColour (*this, hue, 0);
    colour = colour.interpolatedWith (light, juce::jlimit (0.0f, 1.0f, highlight));

    double n = (value - minimum) / range;
    // A zero range with the value at the minimum gives 0 / 0, which would spoil all the
    // coordinates.
    if (std::isnan (n))
        n = 0.0;
    // The edge length. The cube is 1.48 edges wide, so at n = 1 it takes about 95% of the square's
    // side S.
    const float s = (float) (n * 0.64 * S);
    const float ox = sx + ((float) S - s) / 2.0f, oy = sy + ((float) S - s) / 2.0f;

    const juce::Point<float> back[4] = {
        { -0.24f * s, 0.16f * s - 0.656237f }, { 0.76f * s, 0.16f * s }, { 0.76f * s, 1.16f * s }, { -0.24f * s, 1.16f * s }
    };
    const juce::Point<float> front[4] = {
        { 0.24f * s, -0.12f * s }, { 1.24f * s, -0.12f * s }, { 1.24f * s, 0.88f * s }, { 0.24f * s, 0.88f * s }
    };
    g.setColour (colour);
    auto line = [&] (juce::Point<float> a, juce::Point<float> b) { g.drawLine (ox + a.x, oy + a.y, ox + b.x, oy + b.y, 1.0f); };
    // Each pass draws one back edge, one front edge and the line joining their corners, twelve
    // lines in all; the modulo closes the squares.
    for (int i = 0; i < 4; ++i)
    {
        line (back[i], back[(i + 1) % 4]);
        line (front[i], front[(i + 1) % 4]);
        line (back[i], front[i]);
    }
}
