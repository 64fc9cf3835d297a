// Stand-in for the USB driver's shared identity records (UsbDeviceId with its group tests,
// PerformanceMode, DefaultBufferSize): the least this module needs. It is replaced by the shared
// interface header of drivers/usbdriver/interface when that lands.
#pragma once

#include <cstdint>

namespace usbdriver
{

// Plain records for a USB identity, a length and count pair and a buffer size, with tests that
// sort an identity into device groups. Callers fill the identity with set() and then ask the group
// tests, which look at vendor and product but not at bcdDevice. The size check after each record
// stops the build if a new field or padding changes its layout of 6 or 8 bytes.
struct UsbDeviceId
{
    uint16_t idVendor = 0;
    uint16_t idProduct = 0;
    uint16_t bcdDevice = 0;

    void set (uint16_t vendor, uint16_t product, uint16_t release)
    {
        idVendor = vendor;
        idProduct = product;
        bcdDevice = release;
    }
    bool is (uint16_t vendor, uint16_t product) const { return idVendor == vendor && idProduct == product; }

    bool isTandemlink1Device() const { return idVendor == 0x1935 && (idProduct == 4 || idProduct == 6 || idProduct == 8); }
    bool isTandemlink2Device() const
    {
        if (idVendor != 0x1935)
            return false;
        // No product here is 4, 6 or 8, so an identity cannot pass both this test and the one
        // above.
        switch (idProduct)
        {
            case 10:
            case 22:
            case 12:
            case 20:
            case 28:
            case 14:
            case 16: return true;
            default: return false;
        }
    }

    // Chip-family 2.0 groups (placeholder identities of other makers).
    bool isKvb20IntDeviceA() const { return is (0x7A01, 0x0101) || is (0x7A01, 0x0102); }
    bool isKvb20IntDeviceB() const { return is (0x7A02, 0x0201); }
    bool isKvb20IntOnlyDevice() const { return is (0x7A01, 0x0110); }
    // The vendor alone decides: any product of 0x7A0C passes.
    bool isKvb20DeviceC() const { return idVendor == 0x7A0C; }
    bool isKvb20Device() const { return isKvb20IntOnlyDevice() || isKvb20IntDeviceA() || isKvb20DeviceC() || isKvb20IntDeviceB(); }

    // For a group A identity, interruptMode makes exactly one of the two A tests true. 0x7A01 with
    // 0x0110 is outside group A, so all four stream tests refuse it.
    bool streamsOverInterruptA (bool interruptMode) const { return isKvb20IntDeviceA() && interruptMode; }
    bool streamsOverIsocA (bool interruptMode) const { return isKvb20IntDeviceA() && !interruptMode; }
    bool streamsOverInterruptB (bool interruptMode) const { return isKvb20IntDeviceB() && interruptMode; }
    bool streamsOverIsocB (bool interruptMode) const { return isKvb20IntDeviceB() && !interruptMode; }
};
static_assert (sizeof (UsbDeviceId) == 6);

struct PerformanceMode
{
    uint32_t length = 3;
    uint32_t count = 3;
    // Repeats the initial values above, so the two places have to change together.
    void setDefault()
    {
        length = 3;
        count = 3;
    }
};
static_assert (sizeof (PerformanceMode) == 8);

struct DefaultBufferSize
{
    uint32_t size = 256;
    uint32_t force = 0;
    void set (uint32_t newSize, bool newForce)
    {
        size = newSize;
        force = newForce ? 1 : 0;
    }
};
static_assert (sizeof (DefaultBufferSize) == 8);

} // namespace usbdriver
