// The stream format and the stream state record as the driver's clients read them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace usbdriver
{

// Input of the set-channels request and the first 24 bytes of the stream state.
struct StreamFormat
{
    uint32_t sampleRate = 0;
    uint32_t inputChannels = 0;
    uint32_t outputChannels = 0;
    uint32_t configuration = 0;
    uint32_t inputResolution = 0;  // bits
    uint32_t outputResolution = 0; // bits
};
static_assert (sizeof (StreamFormat) == 24, "StreamFormat is 24 bytes");

// The 72-byte stream state record.
struct StreamSettings
{
    StreamFormat format;                 // 0
    uint32_t deviceSettings[7] = {};     // 24; deviceSettings[1] (byte 28) is the locked rate
    uint32_t performanceLength = 3;      // 52
    uint32_t performanceCount = 3;       // 56
    uint32_t defaultBufferSize = 256;    // 60
    uint32_t defaultBufferSizeForce = 0; // 64
    uint8_t floatSamples = 0;            // 68
    uint8_t reserved[3] = {};

    uint32_t lockedRate() const { return deviceSettings[1]; }

    // Float samples off, 256 frames not forced, performance mode 3/3, 44100 Hz with 2 inputs and no
    // outputs at 16 bits, configuration 0, device settings cleared.
    void reset()
    {
        *this = StreamSettings {};
        format.sampleRate = 44100;
        format.inputChannels = 2;
        format.outputChannels = 0;
        format.configuration = 0;
        format.inputResolution = 16;
        format.outputResolution = 16;
    }
};
static_assert (sizeof (StreamSettings) == 72, "StreamSettings is 72 bytes");
static_assert (offsetof (StreamSettings, deviceSettings) == 24);
static_assert (offsetof (StreamSettings, performanceLength) == 52);
static_assert (offsetof (StreamSettings, defaultBufferSize) == 60);
static_assert (offsetof (StreamSettings, floatSamples) == 68);

} // namespace usbdriver
