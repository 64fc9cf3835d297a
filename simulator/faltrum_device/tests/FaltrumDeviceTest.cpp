// The simulated FM synthesizer on its own: the records it serves, hostile answers, the pool and
// library commands with their notifications, and what the editor writes.
#include "sim_faltrum_device/FaltrumDevice.h"

#include "TestPackets.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <mutex>
#include <string>

using namespace SimFaltrum;
using TlSim::appendBe16;
using TlSim::appendBe32;
using TlSim::command;
using TlSim::readBe32;

namespace
{
/** What the instrument sent, by first packet. */
struct Sent
{
    std::mutex lock;
    std::vector<std::vector<uint8_t>> blocks;
    // The returned function keeps a pointer to this object, so a Sent has to outlive the device
    // using it. The tests declare it before the device, which destroys it last.
    TlSim::DataPortDevice::Sender sender()
    {
        return [this] (const std::vector<uint8_t>& b)
        {
            const std::lock_guard<std::mutex> l (lock);
            blocks.push_back (b);
        };
    }
    /** The notifications of a code: their three words. */
    std::vector<std::array<uint16_t, 3>> notifications (uint8_t code)
    {
        const std::lock_guard<std::mutex> l (lock);
        std::vector<std::array<uint16_t, 3>> out;
        // A notification has 0x30 in byte 14 and its code in byte 15. The three words fill bytes
        // 28 to 33, hence the minimum of 34 bytes.
        for (const auto& b : blocks)
            if (b.size() >= 34 && b[14] == 0x30 && b[15] == code)
                out.push_back ({ uint16_t (b[28] << 8 | b[29]), uint16_t (b[30] << 8 | b[31]), uint16_t (b[32] << 8 | b[33]) });
        return out;
    }
    // Counts the blocks that answer a read of this data type, marked by 0x21 in byte 14.
    size_t answers (uint8_t dt)
    {
        const std::lock_guard<std::mutex> l (lock);
        size_t n = 0;
        for (const auto& b : blocks)
            n += b.size() >= 28 && b[14] == 0x21 && b[15] == dt ? 1 : 0;
        return n;
    }
};

// Payload of the pool and library commands: two 32-bit words, high byte first. Their meaning
// depends on the command, {track, slot} when saving and {slot, track} when loading.
std::vector<uint8_t> pair (uint32_t a, uint32_t b)
{
    std::vector<uint8_t> p;
    appendBe32 (p, a);
    appendBe32 (p, b);
    return p;
}

void send (FaltrumDevice& d, const std::vector<uint8_t>& p) { d.receive (p.data(), p.size()); }

// Reads up to 16 bytes without checking the record's size, so the field must lie inside it. A
// full-length name has no terminator, so strnlen sets the limit.
std::string nameAt (const Bytes& b, size_t at)
{
    const auto* p = reinterpret_cast<const char*> (b.data() + at);
    return std::string (p, strnlen (p, 16));
}

/** The listing entry of a slot. */
const uint8_t* entry (const Bytes& listing, int index) { return listing.data() + 24 * index; }
} // namespace

// Compares each served part byte for byte with its place in the kit, so a wrong offset or stride
// fails even when the size is right. Track 3 covers the stride of 302 bytes between sounds.
TEST (FaltrumDevice, ServesTheKitAndItsParts)
{
    FaltrumDevice device;
    const auto kit = device.kit();
    ASSERT_EQ (kit.size(), 2560u);
    EXPECT_EQ (readBe32 (kit.data()), 7u);
    EXPECT_EQ (nameAt (kit, 4), "SIM KIT");
    const auto c = kitContents (7);
    struct Case
    {
        uint8_t dataType;
        uint16_t argument;
        size_t size, kitOffset;
    };
    const Case cases[] = {
        { kitRecord, 0, 2560, 0 },         { trackSound, 0, 302, c.soundsAt }, { trackSound, 3, 302, c.soundsAt + 3 * 302 },
        { fxSetupRecord, 8, 108, c.fxAt }, { voiceConfig, 0, 21, c.voiceAt },
    };
    for (const auto& k : cases)
    {
        const auto r = device.servedRecord (k.dataType, k.argument);
        // The size is asserted first, because std::equal compares as many kit bytes as the record
        // has.
        ASSERT_EQ (r.size(), k.size) << int (k.dataType);
        EXPECT_TRUE (std::equal (r.begin(), r.end(), kit.begin() + long (k.kitOffset))) << int (k.dataType);
    }
    EXPECT_EQ (nameAt (device.servedRecord (trackSound, 2), 12), "SIM SOUND 3");
    EXPECT_EQ (device.servedRecord (settingsRecord).size(), 11776u);
    const auto setup = device.servedRecord (soundSetup, 1);
    ASSERT_EQ (setup.size(), 119u);
    // The setup's first word is its track, and the name follows at byte 6, whereas a sound has its
    // name at byte 12.
    EXPECT_EQ (setup[0] << 8 | setup[1], 1);
    EXPECT_EQ (nameAt (setup, 6), "SIM SOUND 2");
}

