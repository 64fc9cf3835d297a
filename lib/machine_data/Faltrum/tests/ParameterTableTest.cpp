/*
 * Checks the 171-row parameter table and the functions that read it. The rows are compared with a
 * written table, with rules on groups, numbers, flags and object ids, and with a few rows spelled
 * out in place. Further tests cover the way back from object id to row, the ranges, the maps from
 * parameter number to row, and the descriptor rows. The global maps are built once per process and
 * shared by its tests, so the test of the second build accepts either outcome for its first call.
 * Captured output is part of what is expected, down to the line ends.
 */
#include "faltrum_storage/FaltrumDescriptorRow.h"
#include "faltrum_storage/FaltrumParameterTable.h"
#include "storage_common/StorageOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Faltrum::parameterTable;

// Describes one group: the inclusive run of rows that carry it and the parameter numbers those
// rows may have. Numbers are not unique across groups. 17, for instance, belongs to groups 0, 5
// and 9, which is why there are separate sound, fx and midi maps.
struct Domain
{
    int group;
    int firstRow, lastRow;
    std::vector<std::pair<int, int>> numbers; // inclusive ranges
    // Rows of the group that lie outside its run, such as row 25 of group 15, which comes after
    // the two rows of group 3.
    std::vector<int> extraRows;
};

// The groups, the rows that carry them and the numbers of their domains.
const std::vector<Domain> domains {
    { -1, 0, 14, { { -1, -1 } }, {} },
    { 0, 96, 130, { { 17, 25 }, { 27, 40 }, { 42, 53 } }, {} },
    { 1, 36, 46, { { 64, 74 } }, {} },
    { 2, 26, 35, { { 54, 63 } }, {} },
    { 3, 23, 24, { { 75, 76 } }, {} },
    { 4, 80, 86, { { 32, 38 } }, {} },
    { 5, 65, 79, { { 17, 31 } }, {} },
    { 6, 87, 95, { { 39, 47 } }, {} },
    { 9, 131, 138, { { 17, 24 } }, {} },
    { 10, 139, 146, { { 25, 32 } }, {} },
    { 11, 147, 154, { { 33, 40 } }, {} },
    { 12, 47, 55, { { 1, 8 } }, {} },
    { 13, 56, 64, { { 9, 16 } }, {} },
    { 14, 155, 170, { { 0, 15 } }, {} },
    { 15, 16, 22, { { 0, 5 }, { 7, 8 } }, { 25 } },
    { 16, 15, 15, { { 0, 0 } }, {} },
};

// Compares characters, since two equal literals need not share an address.
bool is (const char* a, const char* b) { return std::strcmp (a, b) == 0; }

// Works out a row's flags from its group and long name, independently of the table. The group has
// to be looked at first because names repeat: Destination gives 0x20000 in group 12 but 0x10000 in
// group 13. Renaming a row can therefore change the flags expected for it.
std::uint32_t expectedFlags (const Faltrum::ParameterDefinition& row)
{
    const char* n = row.longName;
    switch (row.group)
    {
        case 0:
            return is (n, "A Trig") || is (n, "A Env Reset") || is (n, "B Trig") || is (n, "B Env Reset") || is (n, "Phase Reset") ? 0u
                                                                                                                                   : 0xE00u;
        case 1: return is (n, "Amp Env Reset") ? 0u : 0xE00u;
        case 2: return is (n, "Filter Type") ? 0u : 0xE00u;
        case 9: return is (n, "Pitch Bend") || is (n, "Aftertouch") || is (n, "Mod Wheel") || is (n, "Breath Controller") ? 0xE00u : 0u;
        case 10:
        case 16: return 0xE00u;
        // In the two LFO groups the destination row has a flag of its own in place of the group's
        // usual ones. Row 55, the multiplier of LFO1, expects 0x600, and row 59, the destination
        // of LFO2, expects 0x10000.
        case 12: return is (n, "Destination") ? 0x20000u : 0x600u;
        case 13: return is (n, "Destination") ? 0x10000u : 0x200u;
        default: return 0u;
    }
}

