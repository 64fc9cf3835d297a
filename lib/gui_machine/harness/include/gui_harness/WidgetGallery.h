#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

/** Every widget of the toolkit that can be shown on its own, by name, with a size to show it at and fake
    content where it needs some. Used by the snapshot tool and the rendering tests. */
namespace WidgetGallery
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

} // namespace WidgetGallery
