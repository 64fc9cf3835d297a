/*
 * Pins the parameter descriptor table and the lookups around it to literal values. A row number is
 * the logical parameter id, with row 0 standing for no parameter. Two kinds of key lead to an id:
 * a transmit number, through one map, and a slot, through the sound, FX and machine maps. The
 * first tests check the rows, the later ones check that the maps agree with them. The slot maps
 * are global, so tests that read them call buildMapsOnce first, and the last test puts back the
 * entry it alters.
 */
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

// Tests can run alone or in shuffled order, so a test that reads the slot maps calls this instead
// of relying on an earlier test to have built them.
void buildMapsOnce()
{
    // Without this check a second test in the same process would build again, and a repeated
    // buildParameterMaps call prints a warning to stdout, as the last test shows.
    if (!Korrim::parameterMapsBuilt())
        Korrim::buildParameterMaps();
}

// Machine blocks in table order; transmit numbers are 130 + 10 * position + row within the block.
const std::vector<int> machineBlockOrder { 0,  1,  2,  3,  4,  5,  6,  7,  8,  11, 12, 9,  10, 13,
                                           14, 21, 17, 18, 24, 19, 20, 15, 16, 22, 26, 23, 25, 28 };

// Rules that hold across the whole table. They also catch a new row that breaks a rule even if its
// literal values in the next two tests were entered with the same slip.
TEST (KorrimParamDescriptors, RowsAreWellFormed)
{
    const auto& rows = Korrim::paramDescriptors;
    // An ASSERT, because the loop below indexes up to row 415 and must not run on a shorter table.
    ASSERT_EQ (rows.size(), 416u);
    EXPECT_STREQ (rows[0].name, "Error");
    // The lookups return id 0 for an unused or invalid key, so row 0 must not carry a real
    // parameter: no block, no transmit number.
    EXPECT_EQ (rows[0].block, -1);
    EXPECT_EQ (rows[0].transmitNumber, 0);

    // A row carries exactly one of these four values. 0x600 is 0x200 with 0x400 added, yet 0x400
    // alone is not accepted, so a new combination of flags has to be entered here as well.
    const std::set<std::uint32_t> flagValues { 0x600, 0x200, 0x10000, 0x0 };
    std::set<int> transmitNumbers;
    for (int r = 0; r < 416; ++r)
    {
        const auto& d = rows[static_cast<std::size_t> (r)];
        SCOPED_TRACE ("row " + std::to_string (r) + " " + d.name);
        // Equality is allowed at both ends, as many rows start at a limit. Row 44, for example,
        // has 30720 as default and as max.
        EXPECT_LE (d.min, d.defaultValue);
        EXPECT_LE (d.defaultValue, d.max);
        EXPECT_TRUE (flagValues.count (d.flags));
        // 0 means that the row has no transmit number. Many rows share it, so it stays out of the
        // set. For the others insert().second is false when an earlier row already used the
        // number.
        if (d.transmitNumber != 0)
        {
            EXPECT_TRUE (transmitNumbers.insert (d.transmitNumber).second) << "transmit " << d.transmitNumber;
        }

        // Whole multiples of 256, save the maxima of the LFO depth and of blocks 38 to 41.
        const bool maxMayBeFine = r == 71 || (d.block >= 38 && d.block <= 41);
        // This works for a negative minimum too: row 32 starts at -5888, which is -23 * 256, and
        // the remainder is 0.
        EXPECT_EQ (d.min % 256, 0);
        EXPECT_EQ (d.defaultValue % 256, 0);
        // The common maximum 32512 is 127 * 256 and passes. The exempt rows may end on 32767,
        // which leaves a remainder of 255, or on 32766, which leaves 254.
        if (!maxMayBeFine)
        {
            EXPECT_EQ (d.max % 256, 0);
        }

        // Blocks 0 to 47 belong to machine types, and each type has eight slots, 9 to 16. The
        // machine map keeps slot s at index s - 9, so a row outside this range would have no place
        // in it.
        if (d.block >= 0 && d.block < 48)
        {
            EXPECT_GE (d.slot, 9);
            EXPECT_LE (d.slot, 16);
        }
        // Block -1 marks rows 0 to 27, which belong to no block. They have no slot either and
        // appear in none of the slot maps.
        if (d.block == -1)
        {
            EXPECT_EQ (d.slot, -1);
        }
        // Rows 289 to 415 have no transmit number, so they can be found by machine type and slot
        // but not by getLogicalParamIdFromTlId.
        if (r >= 289)
        {
            EXPECT_EQ (d.transmitNumber, 0);
        }
    }
    EXPECT_EQ (rows[15].max, 3072);
    // Row 27 ends the run of twelve performance rows that starts at row 16 with transmit number
    // 20, so its number is 20 + 11 = 31.
    EXPECT_STREQ (rows[27].name, "Performance 12");
    EXPECT_EQ (rows[27].transmitNumber, 31);
    EXPECT_STREQ (rows[415].name, "CB_VCA");
}

// Rows 0 to 99 as the instrument defines them: the track rows, the none row, the trig rows and the
// blocks every machine shares.
TEST (KorrimParamDescriptors, SharedRowsHoldTheirValues)
{
    // The members follow the order of the braces below: block comes before slot, and max before
    // the default. Swapping two int members here would still compile and compare the wrong
    // columns.
    struct Row
    {
        int row, block, slot;
        const char* name;
        const char* group;
        int min, max, defaultValue, transmitNumber;
        std::uint32_t flags;
    };
    // Rows 1 to 4, 11 to 13 and 16 to 27 are not in this list. They follow a pattern and are
    // compared in the loops further down.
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
    // Slot order differs from row order: in block 50 row 47 has slot 30 and row 54 has slot 25.
    // Slots also repeat between blocks, as slot 9 does for row 38 in block 56 and row 72 in block
    // 52, so a slot number means something only together with its block.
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
    // The trace adds the row number to a failure, since the expectations sit in one lambda and the
    // line of the failure alone would not tell which row was wrong.
    auto check = [] (const Row& r)
    {
        const auto& d = Korrim::paramDescriptors[static_cast<std::size_t> (r.row)];
        SCOPED_TRACE ("row " + std::to_string (r.row));
        EXPECT_EQ (d.block, r.block);
        EXPECT_EQ (d.slot, r.slot);
        EXPECT_STREQ (d.name, r.name);
        // EXPECT_STREQ treats a null pointer and an empty string as different. A table row without
        // a group may hold either, so null is turned into an empty string before the comparison.
        EXPECT_STREQ (d.group != nullptr ? d.group : "", r.group);
        EXPECT_EQ (d.min, r.min);
        EXPECT_EQ (d.max, r.max);
        EXPECT_EQ (d.defaultValue, r.defaultValue);
        EXPECT_EQ (d.transmitNumber, r.transmitNumber);
        EXPECT_EQ (d.flags, r.flags);
    };
    for (const auto& r : trackRows)
        check (r);
    // These rows share the name "Error" with row 0 but do have a transmit number, which equals the
    // row: row 3 has number 3.
    for (int i = 1; i <= 5; ++i)
        check ({ i, -1, -1, "Error", "", 0, 0, 0, i, 0 });
    for (int i = 11; i <= 14; ++i)
        check ({ i, -1, -1, "Error", "", 0, 0, 0, i, 0 });
    // From row 16 on the transmit number no longer equals the row: row 16 has 20 and row 27 has
    // 31. The numbers 16 to 19 belong to no row.
    for (int i = 0; i < 12; ++i)
    {
        const std::string name = "Performance " + std::to_string (i + 1);
        // The temporary Row keeps a bare pointer into name. That works because check finishes
        // before name is destroyed at the end of this pass.
        check ({ 16 + i, -1, -1, name.c_str(), "", 0, 32512, 0, 20 + i, 0 });
    }
    // Rows 28 to 99 make 72 entries. The loop compares just the rows that are listed, so without
    // this count a deleted line would go unnoticed.
    ASSERT_EQ (std::size (sharedRows), 72u);
    for (const auto& r : sharedRows)
        check (r);
}

