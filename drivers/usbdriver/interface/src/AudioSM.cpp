#include "usbdriver/AudioSM.h"

#include <cstdio>
#include <cstring>

void audioInt32CopySet (int32_t* dst, const int32_t* src, uint32_t count) { std::memcpy (dst, src, size_t (count) * sizeof (int32_t)); }

void audioInt32Add (int32_t* dst, const int32_t* src, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        dst[i] = int32_t (uint32_t (dst[i]) + uint32_t (src[i]));
}

void audioInt32CopyShift8 (int32_t* dst, const int32_t* src, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        dst[i] = int32_t (uint32_t (src[i]) << 8);
}

void audioInt32ClipShift8 (int32_t* samples, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t s = samples[i];
        if (s < -0x800000)
            samples[i] = int32_t (0x80000000u);
        else if (s > 0x7FFFFF)
            samples[i] = 0x7FFFFF00;
        else
            samples[i] = int32_t (uint32_t (s) << 8);
    }
}

uint32_t AudioSM::framesFor (uint32_t channels, uint32_t extraBytes)
{
    const uint64_t bytesPerFrame = uint64_t (channels) * 4 + extraBytes;
    if (bytesPerFrame == 0)
        return 0;
    uint64_t frames = kSampleAreaBytes / bytesPerFrame;
    frames &= ~uint64_t (255);
    return frames > kMaxFrames ? kMaxFrames : uint32_t (frames);
}

AudioSM::Geometry AudioSM::init (AudioSM& ring, uint32_t channels, uint32_t monoChannels, uint32_t sampleRate, uint32_t extraBytes,
                                 AudioSMLog log)
{
    char line[64];
    if (channels == 0)
    {
        if (log)
            log ("AudioSM::init nChannels is 0\n");
        channels = 2;
    }
    else if (channels > kMaxChannels)
    {
        if (log)
        {
            std::snprintf (line, sizeof line, "AudioSM::init nChannels is %d\n", int (channels));
            log (line);
        }
        channels = 2;
    }
    if (monoChannels > kMonoRings)
    {
        if (log)
        {
            std::snprintf (line, sizeof line, "AudioSM::init mMonoChannels is %d\n", int (monoChannels));
            log (line);
        }
        monoChannels = kMonoRings;
    }

    Geometry g;
    g.channels = channels;
    g.monoChannels = monoChannels;
    g.audioBytesPerFrame = channels * 4;
    g.frames = framesFor (channels, extraBytes);
    // A frame that does not fit leaves no ring and no extra area.
    g.extraBytes = g.frames ? extraBytes : 0;
    const uint32_t audioBytes = g.frames * g.audioBytesPerFrame;
    g.extraOffset = (audioBytes + 15u) & ~15u;

    ring.mSampleRate = sampleRate;
    ring.mChannels = channels;
    ring.mMonoChannels = monoChannels;
    ring.mAudioBytesPerFrame = g.audioBytesPerFrame;
    ring.mExtraBytes = g.extraBytes;
    ring.mBytesPerFrame = g.audioBytesPerFrame + g.extraBytes;
    ring.mFrames = g.frames;
    ring.mAudioBytes = audioBytes;
    ring.mExtraAreaBytes = g.frames * g.extraBytes;
    ring.mExtraOffset = g.extraOffset;
    ring.mWritePosition = 0;
    ring.mWriteOffset = 0;
    std::memset (ring.mReserved0, 0, sizeof ring.mReserved0);
    std::memset (ring.mSamples, 0, sizeof ring.mSamples);
    std::memset (ring.mMono, 0, sizeof ring.mMono);
    return g;
}

