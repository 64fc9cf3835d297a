#pragma once
// A track's sample page: tune, play mode, bit reduction, slot, start, length, loop and level, the slot
// list, and the slot's waveform with the played part, the loop point and the playhead.

#include "gui_brenvik/ModulationPopupMenu.h"
#include "gui_brenvik/ParameterRightClick.h"
#include "gui_brenvik/SampleComboBox.h"
#include "gui_brenvik/StartLoopGraph.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_synth/SynthKnobs.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Brenvik
{
class BrenvikAudioProcessor;
class Settings;
class Sound;

/** The loop knob: "OFF" at 0, else the value less 1 as fixed point (257 reads "1.00"). */
class LoopKnob : public UniHighResKnob
{
public:
    explicit LoopKnob (juce::String name) : UniHighResKnob (std::move (name)) {}
    juce::String getTextFromValue (double value) override;
};

class SamplePanel : public zandorix::Panel,
                    public MachineDataObject::Listener<int, MachineDataObject>,
                    public BaseKnob::Listener,
                    public SafeChangeListener,
                    public juce::ComboBox::Listener,
                    public juce::Timer
{
public:
    /** Device parameter numbers whose modulation the knobs show (10, the play mode, has no knob). */
    static constexpr int tuneSlot = 9, bitReductionSlot = 11, sampleSlotSlot = 12, startSlot = 13, lengthSlot = 14, loopSlot = 15,
                         levelSlot = 16;
    /** The widest the graph column gets. */
    static constexpr int graphColumnWidth = 360;

    SamplePanel (BrenvikAudioProcessor& processor, Sound& sound, int trackIndex);
    ~SamplePanel() override;

    void setParameterIds (const juce::Identifier& tune, const juce::Identifier& playMode, const juce::Identifier& bitReduction,
                          const juce::Identifier& sampleSlot, const juce::Identifier& start, const juce::Identifier& length,
                          const juce::Identifier& loop, const juce::Identifier& level);

    std::vector<RightClickTarget> rightClickOrder();

    /** Points the graph at the overview of the slot the Sample Slot knob shows. */
    void refreshWaveform();

    void setHue (int newHue) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void timerCallback() override;

    /** The shaded backing of the graph column for a page of that size. */
    static juce::Rectangle<int> graphBacking (int width, int height);

    BrenvikAudioProcessor& processor;
    Settings& settings;
    Sound& sound;
    const int track;
    SmallLabel tuneLabel { "Tune" }, playModeLabel { "Play Mode" }, bitReductionLabel { "Bit Reduction" },
        sampleSlotLabel { "Sample Slot" }, startLabel { "Start" }, lengthLabel { "Length" }, loopLabel { "Loop" }, levelLabel { "Level" };
    UniHighResKnob tune { "Tune" };
    juce::ComboBox playMode;
    UnidirectionalKnob bitReduction { "Bit Reduction" }, sampleSlot { "Sample Slot" };
    UniHighResKnob start { "Start" }, length { "Length" };
    LoopKnob loop { "Loop" };
    UniHighResKnob level { "Volume" };
    SampleSlotComboBox slotList;
    StartLoopGraph graph;
    StartLoopGraphOverlay overlay;
    juce::Identifier tuneId, playModeId, bitReductionId, sampleSlotId, startId, lengthId, loopId, levelId;
    ModulationPopupMenu modulationMenu;
    ParameterRightClick rightClick;
};
} // namespace Brenvik