// Rows 100 to 415: the machine blocks, the blocks that repeat earlier ones (their group is not
// compared) and the blocks 38 to 47.
TEST (KorrimParamDescriptors, MachineRowsHoldTheirValues)
{
    // A null group means that the column is left out of the comparison for this row. An empty
    // string is different: it is compared.
    struct Row
    {
        int row, block, slot;
        const char* name;
        const char* group;
        int min, max, defaultValue, transmitNumber;
        std::uint32_t flags;
    };
    // Transmit numbers move on to the next ten at each new block. Block 7 has five rows with 200
    // to 204, and block 8 then starts at 210. From row 289 on the number is 0. Rows 289 to 357
    // have a null group, while blocks 38 to 47 have an empty one.
    const Row rows[] = {
        { 100, 0, 10, "Tune", "BD HD", 0, 32512, 14848, 130, 0x600 },
        { 101, 0, 9, "Level", "BD HD", 0, 32512, 25600, 131, 0x600 },
        { 102, 0, 12, "Hold Time", "BD HD", 0, 32512, 10240, 132, 0x600 },
        { 103, 0, 11, "Decay Time", "BD HD", 0, 32512, 12032, 133, 0x600 },
        { 104, 0, 13, "Sweep Time", "BD HD", 0, 32512, 23040, 134, 0x600 },
        { 105, 0, 14, "Snap Amount", "BD HD", 0, 32512, 1536, 135, 0x600 },
        { 106, 0, 15, "Waveform", "BD HD", 0, 512, 0, 136, 0x600 },
        { 107, 0, 16, "Tick Level", "BD HD", 0, 32512, 16384, 137, 0x600 },
        { 108, 1, 10, "Tune", "BD CL", 0, 32512, 13312, 140, 0x600 },
        { 109, 1, 9, "Level", "BD CL", 0, 32512, 25600, 141, 0x600 },
        { 110, 1, 12, "Hold Time", "BD CL", 0, 32512, 8192, 142, 0x600 },
        { 111, 1, 11, "Decay Time", "BD CL", 0, 32512, 8192, 143, 0x600 },
        { 112, 1, 13, "Sweep Time", "BD CL", 0, 32512, 16384, 144, 0x600 },
        { 113, 1, 14, "Sweep Depth", "BD CL", 0, 32512, 10752, 145, 0x600 },
        { 114, 1, 15, "Waveform", "BD CL", 0, 512, 256, 146, 0x600 },
        { 115, 1, 16, "Transient", "BD CL", 0, 14080, 4352, 147, 0x600 },
        { 116, 2, 12, "Sweep Depth", "SD HD", 0, 32512, 32512, 150, 0x600 },
        { 117, 2, 11, "Decay Time", "SD HD", 0, 32512, 19456, 151, 0x600 },
        { 118, 2, 9, "Level", "SD HD", 0, 32512, 25600, 152, 0x600 },
        { 119, 2, 13, "Tick Level", "SD HD", 0, 32512, 16384, 153, 0x600 },
        { 120, 2, 14, "Noise Decay", "SD HD", 0, 32512, 8192, 154, 0x600 },
        { 121, 2, 15, "Noise Level", "SD HD", 0, 32512, 16384, 155, 0x600 },
        { 122, 2, 10, "Tune", "SD HD", 0, 32512, 16384, 156, 0x600 },
        { 123, 2, 16, "Sweep Time", "SD HD", 0, 32512, 11008, 157, 0x600 },
        { 124, 3, 10, "Tune", "SD CL", 0, 32512, 13312, 160, 0x600 },
        { 125, 3, 16, "Osc Balance", "SD CL", 0, 32512, 8192, 161, 0x600 },
        { 126, 3, 12, "Detune", "SD CL", 0, 32512, 12288, 162, 0x600 },
        { 127, 3, 11, "Decay Time", "SD CL", 0, 32512, 12288, 163, 0x600 },
        { 128, 3, 14, "Noise Decay", "SD CL", 0, 32512, 16384, 164, 0x600 },
        { 129, 3, 13, "Snap Amount", "SD CL", 0, 32512, 16384, 165, 0x600 },
        { 130, 3, 15, "Noise Level", "SD CL", 0, 32512, 16384, 166, 0x600 },
        { 131, 3, 9, "Level", "SD CL", 0, 32512, 25600, 167, 0x600 },
        { 132, 4, 12, "Sweep Depth", "RS HD", 0, 32512, 32512, 170, 0x600 },
        { 133, 4, 11, "Decay Time", "RS HD", 0, 32512, 13312, 171, 0x600 },
        { 134, 4, 9, "Level", "RS HD", 0, 32512, 25600, 172, 0x600 },
        { 135, 4, 13, "Tick Level", "RS HD", 0, 32512, 12288, 173, 0x600 },
        { 136, 4, 14, "Noise Level", "RS HD", 0, 32512, 2048, 174, 0x600 },
        { 137, 4, 15, "Symmetry", "RS HD", 0, 32512, 16384, 175, 0x600 },
        { 138, 4, 10, "Tune", "RS HD", 0, 32512, 16384, 176, 0x600 },
        { 139, 4, 16, "Sweep Time", "RS HD", 0, 32512, 8704, 177, 0x600 },
        { 140, 5, 12, "Osc Balance", "RS CL", 0, 32512, 16384, 180, 0x600 },
        { 141, 5, 11, "Decay Time", "RS CL", 0, 32512, 16384, 181, 0x600 },
        { 142, 5, 10, "Tune Osc1", "RS CL", 0, 32512, 16384, 182, 0x600 },
        { 143, 5, 13, "Tune Osc2", "RS CL", 0, 32512, 16384, 183, 0x600 },
        { 144, 5, 9, "Level", "RS CL", 0, 32512, 25600, 184, 0x600 },
        { 145, 5, 16, "Tick Level", "RS CL", 0, 32512, 16384, 185, 0x600 },
        { 146, 5, 15, "Noise Level", "RS CL", 0, 32512, 4096, 186, 0x600 },
        { 147, 5, 14, "Symmetry", "RS CL", 0, 32512, 16384, 187, 0x600 },
        { 148, 6, 9, "Level", "CP CL", 0, 32512, 29440, 190, 0x600 },
        { 149, 6, 11, "Noise Decay", "CP CL", 0, 32512, 14080, 191, 0x600 },
        { 150, 6, 13, "Clap Rate", "CP CL", 0, 32512, 21760, 192, 0x600 },
        { 151, 6, 12, "Clap Number", "CP CL", 0, 32512, 512, 193, 0x600 },
        { 152, 6, 10, "Noise Tone", "CP CL", 0, 32512, 16384, 194, 0x600 },
        { 153, 6, 14, "Noise Level", "CP CL", 0, 32512, 23040, 195, 0x600 },
        { 154, 6, 15, "Random Claps", "CP CL", 0, 32512, 8192, 196, 0x600 },
        { 155, 6, 16, "Clap Decay", "CP CL", 0, 32512, 23040, 197, 0x600 },
        { 156, 7, 9, "Level", "BT CL", 0, 32512, 25600, 200, 0x600 },
        { 157, 7, 10, "Tune", "BT CL", 0, 32512, 20480, 201, 0x600 },
        { 158, 7, 11, "Decay Time", "BT CL", 0, 32512, 16128, 202, 0x600 },
        { 159, 7, 14, "Snap", "BT CL", 0, 768, 256, 203, 0x600 },
        { 160, 7, 13, "Noise Level", "BT CL", 0, 32512, 0, 204, 0x600 },
        { 161, 8, 9, "Level", "XT CL", 0, 32512, 25600, 210, 0x600 },
        { 162, 8, 10, "Tune", "XT CL", 0, 32512, 27648, 211, 0x600 },
        { 163, 8, 11, "Decay Time", "XT CL", 0, 32512, 17920, 212, 0x600 },
        { 164, 8, 12, "Sweep Depth", "XT CL", 0, 32512, 10752, 213, 0x600 },
        { 165, 8, 13, "Sweep Time", "XT CL", 0, 32512, 7424, 214, 0x600 },
        { 166, 8, 14, "Noise Decay", "XT CL", 0, 32512, 1280, 215, 0x600 },
        { 167, 8, 15, "Noise Level", "XT CL", 0, 32512, 25600, 216, 0x600 },
        { 168, 8, 16, "Noise Tone", "XT CL", 0, 32512, 16384, 217, 0x600 },
        { 169, 11, 9, "Level1", "CY CL", 0, 32512, 32512, 220, 0x600 },
        { 170, 11, 10, "Tune", "CY CL", 0, 32512, 16384, 221, 0x600 },
        { 171, 11, 11, "Decay", "CY CL", 0, 32512, 16384, 222, 0x600 },
        { 172, 11, 12, "Noise Color", "CY CL", 0, 32512, 16384, 223, 0x600 },
        { 173, 11, 13, "Tone", "CY CL", 0, 32512, 16384, 224, 0x600 },
        { 174, 12, 9, "Level", "CB CL", 0, 32512, 25600, 230, 0x600 },
        { 175, 12, 11, "Decay Time", "CB CL", 0, 32512, 5120, 231, 0x600 },
        { 176, 12, 10, "Tune", "CB CL", 0, 32512, 16640, 232, 0x600 },
        { 177, 12, 12, "Detune", "CB CL", 0, 32512, 13824, 233, 0x600 },
        { 178, 9, 9, "Level", "CH CL", 0, 32512, 25600, 240, 0x600 },
        { 179, 9, 11, "Decay Time", "CH CL", 0, 32512, 8192, 241, 0x600 },
        { 180, 9, 10, "Tune", "CH CL", 0, 32512, 16384, 242, 0x600 },
        { 181, 9, 12, "Noise Color", "CH CL", 0, 32512, 16384, 243, 0x600 },
        { 182, 10, 9, "Level", "OH CL", 0, 32512, 25600, 250, 0x600 },
        { 183, 10, 11, "Decay Time", "OH CL", 0, 32512, 8192, 251, 0x600 },
        { 184, 10, 10, "Tune", "OH CL", 0, 32512, 16384, 252, 0x600 },
        { 185, 10, 12, "Noise Color", "OH CL", 0, 32512, 16384, 253, 0x600 },
        { 186, 13, 10, "Tune", "BD FM", 0, 32512, 13312, 260, 0x600 },
        { 187, 13, 9, "Level", "BD FM", 0, 32512, 25600, 261, 0x600 },
        { 188, 13, 12, "FM Amount", "BD FM", 0, 32512, 8192, 262, 0x600 },
        { 189, 13, 11, "Decay Time", "BD FM", 0, 32512, 8192, 263, 0x600 },
        { 190, 13, 13, "Sweep Time", "BD FM", 0, 32512, 12288, 264, 0x600 },
        { 191, 13, 14, "FM Sweep Time", "BD FM", 0, 32512, 8192, 265, 0x600 },
        { 192, 13, 15, "FM Decay Time", "BD FM", 0, 32512, 12288, 266, 0x600 },
        { 193, 13, 16, "FM Tune", "BD FM", 0, 32512, 8192, 267, 0x600 },
        { 194, 14, 10, "Tune", "SD FM", 0, 32512, 13312, 270, 0x600 },
        { 195, 14, 16, "FM Amount", "SD FM", 0, 32512, 32512, 271, 0x600 },
        { 196, 14, 12, "FM Tune", "SD FM", 0, 32512, 22528, 272, 0x600 },
        { 197, 14, 11, "Decay Time", "SD FM", 0, 32512, 16384, 273, 0x600 },
        { 198, 14, 14, "Noise Decay", "SD FM", 0, 32512, 8192, 274, 0x600 },
        { 199, 14, 13, "FM Decay Time", "SD FM", 0, 32512, 16384, 275, 0x600 },
        { 200, 14, 15, "Noise Level", "SD FM", 0, 32512, 16384, 276, 0x600 },
        { 201, 14, 9, "Level", "SD FM", 0, 32512, 25600, 277, 0x600 },
        { 202, 21, 10, "Tune", "BD PL", 0, 32512, 13312, 280, 0x600 },
        { 203, 21, 9, "Level", "BD PL", 0, 32512, 25600, 281, 0x600 },
        { 204, 21, 12, "Mod Type", "BD PL", 0, 256, 256, 282, 0x600 },
        { 205, 21, 11, "Decay Time", "BD PL", 0, 32512, 20480, 283, 0x600 },
        { 206, 21, 16, "Tick Level", "BD PL", 0, 32512, 16384, 284, 0x600 },
        { 207, 21, 13, "Mod Level", "BD PL", 0, 32512, 8192, 285, 0x600 },
        { 208, 21, 15, "Sweep Depth", "BD PL", 0, 32512, 25600, 286, 0x600 },
        { 209, 21, 14, "Sweep Time", "BD PL", 0, 32512, 16384, 287, 0x600 },
        { 210, 17, 9, "Level", "CH MT", 0, 32512, 25600, 290, 0x600 },
        { 211, 17, 11, "Decay Time", "CH MT", 0, 32512, 10240, 291, 0x600 },
        { 212, 17, 10, "Tune", "CH MT", 0, 32512, 16384, 292, 0x600 },
        { 213, 18, 9, "Level", "OH MT", 0, 32512, 25600, 300, 0x600 },
        { 214, 18, 11, "Decay Time", "OH MT", 0, 32512, 10240, 301, 0x600 },
        { 215, 18, 10, "Tune", "OH MT", 0, 32512, 16384, 302, 0x600 },
        { 216, 24, 9, "Level", "HH BA", 0, 32512, 28160, 310, 0x600 },
        { 217, 24, 11, "Decay Time", "HH BA", 0, 32512, 7424, 311, 0x600 },
        { 218, 24, 10, "Tune", "HH BA", 0, 32512, 16384, 312, 0x600 },
        { 219, 24, 12, "Tone", "HH BA", 0, 32512, 16384, 313, 0x600 },
        { 220, 24, 13, "Transient Decay", "HH BA", 0, 32512, 17408, 314, 0x600 },
        { 221, 24, 14, "Osc Reset", "HH BA", 0, 256, 0, 315, 0x600 },
        { 222, 24, 15, "Noise Level", "HH BA", 0, 32512, 0, 316, 0x0 },
        { 223, 24, 16, "Noise Decay", "HH BA", 0, 32512, 5120, 317, 0x0 },
        { 224, 19, 9, "Level", "CY MT", 0, 32512, 25600, 320, 0x600 },
        { 225, 19, 11, "Decay Time", "CY MT", 0, 32512, 8960, 321, 0x600 },
        { 226, 19, 10, "Tune", "CY MT", 0, 32512, 16384, 322, 0x600 },
        { 227, 19, 12, "Tone", "CY MT", 0, 32512, 25344, 323, 0x600 },
        { 228, 19, 13, "Transient Decay", "CY MT", 0, 32512, 23040, 324, 0x600 },
        { 229, 20, 9, "Level", "CB MT", 0, 32512, 25600, 330, 0x600 },
        { 230, 20, 11, "Decay Time", "CB MT", 0, 32512, 12800, 331, 0x600 },
        { 231, 20, 10, "Tune", "CB MT", 0, 32512, 22272, 332, 0x600 },
        { 232, 20, 12, "Detune", "CB MT", 0, 32512, 14848, 333, 0x600 },
        { 233, 15, 10, "LP Freq", "Noise", 0, 32512, 32512, 340, 0x600 },
        { 234, 15, 13, "LP Reso", "Noise", 0, 32512, 0, 341, 0x600 },
        { 235, 15, 12, "HP Freq", "Noise", 0, 32512, 0, 342, 0x600 },
        { 236, 15, 14, "Attack", "Noise", 0, 32512, 0, 343, 0x600 },
        { 237, 15, 15, "Sweep Time", "Noise", 0, 32512, 16384, 344, 0x600 },
        { 238, 15, 16, "Sweep Depth", "Noise", 0, 32512, 16384, 345, 0x600 },
        { 239, 15, 11, "Decay", "Noise", 0, 32512, 10240, 346, 0x600 },
        { 240, 15, 9, "Level", "Noise", 0, 32512, 25600, 347, 0x600 },
        { 241, 16, 10, "Attack Time", "Pulse", 0, 32512, 0, 350, 0x600 },
        { 242, 16, 12, "Hold Time", "Pulse", 0, 32512, 6400, 351, 0x0 },
        { 243, 16, 13, "Decay Shape", "Pulse", 0, 256, 0, 352, 0x0 },
        { 244, 16, 11, "Decay Time", "Pulse", 0, 32512, 6400, 353, 0x600 },
        { 245, 16, 14, "Repeat Time", "Pulse", 0, 32512, 12800, 354, 0x0 },
        { 246, 16, 15, "Repeat Count", "Pulse", 0, 32512, 0, 355, 0x0 },
        { 247, 16, 16, "Polarity", "Pulse", 0, 256, 0, 356, 0x600 },
        { 248, 16, 9, "Level", "Pulse", 0, 32512, 16384, 357, 0x600 },
        { 249, 22, 10, "Tune", "BD SI", 0, 32512, 13312, 360, 0x600 },
        { 250, 22, 9, "Level", "BD SI", 0, 32512, 25600, 361, 0x600 },
        { 251, 22, 12, "Hold Time", "BD SI", 0, 32512, 8192, 362, 0x600 },
        { 252, 22, 11, "Decay Time", "BD SI", 0, 32512, 16384, 363, 0x600 },
        { 253, 22, 16, "VCO Click", "BD SI", 0, 32512, 25600, 364, 0x600 },
        { 254, 22, 15, "Dust Level", "BD SI", 0, 32512, 16384, 365, 0x600 },
        { 255, 22, 14, "Sweep Depth", "BD SI", 0, 32512, 16384, 366, 0x600 },
        { 256, 22, 13, "Sweep Time", "BD SI", 0, 32512, 16384, 367, 0x600 },
        { 257, 26, 10, "Tune", "BD SH", 0, 32512, 13312, 370, 0x600 },
        { 258, 26, 9, "Level", "BD SH", 0, 32512, 25600, 371, 0x600 },
        { 259, 26, 12, "Hold Time", "BD SH", 0, 32512, 8192, 372, 0x600 },
        { 260, 26, 11, "Decay Time", "BD SH", 0, 32512, 20480, 373, 0x600 },
        { 261, 26, 16, "Tick Level", "BD SH", 0, 32512, 16384, 374, 0x600 },
        { 262, 26, 15, "Waveform", "BD SH", 0, 2304, 0, 375, 0x600 },
        { 263, 26, 14, "Sweep Depth", "BD SH", 0, 32512, 25600, 376, 0x600 },
        { 264, 26, 13, "Sweep Time", "BD SH", 0, 32512, 25600, 377, 0x600 },
        { 265, 23, 10, "Tune", "SD NA", 0, 32512, 19456, 380, 0x600 },
        { 266, 23, 9, "Level", "SD NA", 0, 32512, 25600, 381, 0x600 },
        { 267, 23, 11, "Body Decay", "SD NA", 0, 32512, 23040, 382, 0x600 },
        { 268, 23, 12, "Noise Decay", "SD NA", 0, 32512, 8192, 383, 0x600 },
        { 269, 23, 14, "Noise LPF", "SD NA", 0, 32512, 23040, 384, 0x600 },
        { 270, 23, 13, "Noise Balance", "SD NA", 0, 32512, 16384, 385, 0x600 },
        { 271, 23, 16, "Noise Reso", "SD NA", 0, 32512, 8192, 386, 0x600 },
        { 272, 23, 15, "Noise HPF", "SD NA", 0, 32512, 8192, 387, 0x600 },
        { 273, 25, 9, "Level", "CY RD", 0, 32512, 25600, 390, 0x600 },
        { 274, 25, 10, "Tune", "CY RD", 0, 32512, 16384, 391, 0x600 },
        { 275, 25, 11, "Tail Decay", "CY RD", 0, 32512, 16384, 392, 0x600 },
        { 276, 25, 13, "Hit Decay", "CY RD", 0, 32512, 16384, 393, 0x600 },
        { 277, 25, 12, "Cymbal Type", "CY RD", 0, 768, 0, 394, 0x600 },
        { 278, 25, 14, "Component 1", "CY RD", 0, 32512, 16384, 395, 0x600 },
        { 279, 25, 15, "Component 2", "CY RD", 0, 32512, 16384, 396, 0x600 },
        { 280, 25, 16, "Component 3", "CY RD", 0, 32512, 8192, 397, 0x600 },
        { 281, 28, 9, "Level", "DUAL", 0, 32512, 25600, 400, 0x600 },
        { 282, 28, 14, "Balance", "DUAL", 0, 32512, 16384, 401, 0x600 },
        { 283, 28, 10, "Osc 1 Tune", "DUAL", 0, 32512, 16384, 402, 0x600 },
        { 284, 28, 12, "Osc 2 Detune", "DUAL", 0, 32512, 4096, 403, 0x600 },
        { 285, 28, 16, "Osc Config", "DUAL", 0, 20224, 4096, 404, 0x600 },
        { 286, 28, 13, "Osc 2 Decay", "DUAL", 0, 32512, 17920, 405, 0x600 },
        { 287, 28, 15, "Bend", "DUAL", 0, 32512, 16384, 406, 0x600 },
        { 288, 28, 11, "Osc 1 Decay", "DUAL", 0, 32512, 17920, 407, 0x600 },
        { 289, 30, 10, "Tune", nullptr, 0, 32512, 14848, 0, 0x600 },
        { 290, 30, 9, "Level", nullptr, 0, 32512, 25600, 0, 0x600 },
        { 291, 30, 12, "Hold Time", nullptr, 0, 32512, 10240, 0, 0x600 },
        { 292, 30, 11, "Decay Time", nullptr, 0, 32512, 12032, 0, 0x600 },
        { 293, 30, 13, "Sweep Time", nullptr, 0, 32512, 23040, 0, 0x600 },
        { 294, 30, 14, "Snap Amount", nullptr, 0, 32512, 1536, 0, 0x600 },
        { 295, 30, 15, "Waveform", nullptr, 0, 512, 0, 0, 0x600 },
        { 296, 30, 16, "Tick Level", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 297, 31, 10, "Tune", nullptr, 0, 32512, 13312, 0, 0x600 },
        { 298, 31, 9, "Level", nullptr, 0, 32512, 25600, 0, 0x600 },
        { 299, 31, 12, "Hold Time", nullptr, 0, 32512, 8192, 0, 0x600 },
        { 300, 31, 11, "Decay Time", nullptr, 0, 32512, 8192, 0, 0x600 },
        { 301, 31, 13, "Sweep Time", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 302, 31, 14, "Sweep Depth", nullptr, 0, 32512, 10752, 0, 0x600 },
        { 303, 31, 15, "Waveform", nullptr, 0, 512, 256, 0, 0x600 },
        { 304, 31, 16, "Transient", nullptr, 0, 14080, 4352, 0, 0x600 },
        { 305, 32, 12, "Sweep Depth", nullptr, 0, 32512, 32512, 0, 0x600 },
        { 306, 32, 11, "Decay Time", nullptr, 0, 32512, 19456, 0, 0x600 },
        { 307, 32, 9, "Level", nullptr, 0, 32512, 25600, 0, 0x600 },
        { 308, 32, 13, "Tick Level", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 309, 32, 14, "Noise Decay", nullptr, 0, 32512, 8192, 0, 0x600 },
        { 310, 32, 15, "Noise Level", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 311, 32, 10, "Tune", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 312, 32, 16, "Sweep Time", nullptr, 0, 32512, 11008, 0, 0x600 },
        { 313, 33, 10, "Tune", nullptr, 0, 32512, 13312, 0, 0x600 },
        { 314, 33, 16, "Osc Balance", nullptr, 0, 32512, 8192, 0, 0x600 },
        { 315, 33, 12, "Detune", nullptr, 0, 32512, 12288, 0, 0x600 },
        { 316, 33, 11, "Decay Time", nullptr, 0, 32512, 12288, 0, 0x600 },
        { 317, 33, 14, "Noise Decay", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 318, 33, 13, "Snap Amount", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 319, 33, 15, "Noise Level", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 320, 33, 9, "Level", nullptr, 0, 32512, 25600, 0, 0x600 },
        { 321, 34, 12, "Sweep Depth", nullptr, 0, 32512, 32512, 0, 0x600 },
        { 322, 34, 11, "Decay Time", nullptr, 0, 32512, 13312, 0, 0x600 },
        { 323, 34, 9, "Level", nullptr, 0, 32512, 25600, 0, 0x600 },
        { 324, 34, 13, "Tick Level", nullptr, 0, 32512, 12288, 0, 0x600 },
        { 325, 34, 14, "Noise Level", nullptr, 0, 32512, 2048, 0, 0x600 },
        { 326, 34, 15, "Symmetry", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 327, 34, 10, "Tune", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 328, 34, 16, "Sweep Time", nullptr, 0, 32512, 8704, 0, 0x600 },
        { 329, 35, 12, "Osc Balance", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 330, 35, 11, "Decay Time", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 331, 35, 10, "Tune Osc1", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 332, 35, 13, "Tune Osc2", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 333, 35, 9, "Level", nullptr, 0, 32512, 25600, 0, 0x600 },
        { 334, 35, 16, "Tick Level", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 335, 35, 15, "Noise Level", nullptr, 0, 32512, 4096, 0, 0x600 },
        { 336, 35, 14, "Symmetry", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 337, 36, 10, "Tune", nullptr, 0, 32512, 13312, 0, 0x600 },
        { 338, 36, 9, "Level", nullptr, 0, 32512, 25600, 0, 0x600 },
        { 339, 36, 12, "FM Amount", nullptr, 0, 32512, 8192, 0, 0x600 },
        { 340, 36, 11, "Decay Time", nullptr, 0, 32512, 8192, 0, 0x600 },
        { 341, 36, 13, "Sweep Time", nullptr, 0, 32512, 12288, 0, 0x600 },
        { 342, 36, 14, "FM Sweep Time", nullptr, 0, 32512, 8192, 0, 0x600 },
        { 343, 36, 15, "FM Decay Time", nullptr, 0, 32512, 12288, 0, 0x600 },
        { 344, 36, 16, "FM Tune", nullptr, 0, 32512, 8192, 0, 0x600 },
        { 345, 37, 10, "Tune", nullptr, 0, 32512, 13312, 0, 0x600 },
        { 346, 37, 16, "FM Amount", nullptr, 0, 32512, 32512, 0, 0x600 },
        { 347, 37, 12, "FM Tune", nullptr, 0, 32512, 22528, 0, 0x600 },
        { 348, 37, 11, "Decay Time", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 349, 37, 14, "Noise Decay", nullptr, 0, 32512, 8192, 0, 0x600 },
        { 350, 37, 13, "FM Decay Time", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 351, 37, 15, "Noise Level", nullptr, 0, 32512, 16384, 0, 0x600 },
        { 352, 37, 9, "Level", nullptr, 0, 32512, 25600, 0, 0x600 },
        { 353, 29, 9, "Level", nullptr, 0, 32512, 25600, 0, 0x600 },
        { 354, 29, 10, "Tune", nullptr, 0, 32512, 20480, 0, 0x600 },
        { 355, 29, 11, "Decay Time", nullptr, 0, 32512, 16128, 0, 0x600 },
        { 356, 29, 14, "Snap", nullptr, 0, 768, 256, 0, 0x600 },
        { 357, 29, 13, "Noise Level", nullptr, 0, 32512, 0, 0, 0x600 },
        { 358, 38, 9, "Noise Level", "", 0, 32767, 0, 0, 0x0 },
        { 359, 38, 10, "Sinus Level", "", 0, 32767, 0, 0, 0x0 },
        { 360, 38, 11, "Sinus Frequency", "", 0, 32767, 6400, 0, 0x0 },
        { 361, 38, 12, "Pulse Level", "", 0, 32767, 0, 0, 0x0 },
        { 362, 38, 13, "Pulse Length", "", 0, 32767, 1280, 0, 0x0 },
        { 363, 39, 9, "BD_TUNE1", "", 0, 32766, 16384, 0, 0x0 },
        { 364, 39, 10, "BD_TUNE2", "", 0, 32766, 16384, 0, 0x0 },
        { 365, 39, 11, "BD_LEVEL1", "", 0, 32512, 16384, 0, 0x0 },
        { 366, 39, 12, "BD_LEVEL2", "", 0, 32512, 16384, 0, 0x0 },
        { 367, 39, 13, "BD_WAVE1", "", 0, 256, 0, 0, 0x0 },
        { 368, 39, 14, "BD_WAVE2", "", 0, 1280, 0, 0, 0x0 },
        { 369, 39, 15, "BD_FMOD_EN", "", 0, 256, 0, 0, 0x0 },
        { 370, 39, 16, "BD_RMOD_EN", "", 0, 256, 0, 0, 0x0 },
        { 371, 40, 9, "SD_TUNE1", "", 0, 32767, 16384, 0, 0x0 },
        { 372, 40, 10, "SD_TUNE2", "", 0, 32767, 16384, 0, 0x0 },
        { 373, 40, 11, "SD_LEVEL1", "", 0, 32512, 16384, 0, 0x0 },
        { 374, 40, 12, "SD_LEVEL2", "", 0, 32512, 16384, 0, 0x0 },
        { 375, 40, 15, "SAW1 SAW2 SINE2", "", 0, 1792, 0, 0, 0x0 },
        { 376, 40, 16, "FM RM OFS", "", 0, 1792, 0, 0, 0x0 },
        { 377, 41, 9, "RS_TUNE1", "", 0, 32767, 16384, 0, 0x0 },
        { 378, 41, 10, "RS_TUNE2", "", 0, 32767, 16384, 0, 0x0 },
        { 379, 41, 11, "RS_LEVEL1", "", 0, 32512, 16384, 0, 0x0 },
        { 380, 41, 12, "RS_LEVEL2", "", 0, 32512, 16384, 0, 0x0 },
        { 381, 41, 13, "RS_RS1", "", 0, 32767, 16384, 0, 0x0 },
        { 382, 41, 14, "RS_RS2", "", 0, 32767, 16384, 0, 0x0 },
        { 383, 41, 15, "SAW1 SAW2 SINE2", "", 0, 1792, 0, 0, 0x0 },
        { 384, 41, 16, "FM RM OFS", "", 0, 1792, 0, 0, 0x0 },
        { 385, 42, 9, "BT_TUNE", "", 0, 32512, 2816, 0, 0x0 },
        { 386, 42, 10, "BT_DECAY", "", 0, 32512, 17152, 0, 0x0 },
        { 387, 42, 11, "Pulse Level", "", 0, 32512, 8192, 0, 0x0 },
        { 388, 42, 12, "Pulse Width", "", 0, 32512, 4096, 0, 0x0 },
        { 389, 42, 13, "BT_BIT", "", 0, 256, 256, 0, 0x0 },
        { 390, 43, 9, "LT_TUNE", "", 0, 32512, 16384, 0, 0x0 },
        { 391, 43, 10, "LT_DECAY", "", 0, 32512, 16384, 0, 0x0 },
        { 392, 43, 11, "Pulse Level", "", 0, 32512, 16384, 0, 0x0 },
        { 393, 43, 12, "Pulse Width", "", 0, 32512, 6144, 0, 0x0 },
        { 394, 44, 9, "MT_TUNE", "", 0, 32512, 16384, 0, 0x0 },
        { 395, 44, 10, "MT_DECAY", "", 0, 32512, 16384, 0, 0x0 },
        { 396, 44, 11, "Pulse Level", "", 0, 32512, 16384, 0, 0x0 },
        { 397, 44, 12, "Pulse Width", "", 0, 32512, 6144, 0, 0x0 },
        { 398, 45, 9, "HH_TUNE", "", 0, 32512, 16384, 0, 0x0 },
        { 399, 45, 10, "HH_SELECT", "", 0, 768, 0, 0, 0x0 },
        { 400, 45, 11, "HH_LEVEL", "", 0, 32512, 0, 0, 0x0 },
        { 401, 45, 16, "HH_VCA", "", 0, 32512, 4096, 0, 0x0 },
        { 402, 45, 12, "HH_MIN", "", 0, 32512, 16384, 0, 0x0 },
        { 403, 45, 13, "HH_MAX", "", 0, 32512, 16384, 0, 0x0 },
        { 404, 46, 9, "CY_TUNE", "", 0, 32512, 16384, 0, 0x0 },
        { 405, 46, 10, "CY_SELECT", "", 0, 512, 0, 0, 0x0 },
        { 406, 46, 11, "CY_5ENV1", "", 0, 32512, 16384, 0, 0x0 },
        { 407, 46, 12, "CY_5ENV2", "", 0, 32512, 16384, 0, 0x0 },
        { 408, 46, 13, "CY_8ENV1", "", 0, 32512, 16384, 0, 0x0 },
        { 409, 46, 14, "CY_8ENV2", "", 0, 32512, 16384, 0, 0x0 },
        { 410, 46, 15, "CY_8ENV3", "", 0, 32512, 16384, 0, 0x0 },
        { 411, 46, 16, "CY_VCA", "", 0, 32512, 4096, 0, 0x0 },
        { 412, 47, 10, "CB_OSC_SELECT", "", 0, 256, 0, 0, 0x0 },
        { 413, 47, 11, "CB_5ENV", "", 0, 32512, 16384, 0, 0x0 },
        { 414, 47, 12, "CB_8ENV", "", 0, 32512, 16384, 0, 0x0 },
        { 415, 47, 16, "CB_VCA", "", 0, 32512, 4096, 0, 0x0 },
    };
    // 416 rows less the first 100. As above, the count guards against a line dropped from the
    // list.
    ASSERT_EQ (std::size (rows), 316u);
    for (const auto& r : rows)
    {
        const auto& d = Korrim::paramDescriptors[static_cast<std::size_t> (r.row)];
        SCOPED_TRACE ("row " + std::to_string (r.row));
        EXPECT_EQ (d.block, r.block);
        EXPECT_EQ (d.slot, r.slot);
        EXPECT_STREQ (d.name, r.name);
        // False for rows 289 to 357. For the others a null group in the descriptor counts as
        // empty, as in the test before.
        if (r.group != nullptr)
        {
            EXPECT_STREQ (d.group != nullptr ? d.group : "", r.group);
        }
        EXPECT_EQ (d.min, r.min);
        EXPECT_EQ (d.max, r.max);
        EXPECT_EQ (d.defaultValue, r.defaultValue);
        EXPECT_EQ (d.transmitNumber, r.transmitNumber);
        EXPECT_EQ (d.flags, r.flags);
    }
}

