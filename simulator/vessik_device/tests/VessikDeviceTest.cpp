// The simulated synthesizer behind its data port, spoken to in packets as the editor sends them: the
// records it serves against the records' own tables, setup writes, storage and kit commands with
// their notifications, realtime items, changes on the instrument, hostile answers and Zazoz Uzaver.
#include "sim_vessik_device/VessikDevice.h"

#include "TestPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

using namespace SimVessik;
using TlSim::readBe16;
using TlSim::readBe32;

namespace
{
// Where the parts of a version-10 kit sit, in device order (kitStorage_v10_t).
constexpr size_t kKitSize = 2410, kSoundsAt = 32, kSoundSize = 350, kFxAt = 1432, kCvAt = 1692, kPerfAt = 1944, kPolyAt = 2400;

/** A transaction the instrument sent, its packets joined. */
struct Sent
{
    uint8_t command, dataType;
    uint16_t argument;
    Bytes payload;
    // Needs 2 * i + 2 payload bytes, so word 2 needs six. A payload that is too short gives 0xDEAD
    // instead of reading past the end, and describe() then prints 57005 where the missing word
    // would stand.
    uint16_t word (size_t i) const { return payload.size() >= 2 * i + 2 ? readBe16 (payload.data() + 2 * i) : 0xDEAD; }
};

// The sink for what the device sends, called with one packet at a time. It relies on the packets
// of one transaction arriving one after another, because a continuation is always joined to the
// entry collected last.
struct Collector
{
    std::mutex lock;
    // Guarded by lock. Fixture::read() also searches and erases here directly, so it takes the
    // same lock.
    std::vector<Sent> sent;
    void operator() (const Bytes& b)
    {
        const std::lock_guard<std::mutex> l (lock);
        // The header is 28 bytes long, and the reads below go up to byte 17. A packet of exactly
        // 28 bytes passes and becomes an entry with an empty payload, which is how an answer of
        // zero bytes stays visible.
        if (b.size() < 28)
            return;
        // A nonzero 32-bit word at byte 10 marks a packet that carries on the transaction before
        // it, so only its bytes after the header are kept. With nothing collected yet there is no
        // entry to extend, and back() on an empty vector would be undefined, so such a packet
        // starts an entry of its own.
        if (readBe32 (b.data() + 10) != 0 && !sent.empty())
            sent.back().payload.insert (sent.back().payload.end(), b.begin() + 28, b.end());
        else
            sent.push_back ({ b[14], b[15], readBe16 (b.data() + 16), Bytes (b.begin() + 28, b.end()) });
    }
    // Hands over what has been collected and leaves the list empty, so each call covers only the
    // time since the one before. The tests use this to tie notifications to the command just sent.
    std::vector<Sent> take()
    {
        const std::lock_guard<std::mutex> l (lock);
        return std::exchange (sent, {});
    }
};

/** "note <code> <track> <id> <value>" for notifications, "answer <data type>" for answers. */
std::vector<std::string> describe (const std::vector<Sent>& sent)
{
    // Order is kept, and transactions with any command other than 0x30 and 0x21 are left out. A
    // notification of data type 4 with the words 2, 0, 0 becomes "note 4 2 0 0".
    std::vector<std::string> out;
    for (const auto& s : sent)
        if (s.command == 0x30)
            out.push_back ("note " + std::to_string (s.dataType) + " " + std::to_string (s.word (0)) + " " + std::to_string (s.word (1)) +
                           " " + std::to_string (s.word (2)));
        else if (s.command == 0x21)
            out.push_back ("answer " + std::to_string (s.dataType));
    return out;
}
using Lines = std::vector<std::string>;

// The eight-byte payload of the pool and library commands that move a sound: source first,
// destination second, both big-endian. pair (1, 7) gives 00 00 00 01 00 00 00 07.
Bytes pair (uint32_t a, uint32_t b)
{
    Bytes p;
    TlSim::appendBe32 (p, a);
    TlSim::appendBe32 (p, b);
    return p;
}

// Does no range check: at + n must not exceed b.size(). When the length of a served record is
// itself in question, assert it before slicing.
Bytes slice (const Bytes& b, size_t at, size_t n) { return Bytes (b.begin() + (long) at, b.begin() + (long) (at + n)); }

// A name field is 16 bytes, padded with zeros, and a name that fills it has no terminator. strnlen
// stops at 16 in that case, so the next field is not read as part of the name. All 16 bytes must
// lie inside b.
std::string nameAt (const Bytes& b, size_t at)
{
    const char* p = reinterpret_cast<const char*> (b.data() + at);
    return std::string (p, strnlen (p, 16));
}

/** A device and the editor's side of its data port. */
struct Fixture
{
    // Declared before the device on purpose: members are built in order and destroyed in reverse,
    // so the collector exists for as long as the device can call it.
    Collector sent;
    // The callback holds this, so a Fixture must stay where it was built. The mutex in the
    // collector already keeps it from being copied or moved.
    VessikDevice device { [this] (const Bytes& b) { sent (b); } };
    // The sequence number for the next packet. The helpers and the tests that build their own
    // requests both take it with seq++, so no two requests of a fixture share one.
    uint32_t seq = 100;

    // One call is one delivery. Tests that need two requests to reach the device together join
    // their bytes and call this once.
    void feed (const Bytes& bytes) { device.receive (bytes.data(), bytes.size()); }
    void command (uint8_t cmd, uint8_t dt, uint16_t arg, const Bytes& payload = {})
    {
        feed (TlSim::command (seq++, cmd, dt, arg, payload));
    }
    void write (uint8_t dt, uint16_t arg, const Bytes& payload) { command (0x10, dt, arg, payload); }
    /** A realtime item on channel 0. */
    void realtime (uint8_t cmd, uint8_t dt, uint16_t arg, const Bytes& payload)
    {
        // The last argument of packet() is the sum of the payload bytes modulo 65536, so the
        // payload { 60 } gives 60. The cast after each addition keeps the running sum in 16 bits.
        uint16_t sum = 0;
        for (auto b : payload)
            sum = uint16_t (sum + b);
        feed (TlSim::packet (0xE0, 2, seq++, 0xFFFFFFFFu, 0, cmd, dt, arg, (uint32_t) payload.size(), payload, sum));
    }
    /** The answer to a read, or none. What else was sent stays for take(). */
    std::optional<Bytes> read (uint8_t dt, uint16_t arg = 0)
    {
        // There is no waiting here: the answer must have been collected by the time feed()
        // returns, otherwise the read counts as unanswered.
        feed (TlSim::readRequest (seq++, dt, arg));
        const std::lock_guard<std::mutex> l (sent.lock);
        // Takes the first answer that matches in both data type and argument. An answer left over
        // from a request fed by hand with the same pair would be found first, so take() it before
        // calling this.
        for (auto it = sent.sent.begin(); it != sent.sent.end(); ++it)
            if (it->command == 0x21 && it->dataType == dt && it->argument == arg)
            {
                // Copied before the erase, which invalidates the iterator. Only this entry goes,
                // so notifications around it keep their order for notes().
                Bytes payload = it->payload;
                sent.sent.erase (it);
                return payload;
            }
        return std::nullopt;
    }
    // An unanswered read becomes an empty record, which fails a comparison with any real sound.
    // Slicing it or reading a name from it would run out of range, so do that only for a track
    // that is expected to answer.
    Bytes sound (int track) { return read (trackSound, (uint16_t) track).value_or (Bytes {}); }
    // Empties the collector, and also lists answers that read() did not pick up. An empty result
    // therefore shows that neither a notification nor an unclaimed answer was sent.
    Lines notes() { return describe (sent.take()); }
};
} // namespace

