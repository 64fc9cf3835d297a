#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The FM editor's LFO and MODULATION tabs on the simulated FM synthesizer, with modulation in the
    realtime blocks. The seed picks the LFO (0, 1) or the modulation source tab (0 .. 4). */
namespace FaltrumSoundPages
{
struct Page
{
    const char* name;
    int width, height;
    const char* description;
};

const std::vector<Page>& pages();
const Page* find (const juce::String& name);

/** Renders a page after `ticks` polls; an invalid image when the instrument could not be read. */
juce::Image render (const Page&, int width, int height, float scale, int ticks, int seed);
} // namespace FaltrumSoundPages
