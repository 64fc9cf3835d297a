#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The sampler's editor window and its tab pages, pads and sound name panel on the simulated Brenvik. */
namespace BrenvikEditorPages
{
struct Page
{
    const char* name;
    int width, height;
    const char* description;
};

struct Options
{
    bool standalone = false;
    bool keyboard = false;
    int ticks = 2;
};

const std::vector<Page>& pages();
const Page* find (const juce::String& name);

/** Renders a page; an invalid image when the instrument could not be read. The whole editor takes its
    own size at the zoom `scale` gives (80, 100, 120 or 140 %). */
juce::Image render (const Page&, int width, int height, float scale, const Options& options);
} // namespace BrenvikEditorPages