//==============================================================================
TEST (VessikDeviceRecords, TheKitIsTheProjectsRecordWithLegibleNames)
{
    const struct
    {
        const char* what;
        Project project;
        Bytes record;
    } projects[] = {
        { "a new instrument's project", Project::initial, defaultKit() },
        { "the pattern project", Project::pattern, makeRecord (Kind::kit, 10, Order::device) },
    };
    for (const auto& p : projects)
    {
        SCOPED_TRACE (p.what);
        Fixture f;
        // The initial project is not requested, so its case also checks that a device starts with
        // it.
        if (p.project != Project::initial)
            f.device.serveProject (p.project);
        const auto kit = f.read (kitRecord);
        ASSERT_TRUE (kit);
        ASSERT_EQ (kit->size(), kKitSize);
        // The record on the wire, the working kit and the stored kit in slot 0 must start out
        // equal. Later tests depend on this when they expect a reload to bring back the first
        // state.
        EXPECT_EQ (*kit, f.device.kit());
        EXPECT_EQ (f.device.storedKit (0), *kit);

        // Names: the kit's, each sound's, each performance block's. Every other byte is the record's.
        std::vector<bool> isName (kKitSize, false);
        // Reads a name and marks its 16 bytes in isName. The calls must come before the byte
        // comparison below, because a name that was not marked would be compared with the unnamed
        // record.
        auto name = [&] (size_t at)
        {
            std::fill (isName.begin() + (long) at, isName.begin() + (long) at + 16, true);
            return nameAt (*kit, at);
        };
        EXPECT_EQ (name (4), "KIT 001");
        const char* perfNames[] = { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "IN1", "IN2" };
        // A sound's name follows its magic number, version and tags, four bytes each, hence + 12.
        // For track 1 that is 32 + 350 + 12 = 394 in the kit.
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ (name (kSoundsAt + kSoundSize * t + 12), "K001 SOUND " + std::to_string (t + 1));
        // Twelve blocks of 38 bytes fill the kit from 1944 up to 2400, where the poly bytes begin.
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ (name (kPerfAt + 38 * k), perfNames[k]);
        for (size_t i = 0; i < kKitSize; ++i)
        {
            if (isName[i])
                continue;
            // Stops at the first difference, because a shifted record would otherwise report
            // nearly all of its 2410 bytes.
            ASSERT_EQ ((*kit)[i], p.record[i]) << "byte " << i;
        }
        // Slots count from 0 and names from 1. Slot 7 is the last one filled at the start and slot
        // 8 the first empty one.
        EXPECT_EQ (nameAt (f.device.storedKit (7), 4), "KIT 008");
        EXPECT_TRUE (f.device.storedKit (8).empty());
    }
}

// Each part served on its own must be the same bytes as its range in the whole kit, so the
// expected values are cut from the kit and not written out. The argument is the track or block
// number: sounds use 0 to 3, the effect setup answers to 4 and the CV setup to 5.
TEST (VessikDeviceRecords, ThePartsOfTheKitAreServedByDataTypeAndArgument)
{
    Fixture f;
    const Bytes kit = f.device.kit();
    const struct
    {
        uint8_t dataType;
        uint16_t argument;
        Bytes expected;
    } cases[] = {
        { trackSound, 0, slice (kit, kSoundsAt, kSoundSize) },
        { trackSound, 1, slice (kit, kSoundsAt + kSoundSize, kSoundSize) },
        { trackSound, 2, slice (kit, kSoundsAt + 2 * kSoundSize, kSoundSize) },
        { trackSound, 3, slice (kit, kSoundsAt + 3 * kSoundSize, kSoundSize) },
        { fxSetup, 4, slice (kit, kFxAt, 260) },
        { cvSetup, 5, slice (kit, kCvAt, 252) },
        { perfSetup, 0, slice (kit, kPerfAt, 38) },
        { perfSetup, 11, slice (kit, kPerfAt + 11 * 38, 38) },
        { settingsRecord, 0, defaultProjectSettings() },
        { globalsRecord, 0, defaultProjectGlobals() },
        { activeKit, 0, { 0 } },
        { totalRecallSession, 0, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.dataType) + "/" + std::to_string (c.argument));
        // Compares an optional with plain bytes, so a read without an answer fails the check and
        // is not dereferenced.
        EXPECT_EQ (f.read (c.dataType, c.argument), c.expected);
    }
    // Four distinct version-5 sounds; no fifth track; the effect and CV setups in their current versions.
    for (int t = 0; t < 4; ++t)
    {
        const Bytes s = slice (kit, kSoundsAt + kSoundSize * t, kSoundSize);
        // A sound is framed by a magic number and version word at the start and an end magic in
        // the last four bytes, at 346 = 350 - 4.
        EXPECT_EQ (slice (s, 0, 8), (Bytes { 0xBE, 0xEF, 0xBA, 0xBA, 0, 0, 0, 5 }));
        EXPECT_EQ (slice (s, 346, 4), (Bytes { 0xBA, 0xBE, 0xFA, 0xCE }));
        for (int u = 0; u < t; ++u)
            EXPECT_NE (s, slice (kit, kSoundsAt + kSoundSize * u, kSoundSize));
    }
    EXPECT_FALSE (f.read (trackSound, 4));
    // The effect and CV setups have no magic number: the version is their first word.
    EXPECT_EQ (readBe32 (kit.data() + kFxAt), 4u);
    EXPECT_EQ (readBe32 (kit.data() + kCvAt), 5u);
    EXPECT_FALSE (f.read (perfSetup, 12));
    EXPECT_FALSE (f.read (fxSetup, 0)) << "the effect setup is track 4's";
    EXPECT_FALSE (f.read (kitSetup, 1));
}

// A sound setup is gathered from separate places in the 350-byte sound: 2 bytes of track number, 4
// of tags, 16 of name, 5 setup bytes and 102 of modulation make 129. The parameter words from 28
// and the three bytes at 241 are not part of it.
TEST (VessikDeviceRecords, SetupRecordsAreTheKitsFields)
{
    Fixture f;
    const Bytes kit = f.device.kit();
    for (uint16_t t = 0; t < 4; ++t)
    {
        SCOPED_TRACE (t);
        const Bytes sound = slice (kit, kSoundsAt + kSoundSize * t, kSoundSize);
        const auto setup = f.read (soundSetup, t);
        ASSERT_TRUE (setup);
        ASSERT_EQ (setup->size(), 129u);
        EXPECT_EQ (readBe16 (setup->data()), t);
        EXPECT_EQ (slice (*setup, 2, 4), slice (sound, 8, 4)) << "tags";
        EXPECT_EQ (slice (*setup, 6, 16), slice (sound, 12, 16)) << "name";
        EXPECT_EQ (slice (*setup, 22, 5), slice (sound, 236, 5)) << "setup bytes";
        EXPECT_EQ (slice (*setup, 27, 102), slice (sound, 244, 102)) << "modulation block";
    }
    const auto kitSetupRecord = f.read (kitSetup);
    ASSERT_TRUE (kitSetupRecord);
    // The kit setup joins two distant fields, the 16-byte name at 4 and the seven poly bytes at
    // 2400, into 23 bytes.
    Bytes expected = slice (kit, 4, 16);
    const Bytes poly = slice (kit, kPolyAt, 7);
    expected.insert (expected.end(), poly.begin(), poly.end());
    EXPECT_EQ (*kitSetupRecord, expected);
}

