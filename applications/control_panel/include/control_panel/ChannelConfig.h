#pragma once
// The channel configuration page of a device tab: the input and output channel lists with their
// titles, bit-depth choices, strips, level meters and on/off buttons, and the USB bandwidth panel.
#include "control_panel/MainContentComponent.h"
#include "control_panel/TandemlinkDevice.h"
#include "control_panel/UsbBandwidth.h"
#include "gui_machine/HasHue.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class AudioConfigTitle : public juce::Component, public juce::Button::Listener, public juce::SettableTooltipClient
{
public:
    AudioConfigTitle (int direction, std::weak_ptr<TandemlinkDevice> device);
    void refresh();
    void resized() override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override {}

    int direction;
    std::weak_ptr<TandemlinkDevice> device;
    juce::Label titleLabel { "new label" };
    juce::Label detailLabel;
};

namespace zandorix
{
class BitRateComponent : public juce::Component, public juce::ComboBox::Listener
{
public:
    BitRateComponent (std::weak_ptr<TandemlinkDevice> device, int direction);
    ~BitRateComponent() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void resized() override;

    std::weak_ptr<TandemlinkDevice> device;
    int direction;
    juce::ComboBox comboBox;
};

class ActiveChannelComponent : public juce::Component, public juce::Button::Listener, public HasHue
{
public:
    ActiveChannelComponent (std::weak_ptr<TandemlinkDevice> device, int direction, int channelIndex);
    ~ActiveChannelComponent() override;
    void refresh();
    void buttonClicked (juce::Button*) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    std::weak_ptr<TandemlinkDevice> device;
    int direction;
    int channelIndex;
    LabeledOnOffButton button;
};

class ChannelComponent : public juce::Component, public HasHue
{
public:
    class Meter : public juce::Component, public HasHue, public juce::SettableTooltipClient
    {
    public:
        explicit Meter (int hue);
        void paint (juce::Graphics&) override;
        float level = 0.0f;
        juce::Colour barColour;
    };

    ChannelComponent (std::weak_ptr<TandemlinkDevice> device, int direction, int channelIndex);
    void update();
    void setLevel (float linearLevel);
    void resized() override;
    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;

    std::weak_ptr<TandemlinkDevice> device;
    int direction;
    int channelIndex;
    SmallLabel nameLabel;
    SmallLabel groupLabel;
    Meter meter;
    std::unique_ptr<ActiveChannelComponent> activeButton;
    juce::Colour channelColour;
};

class ChannelListComponent : public juce::Component, public juce::Timer
{
public:
    static constexpr int levelMilliseconds = 33;

    explicit ChannelListComponent (int direction);
    ~ChannelListComponent() override;
    void setDevice (std::weak_ptr<TandemlinkDevice> device);
    void rebuild();
    void refresh();
    void timerCallback() override;
    void resized() override;
    void paint (juce::Graphics&) override;

    int direction;
    std::weak_ptr<TandemlinkDevice> device;
    std::vector<std::unique_ptr<ChannelComponent>> strips;
    std::unique_ptr<AudioConfigTitle> title;
    std::unique_ptr<BitRateComponent> bitRate;
};
} // namespace zandorix

class ChannelConfigTab : public juce::Component
{
public:
    ChannelConfigTab();
    void setDevice (std::weak_ptr<TandemlinkDevice> device);
    void update();
    void resized() override;

    std::weak_ptr<TandemlinkDevice> device;
    zandorix::ChannelListComponent inputList { 0 };
    zandorix::ChannelListComponent outputList { 1 };
    Separator separator;
    UsbBandwidth bandwidth { std::weak_ptr<TandemlinkDevice>() };
};

/** Sets a working-settings property and tells the device's listeners. */
void editDeviceSetting (TandemlinkDevice& device, const juce::Identifier& property, const juce::var& value);
