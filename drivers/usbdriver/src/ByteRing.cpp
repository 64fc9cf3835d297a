#include "ByteRing.h"

#include <cstring>

namespace
{
int32_t loadCount (const volatile int32_t* p) { return __atomic_load_n (p, __ATOMIC_SEQ_CST); }
} // namespace

int32_t ByteRing::write (const uint8_t* data, int32_t n)
{
    if (!data || n <= 0)
        return 0;
    int32_t room = int32_t (kSize) - loadCount (&mCount);
    if (room <= 0)
        return 0;
    if (n > room)
        n = room;
    int32_t done = 0;
    while (done < n)
    {
        int32_t piece = n - done;
        int32_t toEnd = int32_t (kSize - mWriteIndex);
        if (piece > toEnd)
            piece = toEnd;
        std::memcpy (mData + mWriteIndex, data + done, size_t (piece));
        mWriteIndex = (mWriteIndex + uint32_t (piece)) % kSize;
        __atomic_add_fetch (&mCount, piece, __ATOMIC_SEQ_CST);
        done += piece;
    }
    return done;
}

int32_t ByteRing::read (uint8_t* buffer, int32_t n)
{
    if (!buffer || n <= 0)
        return 0;
    int32_t held = loadCount (&mCount);
    if (held <= 0)
        return 0;
    if (n > held)
        n = held;
    int32_t done = 0;
    while (done < n)
    {
        int32_t piece = n - done;
        int32_t toEnd = int32_t (kSize - mReadIndex);
        if (piece > toEnd)
            piece = toEnd;
        std::memcpy (buffer + done, mData + mReadIndex, size_t (piece));
        mReadIndex = (mReadIndex + uint32_t (piece)) % kSize;
        __atomic_sub_fetch (&mCount, piece, __ATOMIC_SEQ_CST);
        done += piece;
    }
    return done;
}

uint8_t ByteRing::readByte()
{
    uint8_t b = kNoByte;
    return read (&b, 1) == 1 ? b : kNoByte;
}

int32_t ByteRing::free() const
{
    int32_t held = loadCount (&mCount);
    return held > int32_t (kSize) ? 0 : int32_t (kSize) - held;
}

int32_t ByteRing::count() const { return loadCount (&mCount); }

void ByteRing::clear()
{
    reset();
    std::memset (mData, 0, sizeof mData);
}

void ByteRing::reset()
{
    __atomic_store_n (&mCount, 0, __ATOMIC_SEQ_CST);
    mWriteIndex = 0;
    mReadIndex = 0;
}