TEST (VessikDeviceRecords, KitNamesPoolAndLibraryListings)
{
    Fixture f;
    const auto names = f.read (kitNameListing);
    ASSERT_TRUE (names);
    ASSERT_EQ (names->size(), 128u * 16);
    // Empty slots are listed too, as 16 bytes that read as an empty name, so a slot's name can be
    // found at 16 * slot without searching.
    for (int slot = 0; slot < 128; ++slot)
        EXPECT_EQ (nameAt (*names, 16 * slot), slot < 8 ? VessikDevice::initialKitName (slot) : "") << slot;
    EXPECT_EQ (VessikDevice::initialKitName (5), "KIT 006");

    const auto pool = f.read (soundPoolListing);
    ASSERT_TRUE (pool);
    ASSERT_EQ (pool->size(), 128u * 24);
    // A pool entry has 24 bytes: byte 0 holds the slot number, or 255 if the slot is empty, and
    // the name starts at byte 8.
    EXPECT_EQ ((*pool)[0], 0);
    EXPECT_EQ (nameAt (*pool, 8), "POOL SOUND 1");
    EXPECT_EQ ((*pool)[24], 1);
    EXPECT_EQ (nameAt (*pool, 24 + 8), "POOL SOUND 2");
    for (int slot = 2; slot < 128; ++slot)
        ASSERT_EQ ((*pool)[24 * slot], 255) << "empty slot " << slot;

    for (uint16_t bank = 0; bank < 16; ++bank)
    {
        const auto listing = f.read (soundBankListing, bank);
        ASSERT_TRUE (listing);
        ASSERT_EQ (listing->size(), 256u * 24);
        for (int k = 0; k < 256; ++k)
        {
            // The library is 16 banks of 256 entries, so positions run from 0 to 4095. Bank 15,
            // entry 255 is 15 * 256 + 255 = 4095.
            const int position = bank * 256 + k;
            ASSERT_EQ (readBe16 (listing->data() + 24 * k + 2), position);
            // A new device has two library sounds, at the very first and the very last position,
            // so both ends of the numbering are covered.
            const bool used = position == 0 || position == 4095;
            // 0xFF marks an unused entry: a used one at the bank's last position keeps 0xFE.
            ASSERT_EQ ((*listing)[24 * k], used ? std::min (k, 0xFE) : 255) << position;
        }
    }
    EXPECT_EQ (nameAt (*f.read (soundBankListing, 15), 255 * 24 + 8), "LIBRARY SOUND 2");
    EXPECT_FALSE (f.read (soundBankListing, 16));
}

// Serving another version replaces only what is answered for that data type. The working record,
// read before the loop, must come back once the served version is cleared.
TEST (VessikDeviceRecords, OtherVersionsOnRequestAreTheRecordsOwn)
{
    Fixture f;
    const struct
    {
        uint8_t dataType;
        uint16_t argument;
        Kind kind;
    } kinds[] = {
        { kitRecord, 0, Kind::kit }, { trackSound, 2, Kind::sound }, { fxSetup, 4, Kind::fxSetup }, { cvSetup, 5, Kind::cvSetup }
    };
    for (const auto& k : kinds)
    {
        const auto working = f.read (k.dataType, k.argument);
        for (const auto version : versionsOf (k.kind))
        {
            SCOPED_TRACE (std::string (kindName (k.kind)) + " version " + std::to_string (version));
            ASSERT_TRUE (f.device.serveVersion (k.dataType, version));
            EXPECT_EQ (f.read (k.dataType, k.argument), makeRecord (k.kind, version, Order::device));
        }
        // Versions are numbered from 0 without gaps, so their count is the first number that does
        // not exist. For the kit, 11 versions means 0 to 10, and 11 is refused.
        EXPECT_FALSE (f.device.serveVersion (k.dataType, (uint32_t) versionsOf (k.kind).size()));
        // A served version stays until it is cleared. Without this line the read below would still
        // return the last version of the loop.
        f.device.clearServedVersion (k.dataType);
        EXPECT_EQ (f.read (k.dataType, k.argument), working) << "the working record again";
    }
    EXPECT_EQ (versionsOf (Kind::kit).size(), 11u);
    EXPECT_FALSE (f.device.serveVersion (settingsRecord, 5)) << "settings exist in one version only";
}

//==============================================================================
TEST (VessikDeviceWrites, ASoundSetupChangesTheTracksSoundWithoutANotification)
{
    Fixture f;
    // Read before the write. It is also the copy held in slot 0, which the reload further down
    // must bring back.
    const Bytes before = f.sound (2);
    Bytes setup (129);
    // The running values from 0x30 to 0xB0 are all different, so a field that lands in the wrong
    // place or is shifted by a byte shows up.
    for (size_t i = 0; i < setup.size(); ++i)
        setup[i] = uint8_t (0x30 + i);
    // The record starts with its own track number. It must match the argument, because the setup
    // read back later is compared as a whole, these two bytes included.
    setup[0] = 0, setup[1] = 2;
    const char name[] = "WARM PAD";
    // The name is eight characters long. Unless the rest of its field is cleared first, the
    // running values would follow it and be read as part of the name.
    std::fill (setup.begin() + 6, setup.begin() + 22, 0);
    std::copy (name, name + 8, setup.begin() + 6);
    f.write (soundSetup, 2, setup);

    const Bytes after = f.sound (2);
    ASSERT_EQ (after.size(), kSoundSize);
    EXPECT_EQ (slice (after, 8, 4), slice (setup, 2, 4)) << "tags";
    EXPECT_EQ (nameAt (after, 12), "WARM PAD");
    EXPECT_EQ (slice (after, 236, 5), slice (setup, 22, 5));
    EXPECT_EQ (slice (after, 244, 102), slice (setup, 27, 102));
    // Everything else stays: magic, version, the parameter words, spare bytes, end magic.
    for (const auto& [at, n] : std::vector<std::pair<size_t, size_t>> { { 0, 8 }, { 28, 208 }, { 241, 3 }, { 346, 4 } })
        EXPECT_EQ (slice (after, at, n), slice (before, at, n)) << at;
    // Reading the setup back goes through the sound record again, so this checks that the write
    // and the read use the same field positions.
    EXPECT_EQ (f.read (soundSetup, 2), setup);
    EXPECT_EQ (slice (f.device.kit(), kSoundsAt + 2 * kSoundSize, kSoundSize), after);
    EXPECT_EQ (f.sound (1), slice (f.device.kit(), kSoundsAt + kSoundSize, kSoundSize)) << "other tracks untouched";
    // A write from the editor is not echoed to it as a notification, unlike the reload and clear
    // commands below.
    EXPECT_TRUE (f.notes().empty());

    // Reload brings back the stored kit's copy, clear the default sound; both notify the track.
    f.command (0x40, trackSound, 2);
    EXPECT_EQ (f.sound (2), before);
    EXPECT_EQ (f.notes(), (Lines { "note 4 2 0 0" }));
    f.command (0x42, trackSound, 2);
    EXPECT_EQ (f.sound (2), defaultSound());
    EXPECT_EQ (f.notes(), (Lines { "note 4 2 0 0" }));
    f.command (0x42, trackSound, 4); // no such track
    EXPECT_TRUE (f.notes().empty());
}

