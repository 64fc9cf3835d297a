// Remaps and masks the samples of each frame of a block of interleaved 32-bit samples in place.
#pragma once

#include <cstdint>

struct ChannelRouting
{
    static constexpr uint32_t kMaxChannels = 32;
    enum Mode : uint32_t
    {
        kNone = 0,
        kRemap = 1,
        kMask = 2,
        kRemapAndMask = 3
    };

    uint32_t map[kMaxChannels]; // map[j]: the sample of the frame that becomes sample j
    int32_t mask[kMaxChannels]; // AND-masks: -1 passes a sample, 0 silences it
    uint32_t channels;
    uint32_t frames;
    int32_t* samples;
    uint32_t mode;

    void setIdentity();
    void setAllMasks();
    void reset();
    // Applies the mode to channels x frames samples. A block of more than 32 channels is left alone;
    // a map entry at or past the channel count takes the sample of its own position.
    void apply();
};
