#include "control_panel/DurnavelHardwareManager.h"

#include "control_panel/DriverSettings.h"
#include "control_panel/DurnavelTandemlinkDevice.h"
#include "zandorix/ZandorixLogger.h"

#include <new>

DurnavelHardwareManager::DurnavelHardwareManager (DriverSettings* settings, TandemlinkDevice::Listener* listener, int startTimer)
    : deviceListener (listener), driverSettings (settings), startLevelTimer (startTimer)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    connectedDevices.clear();
    if (!getDeviceListenerWindow())
    {
        ownsDetection = true;
        startDeviceDetection (&DurnavelHardwareManager::StaticDriverApiCallback, this);
    }
}

DurnavelHardwareManager::~DurnavelHardwareManager()
{
    std::lock_guard<std::recursive_mutex> g (lock);
    std::vector<std::shared_ptr<DurnavelTandemlinkDevice>> devices;
    for (auto& d : connectedDevices)
        if (auto durnavel = std::dynamic_pointer_cast<DurnavelTandemlinkDevice> (d))
            devices.push_back (durnavel);
    for (auto& d : devices)
        if (d->getAttachedRecord())
            onDriverApiCallback (d->getAttachedRecord(), kEventDeviceDetached);
    if (ownsDetection)
        stopDeviceDetection();
}

void DurnavelHardwareManager::StaticDriverApiCallback (void* context, USBDevice* device, int event)
{
    if (!context)
    {
        TL_LOG_ERROR ("Getting driver callback but no context is present.");
        return;
    }
    static_cast<DurnavelHardwareManager*> (context)->onDriverApiCallback (device, event);
}

int DurnavelHardwareManager::onDriverApiCallback (USBDevice* device, int event)
{
    switch (event)
    {
        case kEventDeviceAttached: attachDevice (device); break;
        case kEventDeviceDetached: detachDevice (device); break;
        case kEventConfigurationChanged: changeDeviceConfiguration (device); break;
        case kEventControlsChanged: changeDeviceControls (device); break;
        case kEventOpenControlPanel: TL_LOG_INFO ("Open control panel request."); break;
        default:
        {
            std::lock_guard<std::recursive_mutex> g (lock);
            TL_LOG_WARN ("Unhandled driver event {:d} from device: {:p}", event, static_cast<const void*> (device));
            if (auto d = findConnectedDevice (device).lock())
                TL_LOG_INFO ("Name \"{}\", type: {}, id: {}", d->getName(), getDeviceTypeName (d->productId), d->getUidString());
            break;
        }
    }
    sendDevicesChanged();
    return 0;
}

int DurnavelHardwareManager::indexIn (const std::vector<std::shared_ptr<TandemlinkDevice>>& list, USBDevice* device)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (auto* d = dynamic_cast<DurnavelTandemlinkDevice*> (list[i].get()); d && d->getAttachedRecord() == device)
            return int (i);
    return -1;
}

int DurnavelHardwareManager::indexOfConnectedDevice (USBDevice* device)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    return indexIn (connectedDevices, device);
}

int DurnavelHardwareManager::indexOfInvalidDevice (USBDevice* device)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    return indexIn (invalidDevices, device);
}

std::weak_ptr<TandemlinkDevice> DurnavelHardwareManager::findConnectedDevice (USBDevice* device)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    const int i = indexIn (connectedDevices, device);
    return i >= 0 ? std::weak_ptr<TandemlinkDevice> (connectedDevices[size_t (i)]) : std::weak_ptr<TandemlinkDevice>();
}

bool DurnavelHardwareManager::attachDevice (USBDevice* device)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    TL_LOG_INFO ("Device attached");
    if (!device)
        return false;
    if (indexOfConnectedDevice (device) != -1)
    {
        TL_LOG_ERROR ("Attached device already exists in connected devices list.");
        return false;
    }
    std::shared_ptr<DurnavelTandemlinkDevice> d;
    try
    {
        d = std::make_shared<DurnavelTandemlinkDevice> (device, startLevelTimer != 0);
    }
    catch (const std::bad_alloc&)
    {
    }
    if (!d)
    {
        TL_LOG_ERROR ("Could not create device info object during device attach.");
        return false;
    }
    if (d->valid)
    {
        TL_LOG_INFO ("Adding \"{}\" to connected devices list, type: {}, id: {}, os name: {}, os version: {}.", d->getName(),
                     getDeviceTypeName (d->productId), d->getUidString(), d->getOsName(), d->getOsVersion());
        if (deviceListener)
            d->addListener (deviceListener);
        d->reload();
        connectedDevices.push_back (d);
        selectDevice (d->getUid());
        return true;
    }
    TL_LOG_ERROR (
        "Tried to add invalid device \"{}\" to connected devices list, type: {}, id: {}, os name: {}, os version: {}, vendor: {}.",
        d->getName(), getDeviceTypeName (d->productId), d->getUidString(), d->getOsName(), d->getOsVersion(),
        readAsciiField (reinterpret_cast<const uint8_t*> (device->vendorName), sizeof device->vendorName));
    invalidDevices.push_back (d);
    sendInvalidDeviceAttached();
    return false;
}

bool DurnavelHardwareManager::detachDevice (USBDevice* device)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    TL_LOG_INFO ("Device detached");
    if (const int i = indexOfConnectedDevice (device); i != -1)
    {
        auto& d = *connectedDevices[size_t (i)];
        TL_LOG_INFO ("Removing \"{}\" from connected devices list, type: {}, id: {}", d.getName(), getDeviceTypeName (d.productId),
                     d.getUidString());
        const uint64_t selected = getSelectedDeviceUid();
        connectedDevices.erase (connectedDevices.begin() + i);
        selectDevice (selected);
        return true;
    }
    if (const int i = indexOfInvalidDevice (device); i != -1)
    {
        auto& d = *invalidDevices[size_t (i)];
        TL_LOG_INFO ("Removing \"{}\" from invalid devices list, type: {}, id: {}", d.getName(), getDeviceTypeName (d.productId),
                     d.getUidString());
        invalidDevices.erase (invalidDevices.begin() + i);
        return true;
    }
    TL_LOG_ERROR ("Detached device {} doesn't exist in connected devices list, cannot remove.", static_cast<const void*> (device));
    return false;
}

bool DurnavelHardwareManager::changeDeviceConfiguration (USBDevice* device)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    TL_LOG_INFO ("Configuration changed for device: {:p}", static_cast<const void*> (device));
    bool found = false;
    if (auto d = findConnectedDevice (device).lock())
    {
        TL_LOG_INFO ("Name \"{}\", type: {}, id: {}", d->getName(), getDeviceTypeName (d->productId), d->getUidString());
        d->reload();
        found = true;
    }
    if (driverSettings)
        driverSettings->reload();
    return found;
}

bool DurnavelHardwareManager::changeDeviceControls (USBDevice* device)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    TL_LOG_INFO ("Device controls changed");
    bool found = false;
    if (auto d = findConnectedDevice (device).lock())
    {
        TL_LOG_INFO ("Name \"{}\", type: {}, id: {}", d->getName(), getDeviceTypeName (d->productId), d->getUidString());
        d->reload();
        found = true;
    }
    if (driverSettings)
        driverSettings->reload();
    return found;
}
