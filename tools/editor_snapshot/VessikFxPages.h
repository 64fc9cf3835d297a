#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The synthesizers' effect pages on the simulated Vessik. */
namespace VessikFxPages
{
struct Page
{
    const char* name;
    int width, height;
    const char* description;
};

const std::vector<Page>& pages();
const Page* find (const juce::String& name);

/** Renders a page; an invalid image when the instrument could not be read. */
juce::Image render (const Page&, int width, int height, float scale, int ticks);
} // namespace VessikFxPages
