#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The effects processor's pages on its own processor (no instrument connected), fed with scripted
    streams through the processor's sample publisher. */
namespace ArdelonPages
{
struct Page
{
    const char* name;
    int width, height;
    const char* description;
};

const std::vector<Page>& pages();
const Page* find (const juce::String& name);

/** Renders a page; an invalid image when the streams did not arrive. */
juce::Image render (const Page&, int width, int height, float scale);
} // namespace ArdelonPages
