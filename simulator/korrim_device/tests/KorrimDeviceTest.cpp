/*
 * Drives a simulated device purely through the bytes an editor would send, then checks what it
 * sends back and what its records hold. Helpers build packets, and a Collector keeps everything
 * the device sends so that a test can filter it by command and data type or turn it into a list of
 * events. The first tests cover reads, storage commands, junk input, machine changes, the link and
 * parameter values. The session tests share a fixture and depend on the exact order of answers,
 * state reports and session notifications.
 */
#include "sim_korrim_device/KorrimDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>

using SimKorrim::Bytes;
using SimKorrim::KorrimDevice;

namespace
{
/** One editor packet: a 28-byte big-endian header and its payload (single-packet transaction). */
Bytes packet (uint8_t channel, uint32_t seq, uint8_t command, uint8_t dataType, uint16_t argument, const Bytes& payload)
{
    Bytes p;
    // The fields after this byte fall at fixed offsets that the Collector relies on: sequence at
    // 2, chunk offset at 10, command at 14, data type at 15, argument at 16, lengths at 18 and 22,
    // sums at 24 and 26.
    p.push_back (static_cast<uint8_t> (0xE0 + channel));
    p.push_back (2);
    TlSim::appendBe32 (p, seq);
    TlSim::appendBe32 (p, 0xFFFFFFFFu);
    TlSim::appendBe32 (p, 0);
    p.push_back (command);
    p.push_back (dataType);
    TlSim::appendBe16 (p, argument);
    // The total length and the length of this packet are equal because the whole transaction fits
    // in one packet.
    TlSim::appendBe32 (p, static_cast<uint32_t> (payload.size()));
    TlSim::appendBe16 (p, static_cast<uint16_t> (payload.size()));
    uint32_t sum = 0;
    for (auto b : payload)
        sum += b;
    // The byte sum is cut to its low 16 bits. The second sum stays zero here; packedWrite fills it
    // with the sum of its chunk.
    TlSim::appendBe16 (p, static_cast<uint16_t> (sum));
    TlSim::appendBe16 (p, 0);
    p.insert (p.end(), payload.begin(), payload.end());
    return p;
}

// Gives an 8-byte payload, so a packet built around it is 28 + 8 = 36 bytes long, the length some
// tests pass as a literal.
Bytes pair (uint32_t a, uint32_t b)
{
    Bytes p;
    TlSim::appendBe32 (p, a);
    TlSim::appendBe32 (p, b);
    return p;
}

/** Collects what the instrument sends: answers by data type and notifications. */
struct Collector
{
    std::mutex lock;
    std::vector<Bytes> blocks;
    void operator() (const Bytes& b)
    {
        std::lock_guard<std::mutex> l (lock);
        blocks.push_back (b);
    }
    /** Payloads of the first packets of sent transactions with a command and data type. */
    std::vector<Bytes> payloads (uint8_t command, uint8_t dataType)
    {
        std::lock_guard<std::mutex> l (lock);
        std::vector<Bytes> out;
        // A chunk offset of 0 marks the first packet of a transaction. Later packets are skipped,
        // so a long answer counts once and shows the payload of its first chunk alone.
        for (const auto& b : blocks)
            if (b.size() >= 28 && b[14] == command && b[15] == dataType && TlSim::readBe32 (b.data() + 10) == 0)
                out.emplace_back (b.begin() + 28, b.end());
        return out;
    }
};
} // namespace

// Each read carries two words as its key. The answer comes back under command 0x21 with the same
// data type.
TEST (KorrimDevice, AnswersReadsKeyedByTheirPayload)
{
    Collector sent;
    KorrimDevice device ([&] (const Bytes& b) { sent (b); });
    const auto read = packet (1, 100, 0x20, 33, 0, pair (9, 0));
    // Split across two frames, as a socket may deliver it.
    device.receive (read.data(), 10);
    // The first piece ends inside the 28-byte header, so the device must keep it until the rest
    // arrives.
    device.receive (read.data() + 10, read.size() - 10);
    device.receive (packet (1, 101, 0x20, 32, 0, pair (11, 0)).data(), 36);
    device.receive (packet (1, 102, 0x20, 30, 0, pair (0x12345678, 48000)).data(), 36);

    const auto listings = sent.payloads (0x21, 33);
    ASSERT_EQ (listings.size(), 1u);
    // The answer repeats the key of the request, 9, ahead of the listing itself.
    EXPECT_EQ (TlSim::readBe32 (listings[0].data()), 9u);
    EXPECT_EQ (TlSim::readBe32 (listings[0].data() + 4), 2u);
    EXPECT_EQ (listings[0][8 + 16], 2); // the parent link
    const auto names = sent.payloads (0x21, 32);
    ASSERT_EQ (names.size(), 1u);
    EXPECT_EQ (names[0].size(), 273u);
    // A length byte precedes the characters: 8 here, with "SNARE 02" in bytes 17 to 24.
    EXPECT_EQ (names[0][16], 8);
    EXPECT_EQ (std::string (names[0].begin() + 17, names[0].begin() + 25), "SNARE 02");
    const auto samples = sent.payloads (0x21, 30);
    ASSERT_EQ (samples.size(), 1u);
    EXPECT_EQ (std::string (samples[0].begin() + 17, samples[0].begin() + 24), "KICK 01");
}

