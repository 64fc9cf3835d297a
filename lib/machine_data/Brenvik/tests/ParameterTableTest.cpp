/*
 * Checks the parameter table, the lookup from object ids to its rows, and the maps from record
 * slots, controllers and NRPNs to rows that buildParameterMaps() fills. The first build in the
 * process does the filling and later calls change nothing, so a gtest environment runs it before
 * the tests and keeps what it printed. In the maps 0 stands for no row, which works because the
 * project rows 0 to 15 are in none of them. Printed messages are compared exactly, by way of
 * StorageOutputCapture.
 */
#include "brenvik_storage/BrenvikParameterTable.h"

#include "storage_common/StorageOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The first build of the process, captured before any test runs (every test program is a
// process of its own, so this is the process's first build).
std::string firstBuildOutput;

// SetUp() runs once, before the first test and after static initialisation, so the build finds its
// global objects constructed. No test may depend on calling the build first itself.
class FirstBuild : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The capture has to exist before the build starts, or the lines printed by that build
        // would be missed.
        StorageOutputCapture capture;
        Brenvik::buildParameterMaps();
        firstBuildOutput = capture.text();
    }
};

// The variable exists so that registration happens during static initialisation. gtest takes
// ownership of the environment and deletes it, so nothing here may do so.
const auto* const firstBuild = ::testing::AddGlobalTestEnvironment (new FirstBuild);

// Converts maps of different lengths to one type, so that size and content are compared together
// and printed on failure.
template <std::size_t N>
std::vector<int> asVector (const std::array<std::int32_t, N>& map)
{
    return std::vector<int> (map.begin(), map.end());
}

// Rules that hold for all 111 rows, whatever their values. The exact values are compared in the
// next test.
TEST (BrenvikParameterTable, InvariantsHoldOnEveryRow)
{
    const auto& table = Brenvik::parameterTable;
    ASSERT_EQ (table.size(), 111u);
    std::set<int> objectIds;
    for (std::size_t r = 0; r < table.size(); ++r)
    {
        const auto& p = table[r];
        SCOPED_TRACE ("row " + std::to_string (r));
        // Object ids must be unique, or the lookup from id to row would be ambiguous.
        EXPECT_TRUE (objectIds.insert (p.objectId).second);
        EXPECT_TRUE (p.objectId >= 0 && p.objectId < Brenvik::numObjectIds);
        // Group 0 holds the machine parameters. Their maps count from CC 16 and from NRPN 1:0,
        // which is 128, so values outside these two runs of eight would not fit the first machine
        // type's entries.
        if (p.group == 0)
        {
            // The low 16 bits are the MSB controller; the high half holds the LSB controller.
            const int msb = p.controller & 0xFFFF;
            EXPECT_TRUE (msb >= 16 && msb <= 23) << msb;
            EXPECT_TRUE (p.nrpn >= 128 && p.nrpn <= 135) << p.nrpn;
        }
        // Values carry their whole steps in the high byte. A row without high resolution has no
        // use for the low byte, so its limits and default must be multiples of 256.
        if (p.highResolution == 0)
        {
            EXPECT_EQ (p.minimum % 256, 0);
            EXPECT_EQ (p.maximum % 256, 0);
            EXPECT_EQ (p.defaultValue % 256, 0);
        }
        EXPECT_TRUE (p.flags == 0 || p.flags == 0x200 || p.flags == 0x600 || p.flags == 0x10000) << p.flags;
        EXPECT_LE (p.minimum, p.defaultValue);
        EXPECT_LE (p.defaultValue, p.maximum);
        // A row without a group has no slot in a record either, and the other way round.
        EXPECT_EQ (p.parameterNumber < 0, p.group < 0);
    }
    // 30722 is 120 * 256 + 2, not a multiple of 256, so row 85 must be marked as high resolution
    // to satisfy the rule above.
    EXPECT_EQ (table[85].maximum, 30722);
    EXPECT_EQ (table[85].highResolution, 1);
    EXPECT_STREQ (table[54].groupName, "");
    EXPECT_STREQ (table[16].shortName, "---");
    // Controller 109 carries the MSB and 110 the LSB of the same parameter, packed into one value.
    EXPECT_EQ (table[52].controller, (110 << 16) | 109);
    // An NRPN is stored as MSB * 128 + LSB, so 1:103 becomes 231.
    EXPECT_EQ (table[6].nrpn, 128 + 103);
    EXPECT_EQ (table[10].defaultValue, 100 * 256);
}

