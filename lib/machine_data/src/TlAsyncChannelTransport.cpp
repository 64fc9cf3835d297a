/*
 * Sends and receives transactions for one channel, cutting a payload into packets that each carry
 * a header and one chunk. On the way out the Transmitter may compress the payload, then writes and
 * flushes packet by packet under one mutex, so its transactions do not interleave. On the way in
 * the Receiver walks a block header by header, hands a transaction that fits one packet straight
 * to the callback and collects longer ones until the announced length is reached. Bytes are
 * delivered as they were sent, so a compressed payload reaches the callback still compressed.
 */
#include "machine_data/TlAsyncChannelTransport.h"

#include "machine_data/TlAsyncStreamAccess.h"

#include "zandorix/ZandorixLogger.h"
#include "zandorix/AbstractOutputStream.h"
#include "zandorix/Lz4Frame.h"

#include <algorithm>

using namespace TlAsync;

// The stream is borrowed and may be null, in which case the send methods return false. compress
// must be initialised before transmitter, because the Transmitter constructor reads it through the
// owner reference.
TlAsyncChannelTransport::TlAsyncChannelTransport (uint8_t channel, bool compressPayloads, Zandorix::AbstractOutputStream* outputStream)
    : channelNumber (channel), stream (outputStream), compress (compressPayloads), transmitter (*this), receiver (channel)
{
}

TlAsyncChannelTransport::~TlAsyncChannelTransport() = default;

//==============================================================================
TlAsyncChannelTransport::Transmitter::Transmitter (TlAsyncChannelTransport& o) : owner (o)
{
    if (owner.compress)
        compressor = std::make_unique<Lz4FrameCompressor>();
}

TlAsyncChannelTransport::Transmitter::~Transmitter() = default;

bool TlAsyncChannelTransport::Transmitter::hasCompressor() const
{
    // A compressor object alone is not enough: its context or scratch may be null, and
    // doTransactionOfBytes then sends the payload uncompressed.
    return compressor != nullptr && compressor->context != nullptr && compressor->scratch != nullptr;
}

// Writes one packet whole and flushes it. When the far side refuses, nothing is left pending: a
// packet kept back would reach the next instrument torn or stale, or go out twice after a retry
// with a new sequence number. Whatever else the stream held was refused as well.
bool TlAsyncChannelTransport::Transmitter::writePacket (const TlAsyncDataHeader& header, const uint8_t* chunk, size_t chunkLength)
{
    Zandorix::AbstractOutputStream* stream = owner.stream;
    uint8_t wire[kHeaderSize];
    header.toWire (wire);
    const bool ok =
        stream->write (wire, static_cast<int> (kHeaderSize)) && stream->write (chunk, static_cast<int> (chunkLength)) && stream->flush();
    if (!ok)
        TlAsyncStreamAccess::discardPending (stream);
    return ok;
}

// Returns true only when every packet was written and flushed. After a failure the packets already
// sent stay sent, and there is no way to resume from the middle.
bool TlAsyncChannelTransport::Transmitter::doTransactionOfBytes (uint32_t seqNr, uint8_t command, uint8_t dataType, uint16_t argument,
                                                                 const uint8_t* data, int length)
{
    // Held until the last packet is out, since a receiver refuses a long transaction whose chunks
    // are mixed with those of another long one. It also guards compressionBuffer.
    std::lock_guard<std::mutex> lock (sendMutex);
    Zandorix::AbstractOutputStream* stream = owner.stream;
    if (stream == nullptr || length < 0 || (length > 0 && data == nullptr) || static_cast<uint32_t> (length) > kMaxTransactionLength)
        return false;

    bool compressed = false;
    if (owner.compress && length > kCompressionThreshold && hasCompressor())
    {
        compressionBuffer.clear();
        const size_t n = lz4CompressFrame (*compressor, data, data + length, compressionBuffer);
        // The frame replaces the payload only if the reported size is nonzero and matches the
        // buffer. From here on length, offsets and checksum all refer to the compressed bytes.
        if (n > 0 && n == compressionBuffer.size())
        {
            TL_LOG_DEBUG ("Compressed transaction from {} bytes to {} bytes", length, n);
            data = compressionBuffer.data();
            length = static_cast<int> (n);
            compressed = true;
        }
    }

    TlAsyncDataHeader header;
    // The wire carries the channel number minus 0x20 as a wrapped byte: channel 1 becomes 0xE1.
    header.channel = static_cast<uint8_t> (owner.channelNumber - 0x20);
    header.version = kProtocolVersion;
    header.seqNr = seqNr;
    header.answeredSeqNr = kNoSeqNr;
    header.command = command;
    header.dataType = dataType;
    header.argument = argument;
    header.totalLength = (compressed ? kCompressedFlag : 0u) | static_cast<uint32_t> (length);
    // Covers the whole payload, not one chunk, so the same value goes into each packet and can be
    // tested only after reassembly.
    header.checksum = asyncChecksum (data, static_cast<uint32_t> (length));
    header.chunkChecksum = 0;

    bool ok = true;
    size_t sent = 0;
    const size_t total = static_cast<size_t> (length);
    // An empty payload still makes one header-only packet, so the transaction is really sent.
    do
    {
        size_t pending = TlAsyncStreamAccess::pendingBytes (stream);
        // min keeps the unsigned subtraction from wrapping when more than a packet is pending. If
        // what is left cannot hold a header and at least one byte, the stream is flushed first.
        if (kMaxPacketSize - std::min (pending, kMaxPacketSize) <= kHeaderSize)
        {
            if (!stream->flush())
            {
                ok = false;
                break;
            }
            pending = TlAsyncStreamAccess::pendingBytes (stream);
        }
        const size_t room = kMaxChunkSize - std::min (pending, kMaxChunkSize);
        const size_t chunk = std::min (total - sent, room);
        // Only these two fields change between packets. With room for 1000 bytes, a payload of
        // 2500 goes out at offsets 0, 1000 and 2000 with chunks of 1000, 1000 and 500.
        header.offset = static_cast<uint32_t> (sent);
        header.chunkLength = static_cast<uint16_t> (chunk);
        if (!writePacket (header, data + sent, chunk))
        {
            ok = false;
            break;
        }
        sent += chunk;
    } while (sent < total);

    // data may point into this buffer, so it is cleared only after the loop.
    compressionBuffer.clear();
    return ok;
}

