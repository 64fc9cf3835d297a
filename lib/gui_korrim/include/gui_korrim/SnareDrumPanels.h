#pragma once

#include "gui_korrim/VoicePanel.h"

namespace Korrim
{
/** Machine type 2: eight knobs. */
class SnareDrumHardPanel : public VoicePanel
{
public:
    SnareDrumHardPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 3: eight knobs; "Tune" and "Balance" are bipolar. */
class SnareDrumClassicPanel : public VoicePanel
{
public:
    SnareDrumClassicPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 14: eight knobs; "Tune" and "FM Tune" are bipolar. */
class SnareDrumFMPanel : public VoicePanel
{
public:
    SnareDrumFMPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 23: eight knobs; "Noise Balance" is unipolar. */
class SnareDrumNaturalPanel : public VoicePanel
{
public:
    SnareDrumNaturalPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};
} // namespace Korrim
