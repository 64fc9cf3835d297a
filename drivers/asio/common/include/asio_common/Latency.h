// The latencies the driver reports and the output offset of the device's output ring, from the
// USB performance mode, the device identity, the buffer size and the sample rate.
#pragma once

#include "usbdriver/FormatVocabulary.h"
#include "usbdriver/UsbDeviceId.h"

#include <cstdint>

namespace asio_common
{

struct LatencyInfo
{
    uint32_t bufferSize = 0; // frames per buffer half
    uint32_t forced = 0;
    int32_t outputOffset = 0;
    int32_t inputLatency = 0;
    int32_t outputLatency = 0;
};
static_assert (sizeof (LatencyInfo) == 20);

void computeLatencies (const PerformanceMode& mode, const UsbDeviceId& device, uint32_t firmwareVersion, LatencyInfo& latency,
                       uint32_t sampleRate, bool interruptMode);

} // namespace asio_common
