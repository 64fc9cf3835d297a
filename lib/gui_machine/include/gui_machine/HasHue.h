#pragma once

#include <juce_core/juce_core.h>

/** Hue mix-in of the toolkit's coloured widgets: the palette row the look-and-feel draws them with. */
class HasHue
{
public:
    virtual ~HasHue() = default;

    /** Stores the palette row; widgets that must recolour themselves override this and repaint. */
    virtual void setHue (int newHue) { hue = newHue; }

    /** Palette row 0..15; any other value reads row 14 of the palette. */
    int hue = 9;
};

/** Signed 8.8 fixed point as text with two decimals ("0.00", "1.50", "-0.01"). */
juce::String fixedPointToText (int v);
