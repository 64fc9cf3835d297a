// A 16 KB ring with one writer and one reader (same rules as ByteFifo, no cap per call). Ring 1 of the
// control channel is also read by the audio paths that carry MIDI bytes inside audio packets.
#pragma once

#include <cstdint>

class ByteRing
{
public:
    static constexpr uint32_t kSize = 16384;
    static constexpr uint8_t kNoByte = 0xFD; // the "no MIDI byte" marker of every packet layout

    ByteRing() { clear(); }

    int32_t write (const uint8_t* data, int32_t n);
    int32_t read (uint8_t* buffer, int32_t n);
    // The next byte, or kNoByte when the ring is empty.
    uint8_t readByte();
    int32_t free() const;
    int32_t count() const;
    uint32_t writeIndex() const { return mWriteIndex; }
    uint32_t readIndex() const { return mReadIndex; }

    void clear();
    void reset();

private:
    volatile int32_t mCount;
    uint8_t mData[kSize];
    uint32_t mWriteIndex;
    uint32_t mReadIndex;
};
