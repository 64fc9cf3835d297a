#pragma once
// A small in-process ASIO driver for the ASIO device type's tests: fixed channels of one sample type,
// a clock thread that fills the inputs and calls the host, and a record of what the host asked. The
// test loads the module itself and reaches this record through testAsioDriverControl(); testAsioDriverReset() clears it
// while no driver object is alive.

#include "asio/Asio.h"

#include <atomic>
#include <cstdint>

namespace test_asio
{
// {5E3A9C41-7B2D-4F08-A6C3-1D9E8B7F2A64}
inline constexpr CLSID kClsid { 0x5E3A9C41, 0x7B2D, 0x4F08, { 0xA6, 0xC3, 0x1D, 0x9E, 0x8B, 0x7F, 0x2A, 0x64 } };
constexpr int kMaxChannels = 8;
constexpr int kPatternLength = 8;

struct Control
{
    // Set before the driver object is created.
    int32_t sampleType = ASIOSTInt32LSB;
    int32_t inputs = 2, outputs = 2;
    int32_t minSize = 64, maxSize = 1024, preferredSize = 256, granularity = -1;
    double rate = 48000;
    int32_t inputLatencyExtra = 11, outputLatencyExtra = 22; // latencies are the buffer size plus these
    bool initFails = false;
    bool createBuffersFails = false;
    // Input frame f of every input channel holds inputWords[f % kPatternLength] (raw 32-bit words).
    uint32_t inputWords[kPatternLength] = {};

    // Set to an asioMessage selector, the clock thread sends it before its next switch and stores the
    // host's answer.
    std::atomic<int32_t> messageToSend { 0 }, messageAnswer { -1 };

    // What the host asked.
    std::atomic<int> objects { 0 }, initCalls { 0 }, createBuffersCalls { 0 }, disposeBuffersCalls { 0 }, startCalls { 0 }, stopCalls { 0 },
        controlPanelCalls { 0 }, switches { 0 }, timeInfoSwitches { 0 }, outputReadyCalls { 0 };
    int32_t createdChannels = 0, createdSize = 0;
    ASIOBufferInfo created[2 * kMaxChannels] = {};
    double requestedRate = 0;
    // The output words of switch number 3 (the host has run a full block by then), per output buffer
    // in createBuffers order; capturedValid once written.
    uint32_t capturedOutput[kMaxChannels][kPatternLength] = {};
    std::atomic<bool> capturedValid { false };
    // Whether the clock thread is running (it clears this as it ends).
    std::atomic<bool> clockRunning { false };
};
} // namespace test_asio

extern "C" test_asio::Control* testAsioDriverControl();
extern "C" void testAsioDriverReset();
