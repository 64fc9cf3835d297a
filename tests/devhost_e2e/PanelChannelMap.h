// The channel map the control panel sends with a format that streams an instrument's first channels:
// the codes of the model's channel table in its order, a filler for an odd count, the rest empty.
// A first-generation instrument streams what its map names, and the ASIO driver hands the stream's
// channels to the host inputs the map enables; a format of more channels than the map names leaves
// the others silent.
#pragma once

#include "control_panel/ChannelTable.h"
#include "control_panel/DeviceRecords.h"

#include <cstdint>
#include <vector>

inline ChannelMapRecord panelChannelMap (uint32_t productId, int inputs, int outputs)
{
    const ChannelTable table = getChannelTable (productId);
    auto fill = [] (uint32_t (&entries)[8], const std::vector<ChannelEntry>& channels, int count)
    {
        size_t n = 0;
        for (; n < 8 && int (n) < count && n < channels.size(); ++n)
            entries[n] = uint32_t (channels[n].code);
        if (n < 8 && (n & 1))
            entries[n++] = kChannelFiller;
        for (; n < 8; ++n)
            entries[n] = kChannelEmpty;
    };
    ChannelMapRecord map {};
    fill (map.inputs, table.inputs, inputs);
    fill (map.outputs, table.outputs, outputs);
    return map;
}
