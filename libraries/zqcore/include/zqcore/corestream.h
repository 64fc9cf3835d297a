// Byte streams over memory, shared by both flavours: Reader reads little-endian values from caller
// memory, Writer collects bytes in an array of its own that grows, or in caller memory that does not.
#pragma once

#include "zqcore/corebase.h"

class QVString;

class Writer;

// Reads stop at the end without error; a value read beyond the end keeps what the destination held.
// The consumed count moves with the position on skips, rewinds and backs, never on reads.
class Reader
{
public:
    Reader() = default;
    Reader (const void* data, uint32_t size) { init (data, size); }
    void init (const void* data, uint32_t size);

    Reader& read (void* destination, uint32_t n);
    Reader& readByte (uint8_t* out) { return read (out, 1); }
    Reader& readByte (int8_t* out) { return read (out, 1); }
    Reader& readShort (uint16_t* out);
    Reader& readInt (uint32_t* out);
    Reader& readBool (bool* out);
    // A 32-bit length, then that many bytes; too few bytes left give an empty result.
    Reader& readBuffer (Writer* writer);
    Reader& readString (QVString* string); // user flavour only
    // Allocates n bytes (freed by the caller with Core::memFree) and reads into them.
    Reader& readAlloc (uint8_t** out, uint32_t n);

    // Descriptor parsing in the kernel flavour: a missing byte counts as 0.
    void readChar (int8_t* out) { readByte (out); }
    void readShort (int16_t* out);

    Reader& skip (uint32_t n);
    Reader& skipToEnd();
    Reader& back (uint32_t n);
    Reader& rewind();
    void setEnd() { skipToEnd(); }

    uint8_t peek (uint32_t index) const;
    uint32_t remaining() const { return mSize - mPosition; }
    bool atEnd() const { return remaining() == 0; }
    uint32_t size() const { return mSize; }
    uint32_t position() const { return mPosition; }
    uint32_t consumed() const { return mConsumed; }

private:
    const uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    uint32_t mPosition = 0;
    uint32_t mConsumed = 0;
};

// An owned array grows on writes; a borrowed one (caller memory) is never grown nor freed and drops
// what does not fit. Growth beyond 32 bits is refused.
class Writer
{
public:
    explicit Writer (uint32_t capacity = 0);
    ~Writer();
    Writer (const Writer&) = delete;
    Writer& operator= (const Writer&) = delete;

    void attach (void* memory, uint32_t size);
    bool reset (uint32_t size);
    bool resize (uint32_t capacity);

    Writer& write (const void* bytes, uint32_t n);
    Writer& writeByte (uint8_t value) { return write (&value, 1); }
    Writer& writeByte (uint32_t value)
    {
        uint8_t b = uint8_t (value);
        return write (&b, 1);
    }
    Writer& writeShort (uint16_t value);
    Writer& writeInt (uint32_t value);
    Writer& writeBool (bool value) { return writeByte (uint8_t (value ? 1 : 0)); }
    Writer& writeBuffer (const Writer& other);
    Writer& writeString (const char* text);

    uint8_t* data() const { return mData; }
    uint8_t* detach();
    void clear();

    uint32_t capacity() const { return mCapacity; }
    uint32_t readPosition() const { return mReadPosition; }
    uint32_t writePosition() const { return mWritePosition; }
    void setWritePosition (uint32_t n) { mWritePosition = n < mCapacity ? n : mCapacity; }
    bool borrowed() const { return mBorrowed; }

private:
    void freeOwned();

    uint8_t* mData = nullptr;
    uint32_t mCapacity = 0;
    uint32_t mReadPosition = 0;
    uint32_t mWritePosition = 0;
    bool mBorrowed = false;
};
