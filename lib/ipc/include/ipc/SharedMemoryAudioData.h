#pragma once
// The audio block shared between an instrument's engine process and its editors. Byte for byte
// the layout both processes map; little-endian, samples as 32-bit floats with full scale +-1.0.

#include <cstddef>
#include <cstdint>

constexpr int kSharedAudioMaxChannels = 16;
constexpr int kSharedAudioMaxFrames = 512;
constexpr size_t kSharedAudioChannelStride = 0x800;
constexpr size_t kSharedAudioPrivateDataSize = 2048;
constexpr size_t kSharedAudioSyncAreaSize = 2048;
constexpr size_t kSharedAudioBlockSize = 69661;

#pragma pack(push, 1)
struct SharedMemoryAudioData
{
    double time; // engine's high-resolution counter in ms at its buffer switch
    uint32_t bufferSwitchCounter;
    uint16_t latency;           // frames at 48 kHz; 0 until measured
    uint16_t frames;            // frames in this block; 0 = nothing to process
    uint16_t numInputChannels;  // instrument to editor, at most 16
    uint16_t numOutputChannels; // editor to instrument, at most 16
    float inputs[kSharedAudioMaxChannels][kSharedAudioMaxFrames];
    float outputs[kSharedAudioMaxChannels][kSharedAudioMaxFrames];
    uint32_t privateDataLength;
    uint8_t privateData[kSharedAudioPrivateDataSize];
    uint32_t syncCapacity; // bytes of the sync area the engine sends on for this block
    uint8_t syncArea[kSharedAudioSyncAreaSize];
    uint8_t attached; // 1 while an editor's exchange thread serves the block
};
#pragma pack(pop)

static_assert (offsetof (SharedMemoryAudioData, time) == 0x00000);
static_assert (offsetof (SharedMemoryAudioData, bufferSwitchCounter) == 0x00008);
static_assert (offsetof (SharedMemoryAudioData, latency) == 0x0000C);
static_assert (offsetof (SharedMemoryAudioData, frames) == 0x0000E);
static_assert (offsetof (SharedMemoryAudioData, numInputChannels) == 0x00010);
static_assert (offsetof (SharedMemoryAudioData, numOutputChannels) == 0x00012);
static_assert (offsetof (SharedMemoryAudioData, inputs) == 0x00014);
static_assert (sizeof (SharedMemoryAudioData::inputs[0]) == kSharedAudioChannelStride);
static_assert (offsetof (SharedMemoryAudioData, outputs) == 0x08014);
static_assert (offsetof (SharedMemoryAudioData, privateDataLength) == 0x10014);
static_assert (offsetof (SharedMemoryAudioData, privateData) == 0x10018);
static_assert (offsetof (SharedMemoryAudioData, syncCapacity) == 0x10818);
static_assert (offsetof (SharedMemoryAudioData, syncArea) == 0x1081C);
static_assert (offsetof (SharedMemoryAudioData, attached) == 0x1101C);
static_assert (sizeof (SharedMemoryAudioData) == kSharedAudioBlockSize);
static_assert (kSharedAudioBlockSize == 0x1101D);

/** A block's counts as read once from the peer, with what of the block they allow the editor to
    touch: nothing outside the block is ever read or written, whatever the engine wrote. */
struct SharedAudioBlockView
{
    int frames = 0;
    int numInputs = 0;
    int numOutputs = 0;
    uint32_t privateDataLength = 0;
    uint32_t syncCapacity = 0; // clamped to the sync area
    bool audioValid = false;   // frames and channel counts fit the channel arrays
    bool privateDataValid = false;
};

inline SharedAudioBlockView checkSharedAudioBlock (const volatile SharedMemoryAudioData& d)
{
    SharedAudioBlockView v;
    v.frames = d.frames;
    v.numInputs = d.numInputChannels;
    v.numOutputs = d.numOutputChannels;
    v.privateDataLength = d.privateDataLength;
    const uint32_t sync = d.syncCapacity;
    v.syncCapacity = sync < kSharedAudioSyncAreaSize ? sync : (uint32_t) kSharedAudioSyncAreaSize;
    v.audioValid = v.frames <= kSharedAudioMaxFrames && v.numInputs <= kSharedAudioMaxChannels && v.numOutputs <= kSharedAudioMaxChannels;
    v.privateDataValid = v.privateDataLength <= kSharedAudioPrivateDataSize;
    return v;
}
