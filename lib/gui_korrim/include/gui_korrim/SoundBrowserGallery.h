#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korrim
{
class KorrimAudioProcessor;

/** The sound browser's components as the snapshot tool and the drawing tests show them, built on a
    processor whose instrument has been read. */
namespace SoundBrowserGallery
{
struct Entry
{
    const char* name;
    const char* description;
    int width, height;
    std::function<std::unique_ptr<juce::Component> (KorrimAudioProcessor&)> create;
};

const std::vector<Entry>& entries();

/** The entry of that name, or nullptr. */
const Entry* find (const juce::String& name);
} // namespace SoundBrowserGallery
} // namespace Korrim
