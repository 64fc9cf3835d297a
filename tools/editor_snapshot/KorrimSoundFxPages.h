#pragma once

#include "KorrimPages.h"

#include <memory>

namespace tltest
{
class KorrimEditorRig;
}

/** The drum machine's sound header, save panel and kit effect pages, listed and rendered under their
    class names. */
namespace KorrimPages
{
/** The pages before them followed by the header, the save panel and the four effect pages. */
std::vector<Page> withSoundFxPages (const std::vector<Page>& before);

/** The page of that class bound to its identifiers on the instrument's records; null for any other name. */
std::unique_ptr<juce::Component> makeSoundFxPage (const juce::String& className, tltest::KorrimEditorRig& rig);
} // namespace KorrimPages
