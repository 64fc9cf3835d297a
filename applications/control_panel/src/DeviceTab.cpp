#include "control_panel/DeviceTab.h"

#include "control_panel/DurnavelHardwareManager.h"
#include "gui_machine/HouseFonts.h"

#include <mutex>

namespace
{
// A simple instrument outline for either background.
juce::String illustrationSvg (bool light)
{
    const char* stroke = light ? "#2b2b2b" : "#a0a0a0";
    return juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 400 160\">"
                         "<rect x=\"10\" y=\"30\" width=\"380\" height=\"100\" rx=\"8\" fill=\"none\" stroke-width=\"3\" stroke=\"") +
           stroke + "\"/><rect x=\"30\" y=\"50\" width=\"120\" height=\"30\" fill=\"none\" stroke-width=\"2\" stroke=\"" + stroke +
           "\"/><circle cx=\"250\" cy=\"80\" r=\"18\" fill=\"none\" stroke-width=\"2\" stroke=\"" + stroke +
           "\"/><circle cx=\"320\" cy=\"80\" r=\"18\" fill=\"none\" stroke-width=\"2\" stroke=\"" + stroke + "\"/></svg>";
}
} // namespace

DeviceTab::DeviceTab (DriverSettings& driverSettings) : manager (&driverSettings, this)
{
    channelConfigTab = std::make_unique<ChannelConfigTab>();
    addAndMakeVisible (*channelConfigTab);
    makeIllustration (false);
    disconnectedLabel.setText ("This device is currently disconnected from the system.\nPlease connect the USB cable and enable Tandemlink "
                               "Mode on the device.\n\nPress Forget button to remove this device entry.",
                               juce::dontSendNotification);
    disconnectedLabel.setFont (juce::Font (getHouseTypeface ("Grotesk Text 55")).withHeight (22.0f));
    disconnectedLabel.setJustificationType (juce::Justification::centred);
    disconnectedLabel.setEditable (false);
    disconnectedLabel.setBorderSize (juce::BorderSize<int> (0));
    addAndMakeVisible (disconnectedLabel);
    disconnectedLabel.setVisible (false);
    manager.addListener (this);
    noDeviceLabel.setJustificationType (juce::Justification::centred);
    noDeviceLabel.setFont (juce::Font (getHouseTypeface ("Grotesk Text 65")).withHeight (12.0f));
    noDeviceLabel.setText ("No Zandorix Tandemlink device is currently connected. Connect the USB cable and ensure your device is in "
                           "Tandemlink Mode.",
                           juce::dontSendNotification);
    addAndMakeVisible (noDeviceLabel);
    devicesChanged();
}

DeviceTab::~DeviceTab()
{
    manager.removeListener (this);
    cancelPendingUpdate();
    // The devices outlive this tab only inside the manager; none may call it while it goes.
    for (auto uid : manager.hardwareManager->getDeviceUids())
        if (auto device = manager.hardwareManager->getDevice (uid))
            device->removeListener (this);
    channelConfigTab.reset();
    illustration.reset();
}

void DeviceTab::makeIllustration (bool light)
{
    if (illustration != nullptr)
        removeChildComponent (illustration.get());
    const auto svg = illustrationSvg (light).toStdString();
    illustration = std::make_unique<SvgIcon> (svg.data(), svg.size());
    lightIllustration = light;
    addAndMakeVisible (*illustration);
}

void DeviceTab::devicesChanged()
{
    std::shared_ptr<TandemlinkDevice> selected;
    {
        auto& hw = *manager.hardwareManager;
        std::lock_guard<std::recursive_mutex> guard (hw.lock);
        selected = hw.getDeviceAt (hw.selectedIndex);
    }
    disconnectedLabel.setVisible (selected != nullptr && !selected->isOpen());
    auto previous = shownDevice.lock();
    if (previous == nullptr || (selected != nullptr && selected != previous))
    {
        shownDevice = selected;
        channelConfigTab->setDevice (selected);
        channelConfigTab->update();
    }
    else
    {
        channelConfigTab->inputList.refresh();
        channelConfigTab->outputList.refresh();
        channelConfigTab->bandwidth.update();
    }
    repaint();
    resized();
}

void DeviceTab::deviceChanged() { triggerAsyncUpdate(); }

void DeviceTab::handleAsyncUpdate()
{
    if (channelConfigTab == nullptr)
        return;
    channelConfigTab->inputList.refresh();
    channelConfigTab->outputList.refresh();
    channelConfigTab->bandwidth.update();
    resized();
}

void DeviceTab::lookAndFeelChanged()
{
    const auto colour = findColour (0x2000100, false);
    makeIllustration (colour.getFloatBlue() >= 0.5f);
    resized();
}

void DeviceTab::resized()
{
    const int w = getWidth(), h = getHeight();
    disconnectedLabel.setBounds (0, 0, w, h);
    if (channelConfigTab != nullptr)
        channelConfigTab->setBounds (0, 0, w, h);
    if (illustration != nullptr)
        illustration->setBounds ({});
    if (!manager.hardwareManager->getDeviceUids().isEmpty())
    {
        noDeviceLabel.setBounds ({});
        return;
    }
    if (illustration != nullptr)
        illustration->setBounds (100, 40, std::max (0, w - 200), std::max (0, h - 80));
    noDeviceLabel.setBounds (0, h - std::min (h, 100), w, std::min (h, 100));
    if (channelConfigTab != nullptr)
        channelConfigTab->setBounds ({});
}
