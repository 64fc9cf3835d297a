#pragma once

#include "gui_korrim/SmallChoiceSelector.h"
#include "gui_korrim/VoicePanel.h"

namespace Korrim
{
/** Machine type 11: five knobs. */
class CymbalClassicPanel : public VoicePanel
{
public:
    CymbalClassicPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 12: four knobs. */
class CowbellClassicPanel : public VoicePanel
{
public:
    CowbellClassicPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 19: five knobs; the "Transient Decay" label reaches 4 pixels past its column. */
class CymbalMetallicPanel : public VoicePanel
{
public:
    CymbalMetallicPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 20. */
class CowbellMetallicPanel : public VoicePanel
{
public:
    CowbellMetallicPanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};

/** Machine type 25: seven knobs and the ride type "A" to "D". */
class CymbalRidePanel : public VoicePanel
{
public:
    /** Four ride types in a row. The index follows the instrument's value clamped to 0..7; 4 to 7 light no
        button. */
    class RideTypeComponent : public SmallChoiceSelector
    {
    public:
        static constexpr int maxIndex = 7;

        RideTypeComponent();
        /** Switches the lit button off, keeps the index clamped to 0..7, lights its button when there is
            one and repaints; sends nothing. */
        void setSelectedIndex (int index);
        void resized() override;
    };

    CymbalRidePanel (KorrimAudioProcessor& processor, int trackIndex);
    static const VoicePanelTable& panelTable();
};
} // namespace Korrim
