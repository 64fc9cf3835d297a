#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/LookAndFeelZandorix.h"

namespace gui_synth
{
/** Colour 0 (brightest) to 3 (darkest) of a hue in the component's look-and-feel; grey outside the house look. */
inline juce::Colour hueColour (const juce::Component& c, int hue, int index)
{
    auto* lf = dynamic_cast<LookAndFeelZandorix*> (&c.getLookAndFeel());
    if (lf == nullptr)
        return juce::Colours::grey;
    const auto& s = lf->getHueShades (hue);
    switch (index)
    {
        case 0: return s.bright;
        case 1: return s.medium;
        case 2: return s.dark;
        default: return s.darkest;
    }
}

/** Colour 0 of the hue into the text and glyph colours of every child button, then the hue to each that has one. */
inline void applyHueToButtons (juce::Component& owner, int hue)
{
    const auto colour = hueColour (owner, hue, 0);
    for (auto* child : owner.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
        {
            b->setColour (0x2002050, colour);
            b->setColour (0x20206204, colour);
            if (auto* h = dynamic_cast<HasHue*> (b))
                h->setHue (hue);
        }
    owner.repaint();
}
} // namespace gui_synth
