// The parameter description table, its object-id inverse and its lookup maps. Expected values are
// typed from the instrument's parameter lists, not taken from the table.

#include "vessik_storage/VessikParameterTable.h"
#include "vessik_storage/VessikSerializer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Vessik::parameterRow;
using Vessik::parameterTable;

// Checks the 287-row parameter table, the lookup from object id back to row, and the maps built
// from the table. The two helpers split midiCc into its low and high 16 bits, the first controller
// and its low-byte partner. General rules are checked over the table's rows, then typed values row
// by row, and finally selected map cells. The maps are shared by the whole process and built once,
// so tests that touch them must leave them as found.
std::int32_t ccLow (const Vessik::ParameterDescription& r)
{
    return static_cast<std::int32_t> (static_cast<std::uint32_t> (r.midiCc) & 0xFFFFu);
}
// The upper half is 0xFFFF when there is no partner. Controllers 1 and 33 are stored as 33 * 65536
// + 1 = 2162689, which gives 33 here. The unsigned cast keeps the shift from extending the sign,
// so a missing partner reads as 65535 and not -1. A midiCc of -1 gives 65535 in both halves, so
// test for that value first.
std::int32_t ccHigh (const Vessik::ParameterDescription& r)
{
    return static_cast<std::int32_t> (static_cast<std::uint32_t> (r.midiCc) >> 16);
}

TEST (VessikParameterTable, CategoryByRowRange)
{
    // Both ends are inclusive.
    struct Range
    {
        int first, last, category;
    };
    const Range ranges[] = {
        { 0, 0, 2 },    { 1, 10, 3 },    { 11, 18, 0 },   { 19, 29, 6 },   { 30, 35, 4 },   { 36, 36, 2 },
        { 37, 139, 1 }, { 140, 196, 7 }, { 197, 265, 8 }, { 266, 275, 5 }, { 276, 285, 2 }, { 286, 286, 5 },
    };
    // Counts the rows visited. The twelve ranges must add up to 287, which catches a bound typed
    // too short or too long.
    int covered = 0;
    for (const auto& r : ranges)
        for (int row = r.first; row <= r.last; ++row, ++covered)
            EXPECT_EQ (parameterTable[static_cast<std::size_t> (row)].category, r.category) << row;
    EXPECT_EQ (covered, 287);
    EXPECT_EQ (parameterTable.size(), 287u);
}

TEST (VessikParameterTable, RowsOutsideTheTableAreRowZero)
{
    for (int id : { 287, 1000, -1, -100000 })
    {
        const auto& r = parameterRow (id);
        // Compares addresses: an id outside the table gets a reference to row 0 itself, not a copy
        // of it.
        EXPECT_EQ (&r, &parameterTable[0]) << id;
        EXPECT_STREQ (r.name, "Invalid parameter");
        EXPECT_STREQ (r.shortName, "ERR");
        EXPECT_EQ (r.transmitNumber, 0);
        EXPECT_EQ (r.minimum, 0);
        EXPECT_EQ (r.maximum, 0);
    }
    // The last row and the first real one still resolve to themselves, which pins the range check
    // at both ends.
    EXPECT_EQ (&parameterRow (286), &parameterTable[286]);
    EXPECT_EQ (&parameterRow (1), &parameterTable[1]);
}

