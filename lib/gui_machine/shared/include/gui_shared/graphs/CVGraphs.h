#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"

struct HueShades;

/** Preview of the voltage a CV output produces. Draws inside the component inset by 16 pixels; y values
    of the virtual operations are measured from the top of that area. The owner writes the members and
    repaints. */
class CVGraphBase : public juce::Component, public HasHue
{
public:
    CVGraphBase();

    /** y of 0 V inside the area. */
    virtual float getZeroLineY() const;
    /** y of a voltage inside the area: the zero line less volts / maximum of the span. */
    virtual float voltageToY (double volts) const;
    /** Pixels that the maximum voltage spans. */
    virtual float getVoltageSpan() const;
    /** Both axes as arrows, stroked and filled in the current colour. */
    virtual void drawAxes (juce::Graphics&);

    /** The pulse from (16, rest) up at x 21 and back at 21 + (Wa - 5) x length / 127; with the polarity
        flag the rest line is the level and the pulse dips to 0 V. */
    juce::Path createPulsePath (double length, double level, bool polarity) const;

    /** Area width and height: the size less 32, never negative. */
    float getAreaWidth() const;
    float getAreaHeight() const;

    /** "5 V", "-0.25 V", "1.5 mA": at most six significant digits, no trailing zeros. */
    static juce::String voltageText (double value, const juce::String& unit = "V");

    double maximumVoltage = 10.0;

protected:
    /** Fills the background, draws the axes and leaves the curve colour set; false (nothing drawn) when the
        component does not use the house look-and-feel. */
    bool paintBackgroundAndAxes (juce::Graphics&);
    /** The axes with the horizontal one at `zeroY` on screen. */
    void drawAxesAt (juce::Graphics&, float zeroY);
    /** A 1-pixel curve stroke. */
    static void strokeCurve (juce::Graphics&, const juce::Path&);
    /** A one-line fitted label with its top-left corner at (x, y) of the area (y rounded). */
    void drawLabel (juce::Graphics&, const juce::String& text, int x, float y) const;
    /** The line from (16, y(u1)) to (Wa + 16, y(u2)) and, with `labels`, both values; the label of the
        lower end moves 17 down, clear of the line. */
    void drawRamp (juce::Graphics&, double u1, double u2, const juce::String& unit, bool labels);
};

/** A grounded output: the flat 0 V line. */
class CVGraphGrounded : public CVGraphBase
{
public:
    void paint (juce::Graphics&) override;
};

/** A pitch output: a line from voltage 1 (left) to voltage 2 (right) with both values written. */
class CVGraphVOct : public CVGraphBase
{
public:
    void paint (juce::Graphics&) override;

    double voltage1 = 0.0, voltage2 = 0.0;
};

/** A linear value output: low to high voltage with unit and optional captions under the line. */
class CVGraphValueLinear : public CVGraphBase
{
public:
    void paint (juce::Graphics&) override;

    bool showLabels = true;
    double lowVoltage = 0.0, highVoltage = 0.0;
    juce::String unit { "V" }, leftCaption, rightCaption;

protected:
    /** The line, the two value labels and the captions. */
    void drawLineAndLabels (juce::Graphics&);
};

/** Trigger, gate and clock graphs: 0 V at 80.8 % of the area and the maximum at its top. */
class CVGraphPulseBase : public CVGraphBase
{
public:
    float getZeroLineY() const override;
    float getVoltageSpan() const override;

protected:
    /** The pulse of that length continued to the right edge, and the level label. */
    void drawPulse (juce::Graphics&, double length, double level, bool polarity);
};

/** A note trigger: a pulse of `length` (0..127 of the area width less 5). */
class CVGraphTrig : public CVGraphPulseBase
{
public:
    void paint (juce::Graphics&) override;

    int length = 0;
    bool polarity = false;
    double level = 0.0;
};

/** A gate: always a pulse of length 70. */
class CVGraphGate : public CVGraphPulseBase
{
public:
    void paint (juce::Graphics&) override;

    bool polarity = false;
    double level = 0.0;
};

/** A clock: a pulse of `length`, its length text placed in double precision. */
class CVGraphClock : public CVGraphPulseBase
{
public:
    void paint (juce::Graphics&) override;

    int length = 0;
    bool polarity = false;
    double level = 0.0;
};
