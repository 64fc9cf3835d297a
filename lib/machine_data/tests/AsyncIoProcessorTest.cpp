/*
 * Checks both directions of AsyncIoProcessor at the level of bytes. Outgoing changes are queued,
 * runCycle is called by hand on the test's thread, and the frames caught by a recording sink are
 * compared with expected packets. Incoming bytes go through handlePartialAsyncData, whole, cut or
 * damaged, and come back out as transactions. The tests share one fixture, which ties processor,
 * sink and listener together, and helpers that build and split packets with a 28-byte header. A
 * change has to be queued before the cycle that is meant to send it, since nothing here sends
 * except runCycle.
 */
#include "machine_data/AsyncIoProcessor.h"

#include "zandorix/LogCapture.h"
#include "TestStreams.h"

#include <gtest/gtest.h>

#include <lz4frame.h>

#include <chrono>
#include <thread>

namespace
{
// Counts notifications and, for each, checks that the processor already holds a transaction. The
// counters are atomic, so they can be read whichever thread makes the callback. With io still null
// only the count is kept.
struct CountingListener : AsyncIoProcessor::Listener
{
    std::atomic<int> queued { 0 };
    std::atomic<int> notReadyWhenTold { 0 };
    AsyncIoProcessor* io = nullptr;
    void transactionQueued() override
    {
        ++queued;
        // Whoever is woken must find the transaction already there.
        if (io != nullptr && io->getNumReceivedTransactions() < 1)
            ++notReadyWhenTold;
    }
};

// Member order matters: io is given the addresses of sink and listener, so both are declared
// first, which constructs them before it and destroys them after it. The listener's pointer back
// to io can only be set once io exists, hence in the constructor body.
struct Fixture
{
    RecordingSink sink;
    CountingListener listener;
    AsyncIoProcessor io { &sink, &listener };
    Fixture()
    {
        // An empty pause makes the retries after a refused send follow each other at once, so
        // tests with a closed sink do not wait.
        io.setRetryPause ([] {});
        listener.io = &io;
    }
};

// Builds one packet as the instrument would send it: 28 header bytes, then the chunk. The chunk
// length is taken from the chunk, while the total length is passed separately so that a test can
// put a flag into its top bit. A chunk must stay below 65536 bytes, or the 16-bit length would
// wrap.
std::vector<uint8_t> wirePacket (uint8_t channelByte, uint32_t seq, uint8_t cmd, uint8_t dt, uint32_t total,
                                 const std::vector<uint8_t>& chunk)
{
    TlAsyncDataHeader h;
    h.channel = channelByte;
    h.version = 2;
    h.seqNr = seq;
    h.answeredSeqNr = 0xFFFFFFFF;
    h.command = cmd;
    h.dataType = dt;
    h.totalLength = total;
    h.chunkLength = static_cast<uint16_t> (chunk.size());
    std::vector<uint8_t> out (28);
    h.toWire (out.data());
    out.insert (out.end(), chunk.begin(), chunk.end());
    return out;
}

std::vector<TestPacket> sentPackets (RecordingSink& sink) { return splitPackets (sink.sentBytes()); }

// Reads the third big-endian word of a realtime change, after the track and the parameter. Bytes
// FF FE give 0xFFFE, which the cast turns into -2. The chunk must hold at least six bytes.
int16_t valueOf (const TestPacket& p) { return static_cast<int16_t> ((p.chunk[4] << 8) | p.chunk[5]); }
} // namespace

TEST (AsyncIoProcessor, RealtimeChangeIsOneGolden34BytePacket)
{
    Fixture f;
    ASSERT_TRUE (f.io.queueControllerValue (5, 3, { 3, 0x0102, -2 }));
    f.io.runCycle();
    ASSERT_EQ (f.sink.frames.size(), 1u);
    // The header takes 28 bytes and the chunk six: track 3, parameter 0x0102, value -2 as FF FE.
    // The checksum in the last four header bytes is the sum of the chunk's bytes: 0 + 3 + 1 + 2 +
    // 255 + 254 = 515, which is 0x0203.
    const std::vector<uint8_t> golden = {
        0xE0, 0x02, 0x00, 0x00, 0x00, 0x64, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x10, 0x05, 0x00,
        0x03, 0x00, 0x00, 0x00, 0x06, 0x00, 0x06, 0x00, 0x00, 0x02, 0x03, 0x00, 0x03, 0x01, 0x02, 0xFF, 0xFE,
    };
    EXPECT_EQ (f.sink.frames[0], golden) << "seqNr 100, chunk checksum 0x0203, payload big-endian";
    EXPECT_EQ (f.io.nextSeqNr(), 101u);
}