TEST (VessikParameterTable, TransmitNumbersAreTheObjectIds)
{
    // Indexed by object id, 0 to 360, and counts the rows that claim each id.
    std::vector<int> rowsOfId (361, 0);
    for (int row = 0; row < 287; ++row)
    {
        const int t = parameterTable[static_cast<std::size_t> (row)].transmitNumber;
        // Stops the test before a bad number can index outside rowsOfId.
        ASSERT_GE (t, 0) << row;
        ASSERT_LE (t, 360) << row;
        // Zero means that the row has no object id. Row 29 is such a row, which is why the id
        // lookup never returns 29.
        if (t == 0)
        {
            EXPECT_TRUE (row == 0 || row == 29) << row;
        }
        else
            ++rowsOfId[static_cast<std::size_t> (t)];
    }
    // At most one row and not exactly one, because some ids, such as 28, belong to no row.
    for (int id = 1; id <= 360; ++id)
        EXPECT_LE (rowsOfId[static_cast<std::size_t> (id)], 1) << id;

    Vessik::StorageOutputCapture out;
    for (int id = 0; id <= 360; ++id)
    {
        int expected = 0;
        // A plain search of the table gives the expected row. Id 0 is left out because row 29 also
        // carries 0 and would be found, while the lookup has to return 0.
        for (int row = 1; row < 287 && id != 0; ++row)
            if (parameterTable[static_cast<std::size_t> (row)].transmitNumber == id)
                expected = row;
        EXPECT_EQ (Vessik::getLogicalParamIdFromTlId (id), expected) << id;
    }
    EXPECT_EQ (out.text(), "");
    for (int id : { 361, -1 })
    {
        // Captured text accumulates, so without clearing, the second id would be compared with two
        // messages.
        out.clear();
        EXPECT_EQ (Vessik::getLogicalParamIdFromTlId (id), 0);
        EXPECT_EQ (out.text(), "getLogicalParamIdFromTlId(): invalid param!");
    }
}

TEST (VessikParameterTable, RowRules)
{
    for (int row = 0; row < 287; ++row)
    {
        const auto& r = parameterTable[static_cast<std::size_t> (row)];
        // The default lies within the row's own limits, which may be equal to it: row 29 has 25600
        // as both default and maximum.
        EXPECT_LE (r.minimum, r.defaultValue) << row;
        EXPECT_LE (r.defaultValue, r.maximum) << row;
        EXPECT_TRUE (r.highResolution == 0 || r.highResolution == 1) << row;
        // -1 stands for no NRPN. Other values index the NRPN map, where 483, on row 265, is the
        // highest in use.
        EXPECT_GE (r.nrpn, -1) << row;
        EXPECT_LT (r.nrpn, 484) << row;
        // Only categories 1, 7 and 8 hold rows with modulation destinations of the sound, effects
        // and CV, so a mask elsewhere must be 0.
        if (r.category != 1 && r.category != 7 && r.category != 8)
        {
            EXPECT_EQ (r.modulationMask, 0) << row;
        }
        // A low-byte controller only on 14-bit rows and the two controller-pair messages (276, 277).
        if (r.midiCc != -1 && ccHigh (r) != 0xFFFF)
        {
            EXPECT_TRUE (r.highResolution == 1 || row == 276 || row == 277) << row;
        }
        // A missing text is an empty string and not null, so the fields can be passed to string
        // functions directly.
        ASSERT_NE (r.name, nullptr);
        ASSERT_NE (r.groupName, nullptr);
        ASSERT_NE (r.shortName, nullptr);
        ASSERT_NE (r.pageName, nullptr);
    }
    // The sound's destinations 0..100, the effects' 0..73 with 38 unused, the CV's 0..68.
    struct Span
    {
        int category, count;
    };
    // These two categories have no hole in their numbering, so the loop can require a row for each
    // number.
    for (const auto& s : { Span { 1, 101 }, Span { 8, 69 } })
        for (int d = 0; d < s.count; ++d)
        {
            int rows = 0;
            for (const auto& r : parameterTable)
                rows += r.category == s.category && r.modulationDestination == d;
            // Destinations 0 and 1 of category 1 have two rows each, the coarse and fine tune of
            // an oscillator: rows 40 and 41 share destination 0. The conditional binds last, so 2
            // is expected for these and 1 for the others.
            EXPECT_EQ (rows, s.category == 1 && (d == 0 || d == 1) ? 2 : 1) << s.category << " " << d;
        }
    for (int row : { 37, 140, 197 })
        EXPECT_STREQ (parameterTable[static_cast<std::size_t> (row)].shortName, "\xB7\xB7\xB7") << row;
}

