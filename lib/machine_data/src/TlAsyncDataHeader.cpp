/*
 * Converts the packet header between host and wire order, computes the additive checksum and fills
 * in headers for single packets.
 */
#include "machine_data/TlAsyncDataHeader.h"
#include "zandorix/ByteOrder.h"

// Swapping twice restores the value, so the same function serves reading and writing. Single-byte
// fields come over with the copy.
TlAsyncDataHeader TlAsyncDataHeader::toWireOrder (const TlAsyncDataHeader& h)
{
    TlAsyncDataHeader r = h;
    r.seqNr = Zandorix::byteSwap32 (h.seqNr);
    r.answeredSeqNr = Zandorix::byteSwap32 (h.answeredSeqNr);
    r.offset = Zandorix::byteSwap32 (h.offset);
    r.argument = Zandorix::byteSwap16 (h.argument);
    r.totalLength = Zandorix::byteSwap32 (h.totalLength);
    r.chunkLength = Zandorix::byteSwap16 (h.chunkLength);
    r.checksum = Zandorix::byteSwap16 (h.checksum);
    r.chunkChecksum = Zandorix::byteSwap16 (h.chunkChecksum);
    return r;
}

TlAsyncDataHeader TlAsyncDataHeader::fromWire (const uint8_t* bytes)
{
    TlAsyncDataHeader wire;
    // The caller must provide a full header's worth of bytes; memcpy lets them start at any
    // alignment.
    std::memcpy (&wire, bytes, sizeof (wire));
    return toWireOrder (wire);
}

void TlAsyncDataHeader::toWire (uint8_t* bytes) const
{
    const TlAsyncDataHeader wire = toWireOrder (*this);
    std::memcpy (bytes, &wire, sizeof (wire));
}

uint16_t asyncChecksum (const uint8_t* data, uint32_t length)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < length; ++i)
        sum += data[i];
    // The sum is taken modulo 65536: 300 bytes of 255 add up to 76500 and give 10964. Empty data
    // gives 0.
    return static_cast<uint16_t> (sum & 0xFFFFu);
}

TlAsyncDataHeader makeAsyncHeader (uint8_t channelNumber, uint8_t command, uint8_t dataType, uint16_t argument, uint32_t seqNr,
                                   uint32_t totalLength, uint16_t chunkLength, const uint8_t* chunk)
{
    TlAsyncDataHeader h;
    h.channel = static_cast<uint8_t> (channelNumber - 0x20);
    h.version = TlAsync::kProtocolVersion;
    h.seqNr = seqNr;
    h.answeredSeqNr = TlAsync::kNoSeqNr;
    h.offset = 0;
    h.command = command;
    h.dataType = dataType;
    h.argument = argument;
    h.totalLength = totalLength & TlAsync::kLengthMask;
    h.chunkLength = chunkLength;
    // Unlike doTransactionOfBytes, this function fills in the chunk checksum and leaves the
    // payload one at 0.
    h.checksum = 0;
    h.chunkChecksum = (chunk != nullptr && chunkLength > 0) ? asyncChecksum (chunk, chunkLength) : 0;
    return h;
}
