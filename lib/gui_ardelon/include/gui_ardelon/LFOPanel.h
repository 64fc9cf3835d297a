/*
 * Connects a set of controls to one preset object, with separate entry points for the two
 * directions. Data changes arrive as raw integers in onDataChanged, knob moves as doubles in
 * knobValueChanged, while sourceUpdated and timerCallback take broadcasts and periodic work. The
 * parameter ids come through setParameterIds rather than the constructor, so the panel is built
 * first and bound to its parameters afterwards.
 */
#pragma once
// The preset's LFO page: waveform and trigger mode buttons, the running waveform graph, speed,
// multiplier, start phase, fade, and the first destination with its depth.

#include "gui_ardelon/ArdelonKnobs.h"
#include "gui_ardelon/DestinationTrack.h"
#include "gui_ardelon/ModulationPopupMenu.h"

#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/ValueSelectors.h"
#include "gui_shared/graphs/LFOSelector.h"

#include "machine_data/MachineDataListener.h"
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

#include <memory>

namespace Ardelon
{
class LFOPanel : public zandorix::Panel,
                 public MachineDataObject::Listener<int, MachineDataObject>,
                 public BaseKnob::Listener,
                 public SafeChangeListener,
                 public juce::Timer
{
public:
    static constexpr int numWaveforms = 7;
    static constexpr int numModes = 5;

    LFOPanel (ArdelonAudioProcessor& processor, MachineDataObject& presetObject, int multiplierMaximum);
    ~LFOPanel() override;

    // All eight arguments have the same type, so two swapped ones still compile; the order matches
    // the id members below.
    void setParameterIds (const juce::Identifier& waveform, const juce::Identifier& depth, const juce::Identifier& destination,
                          const juce::Identifier& speed, const juce::Identifier& multiplier, const juce::Identifier& startPhase,
                          const juce::Identifier& fade, const juce::Identifier& mode);

    // The raw integer is not always the number a control shows; shownFromRaw and rawFromKnobValue
    // in PresetPanelSupport.h are declared for the two conversions.
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int raw) override;
    void knobValueChanged (BaseKnob& knob, double value) override;
    void sourceUpdated (SafeChangeBroadcaster& source) override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    LFOSelector graph;
    SelectLFOWaveform waveforms;
    TriggerModeSelector modes;
    std::unique_ptr<UnidirectionalKnob> startPhase;
    std::unique_ptr<DuodirectionalKnob> speed;
    std::unique_ptr<ListKnob> multiplier;
    std::unique_ptr<FadeSlider> fade;
    std::unique_ptr<ArdelonBidirectionalHighResKnob> depth;
    DestinationTrack destination;
    SmallLabel startPhaseLabel { "Start Phase" }, fadeLabel { "Fade" }, multiplierLabel { "Multiplier" }, speedLabel { "Speed" },
        depthLabel { "Depth" }, destinationLabel { "Destination" };

private:
    void rebuildGraph();

    // Both references are borrowed, so the processor and the preset object must outlive the panel.
    ArdelonAudioProcessor& processor;
    MachineDataObject& preset;
    ModulationPopupMenu menu;
    juce::Identifier waveformId, depthId, destinationId, speedId, multiplierId, startPhaseId, fadeId, modeId;
    // Being const, the slots are fixed during construction and do not follow ids set later.
    // takeModulation accepts 0 to 47; for -1 it returns (0, 0) without touching the table.
    const int startSlot, speedSlot, multiplierSlot, fadeSlot, depthSlot;
};
} // namespace Ardelon