// Expected values for one table row. The two controllers are kept apart here, whereas the table
// packs them into midiCc; when cc is -1, ccLsb is not looked at.
struct SpotRow
{
    int row, category, destination, minimum, maximum, defaultValue, highResolution;
    int cc, ccLsb; // -1 for none
    int nrpn, transmit, mask;
    const char* name;
    const char* group;
    const char* shortName;
    const char* page;
};

TEST (VessikParameterTable, SpotRowsFromTheParameterLists)
{
    const SpotRow rows[] = {
        { 0, 2, -1, 0, 0, 0, 0, -1, -1, -1, 0, 0, "Invalid parameter", "", "ERR", "" },
        { 1, 3, 0, 0, 32512, 0, 0, 3, -1, 0, 10, 0, "Performance A", "", "", "PERF" },
        { 10, 3, 9, 0, 32512, 0, 0, 68, -1, 9, 19, 0, "Performance J", "", "", "PERF" },
        { 12, 0, 1, 0, 24320, 1280, 0, -1, -1, -1, 21, 0, "Speed", "", "SPD", "ARP" },
        { 22, 6, 3, 10496, 22272, 16384, 0, -1, -1, -1, 33, 0, "Micro Timing", "", "uTM", "NOTE" },
        { 29, 6, 10, 0, 25600, 25600, 0, -1, -1, -1, 0, 0, "Probability", "", "PRB", "NOTE" },
        { 30, 4, -1, 0, 32512, 25600, 0, 95, -1, 228, 40, 0, "Level", "", "", "TRACK" },
        { 31, 4, -1, 0, 256, 0, 0, 94, -1, 229, 41, 0, "Track Mute", "", "", "TRACK" },
        { 33, 4, -1, 0, 32766, 0, 1, 1, 33, -1, 43, 0, "Modulation Wheel", "", "MW", "TRACK" },
        { 36, 2, -1, 0, 1280, 0, 0, -1, -1, -1, 46, 0, "Active Track", "", "", "" },
        { 37, 1, 96, 0, 32512, 0, 0, -1, -1, -1, 50, 0x3E00, "None", "", "\xB7\xB7\xB7", "META" },
        { 40, 1, 0, 128, 32638, 16384, 1, 16, 48, 128, 57, 0, "Coarse Tune", "Osc1", "TUN", "OSC1" },
        { 41, 1, 0, 128, 32638, 16384, 1, 16, 48, 128, 58, 0, "Fine Tune", "Osc1", "FIN", "OSC1" },
        { 54, 1, 1, 128, 32638, 16384, 1, 17, 49, 148, 73, 0, "Fine Tune", "Osc2", "FIN", "OSC2" },
        { 74, 1, 21, 0, 32512, 0, 0, 75, -1, 138, 100, 0x3E00, "Noise S&H", "", "SNH", "NOISE" },
        { 97, 1, 48, 0, 32512, 16384, 0, 10, -1, 186, 133, 0x3E00, "Pan", "", "PAN", "AMP" },
        { 106, 1, 68, 0, 32512, 3072, 0, -1, -1, 194, 146, 0x4000, "Dest A", "EnvF", "DST", "ENVF" },
        { 139, 1, 95, 0, 32766, 16384, 1, 27, 59, 227, 179, 0x200, "Depth B", "LFO2", "DEP", "LFO2" },
        { 140, 7, 73, 0, 32512, 0, 0, -1, -1, -1, 180, 0x3E00, "None", "", "\xB7\xB7\xB7", "META" },
        { 144, 7, 2, 0, 32512, 0, 0, 10, -1, 259, 193, 0x3E00, "Ext.L Pan", "", "PAN", "EXT" },
        { 151, 7, 26, 0, 32512, 29952, 0, 69, -1, 296, 200, 0x3E00, "Predelay", "Chorus", "PRE", "CHOR" },
        { 162, 7, 37, 0, 256, 0, 0, 79, -1, 307, 211, 0x3E00, "Pingpong", "Delay", "X", "DEL" },
        { 178, 7, 55, 0, 5888, 1024, 0, 117, -1, 337, 231, 0xE00, "Multiplier", "LFO1", "MUL", "LFO1" },
        { 196, 7, 72, 0, 32766, 16384, 1, 27, 59, 355, 249, 0x200, "Depth B", "LFO2", "DEP", "LFO2" },
        { 197, 8, 68, 0, 32512, 0, 0, -1, -1, -1, 250, 0x3E00, "None", "", "\xB7\xB7\xB7", "META" },
        { 202, 8, 16, 0, 1280, 1280, 0, 69, -1, 388, 264, 0x3E00, "Source Track", "CV A", "TRK", "CVA" },
        { 219, 8, 3, 0, 32512, 16384, 0, 80, -1, 434, 290, 0x3E00, "Coarse Tune", "CV D", "TUN", "CVD" },
        { 230, 8, 28, 0, 2816, 0, 0, -1, -1, 448, 304, 0, "Shape", "Env1", "SHP", "ENV1" },
        { 244, 8, 35, 0, 32512, 2816, 0, -1, -1, 462, 318, 0x8000, "Dest B", "Env2", "DST", "ENV2" },
        { 265, 8, 59, 0, 32766, 16384, 1, 27, 59, 483, 339, 0x200, "Depth B", "LFO2", "DEP", "LFO2" },
        { 266, 5, 0, 0, 32512, 0, 0, -1, -1, -1, 340, 0, "Ext. CC 1", "", "1", "" },
        { 277, 2, -1, 0, 32512, 0, 0, 99, 98, -1, 351, 0, "NRPN", "", "", "" },
        { 285, 2, -1, 0, 32512, 0, 0, 127, -1, -1, 359, 0, "Poly Mode On", "", "", "" },
        { 286, 5, -1, 0, 32512, 0, 0, -1, -1, -1, 360, 0, "Channel Volume", "", "11", "" },
    };
    for (const auto& e : rows)
    {
        const auto& r = parameterTable[static_cast<std::size_t> (e.row)];
        SCOPED_TRACE (e.row);
        EXPECT_EQ (r.category, e.category);
        EXPECT_EQ (r.modulationDestination, e.destination);
        EXPECT_EQ (r.minimum, e.minimum);
        EXPECT_EQ (r.maximum, e.maximum);
        EXPECT_EQ (r.defaultValue, e.defaultValue);
        EXPECT_EQ (r.highResolution, e.highResolution);
        // A row without a controller is compared as a whole, because its low half would read 65535
        // and not -1.
        if (e.cc < 0)
        {
            EXPECT_EQ (r.midiCc, -1);
        }
        else
        {
            EXPECT_EQ (ccLow (r), e.cc);
            // The typed -1 has to be translated to the table's own mark for a missing partner.
            EXPECT_EQ (ccHigh (r), e.ccLsb < 0 ? 0xFFFF : e.ccLsb);
        }
        EXPECT_EQ (r.nrpn, e.nrpn);
        EXPECT_EQ (r.transmitNumber, e.transmit);
        EXPECT_EQ (r.modulationMask, e.mask);
        EXPECT_STREQ (r.name, e.name);
        EXPECT_STREQ (r.groupName, e.group);
        EXPECT_STREQ (r.shortName, e.shortName);
        EXPECT_STREQ (r.pageName, e.page);
    }
}