// Walks the table and machineBlockOrder side by side. This checks the order of the blocks and the
// numbers within them at once, without using the literal numbers of the previous test.
TEST (KorrimParamDescriptors, MachineRowsFollowTheTransmitNumberRule)
{
    // Declared outside the loop because the index runs on from one block to the next. Row 100 is
    // the first machine row.
    int r = 100;
    for (std::size_t m = 0; m < machineBlockOrder.size(); ++m)
    {
        int j = 0;
        // Row 288 is the last one with a transmit number. The bound is tested before the row is
        // read, and j counts the rows taken by the current block.
        while (r <= 288 && Korrim::paramDescriptors[static_cast<std::size_t> (r)].block == machineBlockOrder[m])
        {
            // Block 9 is at position 11 and starts at row 178, which gives 130 + 10 * 11 + 0 =
            // 240. Block 28 is last, at position 27, and runs from 400 to 407. The step of ten
            // leaves room for ten rows in a block before numbers would collide.
            EXPECT_EQ (Korrim::paramDescriptors[static_cast<std::size_t> (r)].transmitNumber, 130 + 10 * static_cast<int> (m) + j)
                << "row " << r;
            ++r;
            ++j;
        }
        // A block that is not the next one in the table takes no rows, leaves r where it is and
        // fails here.
        EXPECT_GT (j, 0) << "block " << machineBlockOrder[m];
    }
    // Shows that the walk used up rows 100 to 288. A block in the table but not in the list would
    // leave r short of 289.
    EXPECT_EQ (r, 289);
}

