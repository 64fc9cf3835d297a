#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The synthesizers' kit and sound editor tabs and the sound browser on the simulated Vessik. */
namespace VessikBrowserPages
{
struct Page
{
    const char* name;
    int width, height;
    const char* description;
};

const std::vector<Page>& pages();
const Page* find (const juce::String& name);

/** Renders a page; seed 0 keeps the instrument's listings, another seed sets random ones (names unnamed, 16 characters long or not ASCII). An invalid
    image when the instrument could not be read. */
juce::Image render (const Page&, int width, int height, float scale, int seed, int ticks);
} // namespace VessikBrowserPages
