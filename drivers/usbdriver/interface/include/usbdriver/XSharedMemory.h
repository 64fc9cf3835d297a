// A streaming client's 2 MB block, which the client allocates and the driver keeps locked while the
// client streams: the client's output ring, its wake threshold and capture position, the attach
// request, the ring's underrun statistics and the extra-data staging area. Little-endian.
#pragma once

#include "usbdriver/AudioSM.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)
struct XSharedMemory
{
    static constexpr uint32_t kBytes = 2097152;

    AudioSM mAudio;                 // the client writes, the driver reads
    int32_t mNotificationThreshold; // frames beyond the capture position that wake the client
    int32_t mCapturePosition;       // -1 until attached, then advanced by the client
    uint32_t mAttachRequest;        // non-zero once the client is ready to be attached
    uint32_t mStats[2];             // frames missing, smallest lead
    uint8_t mStaging[520096];       // extra bytes per frame of the designated file

    // The client's side of its output ring. The driver's attach sets the ring's write position to the
    // capture position, so output counts from the attach on; before it (capture position -1) none is
    // written.
    // Frames to write for the ring to run `lead` frames ahead of the client's capture position (at
    // most half the ring); 0 while not attached. Bulk audio output plays about 373 ms (17920 frames
    // at 48 kHz) behind the writes: its writers need a longer lead than this allows.
    static uint32_t outputFramesWanted (const XSharedMemory& m, const AudioSM::Geometry& g, uint32_t lead);
    // Writes frames at the ring's write position once attached; returns the frames taken.
    static uint32_t writeOutput (XSharedMemory& m, const AudioSM::Geometry& g, const int32_t* src, uint32_t frames,
                                 const uint8_t* extraSrc = nullptr);
};
#pragma pack(pop)
static_assert (sizeof (XSharedMemory) == XSharedMemory::kBytes);
static_assert (offsetof (XSharedMemory, mNotificationThreshold) == 0x18104C);
static_assert (offsetof (XSharedMemory, mCapturePosition) == 0x181050);
static_assert (offsetof (XSharedMemory, mAttachRequest) == 0x181054);
static_assert (offsetof (XSharedMemory, mStats) == 0x181058);
static_assert (offsetof (XSharedMemory, mStaging) == 0x181060);

// The record of QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT, in the caller's output buffer: attach (non-zero)
// or detach, and the block's address in the client (unaligned).
#pragma pack(push, 1)
struct StreamInfoRecord
{
    uint8_t mAttach;
    uint8_t mReserved[3];
    uint64_t mAddress;
};
#pragma pack(pop)
static_assert (sizeof (StreamInfoRecord) == 12);
static_assert (offsetof (StreamInfoRecord, mAddress) == 4);
