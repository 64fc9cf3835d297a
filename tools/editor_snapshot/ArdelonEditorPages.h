#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The effects processor's preset sections (character, multimode filter, equalizer, envelope
    follower, LFO, MORE) and settings pages on the simulated Ardelon, its preset made from a seed. */
namespace ArdelonEditorPages
{
struct Page
{
    const char* name;
    int width, height;
    const char* description;
};

const std::vector<Page>& pages();
const Page* find (const juce::String& name);

/** Renders a page; an invalid image when the instrument could not be read. `standalone` shows the
    settings as the standalone program does (the tempo typed in). */
juce::Image render (const Page&, int width, int height, float scale, int seed, int ticks, bool standalone);
} // namespace ArdelonEditorPages