// Follows a sound from a track to the library, on to the pool and out again, and then loads a
// sample, checking the records after each step.
TEST (KorrimDevice, StorageCommandsChangeTheStoreAndNotify)
{
    Collector sent;
    KorrimDevice device ([&] (const Bytes& b) { sent (b); });
    uint32_t seq = 100;
    auto send = [&] (uint8_t command, uint8_t dataType, uint16_t argument, const Bytes& payload)
    {
        const auto p = packet (1, seq++, command, dataType, argument, payload);
        device.receive (p.data(), p.size());
    };

    send (0x44, 37, 0, pair (2, 300)); // track 2 to library position 300
    // A library bank covers 256 positions, so position 300 is entry 300 - 256 = 44 of bank 1.
    auto bank = device.record (38, 1);
    EXPECT_EQ (bank[44 * 24], 44); // the entry of position 300 is used now
    EXPECT_EQ (TlSim::readBe16 (bank.data() + 44 * 24 + 2), 300);
    send (0x45, 37, 0, pair (300, 77)); // library to pool slot 77
    EXPECT_EQ (device.record (36)[77 * 24], 77);
    send (0x42, 35, 77, {});
    // 0xFF in the first byte of an entry marks the slot as free.
    EXPECT_EQ (device.record (36)[77 * 24], 0xFF);
    send (0x43, 34, 5, pair (0xAABBCCDD, 1234)); // a sample into slot 5
    const auto settings = device.record (24);
    // Slot 5 starts at 31 + 80 = 111, and its hash follows 4 bytes later.
    EXPECT_EQ (TlSim::readBe32 (settings.data() + 31 + 5 * 16 + 4), 0xAABBCCDDu);
    send (0x43, 35, 0, pair (50, 3)); // an empty pool slot loads nothing

    // One notification per change: library, pool, pool, settings.
    size_t notifications = 0;
    // Type 4 is in the list to catch a sound notification from the load of the empty slot. The
    // expected sum is 1 + 2 + 1 + 0.
    for (auto dt : { 38, 36, 24, 4 })
        notifications += sent.payloads (0x30, static_cast<uint8_t> (dt)).size();
    EXPECT_EQ (notifications, 4u);
    // The last two bytes carry the library position: 0x012C is 300.
    EXPECT_EQ (sent.payloads (0x30, 38)[0], (Bytes { 0, 0, 0, 0, 0x01, 0x2C }));
    // The load from the empty slot is logged as well, although it changed nothing.
    EXPECT_EQ (device.storageCommands().size(), 5u);
    EXPECT_TRUE (device.port().protocolErrors().empty());
}

TEST (KorrimDevice, SlotZeroNeverHoldsASample)
{
    KorrimDevice device;
    uint32_t seq = 300;
    auto send = [&] (uint8_t command, uint16_t argument, const Bytes& payload)
    {
        const auto p = packet (1, seq++, command, 34, argument, payload);
        device.receive (p.data(), p.size());
    };
    // Fetches the record anew on every call, so the checks see the current state of the device.
    // The first word tells an OFF slot, with all bits set, from one that holds a sample.
    auto firstWord = [&] (int slot) { return TlSim::readBe32 (device.record (24).data() + 31 + slot * 16); };
    ASSERT_EQ (firstWord (0), 0xFFFFFFFFu) << "OFF";
    ASSERT_EQ (TlSim::readBe32 (device.record (24).data() + 31 + 16 + 4), 0x12345678u) << "slot 1 holds the default sample";

    send (0x43, 0, pair (0xAABBCCDD, 1234)); // refused: slot 0 is OFF
    EXPECT_EQ (firstWord (0), 0xFFFFFFFFu);
    // Slot 0 does not count as empty and slot 1 is taken by the default sample, so the search ends
    // at slot 2.
    send (0x43, 0xFFFF, pair (0xAABBCCDD, 1234)); // the first empty slot
    EXPECT_EQ (firstWord (0), 0xFFFFFFFFu);
    EXPECT_EQ (TlSim::readBe32 (device.record (24).data() + 31 + 2 * 16 + 4), 0xAABBCCDDu);
    // Filling the slot sets its first word to 0.
    EXPECT_EQ (firstWord (2), 0u);
}

