#include "usbdriver/DeviceQuirks.h"

#include "usbdriver/DeviceGroups.h"

#include <cstring>

using namespace UsbDeviceGroups;

void DeviceDescriptorRecord::clear() { std::memset (this, 0, sizeof (*this)); }

void DeviceDescriptorRecord::parse (const uint8_t* data, size_t size)
{
    clear();
    if (!data || size < 18 || data[0] < 18 || data[1] != 1)
        return;
    std::memcpy (this, data + 2, sizeof (*this)); // little-endian, as on the wire
}

void DeviceQuirks::clear() { std::memset (this, 0, sizeof (*this)); }

void DeviceQuirks::init (uint16_t vendor, uint16_t product, uint16_t release)
{
    clear();
    idVendor = vendor;
    idProduct = product;
    bcdDevice = release;
    const UsbDeviceId id = identity();
    if (id.isTandemlink1Device())
        generation = 1;
    else if (id.isTandemlink2Device())
        generation = 2;
    for (const QuirkRow& row : kQuirkRows)
    {
        if (!id.is (row.id))
            continue;
        feature0 = row.feature0;
        feature1 = row.feature1;
        supports192k = row.supports192k;
        requiresHighSpeed = row.requiresHighSpeed;
        noClockSelection = row.noClockSelection;
        hideMidiInterface = row.hideMidiInterface;
        configDelayMs = row.configDelayMs;
        codecCount = row.codecCount;
        break;
    }
}

bool DeviceQuirks::matches (uint16_t vendor, uint16_t product, int32_t release) const
{
    return idVendor == vendor && idProduct == product && (release == -1 || release == int32_t (bcdDevice));
}

void DeviceQuirks::setChannelLimits (int32_t inputs, int32_t outputs)
{
    // The counts come from the device: a negative one counts as none.
    maxInputChannels = inputs < 0 ? 0 : inputs;
    maxOutputChannels = outputs < 0 ? 0 : outputs;
    if (maxOutputChannels > 16)
        maxOutputChannels = 16;
    if (maxInputChannels > 32)
        maxInputChannels = 32;
    if (identity().isIn (kFourChannelLimitDevices))
        maxInputChannels = maxOutputChannels = 4;
    if (!highSpeed)
    {
        if (maxInputChannels > 2)
            maxInputChannels = 2;
        if (maxOutputChannels > 2)
            maxOutputChannels = 2;
    }
}

void DeviceQuirks::setBusSpeed (uint8_t superSpeedFlag)
{
    highSpeed = 1;
    superSpeed = superSpeedFlag;
    const UsbDeviceId id = identity();
    if (id.isIn (kClockSource41Devices))
        clockSourceId = 41;
    else if (id.is (kClockSource40Device))
        clockSourceId = 40;
}
