#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The sampler's track SAMPLE and LFO pages rendered on the simulated Brenvik behind the fake engine. */
namespace BrenvikTrackPages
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
} // namespace BrenvikTrackPages
