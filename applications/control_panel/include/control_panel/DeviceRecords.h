// Payloads of the configuration and channel-map dispatch requests (little-endian).
#pragma once

#include <cstddef>
#include <cstdint>

struct ConfigRecord
{
    uint32_t sampleRate;
    uint32_t inputChannels; // streamed from the instrument
    uint32_t inputBits;
    uint32_t outputChannels; // streamed to the instrument
    uint32_t outputBits;
};
static_assert (sizeof (ConfigRecord) == 20);
static_assert (offsetof (ConfigRecord, inputChannels) == 4);
static_assert (offsetof (ConfigRecord, inputBits) == 8);
static_assert (offsetof (ConfigRecord, outputChannels) == 12);
static_assert (offsetof (ConfigRecord, outputBits) == 16);

// Entries: a channel code of the model's table, 254 for a filler channel, 255 for an empty slot.
struct ChannelMapRecord
{
    uint32_t inputs[8];
    uint32_t outputs[8];
};
static_assert (sizeof (ChannelMapRecord) == 64);
static_assert (offsetof (ChannelMapRecord, outputs) == 32);

// What EPT_SetConfigAndChannelMap carries: the configuration, then the map.
struct ConfigAndChannelMapRecord
{
    ConfigRecord config;
    ChannelMapRecord map;
};
static_assert (sizeof (ConfigAndChannelMapRecord) == 84);
static_assert (offsetof (ConfigAndChannelMapRecord, map) == 20);

constexpr uint32_t kChannelFiller = 254;
constexpr uint32_t kChannelEmpty = 255;
