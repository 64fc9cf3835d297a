/*
 * Fills stored sound, kit and settings records with random bytes, decodes them through the
 * Serializer and checks the decoded fields against fixed ranges. Each test fills one source
 * record, puts back the version number that the fill destroyed, decodes into one destination
 * record and inspects the result. Both records are reused from one iteration to the next, so a
 * decode starts on top of what the previous one left. The generators have fixed seeds, so a
 * failing record turns up again at the same iteration of the next run.
 */
#include "FaltrumTestRecords.h"

#include "faltrum_storage/FaltrumSerializer.h"
#include "storage_common/StorageOutput.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// Records of random content, as a faulty or hostile instrument could send them: every decoded
// field lies in its range or is its replacement, and nothing is read outside the record.
namespace
{
using namespace Faltrum;
using FaltrumTest::zeroed;

// Overwrites the whole object, version and padding included, so a caller must set whatever has to
// hold after the call, not before it. Writing through raw bytes suits plain records only; a member
// that owns memory would be destroyed. Each byte keeps the low eight bits of one draw, so changing
// the size of T shifts what later records receive from the same seed.
template <typename T>
void randomise (T& record, std::mt19937& rng)
{
    auto* bytes = reinterpret_cast<std::uint8_t*> (&record);
    for (std::size_t i = 0; i < sizeof (T); ++i)
        bytes[i] = static_cast<std::uint8_t> (rng());
}

// Copying into an int evaluates the argument once and makes a char-sized field print as a number
// instead of a character. The do-while turns the whole into one statement, which the loops without
// braces below depend on.
#define EXPECT_WITHIN(v, lo, hi)                                                 \
    do                                                                           \
    {                                                                            \
        const int value_ = (v);                                                  \
        EXPECT_TRUE (value_ >= (lo) && value_ <= (hi)) << #v << " = " << value_; \
    } while (false)

// Shared by the sound test and, for each sound of a kit, the kit test. The expectations are not
// fatal, so one bad record reports all its bad fields; the callers then look at HasFailure to
// stop.
void expectSoundInRanges (const sound_t& s)
{
    EXPECT_WITHIN (s.velocityVolMode, 0, 3);
    EXPECT_WITHIN (s.envResetMask, 0, 3);
    EXPECT_WITHIN (s.defaultArpMode, 0, 4);
    EXPECT_WITHIN (s.defaultArpSpeed, 0, 17);
    EXPECT_WITHIN (s.defaultArpRange, 0, 7);
    EXPECT_WITHIN (s.defaultArpNoteLen, 0, 127);
    EXPECT_WITHIN (s.arpPattern.length, 0, 15);
    EXPECT_WITHIN (s.keyScalingA, 0, 127);
    EXPECT_WITHIN (s.keyScalingB1, 0, 127);
    EXPECT_WITHIN (s.keyScalingB2, 0, 127);
    EXPECT_WITHIN (s.filterKeytracking1, 0, 100);
    EXPECT_WITHIN (s.filterKeytracking2, 0, 100);
    EXPECT_WITHIN (s.pitchbend_depth, 0, 60);
    EXPECT_WITHIN (s.playMode, 0, 3);
    EXPECT_WITHIN (s.mono_note_priority, 0, 2);
    EXPECT_WITHIN (s.portamentoAmount, 0, 100);
    EXPECT_WITHIN (s.portamentoType, 0, 2);
    EXPECT_WITHIN (s.portamentoStyle, 0, 1);
    EXPECT_WITHIN (s.portamentoSlope, 0, 1);
    EXPECT_WITHIN (s.portamentoGating, 0, 1);
    EXPECT_LT (s.params[54], 1024);
    // These two parameters keep a destination number in the high byte. 1280 gives remainder 0 and
    // destination 5. The quotient alone would not do: 1281 also divides to 5, and -1 divides to 0,
    // yet both leave a remainder.
    for (int lfo : { 4, 12 })
    {
        EXPECT_EQ (s.params[lfo] % 256, 0);
        EXPECT_WITHIN (s.params[lfo] / 256, 0, 76);
    }
    // 76 is also the highest parameter number in the domains of the parameter table's test, so a
    // destination that passes here stays within the 77 entries of the sound map.
    for (int b = 0; b < numModSources; ++b)
        for (const auto& e : modulationBlock (s, b).entries)
            EXPECT_WITHIN (e.destination, 0, 76);
    // The source bytes are random, so a constant zero here means that the stored content does not
    // come through to this field.
    EXPECT_EQ (s.velocityReserved, 0);
}

TEST (FaltrumHostileRecords, RandomSoundsDecodeWithinTheirRanges)
{
    FaltrumTest::buildMapsQuietly();
    std::mt19937 rng (0xFA17);
    auto src = zeroed<soundStorage_v4_t>();
    auto dst = zeroed<sound_t>();
    for (int n = 0; n < 4000; ++n)
    {
        randomise (*src, rng);
        // Has to follow the fill, which overwrites the version as well; the decode is then asked
        // for a version 4 record each time.
        src->version = 4;
        StorageOutputCapture quiet;
        ASSERT_TRUE (Serializer::readSound (dst.get(), src.get()));
        expectSoundInRanges (*dst);
        // Ends the run at the first bad record, so the report shows that record's fields and not
        // thousands of repeats.
        if (HasFailure())
            break;
    }
}

TEST (FaltrumHostileRecords, RandomKitsDecodeWithinTheirRanges)
{
    FaltrumTest::buildMapsQuietly();
    std::mt19937 rng (0xC1A5);
    auto src = zeroed<kitStorageContainer_t>();
    auto dst = zeroed<kit_t>();
    ::testing::internal::CaptureStdout(); // the name check writes to standard output directly
    for (int n = 0; n < 1500; ++n)
    {
        randomise (*src, rng);
        src->v7.version = 7;
        // Even iterations mark each embedded sound as version 4, so its random content is read
        // under a known version. Odd iterations leave the sounds' versions random too; the kit
        // must still be read, and the same ranges hold for its sounds.
        if (n % 2 == 0)
            for (auto& sound : src->v7.sounds)
                sound.version = 4;
        StorageOutputCapture quiet;
        ASSERT_TRUE (Serializer::readKit (dst.get(), &src->v7));
        // A name is the kit's own (15 name characters at most, terminated) or "NEW KIT".
        EXPECT_NE (std::memchr (dst->name, 0, sizeof dst->name), nullptr);
        // 32512 is 127 * 256, the largest whole step in the form that keeps a 7-bit value in the
        // high byte.
        for (auto level : dst->trackLevel)
            EXPECT_WITHIN (level, 0, 32512);
        // The upper bounds are full masks of seven and six bits; -1 is accepted beside them as a
        // value that is no such mask.
        EXPECT_WITHIN (dst->track_mute_from_main_mask, -1, 127);
        EXPECT_WITHIN (dst->track_mute_from_fx_mask, -1, 63);
        for (const auto& s : dst->sounds)
            expectSoundInRanges (s);
        const auto& v = dst->voiceConfig;
        EXPECT_WITHIN (v.voiceSteal, 0, 3);
        for (const auto& t : v.voicePerTrack)
        {
            EXPECT_WITHIN (t.lockedVoices, 0, 8);
            EXPECT_WITHIN (t.unison, 0, 7);
            EXPECT_WITHIN (t.unisonSpread, 0, 127);
            EXPECT_WITHIN (t.layer, 0, 15);
            EXPECT_WITHIN (t.voice_reuse, 0, 1);
        }
        for (const auto& m : dst->macros.macros)
            for (const auto& e : m.entries)
                EXPECT_WITHIN (e.destination, 0, 76);
        // The bound is 40 here, not 76, because the map for midi tracks has rows for numbers 0 to
        // 40 only, as the parameter table's test shows.
        for (const auto& t : dst->midiTracks)
            for (int lfo : { 4, 12 })
                EXPECT_WITHIN (t.params[lfo] / 256, 0, 40);
        // Leaves the loop and not the test, so that the capture of standard output begun before
        // the loop is still ended below it.
        if (HasFailure())
            break;
    }
    ::testing::internal::GetCapturedStdout();
}

TEST (FaltrumHostileRecords, RandomSettingsDecodeWithinTheirRanges)
{
    std::mt19937 rng (0x5E77);
    auto src = zeroed<projectSettingsStorage_v5_t>();
    auto dst = zeroed<projectSettings_t>();
    for (int n = 0; n < 300; ++n)
    {
        randomise (*src, rng);
        src->version = 5;
        StorageOutputCapture quiet;
        ASSERT_TRUE (Serializer::readSettings (dst.get(), src.get()));
        EXPECT_WITHIN (dst->globalTempo, 3600, 36000);
        EXPECT_WITHIN (dst->activeParamPage, 0, 10);
        EXPECT_WITHIN (dst->lastSelectedTrack, 0, 7);
        for (auto c : dst->midiChannel)
            EXPECT_WITHIN (c, -1, 15);
        EXPECT_WITHIN (dst->track_mute_from_main_mask, 0, 127);
        EXPECT_WITHIN (dst->masterTune, 4000, 4999);
        EXPECT_WITHIN (dst->multiMapOctave, -4, 4);
        for (const auto& map : dst->multiMapEntries)
            for (const auto& e : map)
            {
                EXPECT_WITHIN (e.rangeLen, 0, 127);
                EXPECT_WITHIN (e.function, 0, 3);
                // The function decides how many parameters of an entry carry meaning, and the rest
                // must decode to zero. With function 3 the first four are in use, so 4 to 7 are
                // checked; with function 0 all eight must be zero.
                const int used = e.function == 1 ? 2 : e.function == 2 ? 7 : e.function == 3 ? 4 : 0;
                for (int p = used; p < 8; ++p)
                    EXPECT_EQ (e.params[p], 0);
                // The named fields are checked for function 2 alone, since the other functions
                // give the entry's parameters another meaning.
                if (e.function == 2)
                {
                    EXPECT_WITHIN (e.noteTrigIntParams.track, -1, 7);
                    EXPECT_WITHIN (e.noteTrigIntParams.soundSlotIncrementNote, -32, 32);
                }
            }
        for (const auto& ext : dst->midiExtSettings)
        {
            EXPECT_WITHIN (ext.channel, -1, 15);
            EXPECT_WITHIN (ext.octave, 0, 8);
            for (auto cc : ext.ccParams)
                EXPECT_WITHIN (cc, -1, 127);
            for (auto cc : ext.ccValues)
                EXPECT_WITHIN (cc, 0, 127);
            EXPECT_WITHIN (ext.transportOutputConf, 0, 2);
        }
        for (const auto& block : dst->modulation)
        {
            for (const auto& e : block.entries)
                EXPECT_WITHIN (e.destination, 0, 76);
            for (auto t : block.tracks)
                EXPECT_WITHIN (t, 0, 7);
        }
        if (HasFailure())
            break;
    }
}

} // namespace
