/*
 * Drives the channel transport from both ends: the transmitter writes into a byte vector or into
 * the framing stream, and the receiver is fed either those bytes or packets built by hand. The
 * sending tests cut the output apart with splitPackets and check header fields, chunk sizes and
 * checksums. The receiving tests hang a Collector on the transaction callback, which has to be set
 * before packets are handled, and check deliveries, return values and captured log lines. Longer
 * payloads mostly come from a fixed pattern, so a chunk that is lost, repeated or moved shows up
 * as a difference in the bytes.
 */
#include "machine_data/TlAsyncChannelTransport.h"

#include "zandorix/LogCapture.h"
#include "TestStreams.h"

#include "zandorix/Lz4Frame.h"
#include "zandorix/VectorOutputStream.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
// Mixing in i >> 3 stretches the repeat from 256 bytes to 2048, so chunks cut from different
// places of one payload differ and a swap shows. With seed 1, byte 0 is 1 and byte 995 is 126 ^
// 124 = 2.
std::vector<uint8_t> pattern (size_t n, uint8_t seed = 1)
{
    std::vector<uint8_t> v (n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t> ((i * 31 + seed) ^ (i >> 3));
    return v;
}

// Computed apart from asyncChecksum, so that a mistake in the tested sum cannot hide in the
// expected value. The 0u start keeps the running sum unsigned; only the final mask cuts it to 16
// bits.
uint16_t sum16 (const std::vector<uint8_t>& v) { return static_cast<uint16_t> (std::accumulate (v.begin(), v.end(), 0u) & 0xFFFF); }

// One call of the transaction callback. The payload is copied, so it can still be checked after
// the receiver has moved on to other packets.
struct Delivered
{
    uint8_t channel;
    TlAsyncDataHeader header;
    std::vector<uint8_t> payload;
};

struct Collector
{
    std::vector<Delivered> got;
    TlAsyncChannelTransport::TransactionCallback callback()
    {
        // The lambda keeps a pointer to this Collector, which must therefore stay where it is for
        // as long as packets are handled. An empty transaction has n = 0 and yields an empty
        // vector.
        return [this] (uint8_t ch, const TlAsyncDataHeader& h, const uint8_t* p, int n) {
            got.push_back ({ ch, h, std::vector<uint8_t> (p, p + n) });
        };
    }
};

// Hand-made packet bytes for the receiver tests.
std::vector<uint8_t> wirePacket (uint8_t channelByte, uint32_t seq, uint32_t offset, uint8_t cmd, uint8_t dt, uint32_t total,
                                 const std::vector<uint8_t>& chunk, uint16_t checksum, uint8_t version = 2)
{
    // Offset, total length and checksum are taken as given, even where they contradict the chunk,
    // because the malformed cases need such packets. channelByte is the raw wire byte: 0xE1 for
    // channel 1, not the number 1.
    TlAsyncDataHeader h;
    h.channel = channelByte;
    h.version = version;
    h.seqNr = seq;
    h.answeredSeqNr = 0xFFFFFFFF;
    h.offset = offset;
    h.command = cmd;
    h.dataType = dt;
    h.totalLength = total;
    // Follows from the chunk itself; a test that wants a length that does not fit has to cut the
    // finished packet, as "chunk beyond block" does.
    h.chunkLength = static_cast<uint16_t> (chunk.size());
    h.checksum = checksum;
    // toWire writes through a bare pointer, so the 28 header bytes must exist before the call; the
    // chunk is then appended behind them.
    std::vector<uint8_t> out (28);
    h.toWire (out.data());
    out.insert (out.end(), chunk.begin(), chunk.end());
    return out;
}

std::vector<uint8_t> cat (std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}
} // namespace