bool TlAsyncChannelTransport::Transmitter::sendCommand (uint32_t seqNr, uint8_t command, uint8_t dataType, uint16_t argument)
{
    std::lock_guard<std::mutex> lock (sendMutex);
    Zandorix::AbstractOutputStream* stream = owner.stream;
    if (stream == nullptr)
        return false;
    if (kMaxPacketSize - std::min (TlAsyncStreamAccess::pendingBytes (stream), kMaxPacketSize) <= kHeaderSize && !stream->flush())
        return false;
    const TlAsyncDataHeader header = makeAsyncHeader (owner.channelNumber, command, dataType, argument, seqNr, 0, 0, nullptr);
    return writePacket (header, nullptr, 0);
}

bool TlAsyncChannelTransport::Transmitter::sendCommand13 (uint32_t seqNr, uint8_t command)
{
    return sendCommand (seqNr, command, dtKit, 0);
}

bool TlAsyncChannelTransport::Transmitter::sendUint32Pair (uint32_t seqNr, uint8_t command, uint8_t dataType, uint16_t argument,
                                                           uint32_t first, uint32_t second)
{
    // Shifting fixes big-endian order whatever the host, as the header conversion does not touch
    // the payload: 0x01020304 is sent as 01 02 03 04.
    const uint8_t payload[8] = {
        uint8_t (first >> 24),  uint8_t (first >> 16),  uint8_t (first >> 8),  uint8_t (first),
        uint8_t (second >> 24), uint8_t (second >> 16), uint8_t (second >> 8), uint8_t (second),
    };
    return doTransactionOfBytes (seqNr, command, dataType, argument, payload, 8);
}

bool TlAsyncChannelTransport::Transmitter::sendCommand52 (uint32_t seqNr, uint8_t state, uint8_t track, uint32_t hash, uint32_t size)
{
    // Layout by offset: state at 0, track at 1, hash at 2 to 5 and size at 6 to 9, both
    // big-endian.
    const uint8_t payload[10] = {
        state,
        track,
        uint8_t (hash >> 24),
        uint8_t (hash >> 16),
        uint8_t (hash >> 8),
        uint8_t (hash),
        uint8_t (size >> 24),
        uint8_t (size >> 16),
        uint8_t (size >> 8),
        uint8_t (size),
    };
    return doTransactionOfBytes (seqNr, cmdSamplePreview, dtNone, 0, payload, 10);
}

//==============================================================================
TlAsyncChannelTransport::Receiver::Receiver (uint8_t channel) : channelNumber (channel) {}

// The callback runs inside handleAsyncPacket, and its data pointer should be used only during the
// call, so a receiver that keeps the bytes must copy them.
void TlAsyncChannelTransport::Receiver::setTransactionCallback (TransactionCallback cb) { callback = std::move (cb); }

void TlAsyncChannelTransport::Receiver::reset()
{
    reassembly.clear();
    inProgress = false;
}