// The object ids from 0 to 265 that no row carries: 16 single ones and 79 in ranges, 95 in all.
// Giving a new row one of these ids means taking it out here.
std::set<int> objectIdGaps()
{
    std::set<int> gaps { 4, 5, 46, 70, 76, 79, 89, 98, 99, 128, 129, 138, 139, 184, 188, 203 };
    const std::pair<int, int> ranges[] = { { 17, 34 }, { 36, 39 }, { 51, 59 }, { 107, 119 }, { 170, 172 }, { 192, 194 }, { 221, 249 } };
    for (const auto& r : ranges)
        for (int k = r.first; k <= r.second; ++k)
            gaps.insert (k);
    return gaps;
}

// Every column of every row against the table written out by hand.
TEST (FaltrumParameterTable, EveryRowMatchesTheWrittenTable)
{
    // The included rows fill this struct by position, so the order of the members must stay in
    // step with the columns of that list.
    struct Row
    {
        int id, group, number, min, max, defaultValue, highRes;
        std::uint32_t cc;
        int nrpn, objectId;
        std::uint32_t flags;
        const char *longName, *groupName, *shortName;
    };
    static const Row written[] = {
#include "ParameterTableRows.inc"
    };
    // Fatal, so that a table of another length is not indexed with the written row ids below.
    ASSERT_EQ (std::size (written), parameterTable.size());
    for (const auto& w : written)
    {
        SCOPED_TRACE ("row " + std::to_string (w.id) + " " + w.longName);
        const auto& r = parameterTable[(size_t) w.id];
        EXPECT_EQ (r.group, w.group);
        EXPECT_EQ (r.number, w.number);
        EXPECT_EQ (r.min, w.min);
        EXPECT_EQ (r.max, w.max);
        EXPECT_EQ (r.defaultValue, w.defaultValue);
        EXPECT_EQ (r.highRes, w.highRes);
        EXPECT_EQ (r.cc, w.cc);
        EXPECT_EQ (r.nrpn, w.nrpn);
        EXPECT_EQ (r.objectId, w.objectId);
        EXPECT_EQ (r.flags, w.flags);
        EXPECT_STREQ (r.longName, w.longName);
        EXPECT_STREQ (r.groupName, w.groupName);
        EXPECT_STREQ (r.shortName, w.shortName);
    }
}

TEST (FaltrumParameterTable, EveryRowObeysTheTableRules)
{
    ASSERT_EQ (parameterTable.size(), 171u);
    std::set<int> objectIds;
    // INT_MIN marks a row that no domain claims. -1 could not serve, because it is the real group
    // of rows 0 to 14.
    std::vector<int> groupOfRow (171, INT_MIN);
    for (const auto& d : domains)
    {
        for (int r = d.firstRow; r <= d.lastRow; ++r)
            groupOfRow[(size_t) r] = d.group;
        for (int r : d.extraRows)
            groupOfRow[(size_t) r] = d.group;
    }

    for (int id = 0; id < 171; ++id)
    {
        SCOPED_TRACE ("row " + std::to_string (id));
        const auto& row = parameterTable[(size_t) id];
        EXPECT_TRUE (row.objectId >= 0 && row.objectId <= 265);
        // Each object id may occur once, or the look-up from object id to row would have two
        // answers.
        EXPECT_TRUE (objectIds.insert (row.objectId).second) << "object id " << row.objectId << " twice";

        // Stored form: whole multiples of 256, but for the three 14-bit exceptions.
        for (int v : { row.min, row.max, row.defaultValue })
        {
            if (row.highRes == 0)
                EXPECT_EQ (v % 256, 0) << v;
            else
                EXPECT_TRUE (v % 256 == 0 || v == 32766 || v == 720 || v == 120) << v;
        }
        EXPECT_TRUE (row.highRes == 0 || row.highRes == 1);
        EXPECT_LE (row.min, row.defaultValue);
        EXPECT_LE (row.defaultValue, row.max);

        // Fatal for the sake of the next line, which dereferences the search result at once. A row
        // that passes has the group of some domain, so the search finds one.
        ASSERT_EQ (row.group, groupOfRow[(size_t) id]);
        const auto& d = *std::find_if (domains.begin(), domains.end(), [&] (const Domain& x) { return x.group == row.group; });
        bool inDomain = false;
        for (const auto& range : d.numbers)
            inDomain = inDomain || (row.number >= range.first && row.number <= range.second);
        EXPECT_TRUE (inDomain) << "number " << row.number;

        EXPECT_EQ (row.flags, expectedFlags (row)) << row.longName;
        EXPECT_LE (std::strlen (row.shortName), 5u) << row.shortName;
    }
}

