#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Drum machine pages rendered on the simulated instrument behind the fake engine. */
namespace KorrimPages
{
struct Options
{
    bool standalone = false;
    int seed = 0; // 0: the showcase project; otherwise the random fixture of that seed
    int ticks = 2;
    bool keyboard = false; // the on-screen keyboard strip open (the editor's entry)
};

struct Page
{
    const char* name;
    int width, height;
    const char* description;
};

const std::vector<Page>& pages();
const Page* find (const juce::String& name);

/** Renders a page; an invalid image when the instrument could not be read. */
juce::Image render (const Page&, int width, int height, float scale, const Options&);
} // namespace KorrimPages