// Compares with literal bytes, so that an encoder and a decoder sharing one mistake still fail.
// The two values leave as big-endian 32-bit words, and their eight bytes add up to 1 + 2 = 3, the
// checksum at bytes 24 and 25.
TEST (TlAsyncChannelTransport, ReadRequestPacketMatchesGoldenBytes)
{
    std::vector<uint8_t> bytes;
    Zandorix::VectorOutputStream stream (bytes);
    TlAsyncChannelTransport transport (1, true, &stream);
    ASSERT_TRUE (transport.getTransmitter().sendUint32Pair (100, 0x20, 24, 7, 1, 2));
    const std::vector<uint8_t> golden = {
        0xE1, 0x02, 0x00, 0x00, 0x00, 0x64, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
        0x20, 0x18, 0x00, 0x07, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x00, 0x03, 0x00, 0x00, // checksum 3, chunk checksum 0
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02,
    };
    EXPECT_EQ (bytes, golden);

    // The same bytes come back as one transaction.
    Collector c;
    transport.getReceiver().setTransactionCallback (c.callback());
    ASSERT_TRUE (transport.getReceiver().handleAsyncPacket (golden.data(), static_cast<int> (golden.size())));
    // ASSERT rather than EXPECT, because the lines below index got[0] and must not run on an empty
    // vector.
    ASSERT_EQ (c.got.size(), 1u);
    EXPECT_EQ (c.got[0].channel, 1);
    EXPECT_EQ (val (c.got[0].header.seqNr), 100u);
    EXPECT_EQ (val (c.got[0].header.command), 0x20);
    EXPECT_EQ (val (c.got[0].header.argument), 7);
    // The receiver hands the payload on in wire order; turning the two words into host order is
    // left to whoever takes the callback.
    EXPECT_EQ (c.got[0].payload, std::vector<uint8_t> (golden.begin() + 28, golden.end()));
}

TEST (TlAsyncChannelTransport, SamplePreviewRecordIsBigEndian)
{
    std::vector<uint8_t> bytes;
    Zandorix::VectorOutputStream stream (bytes);
    TlAsyncChannelTransport transport (1, true, &stream);
    ASSERT_TRUE (transport.getTransmitter().sendCommand52 (5, 1, 3, 0xA1B2C3D4, 0x00010203));
    // 28 header bytes plus a 10-byte record: two single bytes and two 32-bit words, with no
    // padding between them.
    ASSERT_EQ (bytes.size(), 38u);
    // Byte 14 of the header is the command, 0x34 or decimal 52, and byte 15 is the data type.
    EXPECT_EQ (bytes[14], 0x34);
    EXPECT_EQ (bytes[15], 0);
    EXPECT_EQ (std::vector<uint8_t> (bytes.begin() + 28, bytes.end()),
               (std::vector<uint8_t> { 1, 3, 0xA1, 0xB2, 0xC3, 0xD4, 0x00, 0x01, 0x02, 0x03 }));
}

TEST (TlAsyncChannelTransport, LongPayloadIsChunkedIntoFramesOfOnePacketEach)
{
    FramingTestStream stream;
    TlAsyncChannelTransport transport (0, false, &stream.stream);
    // A frame holds 1023 bytes, of which the header takes 28, leaving 995 for the chunk. 2000
    // bytes thus become 995 + 995 + 10, at offsets 0, 995 and 1990.
    const auto payload = pattern (2000);
    ASSERT_TRUE (transport.getTransmitter().doTransactionOfBytes (300, 0x10, 27, 0, payload.data(), 2000));

    ASSERT_EQ (stream.sink.frames.size(), 3u);
    const uint16_t chunks[] = { 995, 995, 10 };
    std::vector<uint8_t> joined;
    for (size_t i = 0; i < 3; ++i)
    {
        const auto packets = splitPackets (stream.sink.frames[i]);
        ASSERT_EQ (packets.size(), 1u);
        const auto& h = packets[0].header;
        EXPECT_EQ (stream.sink.frames[i].size(), 28u + chunks[i]);
        EXPECT_EQ (val (h.channel), 0xE0);
        EXPECT_EQ (val (h.seqNr), 300u);
        EXPECT_EQ (val (h.answeredSeqNr), 0xFFFFFFFFu);
        EXPECT_EQ (val (h.offset), 995u * i);
        EXPECT_EQ (val (h.totalLength), 2000u);
        EXPECT_EQ (val (h.chunkLength), chunks[i]);
        // Each packet carries the checksum of the whole 2000-byte payload, not of its own chunk,
        // so it can only be verified once the last chunk is in.
        EXPECT_EQ (val (h.checksum), sum16 (payload));
        EXPECT_EQ (val (h.chunkChecksum), 0);
        joined.insert (joined.end(), packets[0].chunk.begin(), packets[0].chunk.end());
    }
    EXPECT_EQ (joined, payload);

    // Frame by frame, the receiver puts the transaction together again.
    Collector c;
    transport.getReceiver().setTransactionCallback (c.callback());
    for (const auto& f : stream.sink.frames)
        EXPECT_TRUE (transport.getReceiver().handleAsyncPacket (f.data(), static_cast<int> (f.size())));
    ASSERT_EQ (c.got.size(), 1u);
    EXPECT_EQ (c.got[0].payload, payload);
    // The delivered header shows offset 0 although the last packet had 1990: it describes the
    // transaction as a whole.
    EXPECT_EQ (val (c.got[0].header.offset), 0u);
}

