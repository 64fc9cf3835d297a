#pragma once

#include "KorrimPages.h"

#include <memory>

namespace tltest
{
class KorrimEditorRig;
}

/** The drum machine's track sound pages (sample, filter, amp, configuration, both LFOs, velocity and
    aftertouch), listed and rendered under their class names on the sound showcase. */
namespace KorrimPages
{
/** The pages before them followed by the sound pages at their worked sizes. */
std::vector<Page> withSoundPages (const std::vector<Page>& before);

/** Whether a page is one of them (its instrument gets the sound showcase). */
bool isSoundPage (const juce::String& className);

/** The page of that class bound to its identifiers on the instrument's records; null for any other name. */
std::unique_ptr<juce::Component> makeSoundPage (const juce::String& className, tltest::KorrimEditorRig& rig);
} // namespace KorrimPages
