#pragma once

#include "gui_korrim/VoicePanel.h"

namespace Korrim
{
/** Machine type 9: tune, decay, noise colour and level of six oscillators. */
class ClosedHihatClassicPanel : public VoicePanel
{
public:
    ClosedHihatClassicPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 10: the closed hi-hat's controls on the open hi-hat's parameters. */
class OpenHihatClassicPanel : public VoicePanel
{
public:
    OpenHihatClassicPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 17: tune, decay and level. */
class ClosedHihatMetallicPanel : public VoicePanel
{
public:
    ClosedHihatMetallicPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 18. */
class OpenHihatMetallicPanel : public VoicePanel
{
public:
    OpenHihatMetallicPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 24: five knobs and the upright "Osc Reset" switch (device value 256 on, 0 off). */
class HihatBasicPanel : public VoicePanel
{
public:
    HihatBasicPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};
} // namespace Korrim
