/*
 * Three pages of controls for one track's sound, each taking the processor and track number in its
 * constructor. They share one pattern: onDataChanged brings stored integers in, with the
 * identifier telling which setting changed, while the slider, combo box and button callbacks
 * receive the user's edits. The pages hold no references to each other, so each can be built,
 * shown and laid out alone.
 */
#pragma once
// The small per-sound settings pages of the PRESET SOUND SETTINGS tab: portamento, key scaling and
// the other play settings (pitch bend, octave, velocity, play mode, mono note priority).

#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "machine_data/MachineDataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Faltrum
{
// A forward declaration is enough here because the constructors only take the processor by
// reference.
class FaltrumAudioProcessor;

// The only page where one control depends on another: the choices in the priority box follow the
// play mode, so a change of mode has to refresh that box as well.
class OtherSoundSettingsComponent : public zandorix::Panel,
                                    public MachineDataObject::Listener<int, MachineDataObject>,
                                    public juce::Slider::Listener,
                                    public juce::ComboBox::Listener
{
public:
    OtherSoundSettingsComponent (FaltrumAudioProcessor& processor, int track);
    ~OtherSoundSettingsComponent() override;

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void resized() override;

    /** Fills the priority box ("Last", "Low", "High") while the play mode is mono (2 or 3), with the
        remembered priority selected; empties it ("N/A") for a poly mode. */
    void updateMonoNotePriorityChoices (int playMode);

    SmallLabel pitchBendLabel { "Pitch Bend Depth" }, octaveLabel { "Octave" }, velocityLabel { "Velocity To Volume" },
        playModeLabel { "Play Mode" }, priorityLabel { "Mono Note Priority" };
    juce::Slider pitchBend;
    juce::ComboBox octave, velocity, playMode, priority;
    // Kept apart from the box because a poly mode empties it, which would lose the selection;
    // updateMonoNotePriorityChoices selects this value again once the play mode is 2 or 3.
    int lastMonoNotePriority = 0;
};

// Listens to buttons as well as sliders and combo boxes, since On/Off and Gating are toggles.
class PortamentoSettingsComponent : public zandorix::Panel,
                                    public MachineDataObject::Listener<int, MachineDataObject>,
                                    public juce::Button::Listener,
                                    public juce::Slider::Listener,
                                    public juce::ComboBox::Listener
{
public:
    PortamentoSettingsComponent (FaltrumAudioProcessor& processor, int track);
    ~PortamentoSettingsComponent() override;

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void resized() override;

    SmallLabel onOffLabel { "On/Off" }, typeLabel { "Type" }, slopeLabel { "Slope" }, timeLabel { "Time" }, amountLabel { "Amount" },
        styleLabel { "Style" }, gatingLabel { "Gating" };
    // The button's own text is empty because onOffLabel carries the caption; gating is paired with
    // gatingLabel in the same way.
    LabeledOnOffButton onOff { "" };
    juce::ComboBox type, slope, style;
    juce::Slider time, amount;
    LabeledOnOffButton gating { "" };
};

class ScalingSoundSettingsComponent : public zandorix::Panel,
                                      public MachineDataObject::Listener<int, MachineDataObject>,
                                      public juce::Slider::Listener
{
public:
    ScalingSoundSettingsComponent (FaltrumAudioProcessor& processor, int track);
    ~ScalingSoundSettingsComponent() override;

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void sliderValueChanged (juce::Slider*) override;
    void resized() override;

    SmallLabel scalingALabel { "Key Scaling A" }, scalingB1Label { "Key Scaling B1" }, scalingB2Label { "Key Scaling B2" },
        keytrackLabel { "Filter Keytrack" };
    juce::Slider scalingA, scalingB1, scalingB2, keytrack;
};
} // namespace Faltrum
