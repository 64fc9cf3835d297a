#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

/** The FM editor's widgets at their page sizes with representative values, for the snapshot tool and the
    drawing tests; the seed picks among the values (the algorithm, for the viewer). */
namespace FaltrumGallery
{

struct Entry
{
    const char* name;
    const char* description;
    int width, height;
    std::function<std::unique_ptr<juce::Component> (int seed)> create;
};

const std::vector<Entry>& entries();

/** The entry of that name, or nullptr. */
const Entry* find (const juce::String& name);

} // namespace FaltrumGallery
