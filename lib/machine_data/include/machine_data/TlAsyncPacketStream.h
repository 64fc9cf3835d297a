#pragma once

#include "machine_data/TlAsyncStreamAccess.h"

#include "ipc/IpcAsyncOutputStream.h"

/** The asynchronous socket's framing stream, able to drop what the instrument's side refused. */
class TlAsyncPacketStream : public Zandorix::AbstractOutputStream, public TlAsyncFramedStreamIfc
{
public:
    explicit TlAsyncPacketStream (IpcAsyncOutputStream::AsyncInterface* sink);
    ~TlAsyncPacketStream() override = default;

    TlAsyncPacketStream (const TlAsyncPacketStream&) = delete;
    TlAsyncPacketStream& operator= (const TlAsyncPacketStream&) = delete;

    bool writeByte (uint8_t byte) override { return stream.writeByte (byte); }
    bool flush() override { return stream.flush(); }

    size_t getNumPendingBytes() const override { return stream.getNumPending(); }
    void discardPending() override;

    uint64_t getFlushedCount() const { return stream.getFlushedCount(); }

private:
    /** Passes frames on; while discarding, swallows them instead. */
    class Gate : public IpcAsyncOutputStream::AsyncInterface
    {
    public:
        explicit Gate (IpcAsyncOutputStream::AsyncInterface* s) : sink (s) {}
        bool sendAsyncData (const uint8_t* bytes, int count) override;
        IpcAsyncOutputStream::AsyncInterface* sink;
        bool discarding = false;
    };

    Gate gate;
    IpcAsyncOutputStream stream;
};
