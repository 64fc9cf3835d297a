/*
 * Plots the magnitude response of a filter with eight types and lets the user drag cutoff and
 * resonance. Setters and drags both update frequency, resonance and quality, then rebuild a cached
 * curve that paint() only has to shift and stroke. An invisible control point receives the mouse
 * events and reports changes back. While it is being dragged, values set from outside are ignored,
 * so the two sources do not fight.
 */
#include "gui_shared/graphs/MultimodeFilterComponent.h"

#include <limits>

#include "GraphSupport.h"

namespace zandorix
{
namespace
{
using Numerator = MultimodeFilterComponent::Numerator;

// Indexed by filter type. Each entry is the numerator of a squared magnitude, where fc is the
// cutoff and fx the plotted frequency; filterMagnitudeDb() supplies the shared denominator. Rows 6
// and 7 hold the same formula and differ in the Q they are evaluated with.
const Numerator numerators[8] = {
    [] (double fc, double) { return 0.5 * fc * fc * fc * fc; },
    [] (double fc, double fx) { return 0.5 * ((fc * fx) * (fc * fx) + fc * fc * fc * fc); },
    [] (double fc, double fx) { return 2.0 * (fc * fx) * (fc * fx); },
    [] (double fc, double fx) { return 0.5 * ((fc * fx) * (fc * fx) + fx * fx * fx * fx); },
    [] (double, double fx) { return 0.5 * fx * fx * fx * fx; },
    [] (double fc, double fx) { return 0.25 * (fc * fc - fx * fx) * (fc * fc - fx * fx); },
    [] (double fc, double fx) { return 0.5 * (fc * fc + fx * fx) * (fc * fc + fx * fx); },
    [] (double fc, double fx) { return 0.5 * (fc * fc + fx * fx) * (fc * fc + fx * fx); },
};
} // namespace

MultimodeFilterComponent::MultimodeFilterComponent()
{
    // The response must be set before the first curve is computed, since calling an empty
    // std::function throws.
    updateResponseFunction();
    addMouseListener (&controlPoint, true);
    controlPoint.addChangeListener (this);
    // Added without being made visible, so the control point gets its mouse events through the
    // listener registration above.
    addChildComponent (controlPoint);
    setOpaque (true);
}

MultimodeFilterComponent::~MultimodeFilterComponent()
{
    controlPoint.removeChangeListener (this);
    removeMouseListener (&controlPoint);
}

bool MultimodeFilterComponent::controlPointDragging() const
{
    return controlPoint.hovered && controlPoint.dragEnabled && controlPoint.dragging;
}

void MultimodeFilterComponent::setFrequency (float raw)
{
    if (controlPointDragging() || !graphs::finite (raw))
        return;
    // The raw value has 256 steps per unit: 16384 becomes 64. Passing it on to the control point
    // cannot loop back, because sourceUpdated() ignores reports made outside a drag.
    frequency = raw / 256.0f;
    controlPoint.setX (frequency);
    recalculateCurve();
    repaint();
}

void MultimodeFilterComponent::setResonance (float r)
{
    if (controlPointDragging() || !graphs::finite (r))
        return;
    resonance = r;
    controlPoint.setY (r);
    quality = resonanceToFilterQ (r);
    recalculateCurve();
    repaint();
}

void MultimodeFilterComponent::setFilterType (int type)
{
    filterType = type;
    updateResponseFunction();
    recalculateCurve();
    repaint();
}

void MultimodeFilterComponent::updateResponseFunction()
{
    // A type outside 1 to 7 uses row 0, while filterType keeps the number it was given.
    const int row = filterType >= 1 && filterType <= 7 ? filterType : 0;
    const auto& numerator = numerators[row];
    if (row == 7)
        response = [numerator] (float f, float, float position) { return filterMagnitudeDb (f, 0.51f, position, numerator); };
    else
        response = [numerator] (float f, float q, float position) { return filterMagnitudeDb (f, q, position, numerator); };
}

// Cutoff and position are both mapped to 128^0 through 128^1, so cutoff 64 meets position 0.5.
// There, type 0 with q = 2.5 has n / d = 0.5 * 6.25 = 3.125, about 4.95 dB. The result is negated
// to -4.95 because screen y grows downwards. A numerator of zero gives positive infinity, which
// recalculateCurve() drops.
float MultimodeFilterComponent::filterMagnitudeDb (float frequency, float q, float position, const Numerator& numerator)
{
    const double fc = std::pow (128.0, (double) frequency / 128.0);
    const double fx = std::pow (128.0, (double) position);
    const double n = numerator (fc, fx);
    const double cross = fc * fx / (double) q;
    const double d = (fc * fc - fx * fx) * (fc * fc - fx * fx) + cross * cross;
    return (float) (-20.0 * std::log10 (std::sqrt (n / d)));
}

// Interpolates between table points. Resonance 40 lies between 31 and 47, giving 2.5 + 3.8 * 9 /
// 16 = 4.64. The two early returns keep the search below from running past the last entry.
float MultimodeFilterComponent::resonanceToFilterQ (float r)
{
    static const float rs[] = { 0, 15, 31, 47, 63, 79, 95, 111, 127 };
    static const float qs[] = { 0.51f, 1.0f, 2.5f, 6.3f, 16.0f, 28.0f, 50.0f, 62.0f, 70.0f };
    if (!(r > 0.0f)) // also NaN
        return qs[0];
    if (r >= 127.0f)
        return qs[8];
    int i = 0;
    while (r > rs[i + 1])
        ++i;
    return qs[i] + (qs[i + 1] - qs[i]) * (r - rs[i]) / (rs[i + 1] - rs[i]);
}

void MultimodeFilterComponent::recalculateCurve()
{
    samples.clearQuick();
    const float w = (float) getWidth(), h = (float) getHeight();
    const float q = juce::jmax (quality, 0.5f);
    float previous = 0.0f;
    for (float x = 0.0f; x < w;)
    {
        const float a = response (frequency, q, x / w);
        if (!std::isnan (a))
            samples.add ({ x, 2.0f * a });
        // Samples more densely where the curve is steep or narrow: type 5 where the value is
        // climbing into its dip, other types where the gain is above 0 dB. A NaN fails both
        // comparisons and takes the 0.5 step, so the loop still ends.
        if (filterType == 5)
            x += a - previous > 0.01f ? 0.01f : 0.5f;
        else
            x += a < 0.0f ? 0.1f : 0.5f;
        previous = a;
    }

    float lowest = std::numeric_limits<float>::max(), highest = std::numeric_limits<float>::lowest();
    for (const auto& s : samples)
        if (graphs::finite (s.y))
        {
            lowest = juce::jmin (lowest, s.y);
            highest = juce::jmax (highest, s.y);
        }
    const float range = highest - lowest;

    // A completely flat response has a range of 0, which makes the quotient non-finite and rejects
    // every sample. As with a width of 0, the function then returns and the previous curve stays.
    retainedSamples.clearQuick();
    for (const auto& s : samples)
        if (graphs::finite (s.x) && graphs::finite (s.y) && graphs::finite (s.y * h / range))
            retainedSamples.add (s);
    if (retainedSamples.isEmpty())
        return;

    juce::Path path;
    path.startNewSubPath (retainedSamples.getFirst());
    float minX = retainedSamples.getFirst().x, maxX = minX;
    for (const auto& s : retainedSamples)
    {
        path.lineTo (s);
        minX = juce::jmin (minX, s.x);
        maxX = juce::jmax (maxX, s.x);
    }
    if (!(maxX > minX))
        return;
    path.applyTransform (juce::AffineTransform::translation (-minX, 0.0f).scaled ((w + 1.0f) / (maxX - minX), 1.0f));
    path.lineTo (w + 1.0f, h + 2.0f);
    path.lineTo (0.0f, h + 2.0f);
    path.closeSubPath();
    // Pushes the closing sides out of view: at width 200 the outline runs from x = -2 to 201 *
    // 1.02 - 2, about 203, so the stroke shows the response alone.
    path.applyTransform (juce::AffineTransform (1.02f, 0.0f, -2.0f, 0.0f, 1.0f, 0.0f));
    curve = std::move (path);
}

void MultimodeFilterComponent::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &controlPoint || !isEnabled() || !controlPointDragging())
        return;
    if (auto* parent = getParentComponent(); parent != nullptr && !parent->isEnabled())
        return;
    // Writes the fields directly because the setters refuse changes during a drag. The control
    // point already works on the 0 to 128 scale, so there is no division by 256. Listeners are
    // told last, when the curve matches the new values.
    frequency = controlPoint.x;
    resonance = controlPoint.y;
    quality = resonanceToFilterQ (resonance);
    recalculateCurve();
    repaint();
    sendChangeMessage();
}

