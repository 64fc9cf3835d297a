/*
 * Declares the nested parts of an audio settings page that works directly on a shared
 * juce::AudioDeviceManager. The outer component owns the driver type box, the MIDI input list and
 * one settings panel; the panel in turn owns the device, rate and buffer controls and two channel
 * lists. Limits travel downwards as values, copied into an AudioDeviceSetupDetails, while the
 * manager itself is passed by reference or pointer and must outlive the components. Changes come
 * back through change listener callbacks.
 */
#pragma once
// The audio and MIDI device selector of the standalone settings dialog: driver type, devices,
// channels, sample rate, buffer size (up to a limit) and MIDI inputs, each control under a label
// row of its own, errors in a red line below the panel. Outside the shell's namespace: its log
// lines name these classes as they stand.

#include "gui_machine/ActionButton.h"
#include "gui_machine/Labels.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Shows the manager's input level, polled by a timer instead of pushed from the audio thread.
class SimpleDeviceManagerInputLevelMeter : public juce::Component, private juce::Timer
{
public:
    explicit SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager&);
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    // Reference counted, so the meter object stays alive while held here. The manager measures
    // levels only while somebody holds such a reference.
    juce::AudioDeviceManager::LevelMeter::Ptr levelGetter;
    // The timer and paint both run on the message thread, so this needs no lock.
    double level = 0.0;
};

// The settings that panel and channel lists share. Both keep a const copy, so changing the
// original later has no effect on components already built.
struct AudioDeviceSetupDetails
{
    // Not owned. It starts as null and has to be set before the details are handed on.
    juce::AudioDeviceManager* manager = nullptr;
    int minNumInputChannels = 0, maxNumInputChannels = 0;
    int minNumOutputChannels = 0, maxNumOutputChannels = 0;
    // When true, a row of a channel list stands for two channels, named by pairName, instead of
    // one.
    bool useStereoPairs = true;
    int maxBufferSize = 512;
};

// The controls for a single device type. The type is bound by reference for the panel's whole
// life, so showing another type takes another panel.
class AudioDeviceSettingsPanel : public juce::Component, private juce::ChangeListener
{
public:
    AudioDeviceSettingsPanel (juce::AudioIODeviceType& type, const AudioDeviceSetupDetails& setup, bool hideAdvancedOptionsWithButton);
    // Defined out of line because ChannelSelectorListBox is still incomplete here and the
    // unique_ptr members need the full class to delete it. Change broadcasters keep plain pointers
    // to their listeners, so registrations must be undone by the time this ends.
    ~AudioDeviceSettingsPanel() override;

    void resized() override;
    // The four flags are positional, in the order output, input, rate, size; swapping two of them
    // compiles without a warning.
    void updateConfig (bool updateOutputDevice, bool updateInputDevice, bool updateSampleRate, bool updateBufferSize);
    void updateAllControls();

    /** Buffer size item text: "256 samples (5.3 ms)". */
    static juce::String bufferSizeText (int size, double rate);

    class ChannelSelectorListBox;

    // These getters hand out the controls without ownership and return null while a control does
    // not exist, so test the result. A pointer must not be kept beyond the control's life.
    juce::ComboBox* getOutputDeviceBox() const { return outputDeviceDropDown.get(); }
    juce::ComboBox* getInputDeviceBox() const { return inputDeviceDropDown.get(); }
    juce::ComboBox* getSampleRateBox() const { return sampleRateDropDown.get(); }
    juce::ComboBox* getBufferSizeBox() const { return bufferSizeDropDown.get(); }
    SmallLabel* getOutputDeviceLabel() const { return outputDeviceLabel.get(); }
    ChannelSelectorListBox* getOutputChannelList() const { return outputChanList.get(); }
    ChannelSelectorListBox* getInputChannelList() const { return inputChanList.get(); }
    SmallLabel& getErrorLabel() { return errorLabel; }

private:
    // Change messages arrive asynchronously on the message thread, and several changes may be
    // merged into one call, so the state has to be read afresh from its source.
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateOutputsComboBox();
    void updateInputsComboBox();
    void updateControlPanelButton();
    void updateResetButton();
    void updateSampleRateComboBox (juce::AudioIODevice*);
    void updateBufferSizeComboBox (juce::AudioIODevice*);
    void showCorrectDeviceName (juce::ComboBox*, bool isInput);
    void addNamesToDeviceBox (juce::ComboBox&, bool isInputs);
    int getLowestY() const;
    void showDeviceControlPanel();
    void resetDevice();

    // Not owned; it must outlive the panel.
    juce::AudioIODeviceType& type;
    const AudioDeviceSetupDetails setup;

    std::unique_ptr<juce::ComboBox> outputDeviceDropDown, inputDeviceDropDown, sampleRateDropDown, bufferSizeDropDown;
    std::unique_ptr<SmallLabel> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel, inputChanLabel, outputChanLabel;
    std::unique_ptr<ActionButton> testButton;
    std::unique_ptr<juce::Component> inputLevelMeter;
    std::unique_ptr<ActionButton> showUIButton, resetDeviceButton;
    std::unique_ptr<juce::TextButton> showAdvancedSettingsButton;
    std::unique_ptr<ChannelSelectorListBox> inputChanList, outputChanList;
    SmallLabel errorLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
};

