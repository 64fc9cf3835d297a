// Other makers' interfaces on the simulated bus for the driver's device-function tests: the DSP mixer
// interfaces (MixerIfA, B, D, E) with their vendor requests, switch byte and controller packets, the
// CpldByte board and the interface that keeps its rate in a register. Every vendor request is recorded.
#pragma once

#include "usbdriver/UsbDeviceId.h"

#include "usb/UsbDeviceModel.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

class MixerIfDeviceModel : public usb::UsbDeviceModel
{
public:
    static constexpr uint8_t kControlInEndpoint = 0x83;

    struct Request
    {
        usb::SetupPacket setup;
        std::vector<uint8_t> data; // what an OUT request carried
        int64_t time = 0;          // the kernel clock when the request arrived (100 ns)
    };

    explicit MixerIfDeviceModel (DeviceIdRow identity, bool highSpeed = true);

    bool highSpeed() const override { return high; }
    std::vector<uint8_t> deviceDescriptor() const override;
    std::vector<uint8_t> configurationDescriptor (uint8_t index) const override;
    std::vector<uint8_t> stringDescriptor (uint8_t index, uint16_t languageId) const override;
    std::optional<size_t> controlRequest (const usb::SetupPacket& setup, uint8_t* data) override;
    // The control IN pipe: the queued 4-byte controller packets, as many as fit.
    std::optional<size_t> in (uint8_t endpoint, uint64_t frame, uint8_t* data, size_t maxLength) override;
    bool out (uint8_t, uint64_t, const uint8_t*, size_t) override { return false; }

    std::vector<Request> takeRequests();
    // Vendor requests with this number, in order.
    std::vector<Request> requestsOf (uint8_t request) const;

    // The switch byte the device reports (request 73, wIndex 1); a change also queues controller 104.
    void setSwitches (uint8_t switches);
    void queueControllerPacket (uint8_t controller, uint8_t value);
    void queuePacket (const std::array<uint8_t, 4>& packet);

    std::array<uint8_t, 256> effectBlock {}; // the answer of IN request 66
    std::array<uint8_t, 2048> flash {};      // user flash blocks at wIndex 0x7C..0x7F
    std::array<uint8_t, 5> channelStatus {}; // the answer of IN request 65
    // Requests that stall; flash blocks (by wIndex) whose IN answer is short.
    std::set<uint8_t> refused;
    std::set<uint16_t> shortFlashBlocks;

private:
    const DeviceIdRow id;
    const bool high;
    mutable std::mutex mutex;
    std::vector<Request> requests;
    std::deque<std::array<uint8_t, 4>> packets;
    uint8_t switches = 0x02; // panel button released
};
