#pragma once

#include "machine_data/TlAsyncDataHeader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Zandorix
{
class AbstractOutputStream;
}
class Lz4FrameCompressor;

/** One logical channel of the data port: packs transactions into packets on an output stream
    and cuts received blocks into transactions again. */
class TlAsyncChannelTransport
{
public:
    /** Called for every complete transaction: channel number, header (host order; for a long
        transaction that of its first packet), payload as transmitted, payload length. */
    using TransactionCallback =
        std::function<void (uint8_t channelNumber, const TlAsyncDataHeader& header, const uint8_t* payload, int length)>;

    /** Largest transaction a receiver collects; longer announcements are refused. */
    static constexpr uint32_t kMaxTransactionLength = 16u * 1024u * 1024u;
    /** Most bytes reserved ahead of data when a long transaction starts. */
    static constexpr uint32_t kMaxReserve = 64u * 1024u;

    class Transmitter
    {
    public:
        Transmitter (TlAsyncChannelTransport& owner);
        ~Transmitter();

        /** Sends one transaction; true when every packet was written and flushed. An empty payload
            goes out as a header alone. */
        bool doTransactionOfBytes (uint32_t seqNr, uint8_t command, uint8_t dataType, uint16_t argument, const uint8_t* data, int length);
        /** One header-only packet. */
        bool sendCommand (uint32_t seqNr, uint8_t command, uint8_t dataType, uint16_t argument);
        /** sendCommand with data type 13 (kit) and argument 0. */
        bool sendCommand13 (uint32_t seqNr, uint8_t command);
        /** An 8-byte payload of two big-endian words. */
        bool sendUint32Pair (uint32_t seqNr, uint8_t command, uint8_t dataType, uint16_t argument, uint32_t first, uint32_t second);
        /** The sample preview record {u8, u8, u32, u32} as command 0x34. */
        bool sendCommand52 (uint32_t seqNr, uint8_t state, uint8_t track, uint32_t hash, uint32_t size);

        bool hasCompressor() const;

    private:
        bool writePacket (const TlAsyncDataHeader& header, const uint8_t* chunk, size_t chunkLength);

        TlAsyncChannelTransport& owner;
        std::mutex sendMutex;
        std::vector<uint8_t> compressionBuffer;
        std::unique_ptr<Lz4FrameCompressor> compressor;
    };

    class Receiver
    {
    public:
        explicit Receiver (uint8_t channelNumber);

        void setTransactionCallback (TransactionCallback callback);
        /** Walks the transactions in a block of received bytes; false when the block is not for this
            channel or is faulty. */
        bool handleAsyncPacket (const uint8_t* data, int length);
        /** One chunk of a long transaction. */
        bool longTransactionStateMachine (const TlAsyncDataHeader& header, const uint8_t* chunk, int chunkLength);

        bool isLongTransactionInProgress() const { return inProgress; }

    private:
        void reset();

        uint8_t channelNumber;
        std::vector<uint8_t> reassembly;
        bool inProgress = false;
        TlAsyncDataHeader firstHeader;
        TransactionCallback callback;
    };

    TlAsyncChannelTransport (uint8_t channelNumber, bool compress, Zandorix::AbstractOutputStream* stream);
    ~TlAsyncChannelTransport();

    TlAsyncChannelTransport (const TlAsyncChannelTransport&) = delete;
    TlAsyncChannelTransport& operator= (const TlAsyncChannelTransport&) = delete;

    uint8_t getChannelNumber() const { return channelNumber; }
    Zandorix::AbstractOutputStream* getStream() const { return stream; }

    Transmitter& getTransmitter() { return transmitter; }
    Receiver& getReceiver() { return receiver; }

private:
    const uint8_t channelNumber;
    Zandorix::AbstractOutputStream* const stream;
    const bool compress;
    Transmitter transmitter;
    Receiver receiver;
};