// Each fault is checked on the served record: 302 - 100 = 202 bytes for the short sound and 2560 +
// 440 = 3000 for the long kit.
TEST (FaltrumDevice, HostileAnswers)
{
    Sent sent;
    FaltrumDevice device (sent.sender());
    device.setAnswerFault (trackSound, AnswerFault::shortBy, 100);
    EXPECT_EQ (device.servedRecord (trackSound, 1).size(), 202u);
    device.setAnswerFault (kitRecord, AnswerFault::longBy, 440);
    EXPECT_EQ (device.servedRecord (kitRecord).size(), 3000u);
    device.setAnswerFault (fxSetupRecord, AnswerFault::versionWord, 9);
    EXPECT_EQ (readBe32 (device.servedRecord (fxSetupRecord, 8).data()), 9u);
    // The earlier fault on sounds has to go first, as it would also shorten the version 1 record,
    // from 283 to 183 bytes.
    device.setAnswerFault (trackSound, AnswerFault::none);
    EXPECT_TRUE (device.serveVersion (trackSound, 1));
    EXPECT_EQ (device.servedRecord (trackSound, 0).size(), 283u);
    // Version 5 does not exist for sounds, and the settings record has no selectable version at
    // all.
    EXPECT_FALSE (device.serveVersion (trackSound, 5));
    EXPECT_FALSE (device.serveVersion (settingsRecord, 5));

    // Unanswered: the read is logged, nothing comes back.
    device.setAnswerFault (voiceConfig, AnswerFault::never);
    send (device, TlSim::readRequest (1, voiceConfig, 0));
    // A second read of another type shows that the silence is used up by the voice read and does
    // not swallow the next answer.
    send (device, TlSim::readRequest (2, soundSetup, 0));
    EXPECT_EQ (sent.answers (voiceConfig), 0u);
    EXPECT_EQ (sent.answers (soundSetup), 1u);
}

