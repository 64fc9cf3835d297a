#pragma once
// The device picker of the main window: the selected instrument with its status, model and OS, a
// menu of every connected instrument, renaming, and making one the model's ASIO default.
#include "control_panel/TandemlinkManager.h"
#include "gui_machine/ActionButton.h"
#include "gui_machine/FontButton.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

struct DeviceEntryData
{
    uint64_t uid = 0;
    std::string name = "-";
    uint32_t productId = 0;
    std::string osName = "N/A";
    bool isOpen = false;
    bool isSystemAudioDevice = false;
};

/** Drops every byte of 0x80 or above; refuses the whole insertion when the name would reach 32
    characters. */
class DeviceNameInputFilter : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;
    /** The same rule on a plain count (the editor's current length). */
    static juce::String filter (int currentLength, const juce::String& newInput);
};

class DeviceCombo : public juce::Component,
                    public juce::SettableTooltipClient,
                    public juce::Button::Listener,
                    public juce::Timer,
                    public TandemlinkManager::Listener,
                    public TandemlinkDevice::Listener
{
public:
    class DeviceEntry : public juce::Component, public juce::Label::Listener, public juce::SettableTooltipClient
    {
    public:
        explicit DeviceEntry (DeviceCombo& owner);
        ~DeviceEntry() override;
        void setEntry (const DeviceEntryData& row);
        void resized() override;
        void paint (juce::Graphics&) override;
        void labelTextChanged (juce::Label*) override;
        void editorShown (juce::Label*, juce::TextEditor&) override;
        void editorHidden (juce::Label*, juce::TextEditor&) override;

        DeviceEntryData data;
        juce::Label nameLabel;

    private:
        DeviceCombo& owner;
    };

    class DeviceMenuItem : public juce::PopupMenu::CustomComponent, public juce::SettableTooltipClient
    {
    public:
        DeviceMenuItem (const DeviceEntryData& row, bool isSelected);
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void getIdealSize (int& width, int& height) override;

        DeviceEntryData data;
        bool isSelected;
        bool isHighlighted = false;
    };

    static constexpr int refreshMilliseconds = 3000;

    DeviceCombo (TandemlinkManager& manager, uint64_t commandLineUid);
    ~DeviceCombo() override;

    void refresh();
    void rebuildEntries();
    // The system audio device was written: rows of that model may have changed.
    void systemAudioDeviceSet();
    bool compareDevices (uint64_t a, uint64_t b);
    static uint64_t readSystemAudioDeviceUid (uint32_t productId);
    void ensureSelection (bool initial);
    void updateSelectedEntry();
    bool isSelectedDeviceSystemAudioDevice();
    void showMenu();
    /** What the menu does when it closes with a result (0 dismissed). */
    void menuClosed (int result);

    void buttonClicked (juce::Button*) override;
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void devicesChanged() override;
    void invalidDeviceAttached() override;
    void deviceChanged() override;

    TandemlinkManager& manager;
    uint64_t commandLineUid;
    std::vector<DeviceEntryData> entries;
    int selectedIndex = 0;
    bool menuShown = false;
    ActionButton renameButton { "Rename" };
    ActionButton asioDefaultButton { "ASIO default" };
    DeviceEntry entry;
    FontButton menuButton;
    juce::PopupMenu menu;

private:
    std::vector<std::weak_ptr<TandemlinkDevice>> registeredDevices;
    juce::WeakReference<DeviceCombo>::Master masterReference;
    friend class juce::WeakReference<DeviceCombo>;
};
