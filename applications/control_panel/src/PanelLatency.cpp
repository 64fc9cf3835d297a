/*
 * Estimates input and output latency for the chosen buffer sizes at a fixed rate of 48000 Hz,
 * returning both sample counts and display text.
 */
#include "control_panel/PanelLatency.h"

#include "asio_common/Latency.h"

namespace control_panel
{
PanelLatencies computeLatencies (int bufferSize, int usbBufferLength, int usbBufferCount)
{
    PerformanceMode mode;
    mode.setLength (uint32_t (usbBufferLength));
    mode.setCount (uint32_t (usbBufferCount));
    UsbDeviceId device;
    device.idVendor = VENDOR_ZANDORIX;
    device.idProduct = 4;
    asio_common::LatencyInfo info;
    // Clamped before the unsigned conversion, so -1 becomes 0 rather than 4294967295.
    info.bufferSize = uint32_t (juce::jlimit (0, 1 << 20, bufferSize));
    asio_common::computeLatencies (mode, device, 0, info, 48000, false);

    PanelLatencies result;
    result.inputSamples = info.inputLatency;
    result.outputSamples = info.outputLatency;
    // Samples become milliseconds at the same 48000 rate passed above: 480 samples give 10.0ms.
    result.inputText = juce::String::formatted ("Expected input latency: %.1fms", double (float (info.inputLatency) * 1000.0f / 48000.0f));
    result.outputText =
        juce::String::formatted ("Expected output latency: %.1fms", double (float (info.outputLatency) * 1000.0f / 48000.0f));
    return result;
}
} // namespace control_panel