// The steps build on each other: pool slot 5 is filled from track 1, loaded into track 3 and
// copied to the library, and the notification counts add up over the whole test.
TEST (FaltrumDevice, PoolAndLibraryCommands)
{
    Sent sent;
    FaltrumDevice device (sent.sender());
    uint32_t seq = 10;
    send (device, command (seq++, cmdSaveTo, soundPoolListing, 0, pair (1, 5)));
    auto pool = device.servedRecord (soundPoolListing);
    EXPECT_EQ (entry (pool, 5)[0], 5);
    // Listing entries are 24 bytes with the name at byte 8, so slot 5's name starts at 128. Track
    // 1 carries the name with number 2, as the names count from 1.
    EXPECT_EQ (nameAt (pool, 24 * 5 + 8), "SIM SOUND 2");
    EXPECT_EQ (sent.notifications (poolChanged).size(), 1u);

    send (device, command (seq++, cmdLoad, soundPoolListing, 0, pair (5, 3)));
    EXPECT_EQ (nameAt (device.servedRecord (trackSound, 3), 12), "SIM SOUND 2");
    ASSERT_EQ (sent.notifications (trackSound).size(), 1u);
    // The first word of the notification is the track that received the sound, not the slot it
    // came from.
    EXPECT_EQ (sent.notifications (trackSound)[0][0], 3);

    send (device, command (seq++, cmdCopy, soundPoolListing, 0, pair (5, 300)));
    auto bank1 = device.servedRecord (soundBankListing, 1);
    // Position 300 is entry 300 - 256 = 44 of bank 1. A first byte of 0xFF marks an empty entry.
    EXPECT_NE (entry (bank1, 44)[0], 0xFF);
    ASSERT_EQ (sent.notifications (bankChanged).size(), 1u);
    EXPECT_EQ (sent.notifications (bankChanged)[0][2], 300) << "the position, so that value >> 8 is the bank";

    send (device, command (seq++, cmdSaveTo, soundBankListing, 0, pair (0, 2046)));
    // Position 2046 is 7 * 256 + 254, so it belongs to entry 254 of the last bank read here.
    EXPECT_NE (entry (device.servedRecord (soundBankListing, 7), 254)[0], 0xFF);
    // Removing takes the position from the argument and sends no payload, unlike the other pool
    // commands.
    send (device, command (seq++, cmdRemove, soundBankListing, 300, {}));
    EXPECT_EQ (entry (device.servedRecord (soundBankListing, 1), 44)[0], 0xFF);
    send (device, command (seq++, cmdRemove, soundPoolListing, 5, {}));
    EXPECT_EQ (entry (device.servedRecord (soundPoolListing), 5)[0], 0xFF);
    // Two pool changes, the save and the removal; copying out of the pool does not count. The
    // library has three: the copy, the save and the removal.
    EXPECT_EQ (sent.notifications (poolChanged).size(), 2u);
    EXPECT_EQ (sent.notifications (bankChanged).size(), 3u);

    // Out of range or malformed: nothing changes, nothing is notified.
    send (device, command (seq++, cmdSaveTo, soundPoolListing, 0, pair (4, 5)));
    send (device, command (seq++, cmdSaveTo, soundBankListing, 0, pair (0, 2048)));
    send (device, command (seq++, cmdSaveTo, soundPoolListing, 0, { 1, 2, 3 }));
    send (device, command (seq++, cmdLoad, soundPoolListing, 0, pair (9, 0))); // empty slot
    EXPECT_EQ (sent.notifications (poolChanged).size(), 2u);
    EXPECT_EQ (sent.notifications (bankChanged).size(), 3u);
    EXPECT_EQ (sent.notifications (trackSound).size(), 1u);
}

TEST (FaltrumDevice, WritesFromTheEditor)
{
    FaltrumDevice device;
    // Realtime values on channel 0: {track, object id, value} words, several in one transaction.
    std::vector<uint8_t> words;
    // Two triples for the same object id on tracks 0 and 2, which shows that values are kept by
    // track.
    for (uint16_t w : { 0, 78, 25600, 2, 78, 512 })
        appendBe16 (words, w);
    send (device, TlSim::packet (0xE0, 2, 1, 0xFFFFFFFFu, 0, 0x10, soundParameter, 0, uint32_t (words.size()), words, 0));
    const std::vector<RealtimeValue> expected { { soundParameter, 0, 78, 25600 }, { soundParameter, 2, 78, 512 } };
    EXPECT_EQ (device.realtimeValues(), expected);
    EXPECT_EQ (device.currentValue (soundParameter, 2, 78), 512);
    // Track 1 received nothing, and -1 tells that apart from a received value of 0.
    EXPECT_EQ (device.currentValue (soundParameter, 1, 78), -1);

    // A sound setup record replaces the track's, its name reaches the sound.
    auto setup = makeRecord (Kind::soundSetup, 0, Order::device);
    setup[0] = 0;
    setup[1] = 2;
    // The name field is zeroed first, so that no bytes of the longer old name remain behind the
    // eight copied ones.
    std::memset (setup.data() + 6, 0, 16);
    std::memcpy (setup.data() + 6, "NEW NAME", 8);
    send (device, command (2, 0x10, soundSetup, 2, setup));
    EXPECT_EQ (device.servedRecord (soundSetup, 2), setup);
    EXPECT_EQ (nameAt (device.servedRecord (trackSound, 2), 12), "NEW NAME");
    // One for a MIDI track is refused.
    setup[1] = 5;
    send (device, command (3, 0x10, soundSetup, 5, setup));
    // Track 5 reduced to four tracks would be 1, so this record would show a track number that was
    // wrapped instead of refused.
    EXPECT_NE (device.servedRecord (soundSetup, 1), setup);

    // The device takes a voice configuration of exactly 21 bytes.
    const std::vector<uint8_t> voices (21, 3);
    send (device, command (4, 0x10, voiceConfig, 0, voices));
    EXPECT_EQ (device.servedRecord (voiceConfig), voices);

    send (device, command (5, cmdTotalRecallRequest, 0, 0, { 4, 0x12, 0x34, 0x56, 0x78 }));
    ASSERT_EQ (device.totalRecallRequests().size(), 1u);
    EXPECT_EQ (device.totalRecallRequests()[0], std::make_pair (uint8_t (4), uint32_t (0x12345678)));
}

