#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The effects processor's editor window and its tabs on the simulated Ardelon: the preset strip,
    the preset editor, the settings tab and the whole editor (as the plug-in or the standalone shows it). */
namespace ArdelonWindowPages
{
struct Page
{
    const char* name;
    int width, height;
    const char* description;
};

const std::vector<Page>& pages();
const Page* find (const juce::String& name);

/** Renders a page; an invalid image when the instrument could not be read. A seed other than 0 gives
    the instrument a random preset, settings and slots. */
juce::Image render (const Page&, int width, int height, float scale, int seed, int ticks, bool standalone);
} // namespace ArdelonWindowPages
