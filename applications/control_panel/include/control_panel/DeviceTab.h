#pragma once
// The middle of the main window: the selected instrument's channel page, a notice when it is
// disconnected, or a picture with a hint when no instrument is attached.
#include "control_panel/ChannelConfig.h"
#include "control_panel/TandemlinkManager.h"
#include "gui_machine/Icons.h"
#include "gui_machine/Labels.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class DriverSettings;

class DeviceTab : public juce::Component, public TandemlinkManager::Listener, public TandemlinkDevice::Listener, public juce::AsyncUpdater
{
public:
    explicit DeviceTab (DriverSettings& driverSettings);
    ~DeviceTab() override;

    void devicesChanged() override;
    void deviceChanged() override;
    void handleAsyncUpdate() override;
    void lookAndFeelChanged() override;
    void resized() override;

    bool showsLightIllustration() const { return lightIllustration; }

    std::weak_ptr<TandemlinkDevice> shownDevice;
    TandemlinkManager manager;
    juce::Label disconnectedLabel { "new label" };
    std::unique_ptr<ChannelConfigTab> channelConfigTab;
    std::unique_ptr<juce::Component> illustration;
    SmallLabel noDeviceLabel;

private:
    void makeIllustration (bool light);
    bool lightIllustration = false;
};
