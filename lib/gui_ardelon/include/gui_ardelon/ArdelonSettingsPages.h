#pragma once
// The editor's settings pages: INFO, OPTIONS, MIDI SYNC, MIDI PORT CONFIG, MIDI CHANNELS and the
// control-input page of each port. Labels, choice lists and ranges come from the settings rows of the
// parameter table; every value is the device's, edited through the settings object.

#include "gui_ardelon/ArdelonCVGraphs.h"
#include "gui_ardelon/ArdelonKnobs.h"
#include "gui_ardelon/IncDecSlideLabel.h"

#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"

#include "machine_data/MachineDataListener.h"
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

#include <memory>
#include <vector>

namespace Ardelon
{
class Parameter;

/** The shared form of a settings row: a label with the row's long name and its control. */
namespace SettingRows
{
constexpr int choiceIdOffset = 1000;
constexpr int minimumRowHeight = 28;
constexpr int rowGap = 10;

/** The row of a settings identifier in the parameter table; nullptr when the object has none. */
const Parameter* rowOf (const MachineDataObject& settings, const juce::Identifier& id);
/** One item per value from the row's minimum to its maximum with a text (at most 20 bytes), id
    value + 1000, the default shown. */
void fillChoices (juce::ComboBox& box, const Parameter& row);
/** A switch in the house form: hue 9, opaque, on a dark background, its initial state the default. */
void setUpSwitch (LabeledOnOffButton& button, const juce::String& name, bool initiallyOn);
/** Cuts a row from the top of the area: min(rest, max(28, preferred height)) high, the control the
    right min(w, 140) inset by 2, or its preferred size centred in the right min(w, w0); the label the
    rest. A gap of min(rest, 10) follows. */
void layOutRow (juce::Rectangle<int>& area, juce::Component& label, juce::Component& control, juce::Point<int> preferred = {});
/** Removes min(rest, gap) from the top. */
void cutGap (juce::Rectangle<int>& area, int gap);
/** A full-width strip min(rest, height) high from the top. */
void layOutStrip (juce::Rectangle<int>& area, juce::Component& c, int height);
} // namespace SettingRows

/** A page on the settings object: the panel, its data listener and its rows. */
class SettingsPage : public zandorix::Panel, public MachineDataObject::Listener<int, MachineDataObject>
{
public:
    SettingsPage (ArdelonAudioProcessor& processor, MachineDataObject& settings);

protected:
    struct ChoiceRow
    {
        juce::Identifier id;
        SmallLabel label;
        juce::ComboBox box;
    };
    struct SwitchRow
    {
        juce::Identifier id;
        LabeledOnOffButton button;
    };

    ChoiceRow& addChoiceRow (const juce::Identifier& id, juce::ComboBox::Listener* listener);
    SwitchRow& addSwitchRow (const juce::Identifier& id, const juce::String& buttonName, juce::Button::Listener* listener);
    /** Shows a device value on a choice or switch row of the identifier; false when none has it. */
    bool showOnRows (const juce::Identifier& id, int value);
    /** Writes the value of a choice or switch row whose control this is; false when none is. */
    bool writeFromRows (juce::Component* control);

    ArdelonAudioProcessor& processor;
    MachineDataObject& settings;
    std::vector<std::unique_ptr<ChoiceRow>> choices;
    std::vector<std::unique_ptr<SwitchRow>> switches;
};

class ArdelonInfoPanel : public SettingsPage
{
public:
    static constexpr const char* infoText = "These are global machine settings. Stored neither in the Preset nor in the plugin.";

    ArdelonInfoPanel (ArdelonAudioProcessor& processor, MachineDataObject& settings);
    void resized() override;

    SmallLabel text;
};

class ArdelonOptionsPanel : public SettingsPage,
                            public juce::Button::Listener,
                            public IncDecSlideLabel::Listener,
                            public juce::ComboBox::Listener
{
public:
    ArdelonOptionsPanel (ArdelonAudioProcessor& processor, MachineDataObject& settings);
    ~ArdelonOptionsPanel() override;

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void buttonClicked (juce::Button*) override;
    void valueChanged (IncDecSlideLabel&) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void resized() override;

    SmallLabel tempoLabel, hostTempo { "Using BPM from Host" };
    IncDecSlideLabel tempo;
    SwitchRow* activeAtStart = nullptr;
    ChoiceRow *analogIo = nullptr, *knobMode = nullptr;
    /** The processor runs in the standalone program (its host wrapper): the tempo is typed here. */
    bool standalone = false;

private:
    int tempoStep = 120;
};

class ArdelonMidiSyncPanel : public SettingsPage, public juce::Button::Listener
{
public:
    ArdelonMidiSyncPanel (ArdelonAudioProcessor& processor, MachineDataObject& settings);
    ~ArdelonMidiSyncPanel() override;

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void buttonClicked (juce::Button*) override;
    void resized() override;

    LabeledOnOffButton& getButton (int index) { return switches[(size_t) index]->button; }
};

class ArdelonMidiPortConfigPanel : public SettingsPage, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    ArdelonMidiPortConfigPanel (ArdelonAudioProcessor& processor, MachineDataObject& settings);
    ~ArdelonMidiPortConfigPanel() override;

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void resized() override;

    ChoiceRow& getRow (int index) { return *choices[(size_t) index]; }
    LabeledOnOffButton& getParameterInputButton() { return switches[0]->button; }
};

class ArdelonMidiChannelPanel : public SettingsPage, public juce::ComboBox::Listener
{
public:
    ArdelonMidiChannelPanel (ArdelonAudioProcessor& processor, MachineDataObject& settings);
    ~ArdelonMidiChannelPanel() override;

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void resized() override;

    juce::ComboBox& getBox() { return choices[0]->box; }
    SmallLabel& getLabel() { return choices[0]->label; }
};
/** A control input's page: its mode, and per mode the CV zero and max levels with their graph, the
    pedal graph, or the footswitch lamp and destination. */
class ArdelonControlInputConfigPanel : public SettingsPage,
                                       public juce::ComboBox::Listener,
                                       public juce::Slider::Listener,
                                       public juce::Timer,
                                       public IncDecSlideLabel::Listener
{
public:
    enum Mode
    {
        modeOff = 0,
        modeCv = 1,
        modeExpression = 2,
        modeFootswitch = 3
    };
    static constexpr double levelLimit = 5.5;

    /** port 0 is A, 1 is B. */
    ArdelonControlInputConfigPanel (ArdelonAudioProcessor& processor, MachineDataObject& settings, int port);
    ~ArdelonControlInputConfigPanel() override;

    int getMode() const { return modeRow->box.getSelectedId() - SettingRows::choiceIdOffset; }

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override {}
    void valueChanged (IncDecSlideLabel&) override;
    void timerCallback() override;
    void resized() override;

    const int port;
    ChoiceRow* modeRow = nullptr;
    ChoiceRow* destinationRow = nullptr;
    SmallLabel cvZeroLabel, cvMaxLabel, pressedLabel { "Footswitch Pressed" };
    IncDecSlideLabel cvZero, cvMax;
    CVGraphValueLinearZeroMax zeroMaxGraph;
    CVGraphValueLinear pedalGraph;
    Led lamp;

private:
    void updateZeroMaxGraph();

    juce::Identifier zeroId, maxId;
    double levelScale = 1000.0;
    bool lastPressed = false;
};
} // namespace Ardelon