// Bytes that form no packet must show up as a protocol error without stopping the device from
// answering a proper read that follows.
TEST (KorrimDevice, JunkIsLeftToThePortToReport)
{
    KorrimDevice device;
    const Bytes junk (40, 0x55);
    device.receive (junk.data(), junk.size());
    EXPECT_FALSE (device.port().protocolErrors().empty());
    // It still answers afterwards.
    Collector sent;
    // The sender is attached after the junk, so the collector starts empty and the one answer
    // expected below belongs to the read.
    device.setSender ([&] (const Bytes& b) { sent (b); });
    const auto read = packet (1, 200, 0x20, 41, 0, pair (0, 0));
    device.receive (read.data(), read.size());
    EXPECT_EQ (sent.payloads (0x21, 41).size(), 1u);
}

//==============================================================================
namespace
{
/** What the instrument sent, in order: "answer <data type>", "state <n>" and "session" (its notification). */
std::vector<std::string> events (Collector& sent)
{
    // The lock is held while the blocks are read and cleared, so nothing sent in between can be
    // lost.
    std::lock_guard<std::mutex> l (sent.lock);
    std::vector<std::string> out;
    for (const auto& b : sent.blocks)
    {
        // Packets with a chunk offset other than 0 are passed over, so an answer in several
        // packets becomes one event.
        if (b.size() < 28 || TlSim::readBe32 (b.data() + 10) != 0)
            continue;
        if (b[14] == 0x21)
            out.push_back ("answer " + std::to_string (b[15]));
        else if (b[14] == 0x30 && b[15] == 39 && b.size() >= 34)
            out.push_back ("state " + std::to_string (TlSim::readBe16 (b.data() + 32)));
        else if (b[14] == 0x30 && b[15] == 40)
            out.push_back ("session");
    }
    // Emptying the list makes each call return what was sent since the previous one. Packets still
    // wanted for payloads() must be looked at first.
    sent.blocks.clear();
    return out;
}

using Events = std::vector<std::string>;

/** A device with the editor's side of a Zazoz Uzaver exchange. */
struct RecallFixture
{
    // Declared before the device because the device's sender writes into it: members are built in
    // this order and destroyed in reverse, so the collector outlives the device.
    Collector sent;
    KorrimDevice device { [this] (const Bytes& b) { sent (b); } };
    uint32_t seq = 500;

