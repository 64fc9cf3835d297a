#pragma once

#include "KorrimPages.h"

#include <memory>

namespace tltest
{
class KorrimEditorRig;
}

/** The drum machine's voice panels, listed and rendered under their class names. */
namespace KorrimPages
{
/** The pages before them followed by one page per voice panel class and the machine pages of tracks 0, 4
    and 8 ("SynthPanel0", ...). */
std::vector<Page> withVoicePanelPages (const std::vector<Page>& before);

/** A voice panel on track 1 showing distinct in-range values, its highlights at rest; null for a name
    that is no voice panel class. "SynthPanel<track>" gives that track's machine page. */
std::unique_ptr<juce::Component> makeVoicePanelPage (const juce::String& className, tltest::KorrimEditorRig& rig);
} // namespace KorrimPages
