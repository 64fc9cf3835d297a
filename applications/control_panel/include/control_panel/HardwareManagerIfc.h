// The control panel's single source of attached instruments: the connected and the invalid devices,
// one selection, and the listeners told of changes.
#pragma once

#include "control_panel/TandemlinkDevice.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <vector>

class HardwareManagerIfc
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void devicesChanged() = 0;
        virtual void invalidDeviceAttached() = 0;
    };

    virtual ~HardwareManagerIfc();
    virtual void start() {}
    virtual void stop() {}

    std::shared_ptr<TandemlinkDevice> getDevice (uint64_t uid);
    bool selectDevice (uint64_t uid);
    uint64_t getSelectedDeviceUid();
    std::shared_ptr<TandemlinkDevice> getSelectedDevice();
    std::shared_ptr<TandemlinkDevice> getDeviceAt (int index);
    juce::Array<juce::uint64> getDeviceUids();
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Every listener, last to first; a listener may remove itself (or others) meanwhile.
    void sendDevicesChanged();
    void sendInvalidDeviceAttached();

    std::recursive_mutex lock;
    int selectedIndex = 0;
    std::vector<std::shared_ptr<TandemlinkDevice>> connectedDevices;
    std::vector<std::shared_ptr<TandemlinkDevice>> invalidDevices;

protected:
    juce::Array<Listener*> listeners;
};
