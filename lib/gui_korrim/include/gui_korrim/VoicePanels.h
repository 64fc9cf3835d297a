#pragma once

#include "gui_korrim/VoicePanel.h"

#include <memory>
#include <vector>

namespace Korrim
{
/** One named voice panel class: its table and how to make one. */
struct VoicePanelClass
{
    const VoicePanelTable& (*table)();
    std::unique_ptr<VoicePanel> (*create) (KorrimAudioProcessor& processor, int trackIndex);
};

/** Every voice panel class built so far, in machine type order. */
const std::vector<VoicePanelClass>& voicePanelClasses();

/** The class of a name ("BassDrumClassicPanel"); null when there is none. */
const VoicePanelClass* findVoicePanelClass (const juce::String& className);
} // namespace Korrim