// Blocks 29 to 37 carry the same parameters as earlier blocks, so a change to an original row has
// to be made in its copy too, or this test fails. The transmit number is not compared, because the
// originals have one and the copies have 0. The group is left out as well.
TEST (KorrimParamDescriptors, RepeatedBlocksCopyTheirOriginals)
{
    // Copy and original are runs of consecutive rows in the same order, so two starting rows and
    // one length describe the whole pair.
    struct Repeat
    {
        int firstRow, block, originalFirstRow, rows;
    };
    // Blocks 36 and 37 repeat blocks 13 and 14, which start at rows 186 and 194. Block 29 comes
    // after them in the table and repeats block 7, the one original here with five rows instead of
    // eight.
    const Repeat repeats[] = { { 289, 30, 100, 8 }, { 297, 31, 108, 8 }, { 305, 32, 116, 8 }, { 313, 33, 124, 8 }, { 321, 34, 132, 8 },
                               { 329, 35, 140, 8 }, { 337, 36, 186, 8 }, { 345, 37, 194, 8 }, { 353, 29, 156, 5 } };
    for (const auto& rep : repeats)
    {
        for (int i = 0; i < rep.rows; ++i)
        {
            // With the last entry and i = 3 this pairs row 356 with row 159: both are "Snap" in
            // slot 14 with a max of 768.
            const auto& copy = Korrim::paramDescriptors[static_cast<std::size_t> (rep.firstRow + i)];
            const auto& original = Korrim::paramDescriptors[static_cast<std::size_t> (rep.originalFirstRow + i)];
            // The block is compared with the entry and not with the original, since the copy has a
            // block number of its own.
            EXPECT_EQ (copy.block, rep.block);
            EXPECT_EQ (copy.slot, original.slot);
            EXPECT_STREQ (copy.name, original.name);
            EXPECT_EQ (copy.min, original.min);
            EXPECT_EQ (copy.max, original.max);
            EXPECT_EQ (copy.defaultValue, original.defaultValue);
            EXPECT_EQ (copy.flags, original.flags);
        }
    }
    // The last repeat covers rows 353 to 357, so block 38 has to begin at 353 + 5 = 358. A sixth
    // row in block 29 would show up here.
    EXPECT_EQ (Korrim::paramDescriptors[358].block, 38);
}