// Every row but the kit's and the settings' (held by the spot rows): the transmit numbers are the
// object ids of the data port, the controllers and NRPNs what MIDI carries, the destinations what the
// modulation slots hold.
TEST (VessikParameterTable, EverySoundEffectCvAndUnregisteredRow)
{
    // Like SpotRow, but two fields may be left open: a negative highResolution or a null name
    // skips its check, and a null name skips the group as well.
    struct Row
    {
        int row, category, destination, minimum, maximum, defaultValue, highResolution;
        int ccMsb, ccLsb, nrpn, transmit, mask;
        const char *name, *group, *shortName, *page;
    };
    // The included text supplies the initialisers, so it has to be a list of braced rows in this
    // struct's field order.
    const Row rows[] = {
#include "ParameterTableRows.inc"
    };
    // The sum is 274. A row lost from the included list would otherwise go unnoticed, since the
    // loop checks only what is listed.
    ASSERT_EQ (std::size (rows), 101u + 57u + 69u + 47u);
    for (const auto& e : rows)
    {
        const auto& r = parameterTable[static_cast<std::size_t> (e.row)];
        // shortName is appended to a std::string here, so it may not be null in the list even
        // where name is.
        SCOPED_TRACE ("row " + std::to_string (e.row) + " " + e.shortName);
        EXPECT_EQ (r.category, e.category);
        EXPECT_EQ (r.modulationDestination, e.destination);
        EXPECT_EQ (r.minimum, e.minimum);
        EXPECT_EQ (r.maximum, e.maximum);
        EXPECT_EQ (r.defaultValue, e.defaultValue);
        if (e.highResolution >= 0)
        {
            EXPECT_EQ (r.highResolution, e.highResolution);
        }
        if (e.ccMsb < 0)
        {
            EXPECT_EQ (r.midiCc, -1);
        }
        else
        {
            EXPECT_EQ (ccLow (r), e.ccMsb);
            EXPECT_EQ (ccHigh (r), e.ccLsb < 0 ? 0xFFFF : e.ccLsb);
        }
        EXPECT_EQ (r.nrpn, e.nrpn);
        EXPECT_EQ (r.transmitNumber, e.transmit);
        EXPECT_EQ (r.modulationMask, e.mask);
        if (e.name != nullptr)
        {
            EXPECT_STREQ (r.name, e.name);
            EXPECT_STREQ (r.groupName, e.group);
        }
        EXPECT_STREQ (r.shortName, e.shortName);
        EXPECT_STREQ (r.pageName, e.page);
    }
    // The kit's ten performance macros, rows 1 to 10.
    for (int m = 0; m < 10; ++m)
    {
        // Macro m sits at row 1 + m with object id 10 + m: m = 9 is row 10, "Performance J", id
        // 19.
        const auto& r = parameterTable[static_cast<std::size_t> (1 + m)];
        SCOPED_TRACE (m);
        EXPECT_EQ (r.name, std::string ("Performance ") + static_cast<char> ('A' + m));
        EXPECT_EQ (r.category, 3);
        EXPECT_EQ (r.modulationDestination, m);
        EXPECT_EQ (r.minimum, 0);
        EXPECT_EQ (r.maximum, 32512);
        EXPECT_EQ (r.defaultValue, 0);
        EXPECT_EQ (r.transmitNumber, 10 + m);
        EXPECT_EQ (r.modulationMask, 0);
        EXPECT_STREQ (r.groupName, "");
    }
}