TEST (TlAsyncChannelTransport, FirstChunkCompletesTheFrameAStreamHasStarted)
{
    struct Case
    {
        size_t held;
        size_t firstFrame; // bytes of the first frame sent
        // With 994 held, 29 bytes are free, so a header and a single payload byte just fit. The
        // other 1499 bytes follow as 995 + 504.
        size_t firstChunk; // payload bytes of the first packet
    };
    // 100 held: header and an 895-byte chunk complete the frame. 995 held: 28 or fewer free, so
    // the held bytes go out alone first.
    for (const Case c : { Case { 100, 1023, 895 }, Case { 995, 995, 995 }, Case { 994, 1023, 1 } })
    {
        FramingTestStream stream;
        // Puts bytes into the stream ahead of the transport, like earlier output that has not been
        // flushed yet.
        stream.hold (c.held);
        TlAsyncChannelTransport transport (0, false, &stream.stream);
        const auto payload = pattern (1500);
        ASSERT_TRUE (transport.getTransmitter().doTransactionOfBytes (1, 0x10, 27, 0, payload.data(), 1500));
        ASSERT_FALSE (stream.sink.frames.empty());
        EXPECT_EQ (stream.sink.frames[0].size(), c.firstFrame) << c.held;
        const auto sent = stream.sink.sentBytes();
        ASSERT_GT (sent.size(), c.held);
        // splitPackets expects a header at its first byte, so the held 0xAA bytes have to be cut
        // off before.
        const auto packets = splitPackets (std::vector<uint8_t> (sent.begin() + static_cast<std::ptrdiff_t> (c.held), sent.end()));
        ASSERT_FALSE (packets.empty());
        EXPECT_EQ (val (packets[0].header.chunkLength), c.firstChunk) << c.held;
        size_t total = 0;
        for (const auto& p : packets)
            total += p.chunk.size();
        EXPECT_EQ (total, 1500u);
        for (const auto& f : stream.sink.frames)
            EXPECT_LE (f.size(), 1023u);
    }
}

TEST (TlAsyncChannelTransport, ChannelOneCompressesAbove400Bytes)
{
    for (size_t length : { 400u, 401u, 5000u })
    {
        std::vector<uint8_t> bytes;
        Zandorix::VectorOutputStream stream (bytes);
        TlAsyncChannelTransport transport (1, true, &stream);
        // One repeated value compresses so well that even 5000 bytes fit into a single packet,
        // which the size check on packets relies on.
        const std::vector<uint8_t> payload (length, 0x55);
        ASSERT_TRUE (transport.getTransmitter().doTransactionOfBytes (9, 0x10, 27, 0, payload.data(), static_cast<int> (length)));
        const auto packets = splitPackets (bytes);
        ASSERT_EQ (packets.size(), 1u) << length;
        const auto& h = packets[0].header;
        if (length == 400)
        {
            // Comparing the whole field with 400 also shows that bit 31, the compression flag, is
            // clear.
            EXPECT_EQ (val (h.totalLength), 400u);
            EXPECT_EQ (packets[0].chunk, payload);
            continue;
        }
        EXPECT_TRUE (h.isCompressed()) << length;
        // payloadLength() leaves out the flag bit and gives the compressed size, not the 401 or
        // 5000 bytes that went in.
        EXPECT_EQ (h.payloadLength(), packets[0].chunk.size());
        EXPECT_LT (h.payloadLength(), length);
        EXPECT_EQ (val (h.checksum), sum16 (packets[0].chunk)) << "checksum of the bytes as transmitted";
        std::vector<uint8_t> plain;
        ASSERT_EQ (lz4DecompressFrame (packets[0].chunk.data(), packets[0].chunk.data() + packets[0].chunk.size(), plain), length);
        EXPECT_EQ (plain, payload);
    }

    // Channel 0 never compresses.
    std::vector<uint8_t> bytes;
    Zandorix::VectorOutputStream stream (bytes);
    TlAsyncChannelTransport transport (0, false, &stream);
    const std::vector<uint8_t> payload (401, 0x55);
    ASSERT_TRUE (transport.getTransmitter().doTransactionOfBytes (9, 0x10, 27, 0, payload.data(), 401));
    // A total of exactly 401 means that neither the flag bit is set nor the size has changed, at a
    // length that channel 1 does compress.
    EXPECT_EQ (val (splitPackets (bytes)[0].header.totalLength), 401u);
}

