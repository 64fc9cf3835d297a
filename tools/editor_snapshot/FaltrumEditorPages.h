#pragma once

#include "FaltrumPages.h"

#include <cstdint>

namespace tltest
{
class FaltrumEditorRig;
}

/** The FM editor's window, its track and kit tabs and its sound browser on the simulated FM synthesizer. */
namespace FaltrumEditorPages
{
struct Options
{
    bool standalone = false;
    bool keyboard = false;
    /** Not 0: the realtime states and the device's settings get values of that seed, in range or not. */
    int seed = 0;
    int ticks = 2;
};

const std::vector<FaltrumPages::Page>& pages();
const FaltrumPages::Page* find (const juce::String& name);

/** Renders a page after `ticks` polls; an invalid image when the instrument could not be read. */
juce::Image render (const FaltrumPages::Page&, int width, int height, float scale, const Options& options);

/** Puts seeded values into the realtime states (NaN, infinities and every voice bit among them)
    and the settings' edit track and page (in range or not). */
void applyRandomFixture (tltest::FaltrumEditorRig& rig, std::uint32_t seed);
} // namespace FaltrumEditorPages