TEST (AsyncIoProcessor, MergesRealtimeChangesPerParameterWithinACycle)
{
    Zandorix::LogCapture log;
    Fixture f;
    // All 300 changes share data type, track and parameter, so they can merge. The first cycle
    // takes 201 of them and sends the last, 201, discarding 200. The second takes the remaining
    // 99, sends 300 and discards 98.
    for (int i = 1; i <= 300; ++i)
        ASSERT_TRUE (f.io.queueControllerValue (5, 2, { 2, 40, static_cast<int16_t> (i) }));
    f.io.runCycle();
    auto packets = sentPackets (f.sink);
    ASSERT_EQ (packets.size(), 1u);
    EXPECT_EQ (valueOf (packets[0]), 201);
    EXPECT_EQ (log.count ("Merged automation! (200 discarded values)"), 1u);

    // Frames of the previous cycle are taken out first, otherwise the packet count below would
    // include them.
    f.sink.takeFrames();
    f.io.runCycle();
    packets = sentPackets (f.sink);
    ASSERT_EQ (packets.size(), 1u);
    EXPECT_EQ (valueOf (packets[0]), 300);
    EXPECT_EQ (log.count ("Merged automation! (98 discarded values)"), 1u);

    // Same parameter on two tracks, and the same key under another data type: three changes, in
    // order of first arrival.
    f.sink.takeFrames();
    f.io.queueControllerValue (5, 0, { 0, 7, 1 });
    f.io.queueControllerValue (5, 1, { 1, 7, 2 });
    f.io.queueControllerValue (8, 0, { 0, 7, 3 });
    // Matches the first change in data type, track and parameter, so its value 4 replaces the 1
    // but keeps the first place in the order. The packets therefore carry 4, then 2, then the
    // change of data type 8.
    f.io.queueControllerValue (5, 0, { 0, 7, 4 });
    f.io.runCycle();
    packets = sentPackets (f.sink);
    ASSERT_EQ (packets.size(), 3u);
    EXPECT_EQ (valueOf (packets[0]), 4);
    EXPECT_EQ (valueOf (packets[1]), 2);
    EXPECT_EQ (val (packets[2].header.dataType), 8);
}

TEST (AsyncIoProcessor, FramesCarryWholeRealtimePackets)
{
    Fixture f;
    // Each change has its own parameter number, so nothing merges and 31 packets of 34 bytes
    // result. Thirty of them make a frame of 1020 bytes; the last is not split but goes whole into
    // a second frame.
    for (int i = 0; i < 31; ++i)
        f.io.queueControllerValue (14, 0, { 0, static_cast<uint16_t> (i), static_cast<int16_t> (i) });
    f.io.runCycle();
    ASSERT_EQ (f.sink.frames.size(), 2u);
    EXPECT_EQ (f.sink.frames[0].size(), 30u * 34u);
    EXPECT_EQ (f.sink.frames[1].size(), 34u);
    // Sequence numbers run on across the frame boundary: 100 to 129 in the first frame, 130 in the
    // second, which leaves seq at 131.
    uint32_t seq = 100;
    for (const auto& frame : f.sink.frames)
        for (const auto& p : splitPackets (frame))
        {
            EXPECT_EQ (val (p.header.seqNr), seq++);
            EXPECT_EQ (p.chunk.size(), 6u);
        }
    EXPECT_EQ (seq, 131u);
}

TEST (AsyncIoProcessor, MidiControllerAndTrigRecords)
{
    Fixture f;
    f.io.queueMidiControllers (13, 100, true, false, false, false); // beyond the last track
    // Notes end at 127, so 128 is refused like the track above, and the cycle has nothing to send.
    f.io.queueTrigNote (128);
    f.io.runCycle();
    EXPECT_TRUE (f.sink.frames.empty());

    f.io.queueMidiControllers (12, 0x1234, false, false, true, false);
    f.io.queueTrigNote (36);
    f.io.runCycle();
    auto packets = sentPackets (f.sink);
    ASSERT_EQ (packets.size(), 2u);
    const auto& midi = packets[0];
    EXPECT_EQ (val (midi.header.command), 0x32);
    EXPECT_EQ (val (midi.header.dataType), 2);
    // One mask word and five words for each of 13 tracks make 66 words, or 132 bytes.
    ASSERT_EQ (midi.chunk.size(), 132u);
    std::vector<uint8_t> expected (132, 0);
    expected[0] = 0x10; // mask 1 << 12, big-endian
    // Skips the mask and twelve tracks of five words: 2 * 61 = 122. The track's flag word is at
    // 122 and 123, its pitch bend word at 128 and 129. Everything else must stay zero.
    const size_t track12 = 2 * (1 + 5 * 12);
    expected[track12 + 1] = 4; // pitch bend flag
    expected[track12 + 6] = 0x12;
    expected[track12 + 7] = 0x34; // pitch bend word
    EXPECT_EQ (midi.chunk, expected);
    EXPECT_EQ (val (packets[1].header.command), 0x33);
    EXPECT_EQ (val (packets[1].header.dataType), 3);
    EXPECT_EQ (packets[1].chunk, std::vector<uint8_t> { 36 });
}