TEST (TlAsyncChannelTransport, EmptyPayloadAndCommandsAreOneHeaderOnlyPacket)
{
    FramingTestStream stream;
    TlAsyncChannelTransport transport (1, true, &stream.stream);
    // An empty transaction is really sent (a header alone), not only reported as sent.
    ASSERT_TRUE (transport.getTransmitter().doTransactionOfBytes (7, 0x42, 13, 2, nullptr, 0));
    ASSERT_TRUE (transport.getTransmitter().sendCommand (8, 0x40, 4, 3));
    ASSERT_TRUE (transport.getTransmitter().sendCommand13 (9, 0x41));
    // Three frames instead of one show that each call flushes: 28 bytes are far from filling a
    // frame and would otherwise stay pending.
    ASSERT_EQ (stream.sink.frames.size(), 3u);
    for (const auto& f : stream.sink.frames)
        EXPECT_EQ (f.size(), 28u);
    const auto p0 = splitPackets (stream.sink.frames[0])[0].header;
    EXPECT_EQ (val (p0.totalLength), 0u);
    EXPECT_EQ (val (p0.chunkLength), 0);
    EXPECT_EQ (val (p0.command), 0x42);
    const auto p2 = splitPackets (stream.sink.frames[2])[0].header;
    EXPECT_EQ (val (p2.dataType), 13);
    EXPECT_EQ (val (p2.argument), 0);
    EXPECT_EQ (val (p2.seqNr), 9u);
    EXPECT_EQ (val (p2.checksum), 0);
    EXPECT_EQ (val (p2.chunkChecksum), 0);
}

TEST (TlAsyncChannelTransport, RefusedSendLeavesNothingBehindForALaterInstrument)
{
    FramingTestStream stream;
    stream.sink.open = false;
    TlAsyncChannelTransport transport (0, false, &stream.stream);
    const auto payload = pattern (132);
    // Header and payload make 160 bytes, far below a full frame, so the refusal comes up only at
    // the flush. That result has to reach the caller, and the bytes must be dropped from the
    // stream.
    EXPECT_FALSE (transport.getTransmitter().doTransactionOfBytes (1, 0x32, 2, 0, payload.data(), 132));
    EXPECT_FALSE (transport.getTransmitter().doTransactionOfBytes (2, 0x32, 2, 0, payload.data(), 132));
    EXPECT_FALSE (transport.getTransmitter().sendCommand (3, 0x40, 13, 0));
    EXPECT_EQ (stream.stream.getNumPendingBytes(), 0u) << "a refused packet must not wait in the stream";

    // Once the instrument takes data again, the next transaction goes out alone and whole.
    stream.sink.open = true;
    ASSERT_TRUE (transport.getTransmitter().doTransactionOfBytes (5, 0x32, 2, 0, payload.data(), 132));
    // Leftovers of the refused calls would make this frame longer than 160 bytes and bring packets
    // with seqNr 1, 2 or 3 along.
    ASSERT_EQ (stream.sink.frames.size(), 1u);
    const auto packets = splitPackets (stream.sink.frames[0]);
    ASSERT_EQ (packets.size(), 1u);
    EXPECT_EQ (val (packets[0].header.seqNr), 5u);
    EXPECT_EQ (packets[0].chunk, payload);

    // A long transaction refused after its first packet: that one stays sent, nothing is pending.
    FramingTestStream closing;
    // 2500 bytes need packets of 995, 995 and 510. The sink takes one frame and then refuses even
    // while open, so the send fails in the middle, with a frame already gone that cannot be called
    // back.
    closing.sink.acceptFrames = 1;
    TlAsyncChannelTransport t2 (0, false, &closing.stream);
    const auto longPayload = pattern (2500);
    EXPECT_FALSE (t2.getTransmitter().doTransactionOfBytes (4, 0x10, 27, 0, longPayload.data(), 2500));
    EXPECT_EQ (closing.sink.frames.size(), 1u);
    EXPECT_EQ (closing.stream.getNumPendingBytes(), 0u);
}

