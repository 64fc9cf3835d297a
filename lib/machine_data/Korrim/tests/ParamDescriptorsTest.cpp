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

// Rows 0 to 99 as the instrument defines them: the track rows, the none row, the trig rows and the
// blocks every machine shares.
TEST (KorrimParamDescriptors, SharedRowsHoldTheirValues)
{
    struct Row
    {
        int row, block, slot;
        const char* name;
        const char* group;
        int min, max, defaultValue, transmitNumber;
        std::uint32_t flags;
    };
    const Row trackRows[] = {
        { 0, -1, -1, "Error", "", 0, 0, 0, 0, 0 },
        { 5, -1, -1, "Error", "", 0, 0, 0, 5, 0 },
        { 6, -1, -1, "Machine Type", "", 0, 0, 0, 6, 0 },
        { 7, -1, -1, "Error", "", 0, 0, 0, 7, 0 },
        { 8, -1, -1, "Solo", "", 0, 256, 0, 8, 0 },
        { 9, -1, -1, "Mute", "", 0, 256, 0, 9, 0 },
        { 10, -1, -1, "Level", "", 0, 32512, 25600, 10, 0 },
        { 14, -1, -1, "Error", "", 0, 0, 0, 14, 0 },
        { 15, -1, -1, "Active Track", "", 0, 3072, 0, 15, 0 },
    };
    const Row sharedRows[] = {
        { 28, 57, 0, "None", "", 0, 32512, 0, 35, 0x600 },
        { 29, 56, 0, "Note", "", 9216, 21504, 15360, 40, 0x0 },
        { 30, 56, 1, "Velocity", "", 256, 32512, 25600, 41, 0x0 },
        { 31, 56, 2, "Length", "", 0, 32512, 25600, 42, 0x0 },
        { 32, 56, 3, "Micro Timing", "", -5888, 5888, 0, 43, 0x0 },
        { 33, 56, 8, "Trig Condition", "", 0, 16384, 0, 44, 0x0 },
        { 34, 56, 4, "Synthesis Trig", "", 0, 256, 256, 45, 0x0 },
        { 35, 56, 5, "Sample Trig", "", 0, 256, 0, 46, 0x0 },
        { 36, 56, 6, "Env.F Trig", "", 0, 256, 256, 47, 0x0 },
        { 37, 56, 7, "LFO Trig", "", 0, 256, 0, 48, 0x0 },
        { 38, 56, 9, "Probability", "", 0, 25600, 25600, 0, 0x0 },
        { 39, 49, 17, "Tune", "Sample", 10240, 22528, 16384, 50, 0x600 },
        { 40, 49, 18, "Fine Tune", "Sample", 0, 32512, 16384, 51, 0x600 },
        { 41, 49, 19, "Sample Slot", "Sample", 0, 32512, 0, 52, 0x600 },
        { 42, 49, 20, "Bit Reduction", "Sample", 0, 32512, 0, 53, 0x600 },
        { 43, 49, 21, "Start", "Sample", 0, 30720, 0, 54, 0x600 },
        { 44, 49, 22, "End", "Sample", 0, 30720, 30720, 55, 0x600 },
        { 45, 49, 23, "Loop", "Sample", 0, 256, 0, 56, 0x600 },
        { 46, 49, 24, "Level", "Sample", 0, 32512, 25600, 57, 0x600 },
        { 47, 50, 30, "Frequency", "Filter", 0, 32512, 32512, 60, 0x600 },
        { 48, 50, 31, "Resonance", "Filter", 0, 32512, 0, 61, 0x600 },
        { 49, 50, 32, "Filter Type", "", 0, 1536, 0, 62, 0x0 },
        { 50, 50, 26, "Attack Time", "Filter", 0, 32512, 0, 63, 0x600 },
        { 51, 50, 27, "Decay Time", "Filter", 0, 32512, 16384, 64, 0x600 },
        { 52, 50, 28, "Sustain Level", "Filter", 0, 32512, 0, 65, 0x600 },
        { 53, 50, 29, "Release Time", "Filter", 0, 32512, 16384, 66, 0x600 },
        { 54, 50, 25, "Env. Depth", "Filter", 0, 32512, 16384, 67, 0x600 },
        { 55, 48, 39, "Accent Level", "", 0, 32512, 8192, 70, 0x600 },
        { 56, 48, 33, "Attack Time", "Amp", 0, 32512, 0, 71, 0x600 },
        { 57, 48, 34, "Hold Time", "Amp", 0, 32512, 0, 72, 0x600 },
        { 58, 48, 35, "Decay Time", "Amp", 0, 32512, 32512, 73, 0x600 },
        { 59, 48, 36, "Overdrive", "", 0, 32512, 0, 74, 0x600 },
        { 60, 48, 40, "Delay Send", "", 0, 32512, 0, 75, 0x600 },
        { 61, 48, 41, "Reverb Send", "", 0, 32512, 0, 76, 0x600 },
        { 62, 48, 38, "Pan", "", 0, 32512, 16384, 77, 0x600 },
        { 63, 48, 37, "Volume", "", 0, 32512, 28160, 78, 0x600 },
        { 64, 55, 5, "Speed", "LFO", 0, 32512, 28672, 80, 0x200 },
        { 65, 55, 1, "Multiplier", "LFO", 0, 5888, 1024, 81, 0x200 },
        { 66, 55, 6, "Fade In/Out", "LFO", 0, 32512, 16384, 82, 0x200 },
        { 67, 55, 4, "Destination", "LFO", 0, 32512, 0, 83, 0x10000 },
        { 68, 55, 2, "Waveform", "LFO", 0, 1536, 0, 84, 0x200 },
        { 69, 55, 7, "Start Phase", "LFO", 0, 32512, 0, 85, 0x200 },
        { 70, 55, 3, "Trig Mode", "LFO", 0, 1024, 0, 86, 0x200 },
        { 71, 55, 8, "Depth", "LFO", 0, 32767, 16384, 87, 0x200 },
        { 72, 52, 9, "Delay Time", "", 0, 32512, 5888, 90, 0x600 },
        { 73, 52, 10, "Pingpong", "Delay", 0, 256, 0, 91, 0x600 },
        { 74, 52, 11, "Stereo Width", "Delay", 0, 32512, 16384, 92, 0x600 },
        { 75, 52, 12, "Feedback", "Delay", 0, 32512, 8192, 93, 0x600 },
        { 76, 52, 13, "HP Filter", "Delay", 0, 32512, 8192, 94, 0x600 },
        { 77, 52, 14, "LP Filter", "Delay", 0, 32512, 24576, 95, 0x600 },
        { 78, 52, 15, "Reverb Send", "Delay", 0, 32512, 0, 96, 0x600 },
        { 79, 52, 16, "Mix Volume", "Delay", 0, 32512, 28160, 97, 0x600 },
        { 80, 52, 17, "Delay Overdr.", "", 0, 32512, 0, 98, 0x600 },
        { 81, 52, 18, "Del Dist/Comp", "", 0, 256, 0, 99, 0x0 },
        { 82, 51, 19, "Pre-delay", "Reverb", 0, 32512, 2048, 100, 0x600 },
        { 83, 51, 20, "Decay Time", "Reverb", 0, 32512, 10240, 101, 0x600 },
        { 84, 51, 21, "Shelving Freq", "Reverb", 0, 32512, 16384, 102, 0x600 },
        { 85, 51, 22, "Shelving Gain", "Reverb", 0, 32512, 8192, 103, 0x600 },
        { 86, 51, 23, "HP Filter", "Reverb", 0, 32512, 8192, 104, 0x600 },
        { 87, 51, 24, "LP Filter", "Reverb", 0, 32512, 24576, 105, 0x600 },
        { 88, 51, 25, "Mix Volume", "Reverb", 0, 32512, 28160, 106, 0x600 },
        { 89, 51, 26, "Rev Dist/Comp", "", 0, 256, 256, 107, 0x0 },
        { 90, 54, 27, "Dist Amount", "", 0, 32512, 0, 110, 0x600 },
        { 91, 54, 28, "Dist Symmetry", "", 0, 32512, 16384, 111, 0x600 },
        { 92, 53, 30, "Threshold", "Compressor", 0, 32512, 24576, 120, 0x600 },
        { 93, 53, 35, "Makeup Gain", "Compressor", 0, 32512, 0, 121, 0x600 },
        { 94, 53, 36, "Dry/Wet Mix", "Compressor", 0, 32512, 0, 122, 0x600 },
        { 95, 53, 31, "Attack (ms)", "Compressor", 0, 1536, 512, 123, 0x600 },
        { 96, 53, 32, "Release (s)", "Compressor", 0, 1792, 512, 124, 0x600 },
        { 97, 53, 34, "Sidechain EQ", "Compressor", 0, 768, 256, 125, 0x600 },
        { 98, 53, 33, "Comp. Ratio", "Compressor", 0, 768, 0, 126, 0x600 },
        { 99, 53, 37, "Volume", "Compressor", 0, 32512, 16384, 127, 0x600 },
    };
    auto check = [] (const Row& r)
    {
        const auto& d = Korrim::paramDescriptors[static_cast<std::size_t> (r.row)];
        SCOPED_TRACE ("row " + std::to_string (r.row));
        EXPECT_EQ (d.block, r.block);
        EXPECT_EQ (d.slot, r.slot);
        EXPECT_STREQ (d.name, r.name);
        EXPECT_STREQ (d.group != nullptr ? d.group : "", r.group);
        EXPECT_EQ (d.min, r.min);
        EXPECT_EQ (d.max, r.max);
        EXPECT_EQ (d.defaultValue, r.defaultValue);
        EXPECT_EQ (d.transmitNumber, r.transmitNumber);
        EXPECT_EQ (d.flags, r.flags);
    };
    for (const auto& r : trackRows)
        check (r);
    for (int i = 1; i <= 5; ++i)
        check ({ i, -1, -1, "Error", "", 0, 0, 0, i, 0 });
    for (int i = 11; i <= 14; ++i)
        check ({ i, -1, -1, "Error", "", 0, 0, 0, i, 0 });
    for (int i = 0; i < 12; ++i)
    {
        const std::string name = "Performance " + std::to_string (i + 1);
        check ({ 16 + i, -1, -1, name.c_str(), "", 0, 32512, 0, 20 + i, 0 });
    }
    ASSERT_EQ (std::size (sharedRows), 72u);
    for (const auto& r : sharedRows)
        check (r);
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
