#pragma once
// The strip above the preset sections: the current preset slot and name with load, save, clear and
// rename, the effect's on switch, the plug-in's input gain and channel processing mode, and the input
// and output level meters.

#include "gui_machine/ActionButton.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/PlainLevelMeter.h"

#include "ardelon_model/ArdelonDataObjects.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Ardelon
{
class ArdelonAudioProcessor;

class PresetNamePanel : public zandorix::Panel,
                        public MachineDataObject::Listener<juce::String, MachineDataObject>,
                        public MachineDataObject::Listener<int, Ardelon::Settings>,
                        public juce::Label::Listener,
                        public juce::Button::Listener,
                        public juce::ComboBox::Listener,
                        public BaseKnob::Listener,
                        public SafeChangeListener
{
public:
    using NameListener = MachineDataObject::Listener<juce::String, MachineDataObject>;
    using SettingsListener = MachineDataObject::Listener<int, Ardelon::Settings>;

    /** The id of the box's one shown item; slot i is the choice 100 + i. */
    static constexpr int currentItemId = 99;
    static constexpr int firstSlotId = 100;
    static constexpr int numSlots = 128;
    /** The instrument's name field. */
    static constexpr int maxNameLength = 32;

    PresetNamePanel (ArdelonAudioProcessor& processor, MachineDataObject& presetObject);
    ~PresetNamePanel() override;

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, juce::String text) override;
    void onDataChanged (Ardelon::Settings*, const juce::Identifier& id, int value) override;
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;
    void setHue (int newHue) override;
    void lookAndFeelChanged() override;

    void updatePresetList();
    /** The save menu as "Save ..." shows it (for the current slot, names as the list has them). */
    juce::PopupMenu buildSaveMenu();
    void showSaveMenu();

    /** The meter tooltips. */
    static juce::String inputMeterTooltip (const juce::String& channelName);
    static juce::String outputMeterTooltip (const juce::String& channelName);

    SmallLabel presetHeading { "PRESET" };
    juce::ComboBox presetList;
    juce::Label nameEditor;
    ActionButton saveButton { "Save ...", "Click on this button to save your preset." };
    ActionButton clearButton { "Clear", "Click on this button to reset the preset." };
    ActionButton renameButton { "Rename" };
    ActionButton activeButton { "Active" };
    SmallLabel inputHeading { "Input" };
    DuodirectionalKnob inputGain { "Input" };
    juce::ComboBox processingMode;
    SmallLabel outputHeading { "Output" };
    std::shared_ptr<PlainHorizontalLevelMeter> inputLeft, inputRight, outputLeft, outputRight;
    /** The box's text when "Rename" was pressed. */
    juce::String textBeforeRename;

private:
    std::shared_ptr<PlainHorizontalLevelMeter> makeMeter (int side, int channel, const juce::String& tooltip);
    void addSlotBank (juce::PopupMenu& menu, int firstSlot, int endSlot, const std::vector<juce::String>& names, int tickedSlot) const;
    std::vector<juce::String> copyNames() const;
    int currentSlot() const;
    void applyColours();
    static void resetPeaks (PlainLevelMeter& a, PlainLevelMeter& b);

    ArdelonAudioProcessor& processor;
    MachineDataObject& preset;
    const juce::Identifier nameId, slotId;
};
} // namespace Ardelon