    Bytes command (uint8_t code, uint32_t value)
    {
        // One code byte and a 32-bit value make a 5-byte payload.
        Bytes payload { code };
        TlSim::appendBe32 (payload, value);
        return packet (1, seq++, 0x50, 0, 0, payload);
    }
    Bytes read (uint8_t dataType) { return packet (1, seq++, 0x20, dataType, 0, {}); }
    void feed (const Bytes& bytes) { device.receive (bytes.data(), bytes.size()); }
    void send (uint8_t code, uint32_t value) { feed (command (code, value)); }
    /** The answer to a read of the session object, as the instrument sent it. */
    uint32_t readSession()
    {
        feed (read (40));
        const auto answers = sent.payloads (0x21, 40);
        // Takes the last answer, as earlier ones stay collected until events() clears them. A
        // missing or wrongly sized answer gives 0xDEADBEEF, which keeps it apart from a genuine
        // session identifier of 0.
        return answers.empty() || answers.back().size() != 4 ? 0xDEADBEEFu : TlSim::readBe32 (answers.back().data());
    }
};

/** A write of a whole transaction as the editor sends it: LZ4-packed, split into chunks of 995 bytes. */
Bytes packedWrite (uint32_t seq, uint8_t dataType, const Bytes& plain)
{
    // The sum is taken over the compressed bytes and over all of them, so it must be ready before
    // the first chunk header is written.
    const Bytes body = TlSim::lz4Compress (plain);
    uint32_t sum = 0;
    for (auto b : body)
        sum += b;
    Bytes out;
    // A body of 2500 bytes would go out as chunks of 995, 995 and 510, at offsets 0, 995 and 1990.
    for (size_t at = 0; at < body.size(); at += 995)
    {
        const size_t chunk = std::min<size_t> (995, body.size() - at);
        uint32_t chunkSum = 0;
        for (size_t i = 0; i < chunk; ++i)
            chunkSum += body[at + i];
        out.push_back (0xE1);
        out.push_back (2);
        // All chunks share one sequence number; the offset written below tells them apart.
        TlSim::appendBe32 (out, seq);
        TlSim::appendBe32 (out, 0xFFFFFFFFu);
        TlSim::appendBe32 (out, static_cast<uint32_t> (at));
        out.push_back (0x10);
        out.push_back (dataType);
        TlSim::appendBe16 (out, 0);
        // The length is that of the compressed body, with the top bit set; packet() sends its
        // plain payload with that bit clear.
        TlSim::appendBe32 (out, static_cast<uint32_t> (body.size()) | 0x80000000u);
        TlSim::appendBe16 (out, static_cast<uint16_t> (chunk));
        TlSim::appendBe16 (out, static_cast<uint16_t> (sum));
        // Unlike the sum before it, this one covers the current chunk alone.
        TlSim::appendBe16 (out, static_cast<uint16_t> (chunkSum));
        out.insert (out.end(), body.begin() + static_cast<long> (at), body.begin() + static_cast<long> (at + chunk));
    }
    return out;
}
} // namespace

TEST (KorrimDeviceTotalRecall, NewSessionReportsSixOnlyAfterTheEditorReadTheIdentifier)
{
    RecallFixture f;
    // A read in the same batch as the command is answered before the identifier changes: it does not count.
    Bytes batch = f.command (4, 0xCAFE0123u);
    // Built after the command, so it takes the next sequence number and keeps the order in which
    // the two are sent.
    const Bytes early = f.read (40);
    batch.insert (batch.end(), early.begin(), early.end());
    f.feed (batch);
    // The answer comes first although the command was earlier in the batch. State 5 and the
    // session change follow it, and no state 6 appears.
    EXPECT_EQ (events (f.sent), (Events { "answer 40", "state 5", "session" }));
    EXPECT_EQ (f.device.record (40), (Bytes { 0xCA, 0xFE, 0x01, 0x23 }));
    EXPECT_EQ (f.device.totalRecallSessionId(), 0xCAFE0123u);
    EXPECT_EQ (f.device.totalRecallState(), 5);

    // This read returns the new identifier, which is what releases state 6.
    EXPECT_EQ (f.readSession(), 0xCAFE0123u);
    EXPECT_EQ (events (f.sent), (Events { "answer 40", "state 6" }));
    f.readSession(); // once only
    EXPECT_EQ (events (f.sent), (Events { "answer 40" }));

    // The editor reads the project: 12 during the transfer, 2 once it has been answered.
    f.send (12, 0xCAFE0123u);
    // State 12 was reported by the command; state 2 must come after the answer. A second read of
    // the project finds the transfer over and reports no state.
    f.feed (f.read (27));
    EXPECT_EQ (events (f.sent), (Events { "state 12", "answer 27", "state 2" }));
    EXPECT_EQ (f.device.totalRecallState(), 2);
    f.feed (f.read (27));
    EXPECT_EQ (events (f.sent), (Events { "answer 27" }));
}

TEST (KorrimDeviceTotalRecall, DeclinedQuestionsReportThreeAndKeepTheSession)
{
    RecallFixture f;
    // Set before the command, because a declining user's reply is sent along with the question.
    f.device.setTotalRecallUser (SimKorrim::TotalRecallUser::declines);
    f.send (4, 77);
    EXPECT_EQ (events (f.sent), (Events { "state 5", "state 3" }));
    f.send (7, 78);
    EXPECT_EQ (events (f.sent), (Events { "state 8", "state 3" }));
    // Neither offered identifier, 77 nor 78, was taken over, so the session is still 0 and reading
    // it triggers no state report.
    EXPECT_EQ (f.device.totalRecallSessionId(), 0u);
    EXPECT_EQ (f.readSession(), 0u);
    EXPECT_EQ (events (f.sent), (Events { "answer 40" }));
    EXPECT_EQ (f.device.totalRecallState(), 3);
}