// Every row as the instrument and MIDI know it: the object id a notification carries, the slot in
// its family's record, the range and default, the controllers and the NRPN.
TEST (BrenvikParameterTable, EveryRowsNamesSlotRangeControllersAndObjectId)
{
    // Keeps MSB and LSB apart, so the packed controller and NRPN values are worked out here and
    // not copied from the table.
    struct Row
    {
        int row;
        const char *longName, *groupName, *shortName;
        int group, parameterNumber, minimum, maximum, defaultValue, highResolution;
        int ccMsb, ccLsb, nrpnMsb, nrpnLsb, objectId, flags;
    };
    const Row rows[] = {
#include "ParameterTableRows.inc"
    };
    // Equal counts come first, so a table row without an expected entry does not go unnoticed.
    ASSERT_EQ (std::size (rows), Brenvik::parameterTable.size());
    for (const auto& e : rows)
    {
        const auto& p = Brenvik::parameterTable[static_cast<std::size_t> (e.row)];
        SCOPED_TRACE ("row " + std::to_string (e.row) + " " + e.longName);
        EXPECT_STREQ (p.longName, e.longName);
        EXPECT_STREQ (p.groupName, e.groupName);
        EXPECT_STREQ (p.shortName, e.shortName);
        EXPECT_EQ (p.group, e.group);
        EXPECT_EQ (p.parameterNumber, e.parameterNumber);
        EXPECT_EQ (p.minimum, e.minimum);
        EXPECT_EQ (p.maximum, e.maximum);
        EXPECT_EQ (p.defaultValue, e.defaultValue);
        EXPECT_EQ (p.highResolution, e.highResolution);
        // MSB in the low half, LSB in the high half, 0xFFFF for a missing one.
        const auto controller = static_cast<std::uint32_t> (p.controller);
        // An expected -1 masked with 0xFFFF gives 0xFFFF, so missing controllers need no separate
        // case.
        EXPECT_EQ (controller & 0xFFFFu, static_cast<std::uint32_t> (e.ccMsb) & 0xFFFFu);
        EXPECT_EQ (controller >> 16, static_cast<std::uint32_t> (e.ccLsb) & 0xFFFFu);
        // NRPN 1:20 gives 128 + 20 = 148. A negative MSB stands for no NRPN and gives -1.
        EXPECT_EQ (p.nrpn, e.nrpnMsb < 0 ? -1 : e.nrpnMsb * 128 + e.nrpnLsb);
        EXPECT_EQ (p.objectId, e.objectId);
        EXPECT_EQ (p.flags, e.flags);
    }
}

TEST (BrenvikParameterTable, ObjectIdsTranslateToRows)
{
    struct Case
    {
        int objectId, row;
    };
    // Mixes ids that rows carry with gaps such as 7 and 46, which give row 0. A caller can't tell
    // such a gap from id 0 by the result alone.
    const Case cases[] = { { 156, 78 }, { 0, 0 },    { 7, 0 },     { 35, 16 },  { 40, 17 }, { 46, 0 }, { 88, 53 },
                           { 90, 54 },  { 110, 79 }, { 147, 110 }, { 155, 77 }, { 8, 7 },   { 16, 9 }, { 15, 15 } };
    for (const auto& c : cases)
    {
        StorageOutputCapture capture;
        EXPECT_EQ (Brenvik::getLogicalParamIdFromTlId (c.objectId), c.row) << c.objectId;
        // A gap inside the valid range is not an error and prints nothing.
        EXPECT_EQ (capture.text(), "");
    }
    // Every id no row carries gives row 0, every carried one its row.
    for (int id = 0; id < Brenvik::numObjectIds; ++id)
    {
        const int row = Brenvik::getLogicalParamIdFromTlId (id);
        // A result other than 0 must lead back to the id asked for. For 0, no row may carry the
        // id, except that id 0 itself is expected to give row 0.
        if (row != 0)
            EXPECT_EQ (Brenvik::parameterTable[static_cast<std::size_t> (row)].objectId, id);
        else
            for (const auto& p : Brenvik::parameterTable)
                EXPECT_TRUE (p.objectId != id || id == 0);
    }
    // 157 is the first id past the end, as 156 is still valid above. These give row 0 too, but
    // with a message, which has no newline at its end.
    for (int bad : { 157, -1, 100000 })
    {
        StorageOutputCapture capture;
        EXPECT_EQ (Brenvik::getLogicalParamIdFromTlId (bad), 0);
        EXPECT_EQ (capture.text(), "getLogicalParamIdFromTlId(): invalid param!");
    }
}

