#include "ByteFifo.h"

#include <cstring>

namespace
{
int32_t loadCount (const volatile int32_t* p) { return __atomic_load_n (p, __ATOMIC_SEQ_CST); }
} // namespace

int32_t ByteFifo::write (const uint8_t* data, int32_t n)
{
    if (!data || n <= 0)
        return 0;
    if (n > 255)
        n = 255;
    int32_t room = kSize - loadCount (&mCount);
    if (room <= 0)
        return 0;
    if (n > room)
        n = room;
    int32_t done = 0;
    while (done < n)
    {
        int32_t piece = n - done;
        int32_t toEnd = kSize - mWriteIndex;
        if (piece > toEnd)
            piece = toEnd;
        std::memcpy (mData + mWriteIndex, data + done, size_t (piece));
        mWriteIndex = uint8_t (mWriteIndex + piece);
        __atomic_add_fetch (&mCount, piece, __ATOMIC_SEQ_CST);
        done += piece;
    }
    return done;
}

int32_t ByteFifo::read (uint8_t* buffer, int32_t n)
{
    if (!buffer || n <= 0)
        return 0;
    if (n > 255)
        n = 255;
    int32_t held = loadCount (&mCount);
    if (held <= 0)
        return 0;
    if (n > held)
        n = held;
    int32_t done = 0;
    while (done < n)
    {
        int32_t piece = n - done;
        int32_t toEnd = kSize - mReadIndex;
        if (piece > toEnd)
            piece = toEnd;
        std::memcpy (buffer + done, mData + mReadIndex, size_t (piece));
        mReadIndex = uint8_t (mReadIndex + piece);
        __atomic_sub_fetch (&mCount, piece, __ATOMIC_SEQ_CST);
        done += piece;
    }
    return done;
}

int32_t ByteFifo::free() const
{
    int32_t held = loadCount (&mCount);
    return held > kSize ? 0 : kSize - held;
}

int32_t ByteFifo::count() const { return loadCount (&mCount); }

void ByteFifo::clear()
{
    reset();
    std::memset (mData, 0, sizeof mData);
}

void ByteFifo::reset()
{
    __atomic_store_n (&mCount, 0, __ATOMIC_SEQ_CST);
    mWriteIndex = 0;
    mReadIndex = 0;
}