// A false result does not undo transactions already delivered from the same block.
bool TlAsyncChannelTransport::Receiver::handleAsyncPacket (const uint8_t* data, int length)
{
    if (data == nullptr || length <= 0)
        return false;

    const size_t size = static_cast<size_t> (length);
    const uint8_t ownChannelByte = static_cast<uint8_t> (channelNumber - 0x20);
    size_t pos = 0;
    int transactions = 0;
    while (pos < size)
    {
        if (size - pos < kHeaderSize)
        {
            // A header cut short by the end of the block cannot be read, let alone trusted.
            TL_LOG_ERROR ("handleAsyncData(): Header points beyond received data!");
            if (transactions == 0)
                return false;
            break;
        }
        const TlAsyncDataHeader header = TlAsyncDataHeader::fromWire (data + pos);
        if (header.channel != ownChannelByte)
            return false;
        if (header.version != kProtocolVersion)
        {
            TL_LOG_ERROR ("Wrong protocol version: {}", int { header.version });
            return false;
        }
        if (size - pos - kHeaderSize < header.chunkLength)
        {
            TL_LOG_ERROR ("handleAsyncData(): Header points beyond received data!");
            break;
        }
        const uint8_t* chunk = data + pos + kHeaderSize;
        ++transactions;
        // A chunk as long as the whole payload needs no collecting; this includes header-only
        // packets, where both lengths are 0.
        if (header.chunkLength == header.payloadLength())
        {
            if (callback)
                callback (header.channelNumber(), header, chunk, header.chunkLength);
        }
        else if (!longTransactionStateMachine (header, chunk, header.chunkLength))
        {
            return false;
        }
        pos += kHeaderSize + header.chunkLength;
    }
    if (transactions > 1)
        TL_LOG_INFO ("Processed {} async transactions in one packet!", transactions);
    return true;
}

bool TlAsyncChannelTransport::Receiver::longTransactionStateMachine (const TlAsyncDataHeader& header, const uint8_t* chunk, int chunkLength)
{
    // Offset 0 starts afresh, dropping an unfinished transaction.
    if (header.offset == 0)
    {
        reset();
        const uint32_t announced = header.payloadLength();
        if (announced > kMaxTransactionLength)
        {
            TL_LOG_ERROR ("Long transaction of {} bytes exceeds the limit of {} bytes. Aborting...", announced, kMaxTransactionLength);
            return false;
        }
        firstHeader = header;
        // The peer's announcement is not trusted with more than a bounded reservation; the buffer
        // grows only with bytes that actually arrive.
        reassembly.reserve (std::min (announced, kMaxReserve));
        inProgress = true;
    }

    // Chunks must arrive without a gap: with 1000 bytes collected, only offset 1000 continues the
    // transaction.
    if (!inProgress || reassembly.size() != header.offset)
    {
        TL_LOG_ERROR ("Long transaction offset mismatch! (at offset {}). Aborting...", uint32_t { header.offset });
        reset();
        return false;
    }

    // argument and checksum are not compared; the values of the first header count.
    if (header.channel != firstHeader.channel || header.version != firstHeader.version || header.seqNr != firstHeader.seqNr ||
        header.answeredSeqNr != firstHeader.answeredSeqNr || header.command != firstHeader.command ||
        header.dataType != firstHeader.dataType || header.totalLength != firstHeader.totalLength)
    {
        TL_LOG_ERROR ("Long transaction header mismatch! (at offset {}). Aborting...", uint32_t { header.offset });
        reset();
        return false;
    }

    const uint32_t expected = firstHeader.payloadLength();
    const size_t collected = reassembly.size() + static_cast<size_t> (std::max (chunkLength, 0));
    if (collected > expected)
    {
        TL_LOG_ERROR ("Too much data received! Expected {} bytes, received {} bytes. Aborting long transaction.", expected, collected);
        reset();
        return false;
    }
    reassembly.insert (reassembly.end(), chunk, chunk + std::max (chunkLength, 0));
    // True here means accepted but still waiting for more chunks.
    if (collected < expected)
        return true;

    if (asyncChecksum (reassembly.data(), static_cast<uint32_t> (reassembly.size())) != firstHeader.checksum)
    {
        TL_LOG_ERROR ("CRC mismatch of complete transaction data! Aborting");
        reset();
        return false;
    }
    // chunkLength in firstHeader is that of the first chunk only, so the full size is passed
    // separately. The reset must follow the call because it clears these bytes.
    if (callback)
        callback (firstHeader.channelNumber(), firstHeader, reassembly.data(), static_cast<int> (reassembly.size()));
    reset();
    return true;
}