namespace
{
int32_t* framesAt (AudioSM& ring, const AudioSM::Geometry& g, uint32_t index)
{
    return reinterpret_cast<int32_t*> (ring.mSamples) + size_t (index) * g.channels;
}

uint8_t* extraAt (AudioSM& ring, const AudioSM::Geometry& g, uint32_t index)
{
    return ring.mSamples + g.extraOffset + size_t (index) * g.extraBytes;
}

void lowerLead (uint32_t* stat, uint32_t lead)
{
    uint32_t seen = __atomic_load_n (stat, __ATOMIC_SEQ_CST);
    while (lead < seen && !__atomic_compare_exchange_n (stat, &seen, lead, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
    }
}
} // namespace

void AudioSM::readFrames (AudioSM& ring, const Geometry& g, uint32_t* position, int32_t* dst, uint32_t count, AudioSampleRoutine routine,
                          uint8_t* extraDst, uint32_t* stats)
{
    const uint32_t p = *position;
    int64_t missing = 0;
    if (stats)
    {
        const uint32_t written =
            __atomic_load_n (&ring.mWritePosition, __ATOMIC_ACQUIRE) + uint32_t (__atomic_load_n (&ring.mWriteOffset, __ATOMIC_RELAXED));
        missing = int32_t (count + p - written);
        if (missing > int64_t (count))
            missing = count;
        if (missing > 0)
        {
            __atomic_add_fetch (&stats[0], uint32_t (missing), __ATOMIC_SEQ_CST);
            __atomic_exchange_n (&stats[1], 0u, __ATOMIC_SEQ_CST);
        }
        else
            lowerLead (&stats[1], written - p - count);
    }

    if (routine && dst)
    {
        if (g.frames == 0)
            std::memset (dst, 0, size_t (count) * g.channels * sizeof (int32_t));
        else
        {
            uint32_t index = p % g.frames;
            uint32_t left = count;
            int32_t* out = dst;
            while (left)
            {
                const uint32_t n = left < g.frames - index ? left : g.frames - index;
                routine (out, framesAt (ring, g, index), n * g.channels);
                out += size_t (n) * g.channels;
                left -= n;
                index = 0;
            }
            if (missing > 0)
                std::memset (dst + size_t (count - uint32_t (missing)) * g.channels, 0, size_t (missing) * g.channels * sizeof (int32_t));
        }
    }

    if (extraDst && g.extraBytes && g.frames)
    {
        uint32_t index = p % g.frames;
        uint32_t left = count;
        uint8_t* out = extraDst;
        while (left)
        {
            const uint32_t n = left < g.frames - index ? left : g.frames - index;
            const size_t bytes = size_t (n) * g.extraBytes;
            std::memcpy (out, extraAt (ring, g, index), bytes);
            std::memset (extraAt (ring, g, index), 0, bytes);
            out += bytes;
            left -= n;
            index = 0;
        }
    }

    *position = p + count;
}

void AudioSM::writeFrames (AudioSM& ring, const Geometry& g, const int32_t* src, uint32_t count, const uint8_t* extraSrc, int32_t offset)
{
    // The readers take the offset with the position, which is released after it.
    __atomic_store_n (&ring.mWriteOffset, offset, __ATOMIC_RELAXED);
    const uint32_t position = __atomic_load_n (&ring.mWritePosition, __ATOMIC_RELAXED);
    if (g.frames)
    {
        const uint32_t start = (uint32_t (offset) + position) % g.frames;
        if (src)
        {
            uint32_t index = start;
            uint32_t left = count;
            const int32_t* in = src;
            while (left)
            {
                const uint32_t n = left < g.frames - index ? left : g.frames - index;
                std::memcpy (framesAt (ring, g, index), in, size_t (n) * g.audioBytesPerFrame);
                in += size_t (n) * g.channels;
                left -= n;
                index = 0;
            }
        }
        if (extraSrc && g.extraBytes)
        {
            uint32_t index = start;
            uint32_t left = count;
            const uint8_t* in = extraSrc;
            while (left)
            {
                const uint32_t n = left < g.frames - index ? left : g.frames - index;
                const size_t bytes = size_t (n) * g.extraBytes;
                std::memcpy (extraAt (ring, g, index), in, bytes);
                in += bytes;
                left -= n;
                index = 0;
            }
        }
    }
    __atomic_store_n (&ring.mWritePosition, position + count, __ATOMIC_RELEASE);
}
