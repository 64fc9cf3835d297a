/*
 * Paints small graphs of control voltages: a flat line, a ramp between two voltages, and a pulse
 * for triggers, gates and clocks. Each paint() first calls paintBackgroundAndAxes(), which also
 * leaves the bright colour set for the curve and labels that follow. Vertical positions from
 * voltageToY() are relative to the plot area, so curves add the 16 pixel inset while labels mostly
 * do not.
 */
#include "gui_shared/graphs/CVGraphs.h"

#include <locale>
#include <sstream>

#include "GraphSupport.h"

namespace
{
constexpr float inset = 16.0f;
constexpr float pulseZero = 0.808f;

/** Keeps hostile values within what the renderer and the int conversions take. */
float bounded (double v)
{
    // Infinities are told apart from NaN so that they keep their sign: they go to the matching
    // limit, while NaN becomes 0.
    if (!std::isfinite (v))
        return std::isnan (v) ? 0.0f : (v > 0 ? 1.0e6f : -1.0e6f);
    return (float) juce::jlimit (-1.0e6, 1.0e6, v);
}

int roundedCoordinate (double v) { return juce::roundToInt (bounded (v)); }

/** x of the "Length: " text: m from the left, held between 20 and width - 80 (the right end wins). */
template <typename T>
T lengthTextX (int width, T m)
{
    // At width 200 the right limit is 120: a length of 127 gives m = 150 and is held at 120, while
    // a length of 64 gives about 75.6 and passes unchanged.
    const T right = (T) width - (T) 80;
    return right < m ? right : juce::jmax (m, (T) 20);
}
} // namespace

CVGraphBase::CVGraphBase() { setOpaque (true); }

// The 32 pixels are the inset on both sides; a component smaller than that yields 0, not a
// negative size.
float CVGraphBase::getAreaWidth() const { return (float) juce::jmax (0, getWidth() - 32); }

float CVGraphBase::getAreaHeight() const { return (float) juce::jmax (0, getHeight() - 32); }

float CVGraphBase::getZeroLineY() const { return getAreaHeight() * 0.5f; }

float CVGraphBase::getVoltageSpan() const { return getAreaHeight() * 0.5f; }

float CVGraphBase::voltageToY (double volts) const
{
    // Avoids a division by zero; such values are drawn on the zero line. Otherwise, with an area
    // 100 high, a zero line at 50 and a span of 50, 2.5 of a maximum of 5 volts gives y = 25.
    if (!std::isfinite (volts) || !std::isfinite (maximumVoltage) || maximumVoltage == 0.0)
        return getZeroLineY();
    return bounded ((double) getZeroLineY() - volts / maximumVoltage * (double) getVoltageSpan());
}

void CVGraphBase::drawAxes (juce::Graphics& g) { drawAxesAt (g, getZeroLineY() + inset); }

