#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"

namespace zandorix
{

/** Base of the editors' panels: carries a hue and hands a new one down to its hued children. */
class Panel : public juce::Component, public HasHue
{
public:
    Panel() = default;

    /** Stores the hue, passes it to every direct child that has one, and repaints. Derived panels read the
        hue when they paint. */
    void setHue (int newHue) override;
};

} // namespace zandorix