// The sampler's record: 16 tracks, 81 words, 162 bytes; the mask is the one word for all of them.
TEST (AsyncIoProcessor, ControllerRecordTakesTheModelsTrackCount)
{
    Fixture f;
    // Refused counts leave the setting alone, so the record keeps the size for 13 tracks.
    // Seventeen is too many because the mask has one bit for each track and only 16 bits.
    EXPECT_FALSE (f.io.setNumControllerTracks (0));
    EXPECT_FALSE (f.io.setNumControllerTracks (17));
    EXPECT_EQ (f.io.getMidiControllerRecordSize(), 132);
    ASSERT_TRUE (f.io.setNumControllerTracks (16));
    EXPECT_EQ (f.io.getMidiControllerRecordSize(), 162);

    f.io.queueMidiControllers (16, 100, true, false, false, false); // beyond the sampler's last track
    f.io.runCycle();
    EXPECT_TRUE (f.sink.frames.empty());

    f.io.queueMidiControllers (15, 0xAB00, false, false, false, true);
    f.io.queueMidiControllers (4, 0x4000, false, false, true, false);
    // Two cycles run before the sink is looked at, so the test does not say which of them sends
    // which record. It does require two separate records in the order of queueing, not one merged
    // record with two mask bits.
    f.io.runCycle();
    f.io.runCycle();
    auto packets = sentPackets (f.sink);
    ASSERT_EQ (packets.size(), 2u);
    std::vector<uint8_t> breath (162, 0), bend (162, 0);
    breath[0] = 0x80; // mask 1 << 15
    // The offset is 2 * 76 = 152, so the flag lies at 153 and the breath word at 160 and 161. The
    // low byte of 0xAB00 is zero and needs no line of its own.
    const size_t track15 = 2 * (1 + 5 * 15);
    breath[track15 + 1] = 8; // breath flag
    breath[track15 + 8] = 0xAB;
    bend[1] = 0x10; // mask 1 << 4
    const size_t track4 = 2 * (1 + 5 * 4);
    bend[track4 + 1] = 4;
    bend[track4 + 6] = 0x40;
    for (const auto& p : packets)
    {
        EXPECT_EQ (val (p.header.command), 0x32);
        EXPECT_EQ (val (p.header.dataType), 2);
        EXPECT_EQ (val (p.header.totalLength), 162u);
    }
    EXPECT_EQ (packets[0].chunk, breath);
    EXPECT_EQ (packets[1].chunk, bend);
}

TEST (AsyncIoProcessor, WhileClosedNothingIsKeptForTheNextInstrument)
{
    Zandorix::LogCapture log;
    Fixture f;
    f.sink.open = false;
    // Forty different parameters are more than the 30 packets one frame holds, so a budget counted
    // per frame rather than per cycle would show in the number of calls.
    for (int i = 0; i < 40; ++i)
        f.io.queueControllerValue (5, 0, { 0, static_cast<uint16_t> (i), 1 });
    f.io.queueMidiControllers (0, 5, true, false, false, false);
    f.io.queueTrigNote (40);
    f.io.runCycle();
    EXPECT_LE (f.sink.calls, AsyncIoProcessor::kMaxSendAttempts) << "one budget of attempts per cycle";
    EXPECT_EQ (log.count ("Realtime controller queue flush failed!"), 1u);
    EXPECT_EQ (log.count ("Automation queue flush failed!"), 2u); // the trig note and the changes

    // The instrument opens: only what is queued now reaches it, whole.
    f.sink.open = true;
    f.io.queueControllerValue (5, 0, { 0, 99, 7 });
    f.io.runCycle();
    ASSERT_EQ (f.sink.frames.size(), 1u);
    const auto packets = splitPackets (f.sink.frames[0]);
    ASSERT_EQ (packets.size(), 1u);
    EXPECT_EQ (val (packets[0].header.command), 0x10);
    EXPECT_EQ (packets[0].chunk[3], 99);
    // Exactly one packet long: nothing of the refused frames is left in front of the new one.
    EXPECT_EQ (f.sink.frames[0].size(), 34u);
}

