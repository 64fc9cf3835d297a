#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The synthesizers' filter pages on track 1 of the simulated Vessik. */
namespace VessikFilterPages
{
struct Page
{
    const char* name;
    int width, height;
    const char* description;
};

const std::vector<Page>& pages();
const Page* find (const juce::String& name);

/** Renders a page; seed 0 keeps the instrument's values, another seed sets random ones. An invalid
    image when the instrument could not be read. */
juce::Image render (const Page&, int width, int height, float scale, int seed, int ticks);
} // namespace VessikFilterPages
