/*
 * Checks how stored Faltrum records are decoded into working records: sounds, kits, effect and
 * MIDI track blocks, voice configuration and project settings. A typical test fills a zeroed
 * storage record with valid data, spoils chosen fields, calls a Serializer reader, then compares
 * the decoded values and the exact text reported. Slot numbers become parameter numbers on the
 * way, and one outside its slot table becomes 0 without a message. An out-of-range field takes a
 * fallback and the read still succeeds, while a wrong version of the record itself makes its
 * reader return false. The offset tables write at byte positions, so they also pin the storage
 * layout.
 */
#include "FaltrumTestRecords.h"

#include "faltrum_storage/FaltrumParameterTable.h"
#include "faltrum_storage/FaltrumSerializer.h"
#include "storage_common/StorageOutput.h"

#include "support/ReaderRangeRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace
{
using namespace Faltrum;
using FaltrumTest::zeroed;

// Shared fixture. Test bodies look rows up directly in soundParamMap, fxParamMap and midiParamMap
// as well as calling the readers, so the map setup has to run ahead of them; gtest calls SetUp
// before each test body on a fresh fixture object.
class FaltrumRecords : public ::testing::Test
{
protected:
    void SetUp() override { FaltrumTest::buildMapsQuietly(); }
};

// Pins the three slot tables by sample values and then by a sweep. The later tests rely on these
// numbers: slot 3 giving parameter 2 is why a stored destination of 3 * 256 is expected back as
// 512.
TEST_F (FaltrumRecords, SlotTablesTurnSlotsIntoParameterNumbers)
{
    // Each pair is slot, then parameter number. Slots 16 and 49 keep their numbers, while 3, 50,
    // 71, 72, 73 and 76 move, so a table that was simply the identity would fail here.
    const std::pair<int, int> sound[] = { { 3, 2 }, { 50, 54 }, { 71, 76 }, { 72, 75 }, { 73, 50 }, { 76, 53 }, { 16, 16 }, { 49, 49 } };
    for (const auto& c : sound)
        EXPECT_EQ (soundSlotToParam[(size_t) c.first], c.second) << c.first;
    // Slot 8 really does map to parameter 0 in the effect table, so for effects a 0 is a valid
    // target and not just the answer for an unknown slot.
    EXPECT_EQ (fxSlotToParam[8], 0);
    EXPECT_EQ (fxSlotToParam[24], 47);
    EXPECT_EQ (fxSlotToParam[26], 41);
    EXPECT_EQ (midiSlotToParam[2], 9);
    for (int k = 17; k <= 40; ++k)
        EXPECT_EQ (midiSlotToParam[(size_t) k], k);

    // The sound table has 77 slots, 0 to 76, so 77 is the first number past its end. The negative
    // inputs matter because a destination is held in the high byte of a signed 16-bit value and
    // can arrive below zero.
    for (int slot : { -1, 77, 200, -128, 1000 })
        EXPECT_EQ (soundParamFromSlot (slot), 0) << slot;
    EXPECT_EQ (soundParamFromSlot (72), 75);

    // Every slot names a sound parameter of the table, except the FM engine's two numbers without one.
    for (int k = 0; k < 77; ++k)
    {
        const int number = soundSlotToParam[(size_t) k];
        // Both sides are booleans: a table row must exist exactly when the number is neither 26
        // nor 41. The check therefore also fails if one of those two numbers gains a row.
        EXPECT_EQ (soundParamMap[number] != 0, number != 26 && number != 41) << "slot " << k;
    }
    // Covers the 33 effect slots. As slot 8 leads to parameter 0, this also requires fxParamMap[0]
    // to name a row, so 0 in the map value means "no row" while 0 as an index does not.
    for (int k = 0; k < 33; ++k)
        EXPECT_NE (fxParamMap[fxSlotToParam[(size_t) k]], 0) << "effect slot " << k;
    for (int k = 0; k < 41; ++k)
        EXPECT_NE (midiParamMap[midiSlotToParam[(size_t) k]], 0) << "MIDI slot " << k;
}

// One spoiled sound field and what should come of it. The lambdas in the table take auto&, and
// storing them in std::function fixes the argument to the storage record for set and to the
// decoded record for get.
struct FieldCase
{
    const char* what;
    std::function<void (soundStorage_v4_t&)> set;
    // Returns int so that fields of different widths fit one table; a signed byte such as
    // transpose at -100 keeps its sign in the conversion.
    std::function<int (const sound_t&)> get;
    int expected;
    // The whole captured text, including the newline, not a part of it. An empty string therefore
    // demands that the reader stays silent.
    std::string line;
};

// Steps fields of the sound record just past a limit and expects a fallback, not clamping to the
// nearest bound. For example, defaultArpSpeed 18 is above 17 but decodes to 9, and velocityVolMode
// 4 is above 3 but decodes to 2.
TEST_F (FaltrumRecords, SoundFieldsOutsideTheirRangesAreReplacedAndReported)
{
    // Values above 127 are stored in signed bytes, so they fail at the lower bound: 0xFF is read
    // as -1 and 128 as -128, and both give a "< min value 0" line. That is also why
    // defaultArpNoteLen can hold its top value of 127 but can never exceed it. The transpose row
    // shows a field that is taken as stored, with no range applied.
    const FieldCase cases[] = {
        { "velocityVolMode 4", [] (auto& s) { s.velocityVolMode = 4; }, [] (auto& d) { return d.velocityVolMode; }, 2,
          "WARNING: 'src->velocityVolMode' > max value 3\n" },
        { "velocityVolMode 0xFF", [] (auto& s) { s.velocityVolMode = (std::int8_t) 0xFF; }, [] (auto& d) { return d.velocityVolMode; }, 2,
          "WARNING: 'src->velocityVolMode' < min value 0\n" },
        { "envResetMask 4", [] (auto& s) { s.envResetMask = 4; }, [] (auto& d) { return d.envResetMask; }, 0,
          "WARNING: 'src->envResetMask' > max value 3\n" },
        { "defaultArpMode 5", [] (auto& s) { s.defaultArpMode = 5; }, [] (auto& d) { return d.defaultArpMode; }, 0,
          "WARNING: 'src->defaultArpMode' > max value 4\n" },
        { "defaultArpSpeed 18", [] (auto& s) { s.defaultArpSpeed = 18; }, [] (auto& d) { return d.defaultArpSpeed; }, 9,
          "WARNING: 'src->defaultArpSpeed' > max value 17\n" },
        { "defaultArpRange 8", [] (auto& s) { s.defaultArpRange = 8; }, [] (auto& d) { return d.defaultArpRange; }, 0,
          "WARNING: 'src->defaultArpRange' > max value 7\n" },
        { "defaultArpNoteLen 127", [] (auto& s) { s.defaultArpNoteLen = 127; }, [] (auto& d) { return d.defaultArpNoteLen; }, 127, "" },
        { "defaultArpNoteLen 128", [] (auto& s) { s.defaultArpNoteLen = (std::int8_t) 128; }, [] (auto& d) { return d.defaultArpNoteLen; },
          14, "WARNING: 'src->defaultArpNoteLen' < min value 0\n" },
        { "arp length 16", [] (auto& s) { s.arpPattern.length = 16; }, [] (auto& d) { return d.arpPattern.length; }, 15,
          "WARNING: 'src->arpPattern.length' > max value 15\n" },
        { "keyScalingA -1", [] (auto& s) { s.keyScalingA = -1; }, [] (auto& d) { return d.keyScalingA; }, 0,
          "WARNING: 'src->keyScalingA' < min value 0\n" },
        { "keyScalingB1 -1", [] (auto& s) { s.keyScalingB1 = -1; }, [] (auto& d) { return d.keyScalingB1; }, 0,
          "WARNING: 'src->keyScalingB1' < min value 0\n" },
        { "keyScalingB2 -1", [] (auto& s) { s.keyScalingB2 = -1; }, [] (auto& d) { return d.keyScalingB2; }, 0,
          "WARNING: 'src->keyScalingB2' < min value 0\n" },
        { "filterKeytracking1 101", [] (auto& s) { s.filterKeytracking1 = 101; }, [] (auto& d) { return d.filterKeytracking1; }, 0,
          "WARNING: 'src->filterKeytracking1' > max value 100\n" },
        { "filterKeytracking2 101", [] (auto& s) { s.filterKeytracking2 = 101; }, [] (auto& d) { return d.filterKeytracking2; }, 0,
          "WARNING: 'src->filterKeytracking2' > max value 100\n" },
        { "pitchbend_depth 61", [] (auto& s) { s.pitchbend_depth = 61; }, [] (auto& d) { return d.pitchbend_depth; }, 2,
          "WARNING: 'src->pitchbend_depth' > max value 60\n" },
        { "playMode 4", [] (auto& s) { s.playMode = 4; }, [] (auto& d) { return d.playMode; }, 0,
          "WARNING: 'src->playMode' > max value 3\n" },
        { "mono_note_priority 3", [] (auto& s) { s.mono_note_priority = 3; }, [] (auto& d) { return d.mono_note_priority; }, 0,
          "WARNING: 'src->mono_note_priority' > max value 2\n" },
        { "portamentoAmount 101", [] (auto& s) { s.portamentoAmount = 101; }, [] (auto& d) { return d.portamentoAmount; }, 100,
          "WARNING: 'src->portamentoAmount' > max value 100\n" },
        { "portamentoType -1", [] (auto& s) { s.portamentoType = -1; }, [] (auto& d) { return d.portamentoType; }, 0,
          "WARNING: 'src->portamentoType' < min value 0\n" },
        { "portamentoType 3", [] (auto& s) { s.portamentoType = 3; }, [] (auto& d) { return d.portamentoType; }, 0,
          "WARNING: 'src->portamentoType' > max value 2\n" },
        { "portamentoStyle 2", [] (auto& s) { s.portamentoStyle = 2; }, [] (auto& d) { return d.portamentoStyle; }, 0,
          "WARNING: 'src->portamentoStyle' > max value 1\n" },
        { "portamentoSlope 2", [] (auto& s) { s.portamentoSlope = 2; }, [] (auto& d) { return d.portamentoSlope; }, 1,
          "WARNING: 'src->portamentoSlope' > max value 1\n" },
        { "portamentoGating 2", [] (auto& s) { s.portamentoGating = 2; }, [] (auto& d) { return d.portamentoGating; }, 0,
          "WARNING: 'src->portamentoGating' > max value 1\n" },
        { "transpose taken", [] (auto& s) { s.transpose = -100; }, [] (auto& d) { return d.transpose; }, -100, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new valid record for each case keeps a single field wrong at a time. With a shared
        // record the earlier faults would add their own warnings, and the exact comparison of the
        // text would fail.
        auto src = zeroed<soundStorage_v4_t>();
        FaltrumTest::fillValidSound (*src);
        c.set (*src);
        auto dst = zeroed<sound_t>();
        StorageOutputCapture capture;
        // A refused field does not make the read fail; the reader reports it, puts in the fallback
        // and still returns true. ASSERT is used because the comparisons below mean nothing if the
        // record was not decoded.
        ASSERT_TRUE (Serializer::readSound (dst.get(), src.get()));
        EXPECT_EQ (capture.text(), c.line);
        EXPECT_EQ (c.get (*dst), c.expected);
    }
}

// Follows slot values, LFO destinations and modulation entries through one successful read. A
// destination is a slot number in the high byte, so both the position of the value and its content
// are translated: slots[7] holding 3 * 256 ends in params[4] as 2 * 256.
TEST_F (FaltrumRecords, SoundSlotsAndModulationDecodeThroughTheSlotTable)
{
    auto src = zeroed<soundStorage_v4_t>();
    FaltrumTest::fillValidSound (*src);
    // Sixteen characters fill the name field completely. The sound reader takes that as it is,
    // while the kit reader further down replaces a kit name of the same length.
    FaltrumTest::setName (src->name, "ABCDEFGHIJKLMNOP"); // 16 bytes, no terminator
    src->slots[7] = 3 << 8;                               // LFO 1 destination: slot 3, the LFO 1 multiplier (number 2)
    // 200 * 256 is 51200, which becomes -14336 in 16 bits, with -56 as its high byte. The slot
    // lookup must refuse it instead of indexing the table with a negative number.
    src->slots[8] = (std::int16_t) (200 << 8);            // LFO 2 destination: a negative slot
    src->slots[50] = 0x0400;                              // filter type 4
    // An entry is written as depth, then slot. Slot 3 is an ordinary translation, 200 and 77 lie
    // outside the table, and 72 is a slot whose parameter number differs from its own, so a
    // missing translation would show in the result.
    src->modulation[0].entries[0] = { -300, 3 };
    src->modulation[0].entries[1] = { 5, 200 };
    src->modulation[4].entries[3] = { 7, 77 };
    src->modulation[2].entries[2] = { 9, 72 };

    auto dst = zeroed<sound_t>();
    StorageOutputCapture capture;
    ASSERT_TRUE (Serializer::readSound (dst.get(), src.get()));
    // Unlike a field outside its range, an unknown destination slot is turned into 0 with no
    // warning, and so is the adjusted filter type. The record holds several of them and the text
    // must still be empty.
    EXPECT_EQ (capture.text(), "");

    EXPECT_EQ (dst->tags, 0x80000005u);
    // The length is passed explicitly because the name has no terminator here; building the string
    // from the bare pointer would read on into the fields after it.
    EXPECT_EQ (std::string (dst->name, 16), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ (dst->params[4], 512);
    EXPECT_EQ (dst->params[12], 0);
    // The stored filter type 4 comes back as type 3 with a zero low byte, 0x0300. Further down,
    // 0x03FF is expected unchanged, so 0x0400 is the first of these two values that is altered.
    EXPECT_EQ (dst->params[54], 0x0300);
    EXPECT_EQ (dst->params[9], 2 * 256);   // slot 2
    EXPECT_EQ (dst->params[75], 72 * 256); // slot 72, portamento time
    EXPECT_EQ (dst->params[53], 76 * 256); // slot 76
    EXPECT_EQ (dst->params[26], 26 * 256); // slots 17 to 49 keep their numbers
    // Block 0 of the stored modulation is read as velocity, block 2 as mod wheel and block 4 as
    // aftertouch. The depth of -300 needs 16 bits, so it would not survive being handled as a
    // byte.
    EXPECT_EQ (dst->velocity.entries[0].depth, -300);
    EXPECT_EQ (dst->velocity.entries[0].destination, 2);
    EXPECT_EQ (dst->velocity.entries[1].destination, 0);
    EXPECT_EQ (dst->aftertouch.entries[3].destination, 0);
    EXPECT_EQ (dst->modWheel.entries[2].destination, 75);
    EXPECT_EQ (dst->pitchBend.entries[1].depth, 101);
    EXPECT_EQ (dst->breath.entries[0].destination, soundSlotToParam[17 + 12]);
    EXPECT_EQ (dst->velocityReserved, 0);
    EXPECT_EQ (dst->arpPattern.mask, 0xA5A5);
    EXPECT_EQ (dst->arpPattern.notes[0], -8);
    EXPECT_EQ (dst->transpose, -12);
    // Marks where a sound came from: one decoded from storage carries 0, while initSound sets 1.
    EXPECT_EQ (dst->defaultRecord, 0);

    // The same two records are used again, so the reader has to overwrite what is already there.
    // Before the loop below params[4] holds 512 from this read, and the 0 expected there shows
    // that a refused destination is written and not skipped.
    src->slots[50] = 0x03FF;
    ASSERT_TRUE (Serializer::readSound (dst.get(), src.get()));
    EXPECT_EQ (dst->params[54], 0x03FF);
    // 77 is the first slot past the table and 127 the largest positive high byte, which covers the
    // upper side that the negative slot above did not reach.
    for (int highByte : { 77, 127 })
    {
        src->slots[7] = (std::int16_t) (highByte << 8);
        ASSERT_TRUE (Serializer::readSound (dst.get(), src.get()));
        EXPECT_EQ (dst->params[4], 0) << highByte;
    }
}

// The version has to be checked before anything is written: a caller that gets false must find its
// record exactly as it was.
TEST_F (FaltrumRecords, SoundOfAnotherVersionIsRefusedAndLeavesTheRecord)
{
    auto src = zeroed<soundStorage_v4_t>();
    FaltrumTest::fillValidSound (*src);
    src->version = 3;
    auto dst = zeroed<sound_t>();
    // The 0xAB fill makes a stray write visible. On a zeroed record, a reader that cleared its
    // target before refusing would go unnoticed.
    std::memset (dst.get(), 0xAB, sizeof (sound_t));
    auto before = zeroed<sound_t>();
    std::memcpy (before.get(), dst.get(), sizeof (sound_t));
    StorageOutputCapture capture;
    EXPECT_FALSE (Serializer::readSound (dst.get(), src.get()));
    EXPECT_EQ (capture.text(), "ERROR! Serializer::readSound() Wrong version: 3\n");
    EXPECT_EQ (std::memcmp (dst.get(), before.get(), sizeof (sound_t)), 0);
    // A null target or a null source is refused with false. The text was compared before these
    // calls, so whether they print anything is not pinned here.
    EXPECT_FALSE (Serializer::readSound (nullptr, src.get()));
    EXPECT_FALSE (Serializer::readSound (dst.get(), nullptr));
}

// initSound, initFxParams and initMidiTrack must give complete defaults whatever the record held
// before. The kit reader test compares the parts it had to replace with the results of these same
// functions.
TEST_F (FaltrumRecords, DefaultSoundComesFromTheTable)
{
    auto s = zeroed<sound_t>();
    // The 0x5A pattern stands for old content. A field that initSound failed to set would keep
    // 0x5A and miss the value expected below.
    std::memset (s.get(), 0x5A, sizeof (sound_t));
    initSound (s.get());
    EXPECT_EQ (s->params[70], 28160);
    EXPECT_EQ (s->params[64], 2048);
    // Parameters 26 and 41 have no row in the sound table, so there is no default to fetch and
    // they must be set to 0 explicitly.
    EXPECT_EQ (s->params[26], 0);
    EXPECT_EQ (s->params[41], 0);
    // Defaults are whole 16-bit values and need not be multiples of 256: 120 sits entirely in the
    // low byte, while 28160 is 110 * 256.
    EXPECT_EQ (s->params[20], 120); // "Ratio B"
    // soundParamMap turns a parameter number into a row index of parameterTable, with 0 meaning
    // that there is no row. Testing for 0 first keeps the two numbers without a row from being
    // compared with the default of row 0.
    for (int n = 0; n < 77; ++n)
        EXPECT_EQ (s->params[n], soundParamMap[n] == 0 ? 0 : parameterTable[(size_t) soundParamMap[n]].defaultValue) << n;
    EXPECT_EQ (s->tags, 0u);
    EXPECT_EQ (s->name[0], 0);
    EXPECT_EQ (s->velocityVolMode, 2);
    EXPECT_EQ (s->pitchbend_depth, 2);
    EXPECT_EQ (s->envResetMask, 0);
    EXPECT_EQ (s->defaultArpMode, 0);
    EXPECT_EQ (s->defaultArpSpeed, 9);
    EXPECT_EQ (s->defaultArpNoteLen, 14);
    EXPECT_EQ (s->arpPattern.length, 15);
    EXPECT_EQ (s->arpPattern.mask, 0xFFFF);
    EXPECT_EQ (s->defaultRecord, 1);
    EXPECT_EQ (s->portamentoAmount, 100);
    // The default slope is 0, yet the reader falls back to 1 when the stored slope is out of
    // range. Defaults and reader fallbacks are separate values, and changing one must not be
    // assumed to change the other.
    EXPECT_EQ (s->portamentoSlope, 0);
    EXPECT_EQ (s->velocity.entries[3].depth, 0);
    EXPECT_EQ (s->aftertouch.entries[0].destination, 0);

    auto fx = zeroed<fxParams_t>();
    initFxParams (fx.get());
    EXPECT_EQ (fx->params[24], 5888); // "Delay Time"
    EXPECT_EQ (fx->params[47], 25600);
    EXPECT_EQ (fx->params[1], 0);
    auto midi = zeroed<midiTrack_t>();
    // Set to a nonzero value first so that the 0 expected after initMidiTrack proves the function
    // clears it.
    midi->value = 9;
    initMidiTrack (midi.get());
    EXPECT_EQ (midi->params[2], 768); // the narrow multiplier of the MIDI track
    EXPECT_EQ (midi->params[33], 17920);
    EXPECT_EQ (midi->value, 0);
}

// Runs readKit and returns what it printed as one string, standard output first and the storage
// messages after it. The order between the two streams is lost, so expected texts must follow this
// arrangement. The reader's answer goes out through result because the return value is taken by
// the text.
std::string readKitCapturingAll (kit_t& dst, const kitStorage_v7_t& src, bool& result)
{
    // The name check of the drum machine prints straight to standard output.
    StorageOutputCapture capture;
    ::testing::internal::CaptureStdout();
    // Nothing may leave the function between CaptureStdout and GetCapturedStdout: gtest allows one
    // standard output capture at a time, and one left open would break the next call.
    result = Serializer::readKit (&dst, &src);
    return ::testing::internal::GetCapturedStdout() + capture.text();
}

// Kit fields follow the same rule as sound fields, a warning and a fallback, while the name has
// its own rule. A lower case letter silently gives "NEW KIT", sixteen characters give the same
// name with a message, and an empty name is kept.
TEST_F (FaltrumRecords, KitFieldsAreCheckedAndNamesReplaced)
{
    struct Case
    {
        const char* what;
        std::function<void (kitStorage_v7_t&)> set;
        // Holds the expectation itself instead of returning a number, since some cases compare
        // names and others compare integers.
        std::function<void (const kit_t&)> check;
        std::string output;
    };
    // Level 32512 is 127 * 256 and the fallback 25600 is 100 * 256, so 32513 is the first value
    // refused. For the two mute masks -1 is valid as well as being the fallback, which is why
    // their lower case uses -2.
    const Case cases[] = {
        { "valid", [] (auto&) {}, [] (const kit_t& k) { EXPECT_STREQ (k.name, "KIT A"); }, "" },
        { "lower case name", [] (auto& k) { FaltrumTest::setName (k.name, "Kit a"); },
          [] (const kit_t& k) { EXPECT_STREQ (k.name, "NEW KIT"); }, "" },
        { "16 characters", [] (auto& k) { FaltrumTest::setName (k.name, "ABCDEFGHIJKLMNOP"); },
          [] (const kit_t& k) { EXPECT_STREQ (k.name, "NEW KIT"); }, "String too long: ABCDEFGHIJKLMNOP\n" },
        { "empty name", [] (auto& k) { FaltrumTest::setName (k.name, ""); }, [] (const kit_t& k) { EXPECT_STREQ (k.name, ""); }, "" },
        { "level 32513", [] (auto& k) { k.trackLevel[2] = 32513; }, [] (const kit_t& k) { EXPECT_EQ (k.trackLevel[2], 25600); },
          "WARNING: 'src->trackLevel[i]' > max value 32512\n" },
        { "level -1", [] (auto& k) { k.trackLevel[0] = -1; }, [] (const kit_t& k) { EXPECT_EQ (k.trackLevel[0], 25600); },
          "WARNING: 'src->trackLevel[i]' < min value 0\n" },
        { "main mask -2", [] (auto& k) { k.track_mute_from_main_mask = -2; },
          [] (const kit_t& k) { EXPECT_EQ (k.track_mute_from_main_mask, -1); },
          "WARNING: 'src->track_mute_from_main_mask' < min value -1\n" },
        { "main mask 128", [] (auto& k) { k.track_mute_from_main_mask = 128; },
          [] (const kit_t& k) { EXPECT_EQ (k.track_mute_from_main_mask, -1); },
          "WARNING: 'src->track_mute_from_main_mask' > max value 127\n" },
        { "fx mask 64", [] (auto& k) { k.track_mute_from_fx_mask = 64; },
          [] (const kit_t& k) { EXPECT_EQ (k.track_mute_from_fx_mask, -1); }, "WARNING: 'src->track_mute_from_fx_mask' > max value 63\n" },
        { "voice steal 4", [] (auto& k) { k.voiceConfig.voiceSteal = 4; }, [] (const kit_t& k) { EXPECT_EQ (k.voiceConfig.voiceSteal, 0); },
          "WARNING: 'src->voiceSteal' > max value 3\n" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto src = zeroed<kitStorage_v7_t>();
        FaltrumTest::fillValidKit (*src);
        c.set (*src);
        auto dst = zeroed<kit_t>();
        bool result = false;
        // The call fills result while its text is being compared, so result may only be tested
        // after this statement.
        EXPECT_EQ (readKitCapturingAll (*dst, *src, result), c.output);
        EXPECT_TRUE (result);
        c.check (*dst);
    }
}

// Range tables written by the stored offsets of their fields: each field is stored as the record
// holds it, in a record that is otherwise valid, and read back from the decoded record.
enum class Stored
{
    s8,
    s16,
    u16,
};

// Tells whether a value can be stored in the given width at all. A signed byte with a range of 0
// to 127 has no storable value above its maximum: holds (Stored::s8, 128) is false, so that side
// of the range cannot be tried. For a range of 0 to 3 the value 4 does fit.
bool holds (Stored width, int value)
{
    switch (width)
    {
        case Stored::s8: return value >= INT8_MIN && value <= INT8_MAX;
        case Stored::s16: return value >= INT16_MIN && value <= INT16_MAX;
        case Stored::u16: return value >= 0 && value <= UINT16_MAX;
    }
    // An enum object can hold a value that matches none of the cases, and running off the end of a
    // function that returns bool would be undefined behaviour.
    return false;
}

// Writes a value at a byte offset, bypassing the field names, so that the offset itself is under
// test. There is no bounds check: the offset plus one or two bytes must lie inside the record.
void storeAt (void* record, std::size_t offset, Stored width, int value)
{
    auto* at = static_cast<std::uint8_t*> (record) + offset;
    if (width == Stored::s8)
        *at = static_cast<std::uint8_t> (value);
    else
    {
        // Going through the unsigned type keeps the bit pattern for signed and unsigned fields
        // alike: -1 becomes 0xFFFF, and 36001, too large for a signed 16-bit value, is kept whole.
        const auto v = static_cast<std::uint16_t> (value);
        // Copied byte by byte because the offset can be odd, as with the kit's mask at 2053;
        // writing through a 16-bit pointer there would be a misaligned access.
        std::memcpy (at, &v, sizeof v);
    }
}

template <typename S, typename D>
struct OffsetRow
{
    const char* path; // the field as the reader's warning names it
    // Counted in bytes from the start of the storage record S. The decoded record D is reached
    // only through read, so its layout may differ.
    std::size_t offset;
    Stored width;
    // Both limits are inclusive. The fallback is what a refused value decodes to and need not be a
    // limit: globalTempo allows 3600 to 36000 and falls back to 14400.
    int min, max, fallback;
    std::function<int (const D&)> read;
    std::function<void (S&)> prepare; // what else the field needs in the record, or nothing
};

// Builds a row for a field that depends on nothing else in the record. The width is given as s8,
// s16 or u16 and is completed to Stored::s8 and so on; the last argument is the member path in the
// decoded record. The final nullptr leaves prepare empty, which the row runner tests before
// calling it.
#define OFFSET_ROW(path, offset, width, min, max, fallback, field)                                             \
    {                                                                                                          \
        path, offset, Stored::width, min, max, fallback, [] (const auto& d) { return int (d.field); }, nullptr \
    }

// Runs a table of offset rows against one reader. The array is taken by reference so that its
// length is deduced, and fill and reader are plain function pointers, which lets the kit and the
// settings share this code. readAs performs one complete read of one stored value and hands back
// the decoded value and the text.
template <typename S, typename D, std::size_t N>
void expectOffsetRowsAtTheirBounds (const OffsetRow<S, D> (&rows)[N], void (*fill) (S&), bool (*reader) (D*, const S*))
{
    auto readAs = [&] (const OffsetRow<S, D>& r, int stored, std::string& output)
    {
        // Built anew for each stored value, so a refused value from one read cannot add a warning
        // to the next.
        auto src = zeroed<S>();
        fill (*src);
        if (r.prepare)
            r.prepare (*src);
        // The value goes in last. If fill or prepare ran after it, they could overwrite the very
        // byte being tested.
        storeAt (src.get(), r.offset, r.width, stored);
        auto dst = zeroed<D>();
        StorageOutputCapture capture;
        // EXPECT and not ASSERT, since a gtest ASSERT returns without a value and cannot be used
        // in a lambda that returns an int.
        EXPECT_TRUE (reader (dst.get(), src.get()));
        output = capture.text();
        return r.read (*dst);
    };
    tltest::expectRowsAtTheirBounds (rows, noLimit, readAs, [] (const OffsetRow<S, D>& r, int value) { return holds (r.width, value); });
}

// Every range row of the kit reader, read through the kit (the last track stands for all four).
TEST_F (FaltrumRecords, EveryKitRangeRowIsHeldAtBothEnds)
{
    // The voice block starts at 2032 with one byte for voiceSteal, followed by five bytes per
    // track. Thus lockedVoices of track 3 is at 2032 + 1 + 15 = 2048. Four tracks end the block
    // after 21 bytes, which puts the first mask at 2053. Inserting a field would shift the rows
    // after it.
    const OffsetRow<kitStorage_v7_t, kit_t> rows[] = {
        OFFSET_ROW ("trackLevel[i]", 20 + 2 * 3, s16, 0, 32512, 25600, trackLevel[3]),
        OFFSET_ROW ("voiceSteal", 2032, s8, 0, 3, 0, voiceConfig.voiceSteal),
        OFFSET_ROW ("voicePerTrack[i].lockedVoices", 2032 + 1 + 5 * 3, s8, 0, 8, 0, voiceConfig.voicePerTrack[3].lockedVoices),
        OFFSET_ROW ("voicePerTrack[i].unison", 2032 + 2 + 5 * 3, s8, 0, 7, 0, voiceConfig.voicePerTrack[3].unison),
        OFFSET_ROW ("voicePerTrack[i].unisonSpread", 2032 + 3 + 5 * 3, s8, 0, 127, 0, voiceConfig.voicePerTrack[3].unisonSpread),
        OFFSET_ROW ("voicePerTrack[i].layer", 2032 + 4 + 5 * 3, s8, 0, 15, 0, voiceConfig.voicePerTrack[3].layer),
        OFFSET_ROW ("voicePerTrack[i].voice_reuse", 2032 + 5 + 5 * 3, s8, 0, 1, 0, voiceConfig.voicePerTrack[3].voice_reuse),
        OFFSET_ROW ("track_mute_from_main_mask", 2053, s16, -1, 127, -1, track_mute_from_main_mask),
        OFFSET_ROW ("track_mute_from_fx_mask", 2055, s16, -1, 63, -1, track_mute_from_fx_mask),
    };
    expectOffsetRowsAtTheirBounds (rows, FaltrumTest::fillValidKit, Serializer::readKit);
}

// A kit survives refused parts: a sound, the effect block or a MIDI track of the wrong version is
// replaced by its default while its neighbours are still read. Only the version of the kit itself
// makes readKit return false.
TEST_F (FaltrumRecords, KitReplacesRefusedPartsWithDefaultsAndKeepsTheRest)
{
    auto src = zeroed<kitStorage_v7_t>();
    FaltrumTest::fillValidKit (*src);
    src->sounds[1].version = 3;
    src->fx.version = 0;
    src->midiTracks[2].version = 1;
    // Slot 72 must become parameter 75, as in the sound reader, and slot 200 must become 0.
    // Neither adds a line to the text expected below.
    src->macros.macros[5].entries[1].slot = 72;
    src->macros.macros[5].entries[2].slot = 200;

    auto dst = zeroed<kit_t>();
    bool result = false;
    // The messages show the reading order: sounds, then effects, then MIDI tracks. The MIDI track
    // message names readFxParams too, because the same function name is overloaded for both kinds
    // of block.
    EXPECT_EQ (readKitCapturingAll (*dst, *src, result), "ERROR! Serializer::readSound() Wrong version: 3\n"
                                                         "ERROR! Serializer::readFxParams() Wrong version: 0\n"
                                                         "ERROR! Serializer::readFxParams() Wrong version: 1\n");
    ASSERT_TRUE (result);

    auto defaultSound = zeroed<sound_t>();
    initSound (defaultSound.get());
    // The readSound test shows that a refused sound leaves its target untouched, so the defaults
    // have to be put in by the kit reader. Comparing the whole record also covers the name,
    // modulation and arpeggio fields.
    EXPECT_EQ (std::memcmp (&dst->sounds[1], defaultSound.get(), sizeof (sound_t)), 0);
    EXPECT_STREQ (dst->sounds[0].name, "SOUND 1");
    EXPECT_STREQ (dst->sounds[2].name, "SOUND 3");
    EXPECT_STREQ (dst->sounds[3].name, "SOUND 4");

    auto defaultFx = zeroed<fxParams_t>();
    initFxParams (defaultFx.get());
    EXPECT_EQ (std::memcmp (&dst->fxParams, defaultFx.get(), sizeof (fxParams_t)), 0);
    auto defaultMidi = zeroed<midiTrack_t>();
    initMidiTrack (defaultMidi.get());
    EXPECT_EQ (std::memcmp (&dst->midiTracks[2], defaultMidi.get(), sizeof (midiTrack_t)), 0);
    // The track after the refused one must still be decoded, so a failure in the middle of the
    // array may not end the loop.
    EXPECT_EQ (dst->midiTracks[3].value, 4);

    // 25600 - 768 = 24832 is inside the range and must arrive unchanged. The checks from here on
    // cover kit fields that are not part of the refused blocks.
    EXPECT_EQ (dst->trackLevel[3], 25600 - 3 * 256);
    EXPECT_EQ (dst->voiceConfig.voicePerTrack[3].unisonSpread, 35);
    EXPECT_EQ (dst->track_mute_from_fx_mask, 63);
    EXPECT_EQ (dst->macros.cc[7], 27);
    EXPECT_STREQ (dst->macros.macros[5].name, "MACRO5");
    EXPECT_EQ (dst->macros.macros[5].byte, 5);
    EXPECT_EQ (dst->macros.macros[5].entries[0].destination, soundSlotToParam[60]);
    EXPECT_EQ (dst->macros.macros[5].entries[1].destination, 75);
    EXPECT_EQ (dst->macros.macros[5].entries[1].depth, -512);
    EXPECT_EQ (dst->macros.macros[5].entries[2].destination, 0);

    // With the outer version wrong the whole kit is refused. The text holds just the kit's own
    // line, although the sound, effect and MIDI track versions spoiled above are still wrong, so
    // the kit version is checked before its parts.
    src->version = 6;
    StorageOutputCapture capture;
    EXPECT_FALSE (Serializer::readKit (dst.get(), src.get()));
    EXPECT_EQ (capture.text(), "ERROR! Serializer::readKit() Wrong version: 6\n");
}

// Effects and MIDI tracks each go through a slot table of their own, in two overloads of
// readFxParams that report errors under the same name.
TEST_F (FaltrumRecords, EffectAndMidiTrackBlocksMapTheirSlots)
{
    auto fxSrc = zeroed<fxSetupStorage_v1_t>();
    FaltrumTest::fillValidFx (*fxSrc);
    auto fx = zeroed<fxParams_t>();
    ASSERT_TRUE (Serializer::readFxParams (fx.get(), fxSrc.get()));
    // Two slots share parameter 0, and the value of the later one must win. The reader therefore
    // has to walk the slots in ascending order; going backwards would leave the value of slot 0
    // here.
    EXPECT_EQ (fx->params[0], 1008); // slot 8 lands on "None", after slot 0
    EXPECT_EQ (fx->params[17], 1001);
    EXPECT_EQ (fx->params[47], 1024);
    EXPECT_EQ (fx->params[41], 1026);
    EXPECT_EQ (fx->params[46], 1032);
    EXPECT_EQ (fx->params[48], 0); // no slot names it

    auto midiSrc = zeroed<midiTrackStorage_t>();
    FaltrumTest::fillValidMidiTrack (*midiSrc, 0);
    midiSrc->slots[7] = 3 << 8;  // LFO 1 destination (entry 4)
    // The MIDI table has 41 slots, 0 to 40, so 41 is the first one outside it. The sound table
    // does have a slot 41, so a lookup in the wrong table would give a nonzero destination instead
    // of 0.
    midiSrc->slots[8] = 41 << 8; // LFO 2 destination (entry 12), outside the MIDI table
    midiSrc->value = -5;
    auto midi = zeroed<midiTrack_t>();
    ASSERT_TRUE (Serializer::readFxParams (midi.get(), midiSrc.get()));
    EXPECT_EQ (midi->params[4], 2 * 256);
    EXPECT_EQ (midi->params[12], 0);
    EXPECT_EQ (midi->params[9], 2002);
    EXPECT_EQ (midi->params[40], 2040);
    EXPECT_EQ (midi->params[41], 0);
    EXPECT_EQ (midi->value, -5);
    // Slot 12 is inside the MIDI table and leads to parameter 14, so the entry that was just
    // refused takes 14 * 256 = 3584 on the next read.
    midiSrc->slots[8] = 12 << 8;
    ASSERT_TRUE (Serializer::readFxParams (midi.get(), midiSrc.get()));
    EXPECT_EQ (midi->params[12], 14 * 256);

    // Started only now, after the successful reads, so the text compared below consists of the two
    // version errors.
    StorageOutputCapture capture;
    fxSrc->version = 2;
    EXPECT_FALSE (Serializer::readFxParams (fx.get(), fxSrc.get()));
    midiSrc->version = 1;
    EXPECT_FALSE (Serializer::readFxParams (midi.get(), midiSrc.get()));
    EXPECT_EQ (capture.text(), "ERROR! Serializer::readFxParams() Wrong version: 2\nERROR! Serializer::readFxParams() Wrong version: 1\n");
}

// Reads the voice block on its own. Source and target have the same type, so one byte offset
// serves to spoil the source and to inspect the result.
TEST_F (FaltrumRecords, VoiceConfigurationBytesHaveTheirRanges)
{
    struct Case
    {
        // Offset 0 is voiceSteal; the others are the field position, 1 to 5, plus 5 for each
        // track. For example 3 + 5 * 3 = 18 is unisonSpread of track 3.
        int offset;
        std::int8_t stored;
        std::int8_t decoded;
        std::string line;
    };
    // The rows of 3 and 127 are the largest valid values and must pass silently. The stored 200 is
    // -56 in a signed byte, so it is reported as below 0 and not as above 127.
    const Case cases[] = {
        { 0, 4, 0, "WARNING: 'src->voiceSteal' > max value 3\n" },
        { 0, 3, 3, "" },
        { 1 + 5 * 2, 9, 0, "WARNING: 'src->voicePerTrack[i].lockedVoices' > max value 8\n" },
        { 2 + 5 * 1, 8, 0, "WARNING: 'src->voicePerTrack[i].unison' > max value 7\n" },
        { 3 + 5 * 3, (std::int8_t) 200, 0, "WARNING: 'src->voicePerTrack[i].unisonSpread' < min value 0\n" },
        { 3 + 5 * 3, 127, 127, "" },
        { 4 + 5 * 0, 16, 0, "WARNING: 'src->voicePerTrack[i].layer' > max value 15\n" },
        { 5 + 5 * 2, 2, 0, "WARNING: 'src->voicePerTrack[i].voice_reuse' > max value 1\n" },
    };
    for (const auto& c : cases)
    {
        kitVoiceConfigStorage_t src {};
        FaltrumTest::fillValidVoiceConfig (src);
        reinterpret_cast<std::int8_t*> (&src)[c.offset] = c.stored;
        kitVoiceConfigStorage_t dst {};
        StorageOutputCapture capture;
        ASSERT_TRUE (Serializer::readKitVoiceConfig (&dst, &src));
        EXPECT_EQ (capture.text(), c.line) << c.offset;
        EXPECT_EQ (reinterpret_cast<const std::int8_t*> (&dst)[c.offset], c.decoded) << c.offset;
    }
    // A null pointer on either side is refused, as in readSound.
    kitVoiceConfigStorage_t v {};
    EXPECT_FALSE (Serializer::readKitVoiceConfig (nullptr, &v));
    EXPECT_FALSE (Serializer::readKitVoiceConfig (&v, nullptr));
}

// Covers the settings whose fallback or handling is not the plain one; the ranges themselves are
// swept by the offset table further down.
TEST_F (FaltrumRecords, SettingsFieldsAreCheckedInTableOrder)
{
    struct Case
    {
        const char* what;
        std::function<void (projectSettingsStorage_v5_t&)> set;
        std::function<int (const projectSettings_t&)> get;
        int expected;
        std::string line;
    };
    using S = projectSettingsStorage_v5_t;
    using D = projectSettings_t;
    // The fallback of a MIDI channel is its own index, so midiChannel[5] returns to 5, while -1 is
    // valid and means off. trackSoloMask comes back as 0 without a warning although 0x0F is
    // stored, and trackMuteMask is taken unchecked. The main mute mask starts at 0 here, so -1 is
    // refused, although the kit accepts -1 for its field of the same name.
    const Case cases[] = {
        { "tempo 36001", [] (S& s) { s.globalTempo = 36001; }, [] (const D& d) { return d.globalTempo; }, 14400,
          "WARNING: 'src->globalTempo' > max value 36000\n" },
        { "tempo 3599", [] (S& s) { s.globalTempo = 3599; }, [] (const D& d) { return d.globalTempo; }, 14400,
          "WARNING: 'src->globalTempo' < min value 3600\n" },
        { "tempo 36000", [] (S& s) { s.globalTempo = 36000; }, [] (const D& d) { return d.globalTempo; }, 36000, "" },
        { "channel 16", [] (S& s) { s.midiChannel[5] = 16; }, [] (const D& d) { return d.midiChannel[5]; }, 5,
          "WARNING: 'src->midiChannel[i]' > max value 15\n" },
        { "channel off", [] (S& s) { s.midiChannel[5] = -1; }, [] (const D& d) { return d.midiChannel[5]; }, -1, "" },
        { "channel -2", [] (S& s) { s.midiChannel[5] = -2; }, [] (const D& d) { return d.midiChannel[5]; }, 5,
          "WARNING: 'src->midiChannel[i]' < min value -1\n" },
        { "last track, mode 0", [] (S& s) { s.lastSelectedTrack = 9; }, [] (const D& d) { return d.lastSelectedTrack; }, 4,
          "WARNING: 'src->lastSelectedTrack' > max value 7\n" },
        { "last track, mode 1",
          [] (S& s)
          {
              // The fallback of lastSelectedTrack depends on midiMode: 4 in mode 0 and 0 in mode
              // 1. An invalid track of 9 brings it out.
              s.lastSelectedTrack = 9;
              s.midiMode = 1;
          },
          [] (const D& d) { return d.lastSelectedTrack; }, 0, "WARNING: 'src->lastSelectedTrack' > max value 7\n" },
        { "last track, mode refused",
          [] (S& s)
          {
              // Here the mode is invalid as well. It falls back to 0, and the track then gets 4,
              // the fallback of mode 0. The two warnings also fix the order: midiMode is checked
              // before lastSelectedTrack.
              s.lastSelectedTrack = 9;
              s.midiMode = 2;
          },
          [] (const D& d) { return d.lastSelectedTrack; }, 4,
          "WARNING: 'src->midiMode' > max value 1\nWARNING: 'src->lastSelectedTrack' > max value 7\n" },
        { "master tune 5000", [] (S& s) { s.masterTune = 5000; }, [] (const D& d) { return d.masterTune; }, 4400,
          "WARNING: 'src->masterTune' > max value 4999\n" },
        { "master tune 3999", [] (S& s) { s.masterTune = 3999; }, [] (const D& d) { return d.masterTune; }, 4400,
          "WARNING: 'src->masterTune' < min value 4000\n" },
        { "master tune 4400", [] (S& s) { s.masterTune = 4400; }, [] (const D& d) { return d.masterTune; }, 4400, "" },
        { "mute mask", [] (S& s) { s.trackMuteMask = -3; }, [] (const D& d) { return d.trackMuteMask; }, -3, "" },
        { "solo mask, not taken", [] (S& s) { s.trackSoloMask = 0x0F; }, [] (const D& d) { return d.trackSoloMask; }, 0, "" },
        { "main mute mask -1", [] (S& s) { s.track_mute_from_main_mask = -1; }, [] (const D& d) { return d.track_mute_from_main_mask; }, 0,
          "WARNING: 'src->track_mute_from_main_mask' < min value 0\n" },
        { "octave -5", [] (S& s) { s.multiMapOctave = -5; }, [] (const D& d) { return d.multiMapOctave; }, 0,
          "WARNING: 'src->multiMapOctave' < min value -4\n" },
        { "click numerator 16", [] (S& s) { s.clickNumerator = 16; }, [] (const D& d) { return d.clickNumerator; }, 3,
          "WARNING: 'src->clickNumerator' > max value 15\n" },
        { "ext cc param -2", [] (S& s) { s.midiExtSettings[3].ccParams[9] = -2; },
          [] (const D& d) { return d.midiExtSettings[3].ccParams[9]; }, -1,
          "WARNING: 'src->midiExtSettings[i].ccParams[j]' < min value -1\n" },
        { "ext channel 16", [] (S& s) { s.midiExtSettings[0].channel = 16; }, [] (const D& d) { return d.midiExtSettings[0].channel; }, 15,
          "WARNING: 'src->midiExtSettings[i].channel' > max value 15\n" },
        { "modulation track 8", [] (S& s) { s.modulation[1].tracks[2] = 8; }, [] (const D& d) { return d.modulation[1].tracks[2]; }, 0,
          "WARNING: 'src->tracks[i]' > max value 7\n" },
        { "modulation slot 72",
          [] (S& s) {
              // Depth, then slot. The getter packs both results into one int as destination *
              // 100000 + depth, here 7500000 - 512 = 7499488. A 16-bit depth stays well below
              // 100000, so two different pairs cannot give the same number.
              s.modulation[0].entries[3] = { -512, 72 };
          },
          [] (const D& d) { return d.modulation[0].entries[3].destination * 100000 + d.modulation[0].entries[3].depth; }, 75 * 100000 - 512,
          "" },
        { "modulation slot 77",
          [] (S& s) {
              // 77 is the first slot past the sound table, so the destination becomes 0 with no
              // warning, as in the sound's modulation.
              s.modulation[1].entries[0] = { 3, 77 };
          },
          [] (const D& d) { return d.modulation[1].entries[0].destination; }, 0, "" },
        { "kb output 3", [] (S& s) { s.midiExtKbOutputConf = 3; }, [] (const D& d) { return d.midiExtKbOutputConf; }, 1,
          "WARNING: 'src->midiExtKbOutputConf' > max value 2\n" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto src = zeroed<S>();
        FaltrumTest::fillValidSettings (*src);
        c.set (*src);
        auto dst = zeroed<D>();
        StorageOutputCapture capture;
        ASSERT_TRUE (Serializer::readSettings (dst.get(), src.get()));
        EXPECT_EQ (capture.text(), c.line);
        EXPECT_EQ (c.get (*dst), c.expected);
    }

    // Versions on both sides of 5 are refused, so the reader needs an exact match; a newer record
    // is not read as if it were version 5.
    for (std::uint32_t version : { 4u, 6u })
    {
        auto src = zeroed<S>();
        FaltrumTest::fillValidSettings (*src);
        src->version = version;
        auto dst = zeroed<D>();
        StorageOutputCapture capture;
        EXPECT_FALSE (Serializer::readSettings (dst.get(), src.get()));
        EXPECT_EQ (capture.text(), "ERROR! Serializer::readSettings() Wrong version: " + std::to_string (version) + "\n");
    }
}

// Every range row of the settings reader at its stored offset. The last element of each array, the
// last multi-map entry, external MIDI settings and modulation block stand for all of them.
TEST_F (FaltrumRecords, EverySettingsRangeRowIsHeldAtBothEnds)
{
    using S = projectSettingsStorage_v5_t;
    // An entry takes 11 bytes: first, rangeLen, function and 8 parameter bytes. A map of 128
    // entries takes 1408, so this entry is at 69 + 9856 + 1397 = 11322. Its 11 bytes end at 11333,
    // exactly where multiMapSlot is expected.
    constexpr std::size_t entry = 69 + 1408 * 7 + 11 * 127; // multi-map entry [7][127]
    // One block is 39 bytes: channel, octave, 16 controller parameters, 16 controller values and 5
    // output settings. The last block starts at 11338 + 273 = 11611 and ends at 11650, the offset
    // of pitchModTarget.
    constexpr std::size_t ext = 11338 + 39 * 7;             // external MIDI settings [7]
    // A parameter byte of the multi-map entry, stored with the function that tests it.
#define FUNCTION_ROW(fn, group, param, byte, min, max, fallback)                                   \
    {                                                                                              \
        "multiMapEntries[id][i]." #group "." #param, entry + byte, Stored::s8, min, max, fallback, \
            [] (const auto& d) { return int (d.multiMapEntries[7][127].group.param); },            \
            [] (S& s) { s.multiMapEntries[7][127].function = fn; }                                 \
    }
    // FUNCTION_ROW counts its byte from the start of the entry, with parameters beginning at 3.
    // The groups share these bytes: byte 4 is patternIncrement for function 1 but note for
    // functions 2 and 3, so the function must be set before the byte is tested. lastSelectedTrack
    // appears twice because its fallback changes with midiMode. In the tracks row, 16 skips the
    // first modulation block and 12 the entries of the second.
    const OffsetRow<S, projectSettings_t> rows[] = {
        OFFSET_ROW ("globalTempo", 4, u16, 3600, 36000, 14400, globalTempo),
        OFFSET_ROW ("patternTempoEnabled", 6, s8, 0, 1, 1, patternTempoEnabled),
        OFFSET_ROW ("activeTrack", 7, s8, 0, 7, 0, activeTrack),
        OFFSET_ROW ("activeParamPage", 8, s8, 0, 10, 0, activeParamPage),
        OFFSET_ROW ("activeScalePage", 9, s8, 0, 3, 0, activeScalePage),
        OFFSET_ROW ("activeBank", 10, s8, 0, 7, 0, activeBank),
        OFFSET_ROW ("activePattern", 11, s8, 0, 127, 0, activePattern),
        OFFSET_ROW ("midiTurboSpeed", 16, s8, 0, 11, 0, midiTurboSpeed),
        OFFSET_ROW ("gridMode", 17, s8, 0, 1, 0, gridMode),
        OFFSET_ROW ("clickEnabled", 18, s8, 0, 1, 0, clickEnabled),
        OFFSET_ROW ("clickNumerator", 19, s8, 0, 15, 3, clickNumerator),
        OFFSET_ROW ("clickDenominator", 20, s8, 0, 4, 2, clickDenominator),
        OFFSET_ROW ("clickPreroll", 21, s8, 0, 16, 0, clickPreroll),
        OFFSET_ROW ("clickVolume", 22, s8, 0, 127, 64, clickVolume),
        OFFSET_ROW ("clickTonalEnabled", 23, s8, 0, 1, 0, clickTonalEnabled),
        OFFSET_ROW ("clickPitch", 24, s8, 0, 127, 64, clickPitch),
        OFFSET_ROW ("midiFxChannel", 25, s8, -1, 15, 8, midiFxChannel),
        OFFSET_ROW ("midiAutoChannel", 26, s8, -1, 15, 9, midiAutoChannel),
        OFFSET_ROW ("midiChannel[i]", 27 + 7, s8, -1, 15, 7, midiChannel[7]),
        OFFSET_ROW ("midiProgramChangeRxChannel", 35, s8, -1, 15, -1, midiProgramChangeRxChannel),
        OFFSET_ROW ("midiProgramChangeTxChannel", 36, s8, -1, 15, -1, midiProgramChangeTxChannel),
        OFFSET_ROW ("midiChannel_MultiMap", 37, s8, -1, 15, -1, midiChannel_MultiMap),
        OFFSET_ROW ("midiOutPortCfg", 38, s8, 0, 2, 0, midiOutPortCfg),
        OFFSET_ROW ("midiThruPortCfg", 39, s8, 0, 2, 0, midiThruPortCfg),
        OFFSET_ROW ("midiInputFilter", 40, s8, 0, 3, 3, midiInputFilter),
        OFFSET_ROW ("midiOutputFilter", 41, s8, 0, 3, 1, midiOutputFilter),
        OFFSET_ROW ("midiEncoderOutputType", 42, s8, 0, 1, 0, midiEncoderOutputType),
        OFFSET_ROW ("midiSyncIn", 43, s8, 0, 1, 1, midiSyncIn),
        OFFSET_ROW ("midiSyncOut", 44, s8, 0, 1, 0, midiSyncOut),
        OFFSET_ROW ("midiTransportIn", 45, s8, 0, 1, 1, midiTransportIn),
        OFFSET_ROW ("midiTransportOut", 46, s8, 0, 1, 0, midiTransportOut),
        OFFSET_ROW ("midiProgramChangeIn", 47, s8, 0, 1, 0, midiProgramChangeIn),
        OFFSET_ROW ("midiProgramChangeOut", 48, s8, 0, 1, 0, midiProgramChangeOut),
        OFFSET_ROW ("midiNoteInputEnabled", 49, s8, 0, 1, 1, midiNoteInputEnabled),
        OFFSET_ROW ("midiParamInputEnabled", 50, s8, 0, 1, 1, midiParamInputEnabled),
        OFFSET_ROW ("midiNoteOutputConf", 53, s8, 0, 2, 1, midiNoteOutputConf),
        OFFSET_ROW ("midiEncoderOutputConf", 55, s8, 0, 2, 1, midiEncoderOutputConf),
        OFFSET_ROW ("midiMuteOutputConf", 56, s8, 0, 2, 1, midiMuteOutputConf),
        OFFSET_ROW ("midiAnalogOutputConf", 57, s8, 0, 2, 1, midiAnalogOutputConf),
        OFFSET_ROW ("midiOutputToTrkChannel", 58, s8, 0, 1, 0, midiOutputToTrkChannel),
        OFFSET_ROW ("midiMode", 59, s8, 0, 1, 0, midiMode),
        OFFSET_ROW ("lastSelectedTrack", 60, s8, 0, 7, 4, lastSelectedTrack),
        { "lastSelectedTrack", 60, Stored::s8, 0, 7, 0, [] (const auto& d) { return int (d.lastSelectedTrack); },
          [] (S& s) { s.midiMode = 1; } },
        OFFSET_ROW ("quantizedLiveRecord", 62, s8, 0, 1, 0, quantizedLiveRecord),
        OFFSET_ROW ("internal_output_mode", 63, s8, 0, 2, 1, internal_output_mode),
        OFFSET_ROW ("track_mute_from_main_mask", 64, s16, 0, 127, 0, track_mute_from_main_mask),
        OFFSET_ROW ("track_mute_from_fx_mask", 66, s16, 0, 63, 0, track_mute_from_fx_mask),
        OFFSET_ROW ("usb_to_main_volume", 68, s8, 0, 3, 0, usb_to_main_volume),
        OFFSET_ROW ("multiMapEntries[id][i].rangeLen", entry + 1, s8, 0, 127, 0, multiMapEntries[7][127].rangeLen),
        OFFSET_ROW ("multiMapEntries[id][i].function", entry + 2, s8, 0, 3, 0, multiMapEntries[7][127].function),
        FUNCTION_ROW (1, patternStartParams, pattern, 3, -1, 127, -1),
        FUNCTION_ROW (1, patternStartParams, patternIncrement, 4, -16, 16, 0),
        FUNCTION_ROW (2, noteTrigIntParams, track, 3, -1, 7, -1),
        FUNCTION_ROW (2, noteTrigIntParams, note, 4, 0, 127, 64),
        FUNCTION_ROW (2, noteTrigIntParams, noteIncrement, 5, -12, 12, 1),
        FUNCTION_ROW (2, noteTrigIntParams, soundSlot, 6, -1, 127, -1),
        FUNCTION_ROW (2, noteTrigIntParams, soundSlotIncrementNote, 7, -32, 32, 0),
        FUNCTION_ROW (2, noteTrigIntParams, fixedVelocity, 8, 0, 127, 0),
        FUNCTION_ROW (2, noteTrigIntParams, soundSlotIncrementVel, 9, -32, 32, 0),
        FUNCTION_ROW (3, noteTrigExtParams, channel, 3, -1, 15, -1),
        FUNCTION_ROW (3, noteTrigExtParams, note, 4, 0, 127, 64),
        FUNCTION_ROW (3, noteTrigExtParams, noteIncrement, 5, -12, 12, 1),
        FUNCTION_ROW (3, noteTrigExtParams, fixedVelocity, 6, 0, 127, 0),
        OFFSET_ROW ("multiMapSlot", 11333, s8, 0, 7, 0, multiMapSlot),
        OFFSET_ROW ("multiMapOctave", 11334, s8, -4, 4, 0, multiMapOctave),
        OFFSET_ROW ("multiMapEnabled", 11335, s8, 0, 1, 0, multiMapEnabled),
        OFFSET_ROW ("midiExtEnabled", 11336, s8, 0, 1, 0, midiExtEnabled),
        OFFSET_ROW ("midiExtSlot", 11337, s8, 0, 7, 0, midiExtSlot),
        OFFSET_ROW ("midiExtSettings[i].channel", ext, s8, -1, 15, 15, midiExtSettings[7].channel),
        OFFSET_ROW ("midiExtSettings[i].octave", ext + 1, s8, 0, 8, 4, midiExtSettings[7].octave),
        OFFSET_ROW ("midiExtSettings[i].ccParams[j]", ext + 2 + 15, s8, -1, 127, -1, midiExtSettings[7].ccParams[15]),
        OFFSET_ROW ("midiExtSettings[i].ccValues[j]", ext + 18 + 15, s8, 0, 127, 0, midiExtSettings[7].ccValues[15]),
        OFFSET_ROW ("midiExtSettings[i].keyboardOutputConf", ext + 34, s8, 0, 2, 2, midiExtSettings[7].keyboardOutputConf),
        OFFSET_ROW ("midiExtSettings[i].userKnobsOutputConf", ext + 35, s8, 0, 2, 2, midiExtSettings[7].userKnobsOutputConf),
        OFFSET_ROW ("midiExtSettings[i].dataKnobsOutputConf", ext + 36, s8, 0, 2, 0, midiExtSettings[7].dataKnobsOutputConf),
        OFFSET_ROW ("midiExtSettings[i].mwpbOutputConf", ext + 37, s8, 0, 2, 2, midiExtSettings[7].mwpbOutputConf),
        OFFSET_ROW ("midiExtSettings[i].transportOutputConf", ext + 38, s8, 0, 2, 0, midiExtSettings[7].transportOutputConf),
        OFFSET_ROW ("pitchModTarget", 11650, s8, 0, 1, 0, pitchModTarget),
        OFFSET_ROW ("tracks[i]", 11651 + 16 + 12 + 3, s8, 0, 7, 0, modulation[1].tracks[3]),
        OFFSET_ROW ("midiExtKbOutputConf", 11683, s8, 0, 2, 1, midiExtKbOutputConf),
        OFFSET_ROW ("masterTune", 11684, s16, 4000, 4999, 4400, masterTune),
        OFFSET_ROW ("stepRecordMode", 11686, s8, 0, 1, 0, stepRecordMode),
    };
#undef FUNCTION_ROW
    expectOffsetRowsAtTheirBounds (rows, FaltrumTest::fillValidSettings, Serializer::readSettings);
}
#undef OFFSET_ROW

// Shows that function decides how the parameter bytes of an entry are checked, and that bytes the
// function does not use are cleared instead of copied.
TEST_F (FaltrumRecords, MultiMapEntriesAreCheckedAsTheirFunctionSays)
{
    auto src = zeroed<projectSettingsStorage_v5_t>();
    FaltrumTest::fillValidSettings (*src);
    // Fills an entry through its raw bytes, with no regard to the function. The list may hold at
    // most 8 values, since nothing limits the index, and values above 127 wrap: the 128 given
    // below is stored as -128.
    auto set = [] (multiMapStorageEntry_t& e, std::uint8_t first, std::int8_t function, std::initializer_list<int> params)
    {
        e.first = first;
        e.rangeLen = 12;
        e.function = function;
        int i = 0;
        for (int p : params)
            e.params[i++] = (std::int8_t) p;
    };
    // Function 5 is above the maximum of 3 and falls back to 0. The eight nonzero parameters then
    // belong to no function and are all expected to be 0.
    set (src->multiMapEntries[0][0], 0x81, 5, { 1, 2, 3, 4, 5, 6, 7, 8 });
    set (src->multiMapEntries[1][2], 1, 2, { 3, 60, 13, 10, 0, 100, -33, 99 });
    // Set before entry [3][5] although it lies after it in storage, so the order of the warnings
    // cannot come from the order of these calls.
    set (src->multiMapEntries[7][127], 2, 1, { -2, 17, 5, 5, 5, 5, 5, 5 });
    set (src->multiMapEntries[3][5], 3, 3, { 16, 128, -12, 127, 9, 9, 9, 9 });

    auto dst = zeroed<projectSettings_t>();
    StorageOutputCapture capture;
    ASSERT_TRUE (Serializer::readSettings (dst.get(), src.get()));
    // The warnings follow storage order, map by map: [0][0], [1][2], [3][5], then [7][127]. Within
    // an entry they follow the order of the parameter bytes.
    EXPECT_EQ (capture.text(), "WARNING: 'src->multiMapEntries[id][i].function' > max value 3\n"
                               "WARNING: 'src->multiMapEntries[id][i].noteTrigIntParams.noteIncrement' > max value 12\n"
                               "WARNING: 'src->multiMapEntries[id][i].noteTrigIntParams.soundSlotIncrementVel' < min value -32\n"
                               "WARNING: 'src->multiMapEntries[id][i].noteTrigExtParams.channel' > max value 15\n"
                               "WARNING: 'src->multiMapEntries[id][i].noteTrigExtParams.note' < min value 0\n"
                               "WARNING: 'src->multiMapEntries[id][i].patternStartParams.pattern' < min value -1\n"
                               "WARNING: 'src->multiMapEntries[id][i].patternStartParams.patternIncrement' > max value 16\n");

    const auto& none = dst->multiMapEntries[0][0];
    // The first byte has no range check; 0x81 has its top bit set and must arrive unchanged.
    EXPECT_EQ (none.first, 0x81);
    EXPECT_EQ (none.function, 0);
    for (auto p : none.params)
        EXPECT_EQ (p, 0);

    const auto& internal = dst->multiMapEntries[1][2].noteTrigIntParams;
    EXPECT_EQ (internal.track, 3);
    EXPECT_EQ (internal.note, 60);
    // The stored 13 is above 12 and is replaced by 1, not lowered to 12. The note of 60 and the
    // sound slot of 10 on either side keep their values, so a refused parameter does not spoil the
    // rest of the entry.
    EXPECT_EQ (internal.noteIncrement, 1);
    EXPECT_EQ (internal.soundSlot, 10);
    EXPECT_EQ (internal.fixedVelocity, 100);
    EXPECT_EQ (internal.soundSlotIncrementVel, 0);
    EXPECT_EQ (dst->multiMapEntries[1][2].params[7], 0); // not a parameter of this function

    const auto& external = dst->multiMapEntries[3][5];
    // 16 is just above the top channel and gives -1, while the -128 stored for the note gives 64.
    // The increment of -12 and the velocity of 127 sit exactly on their limits and are kept.
    EXPECT_EQ (external.noteTrigExtParams.channel, -1);
    EXPECT_EQ (external.noteTrigExtParams.note, 64);
    EXPECT_EQ (external.noteTrigExtParams.noteIncrement, -12);
    EXPECT_EQ (external.noteTrigExtParams.fixedVelocity, 127);
    // Function 3 uses four parameter bytes, so params[4] is the first one cleared; a 9 was stored
    // there.
    EXPECT_EQ (external.params[4], 0);

    const auto& pattern = dst->multiMapEntries[7][127];
    EXPECT_EQ (pattern.patternStartParams.pattern, -1);
    EXPECT_EQ (pattern.patternStartParams.patternIncrement, 0);
    // Function 1 uses only two bytes, so the clearing starts at params[2]. The range length of 12
    // below is independent of the function and is kept.
    EXPECT_EQ (pattern.params[2], 0);
    EXPECT_EQ (pattern.rangeLen, 12);
}

} // namespace