TEST (AsyncIoProcessor, RealtimeChangesCountAsUnsentUntilTheirFrameHasGone)
{
    // A sink that notes the count while a frame is being handed to it.
    struct NotingSink : RecordingSink
    {
        AsyncIoProcessor* io = nullptr;
        std::vector<int> unsentWhileSending;
        // The count is read before the base class records the frame, that is, while the send is
        // still under way. The null check covers the time before the test has set io.
        bool sendAsyncData (const uint8_t* bytes, int count) override
        {
            if (io != nullptr)
                unsentWhileSending.push_back (io->getNumUnsentRealtimeChanges());
            return RecordingSink::sendAsyncData (bytes, count);
        }
    };
    NotingSink sink;
    CountingListener listener;
    AsyncIoProcessor io { &sink, &listener };
    io.setRetryPause ([] {});
    sink.io = &io;

    for (int i = 1; i <= 300; ++i)
        ASSERT_TRUE (io.queueControllerValue (5, 2, { 2, 40, static_cast<int16_t> (i) }));
    EXPECT_EQ (io.getNumUnsentRealtimeChanges(), 300);
    io.runCycle(); // takes a batch of 201, merged into one packet
    EXPECT_EQ (sink.unsentWhileSending, std::vector<int> { 300 }) << "the batch counts until its frame has gone";
    // 300 queued less the batch of 201 leaves 99. Changes merged away count as done together with
    // the one that was sent.
    EXPECT_EQ (io.getNumUnsentRealtimeChanges(), 99);
    io.runCycle();
    EXPECT_EQ (io.getNumUnsentRealtimeChanges(), 0);

    // Changes given up (the link refuses them) are no longer waiting either.
    sink.open = false;
    for (int i = 0; i < 40; ++i)
        io.queueControllerValue (5, 0, { 0, static_cast<uint16_t> (i), 1 });
    io.runCycle();
    EXPECT_EQ (io.getNumUnsentRealtimeChanges(), 0);
}

TEST (AsyncIoProcessor, RealtimeQueueReportsWhenFull)
{
    Fixture f;
    int accepted = 0;
    // Merging happens only in a cycle, so identical changes each take a place here. One slot of
    // the queue stays free, which makes its capacity one less than its size. The limit of 10000
    // ends the loop should the queue not report that it is full.
    while (f.io.queueControllerValue (5, 0, { 0, 1, 1 }) && accepted < 10000)
        ++accepted;
    EXPECT_EQ (accepted, AsyncIoProcessor::kRealtimeQueueSize - 1);
}