// The effect and CV writes carry only the 102-byte modulation block, although a read of the same
// data type and argument returns the whole setup of 260 or 252 bytes. A performance block is
// written and read whole.
TEST (VessikDeviceWrites, BlocksAndRecordsReplaceTheirPartOfTheKit)
{
    const struct
    {
        const char* what;
        uint8_t dataType;
        uint16_t argument;
        size_t size;
        size_t kitAt; // where the written bytes land
        uint8_t readType;
        uint16_t readArgument;
        size_t readAt; // and where in the record served afterwards
    } cases[] = {
        { "effect modulation", fxSetup, 4, 102, kFxAt + 156, fxSetup, 4, 156 },
        { "CV modulation", cvSetup, 5, 102, kCvAt + 148, cvSetup, 5, 148 },
        { "performance block 3", perfSetup, 3, 38, kPerfAt + 3 * 38, perfSetup, 3, 0 },
        { "performance block 11", perfSetup, 11, 38, kPerfAt + 11 * 38, perfSetup, 11, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Fixture f;
        const Bytes kitBefore = f.device.kit();
        const size_t servedSize = f.read (c.readType, c.readArgument)->size();
        Bytes payload (c.size);
        // Counts down from 200 without repeating, so bytes written in reverse order or shifted are
        // noticed.
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = uint8_t (200 - i);
        f.write (c.dataType, c.argument, payload);
        const Bytes kit = f.device.kit();
        EXPECT_EQ (slice (kit, c.kitAt, c.size), payload);
        // Puts the old bytes back over the written range in a copy of the new kit. If the copy
        // then equals the kit from before, the write stayed within its range.
        Bytes rest = kit;
        std::copy (kitBefore.begin() + (long) c.kitAt, kitBefore.begin() + (long) (c.kitAt + c.size), rest.begin() + (long) c.kitAt);
        EXPECT_EQ (rest, kitBefore) << "nothing else changed";
        const auto served = f.read (c.readType, c.readArgument);
        ASSERT_TRUE (served);
        EXPECT_EQ (served->size(), servedSize) << "a block is served inside its whole setup";
        EXPECT_EQ (slice (*served, c.readAt, c.size), payload);
        EXPECT_TRUE (f.notes().empty());

        // Short writes change nothing.
        f.write (c.dataType, c.argument, Bytes (c.size - 1, 0x11));
        // A payload one byte short must be refused as a whole, not applied as far as it goes.
        EXPECT_EQ (f.device.kit(), kit);
        EXPECT_EQ (f.read (c.readType, c.readArgument), served);
    }
}

TEST (VessikDeviceWrites, AKitSetupRenamesTheKitAndSetsItsSevenBytes)
{
    Fixture f;
    Bytes setup (23, 0);
    const char name[] = "LIVE SET";
    std::copy (name, name + 8, setup.begin());
    // The seven values are all different, so two of them being swapped would be seen.
    const uint8_t poly[7] = { 5, 2, 1, 64, 70, 0xFF, 3 };
    std::copy (poly, poly + 7, setup.begin() + 16);
    f.write (kitSetup, 0, setup);
    const Bytes kit = f.device.kit();
    EXPECT_EQ (nameAt (kit, 4), "LIVE SET");
    EXPECT_EQ (slice (kit, kPolyAt, 7), slice (setup, 16, 7));
    EXPECT_EQ (f.read (kitSetup), setup);
    EXPECT_EQ (f.read (kitRecord), kit);
    // The name listing describes the stored kits, and a setup write changes only the working kit.
    // The two agree again after a save.
    EXPECT_EQ (nameAt (*f.read (kitNameListing), 0), "KIT 001") << "the stored kit keeps its name until saved";

    // A written sound or kit record is not the editor's to write: the kit's own parts are served.
    f.write (trackSound, 1, Bytes (350, 0x77));
    f.write (kitRecord, 0, Bytes (2410, 0x77));
    EXPECT_EQ (f.read (kitRecord), kit);
    EXPECT_EQ (f.sound (1), slice (kit, kSoundsAt + kSoundSize, kSoundSize));
    EXPECT_TRUE (f.notes().empty());
}

//==============================================================================
TEST (VessikDeviceCommands, PoolAndLibraryCommandsChangeTheListingsAndNotify)
{
    // Commands that move a sound take a source and a destination in the payload, and a removal
    // takes its slot as the argument. A library position splits into bank and entry for the
    // listing: 300 is bank 1, entry 44, and 4000 is bank 15, entry 160. The library notification
    // carries the position as its third word, the pool notification carries zeros. Refused
    // commands send nothing.
    const struct
    {
        const char* what;
        uint8_t command, dataType;
        uint16_t argument;
        Bytes payload;
        uint8_t listing; // 36, 38 or 4 (a track's sound)
        uint16_t listingArgument;
        size_t entry;         // in the listing, or the track
        const char* expected; // the entry's name; "" for an empty entry
        Lines notes;
    } cases[] = {
        { "save to the pool", 68, 35, 0, pair (1, 7), 36, 0, 7, "K001 SOUND 2", { "note 36 0 0 0" } },
        { "save to the library", 68, 37, 0, pair (2, 300), 38, 1, 44, "K001 SOUND 3", { "note 38 0 0 300" } },
        { "copy pool to library", 69, 35, 0, pair (1, 4000), 38, 15, 160, "POOL SOUND 2", { "note 38 0 0 4000" } },
        { "copy library to pool", 69, 37, 0, pair (4095, 9), 36, 0, 9, "LIBRARY SOUND 2", { "note 36 0 0 0" } },
        { "remove from the pool", 66, 35, 1, {}, 36, 0, 1, "", { "note 36 0 0 0" } },
        { "remove from the library", 66, 37, 4095, {}, 38, 15, 255, "", { "note 38 0 0 4095" } },
        { "load from the pool", 67, 35, 0, pair (1, 3), 4, 3, 3, "POOL SOUND 2", { "note 4 3 0 0" } },
        { "load from the library", 67, 37, 0, pair (0, 0), 4, 0, 0, "LIBRARY SOUND 1", { "note 4 0 0 0" } },
        { "load an empty pool slot", 67, 35, 0, pair (50, 1), 4, 1, 1, "K001 SOUND 2", {} },
        { "load to no track", 67, 35, 0, pair (0, 4), 36, 0, 0, "POOL SOUND 1", {} },
        { "save no track", 68, 35, 0, pair (4, 7), 36, 0, 7, "", {} },
        { "save past the library", 68, 37, 0, pair (0, 4096), 38, 15, 255, "LIBRARY SOUND 2", {} },
        { "copy from an empty slot", 69, 35, 0, pair (20, 5), 38, 0, 5, "", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case starts from a new device, with two sounds in the pool and two in the library,
        // so the cases do not depend on their order.
        Fixture f;
        f.command (c.command, c.dataType, c.argument, c.payload);
        EXPECT_EQ (f.notes(), c.notes) << "the notification comes before the next read";
        // A load changes a track and not a listing, so its result is read from the sound record,
        // where the name is at 12.
        if (c.listing == trackSound)
        {
            EXPECT_EQ (nameAt (f.sound ((int) c.entry), 12), c.expected);
            continue;
        }
        const auto listing = f.read (c.listing, c.listingArgument);
        ASSERT_TRUE (listing);
        const size_t at = 24 * c.entry;
        EXPECT_EQ (nameAt (*listing, at + 8), c.expected);
        // An empty expected name stands for an unused entry, which must then also carry the marker
        // 255.
        const bool used = *c.expected != 0;
        // 255 marks an unused entry, so the number of a used one is capped at 254. Pool and
        // library entries follow the same rule.
        EXPECT_EQ ((*listing)[at], used ? uint8_t (std::min<int> (int (c.entry), 0xFE)) : 255);
        if (c.listing == soundBankListing)
        {
            EXPECT_EQ (readBe16 (listing->data() + at + 2), c.listingArgument * 256 + c.entry) << "entries keep their positions";
        }
    }
}

// One device goes through the whole sequence, and each step depends on the one before: the active
// slot moves from 5 to 9 and then to 100. Notification 13 follows a replaced working kit, 41 a
// save, and 42 gives the new active slot as its third word.
TEST (VessikDeviceCommands, KitCommands)
{
    Fixture f;
    // kitName looks at the working kit inside the device, while listedName reads the stored names
    // through the port. Comparing them shows whether a change has been saved.
    auto kitName = [&] { return nameAt (f.device.kit(), 4); };
    auto listedName = [&] (int slot) { return nameAt (*f.read (kitNameListing), 16 * slot); };

    f.command (0x43, kitRecord, 5); // load slot 5
    EXPECT_EQ (f.notes(), (Lines { "note 13 0 0 0", "note 42 0 0 5" }));
    EXPECT_EQ (f.read (activeKit), (Bytes { 5 }));
    EXPECT_EQ (f.device.activeKitIndex(), 5);
    EXPECT_EQ (kitName(), "KIT 006");
    EXPECT_EQ (f.read (kitRecord), f.device.storedKit (5));
    EXPECT_EQ (nameAt (f.sound (0), 12), "K006 SOUND 1") << "the tracks play the loaded kit's sounds";

    Bytes setup = *f.read (kitSetup);
    // The old name has to be cleared first: "MY KIT" is one character shorter than "KIT 006",
    // whose last character would otherwise remain behind it.
    std::fill (setup.begin(), setup.begin() + 16, 0);
    std::copy_n ("MY KIT", 6, setup.begin());
    f.write (kitSetup, 0, setup);
    f.command (0x44, kitRecord, 9); // save to slot 9
    // Saving to a slot also makes it the active one. The working kit does not change, so
    // notification 13 is missing.
    EXPECT_EQ (f.notes(), (Lines { "note 41 0 0 0", "note 42 0 0 9" }));
    EXPECT_EQ (listedName (9), "MY KIT");
    EXPECT_EQ (listedName (5), "KIT 006");
    EXPECT_EQ (f.device.storedKit (9), f.device.kit());
    EXPECT_EQ (f.device.activeKitIndex(), 9);

    f.command (0x42, kitRecord, 0); // clear
    EXPECT_EQ (f.notes(), (Lines { "note 13 0 0 0" }));
    // A clear replaces only the working kit. Slot 9 keeps "MY KIT", which the reload below depends
    // on.
    EXPECT_EQ (f.read (kitRecord), defaultKit());
    EXPECT_EQ (kitName(), "NEW KIT");
    EXPECT_EQ (f.sound (3), defaultSound());
    f.command (0x40, kitRecord, 0); // reload: slot 9 as saved
    EXPECT_EQ (f.notes(), (Lines { "note 13 0 0 0" }));
    EXPECT_EQ (kitName(), "MY KIT");

    f.command (0x42, kitRecord, 0);
    f.command (0x41, kitRecord, 0); // save the cleared kit into the current slot
    // Both commands are sent before the collector is emptied, so this checks the order of their
    // notifications as well. Saving into the current slot does not move the active slot, so there
    // is no 42.
    EXPECT_EQ (f.notes(), (Lines { "note 13 0 0 0", "note 41 0 0 0" }));
    EXPECT_EQ (listedName (9), "NEW KIT");
    EXPECT_EQ (f.device.storedKit (9), defaultKit());

    f.command (0x43, kitRecord, 100); // a free slot loads a new kit
    EXPECT_EQ (f.notes(), (Lines { "note 13 0 0 0", "note 42 0 0 100" }));
    EXPECT_EQ (f.device.kit(), defaultKit());
    // Loading a free slot makes it active but stores nothing in it, so its listed name stays
    // empty.
    EXPECT_EQ (listedName (100), "");
    // Slots run from 0 to 127, so 128 is the first one refused. A refused load or save leaves the
    // active slot at 100.
    f.command (0x43, kitRecord, 128); // no such slot
    f.command (0x44, kitRecord, 300);
    EXPECT_TRUE (f.notes().empty());
    EXPECT_EQ (f.device.activeKitIndex(), 100);
    // Commands refused for their slot number were well-formed packets, so the port records no
    // error for them.
    EXPECT_TRUE (f.device.port().protocolErrors().empty());
}

TEST (VessikDeviceCommands, AClearedKitIsTheInstrumentsNewKit)
{
    Fixture f;
    f.command (0x42, kitRecord, 0);
    const auto kit = f.read (kitRecord);
    ASSERT_TRUE (kit);
    ASSERT_EQ (kit->size(), kKitSize);
    EXPECT_EQ (readBe32 (kit->data()), 10u);
    EXPECT_EQ (nameAt (*kit, 4), "NEW KIT");
    // "NEW KIT" takes bytes 4 to 10. The nine bytes left of the 16-byte field must be zero, not
    // remains of the earlier name.
    EXPECT_EQ (slice (*kit, 11, 9), Bytes (9, 0));
    // Six levels of two bytes each fill the kit from 20 to 32, where the first sound begins.
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ (readBe16 (kit->data() + 20 + 2 * t), 25600) << "level " << t;
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (slice (*kit, kSoundsAt + kSoundSize * t, kSoundSize), defaultSound()) << "sound " << t;
    EXPECT_EQ (slice (*kit, kFxAt, 260), defaultFxSetup());
    EXPECT_EQ (slice (*kit, kCvAt, 252), defaultCvSetup());
    for (int p = 0; p < 12; ++p)
        EXPECT_EQ (slice (*kit, kPerfAt + 38 * p, 38), defaultPerfParam (p)) << "performance block " << p;
    // polyGroup, polyMode, polyLayeringEnabled, polyUnisonDetune, polyUnisonPanSpread, both voice masks
    // -1; then quickPerfSelection and perfMuteMode.
    EXPECT_EQ (slice (*kit, kPolyAt, 10), (Bytes { 0, 1, 0, 32, 32, 0xFF, 0xFF, 0, 0, 0 }));
    // Seven characters and nine zeros make up the name, followed by the first seven of the ten
    // bytes checked above. The last three bytes of the kit are not part of its setup.
    EXPECT_EQ (f.read (kitSetup), (Bytes { 'N', 'E', 'W', ' ', 'K', 'I', 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 32, 32, 0xFF, 0xFF }));
}

TEST (VessikDeviceCommands, ReloadingASoundTakesTheActiveSlotsCopy)
{
    Fixture f;
    f.command (0x43, kitRecord, 3);
    // Changes only the working copy, so there is a difference for the reload to undo. The name
    // expected afterwards is "K004" because slot 3 is the fourth kit.
    f.device.replaceSound (1, defaultSound());
    EXPECT_EQ (f.sound (1), defaultSound());
    f.command (0x40, trackSound, 1);
    EXPECT_EQ (nameAt (f.sound (1), 12), "K004 SOUND 2");
    f.command (0x43, kitRecord, 60); // a free slot: its copy is the default sound
    // The track already holds the default sound after a free slot is loaded. A different sound is
    // put there first, otherwise the reload could do nothing and still pass.
    f.device.replaceSound (2, slice (f.device.storedKit (0), kSoundsAt, kSoundSize));
    f.command (0x40, trackSound, 2);
    EXPECT_EQ (f.sound (2), defaultSound());
}

//==============================================================================
TEST (VessikDeviceRealtime, TheControllerLogHoldsWhatTheEditorQueuedInOrder)
{
    Fixture f;
    // A parameter item is three big-endian 16-bit words: track, object id and value.
    auto item = [] (uint16_t track, uint16_t transmit, uint16_t value)
    {
        Bytes p;
        TlSim::appendBe16 (p, track);
        TlSim::appendBe16 (p, transmit);
        TlSim::appendBe16 (p, value);
        return p;
    };
    f.realtime (0x10, soundParameter, 1, item (1, 61, 16384));
    f.realtime (0x10, fxParameter, 4, item (4, 201, 13056));
    f.realtime (0x33, trigNote, 0, { 60 });
    // Channel pressure and pitch bend of track 1 in one controller record (the editor's is 13 tracks long).
    Bytes record (132, 0);
    record[1] = 0x02;  // track mask: track 1
    // The two-byte track mask is followed by ten bytes for each of 13 tracks, 2 + 13 * 10 = 132,
    // so track 1 begins at 12. Its first word holds the change flags and four value words follow.
    // Flag bit n belongs to the word at 14 + 2 * n: 0x05 sets bits 0 and 2, for the words at 14
    // and 18.
    record[13] = 0x05; // track 1 changed: aftertouch, pitch bend
    record[14] = 0x40; // aftertouch 0x4000
    record[18] = 0x12, record[19] = 0x34;
    f.realtime (0x32, midiControllerRecord, 0, record);
    f.realtime (0x10, cvParameter, 5, item (5, 270, 16384));
    f.realtime (0x10, kitParameter, 0, item (4, 40, 20000));
    f.realtime (0x10, settingsParameter, 0, item (4, 41, 256));
    f.realtime (0x10, 7, 0, item (1, 2, 3)); // no controller type: only the port logs it

    // For a parameter item the third field packs the object id above the track: object 61 on track
    // 1 is 61 * 65536 + 1 = 3997697. For a controller record it is the change flag, so the one
    // record with flags 0x05 gives two entries, 1 and 4. The write of data type 7 is missing from
    // the list.
    const std::vector<ControllerItem> expected = {
        { soundParameter, 1, (61u << 16) | 1, 16384 },
        { fxParameter, 4, (201u << 16) | 4, 13056 },
        { trigNote, 0, 0, 60 },
        { midiControllerRecord, 1, 1, 0x4000 },
        { midiControllerRecord, 1, 4, 0x1234 },
        { cvParameter, 5, (270u << 16) | 5, 16384 },
        { kitParameter, 0, (40u << 16) | 4, 20000 },
        { settingsParameter, 0, (41u << 16) | 4, 256 },
    };
    EXPECT_EQ (f.device.controllerLog(), expected);
    EXPECT_TRUE (f.notes().empty()) << "realtime items are not answered";
    // Counts the items sent with command 0x10, including the one of data type 7. The note and the
    // controller record use other commands and are not among them.
    EXPECT_EQ (f.device.receivedWrites().size(), 6u);
    f.device.clearControllerLog();
    EXPECT_TRUE (f.device.controllerLog().empty());
}

// Each input here is wrong in its length, its track or its slot, and must be dropped without a log
// entry, a notification or a partly applied change.
TEST (VessikDeviceRealtime, MalformedItemsAndWritesChangeNothing)
{
    Fixture f;
    const Bytes kit = f.device.kit();
    f.realtime (0x10, soundParameter, 0, { 0, 1, 0, 2, 0 }); // one byte short of an item
    f.realtime (0x33, trigNote, 0, {});
    f.realtime (0x32, midiControllerRecord, 0, { 0xFF, 0xFF, 0, 1 }); // every track named, none there
    // The mask names track 15 alone. The record has room for 13 tracks, and nothing follows the
    // mask here.
    f.realtime (0x32, midiControllerRecord, 0, { 0x80, 0x00 });
    EXPECT_TRUE (f.device.controllerLog().empty());

    f.write (soundSetup, 4, Bytes (129, 0x41)); // no such track
    f.write (soundSetup, 1, Bytes (128, 0x41)); // one byte short
    // Performance blocks are numbered 0 to 11, so 12 is the first that does not exist, and the
    // length is correct.
    f.write (perfSetup, 12, Bytes (38, 0x41));
    f.write (kitSetup, 0, Bytes (22, 0x41));
    f.command (0x43, soundPool, 0, { 0, 0, 0, 1 }); // half a pair
    // The source is far past the last library position, 4095, and does not fit in 16 bits.
    f.command (0x43, soundLibrary, 0, pair (70000, 1));
    const Bytes junk (64, 0x5A);
    f.feed (junk);
    EXPECT_EQ (f.device.kit(), kit);
    EXPECT_EQ (f.read (soundSetup, 1)->size(), 129u);
    EXPECT_TRUE (f.notes().empty());
    EXPECT_FALSE (f.device.port().protocolErrors().empty()) << "the port reports the junk";
    EXPECT_EQ (f.read (kitRecord), kit) << "and answers afterwards";
}

TEST (VessikDeviceRealtime, ParameterValuesLandInTheRecordsThatHoldThem)
{
    // A record read after a knob turn or a realtime write holds the new value, in the track's sound and
    // in the kit alike: {data type, track, object id, value} and where the value sits.
    struct Case
    {
        const char* what;
        uint8_t type;
        uint16_t track, objectId, value;
        uint8_t recordType;
        uint16_t argument;
        size_t at;    // in that record
        size_t kitAt; // in the kit
    };
    // Parameter values are 16-bit words by slot, from byte 28 in a sound and from byte 4 in the
    // effect and CV setups. Slot 6 of track 1 is at 28 + 12 = 40 in the sound and at 32 + 350 + 40
    // = 422 in the kit. Object ids are not slots plus a fixed offset: 57 is slot 0, but 61 is slot
    // 6.
    const Case cases[] = {
        { "sound slot 6 (Osc1 Level)", soundParameter, 1, 61, 16384, trackSound, 1, 28 + 2 * 6, kSoundsAt + kSoundSize + 28 + 2 * 6 },
        { "sound slot 0 of track 3", soundParameter, 3, 57, 0x1234, trackSound, 3, 28, kSoundsAt + 3 * kSoundSize + 28 },
        { "effect slot 27", fxParameter, 4, 201, 13056, fxSetup, 4, 4 + 2 * 27, kFxAt + 4 + 2 * 27 },
        { "CV slot 1", cvParameter, 5, 270, 0x2345, cvSetup, 5, 4 + 2 * 1, kCvAt + 4 + 2 * 1 },
    };
    // Both routes must store the value in the same place. They differ in the notification: a turn
    // on the instrument is reported, a write from the editor is not.
    for (const bool turned : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + (turned ? ", turned" : ", written"));
            Fixture f;
            if (turned)
                f.device.turnKnob (c.type, c.track, c.objectId, c.value);
            else
            {
                Bytes item;
                TlSim::appendBe16 (item, c.track);
                TlSim::appendBe16 (item, c.objectId);
                TlSim::appendBe16 (item, c.value);
                f.realtime (0x10, c.type, c.track, item);
            }
            const auto record = f.read (c.recordType, c.argument);
            ASSERT_TRUE (record.has_value());
            EXPECT_EQ (readBe16 (record->data() + c.at), c.value);
            const auto kit = f.device.kit();
            ASSERT_EQ (kit.size(), kKitSize);
            EXPECT_EQ (readBe16 (kit.data() + c.kitAt), c.value);
            EXPECT_EQ (f.notes(), turned ? Lines { "note " + std::to_string (c.type) + " " + std::to_string (c.track) + " " +
                                                   std::to_string (c.objectId) + " " + std::to_string (c.value) }
                                         : Lines {});
        }

    // An object id of another kind of parameter, one the table does not hold, or a track that is not
    // there changes no record.
    Fixture f;
    const Bytes kit = f.device.kit();
    f.device.turnKnob (soundParameter, 1, 201, 7); // an effect's id
    f.device.turnKnob (soundParameter, 4, 61, 7);  // no such track
    f.device.turnKnob (fxParameter, 4, 400, 7);    // no such id
    f.device.turnKnob (kitParameter, 0, 10, 7);    // a macro: not a slot of these records
    EXPECT_EQ (f.device.kit(), kit);
}

//==============================================================================
TEST (VessikDeviceInstrument, ChangesMadeOnTheInstrumentNotify)
{
    Fixture f;
    f.device.turnKnob (5, 1, 61, 16384);
    EXPECT_EQ (f.notes(), (Lines { "note 5 1 61 16384" }));
    f.device.emitNotification (200, 1, 2, 3); // an unknown code goes out like any other
    EXPECT_EQ (f.notes(), (Lines { "note 200 1 2 3" }));

    Bytes other = makeRecord (Kind::kit, 10, Order::device);
    // The zero at byte 5 ends the name after one letter. The rest of the field keeps the pattern's
    // bytes, and the kit must be served with them unchanged.
    other[4] = 'X', other[5] = 0;
    // Loading on the instrument also stores the given kit in that slot, so the working kit, the
    // stored kit and the name listing all have to show it. The listed name of slot 3 is at 3 * 16
    // = 48.
    f.device.loadKit (3, other);
    EXPECT_EQ (f.notes(), (Lines { "note 13 0 0 0", "note 42 0 0 3" }));
    EXPECT_EQ (f.read (kitRecord), other);
    EXPECT_EQ (f.device.storedKit (3), other);
    EXPECT_EQ (nameAt (*f.read (kitNameListing), 48), "X");
    EXPECT_EQ (f.sound (3), slice (other, kSoundsAt + 3 * kSoundSize, kSoundSize));

    f.device.replaceSound (2, defaultSound());
    EXPECT_EQ (f.notes(), (Lines { "note 4 2 0 0" }));
    EXPECT_EQ (f.sound (2), defaultSound());
    // A record of the wrong length, and on the next line a track that does not exist, are refused
    // without a notification.
    f.device.replaceSound (2, Bytes (100, 1)); // not a sound
    f.device.replaceSound (4, defaultSound());
    EXPECT_TRUE (f.notes().empty());

    // The flag selects the kind of notification. With true it is a 25 carrying object id 46 and
    // the new track, with false a bare 24, after which the editor has to read the settings to
    // learn the track. Byte 6 of the settings record changes in both cases.
    f.device.setActiveEditTrack (3, true);
    EXPECT_EQ (f.notes(), (Lines { "note 25 0 46 3" }));
    EXPECT_EQ (f.read (settingsRecord)->at (6), 3);
    f.device.setActiveEditTrack (5, false);
    EXPECT_EQ (f.notes(), (Lines { "note 24 0 0 0" }));
    EXPECT_EQ (f.read (settingsRecord)->at (6), 5);

    f.device.saveSoundToPool (2, 20);
    f.device.saveSoundToLibrary (1, 4000);
    EXPECT_EQ (f.notes(), (Lines { "note 36 0 0 0", "note 38 0 0 4000" }));
    EXPECT_EQ ((*f.read (soundPoolListing))[20 * 24], 20);
    const auto bank = f.read (soundBankListing, 15);
    // Position 4000 is entry 160 of bank 15. The expected name is read from the track itself, so
    // the check holds whatever that sound is called.
    EXPECT_EQ (nameAt (*bank, 160 * 24 + 8), nameAt (f.sound (1), 12));
    f.device.saveSoundToLibrary (1, 4096);
    EXPECT_TRUE (f.notes().empty());
}

//==============================================================================
TEST (VessikDeviceHostile, AnswersShortLongWithAnotherVersionOrGarbage)
{
    Fixture f;
    const Bytes cv = *f.read (cvSetup, 5);
    const Bytes kit = f.device.kit();

    // 252 - 12 leaves 240 bytes. A fault stays in force for its data type until it is replaced or
    // set to none.
    f.device.setAnswerFault (cvSetup, AnswerFault::shortBy, 12);
    EXPECT_EQ (f.read (cvSetup, 5), slice (cv, 0, 240));
    f.device.setAnswerFault (cvSetup, AnswerFault::longBy, 48);
    const auto longer = f.read (cvSetup, 5);
    ASSERT_TRUE (longer);
    ASSERT_EQ (longer->size(), 300u);
    // Only the length of the 48 extra bytes is checked, not their content.
    EXPECT_EQ (slice (*longer, 0, 252), cv);
    f.device.setAnswerFault (cvSetup, AnswerFault::none);
    EXPECT_EQ (f.read (cvSetup, 5), cv) << "the record itself never changed";

    f.device.setAnswerFault (kitRecord, AnswerFault::versionWord, 11);
    auto withVersion = kit;
    // The version is a big-endian word at the start of the kit, so its low byte is byte 3. The
    // rest of the record must arrive unaltered.
    withVersion[3] = 11;
    EXPECT_EQ (f.read (kitRecord), withVersion);
    f.device.setAnswerFault (trackSound, AnswerFault::versionWord, 6);
    EXPECT_EQ (readBe32 (f.sound (0).data() + 4), 6u) << "a sound's version follows its magic number";
    // The version fault set for sounds is still active here, so the served version and the fault
    // combine: the record has the layout of version 1, with 6 in its version word.
    f.device.serveVersion (trackSound, 1);
    EXPECT_EQ (readBe32 (f.sound (0).data() + 224), 6u) << "before version 3 it sits at 224";

    f.device.setAnswerFault (settingsRecord, AnswerFault::garbage);
    const auto noise = f.read (settingsRecord);
    ASSERT_TRUE (noise);
    EXPECT_EQ (noise->size(), 62u);
    EXPECT_NE (*noise, defaultProjectSettings());
    // Faults are applied to the answer on its way out. The record held by the device stays as it
    // was.
    EXPECT_EQ (f.device.record (settingsRecord), defaultProjectSettings());
    EXPECT_EQ (f.device.kit(), kit);
}

TEST (VessikDeviceHostile, NeverAnswersOnlyThatDataType)
{
    Fixture f;
    f.device.setAnswerFault (globalsRecord, AnswerFault::never);
    EXPECT_FALSE (f.read (globalsRecord));
    EXPECT_TRUE (f.read (settingsRecord));

    // In one delivery: the unanswered read and the next one.
    Bytes both = TlSim::readRequest (f.seq++, globalsRecord, 0);
    const Bytes next = TlSim::readRequest (f.seq++, kitSetup, 0);
    both.insert (both.end(), next.begin(), next.end());
    f.feed (both);
    EXPECT_EQ (f.notes(), (Lines { "answer 15" }));
    f.device.setAnswerFault (globalsRecord, AnswerFault::none);
    EXPECT_TRUE (f.read (globalsRecord));
    // Five read requests in this test: globals, settings, the joined pair, and globals again once
    // the fault is gone.
    EXPECT_EQ (f.device.port().receivedWithCommand (0x20).size(), 5u) << "unanswered reads are still received";
}

TEST (VessikDeviceHostile, ANotificationWithoutWords)
{
    Fixture f;
    f.device.sendNotificationWithoutWords (13);
    // Uses take() and not notes(), because the text form would print 57005 for each missing word
    // and hide that the payload is empty.
    const auto sent = f.sent.take();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].command, 0x30);
    EXPECT_EQ (sent[0].dataType, 13);
    EXPECT_TRUE (sent[0].payload.empty());
}