TEST (FaltrumParameterTable, RowsAsTheInstrumentNamesThem)
{
    struct Expect
    {
        int id, group, number, min, max, def, highRes;
        std::uint32_t cc;
        int nrpn, objectId;
        std::uint32_t flags;
        const char *longName, *groupName, *shortName;
    };
    // The cc column packs two controller numbers, the first in the low half and the second in the
    // high half, with 0xFFFF for none. Row 42 has 7 and 39. In these rows a second number goes
    // with highRes 1 and is 32 above the first, as MIDI pairs the coarse and fine controllers.
    const Expect rows[] = {
        { 0, -1, -1, 0, 0, 0, 0, 0xFFFFFFFF, -1, 0, 0, "Error", "", "ERR" },
        { 4, -1, -1, 16128, 16384, 16128, 0, 0xFFFF0040, -1, 6, 0, "Error", "", "ERR" },
        { 15, 16, 0, 0, 32512, 0, 0, 0xFFFFFFFF, -1, 35, 0xE00, "None", "", "---" },
        { 42, 1, 70, 0, 32512, 28160, 1, (39u << 16) | 7u, 166, 78, 0xE00, "Volume", "Amp", "VOL" },
        { 55, 12, 2, 0, 2816, 768, 0, 0xFFFF006C, 184, 88, 0x600, "Multiplier", "LFO1", "MULT" },
        { 59, 13, 12, 0, 32512, 0, 0, 0xFFFF0074, 188, 215, 0x10000, "Destination", "LFO2", "DEST" },
        { 72, 5, 24, 0, 32512, 5888, 1, (47u << 16) | 15u, 266, 90, 0, "Delay Time", "Delay", "TIME" },
        { 99, 0, 20, 0, 720, 120, 1, (48u << 16) | 16u, 203, 160, 0xE00, "Ratio B", "SYN", "RTOB" },
        { 170, 14, 15, 0, 32512, 0, 0, 0xFFFFFFFF, -1, 265, 0, "Ext. CC 8", "", "8" },
    };
    for (const auto& e : rows)
    {
        SCOPED_TRACE ("row " + std::to_string (e.id));
        const auto& r = parameterTable[(size_t) e.id];
        EXPECT_EQ (r.group, e.group);
        EXPECT_EQ (r.number, e.number);
        EXPECT_EQ (r.min, e.min);
        EXPECT_EQ (r.max, e.max);
        EXPECT_EQ (r.defaultValue, e.def);
        EXPECT_EQ (r.highRes, e.highRes);
        EXPECT_EQ (r.cc, e.cc);
        EXPECT_EQ (r.nrpn, e.nrpn);
        EXPECT_EQ (r.objectId, e.objectId);
        EXPECT_EQ (r.flags, e.flags);
        EXPECT_STREQ (r.longName, e.longName);
        EXPECT_STREQ (r.groupName, e.groupName);
        EXPECT_STREQ (r.shortName, e.shortName);
    }
}

TEST (FaltrumParameterTable, ObjectIdsMapBackToTheirRowsAndGapsToZero)
{
    const auto gaps = objectIdGaps();
    for (int k = 0; k < 266; ++k)
    {
        // A new capture for each id, so the check below concerns this call alone: ids inside the
        // range, gaps included, must print nothing.
        StorageOutputCapture capture;
        const auto id = Faltrum::getLogicalParamIdFromTlId (k);
        EXPECT_EQ (capture.text(), "");
        // A gap gives 0, which is also the right answer for object id 0, so a caller cannot tell
        // the two apart by the result.
        if (gaps.count (k) != 0)
            EXPECT_EQ (id, 0) << k;
        else
            EXPECT_EQ (parameterTable[(size_t) id].objectId, k);
    }
    // 95 gaps and 171 rows make 266, so no object id is left out of both.
    EXPECT_EQ (gaps.size() + 171u, 266u); // every other object id has its row

    EXPECT_EQ (Faltrum::getLogicalParamIdFromTlId (265), 170);
    EXPECT_EQ (Faltrum::getLogicalParamIdFromTlId (35), 15);
    EXPECT_EQ (Faltrum::getLogicalParamIdFromTlId (4), 0);
}

