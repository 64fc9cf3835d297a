#pragma once
// What the sampler's knob pages share: palette shades, knob set-up and highlight fades.

#include "gui_machine/BaseKnob.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "plugin_base/Brenvik/BrenvikAudioProcessor.h"

#include <utility>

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

/** The span of a track's modulation slot as a knob shows it: (low, max(low, high)), each held to -1..1 (not a
    number reads 0); the slot's reset flag is set by exchange when the span is not empty. */
std::pair<float, float> takeModulationSpan (RealtimeTrackData& track, int slot);

/** Gives a knob a modulation span; repaints only when it changed. */
void showModulationSpan (BaseKnob& knob, std::pair<float, float> span);

/** The rectangle with negative sizes made 0. */
inline juce::Rectangle<int> nonNegative (int x, int y, int w, int h) { return { x, y, juce::jmax (0, w), juce::jmax (0, h) }; }
} // namespace Brenvik
