#include "control_panel/DriverSettings.h"

#include "control_panel/DriverAccess.h"
#include "usbdriver/DispatchRequests.h"
#include "zandorix/ZandorixLogger.h"

#include <algorithm>

namespace
{
struct Mode
{
    const char* name;
    int length;
    int count;
};
constexpr Mode kModes[7] = { { "Highest speed", 1, 2 }, { "High speed", 1, 3 },     { "Rapid", 2, 2 },  { "Fast", 2, 3 },
                             { "Normal", 3, 3 },        { "Relaxed normal", 4, 4 }, { "Relaxed", 5, 4 } };
constexpr int kOfferedModes = 6; // "Relaxed" is known but not offered

// A request answered by the first instrument of the table that takes it: open ones first, then the
// closed ones, each opened for this call only.
bool readFromDevices (uint32_t code, uint32_t (&values)[2])
{
    for (int pass = 0; pass < 2; ++pass)
        for (int slot = 0; slot < kDeviceTableSize; ++slot)
        {
            USBDevice* device = getDeviceTableEntry (slot);
            if (!device || device->isOpen() != (pass == 0))
                continue;
            if (pass == 1 && !device->open())
                continue;
            const bool ok = dispatchRequest (device->handle, code, nullptr, 0, reinterpret_cast<uint8_t*> (values), sizeof values);
            if (pass == 1)
                device->close();
            if (ok)
                return true;
        }
    return false;
}
} // namespace

DriverSettings::DriverSettings() { reload(); }

int DriverSettings::modeOf (int length, int count)
{
    for (int m = 0; m < 7; ++m)
        if (kModes[m].length == length && kModes[m].count == count)
            return m;
    return 0;
}

void DriverSettings::reload()
{
    capabilities = juce::ValueTree (capabilitiesType);
    auto addList = [this] (const juce::Identifier& type, std::initializer_list<int> values)
    {
        juce::ValueTree list (type);
        for (int v : values)
        {
            juce::ValueTree entry (entryId);
            entry.setProperty (valueId, v, nullptr);
            list.appendChild (entry, nullptr);
        }
        capabilities.appendChild (list, nullptr);
    };
    addList (bufferSizeListId, { 32, 64, 128, 256, 512, 1024, 2048, 4096 });
    addList (usbBufferLengthListId, { 1, 2, 3, 4, 5 });
    addList (usbBufferCountListId, { 2, 3, 4 });
    juce::ValueTree modes (performanceModeListId);
    for (int m = 0; m < kOfferedModes; ++m)
    {
        juce::ValueTree entry (entryId);
        entry.setProperty (valueId, m, nullptr);
        entry.setProperty (entryNameId, juce::String (kModes[m].name), nullptr);
        modes.appendChild (entry, nullptr);
    }
    capabilities.appendChild (modes, nullptr);

    uint32_t performance[2] = {};
    int length, count;
    if (readFromDevices (EPT_GetPerformanceData, performance))
    {
        length = int (performance[0]);
        count = int (performance[1]);
    }
    else
    {
        length = int (readParameter ("PerformanceMode_USB_LEN", 3));
        count = int (readParameter ("PerformanceMode_USB_NUM", 3));
        if (uint32_t (length) < 1 || uint32_t (length) > 5)
            length = 3;
        if (uint32_t (count) < 2 || uint32_t (count) > 4)
            count = 3;
    }
    uint32_t buffer[2] = {};
    if (!readFromDevices (EPT_GetBufferSizeSettings, buffer))
    {
        buffer[0] = readParameter ("DefBufferSize", 256);
        buffer[1] = readParameter ("DefBufferSize_Force", 0);
    }

    settings = juce::ValueTree (settingsType);
    settings.setProperty (preferredBufferSizeId, int (buffer[0]), nullptr);
    settings.setProperty (preferredBufferSizeForcedId, buffer[1] != 0, nullptr);
    settings.setProperty (usbBufferLengthId, length, nullptr);
    settings.setProperty (usbBufferCountId, count, nullptr);
    settings.setProperty (performanceModeId, modeOf (length, count), nullptr);
}

