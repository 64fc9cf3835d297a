// Per-device rewrites of the descriptor tree, run after the device's configurations are parsed and
// before interfaces are chosen: afterwards every usable alternate carries a built format with exact
// channels, width, kind and rates.
#pragma once

#include "usbdescriptors.h"

#include "usbdriver/DeviceQuirks.h"

// The field recorder's format record: a model code, the rate, then per direction the alternate
// number, channels, bit width and float flag.
struct FieldRecorderFormat
{
    struct Side
    {
        int32_t alternate;
        int32_t channels;
        int32_t bits;
        int32_t isFloat;
    };
    int32_t model;
    int32_t rate;
    Side input;
    Side output;
};
// Accepts the identity and fills the record from its product number.
using FieldRecorderParse = bool (*) (const UsbDeviceId& identity, FieldRecorderFormat& record);

// The field recorder's product-number scheme.
struct FieldRecorderConfig
{
    // True for a field recorder product. With a record: the rate (0 when the product fixes none), the
    // channels per direction, each direction's alternate (its channel count), 24-bit integer widths.
    static bool parse (const UsbDeviceId& identity, FieldRecorderFormat* out);
    static bool parseInto (const UsbDeviceId& identity, FieldRecorderFormat& out) { return parse (identity, &out); }
};

// What the fix-ups read of the device.
struct DescriptorFixupDevice
{
    const DeviceQuirks& quirks;
    uint32_t streamingMode = 2; // 1 interrupt, 2 isochronous
    bool isFieldRecorder = false;
    FieldRecorderFormat* fieldRecorder = nullptr;
    FieldRecorderParse fieldRecorderParse = nullptr;
};

// Rewrites the configurations (the list's first member is configuration 0) for the device.
void applyDescriptorFixups (const DescriptorFixupDevice& device, ObjectList& configurations);

void buildAlternateFormat (QVInterfaceDescriptor* interface, uint32_t alternate, uint32_t channels, uint32_t bits, SampleRateMask mask);
void buildDummyDescriptor_KVB20Int (QVConfigurationDescriptor* configuration, const DeviceQuirks& quirks, bool isochronous);
void buildDummyDescriptor_KVB210Int (ObjectList& configurations, const DeviceQuirks& quirks, bool isochronous);
void buildKvb20IntOnlyDescriptor (ObjectList& configurations);
void buildTandemlink2Descriptor (ObjectList& configurations);
void configureFieldRecorder (QVConfigurationDescriptor* configuration, const UsbDeviceId& identity, FieldRecorderFormat* record,
                             FieldRecorderParse parse);

// Fills empty texts ("Unknown vendor", "USB Device") and applies the display-name overrides; both
// buffers stay zero-terminated within their sizes.
void setVendorProductNames (char* manufacturer, uint32_t manufacturerSize, char* product, uint32_t productSize, uint16_t vendor,
                            uint16_t productId);
