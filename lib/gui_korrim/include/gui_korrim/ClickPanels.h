#pragma once

#include "gui_korrim/MidiSettingsPanels.h"
#include "gui_machine/Sliders.h"

namespace Korrim
{
/** "CLICK TRACK": the metronome's switch, time signature, pre-roll and volume. The instrument takes
    no global settings from the editor, so unless made editable the page only shows its values. */
class ClickPanel : public zandorix::Panel,
                   public MachineDataObject::Listener<int, MachineDataObject>,
                   public juce::Timer,
                   public juce::Slider::Listener,
                   public juce::ComboBox::Listener
{
public:
    ClickPanel (KorrimAudioProcessor& processor, MachineDataObject& globals, bool editable);
    ~ClickPanel() override;

    void resized() override;
    void timerCallback() override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;

    const bool editable;
    std::unique_ptr<LabeledOnOffButton> active;
    LabeledComboBox numerator, denominator, preroll;
    std::unique_ptr<VerticalSlider> volume;
};

/** "SEQUENCER CONFIG": quantized live recording and kit reload on pattern change; display only
    unless made editable, as the click page. */
class SequencerConfigPanel : public zandorix::Panel,
                             public juce::Button::Listener,
                             public MachineDataObject::Listener<int, MachineDataObject>
{
public:
    SequencerConfigPanel (KorrimAudioProcessor& processor, MachineDataObject& globals, bool editable);
    ~SequencerConfigPanel() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;

    const bool editable;
    std::unique_ptr<LabeledOnOffButton> quantize, kitReload;
};
} // namespace Korrim
