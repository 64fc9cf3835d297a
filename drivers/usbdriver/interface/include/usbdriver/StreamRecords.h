// The stream records the driver exchanges with its clients: the stream format (6 x u32) and the
// 72-byte stream state (format, device options, performance mode, default buffer size, float flag).
// Little-endian, laid out as the clients read them.
#pragma once

#include "usbdriver/FormatVocabulary.h"

#include <cstddef>
#include <cstdint>

struct StreamFormat
{
    uint32_t rate;
    uint32_t inChannels;
    uint32_t outChannels;
    uint32_t uConfiguration;
    uint32_t inRes;
    uint32_t outRes;

    void reset()
    {
        rate = 44100;
        inChannels = 2;
        outChannels = 0;
        uConfiguration = 0;
        inRes = 16;
        outRes = 16;
    }
    uint32_t inResolution() const { return inRes; }
    uint32_t outResolution() const { return outRes; }
};
static_assert (sizeof (StreamFormat) == 24);
static_assert (offsetof (StreamFormat, inChannels) == 4);
static_assert (offsetof (StreamFormat, outChannels) == 8);
static_assert (offsetof (StreamFormat, uConfiguration) == 12);
static_assert (offsetof (StreamFormat, inRes) == 16);
static_assert (offsetof (StreamFormat, outRes) == 20);

// Clock and digital-output settings of the chip-family devices (bytes 24..51 of the stream state).
struct DeviceOptions
{
    uint32_t reserved;
    uint32_t digitalRate; // rate at which a digital input is locked, 0 when none
    uint32_t usb1Mode;
    uint32_t digitalOutMode;
    uint32_t digitalOutSelector;
    uint16_t mixerIfEWValue;
    uint16_t mixerIfEWIndex;
    uint32_t clockSource;

    void reset()
    {
        reserved = 0;
        digitalRate = 0;
        usb1Mode = 0;
        digitalOutMode = 0;
        digitalOutSelector = 0;
        mixerIfEWValue = 12;
        mixerIfEWIndex = 12;
        clockSource = 0;
    }
    // Values above 1 become 0.
    void setClockSource (uint32_t value) { clockSource = value > 1 ? 0 : value; }
    // True when the two request pairs differ.
    static bool differs (const DeviceOptions& a, const DeviceOptions& b)
    {
        return a.mixerIfEWValue != b.mixerIfEWValue || a.mixerIfEWIndex != b.mixerIfEWIndex;
    }
};
static_assert (sizeof (DeviceOptions) == 28);
static_assert (offsetof (DeviceOptions, digitalRate) == 4);
static_assert (offsetof (DeviceOptions, mixerIfEWValue) == 20);
static_assert (offsetof (DeviceOptions, clockSource) == 24);

struct StreamSettings
{
    StreamFormat channels;
    DeviceOptions options;
    PerformanceMode mPerformanceMode;
    DefaultBufferSize mDefaultBufferSize;
    uint8_t floatSamples; // nonzero: the device streams float samples
    uint8_t reserved[3];

    void reset()
    {
        floatSamples = 0;
        reserved[0] = reserved[1] = reserved[2] = 0;
        mDefaultBufferSize.set (DefaultBufferSize::kDefault, false);
        mPerformanceMode.setDefault();
        channels.reset();
        options.reset();
    }
    // Stores the value with its size clamped to 32..4096 and returns what was stored.
    DefaultBufferSize setDefaultBufferSize (const DefaultBufferSize& value)
    {
        mDefaultBufferSize = value;
        mDefaultBufferSize.clamp();
        return mDefaultBufferSize;
    }
    void clamp()
    {
        mPerformanceMode.clamp();
        mDefaultBufferSize.clamp();
    }
    const DefaultBufferSize& defaultBufferSize() const { return mDefaultBufferSize; }
    const PerformanceMode& performanceMode() const { return mPerformanceMode; }
};
static_assert (sizeof (StreamSettings) == 72);
static_assert (offsetof (StreamSettings, options) == 24);
static_assert (offsetof (StreamSettings, options) + offsetof (DeviceOptions, digitalRate) == 28);
static_assert (offsetof (StreamSettings, mPerformanceMode) == 52);
static_assert (offsetof (StreamSettings, mDefaultBufferSize) == 60);
static_assert (offsetof (StreamSettings, floatSamples) == 68);
