/*
 * Checks the machine table against literal values. By those values a machine fits a track when the
 * bit of the track's group is set in the machine's groupMask, so the first two tests cover
 * trackGroup and the fit, and the third the mask of each of the 48 types. The last test covers
 * codes, home tracks and display names. Rows are reached with the machine type as index, which
 * works only while row m holds type m.
 */
#include <gtest/gtest.h>

#include <vector>

#include "korrim_storage/KorrimMachineTable.h"
#include "korrim_storage/KorrimMachineTypes.h"

using namespace Korrim;

TEST (MachineTable, RowsAndTrackGroups)
{
    // The tests below index the table by machine type, so a row out of place would hand them the
    // wrong machine.
    for (int m = 0; m < machineTableSize; ++m)
        EXPECT_EQ (machineTable[(std::size_t) m].machineType, m);
    const int groups[] = { 0, 2, 7, 7, 1, 3, 5, 5, 4, 4, 6, 6 };
    for (int t = 0; t < 12; ++t)
        EXPECT_EQ (trackGroup (t), groups[t]);
    // Tracks run from 0 to 11. A number outside that range gives -1, which is not a group.
    for (int t : { -1, 12, 255 })
        EXPECT_EQ (trackGroup (t), -1);
    EXPECT_EQ (machineTable[8].homeTrack, -1);
    EXPECT_STREQ (machineTable[10].deviceName, "OH CLASSIC ");
}

TEST (MachineTable, FitsTrack)
{
    struct Case
    {
        int machineType;
        uint8_t mask;
        std::vector<int> tracks;
    };
    // Bit n of the mask stands for group n. 0x85 sets bits 0, 2 and 7: groups 0 and 2 are tracks 0
    // and 1, group 7 is tracks 2 and 3, hence { 0, 1, 2, 3 }.
    const Case cases[] = {
        { 28, 0x85, { 0, 1, 2, 3 } },
        { 6, 0x80, { 2, 3 } },
        { 7, 0x02, { 4 } },
        { 8, 0x28, { 5, 6, 7 } },
        { 24, 0x10, { 8, 9 } },
        { 25, 0x40, { 10, 11 } },
        { 27, 0xff, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
        { 29, 0x00, {} },
        { 47, 0x00, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.machineType);
        EXPECT_EQ (machineTable[(std::size_t) c.machineType].groupMask, c.mask);
        std::vector<int> fits;
        // Runs one step past both ends, so a machine accepted at -1 or 12 adds an entry and fails
        // the comparison, even with mask 0xff.
        for (int t = -1; t <= 12; ++t)
            if (machineFitsTrack (c.machineType, t))
                fits.push_back (t);
        EXPECT_EQ (fits, c.tracks);
    }
    // Track 4 keeps BT Classic and the machines that sit anywhere.
    std::vector<int> onTrack4;
    for (int m = 0; m < machineTableSize; ++m)
        if (machineFitsTrack (m, 4))
            onTrack4.push_back (m);
    EXPECT_EQ (onTrack4, (std::vector<int> { 7, 15, 16, 27 }));
    for (int m : { -1, 48, emptyMachineType, 100000 })
        for (int t = 0; t < 12; ++t)
            EXPECT_FALSE (machineFitsTrack (m, t));
    EXPECT_EQ (findMachine (48), nullptr);
}

// The group mask of every machine type.
TEST (MachineTable, GroupMaskOfEveryMachineType)
{
    const std::pair<std::vector<int>, uint8_t> groups[] = {
        { { 0, 1, 2, 3, 13, 14, 21, 22, 23, 26, 28 }, 0x85 },
        { { 4, 5, 6 }, 0x80 },
        { { 7 }, 0x02 },
        { { 8 }, 0x28 },
        { { 9, 10, 17, 18, 24 }, 0x10 },
        { { 11, 12, 19, 20, 25 }, 0x40 },
        { { 15, 16, 27 }, 0xff },
        { { 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47 }, 0x00 },
    };
    // The total fails when the table grows and the new type is not listed above.
    int rows = 0;
    for (const auto& [types, mask] : groups)
        for (int m : types)
        {
            EXPECT_EQ (machineTable[(std::size_t) m].groupMask, mask) << m;
            ++rows;
        }
    EXPECT_EQ (rows, machineTableSize);
}

TEST (MachineTable, CodesNamesAndDisplayNames)
{
    struct Case
    {
        int machineType;
        const char* deviceName;
        const char* code;
        int homeTrack;
        const char* display;
    };
    // No single case rule covers the display names: NOISE GEN becomes "Noise gen" but DUAL VCO
    // becomes "DUAL vco". The trailing space of type 10 is kept.
    const Case cases[] = {
        { 0, "BD HARD", "BDHD", 0, "BD Hard" },
        { 10, "OH CLASSIC ", "OHCL", 9, "OH Classic " },
        { 13, "BD FM", "BDFM", 0, "BD Fm" },
        { 15, "NOISE GEN", "NOIS", -1, "Noise gen" },
        { 16, "IMPULSE", "PULS", -1, "Impulse" },
        { 24, "HH BASIC", "HHBA", 9, "HH Basic" },
        { 27, "DISABLE", "OFF", -1, "Disable" },
        { 28, "DUAL VCO", "DUAL", 0, "DUAL vco" },
        { 29, "BT IMPROVED", "BTIM", -1, "BT Improved" },
        { 38, "FUNC. GEN.", "FUNC", -1, "FUNC. gen." },
        { 47, "CB TEST", "CB-T", -1, "CB Test" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.machineType);
        const auto& row = machineTable[(std::size_t) c.machineType];
        EXPECT_STREQ (row.deviceName, c.deviceName);
        EXPECT_STREQ (row.code, c.code);
        EXPECT_EQ (row.homeTrack, c.homeTrack);
        EXPECT_EQ (machineDisplayName (c.machineType), juce::String (c.display));
    }
    for (int m = 0; m < machineTableSize; ++m)
    {
        // machineTypeNames is a second table with the same index, so a code changed in one has to
        // change in the other.
        EXPECT_EQ (juce::String (machineTable[(std::size_t) m].code), machineTypeNames[(std::size_t) m].shortName) << m;
        EXPECT_FALSE (machineDisplayName (m).isEmpty()) << m;
        if (m > 28)
        {
            EXPECT_EQ (machineTable[(std::size_t) m].homeTrack, -1) << m;
        }
    }
    for (int m : { 48, 255, -1, 1000 })
        EXPECT_EQ (machineDisplayName (m), "Error") << m;
}
