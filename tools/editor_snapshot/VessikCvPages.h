#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The synthesizers' CV output pages on the simulated Vessik. */
namespace VessikCvPages
{
struct Page
{
    const char* name;
    int width, height;
    const char* description;
};

const std::vector<Page>& pages();
const Page* find (const juce::String& name);

/** Renders a page; seed 0 shows the instrument's values, any other seed random ones. An invalid image
    when the instrument could not be read. */
juce::Image render (const Page&, int width, int height, float scale, int ticks, int seed);
} // namespace VessikCvPages
