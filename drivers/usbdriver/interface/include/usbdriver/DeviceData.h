// The device data record that the driver returns to its clients (one description per configuration,
// each interface with its usable alternate settings), and the format test both sides run over it.
#pragma once

#include "usbdriver/FormatVocabulary.h"

#include <cstddef>
#include <cstdint>

// Format kinds of an alternate description.
constexpr int32_t kFormatKindOther = 0;
constexpr int32_t kFormatKindPcm = 1;
constexpr int32_t kFormatKindFloat = 2;

struct EndpointInfo
{
    uint16_t wMaxPacketSize; // as read, transaction bits included
    uint8_t bEndpointAddress;
    uint8_t reserved;
};
static_assert (sizeof (EndpointInfo) == 4);
static_assert (offsetof (EndpointInfo, bEndpointAddress) == 2);

constexpr int32_t kAlternateInfoEndpoints = 4;
struct AlternateInfo
{
    uint8_t bAlternateSetting;
    uint8_t endpointCount;
    uint8_t bTerminalLink;
    uint8_t reserved0;
    int32_t formatKind;
    uint8_t bNrChannels;
    uint8_t subframeSize;
    uint8_t bitResolution;
    uint8_t reserved1;
    uint32_t rateMask;
    EndpointInfo endpoints[kAlternateInfoEndpoints];

    // Same bits and channels, rate 0 or in the mask, and the kind asked for.
    bool matches (uint32_t bits, uint32_t channels, int32_t rate, bool isFloat) const;
};
static_assert (sizeof (AlternateInfo) == 32);
static_assert (offsetof (AlternateInfo, endpointCount) == 1);
static_assert (offsetof (AlternateInfo, bTerminalLink) == 2);
static_assert (offsetof (AlternateInfo, formatKind) == 4);
static_assert (offsetof (AlternateInfo, bNrChannels) == 8);
static_assert (offsetof (AlternateInfo, subframeSize) == 9);
static_assert (offsetof (AlternateInfo, bitResolution) == 10);
static_assert (offsetof (AlternateInfo, rateMask) == 12);
static_assert (offsetof (AlternateInfo, endpoints) == 16);

constexpr int32_t kInterfaceInfoAlternates = 16;
struct InterfaceInfo
{
    uint8_t bInterfaceNumber;
    uint8_t bInterfaceSubClass;
    uint8_t alternateCount;
    uint8_t reserved;
    AlternateInfo alternates[kInterfaceInfoAlternates];
};
static_assert (sizeof (InterfaceInfo) == 516);
static_assert (offsetof (InterfaceInfo, bInterfaceSubClass) == 1);
static_assert (offsetof (InterfaceInfo, alternateCount) == 2);
static_assert (offsetof (InterfaceInfo, alternates) == 4);

constexpr int32_t kConfigurationInfoInterfaces = 16;
struct ConfigurationInfo
{
    uint8_t iConfiguration;
    uint8_t bConfigurationValue;
    uint8_t interfaceCount;
    uint8_t reserved;
    InterfaceInfo interfaces[kConfigurationInfoInterfaces];
};
static_assert (sizeof (ConfigurationInfo) == 8260);
static_assert (offsetof (ConfigurationInfo, bConfigurationValue) == 1);
static_assert (offsetof (ConfigurationInfo, interfaceCount) == 2);
static_assert (offsetof (ConfigurationInfo, interfaces) == 4);

constexpr int32_t kDeviceDataConfigurations = 4;
struct DeviceDataRecord
{
    uint16_t idVendor;
    uint16_t idProduct;
    uint16_t bcdDevice;
    uint8_t configurationCount;
    uint8_t reserved;
    ConfigurationInfo configurations[kDeviceDataConfigurations];
};
static_assert (sizeof (DeviceDataRecord) == 33048);
static_assert (offsetof (DeviceDataRecord, idProduct) == 2);
static_assert (offsetof (DeviceDataRecord, bcdDevice) == 4);
static_assert (offsetof (DeviceDataRecord, configurationCount) == 6);
static_assert (offsetof (DeviceDataRecord, configurations) == 8);

struct StreamingAlternateMatch
{
    uint8_t found;
    uint16_t configurationIndex;
    uint16_t interfaceIndex;
    uint16_t alternateIndex;
    int32_t rate;
    uint8_t bits;
    uint8_t channels;
};
static_assert (sizeof (StreamingAlternateMatch) == 16);
static_assert (offsetof (StreamingAlternateMatch, configurationIndex) == 2);
static_assert (offsetof (StreamingAlternateMatch, interfaceIndex) == 4);
static_assert (offsetof (StreamingAlternateMatch, alternateIndex) == 6);
static_assert (offsetof (StreamingAlternateMatch, rate) == 8);
static_assert (offsetof (StreamingAlternateMatch, bits) == 12);
static_assert (offsetof (StreamingAlternateMatch, channels) == 13);

// The format test: an alternate of the configuration with that format and an endpoint of the
// direction (output: host to device). The indexes of a match are positions in the record. Counts in
// the record beyond its arrays are taken at the arrays' size.
StreamingAlternateMatch findStreamingAlternate (const DeviceDataRecord& record, uint32_t configurationIndex, int32_t rate, uint32_t bits,
                                                uint32_t channels, bool output, bool isFloat);
