#pragma once

#include "gui_machine/BaseKnob.h"

#include <memory>

namespace Vessik
{
/** An LFO multiplier's factor: 2 to the power (x mod 12), "1" .. "512", then "1k" and "2k". */
juce::String multiplierText (double x);
/** The sync-mode icon of a multiplier value: x / 12 = 0 tempo synced, 1 free running, 2 the third
    mode; an empty path otherwise. */
juce::Path syncModeIcon (double x);
/** The multiplier knob of the LFO pages over 0 .. maximum. */
std::unique_ptr<ListKnob> makeMultiplierKnob (juce::String name, int maximum);
} // namespace Vessik
