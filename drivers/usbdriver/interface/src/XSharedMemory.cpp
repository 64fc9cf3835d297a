/*
 * Paces output frames into the shared audio ring against the capture position, asking for and
 * writing nothing while that position is negative or the ring has no frames.
 */
#include "usbdriver/XSharedMemory.h"

uint32_t XSharedMemory::outputFramesWanted (const XSharedMemory& m, const AudioSM::Geometry& g, uint32_t lead)
{
    if (!g.frames)
        return 0;
    const int32_t position = __atomic_load_n (&m.mCapturePosition, __ATOMIC_ACQUIRE);
    if (position < 0)
        return 0;
    // The other half of the ring holds the frames the driver may still read.
    const uint32_t most = g.frames / 2;
    if (lead > most)
        lead = most;
    // Negative when the writer has fallen behind: with a lead of 64, write position 100 and
    // capture position 110 give -10, so 74 frames are wanted, up to half the ring.
    const int32_t ahead = int32_t (__atomic_load_n (&m.mAudio.mWritePosition, __ATOMIC_ACQUIRE) - uint32_t (position));
    if (ahead >= int32_t (lead))
        return 0;
    const int64_t wanted = int64_t (lead) - ahead;
    return wanted > int64_t (most) ? most : uint32_t (wanted);
}

uint32_t XSharedMemory::writeOutput (XSharedMemory& m, const AudioSM::Geometry& g, const int32_t* src, uint32_t frames,
                                     const uint8_t* extraSrc)
{
    if (!g.frames || __atomic_load_n (&m.mCapturePosition, __ATOMIC_ACQUIRE) < 0)
        return 0;
    AudioSM::writeFrames (m.mAudio, g, src, frames, extraSrc);
    return frames;
}
