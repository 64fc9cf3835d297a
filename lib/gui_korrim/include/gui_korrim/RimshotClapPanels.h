#pragma once

#include "gui_korrim/VoicePanel.h"

namespace Korrim
{
/** Machine type 4: eight knobs; its "Symmetry" is unipolar. */
class RimshotHardPanel : public VoicePanel
{
public:
    RimshotHardPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 5: eight knobs; both tunes, "Balance" and "Symmetry" are bipolar. */
class RimshotClassicPanel : public VoicePanel
{
public:
    RimshotClassicPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 6: eight unipolar knobs. */
class HandClapClassicPanel : public VoicePanel
{
public:
    HandClapClassicPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};
} // namespace Korrim
