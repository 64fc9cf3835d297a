/*
 * Checks how storage records of sounds, effects and kits become their in-memory form, and how
 * performance and scene entries are converted in both directions. The common thread is the pairs
 * of tables between storage words and slots: they reorder parameter words and translate the
 * destinations of LFOs, modulation and assignments, with slot 0 as the result for a destination
 * that has no mapping. The tables are tested first, and the numbers in the later tests follow from
 * them. Tests of bad fields edit a valid record and compare the whole of stdout with the expected
 * text.
 */
#include "KorrimTestBytes.h"

#include "korrim_storage/KorrimParamDescriptors.h"
#include "korrim_storage/KorrimSerializer.h"

#include <gtest/gtest.h>

#include <vector>

#include <string>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using KorrimTest::zeroed;

namespace
{

// Builds a sound that reads without a warning. The two setup values are the same ones the reader
// falls back to for a bad byte, 1 and 3. All parameter words are zero, which includes word 10, so
// this sound counts as having no sample.
Korrim::soundStorage_v3_t validSound()
{
    auto s = zeroed<Korrim::soundStorage_v3_t>();
    s.magic = Korrim::soundMagic;
    s.version = 3;
    s.trailer = Korrim::soundTrailer;
    s.setupParameters.velocityVolMode = 1;
    s.setupParameters.chromaticEnabledMask = 3;
    return s;
}

// Builds a kit whose parts all read silently. The effect record needs no setup, since its accepted
// version is 0 and zeroed memory already holds that. Callers break single fields of the result.
Korrim::kitStorage_v5_t validKit()
{
    auto k = zeroed<Korrim::kitStorage_v5_t>();
    k.version = 5;
    std::memcpy (k.name, "MY KIT", 7);
    for (auto& level : k.trackLevel)
        level = 25600;
    for (auto& s : k.sounds)
        s = validSound();
    // Only the low byte counts and it is signed, so 0xFF reads as -1.
    k.activeScene = 0xFFFF;
    k.quickPerfSelection = 1;
    return k;
}

// Reads one sound and returns what was printed, leaving the result in dst. It clears dst itself,
// so callers may pass an uninitialised one. The source is taken by value, and a refused read is
// reported as a test failure here.
std::string readSoundOutput (Korrim::soundStorage_v3_t src, Korrim::soundParams_t& dst)
{
    dst = zeroed<Korrim::soundParams_t>();
    CaptureStdout();
    EXPECT_TRUE (Korrim::Serializer::readSound (&dst, &src));
    return GetCapturedStdout();
}

// Going from word to slot and back must give the same word, for example word 23 to slot 25 to word
// 23. This also proves that no two words share a slot, since one of them would then come back as
// the other.
TEST (KorrimSerializer, SlotTablesInvertEachOther)
{
    for (std::size_t w = 0; w < Korrim::soundStorageToSlot.size(); ++w)
        EXPECT_EQ (Korrim::soundSlotToStorage[Korrim::soundStorageToSlot[w]], w);
    for (std::size_t w = 0; w < Korrim::fxStorageToSlot.size(); ++w)
        EXPECT_EQ (Korrim::fxSlotToStorage[Korrim::fxStorageToSlot[w]], w);
}

// The inverse test would still pass if both tables were changed together, so the exact order is
// pinned here against literal lists. Stored records depend on it: a changed entry would send
// existing data to a different slot.
TEST (KorrimSerializer, SlotTablesHoldTheRecordsWordOrder)
{
    // Sound record: machine words 0 to 7 and sample words 8 to 15 in slot order, then filter, amp,
    // LFO and the word of slot 0.
    const std::vector<int> soundSlots { 9,  10, 11, 12, 13, 14, 15, 16,      // machine
                                        17, 18, 19, 20, 21, 22, 23, 24,      // sample
                                        26, 28, 27, 29, 30, 31, 32, 25,      // filter
                                        33, 34, 35, 36, 40, 41, 38, 37, 39,  // amp
                                        5,  1,  6,  4,  2,  7,  3,  8,  0 }; // LFO, no parameter
    EXPECT_EQ (std::vector<int> (Korrim::soundStorageToSlot.begin(), Korrim::soundStorageToSlot.end()), soundSlots);
    const std::vector<int> soundWords { 41, 34, 37, 39, 36, 33, 35, 38, 40, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                        12, 13, 14, 15, 23, 16, 18, 17, 19, 20, 21, 22, 24, 25, 26, 27, 31, 30, 32, 28, 29 };
    // The index is the slot and the value its storage word: slot 0 holds 41, the last word, and
    // slot 9 holds word 0.
    EXPECT_EQ (std::vector<int> (Korrim::soundSlotToStorage.begin(), Korrim::soundSlotToStorage.end()), soundWords);

    // Effect record: words 0 to 28 to slots 9 to 37, then the LFO and slot 0.
    std::vector<int> fxSlots;
    // Here the mapping is a plain offset of 9, so word 21 goes to slot 30. The nine words after it
    // follow the same slot order as the end of the sound table.
    for (int w = 0; w <= 28; ++w)
        fxSlots.push_back (9 + w);
    for (int slot : { 5, 1, 6, 4, 2, 7, 3, 8, 0 })
        fxSlots.push_back (slot);
    EXPECT_EQ (std::vector<int> (Korrim::fxStorageToSlot.begin(), Korrim::fxStorageToSlot.end()), fxSlots);
}

// Gives each word a value that tells where it came from, so a misplaced word can be identified
// from the number found in its slot.
TEST (KorrimSerializer, ReadSoundReordersWordsAndCopiesTheSetup)
{
    auto src = validSound();
    src.tags = 0x00010002;
    std::memcpy (src.name, "KICK", 5);
    // Fills all 48 words, while the slot table has entries for 0 to 41 only.
    for (int w = 0; w < 48; ++w)
        src.params[w] = static_cast<std::uint16_t> (1000 + w);
    // The destination sits in the high byte as a storage word number. 0x25 is 37, which the table
    // maps to slot 2, so the value read back is 0x0200.
    src.params[36] = 0x2500; // LFO destination: storage word 37, the LFO waveform (slot 2)
    src.params[10] = 1;      // Sample Slot set: the sample record is taken
    src.setupParameters = { 13, 0, 2, 1, 3 };
    src.sampleFile = { { 7, 0x12345678, 48000, 9 } };
    // Each pair is a signed depth and a storage word. The depth moves to the high byte, so 16
    // becomes 4096 and -128 becomes -32768; word 5 becomes slot 14. A destination outside the
    // table gives slot 0 but keeps its depth and prints nothing.
    src.velocityMod[0] = { 16, 5 };
    src.velocityMod[1] = { -128, 42 };
    src.velocityMod[2] = { 1, 0x80 };
    src.aftertouchMod[3] = { -1, 20 };

    Korrim::soundParams_t dst;
    EXPECT_EQ (readSoundOutput (src, dst), "");
    EXPECT_EQ (+dst.tags, 0x00010002u);
    EXPECT_STREQ (dst.name, "KICK");
    EXPECT_EQ (+dst.params[9], 1000);  // storage 0
    EXPECT_EQ (+dst.params[19], 1);    // storage 10, Sample Slot
    EXPECT_EQ (+dst.params[26], 1016); // storage 16, filter attack
    EXPECT_EQ (+dst.params[25], 1023); // storage 23, filter envelope depth
    EXPECT_EQ (+dst.params[39], 1032); // storage 32, accent
    EXPECT_EQ (+dst.params[5], 1033);  // storage 33, LFO speed
    EXPECT_EQ (+dst.params[8], 1040);  // storage 40, LFO depth
    EXPECT_EQ (+dst.params[0], 1041);  // storage 41
    EXPECT_EQ (+dst.params[4], 0x0200);
    EXPECT_EQ (+dst.machineType, 13);
    EXPECT_EQ (+dst.velocityVolMode, 0);
    EXPECT_EQ (+dst.chromaticEnableMask, 2);
    EXPECT_EQ (+dst.legacyFxSend, 1);
    EXPECT_EQ (+dst.envResetMask, 3);
    EXPECT_EQ (+dst.sampleFile.words[1], 0x12345678u);
    EXPECT_EQ (+dst.sampleFile.words[3], 9u);

    EXPECT_EQ (+dst.velocityMod[0].depth, 16 << 8);
    EXPECT_EQ (+dst.velocityMod[0].destination, 14);
    EXPECT_EQ (+dst.velocityMod[1].depth, -32768);
    EXPECT_EQ (+dst.velocityMod[1].destination, 0); // 42 is outside the table
    EXPECT_EQ (+dst.velocityMod[2].destination, 0); // 0x80 is negative
    EXPECT_EQ (+dst.aftertouchMod[3].depth, -256);
    EXPECT_EQ (+dst.aftertouchMod[3].destination, 30);
}

// Replacement is by default and not by nearest bound. A legacyFxSend of 2 becomes 0 although 1 is
// the maximum, and a chromaticEnabledMask of -1 becomes 3 although 0 is the minimum. A machineType
// of -1 is legal and is kept; 48 and -2 both become 0.
TEST (KorrimSerializer, ReadSoundClampsSetupBytes)
{
    struct Case
    {
        // The initialisers below follow the member order machineType, velocityVolMode,
        // chromaticEnabledMask, legacyFxSend, envResetMask, which is also the order of the
        // warnings.
        Korrim::soundSetupParameters_t setup;
        const char* output;
        int machineType, volMode, chromatic, legacy, envReset;
    };
    const Case cases[] = {
        { { -1, 1, 3, 0, 0 }, "", -1, 1, 3, 0, 0 },
        { { 0x30, 1, 3, 0, 0 }, "WARNING: 'src->setupParameters.machineType' > max value 47\n", 0, 1, 3, 0, 0 },
        { { -2, 1, 3, 0, 0 }, "WARNING: 'src->setupParameters.machineType' < min value -1\n", 0, 1, 3, 0, 0 },
        { { 0, 2, 4, 2, 4 },
          "WARNING: 'src->setupParameters.velocityVolMode' > max value 1\n"
          "WARNING: 'src->setupParameters.chromaticEnabledMask' > max value 3\n"
          "WARNING: 'src->setupParameters.legacyFxSend' > max value 1\n"
          "WARNING: 'src->setupParameters.envResetMask' > max value 3\n",
          0,
          1,
          3,
          0,
          0 },
        { { 0, -1, -1, -1, -1 },
          "WARNING: 'src->setupParameters.velocityVolMode' < min value 0\n"
          "WARNING: 'src->setupParameters.chromaticEnabledMask' < min value 0\n"
          "WARNING: 'src->setupParameters.legacyFxSend' < min value 0\n"
          "WARNING: 'src->setupParameters.envResetMask' < min value 0\n",
          0,
          1,
          3,
          0,
          0 },
    };
    for (const auto& c : cases)
    {
        auto src = validSound();
        src.setupParameters = c.setup;
        Korrim::soundParams_t dst;
        EXPECT_EQ (readSoundOutput (src, dst), c.output);
        EXPECT_EQ (+dst.machineType, c.machineType);
        EXPECT_EQ (+dst.velocityVolMode, c.volMode);
        EXPECT_EQ (+dst.chromaticEnableMask, c.chromatic);
        EXPECT_EQ (+dst.legacyFxSend, c.legacy);
        EXPECT_EQ (+dst.envResetMask, c.envReset);
    }
}

// Word 10 of the valid sound is zero, so the sample record in the source is ignored even though it
// is filled. The result is the mark for no sample: 0xFFFFFFFF followed by three zeros.
TEST (KorrimSerializer, ReadSoundWithoutSampleSlotHasNoSample)
{
    auto src = validSound();
    src.sampleFile = { { 1, 2, 3, 4 } };
    Korrim::soundParams_t dst;
    readSoundOutput (src, dst);
    EXPECT_EQ (+dst.sampleFile.words[0], 0xFFFFFFFFu);
    EXPECT_EQ (+dst.sampleFile.words[1], 0u);
    EXPECT_EQ (+dst.sampleFile.words[2], 0u);
    EXPECT_EQ (+dst.sampleFile.words[3], 0u);
}

TEST (KorrimSerializer, ReadersRefuseWrongVersionsAndNullPointers)
{
    auto sound = validSound();
    sound.version = 2;
    auto soundDst = zeroed<Korrim::soundParams_t>();
    // A marker that must survive, showing that a refused sound leaves this part of the destination
    // untouched.
    soundDst.tags = 77;
    CaptureStdout();
    EXPECT_FALSE (Korrim::Serializer::readSound (&soundDst, &sound));
    EXPECT_EQ (GetCapturedStdout(), "ERROR! Serializer::readSound() Wrong version: 2\n");
    EXPECT_EQ (+soundDst.tags, 77u);

    auto fx = zeroed<Korrim::fxSetupStorage_v0_t>();
    fx.version = 1;
    auto fxDst = zeroed<Korrim::fxParams_t>();
    CaptureStdout();
    EXPECT_FALSE (Korrim::Serializer::readFxParams (&fxDst, &fx));
    EXPECT_EQ (GetCapturedStdout(), "ERROR! Serializer::readFxParams() Wrong version: 1\n");

    auto kit = validKit();
    kit.version = 4;
    auto kitDst = std::make_unique<Korrim::kitParams_t>();
    CaptureStdout();
    EXPECT_FALSE (Korrim::Serializer::readKit (kitDst.get(), &kit));
    EXPECT_EQ (GetCapturedStdout(), "ERROR! Serializer::readKit() Wrong version: 4\n");

    // Each call has one null pointer, and each must return false. This includes the helper for
    // modulation entries, which is called directly here.
    EXPECT_FALSE (Korrim::Serializer::readSound (nullptr, &sound));
    EXPECT_FALSE (Korrim::Serializer::readSound (&soundDst, nullptr));
    EXPECT_FALSE (Korrim::Serializer::readFxParams (nullptr, &fx));
    EXPECT_FALSE (Korrim::Serializer::readKit (kitDst.get(), nullptr));
    EXPECT_FALSE (Korrim::Serializer::readModulationEntries (nullptr, sound.velocityMod));
}

TEST (KorrimSerializer, ReadFxParamsReordersIntoEffectSlots)
{
    auto src = zeroed<Korrim::fxSetupStorage_v0_t>();
    for (int w = 0; w < 48; ++w)
        src.params[w] = static_cast<std::uint16_t> (2000 + w);
    // Word 21 lies at offset 9 in the effect table, so the expected value in slot 4 is 30 in the
    // high byte. The sound table would give slot 28 or another one for nearby words, which is why
    // the effect table has to be used.
    src.params[32] = 21 << 8; // LFO destination: effect storage word 21, the compressor threshold (slot 30)
    auto dst = zeroed<Korrim::fxParams_t>();
    // Set before the read to prove that this slot is left as it was.
    dst.params[38] = 0xAAAA;
    ASSERT_TRUE (Korrim::Serializer::readFxParams (&dst, &src));
    EXPECT_EQ (+dst.params[9], 2000);
    EXPECT_EQ (+dst.params[29], 2020);
    EXPECT_EQ (+dst.params[37], 2028);
    EXPECT_EQ (+dst.params[5], 2029);
    EXPECT_EQ (+dst.params[8], 2036);
    EXPECT_EQ (+dst.params[0], 2037);
    EXPECT_EQ (+dst.params[4], 30 * 256);
    EXPECT_EQ (+dst.params[38], 0xAAAA); // slots 38 to 41 are not written

    // The effect table ends at word 37, so 38 is the first number without a mapping. The
    // destination is reused on purpose: slot 4 still holds 30 * 256, and the 0 has to be written
    // over it.
    src.params[32] = 38 << 8; // outside the effect table
    ASSERT_TRUE (Korrim::Serializer::readFxParams (&dst, &src));
    EXPECT_EQ (+dst.params[4], 0);
}

// Capital letters, digits, spaces and a set of signs are accepted, and so is an empty name. Lower
// case, the exclamation mark and the underscore are refused without a message; the message is for
// a name without a NUL.
TEST (KorrimSerializer, CheckName)
{
    struct Case
    {
        const char* field;
        bool ok;
        const char* output;
    };
    const Case cases[] = {
        { "", true, "" },
        { "KIT +-=&/#@?%$~ ", false, "String too long: KIT +-=&/#@?%$~ \n" }, // 16 characters, no NUL
        { "ABC 0123456789~", true, "" },
        { "KIT+-=&/#@?%$", true, "" },
        { "kit", false, "" },
        { "KIT!", false, "" },
        { "KIT_A", false, "" },
    };
    for (const auto& c : cases)
    {
        char field[16];
        // Clearing first supplies the NUL after a shorter text. A text of 16 characters overwrites
        // every byte, so that field ends without one, and the message must still stop after 16
        // characters.
        std::memset (field, 0, sizeof field);
        std::memcpy (field, c.field, std::min<std::size_t> (16, std::strlen (c.field)));
        CaptureStdout();
        EXPECT_EQ (Korrim::checkName (field), c.ok) << c.field;
        EXPECT_EQ (GetCapturedStdout(), c.output);
    }
}

// Runs one edited kit per case. Bad fields are replaced and the kit is still accepted, so each
// case expects true from readKit and differs in output and contents.
TEST (KorrimSerializer, ReadKitChecksItsFields)
{
    struct Case
    {
        const char* what;
        // A plain function pointer suffices, as the lambdas below capture nothing.
        void (*edit) (Korrim::kitStorage_v5_t&);
        const char* output;
        void (*check) (const Korrim::kitParams_t&);
    };
    const Case cases[] = {
        { "valid", [] (Korrim::kitStorage_v5_t&) {}, "",
          [] (const Korrim::kitParams_t& k)
          {
              EXPECT_STREQ (k.name, "MY KIT");
              EXPECT_EQ (+k.activeScene, -1);
              EXPECT_EQ (+k.quickPerfSelection, 1);
              EXPECT_EQ (+k.trackLevel[12], 25600);
          } },
        { "lower-case name", [] (Korrim::kitStorage_v5_t& k) { std::memcpy (k.name, "my kit\0XYZ", 10); }, "",
          [] (const Korrim::kitParams_t& k)
          {
              // The source bytes are the six letters, a NUL, then X, Y and Z. Writing NEW KIT with
              // its NUL covers bytes 0 to 7, which removes X at index 7 and leaves Y and Z in
              // place.
              EXPECT_STREQ (k.name, "NEW KIT");
              EXPECT_EQ (+k.name[7], 0);
              EXPECT_EQ (+k.name[8], 'Y'); // the bytes after the new NUL keep what was copied
              EXPECT_EQ (+k.name[9], 'Z');
          } },
        { "name without NUL", [] (Korrim::kitStorage_v5_t& k) { std::memcpy (k.name, "ABCDEFGHIJKLMNOP", 16); },
          "String too long: ABCDEFGHIJKLMNOP\n", [] (const Korrim::kitParams_t& k) { EXPECT_STREQ (k.name, "NEW KIT"); } },
        { "track level above",
          [] (Korrim::kitStorage_v5_t& k)
          {
              // 32512 is 127 << 8 and is the highest level accepted; one more is replaced by
              // 25600. The neighbouring track shows that the replacement affects a single element.
              k.trackLevel[3] = 32513;
              k.trackLevel[4] = 32512;
          },
          "WARNING: 'src->trackLevel[i]' > max value 32512\n",
          [] (const Korrim::kitParams_t& k)
          {
              EXPECT_EQ (+k.trackLevel[3], 25600);
              EXPECT_EQ (+k.trackLevel[4], 32512);
          } },
        { "track level negative", [] (Korrim::kitStorage_v5_t& k) { k.trackLevel[0] = static_cast<std::int16_t> (0x8000); },
          "WARNING: 'src->trackLevel[i]' < min value 0\n", [] (const Korrim::kitParams_t& k) { EXPECT_EQ (+k.trackLevel[0], 25600); } },
        { "active scene 5", [] (Korrim::kitStorage_v5_t& k) { k.activeScene = 0x0005; }, "",
          [] (const Korrim::kitParams_t& k) { EXPECT_EQ (+k.activeScene, 5); } },
        { "active scene 12", [] (Korrim::kitStorage_v5_t& k) { k.activeScene = 0x000C; }, "WARNING: 'src->activeScene' > max value 11\n",
          [] (const Korrim::kitParams_t& k) { EXPECT_EQ (+k.activeScene, -1); } },
        { "active scene -2", [] (Korrim::kitStorage_v5_t& k) { k.activeScene = 0xFFFE; }, "WARNING: 'src->activeScene' < min value -1\n",
          [] (const Korrim::kitParams_t& k) { EXPECT_EQ (+k.activeScene, -1); } },
        { "active scene high byte ignored", [] (Korrim::kitStorage_v5_t& k) { k.activeScene = 0x7F03; }, "",
          [] (const Korrim::kitParams_t& k) { EXPECT_EQ (+k.activeScene, 3); } },
        { "masks",
          [] (Korrim::kitStorage_v5_t& k)
          {
              // Unlike in the project globals, -1 is accepted for the main mask here and is the
              // default for the FX mask. The retrig mask has its own default of 0 and a wider
              // limit, 8191 instead of 4095.
              k.trackMuteFromMainMask = -1;
              k.trackMuteFromFxMask = 4096;
              k.retrigAlwaysActiveMask = 8192;
          },
          "WARNING: 'src->trackMuteFromFxMask' > max value 4095\nWARNING: 'src->retrigAlwaysActiveMask' > max value 8191\n",
          [] (const Korrim::kitParams_t& k)
          {
              EXPECT_EQ (+k.trackMuteFromMainMask, -1);
              EXPECT_EQ (+k.trackMuteFromFxMask, -1);
              EXPECT_EQ (+k.retrigAlwaysActiveMask, 0);
          } },
        { "quick performance selection",
          [] (Korrim::kitStorage_v5_t& k)
          {
              k.quickPerfSelection = 4096;
              // Carried over as it is, negative value included, with no message.
              k.followingByte = -3;
          },
          "WARNING: 'src->quickPerfSelection' > max value 4095\n",
          [] (const Korrim::kitParams_t& k)
          {
              EXPECT_EQ (+k.quickPerfSelection, 1);
              EXPECT_EQ (+k.followingByte, -3);
          } },
        { "assignment blocks",
          [] (Korrim::kitStorage_v5_t& k)
          {
              // A pair is a value and a storage word. Word 5 becomes slot 14, while 42 is past the
              // table and 0x90 is negative as a signed byte, so both give slot 0 without a
              // message. A bad track number is different: 12 is the last one allowed, and 13 is
              // reset to 0 with a warning.
              k.assignBlocks[0].pairs[0] = { 0x1234, 5 };
              k.assignBlocks[0].pairs[1] = { 7, 42 };
              k.assignBlocks[1].pairs[3] = { 9, 0x90 };
              k.assignBlocks[0].tracks[0] = 12;
              k.assignBlocks[1].tracks[2] = 13;
          },
          "WARNING: 'src->tracks[i]' > max value 12\n",
          [] (const Korrim::kitParams_t& k)
          {
              EXPECT_EQ (+k.assignBlocks[0].entries[0].value, 0x1234);
              EXPECT_EQ (+k.assignBlocks[0].entries[0].slot, 14);
              EXPECT_EQ (+k.assignBlocks[0].entries[1].slot, 0);
              EXPECT_EQ (+k.assignBlocks[1].entries[3].slot, 0);
              EXPECT_EQ (+k.assignBlocks[0].tracks[0], 12);
              EXPECT_EQ (+k.assignBlocks[1].tracks[2], 0);
          } },
        { "reserved block carried",
          [] (Korrim::kitStorage_v5_t& k)
          {
              // The first and last of the 48 bytes are marked, so a copy that stops short would be
              // noticed.
              k.reservedBlock[0] = 0xAB;
              k.reservedBlock[47] = 0xCD;
          },
          "",
          [] (const Korrim::kitParams_t& k)
          {
              EXPECT_EQ (+k.reservedBlock[0], 0xAB);
              EXPECT_EQ (+k.reservedBlock[47], 0xCD);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto src = validKit();
        c.edit (src);
        auto dst = std::make_unique<Korrim::kitParams_t>();
        // Cleared so that non-zero values seen by check come from readKit.
        std::memset (dst.get(), 0, sizeof (Korrim::kitParams_t));
        CaptureStdout();
        EXPECT_TRUE (Korrim::Serializer::readKit (dst.get(), &src));
        EXPECT_EQ (GetCapturedStdout(), c.output);
        c.check (*dst);
    }
}

// A kit is still accepted when a sound or the effect record inside it is refused. The failed part
// gets default contents while its neighbours keep what was read, and the message for the sound
// comes before the one for the effect.
TEST (KorrimSerializer, KitWithFailingSoundAndEffectGetsDefaults)
{
    auto src = validKit();
    src.sounds[3].version = 2;
    src.fxParams.version = 9;
    auto dst = std::make_unique<Korrim::kitParams_t>();
    std::memset (dst.get(), 0, sizeof (Korrim::kitParams_t));
    CaptureStdout();
    EXPECT_TRUE (Korrim::Serializer::readKit (dst.get(), &src));
    EXPECT_EQ (GetCapturedStdout(), "ERROR! Serializer::readSound() Wrong version: 2\n"
                                    "ERROR! Serializer::readFxParams() Wrong version: 9\n");
    EXPECT_EQ (+dst->sounds[3].machineType, 6); // "CP 4" plays the clap
    EXPECT_EQ (+dst->sounds[3].params[9], 29440);
    EXPECT_EQ (+dst->sounds[2].machineType, 0); // read from its record
    EXPECT_EQ (+dst->fxParams.params[9], 5888);
    EXPECT_EQ (+dst->fxParams.params[26], 256);
}

// The second argument is the track and the third selects the values of slots 9 to 16. Levels are
// held in the high byte, so 32512 is 127 << 8 and 25600 is 100 << 8.
TEST (KorrimSerializer, DefaultTrackSounds)
{
    auto sound = zeroed<Korrim::soundParams_t>();
    Korrim::initDefaultTrackSound (&sound, 0, 0);
    EXPECT_EQ (+sound.machineType, 0);
    EXPECT_EQ (+sound.velocityVolMode, 1);
    EXPECT_EQ (+sound.chromaticEnableMask, 3);
    EXPECT_EQ (+sound.params[0], 0);
    EXPECT_EQ (+sound.params[1], 1024);  // LFO multiplier
    EXPECT_EQ (+sound.params[9], 25600); // BD Hard level
    EXPECT_EQ (+sound.params[10], 14848);
    EXPECT_EQ (+sound.params[30], 32512); // filter frequency
    EXPECT_EQ (+sound.params[37], 28160); // amp volume
    EXPECT_EQ (+sound.sampleFile.words[0], 0xFFFFFFFFu);
    EXPECT_EQ (+sound.velocityMod[1].destination, 30);
    EXPECT_EQ (+sound.velocityMod[2].destination, 31);
    EXPECT_EQ (+sound.aftertouchMod[0].depth, 4096);
    EXPECT_EQ (+sound.aftertouchMod[0].destination, 30);

    // The toms: one machine, three tunings.
    struct Tom
    {
        int track;
        std::uint16_t s10, s11, s12, s13, s15;
    };
    // Track 6 carries the base values and the other two are written as offsets from them. For
    // track 5, slot 10 is 27648 - 2560 = 25088, which is 98 << 8 against 108 << 8 for track 6. All
    // three use the same third argument, so the difference comes from the track alone.
    const Tom toms[] = { { 5, 27648 - 2560, 17920 - 4608, 10752 - 1536, 7424 + 1280, 25600 - 3840 },
                         { 6, 27648, 17920, 10752, 7424, 25600 },
                         { 7, 27648 + 1536, 17920 + 4864, 10752 + 2048, 7424 - 512, 25600 } };
    for (const auto& t : toms)
    {
        auto tom = zeroed<Korrim::soundParams_t>();
        Korrim::initDefaultTrackSound (&tom, t.track, 8);
        EXPECT_EQ (+tom.params[10], t.s10) << t.track;
        EXPECT_EQ (+tom.params[11], t.s11) << t.track;
        EXPECT_EQ (+tom.params[12], t.s12) << t.track;
        EXPECT_EQ (+tom.params[13], t.s13) << t.track;
        EXPECT_EQ (+tom.params[15], t.s15) << t.track;
    }

    auto disabled = zeroed<Korrim::soundParams_t>();
    // 99 selects no machine values, so slots 9 to 16 stay zero, while slot 17 shows that the
    // shared defaults are still applied.
    Korrim::initDefaultTrackSound (&disabled, 0, 99);
    for (int s = 9; s <= 16; ++s)
        EXPECT_EQ (+disabled.params[s], 0);
    EXPECT_EQ (+disabled.params[17], 16384);
}

TEST (KorrimSerializer, PerformanceAndSceneEntries)
{
    auto perf = zeroed<Korrim::perfParamStorage_v0_t>();
    // An entry holds value, track, storage word and index. The track picks the table: word 20 on
    // track 0 and word 21 on track 12 both land in slot 30, the first through the sound table and
    // the second through the effect table.
    perf.entries[0] = { 64, 0, 20, 3 };  // filter frequency of track 0
    perf.entries[1] = { -1, 12, 21, 4 }; // compressor threshold of the effect track
    perf.entries[2] = { 5, 12, 38, 0 };  // beyond the effect table
    perf.entries[3] = { 5, 13, 1, 0 };   // no such track
    perf.entries[4] = { 5, 1, 42, 0 };   // beyond the sound table
    perf.entries[5] = { 5, 1, 200, 0 };
    Korrim::perfSceneEntry_t entries[48];
    // Entries that cannot be mapped get slot 0 and do not make the conversion fail. The assertion
    // stops the test before the uninitialised array could be read.
    ASSERT_TRUE (Korrim::convertPerformanceEntries (entries, &perf));
    EXPECT_EQ (+entries[0].value, 64 << 8);
    EXPECT_EQ (+entries[0].slot, 30);
    EXPECT_EQ (+entries[0].index, 3);
    EXPECT_EQ (+entries[1].value, -256);
    EXPECT_EQ (+entries[1].slot, 30);
    EXPECT_EQ (+entries[2].slot, 0);
    EXPECT_EQ (+entries[3].slot, 0);
    EXPECT_EQ (+entries[4].slot, 0);
    EXPECT_EQ (+entries[5].slot, 0);

    // Back to storage: valid entries return to their storage bytes, unused entries get param 0.
    entries[2] = { 0, 0xFF, 0xFF, 0xFF };
    // The way back needs the track as well: slot 30 becomes word 20 for track 0 but word 21 for
    // track 12. The value drops its low byte again, so 64 << 8 is stored as 64.
    auto back = zeroed<Korrim::perfParamStorage_v0_t>();
    back.unused0[0] = 0x55;
    ASSERT_TRUE (Korrim::convertPerformanceEntriesToStorage (&back, entries));
    EXPECT_EQ (+back.entries[0].value, 64);
    EXPECT_EQ (+back.entries[0].param, 20);
    EXPECT_EQ (+back.entries[1].param, 21);
    EXPECT_EQ (+back.entries[2].track, 0xFF);
    EXPECT_EQ (+back.entries[2].param, 0);
    EXPECT_EQ (+back.unused0[0], 0x55); // only the entry bytes are written

    auto scenes = zeroed<Korrim::sceneStorage_v0_t>();
    // Bytes of 0xFF make every entry an unused one with track 0xFF; entry 7 is then filled in as
    // the one with a mapping.
    std::memset (&scenes, 0xFF, sizeof scenes);
    scenes.entries[7] = { 100, 4, 8, 2 };
    // The same array is reused, so the slot of entry 0 must change from 30 to 0. In entry 7, word
    // 8 on track 4 becomes slot 17 and returns as word 8.
    ASSERT_TRUE (Korrim::convertSceneEntries (entries, &scenes));
    EXPECT_EQ (+entries[7].value, 100 << 8);
    EXPECT_EQ (+entries[7].slot, 17);
    EXPECT_EQ (+entries[0].track, 0xFF);
    EXPECT_EQ (+entries[0].slot, 0);
    auto scenesBack = zeroed<Korrim::sceneStorage_v0_t>();
    ASSERT_TRUE (Korrim::convertSceneEntriesToStorage (&scenesBack, entries));
    EXPECT_EQ (+scenesBack.entries[7].param, 8);
    EXPECT_EQ (+scenesBack.entries[7].index, 2);

    // A null pointer on either side is refused, here once for each direction.
    EXPECT_FALSE (Korrim::convertSceneEntries (nullptr, &scenes));
    EXPECT_FALSE (Korrim::convertPerformanceEntriesToStorage (&back, nullptr));
}

} // namespace
