#include "korrim_storage/KorrimParamDescriptors.h"
#include "korrim_storage/KorrimStorageRecords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace
{

void buildMapsOnce()
{
    if (!Korrim::parameterMapsBuilt())
        Korrim::buildParameterMaps();
}

// Machine blocks in table order; transmit numbers are 130 + 10 * position + row within the block.
const std::vector<int> machineBlockOrder { 0,  1,  2,  3,  4,  5,  6,  7,  8,  11, 12, 9,  10, 13,
                                           14, 21, 17, 18, 24, 19, 20, 15, 16, 22, 26, 23, 25, 28 };

TEST (KorrimParamDescriptors, RowsAreWellFormed)
{
    const auto& rows = Korrim::paramDescriptors;
    ASSERT_EQ (rows.size(), 416u);
    EXPECT_STREQ (rows[0].name, "Error");
    EXPECT_EQ (rows[0].block, -1);
    EXPECT_EQ (rows[0].transmitNumber, 0);

    const std::set<std::uint32_t> flagValues { 0x600, 0x200, 0x10000, 0x0 };
    std::set<int> transmitNumbers;
    for (int r = 0; r < 416; ++r)
    {
        const auto& d = rows[static_cast<std::size_t> (r)];
        SCOPED_TRACE ("row " + std::to_string (r) + " " + d.name);
        EXPECT_LE (d.min, d.defaultValue);
        EXPECT_LE (d.defaultValue, d.max);
        EXPECT_TRUE (flagValues.count (d.flags));
        if (d.transmitNumber != 0)
        {
            EXPECT_TRUE (transmitNumbers.insert (d.transmitNumber).second) << "transmit " << d.transmitNumber;
        }

        // Whole multiples of 256, save the maxima of the LFO depth and of blocks 38 to 41.
        const bool maxMayBeFine = r == 71 || (d.block >= 38 && d.block <= 41);
        EXPECT_EQ (d.min % 256, 0);
        EXPECT_EQ (d.defaultValue % 256, 0);
        if (!maxMayBeFine)
        {
            EXPECT_EQ (d.max % 256, 0);
        }

        if (d.block >= 0 && d.block < 48)
        {
            EXPECT_GE (d.slot, 9);
            EXPECT_LE (d.slot, 16);
        }
        if (d.block == -1)
        {
            EXPECT_EQ (d.slot, -1);
        }
        if (r >= 289)
        {
            EXPECT_EQ (d.transmitNumber, 0);
        }
    }
    EXPECT_EQ (rows[15].max, 3072);
    EXPECT_STREQ (rows[27].name, "Performance 12");
    EXPECT_EQ (rows[27].transmitNumber, 31);
    EXPECT_STREQ (rows[415].name, "CB_VCA");
}

TEST (KorrimParamDescriptors, MachineRowsFollowTheTransmitNumberRule)
{
    int r = 100;
    for (std::size_t m = 0; m < machineBlockOrder.size(); ++m)
    {
        int j = 0;
        while (r <= 288 && Korrim::paramDescriptors[static_cast<std::size_t> (r)].block == machineBlockOrder[m])
        {
            EXPECT_EQ (Korrim::paramDescriptors[static_cast<std::size_t> (r)].transmitNumber, 130 + 10 * static_cast<int> (m) + j)
                << "row " << r;
            ++r;
            ++j;
        }
        EXPECT_GT (j, 0) << "block " << machineBlockOrder[m];
    }
    EXPECT_EQ (r, 289);
}

TEST (KorrimParamDescriptors, RepeatedBlocksCopyTheirOriginals)
{
    struct Repeat
    {
        int firstRow, block, originalFirstRow, rows;
    };
    const Repeat repeats[] = { { 289, 30, 100, 8 }, { 297, 31, 108, 8 }, { 305, 32, 116, 8 }, { 313, 33, 124, 8 }, { 321, 34, 132, 8 },
                               { 329, 35, 140, 8 }, { 337, 36, 186, 8 }, { 345, 37, 194, 8 }, { 353, 29, 156, 5 } };
    for (const auto& rep : repeats)
    {
        for (int i = 0; i < rep.rows; ++i)
        {
            const auto& copy = Korrim::paramDescriptors[static_cast<std::size_t> (rep.firstRow + i)];
            const auto& original = Korrim::paramDescriptors[static_cast<std::size_t> (rep.originalFirstRow + i)];
            EXPECT_EQ (copy.block, rep.block);
            EXPECT_EQ (copy.slot, original.slot);
            EXPECT_STREQ (copy.name, original.name);
            EXPECT_EQ (copy.min, original.min);
            EXPECT_EQ (copy.max, original.max);
            EXPECT_EQ (copy.defaultValue, original.defaultValue);
            EXPECT_EQ (copy.flags, original.flags);
        }
    }
    EXPECT_EQ (Korrim::paramDescriptors[358].block, 38);
}

TEST (KorrimParamDescriptors, TransmitNumberMapInvertsTheColumn)
{
    for (int n = 0; n < 408; ++n)
    {
        const auto id = Korrim::logicalParamIdFromTlId[static_cast<std::size_t> (n)];
        if (id != 0)
        {
            EXPECT_EQ (Korrim::paramDescriptors[static_cast<std::size_t> (id)].transmitNumber, n);
        }
    }
    for (int r = 1; r < 416; ++r)
    {
        const auto n = Korrim::paramDescriptors[static_cast<std::size_t> (r)].transmitNumber;
        if (n != 0)
        {
            EXPECT_EQ (Korrim::logicalParamIdFromTlId[static_cast<std::size_t> (n)], r);
        }
    }

    struct Case
    {
        int transmit, id;
        bool message;
    };
    const Case cases[] = { { 130, 100, false }, { 35, 28, false }, { 16, 0, false }, { 0, 0, false },
                           { 407, 288, false }, { 408, 0, true },  { -1, 0, true } };
    for (const auto& c : cases)
    {
        CaptureStdout();
        EXPECT_EQ (Korrim::getLogicalParamIdFromTlId (c.transmit), c.id) << c.transmit;
        EXPECT_EQ (GetCapturedStdout(), c.message ? "getLogicalParamIdFromTlId(): invalid param!" : "");
    }
}

TEST (KorrimParamDescriptors, SlotMapsHoldTheirRows)
{
    buildMapsOnce();
    const std::vector<int> soundSlots { 28, 65, 68, 70, 67, 64, 66, 69, 71, 0,  0,  0,  0,  0,  0,  0,  0,  39, 40, 41, 42,
                                        43, 44, 45, 46, 54, 50, 51, 52, 53, 47, 48, 49, 56, 57, 58, 59, 63, 62, 55, 60, 61 };
    const std::vector<int> fxSlots { 28, 65, 68, 70, 67, 64, 66, 69, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83,
                                     84, 85, 86, 87, 88, 89, 90, 91, 0,  92, 95, 96, 98, 97, 93, 94, 99, 0,  0,  0,  0 };
    EXPECT_EQ (std::vector<int> (std::begin (Korrim::soundSlotToLogicalParamId), std::end (Korrim::soundSlotToLogicalParamId)), soundSlots);
    EXPECT_EQ (std::vector<int> (std::begin (Korrim::fxSlotToLogicalParamId), std::end (Korrim::fxSlotToLogicalParamId)), fxSlots);

    // Every machine row lands in exactly one entry.
    std::set<int> seen;
    for (int m = 0; m < 48; ++m)
        for (int s = 0; s < 8; ++s)
            if (const auto r = Korrim::machineSlotToLogicalParamId[m][s]; r != 0)
            {
                EXPECT_TRUE (seen.insert (r).second);
                EXPECT_EQ (Korrim::paramDescriptors[static_cast<std::size_t> (r)].block, m);
                EXPECT_EQ (Korrim::paramDescriptors[static_cast<std::size_t> (r)].slot, s + 9);
            }
    EXPECT_EQ (seen.size(), 316u); // rows 100 to 415 are all machine rows
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ (Korrim::machineSlotToLogicalParamId[27][s], 0);
}

TEST (KorrimParamDescriptors, SlotLookup)
{
    buildMapsOnce();
    struct Case
    {
        int machineType, slot, id;
    };
    const Case sound[] = { { 7, 9, 156 },  { 7, 12, 0 },  { 7, 15, 0 },   { 27, 9, 0 }, { 48, 9, 0 }, { -1, 9, 0 },   { 0, 0, 28 },
                           { 0, 10, 100 }, { 0, 17, 39 }, { 99, 41, 61 }, { 0, 42, 0 }, { 0, -1, 0 }, { 28, 16, 285 } };
    for (const auto& c : sound)
        EXPECT_EQ (Korrim::getSoundSlotLogicalParamId (c.machineType, c.slot), c.id) << c.machineType << "/" << c.slot;
    for (int slot : { 29, 38, 39, 40, 41, 42 })
        EXPECT_EQ (Korrim::getFxSlotLogicalParamId (slot), 0) << slot;
    EXPECT_EQ (Korrim::getFxSlotLogicalParamId (9), 72);
}

TEST (KorrimParamDescriptors, RangesAndEffectDefaults)
{
    const auto depth = Korrim::getParamRange (71);
    EXPECT_EQ (depth.min, 0);
    EXPECT_EQ (depth.max, 32767);
    EXPECT_EQ (depth.defaultValue, 16384);
    for (int id : { 416, -1, 100000 })
    {
        const auto none = Korrim::getParamRange (id);
        EXPECT_EQ (none.min, 0);
        EXPECT_EQ (none.max, 0);
        EXPECT_EQ (none.defaultValue, 0);
    }

    Korrim::fxParams_t fx;
    for (auto& w : fx.params)
        w = 0xABCD;
    Korrim::setFxParamsToDefaults (&fx);
    const std::vector<std::uint16_t> expected { 0,     1024, 0,     0,   0,   28672, 16384, 0,     16384, 5888,  0,     16384, 8192, 8192,
                                                24576, 0,    28160, 0,   0,   2048,  10240, 16384, 8192,  8192,  24576, 28160, 256,  0,
                                                16384, 0,    24576, 512, 512, 0,     256,   0,     0,     16384, 0,     0,     0,    0 };
    EXPECT_EQ (std::vector<std::uint16_t> (std::begin (fx.params), std::end (fx.params)), expected);
    Korrim::setFxParamsToDefaults (nullptr);
}

TEST (KorrimParamDescriptors, RepeatedBuildWarnsAndKeepsTheMaps)
{
    buildMapsOnce();
    Korrim::soundSlotToLogicalParamId[0] = 12345; // a rebuild would restore 28
    CaptureStdout();
    EXPECT_EQ (Korrim::buildParameterMaps(), 0);
    EXPECT_EQ (GetCapturedStdout(), "Parameter maps already built. Check for redundant call to buildParameterMaps().\n");
    EXPECT_EQ (Korrim::soundSlotToLogicalParamId[0], 12345);
    Korrim::soundSlotToLogicalParamId[0] = 28;
}

} // namespace