void MultimodeFilterComponent::resized()
{
    controlPoint.setBounds (getLocalBounds());
    // Converts pixels to parameter units: at width 200 one pixel is worth 0.64. The curve is
    // sampled across the width and must be rebuilt as well.
    controlPoint.xScale = getWidth() > 0 ? 128.0f / (float) getWidth() : 0.0f;
    controlPoint.yScale = getHeight() > 0 ? 128.0f / (float) getHeight() : 0.0f;
    recalculateCurve();
}

void MultimodeFilterComponent::paint (juce::Graphics& g)
{
    const auto* shades = graphs::shadesOf (*this, hue);
    if (shades == nullptr)
        return;
    g.fillAll (shades->darkest);
    juce::Graphics::ScopedSaveState state (g);
    const int h = getHeight();
    // Puts the 0 dB line at 45% of the height. Type 5 moves up by another 5%, so at height 100 its
    // line lies at 40.
    g.addTransform (juce::AffineTransform::translation (0.0f, (float) juce::roundToInt (0.45f * (float) h)));
    if (filterType == 5)
        g.addTransform (juce::AffineTransform::translation (0.0f, (float) -juce::roundToInt (0.05f * (float) h)));
    g.setColour (isMouseButtonDown() ? shades->bright.withSaturation (0.0f) : shades->bright);
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::square));
}

} // namespace zandorix