TEST (FaltrumParameterTable, ObjectIdsOutsideTheTableAreRefusedWithoutALineEnd)
{
    // The last value equals 35 in its low 16 bits, and 35 is the valid id of row 15. It must still
    // be refused, so the id may not be cut to 16 bits before the range test.
    for (int objectId : { 266, -1, INT_MIN, INT_MAX, 0x10000 + 35 })
    {
        StorageOutputCapture capture;
        EXPECT_EQ (Faltrum::getLogicalParamIdFromTlId (objectId), 0);
        EXPECT_EQ (capture.text(), "getLogicalParamIdFromTlId(): invalid param!");
    }
    // Whatever the instrument sends, the id indexes the table.
    StorageOutputCapture quiet;
    // The counter has 64 bits because a 32-bit one would overflow on its last step past INT_MAX.
    // The step covers the whole range in about 65,500 calls, and as it is not a multiple of 65536
    // the low half changes each time.
    for (std::int64_t v = INT_MIN; v <= INT_MAX; v += 65521)
    {
        const auto id = Faltrum::getLogicalParamIdFromTlId ((std::int32_t) v);
        ASSERT_TRUE (id >= 0 && id <= 170);
    }
}

TEST (FaltrumParameterTable, RangesOutsideTheTableReadRowZero)
{
    struct Case
    {
        int id;
        Faltrum::ParameterRange expected;
    };
    // 171 is the first id past the last row. Ids outside the table get the range of row 0, which
    // is all zeros, and row 19 shows that a minimum may be negative: -5888 is -23 * 256.
    const Case cases[] = { { 171, { 0, 0, 0 } },        { -1, { 0, 0, 0 } },     { INT_MAX, { 0, 0, 0 } },
                           { 42, { 0, 32512, 28160 } }, { 99, { 0, 720, 120 } }, { 19, { -5888, 5888, 0 } } };
    for (const auto& c : cases)
    {
        const auto r = Faltrum::getParameterRange (c.id);
        EXPECT_EQ (r.min, c.expected.min) << c.id;
        EXPECT_EQ (r.max, c.expected.max) << c.id;
        EXPECT_EQ (r.defaultValue, c.expected.defaultValue) << c.id;
    }
}

// Rows 0 to 14 and 155 to 170, which are groups -1 and 14, go into no map. That makes 31 lines in
// rising order of id.
std::string expectedUnmappedLines()
{
    std::string text;
    for (int id = 0; id <= 170; ++id)
        if (id <= 14 || id >= 155)
            text += "unmapped parameter: " + std::to_string (id) + "\n";
    return text;
}

TEST (FaltrumParameterTable, FillingTheMapsNamesTheUnmappedRowsInOrder)
{
    // A local set of maps, so the fill can be tested whether or not the global ones have been
    // built.
    Faltrum::ParameterMaps maps;
    std::memset (&maps, 0x5A, sizeof maps); // the fill clears what was there
    StorageOutputCapture capture;
    Faltrum::fillParameterMaps (maps);
    EXPECT_EQ (capture.text(), expectedUnmappedLines());

    // Two rows can share a number. Rows 48 and 55 both have number 2, and the sound map takes the
    // first while the midi map takes the second; rows 57 and 64 do the same for number 10.
    // Reordering the fill could swap them without leaving an entry empty.
    EXPECT_EQ (maps.sound[2], 48);
    EXPECT_EQ (maps.midi[2], 55);
    EXPECT_EQ (maps.sound[10], 57);
    EXPECT_EQ (maps.midi[10], 64);
    EXPECT_EQ (maps.sound[0], 15);
    EXPECT_EQ (maps.fx[0], 15);
    EXPECT_EQ (maps.midi[0], 15);
    EXPECT_EQ (maps.sound[70], 42);
    EXPECT_EQ (maps.fx[24], 72);
    EXPECT_EQ (maps.midi[17], 131);
    for (int n = 0; n < 77; ++n)
    {
        SCOPED_TRACE ("number " + std::to_string (n));
        // Zero means that the number has no row, which is clear because row 0 itself is not
        // mapped. The numbers 26 and 41 are the holes between the ranges of group 0. An entry the
        // fill forgot would still hold the 0x5A bytes and fail where zero is due.
        EXPECT_EQ (maps.sound[n] != 0, n != 26 && n != 41);
        EXPECT_EQ (maps.fx[n] != 0, n == 0 || (n >= 17 && n <= 47));
        EXPECT_EQ (maps.midi[n] != 0, n <= 40);
        // Every entry points at a row of the number it is filed under.
        if (maps.sound[n] != 0)
        {
            EXPECT_EQ (parameterTable[(size_t) maps.sound[n]].number, n);
        }
        if (maps.fx[n] != 0)
        {
            EXPECT_EQ (parameterTable[(size_t) maps.fx[n]].number, n);
        }
        if (maps.midi[n] != 0)
        {
            EXPECT_EQ (parameterTable[(size_t) maps.midi[n]].number, n);
        }
    }
}

