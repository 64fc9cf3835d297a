#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The control panel's window rendered on the fake driver. */
namespace ControlPanelPages
{
struct Page
{
    const char* name;
    int width, height;
    const char* description;
};

const std::vector<Page>& pages();
const Page* find (const juce::String& name);

/** Renders a page at its content size. */
juce::Image render (const Page&, int width, int height, float scale);
} // namespace ControlPanelPages
