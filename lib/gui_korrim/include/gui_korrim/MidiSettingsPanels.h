#pragma once

#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "machine_data/MachineDataListener.h"

#include <array>
#include <memory>
#include <vector>

namespace Korrim
{
class KorrimAudioProcessor;

/** The tooltip of the global settings pages' controls: the instrument takes no global settings from
    the editor, so they show its values and take no clicks. */
extern const char* const globalsDisplayOnlyTooltip;

/** A label and its combo box on one row of a settings page. */
struct LabeledComboBox
{
    LabeledComboBox (const juce::String& text, const juce::StringArray& items);

    /** Adds both as visible children, made display only. */
    void addTo (juce::Component& parent);
    /** Selects the item of that id without notification, or no item when there is none. */
    void show (int itemId);
    /** The combo box cell is the rightmost min(width, cellWidth) pixels, the box that cell less 2. */
    void layOut (juce::Rectangle<int> row, int cellWidth);
    void setVisible (bool visible);

    std::unique_ptr<SmallLabel> label;
    std::unique_ptr<juce::ComboBox> box;
};

/** "MIDI SYNC": clock, transport and program change, receive and send. Display only. */
class MidiSyncPanel : public zandorix::Panel, public juce::Button::Listener, public MachineDataObject::Listener<int, MachineDataObject>
{
public:
    MidiSyncPanel (KorrimAudioProcessor& processor, MachineDataObject& globals);
    ~MidiSyncPanel() override;

    void setParameterIds (const juce::Identifier& clockIn, const juce::Identifier& clockOut, const juce::Identifier& transportIn,
                          const juce::Identifier& transportOut, const juce::Identifier& programChangeIn,
                          const juce::Identifier& programChangeOut);

    void resized() override;
    void buttonClicked (juce::Button*) override {}
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;

    std::array<std::unique_ptr<LabeledOnOffButton>, 6> toggles;
    std::array<juce::Identifier, 6> parameterIds;
};

/** "MIDI PORT CONFIG": port functions, filters, output destinations and note and parameter input.
    Display only. */
class MidiPortConfigPanel : public zandorix::Panel, public MachineDataObject::Listener<int, MachineDataObject>
{
public:
    static constexpr int numIds = 15;
    /** The identifiers its host passes, in the order setParameterIds takes them (two are unbound). */
    static std::array<juce::Identifier, numIds> hostParameterIds();

    MidiPortConfigPanel (KorrimAudioProcessor& processor, MachineDataObject& globals);

    void setParameterIds (const std::array<juce::Identifier, numIds>& ids);

    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;

    std::unique_ptr<LabeledOnOffButton> turboSpeed;
    LabeledComboBox outPort, thruPort, inputFrom, outputTo, outputChannel, paramOutput, encoderDestination, muteDestination;
    std::unique_ptr<LabeledOnOffButton> receiveNotes, receiveParams, liveRecOnTrackChannel;
    LabeledComboBox keyboardDestination, padDestination, pressureDestination;
    std::array<juce::Identifier, numIds> parameterIds;

private:
    /** The control of the identifier at a position of the table, a combo box or a toggle. */
    LabeledComboBox* comboAt (int position);
    juce::Button* toggleAt (int position);
};

/** "MIDI CHANNELS": the channel of each track, the effects track, the performance macros, the auto
    channel and program change in and out. Display only. */
class MidiChannelsPanel : public zandorix::Panel, public MachineDataObject::Listener<int, MachineDataObject>
{
public:
    static constexpr int numRows = 17;
    static const std::array<juce::Identifier, numRows>& rowIds();

    MidiChannelsPanel (KorrimAudioProcessor& processor, MachineDataObject& globals);

    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;

    /** The 17 rows in order: tracks 1 to 12, effects track, performance, auto, program change in, out. */
    std::vector<LabeledComboBox*> rowsInOrder();

    LabeledComboBox perfChannel, autoChannel, programChangeInChannel, programChangeOutChannel;
    std::vector<std::unique_ptr<LabeledComboBox>> trackChannels; // 12 tracks and the effects track
};
} // namespace Korrim