TEST (FaltrumParameterTable, ASecondBuildIsRefusedAndChangesNothing)
{
    {
        // Which of the two texts appears depends on whether something in this process has built
        // the maps before. After this block they are built either way, and the rest of the test
        // relies on that.
        StorageOutputCapture capture;
        Faltrum::buildParameterMaps();
        // The first build of this process names the unmapped rows; a later one is refused.
        EXPECT_TRUE (capture.text() == expectedUnmappedLines() ||
                     capture.text() == "Parameter maps already built. Check for redundant call to buildParameterMaps().\n");
    }
    ASSERT_TRUE (Faltrum::parameterMapsBuilt());
    Faltrum::ParameterMaps expected;
    {
        StorageOutputCapture quiet;
        Faltrum::fillParameterMaps (expected);
    }
    // Fatal, so the reader is not started against maps that already differ from a fresh fill; it
    // would count each difference as a change.
    ASSERT_EQ (std::memcmp (expected.sound, Faltrum::soundParamMap, sizeof expected.sound), 0);
    ASSERT_EQ (std::memcmp (expected.fx, Faltrum::fxParamMap, sizeof expected.fx), 0);
    ASSERT_EQ (std::memcmp (expected.midi, Faltrum::midiParamMap, sizeof expected.midi), 0);

    // Another processor builds while this one reads: no entry ever changes under the reader.
    std::atomic<bool> stop { false };
    std::atomic<int> changed { 0 };
    // The reader only counts differences, and the expectation on the count is made on the main
    // thread after the join.
    std::thread reader (
        [&]
        {
            while (!stop.load())
                for (int n = 0; n < 77; ++n)
                    if (Faltrum::soundParamMap[n] != expected.sound[n] || Faltrum::midiParamMap[n] != expected.midi[n] ||
                        Faltrum::fxParamMap[n] != expected.fx[n])
                        changed++;
        });
    // The maps are known to be built by now, so each of these calls must be refused with exactly
    // this text.
    for (int i = 0; i < 20; ++i)
    {
        StorageOutputCapture capture;
        Faltrum::buildParameterMaps();
        EXPECT_EQ (capture.text(), "Parameter maps already built. Check for redundant call to buildParameterMaps().\n");
    }
    // Has to come before the join, because the reader loops until it sees the flag.
    stop = true;
    reader.join();
    EXPECT_EQ (changed.load(), 0);
}

TEST (FaltrumParameterTable, DescriptorRowsCarryWhatRegistrationTakes)
{
    // The descriptor's slot is the row's number, 70, and its transmit number is the row's object
    // id, 78; neither is the row id 42 that was passed in.
    const auto volume = Faltrum::descriptorRow (42);
    EXPECT_EQ (volume.slot, 70);
    EXPECT_EQ (volume.minimum, 0);
    EXPECT_EQ (volume.maximum, 32512);
    EXPECT_EQ (volume.defaultValue, 28160);
    EXPECT_EQ (volume.transmitNumber, 78);
    EXPECT_EQ (volume.flags, 0xE00u);
    EXPECT_EQ (volume.name, "Volume");
    EXPECT_EQ (volume.group, "Amp");

    const auto solo = Faltrum::descriptorRow (6);
    EXPECT_EQ (solo.transmitNumber, 8);
    EXPECT_EQ (solo.group, "");

    // The ids just outside either end give a transmit number of -1, which no real row can have
    // since object ids start at 0.
    for (int id : { -1, 171 })
    {
        const auto none = Faltrum::descriptorRow (id);
        EXPECT_EQ (none.transmitNumber, -1);
        EXPECT_EQ (none.name, "");
    }
}

} // namespace
