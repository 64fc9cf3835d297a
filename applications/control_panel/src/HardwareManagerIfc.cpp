#include "control_panel/HardwareManagerIfc.h"

HardwareManagerIfc::~HardwareManagerIfc() { listeners.clear(); }

std::shared_ptr<TandemlinkDevice> HardwareManagerIfc::getDevice (uint64_t uid)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    for (auto& d : connectedDevices)
        if (d && d->getUid() == uid)
            return d;
    return nullptr;
}

bool HardwareManagerIfc::selectDevice (uint64_t uid)
{
    if (uid == 0)
        return false;
    selectedIndex = 0;
    bool found = false;
    {
        std::lock_guard<std::recursive_mutex> g (lock);
        for (size_t i = 0; i < connectedDevices.size(); ++i)
            if (connectedDevices[i] && connectedDevices[i]->getUid() == uid)
            {
                selectedIndex = int (i);
                found = true;
                break;
            }
    }
    sendDevicesChanged();
    return found;
}

uint64_t HardwareManagerIfc::getSelectedDeviceUid()
{
    auto d = getSelectedDevice();
    return d ? d->getUid() : 0;
}

std::shared_ptr<TandemlinkDevice> HardwareManagerIfc::getSelectedDevice() { return getDeviceAt (selectedIndex); }

std::shared_ptr<TandemlinkDevice> HardwareManagerIfc::getDeviceAt (int index)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    // Bounded by the distinct UIDs (as the lists show them) and by the list itself.
    if (index >= 0 && index < getDeviceUids().size() && size_t (index) < connectedDevices.size())
        return connectedDevices[size_t (index)];
    return nullptr;
}

juce::Array<juce::uint64> HardwareManagerIfc::getDeviceUids()
{
    std::lock_guard<std::recursive_mutex> g (lock);
    juce::Array<juce::uint64> uids;
    for (auto& d : connectedDevices)
        if (d)
            uids.addIfNotAlreadyThere (d->getUid());
    return uids;
}

void HardwareManagerIfc::addListener (Listener* listener)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    if (listener)
        listeners.addIfNotAlreadyThere (listener);
}

void HardwareManagerIfc::removeListener (Listener* listener)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    listeners.removeFirstMatchingValue (listener);
}

void HardwareManagerIfc::sendDevicesChanged()
{
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i >= listeners.size())
        {
            i = listeners.size() - 1;
            if (i < 0)
                break;
        }
        listeners.getUnchecked (i)->devicesChanged();
    }
}

void HardwareManagerIfc::sendInvalidDeviceAttached()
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
