#include "AjMessageBuffer.h"

#include <cstring>

void AjMessageBuffer::init()
{
    mDeferred = 0;
    mSink = nullptr;
    mSinkContext = nullptr;
    empty();
}

void AjMessageBuffer::clear() { empty(); }

void AjMessageBuffer::empty()
{
    mCommitted = 0;
    mCursor = 0;
    std::memset (mData, 0, sizeof mData);
}

bool AjMessageBuffer::begin()
{
    if (mCommitted >= kCapacity)
        return false;
    mCursor = mCommitted;
    return true;
}

bool AjMessageBuffer::push (uint8_t byte)
{
    if (mCursor >= kCapacity)
        return false;
    mData[mCursor++] = byte;
    return true;
}

void AjMessageBuffer::commit()
{
    mCommitted = mCursor;
    mCursor = kCapacity;
}

bool AjMessageBuffer::flush()
{
    if (mSink && mSinkContext)
    {
        bool ok = mSink (mSinkContext, mData, mCommitted);
        empty();
        return ok;
    }
    if (mDeferred)
        return begin();
    empty();
    return false;
}

void AjMessageBuffer::setSink (Sink routine, void* context)
{
    mSink = routine;
    mSinkContext = context;
}