// The question stays open across other traffic. The offered identifier takes effect when the user
// accepts, not when the command arrives.
TEST (KorrimDeviceTotalRecall, AWaitingUserAnswersLater)
{
    RecallFixture f;
    f.device.setTotalRecallUser (SimKorrim::TotalRecallUser::waits);
    f.send (4, 0x01020304u);
    EXPECT_EQ (events (f.sent), (Events { "state 5" }));
    // Reading the old identifier while the question is open must not count as the read that
    // releases state 6.
    EXPECT_EQ (f.readSession(), 0u); // nothing decided yet
    EXPECT_EQ (events (f.sent), (Events { "answer 40" }));

    f.device.answerTotalRecall (SimKorrim::TotalRecallUser::waits); // still thinking
    EXPECT_TRUE (events (f.sent).empty());
    // Accepting sends the session notification; state 5 was already reported with the question and
    // is not repeated.
    f.device.answerTotalRecall (SimKorrim::TotalRecallUser::accepts);
    EXPECT_EQ (events (f.sent), (Events { "session" }));
    EXPECT_EQ (f.readSession(), 0x01020304u);
    EXPECT_EQ (events (f.sent), (Events { "answer 40", "state 6" }));

    // With the question settled, a late refusal must neither send anything nor undo state 6.
    f.device.answerTotalRecall (SimKorrim::TotalRecallUser::declines); // no question left
    EXPECT_TRUE (events (f.sent).empty());
    EXPECT_EQ (f.device.totalRecallState(), 6);
}

TEST (KorrimDeviceTotalRecall, RecallFollowsTheUsersChoice)
{
    const struct
    {
        SimKorrim::TotalRecallUser user;
        const char* state;
    } cases[] = { { SimKorrim::TotalRecallUser::accepts, "state 9" }, { SimKorrim::TotalRecallUser::keepsOwnProject, "state 10" } };
    // Both choices look the same up to the session notification; the state after the identifier
    // has been read tells them apart, 9 or 10. Each case gets a fresh fixture, so no state carries
    // over.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        RecallFixture f;
        f.device.setTotalRecallUser (c.user);
        f.send (7, 0x00ABCDEFu);
        EXPECT_EQ (events (f.sent), (Events { "state 8", "session" }));
        EXPECT_EQ (f.readSession(), 0x00ABCDEFu);
        EXPECT_EQ (events (f.sent), (Events { "answer 40", c.state }));
        EXPECT_EQ (f.device.totalRecallSessionId(), 0x00ABCDEFu);
    }
}

TEST (KorrimDeviceTotalRecall, AProjectWrittenInManyPacketsIsStoredBeforeTwo)
{
    RecallFixture f;
    Bytes image (20000);
    uint32_t x = 12345;
    // The generator wraps modulo 2^32 and its high byte is used, which gives repeatable data that
    // LZ4 can hardly shrink, so the write needs many packets.
    for (auto& b : image)
    {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t> (x >> 24);
    }
    // A write before the announcement is stored but reports nothing.
    f.feed (packedWrite (f.seq++, 27, Bytes (3000, 0x11)));
    EXPECT_TRUE (events (f.sent).empty());

    f.send (11, 5);
    EXPECT_EQ (events (f.sent), (Events { "state 11" }));
    const Bytes write = packedWrite (f.seq++, 27, image);
    // A full packet is 28 + 995 = 1023 bytes, so the write spans more than three of them.
    ASSERT_GT (write.size(), 3 * 1023u);
    // The cut falls 477 bytes into the second packet, so the device has to join both a split
    // packet and an unfinished transaction.
    f.feed (Bytes (write.begin(), write.begin() + 1500)); // not whole yet
    EXPECT_TRUE (events (f.sent).empty());
    f.feed (Bytes (write.begin() + 1500, write.end()));
    // State 2 appears once the last chunk is in, and the record then equals the image byte for
    // byte.
    EXPECT_EQ (events (f.sent), (Events { "state 2" }));
    EXPECT_EQ (f.device.record (27), image);
    EXPECT_TRUE (f.device.port().protocolErrors().empty());
}

