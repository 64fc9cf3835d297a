#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The FM editor's PRESET SOUND SETTINGS tab on the simulated FM synthesizer: the name panel (the seed
    picks the settings tab: 0 Portamento, 1 Scaling, 2 Other), the tag panel and the load menu. */
namespace FaltrumPresetPages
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
} // namespace FaltrumPresetPages
