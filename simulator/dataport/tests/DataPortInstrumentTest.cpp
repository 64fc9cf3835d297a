/*
 * Drives the simulated instrument with hand-built packets and checks the blocks it sends back byte
 * by byte, along with its store, log and error list. The sender runs inside the call that triggers
 * it, so results can be checked as soon as receive returns. The tests cover chunking, reassembly,
 * compression, heartbeats, read faults, recovery from garbage and numbering by channel.
 */
#include "sim_dataport/DataPortInstrument.h"

#include "TestPackets.h"

#include <gtest/gtest.h>

using namespace TlSim;

namespace
{
// Collects sent blocks in order. The sender holds a pointer to this object, so a Capture is
// declared before its instrument and outlives it. It needs no lock because these tests use a
// single thread.
struct Capture
{
    std::vector<std::vector<uint8_t>> blocks;
    DataPortInstrument::Sender sender()
    {
        return [this] (const std::vector<uint8_t>& b) { blocks.push_back (b); };
    }
};

// Gives 3, 10, 17 and so on, repeating after 256 bytes. As 995 is no multiple of 256, chunks start
// with different values (3, 56 and 109), so swapped or repeated chunks would show.
std::vector<uint8_t> pattern (size_t n)
{
    std::vector<uint8_t> v (n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t> (i * 7 + 3);
    return v;
}
} // namespace

// 2087 bytes need three packets: two full ones of 995 and a rest of 97.
TEST (DataPortInstrument, AnswersReadWithChunkedResponseCarryingTotalChecksum)
{
    Capture cap;
    DataPortInstrument inst (cap.sender());
    const auto record = pattern (2087);
    inst.setObject (24, 0, record);
    const auto req = readRequest (100, 24, 0);
    inst.receive (req.data(), req.size());

    ASSERT_EQ (cap.blocks.size(), 3u);
    uint32_t sum = 0;
    for (uint8_t b : record)
        sum += b;
    std::vector<uint8_t> joined;
    const uint16_t expectChunks[] = { 995, 995, 97 };
    for (size_t i = 0; i < 3; ++i)
    {
        const auto& b = cap.blocks[i];
        ASSERT_EQ (b.size(), 28u + expectChunks[i]);
        EXPECT_EQ (b[0], 0xE1);
        EXPECT_EQ (b[1], 2);
        EXPECT_EQ (readBe32 (&b[2]), 1u) << "first instrument transaction on channel 1";
        EXPECT_EQ (readBe32 (&b[6]), 100u);
        // Offsets count payload bytes without headers: 0, 995, 1990.
        EXPECT_EQ (readBe32 (&b[10]), 995u * i);
        EXPECT_EQ (b[14], 0x21);
        EXPECT_EQ (b[15], 24);
        EXPECT_EQ (readBe32 (&b[18]), 2087u);
        EXPECT_EQ (readBe16 (&b[22]), expectChunks[i]);
        // Each packet carries the checksum of the whole record rather than of its own chunk.
        EXPECT_EQ (readBe16 (&b[24]), sum & 0xFFFF);
        joined.insert (joined.end(), b.begin() + 28, b.end());
    }
    EXPECT_EQ (joined, record);
    ASSERT_EQ (inst.receivedWithCommand (0x20).size(), 1u);
}

// Sends 1500 bytes as two packets, of 1023 and 533 bytes with their headers.
TEST (DataPortInstrument, ReassemblesWritesAcrossFramesAndChecksTheirChecksum)
{
    Capture cap;
    DataPortInstrument inst (cap.sender());
    const auto record = pattern (1500);
    uint32_t sum = 0;
    for (uint8_t b : record)
        sum += b;
    std::vector<uint8_t> stream;
    auto p1 = packet (0xE1, 2, 200, 0xFFFFFFFFu, 0, 0x10, 27, 0, 1500, std::vector<uint8_t> (record.begin(), record.begin() + 995),
                      static_cast<uint16_t> (sum));
    auto p2 = packet (0xE1, 2, 200, 0xFFFFFFFFu, 995, 0x10, 27, 0, 1500, std::vector<uint8_t> (record.begin() + 995, record.end()),
                      static_cast<uint16_t> (sum));
    stream.insert (stream.end(), p1.begin(), p1.end());
    stream.insert (stream.end(), p2.begin(), p2.end());
    // Frames cut at arbitrary places: a packet may straddle two of them.
    for (size_t pos = 0; pos < stream.size(); pos += 333)
        inst.receive (stream.data() + pos, std::min<size_t> (333, stream.size() - pos));
    ASSERT_EQ (inst.receivedWithCommand (0x10).size(), 1u);
    EXPECT_EQ (inst.object (27, 0), record);

    // The same write with a wrong total checksum is refused.
    inst.clearReceived();
    // Argument 1 instead of 0 gives a key not written before, so the hasObject check below cannot
    // be met by the earlier object.
    p1 = packet (0xE1, 2, 201, 0xFFFFFFFFu, 0, 0x10, 27, 1, 1500, std::vector<uint8_t> (record.begin(), record.begin() + 995),
                 static_cast<uint16_t> (sum + 1));
    p2 = packet (0xE1, 2, 201, 0xFFFFFFFFu, 995, 0x10, 27, 1, 1500, std::vector<uint8_t> (record.begin() + 995, record.end()),
                 static_cast<uint16_t> (sum + 1));
    inst.receive (p1.data(), p1.size());
    inst.receive (p2.data(), p2.size());
    EXPECT_TRUE (inst.receivedWithCommand (0x10).empty());
    EXPECT_FALSE (inst.hasObject (27, 1));
    // One error for two packets: the first chunk is accepted, and the mismatch shows only once all
    // 1500 bytes are there.
    EXPECT_EQ (inst.protocolErrors().size(), 1u);
}

TEST (DataPortInstrument, DecompressesLz4WritesAndCompressesLongAnswers)
{
    Capture cap;
    DataPortInstrument inst (cap.sender());
    // 3000 equal bytes compress very well, yet exceed the 400 bytes above which answers are
    // packed.
    const std::vector<uint8_t> record (3000, 0x42);
    const auto packed = lz4Compress (record);
    ASSERT_FALSE (packed.empty());
    // The frame is sent below as a single chunk, and a chunk above 995 bytes would be refused.
    ASSERT_LT (packed.size(), 995u);
    uint32_t sum = 0;
    for (uint8_t b : packed)
        sum += b;
    // Both the length and the checksum describe the compressed bytes, with the top bit of the
    // length marking them as such.
    const auto p =
        packet (0xE1, 2, 300, 0xFFFFFFFFu, 0, 0x10, 6, 3, 0x80000000u | uint32_t (packed.size()), packed, static_cast<uint16_t> (sum));
    inst.receive (p.data(), p.size());
    EXPECT_EQ (inst.object (6, 3), record);

    inst.setCompressResponses (true);
    const auto req = readRequest (301, 6, 3);
    inst.receive (req.data(), req.size());
    ASSERT_EQ (cap.blocks.size(), 1u);
    const auto& b = cap.blocks[0];
    EXPECT_EQ (readBe32 (&b[18]) & 0x80000000u, 0x80000000u);
    std::vector<uint8_t> plain;
    // Exactly the bytes after the header are passed, since the decoder rejects a frame followed by
    // anything else.
    ASSERT_TRUE (lz4Decompress (b.data() + 28, b.size() - 28, 1 << 20, plain));
    EXPECT_EQ (plain, record);
}

TEST (DataPortInstrument, AnswersTheEngineHeartbeat)
{
    Capture cap;
    DataPortInstrument inst (cap.sender());
    std::vector<uint8_t> hb { 0xE0, 0x02 };
    // Fills bytes 2 to 9, the two sequence numbers, with 0xFF; the next resize sets the remaining
    // 18 header bytes to zero, so command and chunk length are 0.
    hb.resize (10, 0xFF);
    hb.resize (28, 0x00);
    inst.receive (hb.data(), hb.size());
    ASSERT_EQ (cap.blocks.size(), 1u);
    EXPECT_EQ (cap.blocks[0], (std::vector<uint8_t> { 0x00, 0x55 }));
    EXPECT_EQ (inst.heartbeatsAnswered(), 1u);
    // A heartbeat is counted but never logged as a transaction.
    EXPECT_TRUE (inst.received().empty());
}

// Queues one fault per case and reads an existing object. Each case has its own instrument, so
// sequence numbers start afresh.
TEST (DataPortInstrument, ReadFaultsShapeTheAnswer)
{
    struct Case
    {
        ReadFault fault;
        std::vector<uint8_t> commands; // of the blocks sent at once
    };
    const Case cases[] = {
        { ReadFault::none, { 0x21 } },       { ReadFault::silence, {} },           { ReadFault::refuse, { 0x23 } },
        { ReadFault::ackOnly, { 0x22 } },    { ReadFault::ackThenLate, { 0x22 } }, { ReadFault::wrongDataType, { 0x21 } },
        { ReadFault::badVersion, { 0x21 } },
    };
    for (const auto& c : cases)
    {
        Capture cap;
        DataPortInstrument inst (cap.sender());
        inst.setObject (42, 0, { 7 });
        inst.queueReadFault (c.fault);
        const auto req = readRequest (500, 42, 0);
        inst.receive (req.data(), req.size());
        ASSERT_EQ (cap.blocks.size(), c.commands.size()) << int (c.fault);
        for (size_t i = 0; i < c.commands.size(); ++i)
        {
            EXPECT_EQ (cap.blocks[i][14], c.commands[i]);
            // Even a refusal or a bare acknowledgement names the request it belongs to.
            EXPECT_EQ (readBe32 (&cap.blocks[i][6]), 500u);
        }
        if (c.fault == ReadFault::wrongDataType)
        {
            // The stored type 42 plus one.
            EXPECT_EQ (cap.blocks[0][15], 43);
        }
        if (c.fault == ReadFault::badVersion)
        {
            EXPECT_EQ (cap.blocks[0][1], 3);
        }
        if (c.fault == ReadFault::ackThenLate)
        {
            inst.releaseLateAnswers();
            ASSERT_EQ (cap.blocks.size(), 2u);
            EXPECT_EQ (cap.blocks[1][14], 0x21);
            // The acknowledgement took number 1 when the read arrived, and the late answer was
            // given 2 at that same moment.
            EXPECT_EQ (readBe32 (&cap.blocks[1][2]), 2u) << "sequence numbers stay consecutive";
        }
    }
    // An unknown object is refused.
    Capture cap;
    DataPortInstrument inst (cap.sender());
    const auto req = readRequest (7, 13, 0);
    inst.receive (req.data(), req.size());
    ASSERT_EQ (cap.blocks.size(), 1u);
    EXPECT_EQ (cap.blocks[0][14], 0x23);
}

// Puts three stray bytes and a packet announcing far too much data ahead of a valid read, all in
// one call.
TEST (DataPortInstrument, SkipsGarbageAndRefusesOverlongAnnouncements)
{
    Capture cap;
    DataPortInstrument inst (cap.sender());
    std::vector<uint8_t> stream { 0x01, 0x02, 0x03 };
    // The announced total is refused, but the chunk length of 3 is still plausible, so the packet
    // is skipped whole and the next one starts cleanly.
    const auto bad = packet (0xE1, 2, 1, 0xFFFFFFFFu, 0, 0x10, 27, 0, 0x7FFFFFFFu, { 1, 2, 3 }, 6);
    stream.insert (stream.end(), bad.begin(), bad.end());
    const auto good = readRequest (9, 42, 0);
    stream.insert (stream.end(), good.begin(), good.end());
    inst.setObject (42, 0, { 1 });
    inst.receive (stream.data(), stream.size());
    EXPECT_EQ (inst.receivedWithCommand (0x20).size(), 1u);
    // One error for each of the three stray bytes and one for the announced length.
    EXPECT_GE (inst.protocolErrors().size(), 4u);
    ASSERT_EQ (cap.blocks.size(), 1u);
}

// The requests share the number 50, so the answers differ only by channel and by that channel's
// own counter.
TEST (DataPortInstrument, ReadsAreAnsweredOnTheChannelTheyCameOnWithItsOwnNumbers)
{
    Capture cap;
    DataPortInstrument inst (cap.sender());
    inst.setObject (24, 0, { 1, 2, 3 });
    // The editor on 0xE1, two remote-call clients on 0xE2 and 0xE7; channel 0 carries real-time values only.
    for (uint8_t channel : { 0xE1, 0xE3, 0xE3, 0xE7, 0xE1, 0xE0 })
    {
        const auto req = readRequest (50, 24, 0, channel);
        inst.receive (req.data(), req.size());
    }
    // Six reads give five answers, because the one on channel 0 is logged without a reply.
    ASSERT_EQ (cap.blocks.size(), 5u);
    // Channel byte and sequence number of each answer: the second read on 0xE3 gets 2, while 0xE7
    // still starts at 1.
    const std::pair<uint8_t, uint32_t> expected[] = { { 0xE1, 1 }, { 0xE3, 1 }, { 0xE3, 2 }, { 0xE7, 1 }, { 0xE1, 2 } };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (cap.blocks[i][0], expected[i].first) << i;
        EXPECT_EQ (readBe32 (&cap.blocks[i][2]), expected[i].second) << i;
        EXPECT_EQ (cap.blocks[i][14], 0x21);
    }
    EXPECT_TRUE (inst.protocolErrors().empty());

    // 0xE8 passes the header start check, but its low four bits give channel 8, which is out of
    // range. The error shows the whole byte in decimal, 232.
    const auto beyond = readRequest (51, 24, 0, 0xE8);
    inst.receive (beyond.data(), beyond.size());
    EXPECT_EQ (cap.blocks.size(), 5u);
    ASSERT_EQ (inst.protocolErrors().size(), 1u);
    EXPECT_EQ (inst.protocolErrors()[0], "unknown channel 232");
}