TEST (KorrimDeviceTotalRecall, StopEndsTheSession)
{
    RecallFixture f;
    f.send (4, 99);
    f.readSession();
    // The returned list is dropped; the call clears what starting the session sent, so the next
    // check sees the stop alone.
    events (f.sent);
    f.send (3, 0);
    // The session notification precedes the state report when stopping.
    EXPECT_EQ (events (f.sent), (Events { "session", "state 0" }));
    EXPECT_EQ (f.device.totalRecallSessionId(), 0u);
    EXPECT_EQ (f.device.totalRecallState(), 0);
    // A result of 0 also proves that an answer came, since a missing one would give 0xDEADBEEF.
    EXPECT_EQ (f.readSession(), 0u);
}

TEST (KorrimDeviceTotalRecall, ShortOrUnknownCommandsAreOnlyLogged)
{
    RecallFixture f;
    // Four payload bytes instead of five: the code is there, but its value is cut short.
    f.feed (packet (1, f.seq++, 0x50, 0, 0, { 4, 0, 0, 1 })); // one byte short
    f.send (9, 1);
    f.send (1, 1);
    EXPECT_TRUE (events (f.sent).empty());
    // All three commands appear in the log, even though none of them sent an event or moved the
    // state from 0.
    EXPECT_EQ (f.device.storageCommands().size(), 3u);
    EXPECT_EQ (f.device.totalRecallState(), 0);
}