// Checks the map in both directions: the first loop finds entries that lead to a wrong row, the
// second finds rows that their number does not lead to. buildMapsOnce is not called, so the map
// has to hold its entries without it when this test runs alone.
TEST (KorrimParamDescriptors, TransmitNumberMapInvertsTheColumn)
{
    // The highest transmit number is 407, on row 288, so the map needs 408 entries.
    for (int n = 0; n < 408; ++n)
    {
        const auto id = Korrim::logicalParamIdFromTlId[static_cast<std::size_t> (n)];
        // An entry of 0 marks an unused number and is skipped. A number that is in use but whose
        // entry is 0 passes here and is caught by the second loop.
        if (id != 0)
        {
            EXPECT_EQ (Korrim::paramDescriptors[static_cast<std::size_t> (id)].transmitNumber, n);
        }
    }
    // Starts at 1 because row 0 has no transmit number and its id already means that no parameter
    // was found.
    for (int r = 1; r < 416; ++r)
    {
        const auto n = Korrim::paramDescriptors[static_cast<std::size_t> (r)].transmitNumber;
        if (n != 0)
        {
            // An entry holds one id, so two rows with the same number could not both pass.
            EXPECT_EQ (Korrim::logicalParamIdFromTlId[static_cast<std::size_t> (n)], r);
        }
    }

    // The last member tells whether the call has to print its complaint to stdout.
    struct Case
    {
        int transmit, id;
        bool message;
    };
    // 16 lies in the gap between 15 and 20: it is within range but unused, so the result is 0
    // without a message. 408 and -1 are out of range and give 0 with the message. From the result
    // alone a caller cannot tell the two cases apart.
    const Case cases[] = { { 130, 100, false }, { 35, 28, false }, { 16, 0, false }, { 0, 0, false },
                           { 407, 288, false }, { 408, 0, true },  { -1, 0, true } };
    for (const auto& c : cases)
    {
        // Each pass needs a capture of its own. GetCapturedStdout ends the current one and returns
        // its text, and GoogleTest allows one stdout capture at a time, so the two calls must stay
        // paired.
        CaptureStdout();
        EXPECT_EQ (Korrim::getLogicalParamIdFromTlId (c.transmit), c.id) << c.transmit;
        // The message ends without a newline, unlike the warning from buildParameterMaps. For
        // numbers within range nothing may be printed.
        EXPECT_EQ (GetCapturedStdout(), c.message ? "getLogicalParamIdFromTlId(): invalid param!" : "");
    }
}

