#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A synthetic mouse event on a component, for calling its mouse handlers directly. */
inline juce::MouseEvent mouseEventOn (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods, int clicks = 1,
                                      juce::Time when = juce::Time::getCurrentTime())
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, juce::MouseInputSource::defaultPressure, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, when, pos, when, clicks, false);
}

inline juce::ModifierKeys leftButton (int extra = 0) { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra); }
inline juce::ModifierKeys rightButton() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

/** A mouse-wheel turn, each at its own time (the framework ignores repeats with one time stamp). */
inline void turnWheel (juce::Component& c, float deltaY)
{
    static juce::int64 ms = 1000000;
    ms += 100;
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = deltaY;
    c.mouseWheelMove (mouseEventOn (c, { 10, 10 }, {}, 0, juce::Time (ms)), wheel);
}