TEST (VessikDeviceHostile, AHostileAnswerNeverHidesAChangeMadeAfterIt)
{
    Fixture f;
    f.device.setAnswerFault (trackSound, AnswerFault::shortBy, 10);
    // A clear of a sound, then a read of it answered short, in one delivery: the read is answered before
    // the clear is applied, and what stood in for the sound must not come back after it.
    Bytes both = TlSim::command (f.seq++, 0x42, trackSound, 1, {});
    const Bytes read = TlSim::readRequest (f.seq++, trackSound, 1);
    both.insert (both.end(), read.begin(), read.end());
    f.feed (both);
    const auto sent = f.sent.take();
    // The shortened answer comes first, with 350 - 10 = 340 bytes, and the notification of the
    // clear follows it, although the clear was sent first.
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].payload.size(), 340u) << "the answer";
    f.device.setAnswerFault (trackSound, AnswerFault::none);
    EXPECT_EQ (f.sound (1), defaultSound());
}

//==============================================================================
namespace
{
/** The Zazoz Uzaver events the instrument sent: "answer <data type>", "state <n>", "session". */
Lines recallEvents (Fixture& f)
{
    // Keeps answers and state changes in one list, so a test can check that a state follows the
    // answer that causes it. The state number is the third word of its notification, and
    // notifications of other data types are left out.
    Lines out;
    for (const auto& s : f.sent.take())
        if (s.command == 0x21)
            out.push_back ("answer " + std::to_string (s.dataType));
        else if (s.command == 0x30 && s.dataType == totalRecallState)
            out.push_back ("state " + std::to_string (s.word (2)));
        else if (s.command == 0x30 && s.dataType == totalRecallSession)
            out.push_back ("session");
    return out;
}

// Sends command 0x50 with five bytes: the code, then a big-endian 32-bit value, which is the
// session id in these tests.
void recall (Fixture& f, uint8_t code, uint32_t value)
{
    Bytes payload { code };
    TlSim::appendBe32 (payload, value);
    f.command (0x50, 0, 0, payload);
}

// Leaves the answer in the collector, unlike Fixture::read(), so that recallEvents() can show its
// place among the state notifications.
void readFor (Fixture& f, uint8_t dataType) { f.feed (TlSim::readRequest (f.seq++, dataType, 0)); }
} // namespace

