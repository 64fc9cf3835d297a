/*
 * Plays the device side of the mixer interfaces for the tests. A control request is first recorded
 * with its data and the kernel clock, then answered from the public arrays or stalled by returning
 * nullopt. Controller packets wait in a queue that the tests fill and the control IN endpoint
 * drains. One mutex guards the request list, the packet queue and the switch byte, while tests
 * fill the public arrays and refusal sets directly, without that lock.
 */
#include "MixerIfDeviceModel.h"

#include "DescriptorBuilder.h"

#include "kernel/Simulation.h"

#include <algorithm>
#include <cstring>
#include <utility>

MixerIfDeviceModel::MixerIfDeviceModel (DeviceIdRow identity, bool highSpeed) : id (identity), high (highSpeed)
{
    // The pattern wraps at 8 bits: byte 0 is 3, byte 1 is 10 and byte 37 is 262 - 256 = 6. A
    // zeroed buffer therefore cannot pass for flash contents.
    for (size_t i = 0; i < flash.size(); ++i)
        flash[i] = uint8_t (i * 7 + 3);
}

std::vector<uint8_t> MixerIfDeviceModel::deviceDescriptor() const
{
    return {
        18,   1,    0x00, 0x02, 0, 0, 0, 64, uint8_t (id.vendor), uint8_t (id.vendor >> 8), uint8_t (id.product), uint8_t (id.product >> 8),
        0x00, 0x01, 1,    2,    0, 1
    };
}

std::vector<uint8_t> MixerIfDeviceModel::configurationDescriptor (uint8_t index) const
{
    if (index != 0)
        return {};
    // One vendor interface with the control channel's IN endpoint.
    return DescriptorBuilder (1).interface (0, 0, 1, 255, 0).endpoint (kControlInEndpoint, 3, 64, 1).finish();
}

std::vector<uint8_t> MixerIfDeviceModel::stringDescriptor (uint8_t index, uint16_t) const
{
    if (index == 1)
        return { 10, 3, 'M', 0, 'x', 0, 'I', 0, 'f', 0 };
    return {};
}

std::optional<size_t> MixerIfDeviceModel::controlRequest (const usb::SetupPacket& s, uint8_t* data)
{
    std::lock_guard<std::mutex> lock (mutex);
    const bool in = (s.bmRequestType & usb::kDirectionIn) != 0;
    Request r { s, {}, kernel::sim::clock().interruptTime() };
    if (!in && s.wLength)
        r.data.assign (data, data + s.wLength);
    // Recording comes before the refusal check, so stalled requests and their retries are counted
    // too.
    requests.push_back (r);
    if ((s.bmRequestType & 0x60) != usb::kRequestTypeVendor || refused.count (s.bRequest))
        return std::nullopt;
    switch (s.bRequest)
    {
        case 66:
            if (!in)
                return s.wLength;
            std::memcpy (data, effectBlock.data(), std::min<size_t> (s.wLength, effectBlock.size()));
            return std::min<size_t> (s.wLength, effectBlock.size());
        case 73:
            if (in)
            {
                if (s.wLength < 1)
                    return 0;
                data[0] = switches;
                return 1;
            }
            return 0;
        case 77:
        case 84: return in ? std::nullopt : std::optional<size_t> (s.wLength);
        case 85:
        {
            if (s.wIndex < 0x7C || s.wIndex > 0x7F || s.wLength != 512)
                return std::nullopt;
            // Block 0x7D starts at (0x7D - 0x7C) * 512 = byte 512. The range check above keeps the
            // copy inside the 2048 bytes.
            uint8_t* block = flash.data() + (s.wIndex - 0x7C) * 512;
            if (!in)
            {
                std::memcpy (block, data, 512);
                return 512;
            }
            std::memcpy (data, block, 512);
            // A short block still has its 512 bytes copied; only the reported length drops to 100.
            return shortFlashBlocks.count (s.wIndex) ? 100 : 512;
        }
        case 65: // digital-output channel status: five bytes read, one byte a request written
            if (!in)
                return 0;
            std::memcpy (data, channelStatus.data(), std::min<size_t> (s.wLength, channelStatus.size()));
            return std::min<size_t> (s.wLength, channelStatus.size());
        case 1: // rate register write (wValue 0xF0, wIndex 0x1F0, one byte)
            return in ? std::nullopt : std::optional<size_t> (s.wLength);
        case 0x81:
            if (!in || s.wLength < 1)
                return std::nullopt;
            data[0] = 0xC0;
            return 1;
        default: return std::nullopt;
    }
}

std::optional<size_t> MixerIfDeviceModel::in (uint8_t endpoint, uint64_t, uint8_t* data, size_t maxLength)
{
    std::lock_guard<std::mutex> lock (mutex);
    if (endpoint != kControlInEndpoint || packets.empty())
        return std::nullopt;
    size_t n = 0;
    // Only whole packets leave the queue: a maxLength of 10 takes two packets, returns 8 and keeps
    // the rest queued. Below 4 the answer is 0 bytes, not a stall.
    while (!packets.empty() && n + 4 <= maxLength)
    {
        std::memcpy (data + n, packets.front().data(), 4);
        packets.pop_front();
        n += 4;
    }
    return n;
}

std::vector<MixerIfDeviceModel::Request> MixerIfDeviceModel::takeRequests()
{
    std::lock_guard<std::mutex> lock (mutex);
    return std::exchange (requests, {});
}

std::vector<MixerIfDeviceModel::Request> MixerIfDeviceModel::requestsOf (uint8_t request) const
{
    std::lock_guard<std::mutex> lock (mutex);
    std::vector<Request> out;
    for (const Request& r : requests)
        if (r.setup.bRequest == request && (r.setup.bmRequestType & 0x60) == usb::kRequestTypeVendor)
            out.push_back (r);
    return out;
}

void MixerIfDeviceModel::setSwitches (uint8_t value)
{
    {
        // The lock must end with this scope, because queuePacket takes the same non-recursive
        // mutex again.
        std::lock_guard<std::mutex> lock (mutex);
        if (switches == value)
            return;
        switches = value;
    }
    queueControllerPacket (104, value);
}

void MixerIfDeviceModel::queueControllerPacket (uint8_t controller, uint8_t value) { queuePacket ({ 0x0B, 0xB0, controller, value }); }

void MixerIfDeviceModel::queuePacket (const std::array<uint8_t, 4>& packet)
{
    std::lock_guard<std::mutex> lock (mutex);
    packets.push_back (packet);
}
