// A device plugged into the simulated USB bus: its descriptors, its answers to control requests and
// its endpoint data, frame by frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace usb
{

struct SetupPacket
{
    uint8_t bmRequestType; // bit 7 direction (1: device to host), bits 5-6 type, bits 0-4 recipient
    uint8_t bRequest;
    uint16_t wValue;
    uint16_t wIndex;
    uint16_t wLength;
};

constexpr uint8_t kRequestTypeStandard = 0x00;
constexpr uint8_t kRequestTypeClass = 0x20;
constexpr uint8_t kRequestTypeVendor = 0x40;
constexpr uint8_t kRecipientDevice = 0;
constexpr uint8_t kRecipientInterface = 1;
constexpr uint8_t kRecipientEndpoint = 2;
constexpr uint8_t kRecipientOther = 3;
constexpr uint8_t kDirectionIn = 0x80;

class UsbDeviceModel
{
public:
    virtual ~UsbDeviceModel() = default;

    virtual bool highSpeed() const = 0;
    virtual std::vector<uint8_t> deviceDescriptor() const = 0;
    // The complete configuration (configuration, interface, class and endpoint descriptors) by index.
    virtual std::vector<uint8_t> configurationDescriptor (uint8_t index) const = 0;
    // A string descriptor; empty when there is none.
    virtual std::vector<uint8_t> stringDescriptor (uint8_t index, uint16_t languageId) const = 0;

    // A class or vendor request. For IN requests `data` has room for wLength bytes and the answer's
    // length is returned; for OUT requests `data` holds wLength bytes. Empty means the device stalls.
    virtual std::optional<size_t> controlRequest (const SetupPacket& setup, uint8_t* data) = 0;

    virtual void configurationSelected (uint8_t /*configurationValue*/) {}
    virtual void interfaceSelected (uint8_t /*interface*/, uint8_t /*alternate*/) {}

    // One transaction on an IN endpoint at this (micro)frame: the bytes written into `data` (at most
    // maxLength), or empty for a NAK (no data now).
    virtual std::optional<size_t> in (uint8_t endpoint, uint64_t frame, uint8_t* data, size_t maxLength) = 0;
    // One transaction on an OUT endpoint; false for a NAK (the host retries later).
    virtual bool out (uint8_t endpoint, uint64_t frame, const uint8_t* data, size_t length) = 0;
    // Called before each isochronous OUT packet is served: the microframe its transfer was submitted in.
    virtual void isochronousOutSubmitted (uint8_t /*endpoint*/, uint64_t /*microframe*/) {}

    // Called once per (micro)frame before the endpoints are served.
    virtual void frameStarted (uint64_t /*frame*/) {}
};

} // namespace usb