TEST (TlAsyncChannelTransport, ReceiverDeliversSinglePacketsWithoutCheckingChecksumOrOffset)
{
    Zandorix::LogCapture log;
    // No output stream is given, since only the receiver is used here.
    TlAsyncChannelTransport transport (1, true, nullptr);
    Collector c;
    transport.getReceiver().setTransactionCallback (c.callback());
    // The chunk is as long as the announced total, which makes this packet a complete transaction.
    // Neither offset 17 nor checksum 0xDEAD, where the real sum is 6, keeps it from being
    // delivered.
    const auto a = wirePacket (0xE1, 1, 17, 0x30, 4, 6, { 0, 1, 0, 2, 0, 3 }, 0xDEAD);
    const auto b = wirePacket (0xE1, 2, 0, 0x22, 0, 0, {}, 0);
    // With both packets in one block, the receiver has to step over 28 + 6 bytes to find the
    // second header at byte 34.
    const auto block = cat ({ a, b });
    ASSERT_TRUE (transport.getReceiver().handleAsyncPacket (block.data(), static_cast<int> (block.size())));
    ASSERT_EQ (c.got.size(), 2u);
    EXPECT_EQ (c.got[0].payload, (std::vector<uint8_t> { 0, 1, 0, 2, 0, 3 }));
    EXPECT_EQ (val (c.got[1].header.command), 0x22);
    EXPECT_TRUE (c.got[1].payload.empty());
    EXPECT_EQ (log.count ("Processed 2 async transactions in one packet!"), 1u);
}

