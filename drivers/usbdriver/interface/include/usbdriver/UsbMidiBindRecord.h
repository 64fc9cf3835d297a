// The 128-byte record with which the MIDI driver binds to the USB driver's MIDI child (internal
// device control 1). The MIDI driver fills offsets 0 to 71 and clears the rest; the USB driver writes
// its answers at 72 to 123 through the record's self pointer. Little-endian, pointers 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>

// The version the MIDI driver writes at offset 24: driver version 2.9.96.2 as decimal digits.
constexpr uint32_t QV_INTERFACE_VERSION = 2099602; // 0x200992

// Internal device-control code of the bind request.
constexpr uint32_t QV_MIDI_BIND_IOCTL = 1;

// Notification codes the USB driver sends to the bound MIDI driver.
constexpr uint32_t QV_MIDI_NOTIFY_REMOVED = 1;
constexpr uint32_t QV_MIDI_NOTIFY_STARTED = 2;
constexpr uint32_t QV_MIDI_NOTIFY_UNCONFIGURED = 3;

// Codes of the data-path call function (callable at DISPATCH_LEVEL).
constexpr uint32_t QV_MIDI_DATA_SEND_PORT0 = 1;
constexpr uint32_t QV_MIDI_DATA_SEND_PORT1 = 2;
constexpr uint32_t QV_MIDI_DATA_GET_FREE = 3;
// Codes of the control call function (PASSIVE_LEVEL only).
constexpr uint32_t QV_MIDI_CONTROL_START = 1;
constexpr uint32_t QV_MIDI_CONTROL_STOP = 2;

using UsbMidiNotifyFunction = void (*) (void* context, uint32_t code, uint32_t argument);
// The fixed-size input forms: 8 bytes (two ports), 4 bytes or 1 byte; 0xFD marks an empty place.
using UsbMidiInFixedFunction = void (*) (void* context, const uint8_t* bytes);
// Counted input: raw bytes for the first port, or whole USB-MIDI event packets.
using UsbMidiInCountedFunction = void (*) (void* context, const uint8_t* bytes, uint32_t count);
using UsbMidiCallFunction = uint32_t (*) (void* context, uint32_t code, uint32_t argument, void* pointer);

struct UsbMidiBindRecord
{
    // Filled by the MIDI driver.
    UsbMidiBindRecord* self;
    void* context;
    UsbMidiNotifyFunction notify;
    uint32_t version;
    uint32_t reserved28;
    UsbMidiInFixedFunction onMidiInDual;
    UsbMidiInFixedFunction onMidiIn4;
    UsbMidiInFixedFunction onMidiIn1;
    UsbMidiInCountedFunction onMidiInCounted;
    UsbMidiInCountedFunction onMidiInPackets;
    // Filled by the USB driver.
    void* usbContext;
    void* usbDeviceObject; // a DEVICE_OBJECT; the MIDI driver references it while bound
    UsbMidiCallFunction dataCall;
    UsbMidiCallFunction controlCall;
    uint16_t vendorId;
    uint16_t productId;
    uint32_t interfaceNumber;
    uint32_t alternateSetting;
    uint32_t inEndpoint;
    uint32_t outEndpoint;
    uint32_t reserved124;
};

static_assert (sizeof (void*) == 8, "the bind record holds 64-bit pointers");
static_assert (sizeof (UsbMidiBindRecord) == 128, "bind record size");
static_assert (offsetof (UsbMidiBindRecord, self) == 0);
static_assert (offsetof (UsbMidiBindRecord, context) == 8);
static_assert (offsetof (UsbMidiBindRecord, notify) == 16);
static_assert (offsetof (UsbMidiBindRecord, version) == 24);
static_assert (offsetof (UsbMidiBindRecord, reserved28) == 28);
static_assert (offsetof (UsbMidiBindRecord, onMidiInDual) == 32);
static_assert (offsetof (UsbMidiBindRecord, onMidiIn4) == 40);
static_assert (offsetof (UsbMidiBindRecord, onMidiIn1) == 48);
static_assert (offsetof (UsbMidiBindRecord, onMidiInCounted) == 56);
static_assert (offsetof (UsbMidiBindRecord, onMidiInPackets) == 64);
static_assert (offsetof (UsbMidiBindRecord, usbContext) == 72);
static_assert (offsetof (UsbMidiBindRecord, usbDeviceObject) == 80);
static_assert (offsetof (UsbMidiBindRecord, dataCall) == 88);
static_assert (offsetof (UsbMidiBindRecord, controlCall) == 96);
static_assert (offsetof (UsbMidiBindRecord, vendorId) == 104);
static_assert (offsetof (UsbMidiBindRecord, productId) == 106);
static_assert (offsetof (UsbMidiBindRecord, interfaceNumber) == 108);
static_assert (offsetof (UsbMidiBindRecord, alternateSetting) == 112);
static_assert (offsetof (UsbMidiBindRecord, inEndpoint) == 116);
static_assert (offsetof (UsbMidiBindRecord, outEndpoint) == 120);
static_assert (offsetof (UsbMidiBindRecord, reserved124) == 124);
