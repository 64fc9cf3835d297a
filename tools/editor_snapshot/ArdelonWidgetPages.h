#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The effects processor's editor widgets: number fields, the meter slider and the CV graphs on their
    own, the destination rows on the simulated Ardelon. */
namespace ArdelonWidgetPages
{
struct Page
{
    const char* name;
    int width, height;
    const char* description;
};

const std::vector<Page>& pages();
const Page* find (const juce::String& name);

/** Renders a page; seed 0 shows fixed values, any other seed random ones. An invalid image when the
    instrument could not be read. */
juce::Image render (const Page&, int width, int height, float scale, int ticks, int seed);
} // namespace ArdelonWidgetPages
