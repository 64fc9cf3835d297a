#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"

/** The chorus width as two ellipses that move apart as the width grows. */
class ChorusGraph : public juce::Component, public HasHue
{
public:
    ChorusGraph();

    /** Width 0..127; other values are clamped, a value that is not a number is ignored. Repaints on a change. */
    void setValue (double newValue);
    double getValue() const noexcept { return value; }

    void setHue (int newHue) override;
    void paint (juce::Graphics&) override;

    static constexpr int ellipseWidth = 24, ellipseHeight = 34;

private:
    double value = 0.0;
};
