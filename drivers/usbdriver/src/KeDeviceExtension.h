// The common head of every device extension of the driver, and the device types that tell the three
// kinds of device object apart.
#pragma once

#include "kernel/Wdm.h"

#include <cstdint>

class QVKernelDevice;

constexpr DEVICE_TYPE kKernelDeviceType = 0x8002;   // function device on the USB device
constexpr DEVICE_TYPE kAudioSubDeviceType = 0x8003; // system audio child
constexpr DEVICE_TYPE kMidiSubDeviceType = 0x8004;  // child the MIDI driver binds to

struct KeDeviceExtension
{
    uint64_t mExtensionSize;
    PDEVICE_OBJECT mpDeviceObject;
    QVKernelDevice* mpKernelDevice; // the owner; a kernel device names itself
};