// The sound and FX maps are compared whole with literal lists. The machine map is checked against
// the block and slot columns of the rows it points to.
TEST (KorrimParamDescriptors, SlotMapsHoldTheirRows)
{
    buildMapsOnce();
    // The position in the list is the slot. Slots 9 to 16 are 0 because their meaning depends on
    // the machine type, and the machine map covers them. The other values come from the slot
    // column: row 54 has slot 25, so position 25 holds 54, ahead of row 50 in slot 26.
    const std::vector<int> soundSlots { 28, 65, 68, 70, 67, 64, 66, 69, 71, 0,  0,  0,  0,  0,  0,  0,  0,  39, 40, 41, 42,
                                        43, 44, 45, 46, 54, 50, 51, 52, 53, 47, 48, 49, 56, 57, 58, 59, 63, 62, 55, 60, 61 };
    // Slots 0 to 8 are the same as for a sound. After that a slot number leads elsewhere: slot 17
    // is row 80 here and row 39 in the sound map. No FX row has slot 29 or slots 38 to 41, so
    // those entries are 0.
    const std::vector<int> fxSlots { 28, 65, 68, 70, 67, 64, 66, 69, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83,
                                     84, 85, 86, 87, 88, 89, 90, 91, 0,  92, 95, 96, 98, 97, 93, 94, 99, 0,  0,  0,  0 };
    // Comparing vectors checks the length too, so both maps must have exactly 42 entries, slots 0
    // to 41.
    EXPECT_EQ (std::vector<int> (std::begin (Korrim::soundSlotToLogicalParamId), std::end (Korrim::soundSlotToLogicalParamId)), soundSlots);
    EXPECT_EQ (std::vector<int> (std::begin (Korrim::fxSlotToLogicalParamId), std::end (Korrim::fxSlotToLogicalParamId)), fxSlots);

    // Every machine row lands in exactly one entry.
    std::set<int> seen;
    // 48 types with eight slots make 384 entries. 316 are filled and the other 68 stay 0, such as
    // slots 12, 15 and 16 of type 7, which its block does not use.
    for (int m = 0; m < 48; ++m)
        for (int s = 0; s < 8; ++s)
            if (const auto r = Korrim::machineSlotToLogicalParamId[m][s]; r != 0)
            {
                EXPECT_TRUE (seen.insert (r).second);
                EXPECT_EQ (Korrim::paramDescriptors[static_cast<std::size_t> (r)].block, m);
                // Index 0 stands for slot 9, the first machine slot. Row 100 has slot 10 and so
                // sits at index 1 of type 0.
                EXPECT_EQ (Korrim::paramDescriptors[static_cast<std::size_t> (r)].slot, s + 9);
            }
    EXPECT_EQ (seen.size(), 316u); // rows 100 to 415 are all machine rows
    // Type 27 is the one type from 0 to 47 without a block in the table, so its eight entries are
    // 0.
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ (Korrim::machineSlotToLogicalParamId[27][s], 0);
}

