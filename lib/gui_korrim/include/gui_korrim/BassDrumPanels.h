#pragma once

#include "gui_korrim/SmallChoiceSelector.h"
#include "gui_korrim/VoicePanel.h"

namespace Korrim
{
/** Machine type 1: tune, sweep, decay, hold, three waveforms, the transient and the level. */
class BassDrumClassicPanel : public VoicePanel
{
public:
    BassDrumClassicPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 0. */
class BassDrumHardPanel : public VoicePanel
{
public:
    BassDrumHardPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 13: two oscillators, the second modulating the first. */
class BassDrumFMPanel : public VoicePanel
{
public:
    BassDrumFMPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 21. */
class BassDrumPlasticPanel : public VoicePanel
{
public:
    /** The two modulation types, "A" (linear FM) and "B" (FM with ring modulation). */
    class ModulationTypeComponent : public SmallChoiceSelector
    {
    public:
        ModulationTypeComponent();
        void resized() override;
    };

    BassDrumPlasticPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 22. */
class BassDrumSilkyPanel : public VoicePanel
{
public:
    BassDrumSilkyPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 26: five waveforms, each free-running or reset on every trig. */
class BassDrumSharpPanel : public VoicePanel
{
public:
    BassDrumSharpPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};
} // namespace Korrim