// A list that is its own model, so rows and their data share one lifetime. The model base is
// private, which keeps outside code from attaching it to another list.
class AudioDeviceSettingsPanel::ChannelSelectorListBox : public juce::ListBox, private juce::ListBoxModel
{
public:
    enum BoxType
    {
        audioInputType,
        audioOutputType
    };

    ChannelSelectorListBox (const AudioDeviceSetupDetails& setup, BoxType type, const juce::String& noItemsMessage);

    void refresh();
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;
    void paintOverChildren (juce::Graphics&) override;
    int getBestHeight (int maxHeight);

    /** Toggles a channel (or stereo pair) within the allowed counts and applies the setup; true when
        something was applied. */
    bool flipEnablement (int row);

    const juce::StringArray& getItems() const { return items; }
    const juce::String& getNoItemsMessage() const { return noItemsMessage; }

    /** "Out 1 + 2" from "Out 1" and "Out 2": the second name without what both start with. */
    static juce::String pairName (const juce::String& first, const juce::String& second);

private:
    bool isRowEnabled (int row) const;
    // Static and therefore independent of the list's state; the mask is taken by reference, so a
    // change lands in the caller's object.
    static bool flipBit (juce::BigInteger& chans, int index, int minNumber, int maxNumber);

    const AudioDeviceSetupDetails setup;
    // Fixed at construction: one list serves either inputs or outputs, which is why the panel
    // holds two.
    const BoxType type;
    const juce::String noItemsMessage;
    juce::StringArray items;
};

class ZandorixAudioDeviceSelectorComponent : public juce::Component, private juce::ChangeListener, private juce::Timer
{
public:
    static constexpr int itemHeight = 24;

    // Inputs come before outputs and a minimum before its maximum. With this many neighbouring
    // ints and bools, the compiler will not notice swapped arguments.
    ZandorixAudioDeviceSelectorComponent (juce::AudioDeviceManager& deviceManager, int minAudioInputChannels, int maxAudioInputChannels,
                                          int minAudioOutputChannels, int maxAudioOutputChannels, bool showMidiInputOptions,
                                          bool showMidiOutputSelector, bool showChannelsAsStereoPairs, bool hideAdvancedOptionsWithButton,
                                          int maxBufferSize);
    // Out of line for the same reason as the panel's: the MIDI list class is only declared at this
    // point.
    ~ZandorixAudioDeviceSelectorComponent() override;

    void resized() override;
    void updateAllControls();
    void timerCallback() override;

    int getItemHeight() const { return itemHeight; }

    class MidiInputSelectorComponentListBox;

    // May return null, so callers have to test it.
    AudioDeviceSettingsPanel* getSettingsPanel() const { return audioDeviceSettingsComp.get(); }
    // Dereferences the pointer without a test; call it only once the list has been created.
    MidiInputSelectorComponentListBox& getMidiInputsList() { return *midiInputsList; }
    juce::ComboBox& getDeviceTypeBox() { return deviceTypeDropDown; }
    SmallLabel& getDeviceTypeLabel() { return deviceTypeDropDownLabel; }
    SmallLabel& getMidiInputsLabel() { return midiInputsLabel; }

    juce::AudioDeviceManager& deviceManager;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateDeviceType();

    juce::ComboBox deviceTypeDropDown;
    SmallLabel deviceTypeDropDownLabel { "Driver type" };
    std::unique_ptr<AudioDeviceSettingsPanel> audioDeviceSettingsComp;
    juce::String audioDeviceSettingsCompType;
    // Declared outputs first, unlike the constructor's parameters. Members are initialised in
    // declaration order, whatever order an initialiser list uses.
    const int minOutputChannels, maxOutputChannels, minInputChannels, maxInputChannels;
    const bool showChannelsAsStereoPairs = true;
    const bool hideAdvancedOptionsWithButton = false;
    const int maxBufferSize;
    std::unique_ptr<MidiInputSelectorComponentListBox> midiInputsList;
    SmallLabel midiInputsLabel { "Active MIDI inputs" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZandorixAudioDeviceSelectorComponent)
};

// A list of MIDI inputs, its own model like the channel list, but switching devices on the manager
// directly instead of going through AudioDeviceSetupDetails.
class ZandorixAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox : public juce::ListBox, private juce::ListBoxModel
{
public:
    MidiInputSelectorComponentListBox (juce::AudioDeviceManager&, const juce::String& noItemsMessage);

    void updateDevices();
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;
    void paintOverChildren (juce::Graphics&) override;
    int getBestHeight (int preferredHeight);

    /** Turns the MIDI input of a row on or off. */
    void flipEnablement (int row);
    const juce::String& getNoItemsMessage() const { return noItemsMessage; }

private:
    juce::AudioDeviceManager& deviceManager;
    const juce::String noItemsMessage;
    // The devices behind the rows. A row number is just an index into this array, so it may mean
    // another device after the array is refreshed. Each element has a name and an identifier; the
    // identifier tells apart devices with equal names.
    juce::Array<juce::MidiDeviceInfo> items;
};

/** The low 64 channels of a mask as a signed 64-bit value (channel 63 gives the sign). */
juce::int64 channelMaskAsSigned64 (const juce::BigInteger& mask);

/** Draws an empty list's text in grey at height 13, centred in the list's upper half. */
void drawEmptyListText (juce::Graphics&, const juce::ListBox&, const juce::String& text);
