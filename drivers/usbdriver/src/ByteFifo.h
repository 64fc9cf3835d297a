// A 256-byte FIFO with one writer and one reader that may run at once on different processors: only
// the writer moves the write index, only the reader the read index, and both change the count with
// locked arithmetic. Non-blocking; callable at DISPATCH_LEVEL.
#pragma once

#include <cstdint>

class ByteFifo
{
public:
    static constexpr int32_t kSize = 256;

    ByteFifo() { clear(); }

    // Takes at most 255 bytes per call, as much as there is room for; returns the count taken.
    int32_t write (const uint8_t* data, int32_t n);
    // Gives at most 255 bytes per call; 0 when empty or without a buffer.
    int32_t read (uint8_t* buffer, int32_t n);
    int32_t free() const;
    int32_t count() const;
    uint8_t writeIndex() const { return mWriteIndex; }
    uint8_t readIndex() const { return mReadIndex; }

    void clear();
    void reset();

private:
    volatile int32_t mCount;
    uint8_t mData[kSize];
    uint8_t mWriteIndex; // wraps from 255 to 0 by itself
    uint8_t mReadIndex;
};
