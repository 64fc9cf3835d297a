/*
 * Tests pin the binary layout of the simulated records: the sizes the object store serves by
 * default, the older kit and sound versions, and single fields at fixed offsets. Two small readers
 * turn big-endian bytes into numbers, so each expectation can be written as a plain value. The
 * last test checks that a written record takes the place of the default.
 */
#include "sim_korrim/SimKorrimObjectStore.h"

#include <gtest/gtest.h>

namespace
{

// Reads with at(), so a record that is too short throws and fails the test instead of reading past
// its end. Each high byte is widened before its shift, because 0xBE << 24 does not fit a signed
// int.
std::uint32_t be32 (const SimKorrim::Bytes& b, std::size_t offset)
{
    return (std::uint32_t (b.at (offset)) << 24) | (std::uint32_t (b.at (offset + 1)) << 16) | (std::uint32_t (b.at (offset + 2)) << 8) |
           b.at (offset + 3);
}

std::uint16_t be16 (const SimKorrim::Bytes& b, std::size_t offset)
{
    return static_cast<std::uint16_t> ((b.at (offset) << 8) | b.at (offset + 1));
}

TEST (SimKorrimRecords, StoreServesEveryRecordInItsSize)
{
    const SimKorrim::ObjectStore store;
    struct Case
    {
        std::uint8_t dataType;
        std::uint32_t argument;
        std::size_t size;
    };
    const Case cases[] = {
        { SimKorrim::kitRecord, 0, 2682 },         { SimKorrim::soundRecord, 0, 168 },         { SimKorrim::soundRecord, 11, 168 },
        { SimKorrim::fxRecord, 12, 108 },          { SimKorrim::performanceRecord, 0, 229 },   { SimKorrim::sceneRecord, 0, 192 },
        { SimKorrim::settingsRecord, 0, 2087 },    { SimKorrim::globalsRecord, 0, 80 },        { SimKorrim::kitSetup, 0, 23 },
        { SimKorrim::soundSetup, 3, 59 },          { SimKorrim::kitNameListing, 0, 2048 },     { SimKorrim::soundPoolListing, 0, 3072 },
        { SimKorrim::soundBankListing, 15, 6144 }, { SimKorrim::sampleFsDirListing, 0, 9224 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (store.read (c.dataType, c.argument).size(), c.size) << int (c.dataType) << "/" << c.argument;
    // Sounds end at argument 11; 12 is valid for the effect record above but gives an empty result
    // for a sound.
    EXPECT_TRUE (store.read (SimKorrim::soundRecord, 12).empty());
    EXPECT_FALSE (store.contains (99));
}

TEST (SimKorrimRecords, OlderVersionsInTheirOwnLayouts)
{
    struct Case
    {
        std::uint32_t version;
        std::size_t size;
    };
    for (const auto& c : { Case { 0, 2695 }, Case { 1, 2695 }, Case { 2, 2695 }, Case { 3, 2647 }, Case { 4, 2681 }, Case { 5, 2682 } })
    {
        const auto kit = SimKorrim::makeKitRecord (c.version);
        EXPECT_EQ (kit.size(), c.size) << c.version;
        EXPECT_EQ (be32 (kit, 0), c.version);
        // The markers frame the twelfth sound, so a wrong sound size shows up here: it starts at
        // 46 + 172 * 11 = 1938 up to version 2, and at 46 + 168 * 11 = 1894 from version 3.
        const std::size_t soundSize = c.version <= 2 ? 172 : 168;
        EXPECT_EQ (be32 (kit, 46 + soundSize * 11), 0xBEEFBACEu) << c.version;
        EXPECT_EQ (be32 (kit, 46 + soundSize * 12 - 4), 0xBACEF00Cu) << c.version;
    }
    for (std::uint32_t version : { 0u, 1u, 2u })
    {
        const auto sound = SimKorrim::makeSoundRecord (1, version);
        // Stops the test on a wrong size, since the unchecked indexing below relies on it.
        ASSERT_EQ (sound.size(), 172u);
        EXPECT_EQ (be32 (sound, 4), version);
        EXPECT_EQ (sound[124], 2); // SD Hard
        EXPECT_EQ (sound[127], version == 2 ? 1 : 0);
        EXPECT_EQ (be32 (sound, 136), 0xFFFFFFFFu); // no sample
    }
    EXPECT_THROW (SimKorrim::makeSoundRecord (0, 4), std::invalid_argument);
    EXPECT_THROW (SimKorrim::makeSoundRecord (12), std::out_of_range);
}

TEST (SimKorrimRecords, BigEndianFields)
{
    const auto sound = SimKorrim::makeSoundRecord (7);
    EXPECT_EQ (be32 (sound, 0), 0xBEEFBACEu);
    EXPECT_EQ (be16 (sound, 28 + 2), 27648 + 1536); // high tom tune
    EXPECT_EQ (sound[124], 8);
    EXPECT_EQ (be32 (sound, 164), 0xBACEF00Cu);

    const auto settings = SimKorrim::makeSettingsRecord();
    EXPECT_EQ (be16 (settings, 4), 14400);
    EXPECT_EQ (settings[27], 100);
    EXPECT_EQ (be32 (settings, 31), 0xFFFFFFFFu) << "slot 0 holds no sample";
    // Slot 1 starts at 31 + 16 = 47, and its second word lies 4 bytes further on.
    EXPECT_EQ (be32 (settings, 51), 0x12345678u);

    const auto setup = SimKorrim::makeSoundSetup (3);
    EXPECT_EQ (setup[0], 0x00);
    EXPECT_EQ (setup[1], 0x03);

    const auto pool = SimKorrim::makeSoundPoolListing();
    EXPECT_EQ (be32 (pool, 4), 258u);
    EXPECT_EQ (pool[48], 0xFF);

    const auto bank = SimKorrim::makeSoundBankListing (2);
    // The last of 256 entries of 24 bytes: bank 2 numbers its sounds on from 512, so this one is
    // 767.
    EXPECT_EQ (be16 (bank, 24 * 255 + 2), 2 * 256 + 255);
}

TEST (SimKorrimRecords, RecordsCanBeReplaced)
{
    SimKorrim::ObjectStore store;
    // A version 2 kit has 2695 bytes and the default 2682, so the size alone tells which one is
    // read back.
    store.write (SimKorrim::kitRecord, 0, SimKorrim::makeKitRecord (2));
    EXPECT_EQ (store.read (SimKorrim::kitRecord).size(), 2695u);
}

} // namespace
