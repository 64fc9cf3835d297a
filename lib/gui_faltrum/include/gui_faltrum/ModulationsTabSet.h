#pragma once
// The MODULATION tab of an FM track: five sources (pitch bend, velocity, mod wheel, breath,
// aftertouch), each with its live Amount bar and four rows of destination box and depth knob.

#include "gui_faltrum/DestinationBox.h"
#include "gui_faltrum/FLVolumeSlider.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/StaticPanel.h"
#include "machine_data/MachineDataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace Faltrum
{
class FaltrumAudioProcessor;

/** A depth knob: -128.00 .. 127.00 in units of 1/256, shown as 8.8 fixed point. */
class ModulationDepthKnob : public HighResKnob
{
public:
    ModulationDepthKnob();

    juce::String getTextFromValue (double value) override;
    double snapValue (double attemptedValue, DragMode) override;
    void labelTextChanged (juce::Label*) override;
    /** How the model sets the knob (a knob being dragged keeps its place). */
    void showValue (int value);
};

class SoundModulationTabContent : public zandorix::Panel,
                                  public BaseKnob::Listener,
                                  public MachineDataObject::Listener<int, MachineDataObject>,
                                  public juce::Timer
{
public:
    /** Source kinds, as the realtime states hold them. */
    enum SourceKind
    {
        velocitySource = 0,
        aftertouchSource = 1,
        pitchBendSource = 2,
        modWheelSource = 3,
        breathSource = 4
    };

    SoundModulationTabContent (FaltrumAudioProcessor& processor, const juce::String& title, int rowCount, MachineDataObject& sound,
                               int trackIndex, int sourceKind);
    ~SoundModulationTabContent() override;

    /** Binds a row (rows once each, in order) to its depth and destination parameters. */
    void setRowParameterIds (int row, const juce::Identifier& depthId, const juce::Identifier& destinationId);

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void timerCallback() override;
    void resized() override;

    SmallLabel amountLabel { "Amount" }, destinationLabel { "Destination" }, depthLabel { "Depth" };
    FLVolumeSlider amountBar { false };
    std::vector<std::unique_ptr<DestinationBox>> boxes;
    std::vector<std::unique_ptr<ModulationDepthKnob>> knobs;
    FaltrumAudioProcessor& processor;
    const int trackIndex;
    const int sourceKind;
    std::vector<juce::Identifier> depthIds;
};

using ModulationIdGetter = std::function<juce::Identifier (int)>;

/** A source's content with four rows bound to the getters' slots A to D, boxes offering the LFOs too. */
SoundModulationTabContent* makeSoundModulationTabContent (FaltrumAudioProcessor& processor, const juce::String& title,
                                                          MachineDataObject& sound, const ModulationIdGetter& destination,
                                                          const ModulationIdGetter& depth, int sourceKind, bool bipolar);

class ModulationsTabSet : public zandorix::Panel
{
public:
    ModulationsTabSet (FaltrumAudioProcessor& processor, MachineDataObject& sound);

    void resized() override;
    SoundModulationTabContent* getContent (int index) const;

    Zandorix::StaticTabSet tabs;
};
} // namespace Faltrum
