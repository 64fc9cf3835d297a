// The hardware manager over the USB driver: it runs the device detection and turns its events into
// device models and listener notifications.
#pragma once

#include "control_panel/DriverAccess.h"
#include "control_panel/HardwareManagerIfc.h"

class DriverSettings;
class DurnavelTandemlinkDevice;

class DurnavelHardwareManager : public HardwareManagerIfc
{
public:
    DurnavelHardwareManager (DriverSettings* driverSettings, TandemlinkDevice::Listener* deviceListener, int startLevelTimer);
    ~DurnavelHardwareManager() override;

    // Static because DriverApiCallback is a plain function pointer, which cannot carry an object;
    // context is the only argument that can lead back to a manager.
    static void StaticDriverApiCallback (void* context, USBDevice* device, int event);
    int onDriverApiCallback (USBDevice* device, int event);
    bool attachDevice (USBDevice* device);
    bool detachDevice (USBDevice* device);
    bool changeDeviceConfiguration (USBDevice* device);
    bool changeDeviceControls (USBDevice* device);
    int indexOfConnectedDevice (USBDevice* device);
    int indexOfInvalidDevice (USBDevice* device);
    // The weak pointer does not keep the device alive once its last owner drops it, so lock() it
    // and test the result before use.
    std::weak_ptr<TandemlinkDevice> findConnectedDevice (USBDevice* device);

private:
    static int indexIn (const std::vector<std::shared_ptr<TandemlinkDevice>>& list, USBDevice* device);

    // Raw pointers keep neither object alive, so both have to outlive their use here.
    TandemlinkDevice::Listener* deviceListener;
    DriverSettings* driverSettings;
    int startLevelTimer;
    // Detection is process-wide, with one device table, so each manager needs its own flag.
    bool ownsDetection = false;
};
