// The driver's copy of the USB device descriptor and the per-device quirk record.
#pragma once

#include "usbdriver/UsbDeviceId.h"

#include <cstddef>
#include <cstdint>

// The standard device descriptor without its bLength and bDescriptorType bytes, little-endian.
#pragma pack(push, 1)
struct DeviceDescriptorRecord
{
    uint16_t bcdUSB;
    uint8_t bDeviceClass;
    uint8_t bDeviceSubClass;
    uint8_t bDeviceProtocol;
    uint8_t bMaxPacketSize0;
    uint16_t idVendor;
    uint16_t idProduct;
    uint16_t bcdDevice;
    uint8_t iManufacturer;
    uint8_t iProduct;
    uint8_t iSerialNumber;
    uint8_t bNumConfigurations;

    void clear();
    // Reads one standard device descriptor; the record stays zero when bLength is below 18 or the
    // type is not 1.
    void parse (const uint8_t* data, size_t size);
    // The same from a byte reader (read, remaining), which moves past the descriptor's 18 bytes.
    template <typename ByteReader>
    void parse (ByteReader& reader)
    {
        uint8_t bytes[18] = {};
        const size_t n = reader.remaining() < 18 ? size_t (reader.remaining()) : 18;
        reader.read (bytes, uint32_t (n));
        parse (bytes, n);
    }
    UsbDeviceId identity() const { return UsbDeviceId (idVendor, idProduct, bcdDevice); }
};
#pragma pack(pop)
static_assert (sizeof (DeviceDescriptorRecord) == 16);
static_assert (offsetof (DeviceDescriptorRecord, idVendor) == 6);
static_assert (offsetof (DeviceDescriptorRecord, bcdDevice) == 10);
static_assert (offsetof (DeviceDescriptorRecord, bNumConfigurations) == 15);

struct DeviceQuirks
{
    uint16_t idVendor;
    uint16_t idProduct;
    uint16_t bcdDevice;
    uint8_t highSpeed;
    uint8_t superSpeed;
    uint8_t feature0;
    uint8_t feature1;
    uint8_t feature2;
    uint8_t supports192k;
    uint8_t requiresHighSpeed;
    uint8_t noClockSelection;
    uint32_t configDelayMs;
    uint32_t postConfigDelayMs;
    int32_t codecCount;
    uint32_t clockSourceId;
    uint8_t hideMidiInterface;
    uint32_t generation;
    int32_t maxInputChannels;
    int32_t maxOutputChannels;

    void clear();
    void init (uint16_t vendor, uint16_t product, uint16_t release);
    // The release is compared unless it is -1.
    bool matches (uint16_t vendor, uint16_t product, int32_t release) const;
    void setChannelLimits (int32_t inputs, int32_t outputs);
    void setBusSpeed (uint8_t superSpeedFlag);
    UsbDeviceId identity() const { return UsbDeviceId (idVendor, idProduct, bcdDevice); }
    bool isKvbDevice() const { return identity().isKvbDevice(); }
    bool usesHighSpeedInterruptAudio() const { return identity().usesHighSpeedInterruptAudio (highSpeed) != 0; }

    int32_t getMaxInputChannels() const { return maxInputChannels; }
    int32_t getMaxOutputChannels() const { return maxOutputChannels; }
};
static_assert (offsetof (DeviceQuirks, highSpeed) == 6);
static_assert (offsetof (DeviceQuirks, configDelayMs) == 16);
static_assert (offsetof (DeviceQuirks, generation) == 36);
static_assert (sizeof (DeviceQuirks) == 48);