TEST (VessikParameterMaps, CellsAfterBuilding)
{
    // Has to come before the cells are read. If an earlier test in the same process built the
    // maps, this call only prints a message.
    Vessik::buildParameterMaps();
    const auto& dest = Vessik::destinationMap();
    const auto& cc = Vessik::ccMap();
    const auto& nrpn = Vessik::nrpnMap();

    for (int d = 0; d <= 100; ++d)
        EXPECT_NE (dest[1][static_cast<std::size_t> (d)], 0) << d;
    // Cells past the last destination hold 0, which is the row for invalid parameters and so
    // doubles as "nothing here".
    for (int d = 101; d < 112; ++d)
        EXPECT_EQ (dest[1][static_cast<std::size_t> (d)], 0) << d;

    struct Cell
    {
        const char* map;
        int category, index, row;
    };
    // Where two rows share a number, the maps differ: destination 0 leads to the first row, 40,
    // but controller 16 and NRPN 128 lead to the last, 41. Both controllers of a pair lead to the
    // same row, as 16 and 48 do. The category is part of the key: controller 10 is row 97 in
    // category 1 and row 144 in category 7.
    const Cell cells[] = {
        { "dest", 1, 0, 40 },   { "dest", 1, 1, 53 },   { "dest", 1, 96, 37 },   { "dest", 7, 73, 140 }, { "dest", 8, 68, 197 },
        { "dest", 8, 69, 0 },   { "dest", 8, 70, 0 },   { "dest", 8, 71, 0 },    { "dest", 7, 38, 0 },   { "dest", 3, 9, 10 },
        { "dest", 2, 0, 0 },    { "cc", 1, 16, 41 },    { "cc", 1, 48, 41 },     { "cc", 1, 17, 54 },    { "cc", 1, 49, 54 },
        { "cc", 1, 10, 97 },    { "cc", 7, 10, 144 },   { "cc", 1, 5, 69 },      { "cc", 7, 5, 149 },    { "cc", 4, 95, 30 },
        { "cc", 4, 33, 33 },    { "cc", 2, 98, 277 },   { "cc", 2, 127, 285 },   { "cc", 1, 0, 0 },      { "cc", 1, 127, 0 },
        { "nrpn", 1, 128, 41 }, { "nrpn", 1, 148, 54 }, { "nrpn", 8, 483, 265 }, { "nrpn", 3, 0, 1 },    { "nrpn", 4, 229, 31 },
        { "nrpn", 7, 0, 0 },
    };
    for (const auto& c : cells)
    {
        const auto i = static_cast<std::size_t> (c.index);
        const auto k = static_cast<std::size_t> (c.category);
        // A name other than "dest" or "cc" is taken as the NRPN map, so a typing error in the list
        // would read the wrong map.
        const int got = std::strcmp (c.map, "dest") == 0 ? dest[k][i] : std::strcmp (c.map, "cc") == 0 ? cc[k][i] : nrpn[k][i];
        EXPECT_EQ (got, c.row) << c.map << " [" << c.category << "][" << c.index << "]";
    }
}

