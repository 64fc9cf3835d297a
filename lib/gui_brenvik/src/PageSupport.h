#pragma once
// What the sampler's knob pages share: palette shades, knob set-up and highlight fades.

#include "gui_machine/BaseKnob.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "plugin_base/Brenvik/BrenvikAudioProcessor.h"

namespace Brenvik
{
/** One fade step of a change highlight: 30 ticks from 1.0 to 0. */
constexpr float highlightStep = 1.0f / 30.0f;

/** Shade 0 (brightest) .. 3 (darkest) of a hue in the component's look-and-feel; grey outside the house look. */
juce::Colour hueShade (juce::Component& c, int hue, int shade);

/** Adds the knob visible to the page with its tooltip, the mouse-wheel preference and the page as listener. */
void setUpPageKnob (juce::Component& page, BaseKnob& knob, const juce::String& tooltip, BrenvikAudioProcessor& p,
                    BaseKnob::Listener& listener);

/** Lowers a knob's highlight one step while it is at 0 or above and repaints it; true when it did. */
bool fadeHighlight (BaseKnob& knob);

/** The rectangle with negative sizes made 0. */
inline juce::Rectangle<int> nonNegative (int x, int y, int w, int h) { return { x, y, juce::jmax (0, w), juce::jmax (0, h) }; }
} // namespace Brenvik
