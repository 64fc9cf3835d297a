#pragma once

#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>

class CommonAudioProcessor;
class TandemlinkDeviceList;

/** The header's combo box that pairs the plug-in with one of the attached instruments, or turns
    automatic pairing on and off, or unpairs. */
class YetAnotherDeviceSelector : public juce::Component, public SafeChangeListener, public juce::ComboBox::Listener
{
public:
    static constexpr int autoSelectId = 1001;
    static constexpr int unpairId = 1002;

    class AutoSelectOption : public juce::PopupMenu::CustomComponent
    {
    public:
        explicit AutoSelectOption (CommonAudioProcessor& processor);
        void getIdealSize (int& width, int& height) override;
        void paint (juce::Graphics&) override;

    private:
        CommonAudioProcessor& processor;
    };

    class UnpairOption : public juce::PopupMenu::CustomComponent
    {
    public:
        UnpairOption();
        void getIdealSize (int& width, int& height) override;
        void paint (juce::Graphics&) override;
    };

    explicit YetAnotherDeviceSelector (CommonAudioProcessor& processor);
    ~YetAnotherDeviceSelector() override;

    void sourceUpdated (SafeChangeBroadcaster&) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void resized() override;

    /** Rebuilds the items for the current settings and device list. */
    void rebuild();

    const std::map<int, uint64_t>& getItemMap() const noexcept { return itemMap; }

    juce::ComboBox combo;

private:
    CommonAudioProcessor& processor;
    std::shared_ptr<TandemlinkDeviceList> deviceList;
    std::map<int, uint64_t> itemMap;
};
