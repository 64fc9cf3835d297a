/*
 * Exercises the steps that lift stored sounds and kits by one version each, and the chains that
 * apply them until a sound reaches version 3 and a kit version 5. A single step reads one
 * structure and writes another, while a chain works in place on a container whose version views
 * share the same bytes. The helpers build old records directly in these structures. Refusals
 * matter as much as results: a step must return false and leave its destination alone, and a chain
 * also prints why it stopped.
 */
#include "KorrimTestBytes.h"

#include "korrim_storage/KorrimSerializer.h"

#include <gtest/gtest.h>

#include <memory>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using KorrimTest::zeroed;

namespace
{

// Builds a correctly framed sound with the given version number. Versions 0, 1 and 2 share one
// layout, so the tests below use the result as the source for each of the three sound steps.
Korrim::soundStorage_v0_t oldSound (std::uint32_t version)
{
    auto s = zeroed<Korrim::soundStorage_v0_t>();
    s.magic = Korrim::soundMagic;
    s.version = version;
    s.trailer = Korrim::soundTrailer;
    std::memcpy (s.name, "OLD SOUND", 10);
    return s;
}

// Builds a kit whose twelve sounds carry the same version number as the kit. The whole container
// is cleared first, including bytes that lie beyond the version 0 view.
std::unique_ptr<Korrim::kitStorageContainer_t> oldKit (std::uint32_t version)
{
    auto c = std::make_unique<Korrim::kitStorageContainer_t>();
    std::memset (c->bytes, 0, sizeof (c->bytes));
    c->v0.version = version;
    std::memcpy (c->v0.name, "OLD KIT", 8);
    for (auto& s : c->v0.sounds)
        s = oldSound (version);
    return c;
}

// Runs the first sound step on its own. If the step refuses, the failure is recorded and the
// caller gets a zeroed sound.
Korrim::soundStorage_v1_t upgradeToV1 (const Korrim::soundStorage_v0_t& src)
{
    auto dst = zeroed<Korrim::soundStorage_v1_t>();
    EXPECT_TRUE (Korrim::Serializer::upgradeSoundToV1 (&dst, &src));
    return dst;
}

TEST (KorrimStorageUpgrades, FilterValuesOfVersion0SoundsAreRescaled)
{
    struct Case
    {
        int word;
        std::uint16_t before, after;
        std::uint16_t lfoDestination = 0;
    };
    // Word 20 loses 0x0500 at its low end (0x0A00 becomes 0x0500), is fixed at 0x4000 and ends at
    // 0x7F00. Word 23 spreads away from 0x4000: 0x2000 drops by 0x0300 and 0x6000 rises by 0x0300.
    // Word 40 changes only if word 36 is exactly 0x1400, whose high byte is 20, the filter
    // frequency word; with 0x1401 it stays.
    const Case cases[] = {
        { 20, 0x0500, 0x0000 },        { 20, 0x0A00, 0x0500 }, { 20, 0x4000, 0x4000 },         { 20, 0x7FFF, 0x7F00 },
        { 20, 0xFFFF, 0x7F00 },        { 20, 0x0000, 0x0000 }, { 23, 0x2000, 0x1D00 },         { 23, 0x6000, 0x6300 },
        { 23, 0xFFFF, 0x0000 },        { 23, 0x4000, 0x4000 }, { 40, 0x2000, 0x1D5A, 0x1400 }, { 40, 0x2000, 0x2000, 0x1401 },
        { 40, 0x7FFF, 32512, 0x1400 }, { 19, 0x2000, 0x2000 }, // other words are not touched
    };
    for (const auto& c : cases)
    {
        auto src = oldSound (0);
        src.params[c.word] = c.before;
        src.params[36] = c.lfoDestination;
        const auto dst = upgradeToV1 (src);
        EXPECT_EQ (+dst.params[c.word], c.after) << "word " << c.word << " from " << std::hex << c.before;
        EXPECT_EQ (+dst.version, 1u);
    }
}

TEST (KorrimStorageUpgrades, PerformanceAndSceneValuesOnTheFilterFrequencyAreRescaled)
{
    struct Case
    {
        int track;
        std::int8_t before, afterPerformance, afterScene;
    };
    // Performance values scale evenly on both sides of zero, as 64 becomes 70 and -64 becomes -70.
    // Scene values follow the rule for stored sounds, so 10 becomes 5 as 0x0A00 becomes 0x0500,
    // and the negative ones here stay as they are.
    const Case cases[] = {
        { 0, 0, 0, 0 }, { 0, 1, 2, 0 },   { 0, 64, 70, 64 },  { 0, -64, -70, -64 }, { 0, 127, 126, 127 }, { 0, -128, -128, -128 },
        { 3, 5, 6, 0 }, { 3, 10, 10, 5 }, { 11, -1, -2, -1 }, { 12, 64, 64, 64 },   { 12, 5, 5, 5 }, // the effect track's word 20 is another parameter
    };
    for (const auto& c : cases)
    {
        auto perf = zeroed<Korrim::perfParamStorage_v0_t>();
        auto scene = zeroed<Korrim::sceneStorage_v0_t>();
        perf.entries[9] = { c.before, static_cast<std::uint8_t> (c.track), 20, 1 };
        // Entry 10 differs from entry 9 only in its parameter, 19 in place of 20, and must come
        // through unchanged.
        perf.entries[10] = { c.before, static_cast<std::uint8_t> (c.track), 19, 1 };
        scene.entries[9] = perf.entries[9];
        scene.entries[10] = perf.entries[10];
        auto perfOut = zeroed<Korrim::perfParamStorage_v0_t>();
        auto sceneOut = zeroed<Korrim::sceneStorage_v0_t>();
        ASSERT_TRUE (Korrim::Serializer::upgradePerformanceToV1 (&perfOut, &perf));
        ASSERT_TRUE (Korrim::Serializer::upgradeSceneToV1 (&sceneOut, &scene));
        EXPECT_EQ (+perfOut.entries[9].value, c.afterPerformance) << "track " << c.track << " value " << int (c.before);
        EXPECT_EQ (+sceneOut.entries[9].value, c.afterScene) << "track " << c.track << " value " << int (c.before);
        EXPECT_EQ (+perfOut.entries[10].value, c.before);
        EXPECT_EQ (+sceneOut.entries[10].value, c.before);
    }
    auto perf = zeroed<Korrim::perfParamStorage_v0_t>();
    // A zeroed record is accepted above when the buffers differ, so the shared address is what
    // gets this call refused.
    EXPECT_FALSE (Korrim::Serializer::upgradePerformanceToV1 (&perf, &perf));
}

TEST (KorrimStorageUpgrades, SoundStepsToVersion2And3)
{
    auto v1 = oldSound (1);
    // The step to version 2 sets the effect send to 1 even where 0 is stored. The step to version
    // 3, tested next, leaves it alone.
    v1.legacyFxSend = 0;
    auto v2 = zeroed<Korrim::soundStorage_v2_t>();
    ASSERT_TRUE (Korrim::Serializer::upgradeSoundToV2 (&v2, &v1));
    EXPECT_EQ (+v2.version, 2u);
    EXPECT_EQ (+v2.legacyFxSend, 1);

    auto src = oldSound (2);
    src.tags = 0x11223344;
    src.params[47] = 0x4747;
    src.machineType = 5;
    src.velocityVolMode = 1;
    src.chromaticEnabledMask = 2;
    src.legacyFxSend = 0; // kept as stored
    // The filler has no place in version 3. If a wrong offset carried it over, it would show in
    // the reserved bytes, which must be zero.
    std::memset (src.droppedBlock, 0xEE, sizeof src.droppedBlock);
    src.sampleFile = { { 1, 0xCAFEF00D, 4096, 2 } };
    src.velocityMod[1] = { 3, 4 };
    src.aftertouchMod[3] = { 5, 6 };
    auto v3 = zeroed<Korrim::soundStorage_v3_t>();
    ASSERT_TRUE (Korrim::Serializer::upgradeSoundToV3 (&v3, &src));
    EXPECT_EQ (+v3.magic, Korrim::soundMagic);
    EXPECT_EQ (+v3.version, 3u);
    EXPECT_EQ (+v3.tags, 0x11223344u);
    EXPECT_STREQ (v3.name, "OLD SOUND");
    EXPECT_EQ (+v3.params[47], 0x4747);
    EXPECT_EQ (+v3.setupParameters.machineType, 5);
    EXPECT_EQ (+v3.setupParameters.chromaticEnabledMask, 2);
    EXPECT_EQ (+v3.setupParameters.legacyFxSend, 0);
    // Version 2 has no such field; the step to version 3 supplies the value 2.
    EXPECT_EQ (+v3.setupParameters.envResetMask, 2);
    EXPECT_EQ (v3.reserved[0] | v3.reserved[1] | v3.reserved[2], 0);
    EXPECT_EQ (+v3.sampleFile.words[1], 0xCAFEF00Du);
    EXPECT_EQ (+v3.velocityMod[1].destination, 4);
    EXPECT_EQ (+v3.aftertouchMod[3].depth, 5);
    EXPECT_EQ (+v3.trailer, Korrim::soundTrailer);

    // A name without NUL becomes empty.
    std::memcpy (src.name, "ABCDEFGHIJKLMNOP", 16);
    ASSERT_TRUE (Korrim::Serializer::upgradeSoundToV3 (&v3, &src));
    EXPECT_EQ (+v3.name[0], 0);
}

TEST (KorrimStorageUpgrades, SoundStepsRefuseWrongInput)
{
    auto good = oldSound (0);
    auto dst = zeroed<Korrim::soundStorage_v1_t>();
    auto badMagic = good;
    badMagic.magic = 0xBEEFBACF;
    auto badTrailer = good;
    badTrailer.trailer = 0;
    auto wrongVersion = oldSound (1);
    // Each of the three sources breaks a single condition: magic, trailer or version.
    for (const auto* src : { &badMagic, &badTrailer, &wrongVersion })
    {
        // The marker is set again for each source, so a partial write by one refused call cannot
        // hide behind the next.
        dst.tags = 0x5A5A;
        EXPECT_FALSE (Korrim::Serializer::upgradeSoundToV1 (&dst, src));
        EXPECT_EQ (+dst.tags, 0x5A5Au); // nothing written
    }
    // Source and destination may not be the same object, even when the record itself is valid.
    EXPECT_FALSE (Korrim::Serializer::upgradeSoundToV1 (&good, &good));
    EXPECT_FALSE (Korrim::Serializer::upgradeSoundToV1 (nullptr, &good));
    EXPECT_FALSE (Korrim::Serializer::upgradeSoundToV1 (&dst, nullptr));
}

TEST (KorrimStorageUpgrades, ChainsLeaveCurrentVersionsUnchanged)
{
    auto kit = std::make_unique<Korrim::kitStorageContainer_t>();
    // The pattern gives neighbouring bytes different values, so moved or cleared bytes are
    // noticed. The version has to be set after the fill, which would overwrite it.
    for (std::size_t i = 0; i < sizeof (kit->bytes); ++i)
        kit->bytes[i] = static_cast<std::uint8_t> (i * 7);
    kit->v5.version = 5;
    const auto kitBefore = KorrimTest::bytesOf (*kit);
    CaptureStdout();
    EXPECT_TRUE (Korrim::Serializer::upgradeKit (kit.get()));
    EXPECT_EQ (GetCapturedStdout(), "");
    EXPECT_EQ (KorrimTest::bytesOf (*kit), kitBefore);

    Korrim::soundStorageContainer_t sound;
    for (std::size_t i = 0; i < sizeof (sound.bytes); ++i)
        sound.bytes[i] = static_cast<std::uint8_t> (i * 3);
    sound.v3.version = 3;
    const auto soundBefore = KorrimTest::bytesOf (sound);
    // The magic and trailer hold pattern bytes here, yet the chain succeeds: it does not check the
    // framing of a sound already at version 3. That check is made by decodeSound.
    EXPECT_TRUE (Korrim::Serializer::upgradeSound (&sound));
    EXPECT_EQ (KorrimTest::bytesOf (sound), soundBefore);
}

TEST (KorrimStorageUpgrades, UnknownVersionsAreNotFullyUpgraded)
{
    // No step starts from kit version 6 or sound version 4, so the chains stop without having
    // reached the current version.
    auto kit = oldKit (6);
    CaptureStdout();
    EXPECT_FALSE (Korrim::Serializer::upgradeKit (kit.get()));
    EXPECT_EQ (GetCapturedStdout(), "Not fully upgraded! (missing code?)\n");

    Korrim::soundStorageContainer_t sound;
    std::memset (&sound, 0, sizeof sound);
    sound.v0 = oldSound (4);
    CaptureStdout();
    EXPECT_FALSE (Korrim::Serializer::upgradeSound (&sound));
    EXPECT_EQ (GetCapturedStdout(), "Not fully upgraded! (missing code?)\n");

    EXPECT_FALSE (Korrim::Serializer::upgradeKit (nullptr));
    EXPECT_FALSE (Korrim::Serializer::upgradeSound (nullptr));
}

// One bad sound must hold back the whole kit. Sounds 0 to 3 are valid, but the container has to
// stay the same byte for byte, so the step may not leave them upgraded in place.
TEST (KorrimStorageUpgrades, KitWithABrokenSoundStaysAtItsVersion)
{
    auto kit = oldKit (0);
    kit->v0.sounds[4].trailer = 0x12345678;
    const auto before = KorrimTest::bytesOf (*kit);
    CaptureStdout();
    EXPECT_FALSE (Korrim::Serializer::upgradeKit (kit.get()));
    // The first line comes from the kit step that met the sound, the second from the chain that
    // stopped because of it.
    EXPECT_EQ (GetCapturedStdout(), "Track sound upgrade failed\nNot fully upgraded! (missing code?)\n");
    EXPECT_EQ (KorrimTest::bytesOf (*kit), before);
}

TEST (KorrimStorageUpgrades, QuickPerformanceIndexBecomesASelectionMask)
{
    struct Case
    {
        std::int8_t index;
        std::int16_t selection;
    };
    // The mask is 1 shifted by the index, with the shift count taken modulo 32 and the result cut
    // to 16 bits. Index 35 therefore acts as 3 and gives 8, 16 and 20 fall outside the mask, and
    // -1 acts as 31 and gives 0. Index 15 sets the sign bit, hence the cast.
    const Case cases[] = { { 0, 1 },  { 3, 8 },  { 11, 2048 }, { 15, static_cast<std::int16_t> (0x8000) },
                           { 16, 0 }, { 20, 0 }, { 35, 8 },    { -1, 0 } };
    for (const auto& c : cases)
    {
        auto src = zeroed<Korrim::kitStorage_v4_t>();
        src.version = 4;
        src.quickPerfIndex = c.index;
        // The index changes its form in this step, so the fields stored after it are given values
        // to show that they are still copied to the right place.
        src.followingByte = 0x42;
        src.assignBlocks[1].tracks[3] = 0x99;
        auto dst = zeroed<Korrim::kitStorage_v5_t>();
        ASSERT_TRUE (Korrim::Serializer::upgradeKitToV5 (&dst, &src));
        EXPECT_EQ (+dst.quickPerfSelection, c.selection) << int (c.index);
        EXPECT_EQ (+dst.followingByte, 0x42);
        EXPECT_EQ (+dst.assignBlocks[1].tracks[3], 0x99);
        EXPECT_EQ (+dst.version, 5u);
    }
}

// Fills fields across the whole version 0 layout and follows them through all five steps. Each of
// the twelve sounds shrinks by 4 bytes, so whatever is stored behind them moves down by 48.
TEST (KorrimStorageUpgrades, Version0KitPassesEveryStep)
{
    auto kit = oldKit (0);
    auto& v0 = kit->v0;
    // This name is not kept: the upgraded kit is expected to be called "NEW KIT".
    std::memcpy (v0.name, "bad name", 9);
    v0.trackLevel[12] = 1234;
    v0.sounds[2].params[20] = 0x0A00; // filter frequency, rescaled by the step to version 1
    v0.sounds[2].sampleFile = { { 0, 0xAABBCCDD, 777, 0 } };
    v0.sounds[2].velocityMod[0] = { 12, 20 };
    v0.fxParams.params[3] = 0x3333;
    // Both entries address word 20 of track 1. They take the performance and the scene rule in
    // turn, so 64 becomes 70 and 10 becomes 5.
    v0.perfParams.entries[0] = { 64, 1, 20, 2 };
    v0.scenes.entries[1] = { 10, 1, 20, 3 };
    v0.activeScene = 4;
    v0.trackMuteFromMainMask = 5;
    v0.retrigAlwaysActiveMask = 6;
    v0.reservedBlock[47] = 0x77;

    ASSERT_TRUE (Korrim::Serializer::upgradeKit (kit.get()));
    // v5 views the same bytes as v0, so after the upgrade the old reference no longer describes
    // the contents.
    const auto& v5 = kit->v5;
    EXPECT_EQ (+v5.version, 5u);
    EXPECT_STREQ (v5.name, "NEW KIT");
    EXPECT_EQ (+v5.trackLevel[12], 1234);
    EXPECT_EQ (+v5.sounds[2].version, 3u);
    EXPECT_EQ (+v5.sounds[2].params[20], 0x0500);
    EXPECT_EQ (+v5.sounds[2].setupParameters.legacyFxSend, 1);
    EXPECT_EQ (+v5.sounds[2].setupParameters.envResetMask, 2);
    EXPECT_EQ (+v5.sounds[2].sampleFile.words[1], 0xAABBCCDDu);
    EXPECT_EQ (+v5.sounds[2].velocityMod[0].depth, 12);
    // Checking the last sound as well shows that the array has the new spacing right to its end.
    EXPECT_EQ (+v5.sounds[11].trailer, Korrim::soundTrailer);
    EXPECT_EQ (+v5.fxParams.params[3], 0x3333);
    EXPECT_EQ (+v5.perfParams.entries[0].value, 70);
    EXPECT_EQ (+v5.scenes.entries[1].value, 5);
    EXPECT_EQ (+v5.activeScene, 4);
    EXPECT_EQ (+v5.trackMuteFromMainMask, 5);
    EXPECT_EQ (+v5.retrigAlwaysActiveMask, 6);
    EXPECT_EQ (+v5.reservedBlock[47], 0x77);
    // Version 0 stores no such selection; the chain starts from index 0, which turns into mask 1.
    EXPECT_EQ (+v5.quickPerfSelection, 1);
    EXPECT_EQ (+v5.followingByte, 0);
    EXPECT_EQ (+v5.assignBlocks[0].tracks[0], 0);
}

TEST (KorrimStorageUpgrades, KitStepsRefuseWrongVersionsAndAliasing)
{
    auto v3 = zeroed<Korrim::kitStorage_v3_t>();
    v3.version = 2;
    auto v4 = zeroed<Korrim::kitStorage_v4_t>();
    // The number 77 serves as a marker that must survive the refused call.
    v4.version = 77;
    EXPECT_FALSE (Korrim::Serializer::upgradeKitToV4 (&v4, &v3));
    EXPECT_EQ (+v4.version, 77u);
    auto kit = oldKit (1);
    // The kit has the version this step expects, so the refusal is due to source and destination
    // being the same.
    EXPECT_FALSE (Korrim::Serializer::upgradeKitToV2 (&kit->v0, &kit->v0));
    EXPECT_FALSE (Korrim::Serializer::upgradeKitToV1 (nullptr, &kit->v0));
}

} // namespace
