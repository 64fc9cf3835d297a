#pragma once

#include "gui_korrim/VoicePanel.h"

namespace Korrim
{
/** Machine type 7: five knobs in the first five columns; "Snap" takes 0..3. */
class BassTomClassicPanel : public VoicePanel
{
public:
    BassTomClassicPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 8: eight knobs; "Tune" and "Noise Tone" are bipolar. */
class TomClassicPanel : public VoicePanel
{
public:
    TomClassicPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};
} // namespace Korrim