TEST (BrenvikParameterTable, RangesComeFromTheRowAndRowZeroOutside)
{
    StorageOutputCapture capture;
    // 111 is one past the last row. Indexes outside the table fall back to row 0, whose limits and
    // default are all 0, and do so without a message.
    const auto outside = Brenvik::getParameterRange (111);
    EXPECT_EQ (outside.minimum, 0);
    EXPECT_EQ (outside.maximum, 0);
    EXPECT_EQ (outside.defaultValue, 0);
    const auto negative = Brenvik::getParameterRange (-5);
    EXPECT_EQ (negative.maximum, 0);
    const auto loop = Brenvik::getParameterRange (85);
    EXPECT_EQ (loop.maximum, 30722);
    const auto tune = Brenvik::getParameterRange (79);
    // The range runs from 40 to 88 in the high byte with the default 64 in the middle, so the
    // default is 64 * 256 = 16384.
    EXPECT_EQ (tune.minimum, 40 * 256);
    EXPECT_EQ (tune.maximum, 88 * 256);
    EXPECT_EQ (tune.defaultValue, 64 * 256);
    // No row breaks the self-check, so nothing is printed.
    for (int r = 0; r < Brenvik::numParameters; ++r)
        Brenvik::getParameterRange (r);
    EXPECT_EQ (capture.text(), "");
}

// Rows 0 to 15 belong to no record, controller or NRPN map. The build names them in ascending
// order, one line each, and prints nothing else, so a newly unmapped row would show up here.
TEST (BrenvikParameterMaps, FirstBuildReportsOnlyTheSixteenProjectRows)
{
    std::string expected;
    for (int r = 0; r < 16; ++r)
        expected += "unmapped parameter: " + std::to_string (r) + "\n";
    EXPECT_EQ (firstBuildOutput, expected);
    EXPECT_EQ (firstBuildOutput.find ("ERROR"), std::string::npos);
}

TEST (BrenvikParameterMaps, RecordSlotsMapToTheirRows)
{
    // slot:                            0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15  16
    const std::vector<int> sound { 16, 45, 46, 47, 48, 49, 50, 51, 52, 0, 0, 0, 0, 0, 0, 0, 0,
                                   //  17  18  19  20  21  22  23  24  25  26  27  28  29  30  31  32  33 34
                                   31, 29, 30, 36, 32, 33, 34, 35, 37, 38, 39, 40, 41, 42, 43, 44, 0, 0 };
    // Index is the slot, value is the row. Slot 0 holds row 16 as in the other two record
    // families, slots 1 to 8 have no row, and the FX rows start with 54 at slot 9.
    const std::vector<int> fx { 16, 0,  0,  0,  0,  0,  0,  0,  0,  54, 55, 56, 57, 58, 59, 60, 61, 62,
                                63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 0 };
    // The LFO rows are shared with sounds except at slot 2, where the MIDI track has its own
    // multiplier, row 53 in place of 46.
    const std::vector<int> midiTrack { 16, 45, 53, 47, 48,  49,  50,  51,  52,  87,  88,  89,  94,  90,  91,  92, 93, 95,
                                       96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 0,  0 };
    // Eight entries for each of two machine types. Type 0 uses rows 79 to 86, which is why the
    // sound map above has zeros at slots 9 to 16; type 1 has none.
    const std::vector<int> machine { 79, 80, 81, 82, 83, 84, 85, 86, 0, 0, 0, 0, 0, 0, 0, 0 };
    // Not in row order: index 4 gives row 22 and index 5 gives row 21. Unused indexes hold 0.
    const std::vector<int> trig { 17, 18, 19, 20, 22, 21, 0, 23, 0, 0, 0, 0, 28 };
    EXPECT_EQ (asVector (Brenvik::soundParamIds), sound);
    EXPECT_EQ (asVector (Brenvik::fxParamIds), fx);
    EXPECT_EQ (asVector (Brenvik::midiTrackParamIds), midiTrack);
    EXPECT_EQ (asVector (Brenvik::machineParamIds), machine);
    EXPECT_EQ (asVector (Brenvik::trigParamIds), trig);
}

