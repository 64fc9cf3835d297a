#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The synthesizers' whole editor window on the simulated Vessik (or Ombrel). */
namespace VessikEditorPages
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
    /** The on-screen keyboard shown (the window 60 pixels taller). */
    bool keyboard = false;
    /** 0 keeps the instrument's values; another seed sets hostile ones. */
    int seed = 0;
    int ticks = 2;
};

const std::vector<Page>& pages();
const Page* find (const juce::String& name);

/** Renders the editor in software; an invalid image when the instrument could not be read. */
juce::Image render (const Page&, int width, int height, float scale, const Options& options);
} // namespace VessikEditorPages
