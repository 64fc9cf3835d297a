// The audio ring shared between the driver and its user-mode clients: the capture ring inside the
// driver's shared block and the head of each streaming client's output memory. Interleaved i32
// frames, 16 mono rings, an optional extra area beside the frames, and the header the clients read.
// Little-endian; every offset is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

// Sample routines handed to the readers: (destination, source, sample count).
using AudioSampleRoutine = void (*) (int32_t* dst, const int32_t* src, uint32_t count);

void audioInt32CopySet (int32_t* dst, const int32_t* src, uint32_t count);
void audioInt32Add (int32_t* dst, const int32_t* src, uint32_t count);
void audioInt32CopyShift8 (int32_t* dst, const int32_t* src, uint32_t count);
// In place: the finishing clip of a mix of 24-bit samples into the top of 32 bits.
void audioInt32ClipShift8 (int32_t* samples, uint32_t count);

// Receives the init warnings (one formatted line each); may be null.
using AudioSMLog = void (*) (const char* line);

#pragma pack(push, 4)
struct AudioSM
{
    static constexpr uint32_t kSampleAreaBytes = 0x80000;
    static constexpr uint32_t kMonoRings = 16;
    static constexpr uint32_t kMonoRingSamples = 0x4000;
    static constexpr uint32_t kMaxChannels = 32;
    static constexpr uint32_t kMaxFrames = 16384;

    // What the owner of a ring keeps on its own side from init on; every access is computed from it,
    // never from the header in the shared memory.
    struct Geometry
    {
        uint32_t frames = 0;
        uint32_t channels = 0;
        uint32_t audioBytesPerFrame = 0;
        uint32_t monoChannels = 0;
        uint32_t extraBytes = 0;
        uint32_t extraOffset = 0;
    };

    uint8_t mSamples[kSampleAreaBytes];
    int32_t mMono[kMonoRings][kMonoRingSamples];
    uint32_t mFrames;
    uint32_t mReserved0[3];
    uint8_t mReserved1[4096];
    uint64_t mStreamingClientToken;
    uint64_t mStreamingClientMarker;
    uint32_t mWritePosition;
    int32_t mWriteOffset;
    uint32_t mSampleRate;
    uint32_t mBytesPerFrame;
    uint32_t mChannels;
    uint32_t mAudioBytesPerFrame;
    uint32_t mAudioBytes;
    uint32_t mMonoChannels;
    uint32_t mExtraBytes;
    uint32_t mExtraAreaBytes;
    uint32_t mExtraOffset;

    // Frames in a ring of the given frame size: the sample area divided, rounded down to 256, at most
    // 16384; 0 when a frame does not fit.
    static uint32_t framesFor (uint32_t channels, uint32_t extraBytes);

    static Geometry init (AudioSM& ring, uint32_t channels, uint32_t monoChannels, uint32_t sampleRate, uint32_t extraBytes,
                          AudioSMLog log = nullptr);

    // Reads count frames at *position and advances it by count. stats: {frames found missing,
    // smallest lead seen}, changed atomically; may be null.
    static void readFrames (AudioSM& ring, const Geometry& g, uint32_t* position, int32_t* dst, uint32_t count, AudioSampleRoutine routine,
                            uint8_t* extraDst, uint32_t* stats);

    // Writes count frames at mWritePosition + offset, then advances mWritePosition.
    static void writeFrames (AudioSM& ring, const Geometry& g, const int32_t* src, uint32_t count, const uint8_t* extraSrc,
                             int32_t offset = 0);
};
#pragma pack(pop)

static_assert (sizeof (AudioSM) == 1577036);
static_assert (offsetof (AudioSM, mMono) == 0x80000);
static_assert (offsetof (AudioSM, mFrames) == 0x180000);
static_assert (offsetof (AudioSM, mStreamingClientToken) == 0x181010);
static_assert (offsetof (AudioSM, mStreamingClientMarker) == 0x181018);
static_assert (offsetof (AudioSM, mWritePosition) == 0x181020);
static_assert (offsetof (AudioSM, mWriteOffset) == 0x181024);
static_assert (offsetof (AudioSM, mSampleRate) == 0x181028);
static_assert (offsetof (AudioSM, mBytesPerFrame) == 0x18102C);
static_assert (offsetof (AudioSM, mChannels) == 0x181030);
static_assert (offsetof (AudioSM, mAudioBytesPerFrame) == 0x181034);
static_assert (offsetof (AudioSM, mAudioBytes) == 0x181038);
static_assert (offsetof (AudioSM, mMonoChannels) == 0x18103C);
static_assert (offsetof (AudioSM, mExtraBytes) == 0x181040);
static_assert (offsetof (AudioSM, mExtraAreaBytes) == 0x181044);
static_assert (offsetof (AudioSM, mExtraOffset) == 0x181048);

// The block every client maps through a driver file: the interface version word, then the capture
// ring.
#pragma pack(push, 4)
struct QvDriverSMBlock
{
    static constexpr uint32_t kVersion = 2099602;
    uint32_t mVersion;
    AudioSM mAudio;
};
#pragma pack(pop)
static_assert (sizeof (QvDriverSMBlock) == 1577040);
static_assert (offsetof (QvDriverSMBlock, mAudio) == 4);
