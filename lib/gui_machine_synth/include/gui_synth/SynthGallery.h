#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

/** The synthesizer widgets with representative values, by class name, for the snapshot tool and the drawing tests. */
namespace SynthGallery
{

struct Entry
{
    const char* name;
    const char* description;
    int width, height;
    std::function<std::unique_ptr<juce::Component>()> create;
};

/** The selectors and graphs. */
const std::vector<Entry>& entries();

/** The knobs, sliders and buttons. */
const std::vector<Entry>& controlEntries();

/** The entry of that name in either list, or nullptr. */
const Entry* find (const juce::String& name);

} // namespace SynthGallery
