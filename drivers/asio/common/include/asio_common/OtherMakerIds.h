// Devices of other makers that some routines treat specially, named by role. The identities are
// placeholders: none of these devices is an instrument of this system.
#pragma once

#include "usbdriver/FormatVocabulary.h"
#include "usbdriver/UsbDeviceId.h"

#include <cstddef>

namespace asio_common::other_makers
{
struct Id
{
    uint16_t vendor;
    uint16_t product;
};

// Latencies, devices of the fourth chip-family group with lower safety margins.
constexpr Id kMarkedLatency[4] = {
    { VENDOR_DURNAVEL, 0x0231 }, { VENDOR_DURNAVEL, 0x0232 }, { VENDOR_DURNAVEL, 0x0233 }, { VENDOR_DURNAVEL, 0x0234 }
};
// The one of those counted only from this firmware version on.
constexpr Id kMarkedFromFirmware = { VENDOR_DURNAVEL, 0x0234 };
constexpr uint32_t kMarkedFirmware = 0x1000600;
// A further maker: a fixed margin, and one that depends on the rate.
constexpr Id kFixedMargin = { 0x7A0D, 0x0D01 };
constexpr Id kRateMargin = { 0x7A0D, 0x0D02 };
// Seven devices whose margin is lowered per rate.
constexpr Id kLoweredMargin[7] = { { 0x7A0E, 0x0E01 }, { 0x7A0E, 0x0E02 }, { 0x7A0E, 0x0E03 }, { 0x7A0E, 0x0E04 },
                                   { 0x7A0E, 0x0E05 }, { 0x7A0F, 0x0F01 }, { 0x7A10, 0x1001 } };
// Rate refusals (32000 and 88200) and the swapped input pairs of a four-input device.
constexpr Id kNoSlowRates = { 0x7A11, 0x1101 };
constexpr Id kSwappedInputs = { 0x7A12, 0x1201 };

inline bool is (const UsbDeviceId& d, const Id& id) { return d.is (id.vendor, id.product); }
template <std::size_t N>
bool isAny (const UsbDeviceId& d, const Id (&ids)[N])
{
    for (const Id& id : ids)
        if (is (d, id))
            return true;
    return false;
}
} // namespace asio_common::other_makers
