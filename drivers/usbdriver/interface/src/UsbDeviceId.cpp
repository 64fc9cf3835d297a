#include "usbdriver/UsbDeviceId.h"

#include "usbdriver/DeviceGroups.h"

using namespace UsbDeviceGroups;

const DeviceIdRow* UsbDeviceId::findIn (const DeviceIdRow* rows, size_t count) const
{
    for (size_t i = 0; rows && i < count; ++i)
        if (rows[i].matches (idVendor, idProduct, bcdDevice))
            return &rows[i];
    return nullptr;
}

bool UsbDeviceId::isTandemlink1Device() const
{
    return idVendor == VENDOR_ZANDORIX && (idProduct == 4 || idProduct == 6 || idProduct == 8);
}

bool UsbDeviceId::isTandemlink2Device() const
{
    if (idVendor != VENDOR_ZANDORIX)
        return false;
    switch (idProduct)
    {
        case 10:
        case 12:
        case 14:
        case 16:
        case 20:
        case 22:
        case 28: return true;
        default: return false;
    }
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
    return isKvb20IntOnlyDevice() || isKvb20IntDeviceA() || isKvb20OtherDevice() || isKvb20IntDeviceB();
}

bool UsbDeviceId::isKvbFamilyDevice() const { return isIn (kKvbFamilyDevices); }

bool UsbDeviceId::isKvbDevice() const
{
    return isKvbFamilyDevice() || isKvb20IntDeviceB() || isKvb20IntDeviceA() || isKvb20IntOnlyDevice();
}

bool UsbDeviceId::isKvb192Device() const { return isIn (kKvb192Devices); }
bool UsbDeviceId::hasAjBulkChannel() const { return isIn (kAjBulkChannelDevices); }

uint8_t UsbDeviceId::usesHighSpeedInterruptAudio (uint8_t highSpeed) const
{
    return isIn (kHighSpeedInterruptAudioDevices) ? highSpeed : 0;
}

uint8_t UsbDeviceId::usesHighSpeedInterfacePair (uint8_t highSpeed) const { return isIn (kHighSpeedInterfacePairDevices) ? highSpeed : 0; }

bool UsbDeviceId::quirkUsb2Flag (bool flag) const { return isIn (kQuirkUsb2Devices) && flag; }

bool UsbDeviceId::usesInterruptAudioOut (const void* pipe) const { return pipe && usesHighSpeedInterruptAudio (1); }

bool UsbDeviceId::hasNoDigitalInput() const { return isIn (kNoDigitalInputDevices); }
bool UsbDeviceId::usesFixedStreamingAlternate() const { return isIn (kFindStreamingSpecialDevices); }
