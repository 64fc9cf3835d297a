#pragma once
// A track's LFO page: speed, multiplier, fade, start phase, trigger mode and waveform, the shape with
// the LFO's live output, the destination box and the depth, with their live modulation.

#include "gui_brenvik/DestinationBox.h"
#include "gui_brenvik/ModulationPopupMenu.h"
#include "gui_brenvik/ParameterRightClick.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/ValueSelectors.h"
#include "gui_shared/graphs/LFOSelector.h"
#include "gui_synth/SynthKnobs.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Brenvik
{
class BrenvikAudioProcessor;
class Sound;

class LfoPanel : public zandorix::Panel,
                 public MachineDataObject::Listener<int, MachineDataObject>,
                 public BaseKnob::Listener,
                 public SafeChangeListener,
                 public juce::Timer
{
public:
    /** Device parameter numbers whose modulation the knobs show. */
    static constexpr int speedSlot = 1, multiplierSlot = 2, fadeSlot = 3, startPhaseSlot = 6;
    /** The palette entry of the left column's backing, whatever the page's hue. */
    static constexpr int backingHue = 12;

    /** The track tab passes the track index, group set 0 and the track index. */
    LfoPanel (BrenvikAudioProcessor& processor, Sound& sound, int destinationTrack, int groupSet, int trackIndex);
    ~LfoPanel() override;

    void setParameterIds (const juce::Identifier& speed, const juce::Identifier& multiplier, const juce::Identifier& fade,
                          const juce::Identifier& trig, const juce::Identifier& startPhase, const juce::Identifier& waveform,
                          const juce::Identifier& destination, const juce::Identifier& depth);

    std::vector<RightClickTarget> rightClickOrder();

    /** The backing of the left column for a page of that size. */
    static juce::Rectangle<int> columnBacking (int width, int height);

    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;

    BrenvikAudioProcessor& processor;
    Sound& sound;
    const int track;
    SmallLabel speedLabel { "Speed" }, multiplierLabel { "Multiplier" }, startPhaseLabel { "Start Phase" }, fadeLabel { "Fade" },
        destinationLabel { "Destination" }, depthLabel { "Depth" };
    UniHighResKnob speed { "Speed" };
    ListKnob multiplier;
    UnidirectionalKnob startPhase { "Start Phase" };
    FadeSlider fade { "Fade" };
    LFOSelector shape;
    TriggerModeSelector trig;
    SelectLFOWaveform waveform;
    DestinationBox destination;
    UniHighResKnob depth { "Depth" };
    juce::Identifier speedId, multiplierId, fadeId, trigId, startPhaseId, waveformId, destinationId, depthId;
    ModulationPopupMenu modulationMenu;
    ParameterRightClick rightClick;
};
} // namespace Brenvik