TEST (FaltrumDevice, ChangesOnTheInstrumentAreNotified)
{
    Sent sent;
    FaltrumDevice device (sent.sender());
    // Track 1 starts at level 5000, so 3000 is a real change to the kit.
    device.turnKnob (kitParameter, 1, 10, 3000);
    const auto n = sent.notifications (kitParameter);
    ASSERT_EQ (n.size(), 1u);
    EXPECT_EQ (n[0], (std::array<uint16_t, 3> { 1, 10, 3000 }));
    EXPECT_EQ (device.currentValue (kitParameter, 1, 10), 3000);

    auto fx = device.servedRecord (fxSetupRecord, 8);
    // Inverting the byte guarantees a record that differs from the served one, whatever value it
    // held.
    fx[5] ^= 0xFF;
    device.replaceRecord (fxSetupRecord, 8, fx);
    EXPECT_EQ (device.servedRecord (fxSetupRecord, 8), fx);
    // The effect setup is announced under a code different from its record type, so the notice
    // code is what has to be counted.
    EXPECT_EQ (sent.notifications (fxSetupNotice).size(), 1u);
}

namespace
{
// Builds a realtime transaction from plain words without checking that they form triples, which
// lets a test send an incomplete one. The device takes the track from the words, not from the
// argument.
std::vector<uint8_t> realtime (uint32_t seq, uint8_t dataType, uint16_t argument, std::initializer_list<uint16_t> words)
{
    std::vector<uint8_t> payload;
    for (uint16_t w : words)
        appendBe16 (payload, w);
    return TlSim::packet (0xE0, 2, seq, 0xFFFFFFFFu, 0, 0x10, dataType, argument, uint32_t (payload.size()), payload, 0);
}

// Both bytes are read through at(), so a wrong offset throws instead of returning a stray value.
uint16_t be16 (const Bytes& b, size_t at) { return uint16_t (b.at (at) << 8 | b.at (at + 1)); }

/** Every record a read is answered with. */
std::vector<Bytes> allRecords (const FaltrumDevice& d)
{
    std::vector<Bytes> out { d.servedRecord (kitRecord), d.servedRecord (fxSetupRecord, 8), d.servedRecord (settingsRecord) };
    for (uint16_t t = 0; t < 4; ++t)
        out.push_back (d.servedRecord (trackSound, t));
    return out;
}
} // namespace

