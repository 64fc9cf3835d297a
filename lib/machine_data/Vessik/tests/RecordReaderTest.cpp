// The kit, sound, effect, CV and performance block readers: field cases with their exact
// messages, the words they leave out or fix, and the defaults a kit falls back on.

#include "vessik_storage/VessikDefaults.h"
#include "vessik_storage/VessikSerializer.h"

#include "support/ReaderRangeRows.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace
{
using namespace Vessik;

using tltest::maxLine;
using tltest::minLine;
using tltest::expectRowsAtTheirBounds;

// Zeroing the padding as well matters here, because allZero and the memcmp checks below look at
// whole objects, not at single fields.
template <typename T>
std::unique_ptr<T> zeroed()
{
    auto d = std::make_unique<T>();
    std::memset (d.get(), 0, sizeof (T));
    return d;
}

// Used after a refused read to show that the reader wrote nothing to its zeroed destination. It
// scans raw bytes, so one stray write to any field is enough to make it false.
template <typename T>
bool allZero (const T& record)
{
    const auto* b = reinterpret_cast<const std::uint8_t*> (&record);
    for (std::size_t i = 0; i < sizeof (T); ++i)
        if (b[i] != 0)
            return false;
    return true;
}

// Builds a sound that reads without a message, so a test can change one field and put any output
// down to that change. The memset comes first, as it would wipe the fields set after it.
void makeValidSound (soundStorage_v5_t& s, const char* name)
{
    std::memset (&s, 0, sizeof s);
    s.magic = soundMagic;
    s.version = 5;
    s.endMagic = soundEndMagic;
    std::strncpy (s.name, name, sizeof s.name);
    // Each word encodes its own index, so a word copied to the wrong slot shows up: params[18]
    // holds 0x112. Effects start at 0x200 and CV at 0x300, which keeps the three kinds apart as
    // well.
    for (int k = 0; k < numSoundParams; ++k)
        s.params[k] = static_cast<std::uint16_t> (0x100 + k);
    // These three are the values the reader falls back on for the same fields, as the range table
    // further down lists them. The other setup bytes stay 0, which is also in range.
    s.setupParameters.portamentoMode = 2;
    s.setupParameters.velocityVolMode = 2;
    s.setupParameters.resonanceBoost = 1;
}

void makeValidFx (fxSetupStorage_v4_t& f)
{
    std::memset (&f, 0, sizeof f);
    f.version = 4;
    for (int k = 0; k < numFxParams; ++k)
        f.params[k] = static_cast<std::uint16_t> (0x200 + k);
    // A nonzero value, so that the later check on extra[0] can tell a copied byte from one left at
    // zero.
    f.extra[0] = 2;
}

void makeValidCv (cvSetupStorage_v5_t& c)
{
    std::memset (&c, 0, sizeof c);
    c.version = 5;
    for (int k = 0; k < numCvParams; ++k)
        c.params[k] = static_cast<std::uint16_t> (0x300 + k);
    c.extra[0] = 2;
}

// The baseline for the kit tests: all parts have current versions and all tested fields are in
// range, so reading it logs nothing. Fields not set here stay 0, which their ranges allow. Each
// call returns a new kit that the caller owns and may spoil freely.
std::unique_ptr<kitStorage_v10_t> validKit()
{
    auto k = zeroed<kitStorage_v10_t>();
    k->version = 10;
    // Six bytes are the five characters and the terminator. The same count fits MACRO below.
    std::memcpy (k->name, "KIT 1", 6);
    for (auto& level : k->trackLevel)
        level = 25600;
    for (int t = 0; t < numSoundTracks; ++t)
        makeValidSound (k->sounds[t], "LEAD");
    makeValidFx (k->fxSetup);
    makeValidCv (k->cvSetup);
    for (auto& block : k->perfParams)
        std::memcpy (block.name, "MACRO", 6);
    k->polyUnisonDetune = 16;
    k->polyUnisonPanSpread = 64;
    // For the two voice mute masks -1 is a legal value, one below the 0 to 15 range, and not a
    // sign of damage.
    k->voiceMuteFromMainMask = -1;
    k->voiceMuteFromFxMask = -1;
    k->quickPerfSelection = 1;
    return k;
}

TEST (VessikSoundReader, FixedAndLeftOutWords)
{
    soundStorage_v5_t s;
    makeValidSound (s, "BASS");
    // Slots 18 to 20 are stored as 0 so that the 0x4000 expected from them cannot come from the
    // record. Slots 96, 102 and 103 get the opposite treatment: nonzero words that must not come
    // through.
    s.params[18] = s.params[19] = s.params[20] = 0;
    s.params[96] = 0x1234;
    s.params[102] = 0x5678;
    s.params[103] = 0xFFFF;
    s.tags = 0xA1B2C3D4;
    auto d = zeroed<sound_t>();
    StorageOutputCapture out;
    ASSERT_TRUE (Serializer::readSound (d.get(), &s));
    // Replacing or leaving out these words is normal reading, so it must not log anything.
    EXPECT_EQ (out.text(), "");
    for (int k = 0; k < numSoundParams; ++k)
    {
        // Start from a plain copy and then apply the exceptions. Slot 44 stores 0x12C but must
        // read 0x4000, slot 102 stores 0x5678 but must read 0, and slot 45 keeps its 0x12D. The
        // two exception lists do not overlap, so their order does not matter.
        std::uint16_t expected = s.params[k];
        if (k == 18 || k == 19 || k == 20 || k == 44 || (k >= 97 && k <= 99))
            expected = 0x4000;
        if (k == 96 || k == 102 || k == 103)
            expected = 0;
        EXPECT_EQ (d->params[k], expected) << "params[" << k << "]";
    }
    EXPECT_STREQ (d->name, "BASS");
    EXPECT_EQ (d->tags, 0xA1B2C3D4u);
    EXPECT_EQ (d->setupParameters.resonanceBoost, 1);
}

// One change to a valid sound, one integer taken from the result, and the exact text logged. Name
// checks fit the integer by returning the comparison, so they expect 1.
struct SoundCase
{
    const char* what;
    std::function<void (soundStorage_v5_t&)> store;
    std::function<int (const sound_t&)> read;
    int expected;
    std::string output;
};

TEST (VessikSoundReader, FieldCases)
{
    using S = soundStorage_v5_t;
    using D = sound_t;
    // An out-of-range field is replaced by its default, not clamped to the nearest limit: paramId
    // 112 becomes 0, not 111. Bytes are tested as signed values, so 0xFF in a mode is -1 and
    // breaks the lower limit, which is why that case expects the minimum message.
    const SoundCase cases[] = {
        { "portamento mode 3", [] (S& s) { s.setupParameters.portamentoMode = 3; },
          [] (const D& d) { return d.setupParameters.portamentoMode; }, 2, maxLine ("setupParameters.portamentoMode", 2) },
        { "velocity mode 0xFF is -1", [] (S& s) { s.setupParameters.velocityVolMode = 0xFF; },
          [] (const D& d) { return d.setupParameters.velocityVolMode; }, 2, minLine ("setupParameters.velocityVolMode", 0) },
        { "resonance boost 2", [] (S& s) { s.setupParameters.resonanceBoost = 2; },
          [] (const D& d) { return d.setupParameters.resonanceBoost; }, 1, maxLine ("setupParameters.resonanceBoost", 1) },
        { "spare bytes never read", [] (S& s) { s.setupParameters.spare[1] = 9; }, [] (const D& d) { return d.setupParameters.spare[1]; },
          0, "" },
        { "paramId 112", [] (S& s) { s.velocityMod.destinations[2].paramId = 112; },
          [] (const D& d) { return d.velocityMod.destinations[2].paramId; }, 0, maxLine ("paramId", 111) },
        { "paramId 111", [] (S& s) { s.breathMod.destinations[4].paramId = 111; },
          [] (const D& d) { return d.breathMod.destinations[4].paramId; }, 111, "" },
        { "paramId 0x80 is -128", [] (S& s) { s.aftertouchMod.destinations[0].paramId = -128; },
          [] (const D& d) { return d.aftertouchMod.destinations[0].paramId; }, 0, minLine ("paramId", 0) },
        { "track 6", [] (S& s) { s.modWheelMod.destinations[1].track = 6; },
          [] (const D& d) { return d.modWheelMod.destinations[1].track; }, 0, maxLine ("track", 5) },
        { "depth never tested", [] (S& s) { s.pitchBendMod.destinations[3].depth = -32768; },
          [] (const D& d) { return d.pitchBendMod.destinations[3].depth; }, -32768, "" },
        { "bipolar 2",
          [] (S& s)
          {
              // The read function packs two fields into one number. A result of 200 means that
              // bipolar fell back to 0 while value was kept; an accepted 2 would give 2200.
              s.velocityMod.bipolar = 2;
              s.velocityMod.value = 200;
          },
          [] (const D& d) { return d.velocityMod.bipolar * 1000 + d.velocityMod.value; }, 200, maxLine ("bipolar", 1) },
        { "lower-case name", [] (S& s) { std::memcpy (s.name, "bass", 5); },
          [] (const D& d) { return std::string (d.name) == "NEW SOUND"; }, 1, "Invalid char in name: 'b' (0x62)\n" },
        { "magics not tested",
          [] (S& s)
          {
              // Both markers are cleared, yet the sound is still read. The first parameter word,
              // 0x100, shows that data really was copied.
              s.magic = 0;
              s.endMagic = 0;
          },
          [] (const D& d) { return d.params[0]; }, 0x100, "" },
    };
    for (const auto& c : cases)
    {
        // The source and the destination are rebuilt for each case, so one case's damage cannot
        // reach the next.
        soundStorage_v5_t s;
        makeValidSound (s, "BASS");
        c.store (s);
        auto d = zeroed<sound_t>();
        StorageOutputCapture out;
        // A bad field does not fail the record: the reader returns true, repairs the field and
        // logs one line.
        EXPECT_TRUE (Serializer::readSound (d.get(), &s)) << c.what;
        EXPECT_EQ (c.read (*d), c.expected) << c.what;
        EXPECT_EQ (out.text(), c.output) << c.what;
    }
}

TEST (VessikRecordReaders, WrongVersionsAndNullPointers)
{
    // One capture spans all four refusals, so the text compared below also fixes the order of the
    // messages.
    StorageOutputCapture out;
    soundStorage_v5_t s;
    makeValidSound (s, "A");
    s.version = 4;
    auto sd = zeroed<sound_t>();
    EXPECT_FALSE (Serializer::readSound (sd.get(), &s));
    // The version is tested before anything is copied, so a refused record leaves its destination
    // as it was.
    EXPECT_TRUE (allZero (*sd));

    fxSetupStorage_v4_t f;
    makeValidFx (f);
    f.version = 3;
    auto fd = zeroed<fxSetup_t>();
    EXPECT_FALSE (Serializer::readFxParams (fd.get(), &f));
    EXPECT_TRUE (allZero (*fd));

    cvSetupStorage_v5_t c;
    makeValidCv (c);
    c.version = 0x7FFFFFFF;
    auto cd = zeroed<cvSetup_t>();
    EXPECT_FALSE (Serializer::readCvParams (cd.get(), &c));
    EXPECT_TRUE (allZero (*cd));

    auto k = validKit();
    // Only the kit's own version is wrong here; its parts are valid. The single kit line in the
    // expected text and the untouched destination show that reading stops at the kit's version.
    k->version = 9;
    auto kd = zeroed<kit_t>();
    EXPECT_FALSE (Serializer::readKit (kd.get(), k.get()));
    EXPECT_TRUE (allZero (*kd));
    EXPECT_EQ (out.text(), "ERROR! Serializer::readSound() Wrong version: 4\n"
                           "ERROR! Serializer::readFxParams() Wrong version: 3\n"
                           "ERROR! Serializer::readCvParams() Wrong version: 2147483647\n"
                           "ERROR! Serializer::readKit() Wrong version: 9\n");

    out.clear();
    // This kit still has version 9 and the effect record below still has version 3, but nothing is
    // logged. The pointer test therefore has to come before the version test, and a null pointer
    // is refused silently.
    EXPECT_FALSE (Serializer::readKit (nullptr, k.get()));
    EXPECT_FALSE (Serializer::readSound (sd.get(), nullptr));
    EXPECT_FALSE (Serializer::readFxParams (nullptr, &f));
    EXPECT_FALSE (Serializer::readCvParams (cd.get(), nullptr));
    EXPECT_FALSE (Serializer::readModulationBlock (nullptr, &k->perfParams[0]));
    EXPECT_FALSE (Serializer::readModSource (nullptr, &s.velocityMod));
    EXPECT_FALSE (Serializer::readModDestination (&sd->velocityMod.destinations[0], nullptr));
    EXPECT_EQ (out.text(), "");
}

TEST (VessikEffectAndCvReaders, LeftOutSlotsAndModulationOrder)
{
    fxSetupStorage_v4_t f;
    makeValidFx (f);
    // The three faults sit in different sets and slots to pin down the order of reading.
    // Destination 0 of the mod wheel comes first, then destination 1 of pitch bend. Velocity's
    // destination 0 is reported last, because that set is read after all the others.
    f.modWheelMod.destinations[0].track = 6;
    f.pitchBendMod.destinations[1].paramId = -1;
    f.velocityMod.destinations[0].paramId = 112;
    auto fd = zeroed<fxSetup_t>();
    StorageOutputCapture out;
    ASSERT_TRUE (Serializer::readFxParams (fd.get(), &f));
    // destination k of every set in turn, velocity last
    EXPECT_EQ (out.text(), maxLine ("track", 5) + minLine ("paramId", 0) + maxLine ("paramId", 111));
    // Words 10 to 25 and those from 73 on are not copied and keep the destination's zero. The
    // neighbours show the edges: params[9] is 0x209, params[26] is 0x21A and params[72] is 0x248.
    for (int k = 0; k < numFxParams; ++k)
        EXPECT_EQ (fd->params[k], (k >= 10 && k <= 25) || k >= 73 ? 0 : 0x200 + k) << "fx params[" << k << "]";
    EXPECT_EQ (fd->version, 4u);
    EXPECT_EQ (fd->extra[0], 2);

    cvSetupStorage_v5_t c;
    makeValidCv (c);
    c.aftertouchMod.destinations[4].track = -1;
    auto cd = zeroed<cvSetup_t>();
    // Without this the effect messages above would still be in the text compared for the CV
    // record.
    out.clear();
    ASSERT_TRUE (Serializer::readCvParams (cd.get(), &c));
    EXPECT_EQ (out.text(), minLine ("track", 0));
    // The CV reader leaves out only the tail: params[67] is still 0x343, and from 68 on the words
    // stay 0.
    for (int k = 0; k < numCvParams; ++k)
        EXPECT_EQ (cd->params[k], k >= 68 ? 0 : 0x300 + k) << "cv params[" << k << "]";
    EXPECT_EQ (cd->version, 5u);
    EXPECT_EQ (cd->extra[0], 2);
}

TEST (VessikModulationBlockReader, NameDestinationsAndFlag)
{
    perfParamStorage_v0_t p;
    std::memset (&p, 0, sizeof p);
    // Eight bytes include the terminator. Several characters are lower case, but only the first,
    // 'm', is reported, and the whole name is then replaced.
    std::memcpy (p.name, "macro a", 8);
    p.destinations[1].paramId = 120;
    p.value = 77;
    p.bipolar = -1;
    auto d = zeroed<perfParam_t>();
    StorageOutputCapture out;
    ASSERT_TRUE (Serializer::readModulationBlock (d.get(), &p));
    EXPECT_STREQ (d->name, "---");
    EXPECT_EQ (d->destinations[1].paramId, 0);
    // The value survives although the name, a destination and the flag around it were all
    // replaced, so each field is repaired on its own.
    EXPECT_EQ (d->value, 77);
    EXPECT_EQ (d->bipolar, 0);
    // The message order follows the reading order: name, destinations, then the bipolar flag.
    EXPECT_EQ (out.text(), "Invalid char in name: 'm' (0x6d)\n" + maxLine ("paramId", 111) + minLine ("bipolar", 0));
}

// The same scheme as the sound cases, applied to a whole kit, so it also reaches fields inside the
// nested sounds and performance blocks.
struct KitCase
{
    const char* what;
    std::function<void (kitStorage_v10_t&)> store;
    std::function<int (const kit_t&)> read;
    int expected;
    std::string output;
};

TEST (VessikKitReader, FieldCases)
{
    using S = kitStorage_v10_t;
    using D = kit_t;
    // Limits are inclusive: track level 0x7F00 is kept, while 0x7F01, or 32513, becomes the
    // default 25600. The messages contain the literal text trackLevel[i], so they do not tell
    // which track was wrong.
    const KitCase cases[] = {
        { "track level -1", [] (S& k) { k.trackLevel[0] = -1; }, [] (const D& d) { return d.trackLevel[0]; }, 25600,
          minLine ("trackLevel[i]", 0) },
        { "track level 0x7F01", [] (S& k) { k.trackLevel[5] = 0x7F01; }, [] (const D& d) { return d.trackLevel[5]; }, 25600,
          maxLine ("trackLevel[i]", 32512) },
        { "track level 0x7F00", [] (S& k) { k.trackLevel[2] = 0x7F00; }, [] (const D& d) { return d.trackLevel[2]; }, 0x7F00, "" },
        { "quick performance 1024", [] (S& k) { k.quickPerfSelection = 1024; }, [] (const D& d) { return d.quickPerfSelection; }, 1,
          maxLine ("quickPerfSelection", 1023) },
        { "quick performance 1023", [] (S& k) { k.quickPerfSelection = 1023; }, [] (const D& d) { return d.quickPerfSelection; }, 1023,
          "" },
        { "voice mute -1 passes", [] (S& k) { k.voiceMuteFromMainMask = -1; }, [] (const D& d) { return d.voiceMuteFromMainMask; }, -1,
          "" },
        { "voice mute -2", [] (S& k) { k.voiceMuteFromFxMask = -2; }, [] (const D& d) { return d.voiceMuteFromFxMask; }, -1,
          minLine ("voiceMuteFromFxMask", -1) },
        { "unison detune no max", [] (S& k) { k.polyUnisonDetune = 127; }, [] (const D& d) { return d.polyUnisonDetune; }, 127, "" },
        { "unison pan spread -1", [] (S& k) { k.polyUnisonPanSpread = -1; }, [] (const D& d) { return d.polyUnisonPanSpread; }, 64,
          minLine ("polyUnisonPanSpread", 0) },
        { "poly group 16", [] (S& k) { k.polyGroup = 16; }, [] (const D& d) { return d.polyGroup; }, 0, maxLine ("polyGroup", 15) },
        { "perf mute mode 2", [] (S& k) { k.perfMuteMode = 2; }, [] (const D& d) { return d.perfMuteMode; }, 0,
          maxLine ("perfMuteMode", 1) },
        { "kit name lower case", [] (S& k) { std::memcpy (k.name, "kit", 4); },
          [] (const D& d) { return std::string (d.name) == "NEW KIT"; }, 1, "Invalid char in name: 'k' (0x6b)\n" },
        { "block name lower case", [] (S& k) { std::memcpy (k.perfParams[11].name, "in2", 4); },
          [] (const D& d) { return std::string (d.perfParams[11].name) == "---"; }, 1, "Invalid char in name: 'i' (0x69)\n" },
        { "sound field in a kit", [] (S& k) { k.sounds[3].setupParameters.legatoMode = 5; },
          [] (const D& d) { return d.sounds[3].setupParameters.legatoMode; }, 0, maxLine ("setupParameters.legatoMode", 1) },
    };
    for (const auto& c : cases)
    {
        // A valid kit logs nothing, so the captured text must consist of exactly the line caused
        // by this one change.
        auto k = validKit();
        c.store (*k);
        auto d = zeroed<kit_t>();
        StorageOutputCapture out;
        EXPECT_TRUE (Serializer::readKit (d.get(), k.get())) << c.what;
        EXPECT_EQ (c.read (*d), c.expected) << c.what;
        EXPECT_EQ (out.text(), c.output) << c.what;
    }
}

// Every field of the kit reader's range table and of the sound setup bytes, at and past its limits.
TEST (VessikKitReader, EveryFieldOfTheRangeTables)
{
    using S = kitStorage_v10_t;
    using D = kit_t;
    // Marks a limit that does not exist. It is far below any limit in the table, so it cannot be
    // mistaken for a real one; the two unison fields use it as their maximum.
    constexpr int none = INT32_MIN;
    // The path is the field name as the reader prints it, which can differ from the member used to
    // reach the field. The fallback is the value expected after a bad one.
    struct Row
    {
        const char* path;
        std::function<void (S&, int)> store;
        std::function<int (const D&)> read;
        int min, max, fallback;
    };
// Makes the writer and the reader from one member expression, so the two cannot drift apart. The
// cast narrows the int to the field's own type. For an array element such as trackLevel[3],
// decltype gives a reference, which has to be removed before the cast.
#define ROW(path, field, min, max, fallback)                                                                \
    Row                                                                                                     \
    {                                                                                                       \
        path, [] (S& k, int v) { k.field = static_cast<std::remove_reference_t<decltype (k.field)>> (v); }, \
            [] (const D& d) { return int (d.field); }, min, max, fallback                                   \
    }
    // One track level and one sound stand for their siblings. A new limit or default in the reader
    // needs the same change in its row; for polyGroup the row says that 15 is kept and 16 becomes
    // 0.
    const Row rows[] = {
        ROW ("polyGroup", polyGroup, 0, 15, 0),
        ROW ("polyMode", polyMode, 0, 3, 0),
        ROW ("polyLayeringEnabled", polyLayeringEnabled, 0, 1, 0),
        ROW ("polyUnisonDetune", polyUnisonDetune, 0, none, 16),
        ROW ("polyUnisonPanSpread", polyUnisonPanSpread, 0, none, 64),
        ROW ("voiceMuteFromMainMask", voiceMuteFromMainMask, -1, 15, -1),
        ROW ("voiceMuteFromFxMask", voiceMuteFromFxMask, -1, 15, -1),
        ROW ("quickPerfSelection", quickPerfSelection, 0, 1023, 1),
        ROW ("perfMuteMode", perfMuteMode, 0, 1, 0),
        ROW ("trackLevel[i]", trackLevel[3], 0, 32512, 25600),
        ROW ("setupParameters.oscillatorDrift", sounds[2].setupParameters.oscillatorDrift, 0, 1, 0),
        ROW ("setupParameters.portamentoMode", sounds[2].setupParameters.portamentoMode, 0, 2, 2),
        ROW ("setupParameters.legatoMode", sounds[2].setupParameters.legatoMode, 0, 1, 0),
        ROW ("setupParameters.velocityVolMode", sounds[2].setupParameters.velocityVolMode, 0, 3, 2),
        ROW ("setupParameters.resonanceBoost", sounds[2].setupParameters.resonanceBoost, 0, 1, 1),
    };
#undef ROW
    // Stores one value in a new valid kit, reads it and hands back both the field and the logged
    // text. The text is copied out before the capture goes out of scope.
    auto readAs = [] (const Row& r, int stored, std::string& output)
    {
        auto k = validKit();
        r.store (*k, stored);
        auto d = zeroed<D>();
        StorageOutputCapture out;
        EXPECT_TRUE (Serializer::readKit (d.get(), k.get())) << r.path;
        output = out.text();
        return r.read (*d);
    };
    expectRowsAtTheirBounds (rows, none, readAs);
}

TEST (VessikKitReader, WrongVersionPartsBecomeDefaults)
{
    auto k = validKit();
    // One sound, the effects and the CV setup are given versions their readers refuse. The kit
    // must still be read: each refused part is replaced by its default, and the errors come in the
    // order sounds, effects, CV.
    k->sounds[1].version = 4;
    k->fxSetup.version = 0;
    k->cvSetup.version = 4;
    auto d = zeroed<kit_t>();
    StorageOutputCapture out;
    ASSERT_TRUE (Serializer::readKit (d.get(), k.get()));
    EXPECT_EQ (out.text(), "ERROR! Serializer::readSound() Wrong version: 4\n"
                           "ERROR! Serializer::readFxParams() Wrong version: 0\n"
                           "ERROR! Serializer::readCvParams() Wrong version: 4\n");

    auto expectedSound = zeroed<sound_t>();
    initDefaultSound (expectedSound.get());
    // The whole name is cleared first, so no tail of the default name is left behind to upset the
    // byte comparison. The clearing also supplies the terminator, since only the seven visible
    // characters are copied. The number is the index plus one, so sounds[1] is SOUND 2.
    std::memset (expectedSound->name, 0, sizeof expectedSound->name);
    std::memcpy (expectedSound->name, "SOUND 2", 7);
    // This compares padding too, which works only because both the kit and the expected sound
    // began as zeroed memory.
    EXPECT_EQ (std::memcmp (&d->sounds[1], expectedSound.get(), sizeof (sound_t)), 0);
    // The sounds on either side must keep their stored names, so the fallback is applied per sound
    // and not to the whole set.
    EXPECT_STREQ (d->sounds[0].name, "LEAD");
    EXPECT_STREQ (d->sounds[2].name, "LEAD");

    auto expectedFx = zeroed<fxSetup_t>();
    initDefaultFxSetup (expectedFx.get());
    EXPECT_EQ (std::memcmp (&d->fxSetup, expectedFx.get(), sizeof (fxSetup_t)), 0);
    auto expectedCv = zeroed<cvSetup_t>();
    initDefaultCvSetup (expectedCv.get());
    EXPECT_EQ (std::memcmp (&d->cvSetup, expectedCv.get(), sizeof (cvSetup_t)), 0);
    // Kit fields outside the refused parts are still read from the record.
    EXPECT_STREQ (d->perfParams[0].name, "MACRO");
    EXPECT_EQ (d->polyUnisonDetune, 16);
}

TEST (VessikKitReader, SoundNamesRunFromOneToFour)
{
    auto k = validKit();
    // With every sound refused, each name must come from the fallback and not from the stored
    // LEAD.
    for (auto& s : k->sounds)
        s.version = 0;
    auto d = zeroed<kit_t>();
    StorageOutputCapture out;
    ASSERT_TRUE (Serializer::readKit (d.get(), k.get()));
    // Each default name is built from the sound's own position, so track 0 gets SOUND 1 and no two
    // tracks share a name.
    for (int t = 0; t < numSoundTracks; ++t)
        EXPECT_EQ (std::string (d->sounds[t].name), "SOUND " + std::to_string (t + 1));
}

} // namespace