void CVGraphBase::drawAxesAt (juce::Graphics& g, float zeroY)
{
    const float a = getAreaHeight();
    zeroY = bounded (zeroY);
    juce::Path axes;
    axes.addArrow ({ inset, a + inset, inset, inset }, 1.0f, 8.0f, 8.0f);
    axes.addArrow ({ inset, zeroY, getAreaWidth() + inset, zeroY }, 1.0f, 8.0f, 8.0f);
    g.strokePath (axes, juce::PathStrokeType (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.fillPath (axes);
}

// Traces the curve up to the falling edge; drawPulse() adds the rest. With polarity set the pulse
// is inverted: the line rests at the level and drops to zero for the pulse.
juce::Path CVGraphBase::createPulsePath (double length, double level, bool polarity) const
{
    const float f = (float) (length / 127.0);
    // A length of 127 reaches the end of the axis: with an area 200 wide, 21 + 195 = 216, which is
    // the area plus the inset.
    const float x1 = bounded (21.0f + (getAreaWidth() - 5.0f) * f);
    const float yLevel = voltageToY (level) + inset, yZero = getZeroLineY() + inset;
    const float rest = polarity ? yLevel : yZero, pulse = polarity ? yZero : yLevel;
    juce::Path path;
    path.startNewSubPath (inset, rest);
    path.lineTo (21.0f, rest);
    path.lineTo (21.0f, pulse);
    path.lineTo (x1, pulse);
    path.lineTo (x1, rest);
    return path;
}

juce::String CVGraphBase::voltageText (double value, const juce::String& unit)
{
    std::ostringstream out;
    // The classic locale keeps the decimal separator a point whatever the global locale is. The
    // stream also drops trailing zeros, so 5.0 reads "5 V".
    out.imbue (std::locale::classic());
    out << value;
    return juce::String (out.str()) + " " + unit;
}

// Returns false, having drawn nothing, when no shades are found; callers must then stop, as the
// curve colour has not been set.
bool CVGraphBase::paintBackgroundAndAxes (juce::Graphics& g)
{
    const auto* shades = graphs::shadesOf (*this, hue);
    if (shades == nullptr)
        return false;
    g.fillAll (shades->darkest);
    g.setColour (shades->medium.withAlpha ((juce::uint8) 0x66));
    drawAxes (g);
    g.setColour (shades->bright);
    return true;
}

void CVGraphBase::strokeCurve (juce::Graphics& g, const juce::Path& path)
{
    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void CVGraphBase::drawLabel (juce::Graphics& g, const juce::String& text, int x, float y) const
{
    g.drawFittedText (text, x, roundedCoordinate (y), getWidth(), 30, juce::Justification::topLeft, 1);
}

//==============================================================================
void CVGraphGrounded::paint (juce::Graphics& g)
{
    if (!paintBackgroundAndAxes (g))
        return;
    const float y = getAreaHeight() * 0.5f + inset;
    juce::Path line;
    line.startNewSubPath (inset, y);
    line.lineTo (getAreaWidth() + inset, y);
    strokeCurve (g, line);
}

//==============================================================================
void CVGraphBase::drawRamp (juce::Graphics& g, double u1, double u2, const juce::String& unit, bool labels)
{
    const float y1 = voltageToY (u1), y2 = voltageToY (u2);
    juce::Path line;
    line.startNewSubPath (inset, y1 + inset);
    line.lineTo (getAreaWidth() + inset, y2 + inset);
    strokeCurve (g, line);
    if (!labels)
        return;
    // Without an offset the text starts 16 pixels above the line, since the inset is not added.
    // The lower end gets 17 more, which puts its label just below the line; on a rising ramp that
    // is the left one. Equal voltages leave both labels above.
    drawLabel (g, voltageText (u1, unit), 23, y1 + (u2 > u1 ? 17.0f : 0.0f));
    drawLabel (g, voltageText (u2, unit), getWidth() - 40, y2 + (u1 > u2 ? 17.0f : 0.0f));
}

void CVGraphVOct::paint (juce::Graphics& g)
{
    if (!paintBackgroundAndAxes (g))
        return;
    drawRamp (g, voltage1, voltage2, "V", true);
}

void CVGraphValueLinear::paint (juce::Graphics& g)
{
    if (!paintBackgroundAndAxes (g))
        return;
    drawLineAndLabels (g);
}

void CVGraphValueLinear::drawLineAndLabels (juce::Graphics& g)
{
    drawRamp (g, lowVoltage, highVoltage, unit, showLabels);
    if (!showLabels)
        return;
    // The captions share one strip of up to 18 pixels along the bottom edge, one aligned to each
    // side.
    const int h = getHeight(), bandHeight = juce::jmin (h, 18);
    const juce::Rectangle<int> band (20, h - bandHeight, juce::jmax (0, getWidth() - 40), bandHeight);
    g.drawFittedText (leftCaption, band, juce::Justification::centredLeft, 1);
    g.drawFittedText (rightCaption, band, juce::Justification::centredRight, 1);
}

//==============================================================================
float CVGraphPulseBase::getZeroLineY() const { return getAreaHeight() * pulseZero; }

// Equal to the height of the zero line, so the space above zero, about four fifths of the area, is
// there for positive levels.
float CVGraphPulseBase::getVoltageSpan() const { return getAreaHeight() * pulseZero; }

void CVGraphPulseBase::drawPulse (juce::Graphics& g, double length, double level, bool polarity)
{
    auto path = createPulsePath (length, level, polarity);
    const float rest = polarity ? voltageToY (level) + inset : getAreaHeight() * pulseZero + inset;
    // Continues at the resting level to the right edge of the component, past the end of the axis.
    path.lineTo ((float) getWidth(), rest);
    strokeCurve (g, path);
    drawLabel (g, voltageText (level), 40, voltageToY (level));
}

void CVGraphTrig::paint (juce::Graphics& g)
{
    if (!paintBackgroundAndAxes (g))
        return;
    drawPulse (g, length, level, polarity);
    const float m = (float) length / 127.0f * (float) (getWidth() - 50);
    const int x = roundedCoordinate (lengthTextX (getWidth(), m));
    g.drawFittedText ("Length: " + juce::String (length), x, getHeight() - 30, getWidth(), 30, juce::Justification::topLeft, 1);
}

void CVGraphGate::paint (juce::Graphics& g)
{
    if (!paintBackgroundAndAxes (g))
        return;
    // A gate has no length of its own here, so a fixed 70 sets the drawn width and no length text
    // appears. With an area 200 wide the pulse ends at about x 128.
    drawPulse (g, 70.0, level, polarity);
}

void CVGraphClock::paint (juce::Graphics& g)
{
    if (!paintBackgroundAndAxes (g))
        return;
    drawPulse (g, length, level, polarity);
    const double m = (double) length / 127.0 * (double) (getWidth() - 50);
    const int x = graphs::truncToInt (lengthTextX (getWidth(), m));
    g.drawFittedText ("Length: " + juce::String (length), x, getHeight() - 30, getWidth(), 30, juce::Justification::topLeft, 1);
}
