/*
 * Relays device events from an owned hardware manager to this object's own listeners, and can
 * select the first open device. It registers with the hardware manager before starting it and
 * unregisters before stopping it.
 */
#include "control_panel/TandemlinkManager.h"

#include "control_panel/DurnavelHardwareManager.h"

TandemlinkManager::TandemlinkManager (DriverSettings* driverSettings, TandemlinkDevice::Listener* deviceListener)
    : hardwareManager (std::make_unique<DurnavelHardwareManager> (driverSettings, deviceListener, 1))
{
    hardwareManager->addListener (this);
    // Started after registration, so events raised during start already reach this object.
    hardwareManager->start();
}

TandemlinkManager::~TandemlinkManager()
{
    // Unregistering first means nothing raised while stopping calls back into an object that is
    // being destroyed.
    hardwareManager->removeListener (this);
    hardwareManager->stop();
    listeners.clear();
    hardwareManager.reset();
}

void TandemlinkManager::addListener (Listener* listener)
{
    if (listener)
        listeners.addIfNotAlreadyThere (listener);
}

void TandemlinkManager::removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

void TandemlinkManager::devicesChanged()
{
    for (int i = listeners.size(); --i >= 0;)
    {
        // Listeners may remove themselves or others during the call, so the index is checked
        // against the current size each time round.
        if (i >= listeners.size())
        {
            i = listeners.size() - 1;
            if (i < 0)
                break;
        }
        listeners.getUnchecked (i)->devicesChanged();
    }
}

void TandemlinkManager::invalidDeviceAttached()
{
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i >= listeners.size())
        {
            i = listeners.size() - 1;
            if (i < 0)
                break;
        }
        listeners.getUnchecked (i)->invalidDeviceAttached();
    }
}

bool TandemlinkManager::selectFirstAvailableDevice()
{
    bool selected = false;
    {
        // Held over both the search and the selection, so the list is not changed by another
        // thread using this lock in between. The mutex is recursive, so code called here may take
        // it again.
        std::lock_guard<std::recursive_mutex> g (hardwareManager->lock);
        for (auto& d : hardwareManager->connectedDevices)
            if (d && d->isOpen())
            {
                selected = hardwareManager->selectDevice (d->getUid());
                // The search ends at the first open device even if selecting it failed; the result
                // is then false.
                break;
            }
    }
    if (!selected)
        hardwareManager->selectedIndex = 0;
    // Sent whether or not a device was selected, and after this method has given up its hold on
    // the lock.
    hardwareManager->sendDevicesChanged();
    return selected;
}
