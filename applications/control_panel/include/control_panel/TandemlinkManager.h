// The control panel's entry to the attached instruments: owns the hardware manager and passes its
// events on to the window components.
#pragma once

#include "control_panel/HardwareManagerIfc.h"

#include <memory>

class DriverSettings;

class TandemlinkManager : public HardwareManagerIfc::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void devicesChanged() = 0;
        virtual void invalidDeviceAttached() {}
    };

    TandemlinkManager (DriverSettings* driverSettings, TandemlinkDevice::Listener* deviceListener);
    ~TandemlinkManager() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    void devicesChanged() override;
    void invalidDeviceAttached() override;
    bool selectFirstAvailableDevice();

    std::unique_ptr<HardwareManagerIfc> hardwareManager;

private:
    juce::Array<Listener*> listeners;
};
