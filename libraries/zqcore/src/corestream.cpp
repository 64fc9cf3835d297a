#include "zqcore/corestream.h"

#include <cstring>

// Reader -----------------------------------------------------------------------------------------

void Reader::init (const void* data, uint32_t size)
{
    mData = static_cast<const uint8_t*> (data);
    mSize = data ? size : 0;
    mPosition = 0;
    mConsumed = 0;
}

Reader& Reader::read (void* destination, uint32_t n)
{
    if (!destination || !mData)
        return *this;
    auto* d = static_cast<uint8_t*> (destination);
    for (uint32_t i = 0; i < n && mPosition < mSize; ++i)
        d[i] = mData[mPosition++];
    return *this;
}

Reader& Reader::readShort (uint16_t* out)
{
    uint8_t b[2] = { uint8_t (*out), uint8_t (*out >> 8) };
    read (b, 2);
    *out = uint16_t (b[0] | (b[1] << 8));
    return *this;
}

Reader& Reader::readInt (uint32_t* out)
{
    uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = uint8_t (*out >> (8 * i));
    read (b, 4);
    *out = uint32_t (b[0]) | uint32_t (b[1]) << 8 | uint32_t (b[2]) << 16 | uint32_t (b[3]) << 24;
    return *this;
}

Reader& Reader::readBool (bool* out)
{
    if (mData && mPosition < mSize)
        *out = mData[mPosition++] == 1;
    return *this;
}

Reader& Reader::readBuffer (Writer* writer)
{
    uint32_t length = 0;
    readInt (&length);
    if (length > remaining())
    {
        writer->reset (0);
        return *this;
    }
    if (!writer->reset (length))
        return *this;
    read (writer->data(), length);
    writer->setWritePosition (length);
    return *this;
}

Reader& Reader::readAlloc (uint8_t** out, uint32_t n)
{
    *out = static_cast<uint8_t*> (Core::memAlloc (n ? n : 1));
    if (*out)
        read (*out, n);
    return *this;
}

void Reader::readShort (int16_t* out)
{
    uint8_t lo = 0, hi = 0;
    readByte (&lo);
    readByte (&hi);
    *out = int16_t (lo | (hi << 8));
}

Reader& Reader::skip (uint32_t n)
{
    if (remaining() < n)
        return skipToEnd();
    mPosition += n;
    mConsumed += n;
    return *this;
}

Reader& Reader::skipToEnd()
{
    mPosition = mSize;
    mConsumed = mSize;
    return *this;
}

Reader& Reader::back (uint32_t n)
{
    mPosition = mPosition < n ? 0 : mPosition - n;
    mConsumed = mConsumed < n ? 0 : mConsumed - n;
    return *this;
}

Reader& Reader::rewind()
{
    mPosition = 0;
    mConsumed = 0;
    return *this;
}

uint8_t Reader::peek (uint32_t index) const
{
    if (!mData || index >= remaining())
        return 0;
    return mData[mPosition + index];
}

// Writer -----------------------------------------------------------------------------------------

namespace
{
uint8_t* zeroedArray (uint32_t size)
{
    auto* p = static_cast<uint8_t*> (Core::memAlloc (size ? size : 1));
    if (p)
        std::memset (p, 0, size ? size : 1);
    return p;
}
} // namespace

Writer::Writer (uint32_t capacity)
{
    mData = zeroedArray (capacity);
    mCapacity = mData ? capacity : 0;
}

Writer::~Writer() { freeOwned(); }

void Writer::freeOwned()
{
    if (mData && !mBorrowed)
        Core::memFree (mData);
    mData = nullptr;
}

void Writer::attach (void* memory, uint32_t size)
{
    freeOwned();
    mData = static_cast<uint8_t*> (memory);
    mCapacity = memory ? size : 0;
    mReadPosition = 0;
    mWritePosition = 0;
    mBorrowed = true;
}

bool Writer::reset (uint32_t size)
{
    if (mBorrowed)
        return false;
    freeOwned();
    mData = zeroedArray (size);
    mCapacity = mData ? size : 0;
    mReadPosition = 0;
    mWritePosition = 0;
    return mData != nullptr;
}

bool Writer::resize (uint32_t capacity)
{
    if (mBorrowed)
        return false;
    uint8_t* p = zeroedArray (capacity);
    if (!p)
        return false;
    if (mData)
        std::memcpy (p, mData, capacity < mCapacity ? capacity : mCapacity);
    freeOwned();
    mData = p;
    mCapacity = capacity;
    if (mReadPosition > capacity)
        mReadPosition = capacity;
    if (mWritePosition > capacity)
        mWritePosition = capacity;
    return true;
}

Writer& Writer::write (const void* bytes, uint32_t n)
{
    if (!bytes)
        return *this;
    if (!mBorrowed && uint64_t (mWritePosition) + n > mCapacity)
    {
        // Growth that does not fit 32 bits is refused; what fits is still copied below.
        uint64_t grown = (uint64_t (n) + mCapacity) * 2;
        if (grown <= 0xFFFFFFFFu)
            resize (uint32_t (grown));
    }
    auto* src = static_cast<const uint8_t*> (bytes);
    for (uint32_t i = 0; i < n && mWritePosition < mCapacity; ++i)
        mData[mWritePosition++] = src[i];
    return *this;
}

Writer& Writer::writeShort (uint16_t value)
{
    uint8_t b[2] = { uint8_t (value), uint8_t (value >> 8) };
    return write (b, 2);
}

Writer& Writer::writeInt (uint32_t value)
{
    uint8_t b[4] = { uint8_t (value), uint8_t (value >> 8), uint8_t (value >> 16), uint8_t (value >> 24) };
    return write (b, 4);
}

Writer& Writer::writeBuffer (const Writer& other)
{
    writeInt (other.mWritePosition);
    return write (other.mData, other.mWritePosition);
}

Writer& Writer::writeString (const char* text)
{
    if (!text)
        text = "";
    uint32_t n = uint32_t (std::strlen (text)) + 1;
    writeInt (n);
    return write (text, n);
}

uint8_t* Writer::detach()
{
    uint8_t* p = mData;
    clear();
    return p;
}

void Writer::clear()
{
    mData = nullptr;
    mCapacity = 0;
    mReadPosition = 0;
    mWritePosition = 0;
    mBorrowed = false;
}
