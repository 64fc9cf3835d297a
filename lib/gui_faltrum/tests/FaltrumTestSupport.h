#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A mouse event on a component whose press was at `down` and which is now at `pos`. */
inline juce::MouseEvent dragEventOn (juce::Component& c, juce::Point<float> down, juce::Point<float> pos, int modifierFlags = 0)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::ModifierKeys mods (juce::ModifierKeys::leftButtonModifier | modifierFlags);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, juce::MouseInputSource::defaultPressure, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1, down != pos);
}

/** Press at `from`, drag through `to`, release at `to`. */
inline void dragOn (juce::Component& c, juce::Point<float> from, juce::Point<float> to, int modifierFlags = 0)
{
    c.mouseDown (dragEventOn (c, from, from, modifierFlags));
    c.mouseDrag (dragEventOn (c, from, to, modifierFlags));
    c.mouseUp (dragEventOn (c, from, to, modifierFlags));
}

/** The largest channel difference to an expected colour. */
inline int distanceTo (juce::Colour actual, juce::uint32 expected)
{
    const juce::Colour e (expected);
    return juce::jmax (std::abs (actual.getRed() - e.getRed()), std::abs (actual.getGreen() - e.getGreen()),
                       std::abs (actual.getBlue() - e.getBlue()));
}

/** Golden and output folders of this test program. */
inline juce::File goldenFile (const juce::String& name) { return juce::File (TL_GUI_GOLDEN_DIR).getChildFile (name + ".png"); }
inline juce::File outputFile (const juce::String& name) { return juce::File (TL_GUI_OUTPUT_DIR).getChildFile (name + ".diff.png"); }
