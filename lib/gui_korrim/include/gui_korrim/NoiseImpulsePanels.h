#pragma once

#include "gui_korrim/SmallChoiceSelector.h"
#include "gui_korrim/VoicePanel.h"

namespace Korrim
{
/** Machine type 15: noise through a lowpass and a highpass filter with a sweep, attack, decay and level. */
class NoiseGenPanel : public VoicePanel
{
public:
    NoiseGenPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 16: attack, decay, polarity and level of an impulse. */
class ImpulsePanel : public VoicePanel
{
public:
    /** Positive ("4", device value 0) or negative ("5", 256) polarity, drawn in the house icon font. */
    class PolarityComponent : public SmallChoiceSelector
    {
    public:
        PolarityComponent();
        void resized() override;
    };

    ImpulsePanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};
} // namespace Korrim
