#pragma once
// The latencies the settings page expects from the driver settings, worked out as the driver does for
// product 4 at 48000 Hz.
#include <juce_core/juce_core.h>

namespace control_panel
{
struct PanelLatencies
{
    int inputSamples = 0;
    int outputSamples = 0;
    juce::String inputText;  // "Expected input latency: %.1fms"
    juce::String outputText; // "Expected output latency: %.1fms"
};

/** bufferSize B, USB buffer length L (1..5) and count N (2..4); a length or count out of range is
    taken as the driver's default. */
PanelLatencies computeLatencies (int bufferSize, int usbBufferLength, int usbBufferCount);
} // namespace control_panel