int DriverSettings::getPreferredBufferSize() const { return settings.getProperty (preferredBufferSizeId, 0); }

bool DriverSettings::isPreferredBufferSizeForced() const { return settings.getProperty (preferredBufferSizeForcedId, false); }

int DriverSettings::getUsbBufferLength() const { return settings.getProperty (usbBufferLengthId, 0); }

int DriverSettings::getUsbBufferCount() const { return settings.getProperty (usbBufferCountId, 0); }

juce::ValueTree DriverSettings::modeEntry (int index) const
{
    const juce::ValueTree list = capabilities.getChildWithName (performanceModeListId);
    if (!list.isValid() || index < 0 || index >= list.getNumChildren())
        return {};
    juce::ValueTree entry = list.getChild (index);
    return entry.hasType (entryId) ? entry : juce::ValueTree();
}

juce::String DriverSettings::getPerformanceModeName (int index) const
{
    const juce::ValueTree entry = modeEntry (index);
    return entry.isValid() ? entry.getProperty (entryNameId, juce::String()).toString() : juce::String();
}

int DriverSettings::getPerformanceModeValue (int index) const
{
    const juce::ValueTree entry = modeEntry (index);
    return entry.isValid() ? int (entry.getProperty (valueId, 0)) : 0;
}

bool DriverSettings::setPreferredBufferSize (int size)
{
    settings.setProperty (preferredBufferSizeId, size, nullptr);
    return apply();
}

bool DriverSettings::setPerformanceMode (int mode)
{
    // A mode the table does not have changes nothing but is still applied as it stands.
    if (mode >= 0 && mode < 7)
    {
        settings.setProperty (usbBufferLengthId, kModes[mode].length, nullptr);
        settings.setProperty (usbBufferCountId, kModes[mode].count, nullptr);
    }
    settings.setProperty (performanceModeId, mode, nullptr);
    return apply();
}

bool DriverSettings::apply()
{
    const int length = std::clamp (int (settings.getProperty (usbBufferLengthId, 0)), 1, 5);
    const int count = std::clamp (int (settings.getProperty (usbBufferCountId, 0)), 2, 4);
    const bool modeStored = applyPerformanceMode (PerformanceMode { uint32_t (length), uint32_t (count) });

    uint32_t values[2] = { uint32_t (std::clamp (int (settings.getProperty (preferredBufferSizeId, 0)), 32, 4096)), 0 };
    bool accepted = false;
    for (int slot = 0; slot < kDeviceTableSize; ++slot)
    {
        USBDevice* device = getDeviceTableEntry (slot);
        if (!device)
            continue;
        const bool openedHere = !device->isOpen() && device->open();
        if (device->isOpen())
        {
            uint32_t reply[2] = {};
            if (dispatchRequest (device->handle, EPT_SetBufferSizeSettings, values, sizeof values, reinterpret_cast<uint8_t*> (reply),
                                 sizeof reply))
            {
                values[0] = reply[0];
                values[1] = reply[1];
                accepted = true;
            }
        }
        if (openedHere)
            device->close();
    }
    bool sizeStored = accepted;
    if (!accepted)
    {
        const bool sizeWritten = writeParameter ("DefBufferSize", values[0]);
        sizeStored = writeParameter ("DefBufferSize_Force", 0) && sizeWritten;
    }
    lastError.clear();
    if (!modeStored || !sizeStored)
    {
        TL_LOG_ERROR ("The driver settings (buffer size {}, performance mode {}/{}) were not stored: no instrument took them and the "
                      "registry refused them.",
                      values[0], length, count);
        lastError = TRANS ("The driver settings could not be saved: with no instrument attached they are written to the registry, "
                           "which needs administrator rights.");
    }
    reload();
    return lastError.isEmpty();
}
