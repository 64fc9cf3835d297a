// The identity of a USB device (vendor, product, release) and the named tests over it that every
// per-device decision of the driver and its clients starts from.
#pragma once

#include <cstddef>
#include <cstdint>

// Vendor ids shared by every deliverable: the maker of the instruments and the maker of the driver
// and of the KVB USB audio chip family.
constexpr uint16_t VENDOR_ZANDORIX = 0x1935;
constexpr uint16_t VENDOR_DURNAVEL = 0x2B72;

// One member of an identity list. A release of -1 matches any release.
struct DeviceIdRow
{
    uint16_t vendor;
    uint16_t product;
    int32_t release = -1;

    constexpr bool matches (uint16_t v, uint16_t p, uint16_t r) const
    {
        return vendor == v && product == p && (release < 0 || uint16_t (release) == r);
    }
};

struct UsbDeviceId
{
    uint16_t idVendor = 0;
    uint16_t idProduct = 0;
    uint16_t bcdDevice = 0;

    constexpr UsbDeviceId() = default;
    constexpr UsbDeviceId (uint16_t vendor, uint16_t product, uint16_t release)
        : idVendor (vendor), idProduct (product), bcdDevice (release)
    {
    }
    void set (uint16_t vendor, uint16_t product, uint16_t release)
    {
        idVendor = vendor;
        idProduct = product;
        bcdDevice = release;
    }
    constexpr bool is (uint16_t vendor, uint16_t product) const { return idVendor == vendor && idProduct == product; }
    constexpr bool is (const DeviceIdRow& row) const { return row.matches (idVendor, idProduct, bcdDevice); }

    // The first member of the list that matches, or null.
    const DeviceIdRow* findIn (const DeviceIdRow* rows, size_t count) const;
    template <size_t N>
    bool isIn (const DeviceIdRow (&rows)[N]) const
    {
        return findIn (rows, N) != nullptr;
    }

    // The maker's link generations.
    bool isTandemlink1Device() const;
    bool isTandemlink2Device() const;
    bool isTandemlinkDevice() const;

    // Chip family 2.0 groups. The flag of the streamsOver tests is the interrupt streaming mode.
    bool isKvb20IntDeviceA() const;
    bool streamsOverInterruptA (bool interruptMode) const;
    bool streamsOverIsocA (bool interruptMode) const;
    bool isKvb20IntDeviceB() const;
    bool streamsOverInterruptB (bool interruptMode) const;
    bool streamsOverIsocB (bool interruptMode) const;
    bool isKvb20IntDevice() const;
    bool isKvb20IntOnlyDevice() const;
    bool isKvb20OtherDevice() const;
    bool isKvb20DeviceC() const { return isKvb20OtherDevice(); }
    bool isKvb20Device() const;
    bool isKvbFamilyDevice() const;
    bool isKvbDevice() const;
    bool isKvb192Device() const;

    bool hasAjBulkChannel() const;
    // These return the flag for members of their list, 0 for every other device.
    uint8_t usesHighSpeedInterruptAudio (uint8_t highSpeed) const;
    uint8_t usesHighSpeedInterfacePair (uint8_t highSpeed) const;
    bool quirkUsb2Flag (bool flag) const;
    // A member of the high-speed interrupt-audio list whose interrupt audio OUT pipe exists.
    bool usesInterruptAudioOut (const void* pipe) const;
    bool hasNoDigitalInput() const;
    // Interfaces whose streaming alternate is always alternate 1 of interface 0 (output) or 1 (input).
    bool usesFixedStreamingAlternate() const;
};

static_assert (sizeof (UsbDeviceId) == 6);
static_assert (offsetof (UsbDeviceId, idProduct) == 2);
static_assert (offsetof (UsbDeviceId, bcdDevice) == 4);