// A sound slot from 9 to 16 is looked up by machine type, while the remaining sound slots and the
// FX slots do not depend on it. A key that leads nowhere gives 0.
TEST (KorrimParamDescriptors, SlotLookup)
{
    buildMapsOnce();
    struct Case
    {
        int machineType, slot, id;
    };
    // { 99, 41, 61 } shows that an invalid type does no harm outside slots 9 to 16, whereas types
    // 48 and -1 with slot 9 give 0. Type 7 has no row for slots 12 and 15, and type 27 has none at
    // all. Slots -1 and 42 lie just outside the range. { 28, 16, 285 } reaches the last machine
    // slot.
    const Case sound[] = { { 7, 9, 156 },  { 7, 12, 0 },  { 7, 15, 0 },   { 27, 9, 0 }, { 48, 9, 0 }, { -1, 9, 0 },   { 0, 0, 28 },
                           { 0, 10, 100 }, { 0, 17, 39 }, { 99, 41, 61 }, { 0, 42, 0 }, { 0, -1, 0 }, { 28, 16, 285 } };
    for (const auto& c : sound)
        EXPECT_EQ (Korrim::getSoundSlotLogicalParamId (c.machineType, c.slot), c.id) << c.machineType << "/" << c.slot;
    // 29 and 38 to 41 are empty entries inside the map, and 42 is the first slot past its end.
    // Both kinds give 0.
    for (int slot : { 29, 38, 39, 40, 41, 42 })
        EXPECT_EQ (Korrim::getFxSlotLogicalParamId (slot), 0) << slot;
    // Sound slot 9 needs a machine type to mean anything. FX slot 9 does not and leads to row 72.
    EXPECT_EQ (Korrim::getFxSlotLogicalParamId (9), 72);
}

