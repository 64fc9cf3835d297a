// Host buffers of one direction, double-buffered in two halves, and the transfer routines that move a
// buffer between them and the driver's rings.
#pragma once

#include <cstdint>

namespace asio_client
{

// Declares the sample storage of the client and the routines that carry one half of it to or from
// a device. The routines see the device only through a pointer, so this forward declaration is
// enough for the header.
class QVWinDevice;

class BufferBlock
{
public:
    // Fixes the size of each half's pointer table, so a half can list at most 32 channels.
    static constexpr int kChannelPointers = 32;

    // The members already hold their null and zero defaults when reset runs.
    BufferBlock() { reset (false); }
    ~BufferBlock() { free(); }
    // The block holds raw pointers that its destructor frees, so a copy would free the same memory
    // twice.
    BufferBlock (const BufferBlock&) = delete;
    BufferBlock& operator= (const BufferBlock&) = delete;

    void reset (bool withSilence);
    void allocate (int32_t firstChannel, uint32_t channels, uint32_t frames, bool twoHalves);
    void free();
    bool getChannel (int half, uint32_t channel, bool clampToFirst, int32_t** out) const;
    int32_t* const* channelList (int half) const;
    void deinterleave (int half);
    void deinterleaveShifted (int half);
    void interleave (int half);
    void interleaveShifted (int half);

    uint32_t channels = 0, frames = 0, samples = 0, capacity = 0;
    int32_t* half[2] = {};
    int32_t* scratch = nullptr;
    int32_t* channelPointers[2][kChannelPointers] = {};
    int32_t* silence = nullptr;
    bool hasSilence = false;
    int32_t firstChannel = 0;
};

struct SampleBuffer
{
    uint8_t* data = nullptr;
    uint8_t bits = 0;
    uint16_t count = 0;
    uint32_t bytes = 0;

    // Also runs for a buffer that was never allocated, so free must accept a null data pointer.
    ~SampleBuffer() { free(); }
    bool allocate (uint8_t bits, uint16_t count);
    void clear();
    void free();
    void mixHalf (const SampleBuffer& other);
};

// The three input variants share one signature, so they are interchangeable behind a function
// pointer; the output variants add a write offset.
void transferInputGeneric (QVWinDevice* device, BufferBlock* input, int half, BufferBlock* extra, BufferBlock* mono);
void transferInputLink1 (QVWinDevice* device, BufferBlock* input, int half, BufferBlock* extra, BufferBlock* mono);
void transferInputLink2 (QVWinDevice* device, BufferBlock* input, int half, BufferBlock* extra, BufferBlock* mono);
void transferOutputGeneric (QVWinDevice* device, BufferBlock* output, int half, int32_t writeOffset, BufferBlock* extra, BufferBlock* mono);
void transferOutputLink1 (QVWinDevice* device, BufferBlock* output, int half, int32_t writeOffset, BufferBlock* extra, BufferBlock* mono);
void transferOutputLink2 (QVWinDevice* device, BufferBlock* output, int half, int32_t writeOffset, BufferBlock* extra, BufferBlock* mono);

} // namespace asio_client
