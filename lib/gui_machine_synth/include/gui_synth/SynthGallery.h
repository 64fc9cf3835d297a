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

const std::vector<Entry>& entries();

/** The entry of that name, or nullptr. */
const Entry* find (const juce::String& name);

} // namespace SynthGallery