TEST (VessikParameterMaps, SecondCallChangesNothing)
{
    Vessik::buildParameterMaps();
    // Must be a copy, since a reference would follow the write below and compare equal to itself.
    const auto before = Vessik::ccMap();
    // A stray write that a rebuild would repair must survive a second call: nothing is rebuilt.
    const_cast<Vessik::CcMap&> (Vessik::ccMap())[1][0] = 7;
    // Created after the first build, so it holds only what the second call prints.
    Vessik::StorageOutputCapture out;
    Vessik::buildParameterMaps();
    EXPECT_EQ (out.text(), "Parameter maps already built. Check for redundant call to buildParameterMaps().\n");
    EXPECT_EQ (Vessik::ccMap()[1][0], 7);
    // The map is shared with other tests in this process, so the cell goes back to 0, its value
    // after building.
    const_cast<Vessik::CcMap&> (Vessik::ccMap())[1][0] = 0;
    EXPECT_EQ (Vessik::ccMap(), before);
}

TEST (VessikParameterMaps, RacingFirstCallsSeeCompleteMaps)
{
    // Each case runs in a process of its own, so the maps are unbuilt here.
    constexpr int threads = 8;
    // Starts at -1 so that a thread that never stored a result differs from one that read an
    // unbuilt cell as 0.
    std::vector<int> seen (threads, -1);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back (
            [t, &seen]
            {
                // Calls that find the maps already built print a message. Capture works per
                // thread, so each thread needs its own to keep the output quiet.
                Vessik::StorageOutputCapture quiet;
                Vessik::buildParameterMaps();
                // A cell written late in the build: the NRPN of row 265.
                seen[static_cast<std::size_t> (t)] = Vessik::nrpnMap()[8][483];
            });
    // Joining comes before the results are read: it makes the threads' writes visible here. The
    // threads need no lock, as each writes its own element.
    for (auto& th : pool)
        th.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ (seen[static_cast<std::size_t> (t)], 265) << t;
}

} // namespace
