#include "ChannelRouting.h"

void ChannelRouting::setIdentity()
{
    for (uint32_t n = 0; n < kMaxChannels; ++n)
        map[n] = n;
    setAllMasks();
}

void ChannelRouting::setAllMasks()
{
    for (uint32_t n = 0; n < kMaxChannels; ++n)
        mask[n] = -1;
}

void ChannelRouting::reset()
{
    setIdentity();
    channels = 0;
    frames = 0;
    samples = nullptr;
    mode = kNone;
}

void ChannelRouting::apply()
{
    if (!samples || mode == kNone || mode > kRemapAndMask || channels > kMaxChannels)
        return;
    int32_t* frame = samples;
    for (uint32_t f = 0; f < frames; ++f, frame += channels)
    {
        if (mode == kMask)
        {
            for (uint32_t j = 0; j < channels; ++j)
                frame[j] &= mask[j];
            continue;
        }
        int32_t t[kMaxChannels];
        for (uint32_t j = 0; j < channels; ++j)
        {
            uint32_t source = map[j] < channels ? map[j] : j;
            t[j] = mode == kRemapAndMask ? frame[source] & mask[source] : frame[source];
        }
        for (uint32_t j = 0; j < channels; ++j)
            frame[j] = t[j];
    }
}