// Covers the two functions that hand out limits and defaults: one by parameter id, the other by
// writing the default of each FX slot into a parameter block.
TEST (KorrimParamDescriptors, RangesAndEffectDefaults)
{
    // Row 71 is a good probe because its max, 32767, is not a multiple of 256. A result cut down
    // to whole steps would give 32512 and fail.
    const auto depth = Korrim::getParamRange (71);
    EXPECT_EQ (depth.min, 0);
    EXPECT_EQ (depth.max, 32767);
    EXPECT_EQ (depth.defaultValue, 16384);
    // 416 is the first id past the table. An id outside 0 to 415 gives a range of zeros, the same
    // as the none row, so a caller that clamps to it ends up with 0.
    for (int id : { 416, -1, 100000 })
    {
        const auto none = Korrim::getParamRange (id);
        EXPECT_EQ (none.min, 0);
        EXPECT_EQ (none.max, 0);
        EXPECT_EQ (none.defaultValue, 0);
    }

    Korrim::fxParams_t fx;
    // Many of the expected defaults are 0, which the struct might hold by chance. The fill value
    // does not occur in the expected list, so a slot that was not written fails the comparison.
    for (auto& w : fx.params)
        w = 0xABCD;
    Korrim::setFxParamsToDefaults (&fx);
    // The position is the FX slot, so the values follow the order of the FX map and not the rows:
    // slot 5 is row 64 with 28672, slot 9 is row 72 with 5888, slot 26 is row 89 with 256. Slots
    // 29 and 38 to 41 have no row and must be set to 0 as well.
    const std::vector<std::uint16_t> expected { 0,     1024, 0,     0,   0,   28672, 16384, 0,     16384, 5888,  0,     16384, 8192, 8192,
                                                24576, 0,    28160, 0,   0,   2048,  10240, 16384, 8192,  8192,  24576, 28160, 256,  0,
                                                16384, 0,    24576, 512, 512, 0,     256,   0,     0,     16384, 0,     0,     0,    0 };
    EXPECT_EQ (std::vector<std::uint16_t> (std::begin (fx.params), std::end (fx.params)), expected);
    // There is no result to compare. The test passes if the call returns when given null.
    Korrim::setFxParamsToDefaults (nullptr);
}

// A changed entry serves as a marker: if it survives the second build call, the maps were not
// filled again.
TEST (KorrimParamDescriptors, RepeatedBuildWarnsAndKeepsTheMaps)
{
    // The call under test is a repeat only if the maps exist already, and that is not given when
    // this test runs alone.
    buildMapsOnce();
    // The table ends at row 415, so the build could not produce this value itself.
    Korrim::soundSlotToLogicalParamId[0] = 12345; // a rebuild would restore 28
    CaptureStdout();
    // The checks down to the last line have to be EXPECT. A failed ASSERT would leave the test
    // early, with 12345 still in the map.
    EXPECT_EQ (Korrim::buildParameterMaps(), 0);
    EXPECT_EQ (GetCapturedStdout(), "Parameter maps already built. Check for redundant call to buildParameterMaps().\n");
    EXPECT_EQ (Korrim::soundSlotToLogicalParamId[0], 12345);
    // Other tests in this process read the same global map. SlotMapsHoldTheirRows and SlotLookup
    // both expect 28 in slot 0 and would fail if they ran after this one without the restore.
    Korrim::soundSlotToLogicalParamId[0] = 28;
}

} // namespace
