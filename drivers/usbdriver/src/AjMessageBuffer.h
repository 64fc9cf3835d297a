// Transaction buffer of control bytes: begin opens a transaction at the end of the committed bytes,
// push adds bytes to it, commit makes them ready, flush hands the committed bytes to the sink.
// In deferred mode without a sink a flush keeps the bytes and reopens, so that one later flush with
// a sink delivers everything at once.
#pragma once

#include <cstdint>

class AjMessageBuffer
{
public:
    static constexpr uint32_t kCapacity = 1024;
    using Sink = bool (*) (void* context, const uint8_t* bytes, uint32_t length);

    AjMessageBuffer() { init(); }

    void init();
    void clear();
    bool begin();
    bool push (uint8_t byte);
    void commit();
    bool flush();
    void setSink (Sink routine, void* context);
    void setDeferred (bool deferred) { mDeferred = deferred ? 1 : 0; }

    uint32_t committedLength() const { return mCommitted; }
    const uint8_t* data() const { return mData; }

private:
    void empty();

    uint32_t mCommitted;
    uint8_t mData[kCapacity];
    uint8_t mDeferred;
    void* mSinkContext;
    Sink mSink;
    uint32_t mCursor; // kCapacity: no transaction open
};