// A realtime value lands in the record that holds it, so the next read of that record returns it.
TEST (FaltrumDevice, RealtimeWritesChangeTheRecordsTheyBelongTo)
{
    const auto c = kitContents (7);
    struct Case
    {
        const char* what;
        uint8_t dataType;
        uint16_t argument, track, objectId, value;
        uint8_t recordType;
        uint16_t recordArgument;
        size_t offset; // of the 16-bit value in that record
    };
    // Offsets follow from the slots: id 78 is number 70 in slot 66, so the value is at 28 + 2 * 66
    // = 160 of the sound. Effect slots start at byte 4, and track levels at byte 20 of the kit,
    // which puts track 2 at 24.
    const Case cases[] = {
        { "amp volume, slot 66", soundParameter, 2, 2, 78, 25600, trackSound, 2, 28 + 2 * 66 },
        { "LFO 2 speed, slot 2", soundParameter, 0, 0, 212, 0x1234, trackSound, 0, 28 + 2 * 2 },
        { "ratio B2 offset, slot 76", soundParameter, 3, 3, 169, 0x0A0B, trackSound, 3, 28 + 2 * 76 },
        { "filter type, slot 50", soundParameter, 1, 1, 62, 512, trackSound, 1, 28 + 2 * 50 },
        { "pattern volume, effect slot 24", fxParameter, 8, 8, 156, 25600, fxSetupRecord, 8, 4 + 2 * 24 },
        { "input L pan, effect slot 26", fxParameter, 8, 8, 149, 0x4000, fxSetupRecord, 8, 4 + 2 * 26 },
        { "chorus depth, effect slot 1", fxParameter, 8, 8, 196, 0x7F00, fxSetupRecord, 8, 4 + 2 * 1 },
        { "track level 3", kitParameter, 0, 2, 10, 12800, kitRecord, 0, 24 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        // A new device for each case keeps the values written by earlier cases out of the
        // comparison.
        FaltrumDevice device;
        device.serveProject (Project::pattern); // a value of its own in every slot, so the written one shows
        // Makes sure the value is not there beforehand, as the check after the write would
        // otherwise pass without any write.
        ASSERT_NE (be16 (device.servedRecord (k.recordType, k.recordArgument), k.offset), k.value);
        send (device, realtime (1, k.dataType, k.argument, { k.track, k.objectId, k.value }));
        EXPECT_EQ (be16 (device.servedRecord (k.recordType, k.recordArgument), k.offset), k.value);
        EXPECT_EQ (device.currentValue (k.dataType, k.track, k.objectId), k.value);
        // The kit embeds the sound and the effects: its read returns the value too.
        const size_t inKit = k.recordType == trackSound      ? c.soundsAt + 302 * k.recordArgument + k.offset
                             : k.recordType == fxSetupRecord ? c.fxAt + k.offset
                                                             : k.offset;
        // A separate check is useful because the kit and its parts are published as separate
        // records.
        EXPECT_EQ (be16 (device.servedRecord (kitRecord), inKit), k.value);
    }

    // Mute, solo and the active track in the settings record: a bit per track, 256 for on.
    FaltrumDevice device;
    auto mask = [&] (size_t at) { return be16 (device.servedRecord (settingsRecord), at); };
    // The starting masks are kept so the checks below also show that the other tracks' bits are
    // left alone.
    const uint16_t mutes = mask (12), solos = mask (14);
    // Two triples in one transaction: mute for track 1, which is bit 0x0002, and solo for track 6,
    // which is bit 0x0040.
    send (device, realtime (1, settingsParameter, 0, { 1, 9, 256, 6, 8, 256 }));
    EXPECT_EQ (mask (12), mutes | 0x0002);
    EXPECT_EQ (mask (14), solos | 0x0040);
    // The first triple clears the mute of track 1. The second sets the active track, whose number
    // is the high byte of 0x0300.
    send (device, realtime (2, settingsParameter, 0, { 1, 9, 0, 3, 15, 0x0300 }));
    EXPECT_EQ (mask (12), mutes & ~0x0002);
    EXPECT_EQ (device.servedRecord (settingsRecord)[7], 3);
}

// Sends values that have no slot or no valid track, then compares the records with a copy taken at
// the start. The values themselves are still logged.
TEST (FaltrumDevice, RealtimeValuesWithoutAPlaceChangeNoRecord)
{
    FaltrumDevice device;
    const auto before = allRecords (device);
    uint32_t seq = 1;
    send (device, realtime (seq++, soundParameter, 5, { 5, 78, 1000 }));   // a MIDI track has no sound here
    send (device, realtime (seq++, soundParameter, 0, { 0, 88, 1000 }));   // the MIDI track's LFO multiplier
    send (device, realtime (seq++, soundParameter, 0, { 0, 9999, 1000 })); // no such object id
    send (device, realtime (seq++, fxParameter, 8, { 8, 78, 1000 }));      // a sound's id on the effects
    send (device, realtime (seq++, kitParameter, 0, { 4, 10, 1000 }));     // level of a MIDI track
    send (device, realtime (seq++, settingsParameter, 0, { 8, 9, 256 }));  // beyond the mask
    send (device, realtime (seq++, patternMute, 0, { 2, 16, 256 }));       // kept as a value only
    send (device, realtime (seq++, soundParameter, 0, { 0, 78 }));         // a torn triple
    EXPECT_EQ (allRecords (device), before);
    EXPECT_EQ (device.currentValue (patternMute, 2, 16), 256);
    // Eight transactions give seven values: the last has only two words, while the refused ones
    // are logged before a place is looked up.
    EXPECT_EQ (device.realtimeValues().size(), 7u);
}

// A knob takes the same path into the record as an editor's value, and sends a notification with
// track, object id and value in addition.
TEST (FaltrumDevice, KnobsTurnedOnTheInstrumentChangeItsRecords)
{
    Sent sent;
    FaltrumDevice device (sent.sender());
    device.turnKnob (soundParameter, 0, 78, 25600);
    EXPECT_EQ (be16 (device.servedRecord (trackSound, 0), 28 + 2 * 66), 25600);
    const auto n = sent.notifications (soundParameter);
    ASSERT_EQ (n.size(), 1u);
    EXPECT_EQ (n[0], (std::array<uint16_t, 3> { 0, 78, 25600 }));
}

// The session steps report through this instrument's own codes: 40 the state, 41 a changed
// identifier; 39 stays the bank listing's.
TEST (FaltrumDevice, ZazozUzaverStepsUseTheSynthesizersCodes)
{
    Sent sent;
    FaltrumDevice device (sent.sender());
    uint32_t seq = 10;
    // Sends the five-byte request the device expects, the code followed by the session with its
    // high byte first.
    auto recall = [&] (uint8_t code, uint32_t session)
    {
        std::vector<uint8_t> payload { code };
        appendBe32 (payload, session);
        send (device, command (seq++, cmdTotalRecallRequest, 0, 0, payload));
    };
    // Collects the state from the third word of each notice, in sending order, so the checks
    // compare the whole sequence and not just the latest state.
    auto states = [&]
    {
        std::vector<uint16_t> out;
        for (const auto& n : sent.notifications (totalRecallStateNotice))
            out.push_back (n[2]);
        return out;
    };

    recall (4, 0x12345678);
    EXPECT_EQ (device.totalRecallRequests().back(), std::make_pair (uint8_t (4), uint32_t (0x12345678)));
    EXPECT_EQ (states(), (std::vector<uint16_t> { 5 }));
    EXPECT_EQ (sent.notifications (totalRecallSessionNotice).size(), 1u);
    // The identifier can already be read at state 5, before the session is taken; the read that
    // follows moves the state to 6.
    EXPECT_EQ (device.servedRecord (totalRecallSession), (Bytes { 0x12, 0x34, 0x56, 0x78 }));
    // The editor reads the identifier: the new session is taken.
    send (device, TlSim::readRequest (seq++, totalRecallSession, 0));
    EXPECT_EQ (states(), (std::vector<uint16_t> { 5, 6 }));
    EXPECT_EQ (device.totalRecallSessionId(), 0x12345678u);

    // The editor sends its project: 11 while it comes, 2 once it is stored.
    recall (11, 0x12345678);
    // The write of a project record is what ends the transfer, moving the state from 11 to 2.
    send (device, command (seq++, 0x10, 27, 0, Bytes (64, 0x11)));
    EXPECT_EQ (states(), (std::vector<uint16_t> { 5, 6, 11, 2 }));

    // Stopped: the identifier is cleared and its change notified.
    recall (3, 0);
    EXPECT_EQ (states().back(), 0);
    // One notice came with the new session and the second with its clearing; taking the session
    // and sending the project added none.
    EXPECT_EQ (sent.notifications (totalRecallSessionNotice).size(), 2u);
    EXPECT_EQ (device.servedRecord (totalRecallSession), (Bytes { 0, 0, 0, 0 }));
    // Session notices sent under the bank listing's code would appear here, as this test changes
    // no library entry.
    EXPECT_TRUE (sent.notifications (bankChanged).empty());
}
