#pragma once
// The two LFO pages: the kit effect's (LfoFxPanel) and a drum track's (LfoPanel). One implementation; the
// track page differs only in what its Variant says.

#include "gui_korrim/DestinationBox.h"
#include "gui_korrim/ModulationPopupMenu.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/ValueSelectors.h"
#include "gui_shared/graphs/LFOSelector.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Korrim
{
class KorrimAudioProcessor;

/** Speed, multiplier, start phase, fade and depth of an LFO, its waveform and trigger mode around a shape
    display, and its destination. Depth is held unshifted around 16384; the others as 7-bit values << 8. */
class LfoPage : public zandorix::Panel,
                public MachineDataObject::Listener<int, MachineDataObject>,
                public BaseKnob::Listener,
                public SafeChangeListener,
                public juce::Timer
{
public:
    /** What tells the track page from the effect page. */
    struct Variant
    {
        bool track;                  ///< track layout; the display updates before the echo; right click on the display: waveform
        double depthMaximum;         ///< 32767.9744 (track) or 32762.88 (effect)
        const char* depthTooltip;    ///< empty: none
        const char* destinationName; ///< the destination parameter the box is bound to
        int knobSizeMode;            ///< -1: the knobs keep theirs
        int destinationGroupSet;     ///< -1: the box keeps its default
    };
    static const Variant effectVariant, trackVariant;

    static constexpr int numTriggerModes = 5;
    static constexpr int numWaveforms = 7;

    LfoPage (KorrimAudioProcessor& processor, MachineDataObject* dataObject, int trackIndex, const Variant& variant);
    ~LfoPage() override;

    void setParameterIds (const juce::Identifier& speed, const juce::Identifier& multiplier, const juce::Identifier& fade,
                          const juce::Identifier& trigger, const juce::Identifier& start, const juce::Identifier& waveform,
                          const juce::Identifier& destination, const juce::Identifier& depth);
    /** The same eight identifiers as a list (missing ones stay empty). */
    void setParameterIds (const std::vector<juce::Identifier>& list);
    std::vector<juce::Identifier> getParameterIds() const;

    /** The multiplier's text for a knob value: 2 ^ (v mod 12), 1024 and 2048 written "1k" and "2k". */
    static juce::String multiplierText (double value);
    /** Whether a multiplier value is tempo-synced (drawn with a cross) rather than free-running (a dot). */
    static bool multiplierIsSynced (double value) noexcept { return static_cast<int> (value) / 12 == 0; }
    static juce::Path multiplierIcon (double value);

    /** The parameter a right click at a point of the page opens the menu for; empty for none. */
    juce::Identifier findRightClickTarget (juce::Point<int> positionInPage);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;

    const Variant variant;
    MachineDataObject* const trackObject;
    SmallLabel speedLabel { "Speed" }, multiplierLabel { "Multiplier" }, startLabel { "Start Phase" }, fadeLabel { "Fade" },
        depthLabel { "Depth" }, destinationLabel { "Destination" };
    DuodirectionalKnob speedKnob { "Speed" };
    ListKnob multiplierKnob;
    UnidirectionalKnob startKnob { "Start Phase" };
    FadeSlider fadeSlider { "Fade" };
    LFOSelector display;
    TriggerModeSelector triggerSelector;
    SelectLFOWaveform waveformSelector;
    HighResKnob depthKnob { "Depth" };
    DestinationBox destinationBox;
    juce::Identifier speedId, multiplierId, fadeId, triggerId, startId, waveformId, destinationId, depthId;
    ModulationPopupMenu menu;

private:
    void setUpKnob (BaseKnob& knob, const juce::String& tooltip, juce::Value& wheel);
    void showTrigger (int index);
    void resizedEffect();
    void resizedTrack();
};

/** The kit effect's LFO page (track 12): no "LFO" destination sub-menu. */
class LfoFxPanel : public LfoPage
{
public:
    LfoFxPanel (KorrimAudioProcessor& processor, MachineDataObject* dataObject, int trackIndex);
};

/** A drum track's LFO page (tracks 0 to 11). */
class LfoPanel : public LfoPage
{
public:
    LfoPanel (KorrimAudioProcessor& processor, MachineDataObject* dataObject, int trackIndex);
};
} // namespace Korrim