// The same controller or NRPN number can mean different rows in different families, so each family
// has its own maps and each lookup names its map.
TEST (BrenvikParameterMaps, ControllersAndNrpnsMapPerFamily)
{
    // The maps are arrays of different sizes, so a case holds a pointer with a length to keep them
    // in one list.
    struct Case
    {
        const char* what;
        const std::int32_t* map;
        std::size_t size;
        int key, row;
    };
    auto c = [] (const char* what, const auto& map, int key, int row) { return Case { what, map.data(), map.size(), key, row }; };
    // Machine keys are relative: CC 16 is key 0, NRPN 1:0 is key 0, and each machine type takes
    // eight keys, so key 8 is the first one of type 1.
    const Case cases[] = {
        c ("sound CC 74 filter frequency", Brenvik::soundControllerParamIds, 74, 29),
        c ("MIDI-track CC 74 is CC5 value", Brenvik::midiTrackControllerParamIds, 74, 99),
        c ("sound CC 3 trig note", Brenvik::soundControllerParamIds, 3, 17),
        c ("MIDI-track CC 3 note 1 (trig note is sound only)", Brenvik::midiTrackControllerParamIds, 3, 24),
        c ("MIDI-track CC 13 (filter trig is sound only)", Brenvik::midiTrackControllerParamIds, 13, 0),
        c ("MIDI-track CC 14 LFO trig", Brenvik::midiTrackControllerParamIds, 14, 23),
        c ("sound CC 103 multiplier 0..23", Brenvik::soundControllerParamIds, 103, 46),
        c ("MIDI-track CC 103 multiplier 0..11", Brenvik::midiTrackControllerParamIds, 103, 53),
        c ("sound CC 109 depth MSB", Brenvik::soundControllerParamIds, 109, 52),
        c ("sound CC 110 depth LSB", Brenvik::soundControllerParamIds, 110, 52),
        c ("FX CC 30 reverb pre/post", Brenvik::fxControllerParamIds, 30, 69),
        c ("FX CC 119 pattern volume", Brenvik::fxControllerParamIds, 119, 78),
        c ("FX CC 74 (a sound controller)", Brenvik::fxControllerParamIds, 74, 0),
        c ("sound CC 16 (a machine controller)", Brenvik::soundControllerParamIds, 16, 0),
        c ("sound NRPN 1:20", Brenvik::soundNrpnParamIds, 148, 29),
        c ("MIDI-track NRPN 1:20", Brenvik::midiTrackNrpnParamIds, 148, 99),
        c ("sound NRPN 3:0", Brenvik::soundNrpnParamIds, 384, 17),
        c ("MIDI-track NRPN 3:0", Brenvik::midiTrackNrpnParamIds, 384, 0),
        c ("MIDI-track NRPN 3:1", Brenvik::midiTrackNrpnParamIds, 385, 18),
        c ("FX NRPN 2:0", Brenvik::fxNrpnParamIds, 256, 54),
        c ("FX NRPN 2:24", Brenvik::fxNrpnParamIds, 280, 78),
        c ("machine CC 16", Brenvik::machineControllerParamIds, 0, 79),
        c ("machine CC 23", Brenvik::machineControllerParamIds, 7, 86),
        c ("machine NRPN 1:0", Brenvik::machineNrpnParamIds, 0, 79),
        c ("machine NRPN 1:7", Brenvik::machineNrpnParamIds, 7, 86),
        c ("machine type 1 has no parameters", Brenvik::machineNrpnParamIds, 8, 0),
    };
    for (const auto& k : cases)
    {
        // Asserted, since the next line reads through a raw pointer that has no bounds of its own.
        ASSERT_LT (static_cast<std::size_t> (k.key), k.size) << k.what;
        EXPECT_EQ (k.map[k.key], k.row) << k.what;
    }
    // Project-level rows (group -1) are in no map at all.
    for (const auto* map : { &Brenvik::soundControllerParamIds, &Brenvik::fxControllerParamIds, &Brenvik::midiTrackControllerParamIds })
        for (auto row : *map)
            EXPECT_TRUE (row == 0 || row >= 16) << row;
}

// Calls the build again from four threads at once. Each call must return 0, print one warning and
// leave the maps as the first build made them.
TEST (BrenvikParameterMaps, LaterBuildsWarnAndChangeNothing)
{
    const auto sound = asVector (Brenvik::soundParamIds);
    const auto midi = asVector (Brenvik::midiTrackNrpnParamIds);
    // Sized before the threads start, so each one writes its own element and the vector is not
    // resized under them.
    std::vector<std::string> outputs (4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < outputs.size(); ++i)
        threads.emplace_back (
            [&outputs, i]
            {
                // Created inside the thread that makes the call. Each thread then sees exactly one
                // warning, so the captures keep the threads' output apart.
                StorageOutputCapture capture;
                EXPECT_EQ (Brenvik::buildParameterMaps(), 0);
                outputs[i] = capture.text();
            });
    // All threads must be done before their strings and the maps are read below.
    for (auto& t : threads)
        t.join();
    for (const auto& out : outputs)
        EXPECT_EQ (out, "Parameter maps already built. Check for redundant call to buildParameterMaps().\n");
    EXPECT_EQ (asVector (Brenvik::soundParamIds), sound);
    EXPECT_EQ (asVector (Brenvik::midiTrackNrpnParamIds), midi);
}

} // namespace