TEST (VessikDeviceTotalRecall, SessionsFollowTheUsersAnswers)
{
    {
        SCOPED_TRACE ("a new session, then the project read");
        Fixture f;
        recall (f, 4, 0xCAFE0123u);
        EXPECT_EQ (recallEvents (f), (Lines { "state 5", "session" }));
        readFor (f, totalRecallSession);
        // The state moves on to 6 only after the session id has been read, so the answer has to
        // come before it in the list.
        EXPECT_EQ (recallEvents (f), (Lines { "answer 40", "state 6" }));
        EXPECT_EQ (f.device.totalRecallSessionId(), 0xCAFE0123u);
        recall (f, 12, 0xCAFE0123u);
        readFor (f, projectImage);
        EXPECT_EQ (recallEvents (f), (Lines { "state 12", "answer 27", "state 2" }));
    }
    {
        SCOPED_TRACE ("a recall the user accepts");
        Fixture f;
        recall (f, 7, 0x00ABCDEFu);
        EXPECT_EQ (recallEvents (f), (Lines { "state 8", "session" }));
        // The id is served as four bytes, its leading zero included. read() removes the answer
        // from the collector, so only the state change is left for the check below.
        EXPECT_EQ (f.read (totalRecallSession), (Bytes { 0x00, 0xAB, 0xCD, 0xEF }));
        EXPECT_EQ (recallEvents (f), (Lines { "state 9" }));
    }
    {
        SCOPED_TRACE ("a recall the user declines");
        Fixture f;
        // Has to be set before the request: the refusal, state 3, is already among the events of
        // the first take.
        f.device.setTotalRecallUser (TotalRecallUser::declines);
        recall (f, 7, 0x00ABCDEFu);
        EXPECT_EQ (recallEvents (f), (Lines { "state 8", "state 3" }));
        // The session id from the request must not be kept after a refusal, so the record reads as
        // zero again.
        EXPECT_EQ (f.read (totalRecallSession), (Bytes { 0, 0, 0, 0 }));
        EXPECT_EQ (f.device.totalRecallState(), 3);
    }
}

TEST (VessikDeviceTotalRecall, TheEmptyImageSwitchAnswersWithZeroBytes)
{
    Fixture f;
    const auto image = f.read (projectImage);
    ASSERT_TRUE (image);
    EXPECT_FALSE (image->empty());
    f.device.setAnswerFault (projectImage, AnswerFault::empty);
    // An answer of zero bytes is still an answer: read() returns an empty payload here, whereas a
    // data type that does not answer gives no value at all.
    EXPECT_EQ (f.read (projectImage), Bytes {});
    f.device.setAnswerFault (projectImage, AnswerFault::none);
    EXPECT_EQ (f.read (projectImage), image);
    EXPECT_TRUE (f.device.port().protocolErrors().empty());
}
