#pragma once

#include "gui_shared/graphs/CVGraphs.h"

namespace Ardelon
{
/** The preview of a control-voltage input: the value line from the low value (left) to the high value
    (right) over the full scale (`maximumVoltage`), a dot at `position` (0..1) along it, the two values
    and the captions under it. */
class CVGraphValueLinear : public CVGraphBase
{
public:
    void paint (juce::Graphics&) override;

    /** Each stores and repaints only on a change. */
    void setLowValue (double v);
    void setHighValue (double v);
    void setPosition (double p);
    /** Store the text; no repaint. */
    void setLeftCaption (const juce::String& text) { leftCaption = text; }
    void setRightCaption (const juce::String& text) { rightCaption = text; }

    double getLowValue() const { return lowValue; }
    double getHighValue() const { return highValue; }
    double getPosition() const { return position; }
    const juce::String& getLeftCaption() const { return leftCaption; }
    const juce::String& getRightCaption() const { return rightCaption; }

    /** The value's text: juce::String's form of the double, a blank and the unit ("5.5 V"). */
    juce::String valueText (double v) const;

    bool showLabels = true;
    juce::String unit { "V" };

protected:
    /** y of a value on screen: m - v / full x m + 16. */
    float screenY (double v) const { return voltageToY (v) + 16.0f; }

    double lowValue = 0.0, highValue = 0.0, position = 0.0;
    juce::String leftCaption, rightCaption;
};

/** The zero/max form: the horizontal axis runs through the middle of the value line's two ends. */
class CVGraphValueLinearZeroMax : public CVGraphValueLinear
{
public:
    void drawAxes (juce::Graphics&) override;
};
} // namespace Ardelon
