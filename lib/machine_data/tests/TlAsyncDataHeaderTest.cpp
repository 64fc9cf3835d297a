/*
 * Pins the 28-byte wire header to literal big-endian bytes. Encoding and decoding are each checked
 * against the same golden table, so a mistake made in both directions cannot cancel out.
 * goldenValue() holds the host-order fields that must match that table entry by entry, so the two
 * change together. The other tests cover the byte-sum checksum and which of the two checksum
 * fields makeAsyncHeader fills.
 */
#include "machine_data/TlAsyncDataHeader.h"

#include "TestStreams.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Every field differs from its neighbours so a swapped or shifted field shows.
const std::vector<uint8_t> kGoldenHeader = {
    0xE1,                   // channel 1
    0x02,                   // version
    0x01, 0x02, 0x03, 0x04, // seqNr
    0xFF, 0xFF, 0xFF, 0xFE, // answeredSeqNr
    0x00, 0x00, 0x03, 0xE3, // offset 995
    0x21,                   // response
    0x18,                   // data type 24
    0x00, 0x0C,             // argument 12
    0x80, 0x00, 0x08, 0x27, // compressed, 2087 bytes
    0x03, 0xE3,             // chunk 995
    0x02, 0x6F,             // checksum of "ZANDORIX"
    0x12, 0x34,             // chunk checksum
};

TlAsyncDataHeader goldenValue()
{
    TlAsyncDataHeader h;
    h.channel = 0xE1;
    h.version = 2;
    h.seqNr = 0x01020304;
    h.answeredSeqNr = 0xFFFFFFFE;
    h.offset = 995;
    h.command = 0x21;
    h.dataType = 24;
    h.argument = 12;
    // Bit 31 marks compression and the lower bits hold the length: 0x827 = 2087.
    h.totalLength = 0x80000827;
    h.chunkLength = 995;
    h.checksum = 0x026F;
    h.chunkChecksum = 0x1234;
    return h;
}
} // namespace

TEST (TlAsyncDataHeader, GoldenHeaderEncodesAndDecodesExactly)
{
    std::vector<uint8_t> bytes (28);
    goldenValue().toWire (bytes.data());
    EXPECT_EQ (bytes, kGoldenHeader);

    const TlAsyncDataHeader h = TlAsyncDataHeader::fromWire (kGoldenHeader.data());
    EXPECT_EQ (val (h.channel), 0xE1);
    EXPECT_EQ (val (h.version), 2);
    EXPECT_EQ (val (h.seqNr), 0x01020304u);
    EXPECT_EQ (val (h.answeredSeqNr), 0xFFFFFFFEu);
    EXPECT_EQ (val (h.offset), 995u);
    EXPECT_EQ (val (h.command), 0x21);
    EXPECT_EQ (val (h.dataType), 24);
    EXPECT_EQ (val (h.argument), 12);
    EXPECT_EQ (val (h.totalLength), 0x80000827u);
    EXPECT_TRUE (h.isCompressed());
    EXPECT_EQ (h.payloadLength(), 2087u);
    EXPECT_EQ (val (h.chunkLength), 995);
    EXPECT_EQ (val (h.checksum), 0x026F);
    EXPECT_EQ (val (h.chunkChecksum), 0x1234);
    EXPECT_EQ (h.channelNumber(), 1);

    // toWireOrder is its own inverse.
    const TlAsyncDataHeader twice = TlAsyncDataHeader::toWireOrder (TlAsyncDataHeader::toWireOrder (h));
    // Comparing memory covers the whole header at once and binds no packed field to a reference.
    EXPECT_EQ (0, std::memcmp (&twice, &h, sizeof (h)));
}

TEST (TlAsyncDataHeader, ChecksumIsByteSumModulo65536)
{
    const std::string text = "ZANDORIX";
    EXPECT_EQ (asyncChecksum (reinterpret_cast<const uint8_t*> (text.data()), 8), 0x026F);
    const std::vector<uint8_t> ff (300, 0xFF); // 76500 = 0x12AD4
    // 76500 - 65536 = 10964 = 0x2AD4: the carry beyond 16 bits is dropped, not added back in.
    EXPECT_EQ (asyncChecksum (ff.data(), 300), 0x2AD4);
    // A null pointer is accepted with count 0, as a header-only packet has no payload to point at.
    EXPECT_EQ (asyncChecksum (nullptr, 0), 0);
    // Independent of the byte order inside 16-bit words.
    const uint8_t le[] = { 0x34, 0x12, 0x78, 0x56 };
    const uint8_t be[] = { 0x12, 0x34, 0x56, 0x78 };
    // Both sums are 0x114, so the checksum may be taken before or after 16-bit words are swapped.
    EXPECT_EQ (asyncChecksum (le, 4), asyncChecksum (be, 4));
}

TEST (TlAsyncDataHeader, MakeAsyncHeaderFillsChunkChecksumOnly)
{
    // A realtime change {index 3, parameter 0x0102, value -2} in host order.
    const uint8_t payload[] = { 0x03, 0x00, 0x02, 0x01, 0xFE, 0xFF };
    // The payload bytes add up to 3 + 0 + 2 + 1 + 254 + 255 = 515 = 0x0203. Packets sent by the
    // transport have it the other way round: the full checksum is filled and the chunk checksum is
    // 0.
    const TlAsyncDataHeader h = makeAsyncHeader (0, 0x10, 5, 3, 0x65, 0x80000006u, 6, payload);
    std::vector<uint8_t> bytes (28);
    h.toWire (bytes.data());
    const std::vector<uint8_t> expected = {
        0xE0, 0x02, 0x00, 0x00, 0x00, 0x65, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
        0x10, 0x05, 0x00, 0x03, 0x00, 0x00, 0x00, 0x06, 0x00, 0x06, 0x00, 0x00, 0x02, 0x03,
    };
    EXPECT_EQ (bytes, expected) << "bit 31 of the length cleared, checksum 0, chunk checksum 0x0203";
}
