/*
 * Answers questions about a USB device from its vendor, product and release numbers. The link
 * generation tests compare the vendor and then ask the product table, while the group tests look
 * the device up in fixed device lists. Wider groups are formed by joining the answers of
 * single-list tests, and some tests also fold in a mode or speed given by the caller. Nothing here
 * changes the identity.
 */
#include "usbdriver/UsbDeviceId.h"

#include "usbdriver/DeviceGroups.h"
#include "usbdriver/ProductInfo.h"

using namespace UsbDeviceGroups;

const DeviceIdRow* UsbDeviceId::findIn (const DeviceIdRow* rows, size_t count) const
{
    // A null list ends the loop before its first pass, so it gives nullptr whatever the count.
    // When several rows match, the first one wins.
    for (size_t i = 0; rows && i < count; ++i)
        if (rows[i].matches (idVendor, idProduct, bcdDevice))
            return &rows[i];
    return nullptr;
}

// The link generations are the product table's.
bool UsbDeviceId::isTandemlink1Device() const
{
    // The product table knows product numbers only, so the vendor check keeps product 8 of another
    // maker out.
    return idVendor == VENDOR_ZANDORIX && linkGenerationOf (idProduct) == LinkGeneration::first;
}

bool UsbDeviceId::isTandemlink2Device() const
{
    return idVendor == VENDOR_ZANDORIX && linkGenerationOf (idProduct) == LinkGeneration::second;
}

bool UsbDeviceId::isTandemlinkDevice() const { return isTandemlink1Device() || isTandemlink2Device(); }

bool UsbDeviceId::isKvb20IntDeviceA() const { return isIn (kKvb20IntDevicesA); }
bool UsbDeviceId::streamsOverInterruptA (bool interruptMode) const { return isKvb20IntDeviceA() && interruptMode; }
bool UsbDeviceId::streamsOverIsocA (bool interruptMode) const { return isKvb20IntDeviceA() && !interruptMode; }
bool UsbDeviceId::isKvb20IntDeviceB() const { return isIn (kKvb20IntDevicesB); }
bool UsbDeviceId::streamsOverInterruptB (bool interruptMode) const { return isKvb20IntDeviceB() && interruptMode; }
bool UsbDeviceId::streamsOverIsocB (bool interruptMode) const { return isKvb20IntDeviceB() && !interruptMode; }
bool UsbDeviceId::isKvb20IntDevice() const { return isKvb20IntDeviceA() || isKvb20IntDeviceB(); }
bool UsbDeviceId::isKvb20IntOnlyDevice() const { return isIn (kKvb20IntOnlyDevices); }
bool UsbDeviceId::isKvb20OtherDevice() const { return isIn (kKvb20OtherDevices); }

bool UsbDeviceId::isKvb20Device() const
{
    // The family list is not asked here, so a device found only there is not a 2.0 device.
    return isKvb20IntOnlyDevice() || isKvb20IntDeviceA() || isKvb20OtherDevice() || isKvb20IntDeviceB();
}

bool UsbDeviceId::isKvbFamilyDevice() const { return isIn (kKvbFamilyDevices); }

bool UsbDeviceId::isKvbDevice() const
{
    // A device found only in kKvb20OtherDevices passes isKvb20Device but fails this test.
    return isKvbFamilyDevice() || isKvb20IntDeviceB() || isKvb20IntDeviceA() || isKvb20IntOnlyDevice();
}

bool UsbDeviceId::isKvb192Device() const { return isIn (kKvb192Devices); }
bool UsbDeviceId::hasAjBulkChannel() const { return isIn (kAjBulkChannelDevices); }

uint8_t UsbDeviceId::usesHighSpeedInterruptAudio (uint8_t highSpeed) const
{
    // A listed device gets the caller's own value back, not a normalised 1.
    return isIn (kHighSpeedInterruptAudioDevices) ? highSpeed : 0;
}

uint8_t UsbDeviceId::usesHighSpeedInterfacePair (uint8_t highSpeed) const { return isIn (kHighSpeedInterfacePairDevices) ? highSpeed : 0; }

bool UsbDeviceId::quirkUsb2Flag (bool flag) const { return isIn (kQuirkUsb2Devices) && flag; }

// The speed is passed as a constant 1, so only list membership and a non-null pipe decide. The
// pipe is never dereferenced.
bool UsbDeviceId::usesInterruptAudioOut (const void* pipe) const { return pipe && usesHighSpeedInterruptAudio (1); }

bool UsbDeviceId::hasNoDigitalInput() const { return isIn (kNoDigitalInputDevices); }
bool UsbDeviceId::usesFixedStreamingAlternate() const { return isIn (kFindStreamingSpecialDevices); }
