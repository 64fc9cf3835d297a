#include "usbdriver/AudioLoopBackQ.h"

#include <cstring>

void AudioLoopBackQ::reset()
{
    mReadPosition = 0;
    mWritePosition = 0;
    __atomic_store_n (&mFill, 0, __ATOMIC_SEQ_CST);
    std::memset (mSamples, 0, sizeof mSamples);
}

void AudioLoopBackQ::writeSamples (const int32_t* samples, uint32_t count)
{
    if (samples)
        for (uint32_t i = 0; i < count; ++i)
            mSamples[(mWritePosition + i) & (kSlots - 1)] = samples[i];
    mWritePosition += count;
    __atomic_add_fetch (&mFill, int32_t (count), __ATOMIC_SEQ_CST);
}

void AudioLoopBackQ::readSamples (int32_t* destination, uint32_t count)
{
    if (destination)
        for (uint32_t i = 0; i < count; ++i)
            destination[i] = mSamples[(mReadPosition + i) & (kSlots - 1)];
    mReadPosition += count;
    __atomic_sub_fetch (&mFill, int32_t (count), __ATOMIC_SEQ_CST);
}