TEST (KorrimDevice, AnotherMachineTakesItsDefaultsAndNotifies)
{
    Collector sent;
    KorrimDevice device ([&] (const Bytes& b) { sent (b); });
    constexpr std::size_t words = 28, machine = 124;
    // Reads storage word i of a track's sound from a fresh copy of the record, so it also shows
    // changes made after the lambda was defined.
    auto word = [&] (int track, int i) { return TlSim::readBe16 (device.record (4, (uint16_t) track).data() + words + 2 * i); };
    ASSERT_EQ (device.record (4, 0)[machine], 0);

    // The editor's sound setup with type 13 on track 0: the bass drum FM's own defaults, by slot.
    auto setup = device.record (6, 0);
    // Guards the write to index 22 below, where the setup keeps the machine type.
    ASSERT_GT (setup.size(), 22u);
    setup[22] = 13;
    auto p = packet (1, 100, 0x10, 6, 0, setup);
    device.receive (p.data(), p.size());
    EXPECT_EQ (device.record (4, 0)[machine], 13);
    // These are high-byte values: 25600 is 100 << 8, 13312 is 52 << 8 and 8192 is 32 << 8.
    const uint16_t bdFm[] = { 25600, 13312, 8192, 8192, 12288, 8192, 12288, 8192 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (word (0, i), bdFm[i]) << i;
    ASSERT_EQ (sent.payloads (0x30, 4).size(), 1u);
    // The first word is the track, 0 here; the notification for track 10 further down has 10 in
    // that place.
    EXPECT_EQ (sent.payloads (0x30, 4)[0], (Bytes { 0, 0, 0, 0, 0, 0 }));

    // The same type again changes nothing and sends nothing.
    p = packet (1, 101, 0x10, 6, 0, setup);
    device.receive (p.data(), p.size());
    EXPECT_EQ (sent.payloads (0x30, 4).size(), 1u);

    // Chosen on the instrument: record, setup and notification.
    device.changeMachine (10, 25);
    EXPECT_EQ (device.record (4, 10)[machine], 25);
    EXPECT_EQ (device.record (6, 10)[22], 25);
    EXPECT_EQ (word (10, 3), 0) << "the ride type at its default";
    EXPECT_EQ (word (10, 7), 8192);
    ASSERT_EQ (sent.payloads (0x30, 4).size(), 2u);
    EXPECT_EQ (TlSim::readBe16 (sent.payloads (0x30, 4)[1].data()), 10u) << "the track";
    // Two tracks that do not exist and one repeat of the current type; the count must stay at two.
    device.changeMachine (27, 1);
    device.changeMachine (-1, 1);
    device.changeMachine (10, 25);
    EXPECT_EQ (sent.payloads (0x30, 4).size(), 2u) << "no such track, or the current type: nothing";
    EXPECT_TRUE (device.port().protocolErrors().empty());
}

// While unlinked, the device must drop input and notifications alike and keep no fragment for
// later.
TEST (KorrimDevice, UnlinkedItTakesNothingInAndSendsNothingOut)
{
    Collector sent;
    KorrimDevice device ([&] (const Bytes& b) { sent (b); });
    std::vector<bool> changes;
    device.setLinkListener ([&] (bool linked) { changes.push_back (linked); });
    const auto store = packet (1, 100, 0x44, 35, 0, pair (2, 77)); // track 2 to pool slot 77
    const auto read = packet (1, 101, 0x20, 36, 0, {});

    device.setLinked (false);
    device.setLinked (false); // no change: told once
    EXPECT_FALSE (device.isLinked());
    // These 20 bytes are less than a header. If they were kept, they would corrupt the packets
    // sent after the link returns.
    device.receive (store.data(), 20); // torn by the link going down
    device.receive (store.data() + 20, store.size() - 20);
    device.receive (read.data(), read.size());
    // A notification started by the device itself has to be held back too, not just answers.
    device.emitNotification (4, 2, 0, 0);
    EXPECT_TRUE (device.port().received().empty());
    EXPECT_TRUE (device.storageCommands().empty());
    EXPECT_EQ (device.record (36)[77 * 24], 0xFF) << "pool slot 77 stays free";
    EXPECT_TRUE (sent.blocks.empty());

    device.setLinked (true);
    // The same store packet now goes through whole, showing that the link alone decided its fate.
    device.receive (store.data(), store.size());
    device.receive (read.data(), read.size());
    EXPECT_EQ (device.storageCommands().size(), 1u);
    EXPECT_EQ (device.record (36)[77 * 24], 77);
    EXPECT_EQ (sent.payloads (0x21, 36).size(), 1u);
    EXPECT_TRUE (device.port().protocolErrors().empty());
    // The repeated setLinked (false) is missing from the list, and so is the linked state the
    // device started in.
    EXPECT_EQ (changes, (std::vector<bool> { false, true }));
}

// A knob turned on the instrument, or a realtime write of a sound parameter, is the instrument's
// own value from then on: the track's sound record and the kit's copy of it hold it. Track 1's
// volume (transmit number 78) is storage word 31 of the sound.
TEST (KorrimDevice, SoundParameterValuesLandInTheSoundAndTheKit)
{
    Collector sent;
    KorrimDevice device ([&] (const Bytes& b) { sent (b); });
    // Word 31 lies 62 bytes past the start of the words, at byte 90 of the sound.
    constexpr size_t kWord = 28 + 2 * 31;
    auto soundWord = [&] (uint16_t track) { return TlSim::readBe16 (device.record (4, track).data() + kWord); };
    // The kit's copy for track 1 begins at 46 + 168 = 214, so its volume is at byte 304.
    auto kitWord = [&] (uint16_t track) { return TlSim::readBe16 (device.record (13).data() + 46 + 168 * track + kWord); };
    ASSERT_EQ (soundWord (0), 110 << 8);
    ASSERT_EQ (kitWord (0), 110 << 8);
    // Kept to show that a change to track 0 does not spill into its neighbour's copy in the kit.
    const auto otherKit = kitWord (1);

    device.turnKnob (SimKorrim::soundParameter, 0, 78, 100 << 8);
    EXPECT_EQ (soundWord (0), 100 << 8);
    EXPECT_EQ (kitWord (0), 100 << 8);
    EXPECT_EQ (kitWord (1), otherKit);

    // A realtime write of track 2's volume and of a number no sound word holds.
    Bytes items;
    // The items are triples of track, number and value: (2, 78, 16384) and (2, 407, 5). The second
    // must not disturb the first.
    for (uint16_t w : { uint16_t (2), uint16_t (78), uint16_t (64 << 8), uint16_t (2), uint16_t (407), uint16_t (5) })
        TlSim::appendBe16 (items, w);
    const auto p = packet (0, 7, 0x10, SimKorrim::soundParameter, 0, items);
    device.receive (p.data(), p.size());
    EXPECT_EQ (soundWord (2), 64 << 8);
    EXPECT_EQ (kitWord (2), 64 << 8);
    EXPECT_EQ (soundWord (0), 100 << 8);

    // Out of range: nothing changes.
    const auto kitBefore = device.record (13);
    // Tracks run from 0 to 11, so 12 is the first one past the end.
    device.turnKnob (SimKorrim::soundParameter, 12, 78, 1);
    device.turnKnob (SimKorrim::soundParameter, 0, 999, 1);
    EXPECT_EQ (device.record (13), kitBefore);
}
