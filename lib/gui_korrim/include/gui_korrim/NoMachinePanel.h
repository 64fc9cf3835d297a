#pragma once

#include "gui_korrim/VoicePanel.h"

namespace Korrim
{
/** Machine type 27 ("Disable"): the background only, no controls and no parameters. */
class NoMachinePanel : public VoicePanel
{
public:
    NoMachinePanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};
} // namespace Korrim
