// Per-model channel names and the codes the driver's channel map carries for them, with the flags that
// say how a model's channel configuration is read, written and shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ChannelEntry
{
    std::string name;
    int code;
};

struct ChannelTable
{
    std::vector<ChannelEntry> inputs;  // index = bit of "inputConfig"
    std::vector<ChannelEntry> outputs; // index = bit of "outputConfig"
    bool countBasedConfig = false;     // the driver reports counts only: the masks are the first n entries
    bool fixedChannels = false;        // the channel-count and bandwidth limits apply to writes
    bool selectableChannels = false;   // channels switched one by one, bit depth chosen by the user
};

// The table of a USB product id; an unknown id gives empty lists and all flags false.
ChannelTable getChannelTable (uint32_t productId);
// Which of the seven tables a product id uses (1..7), 0 for none.
int channelTableNumber (uint32_t productId);