TEST (TlAsyncChannelTransport, ReceiverRefusesMalformedInputWithALogLineAndStaysInStep)
{
    const auto body = pattern (1500);
    const uint16_t good = sum16 (body);
    // 995 and 505 bytes, the cut the transmitter makes when it starts on an empty frame.
    const std::vector<uint8_t> first (body.begin(), body.begin() + 995);
    const std::vector<uint8_t> second (body.begin() + 995, body.end());

    struct Case
    {
        const char* name;
        std::vector<std::vector<uint8_t>> blocks;
        const char* logLine; // nullptr: refused silently
        // Result of the last block only. In the two-block cases the first block is acceptable by
        // itself, and the refusal comes with the second.
        bool lastResult;
    };
    // A following chunk must start exactly where the last one ended: after 995 bytes, offset 994
    // is refused, and so is 995 when no start came before. In "more than announced", 995 + 505 =
    // 1500 bytes meet a total of 1400. 0x7FFFFFFF is the largest length that leaves bit 31 clear.
    const std::vector<Case> cases = {
        { "short header", { std::vector<uint8_t> (20, 0xE1) }, "Header points beyond received data!", false },
        { "version 3", { wirePacket (0xE1, 1, 0, 0x21, 4, 4, { 1, 2, 3, 4 }, 10, 3) }, "Wrong protocol version: 3", false },
        { "other channel", { wirePacket (0xE0, 1, 0, 0x10, 5, 6, { 0, 0, 0, 0, 0, 0 }, 0) }, nullptr, false },
        { "unknown channel byte", { wirePacket (0x42, 1, 0, 0x10, 5, 0, {}, 0) }, nullptr, false },
        { "chunk beyond block",
          { []
            {
                auto p = wirePacket (0xE1, 1, 0, 0x21, 4, 100, std::vector<uint8_t> (100, 1), 100);
                // Leaves 32 of the 100 announced chunk bytes. The header itself is whole, and the
                // expected result is true, unlike for the short header, though nothing is
                // delivered.
                p.resize (60);
                return p;
            }() },
          "Header points beyond received data!",
          true },
        { "bad checksum",
          { wirePacket (0xE1, 1, 0, 0x21, 24, 1500, first, static_cast<uint16_t> (good + 1)),
            wirePacket (0xE1, 1, 995, 0x21, 24, 1500, second, static_cast<uint16_t> (good + 1)) },
          "CRC mismatch of complete transaction data! Aborting",
          false },
        { "second chunk at wrong offset",
          { wirePacket (0xE1, 1, 0, 0x21, 24, 1500, first, good), wirePacket (0xE1, 1, 994, 0x21, 24, 1500, second, good) },
          "Long transaction offset mismatch! (at offset 994). Aborting...",
          false },
        { "chunk without a start",
          { wirePacket (0xE1, 1, 995, 0x21, 24, 1500, second, good) },
          "Long transaction offset mismatch! (at offset 995). Aborting...",
          false },
        { "second chunk of another transaction",
          { wirePacket (0xE1, 1, 0, 0x21, 24, 1500, first, good), wirePacket (0xE1, 2, 995, 0x21, 24, 1500, second, good) },
          "Long transaction header mismatch! (at offset 995). Aborting...",
          false },
        { "more than announced",
          { wirePacket (0xE1, 1, 0, 0x21, 24, 1400, first, good), wirePacket (0xE1, 1, 995, 0x21, 24, 1400, second, good) },
          "Too much data received! Expected 1400 bytes, received 1500 bytes.",
          false },
        { "announced length beyond the limit", { wirePacket (0xE1, 1, 0, 0x21, 27, 0x7FFFFFFF, first, good) }, "exceeds the limit", false },
    };

    for (const auto& c : cases)
    {
        // Log, transport and collector are new for each case, so neither a half-built transaction
        // nor a log line carries over to the next.
        Zandorix::LogCapture log;
        TlAsyncChannelTransport transport (1, true, nullptr);
        Collector got;
        transport.getReceiver().setTransactionCallback (got.callback());
        bool result = true;
        for (const auto& b : c.blocks)
            result = transport.getReceiver().handleAsyncPacket (b.data(), static_cast<int> (b.size()));
        EXPECT_EQ (result, c.lastResult) << c.name;
        EXPECT_TRUE (got.got.empty()) << c.name;
        if (c.logLine != nullptr)
            EXPECT_EQ (log.count (c.logLine), 1u) << c.name;
        else
            EXPECT_TRUE (log.entries().empty()) << c.name;
        // A refusal has to end the long transaction as well; otherwise later chunks would be
        // judged against its stale header and offset.
        EXPECT_FALSE (transport.getReceiver().isLongTransactionInProgress()) << c.name;

        // In step: a good long transaction right behind is delivered whole.
        const auto a = wirePacket (0xE1, 9, 0, 0x21, 24, 1500, first, good);
        const auto b = wirePacket (0xE1, 9, 995, 0x21, 24, 1500, second, good);
        EXPECT_TRUE (transport.getReceiver().handleAsyncPacket (a.data(), static_cast<int> (a.size()))) << c.name;
        EXPECT_TRUE (transport.getReceiver().handleAsyncPacket (b.data(), static_cast<int> (b.size()))) << c.name;
        // The count covers the whole case: the good transaction is in, and nothing of the refused
        // one has come out late.
        ASSERT_EQ (got.got.size(), 1u) << c.name;
        EXPECT_EQ (got.got[0].payload, body) << c.name;
        EXPECT_EQ (val (got.got[0].header.seqNr), 9u) << c.name;
    }
}

TEST (TlAsyncChannelTransport, NewStartReplacesALongTransactionInProgress)
{
    TlAsyncChannelTransport transport (1, true, nullptr);
    Collector c;
    transport.getReceiver().setTransactionCallback (c.callback());
    const auto body = pattern (1200);
    const std::vector<uint8_t> head (body.begin(), body.begin() + 995), tail (body.begin() + 995, body.end());
    // Announces 2000 bytes but brings only 995, so it stays open and its checksum 0 is never
    // compared. Its bytes are all 7, so that leftovers would show in the result.
    const auto stale = wirePacket (0xE1, 1, 0, 0x21, 24, 2000, std::vector<uint8_t> (995, 7), 0);
    const auto a = wirePacket (0xE1, 2, 0, 0x21, 24, 1200, head, sum16 (body));
    const auto b = wirePacket (0xE1, 2, 995, 0x21, 24, 1200, tail, sum16 (body));
    // The packet at offset 0 with seqNr 2 drops the 995 bytes held for seqNr 1 and starts afresh;
    // the tail then completes 995 + 205 = 1200. A sender that stopped halfway thus does not block
    // the transaction after it.
    for (const auto* p : { &stale, &a, &b })
        EXPECT_TRUE (transport.getReceiver().handleAsyncPacket (p->data(), static_cast<int> (p->size())));
    ASSERT_EQ (c.got.size(), 1u);
    EXPECT_EQ (val (c.got[0].header.seqNr), 2u);
    EXPECT_EQ (c.got[0].payload, body);
}
