#pragma once

#include "gui_machine/BaseKnob.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/ValueSelectors.h"
#include "gui_shared/graphs/LFOSelector.h"
#include "gui_vessik/DestinationBox.h"
#include "gui_vessik/SoundPage.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <memory>

namespace Vessik
{
/** What the LFO pages share: waveform and trigger mode rows, the LFO display, speed, multiplier,
    start phase and fade, and two destinations with their depths, bound to ten identifiers. */
class LfoPage : public SoundPage, public BaseKnob::Listener, public SafeChangeListener, public juce::Timer
{
public:
    LfoPage (VessikAudioProcessor& processor, MachineDataObject* object, int trackNumber, int menuMask, int highestMultiplier,
             const juce::Identifier& initialDestination);
    ~LfoPage() override;

    /** Waveform, depth 1, depth 2, destination 1, destination 2, speed, multiplier, start phase, fade, trigger mode. */
    void setParameterIds (const juce::Identifier& waveform, const juce::Identifier& depth1, const juce::Identifier& depth2,
                          const juce::Identifier& destination1, const juce::Identifier& destination2, const juce::Identifier& speed,
                          const juce::Identifier& multiplier, const juce::Identifier& startPhase, const juce::Identifier& fade,
                          const juce::Identifier& triggerMode);

    void onDataChanged (MachineDataObject*, const juce::Identifier&, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override { fadeHighlights(); }

    LFOSelector display;
    SelectLFOWaveform waveformRow;
    TriggerModeSelector triggerRow;
    UnidirectionalKnob startPhaseKnob { "Start Phase" };
    std::unique_ptr<ListKnob> multiplierKnob;
    DuodirectionalKnob speedKnob { "Speed" };
    FadeSlider fadeSlider { "LFO Fade" };
    DestinationBox destinationA, destinationB;
    HighResKnob depthAKnob { "Depth 1" }, depthBKnob { "Depth 2" };
    SmallLabel startPhaseCaption { "Start Phase" }, fadeCaption { "Fade" }, multiplierCaption { "Multiplier" }, speedCaption { "Speed" },
        destinationACaption { "Destination A" }, destinationBCaption { "Destination B" };

    juce::Identifier waveformId, depth1Id, depth2Id, speedId, multiplierId, startPhaseId, fadeId, triggerModeId;

    /** The right-click order of the page; the destination boxes open the menus of `boxA` and `boxB`. */
    std::vector<RightClickTarget> targetsWithBoxes (const juce::Identifier& boxA, const juce::Identifier& boxB) const;

protected:
    /** Whether a user edit lights the edited knob (otherwise only instrument changes do). */
    bool highlightUserEdits = false;

private:
    void showWaveform (int index);
    void showTriggerMode (int index);
};

/** The CV track's LFO page. */
class LFOPanel : public LfoPage
{
public:
    LFOPanel (VessikAudioProcessor& processor, MachineDataObject* object, int trackNumber, int menuMask, int highestMultiplier);

    void resized() override;
    std::vector<RightClickTarget> rightClickTargets() const override;
    juce::Rectangle<int> backdropArea() const override;
};
} // namespace Vessik