TEST (AsyncIoProcessor, ReceivedPacketsBecomeQueuedTransactions)
{
    Zandorix::LogCapture log;
    Fixture f;
    f.io.startThread();
    while (!f.io.isThreadRunning())
        std::this_thread::yield();

    // 20 bytes wait for the rest of their packet.
    const auto note = wirePacket (0xE1, 1, 0x30, 4, 6, { 0, 1, 0, 2, 0, 3 });
    // The packet has 34 bytes, so the first 20 do not even complete the header. The other 14
    // finish it, and only then may a transaction appear and the listener be told.
    f.io.handlePartialAsyncData (note.data(), 20);
    EXPECT_EQ (f.io.getNumReceivedTransactions(), 0);
    f.io.handlePartialAsyncData (note.data() + 20, static_cast<int> (note.size() - 20));
    ASSERT_EQ (f.io.getNumReceivedTransactions(), 1);
    EXPECT_EQ (f.listener.queued.load(), 1);
    EXPECT_EQ (f.listener.notReadyWhenTold.load(), 0);

    // A packet of neither channel is removed silently; two packets in one block are both handed on.
    const auto alien = wirePacket (0xE5, 1, 0x30, 4, 2, { 1, 2 });
    auto two = wirePacket (0xE0, 1, 0x10, 5, 6, { 0, 0, 0, 1, 0, 2 });
    const auto ack = wirePacket (0xE1, 2, 0x22, 0, 0, {});
    // The block now holds 34 + 28 bytes. The second packet has no payload and still becomes a
    // transaction, which brings the count from one to three.
    two.insert (two.end(), ack.begin(), ack.end());
    log.clear();
    f.io.handlePartialAsyncData (alien.data(), static_cast<int> (alien.size()));
    EXPECT_TRUE (log.entries().empty());
    f.io.handlePartialAsyncData (two.data(), static_cast<int> (two.size()));
    EXPECT_EQ (f.io.getNumReceivedTransactions(), 3);

    // A header claiming an impossible chunk does not swallow the packets behind it.
    auto bogus = wirePacket (0xE1, 3, 0x21, 4, 60000, {});
    // Bytes 22 and 23 are the chunk length, which wirePacket set to 0 for the empty chunk. 0xEA60
    // claims 60000 bytes although only the header is delivered. Waiting for them would hold back
    // the valid packet sent next.
    bogus[22] = 0xEA;
    bogus[23] = 0x60;
    f.io.handlePartialAsyncData (bogus.data(), static_cast<int> (bogus.size()));
    EXPECT_EQ (log.count ("Discarding"), 1u);
    f.io.handlePartialAsyncData (note.data(), static_cast<int> (note.size()));
    EXPECT_EQ (f.io.getNumReceivedTransactions(), 4);

    // A packet cut short does not take the whole packet behind it down with it.
    f.io.handlePartialAsyncData (note.data(), 20);
    f.io.handlePartialAsyncData (note.data(), static_cast<int> (note.size()));
    EXPECT_EQ (log.count ("Discarding 20 bytes of an incomplete async packet"), 1u);
    EXPECT_EQ (f.io.getNumReceivedTransactions(), 5);

    // Compressed payloads are expanded; an undecodable one is dropped with a log line.
    std::vector<uint8_t> plain (3000);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t> (i % 13);
    std::vector<uint8_t> frame (LZ4F_compressFrameBound (plain.size(), nullptr));
    // The buffer was sized for the worst case; LZ4F_compressFrame returns the bytes really
    // written, and the frame is cut to that.
    frame.resize (LZ4F_compressFrame (frame.data(), frame.size(), plain.data(), plain.size(), nullptr));
    // The top bit of the total length marks a compressed payload, the bits below it give the
    // compressed size. The temporary packet lives until the end of the full expression, so its
    // data pointer is valid throughout the call.
    f.io.handlePartialAsyncData (wirePacket (0xE1, 4, 0x21, 24, 0x80000000u | uint32_t (frame.size()), frame).data(),
                                 static_cast<int> (28 + frame.size()));
    auto broken = frame;
    // One flipped byte and three missing at the end spoil the LZ4 frame only. The packet's lengths
    // are computed from the shortened data, so it arrives complete and fails at decompression, not
    // at framing.
    broken[broken.size() / 2] ^= 0xFF;
    broken.resize (broken.size() - 3);
    const auto bad = wirePacket (0xE1, 5, 0x21, 24, 0x80000000u | uint32_t (broken.size()), broken);
    f.io.handlePartialAsyncData (bad.data(), static_cast<int> (bad.size()));
    EXPECT_EQ (log.count ("Failed to decompress async packet payload"), 1u);

    std::vector<AsyncIoProcessor::ReceivedTransaction> got;
    AsyncIoProcessor::ReceivedTransaction t;
    while (f.io.popReceivedTransaction (t))
        got.push_back (t);
    // In order of arrival: the note sent in two parts, the two packets of one block, the note
    // after the impossible header, the note after the cut packet, and the expanded payload. The
    // undecodable one has no entry.
    ASSERT_EQ (got.size(), 6u);
    EXPECT_EQ (val (got[0].header.command), 0x30);
    EXPECT_EQ (got[0].payload, (std::vector<uint8_t> { 0, 1, 0, 2, 0, 3 }));
    EXPECT_EQ (val (got[1].header.channel), 0xE0);
    EXPECT_EQ (val (got[2].header.command), 0x22);
    EXPECT_EQ (got[4].header.command, 0x30);
    EXPECT_EQ (got[5].payload, plain);

    // After the thread was asked to exit, data is dropped at the entry.
    f.io.stopThread (5000);
    log.clear();
    f.io.handlePartialAsyncData (note.data(), static_cast<int> (note.size()));
    EXPECT_EQ (log.count ("Received async data after Worker closure!"), 1u);
    // The loop above emptied the queue, so zero shows that the late packet was not added.
    EXPECT_EQ (f.io.getNumReceivedTransactions(), 0);
}
