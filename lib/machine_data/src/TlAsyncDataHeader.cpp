#include "machine_data/TlAsyncDataHeader.h"

namespace
{
uint16_t swap16 (uint16_t v) { return static_cast<uint16_t> ((v >> 8) | (v << 8)); }
uint32_t swap32 (uint32_t v) { return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24); }
} // namespace

TlAsyncDataHeader TlAsyncDataHeader::toWireOrder (const TlAsyncDataHeader& h)
{
    TlAsyncDataHeader r = h;
    r.seqNr = swap32 (h.seqNr);
    r.answeredSeqNr = swap32 (h.answeredSeqNr);
    r.offset = swap32 (h.offset);
    r.argument = swap16 (h.argument);
    r.totalLength = swap32 (h.totalLength);
    r.chunkLength = swap16 (h.chunkLength);
    r.checksum = swap16 (h.checksum);
    r.chunkChecksum = swap16 (h.chunkChecksum);
    return r;
}

TlAsyncDataHeader TlAsyncDataHeader::fromWire (const uint8_t* bytes)
{
    TlAsyncDataHeader wire;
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
    h.checksum = 0;
    h.chunkChecksum = (chunk != nullptr && chunkLength > 0) ? asyncChecksum (chunk, chunkLength) : 0;
    return h;
}
