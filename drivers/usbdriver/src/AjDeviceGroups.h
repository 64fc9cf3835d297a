// The single devices and the small group that the control and MIDI channel and the MIDI child name.
#pragma once

#include "usbdriver/DeviceGroups.h"

namespace UsbDeviceGroups
{
// Devices whose channel carries 4 MIDI bytes of port 0 and a control byte.
inline constexpr DeviceIdRow kAjM4C1Devices[] = {
    { kVendorMixerIf, 0x0012 }, { kVendorMixerIf, 0x0015 }, { kVendorMixerIf, 0x0016 }, { kVendorMixerIf, 0x0017 },
    { kVendorMixerIf, 0x0018 }, { kVendorMixerIf, 0x0019 }, { kVendorMixerIf, 0x001A }, { kVendorOtherC1, 0x0A40 },
    { kVendorOtherC1, 0x0A41 }, { kVendorOtherC1, 0x0A42 },
};
// A device with a settings record sent as serial control frames at each start.
constexpr DeviceIdRow kVantrelIf { kVendorOtherC2, 0x0F20 };
// A device that takes one regular-MIDI packet per kick at high speed.
constexpr DeviceIdRow kSinglePacketIf { kVendorOtherC2, 0x0F21 };
// A device whose channel always carries one MIDI byte and a control byte.
constexpr DeviceIdRow kFixedM1C1If { kVendorOtherC2, 0x0F22 };
// A device whose MIDI function reads the whole real configuration descriptor: the MIDI child forwards
// its configuration descriptor requests instead of answering them.
constexpr DeviceIdRow kFullDescriptorMidiIf { kVendorOtherC2, 0x0F40 };
} // namespace UsbDeviceGroups
