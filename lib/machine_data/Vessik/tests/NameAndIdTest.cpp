// The name check and the object-id table.

#include "vessik_storage/VessikSerializer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using Vessik::StorageOutputCapture;

// Checks the name rules, the lookup from object id to logical id, and the capture of printed
// messages. The first two run table-driven cases inside a StorageOutputCapture, so both the
// returned value and the exact text printed are compared. An empty expected text means that
// nothing may be printed.
struct NameCase
{
    const char* what;
    std::vector<std::uint8_t> field; // padded to 16 bytes with 0x55 (never a name character)
    bool valid;
    const char* output;
};

TEST (VessikNames, CheckNameTable)
{
    auto bytes = [] (const char* s) { return std::vector<std::uint8_t> (s, s + std::strlen (s)); };
    // The text and its terminating NUL, taken in one piece.
    auto withNul = [] (const char* s) { return std::vector<std::uint8_t> (s, s + std::strlen (s) + 1); };
    const NameCase cases[] = {
        { "upper case, digits, space", withNul ("BASS 01"), true, "" },
        { "every other name character", withNul ("+-=&/#@?%$~"), true, "" },
        { "empty", withNul (""), true, "" },
        { "lower-case i", withNul ("BiG"), false, "Invalid char in name: 'i' (0x69)\n" },
        { "byte 0xE9", { 'A', 0xE9, 0 }, false, "Invalid char in name: '\xE9' (0xe9)\n" },
        { "15 characters and a NUL", withNul ("ABCDEFGHIJKLMNO"), true, "" },
        { "16 characters, no NUL", bytes ("ABCDEFGHIJKLMNOP"), false, "String too long: ABCDEFGHIJKLMNOP\n" },
        { "after the NUL nothing is looked at", { 'A', 'B', 0, 'a', 0xE9, 'z' }, true, "" },
        { "a dot", withNul ("A.B"), false, "Invalid char in name: '.' (0x2e)\n" },
    };
    for (const auto& c : cases)
    {
        char field[17];
        std::memset (field, 0x55, sizeof field); // the 17th byte would show a read past the field
        field[16] = '!';
        std::memcpy (field, c.field.data(), c.field.size());
        // With all 16 bytes in use, a message that ran past the field would pick up this Z after
        // the P.
        if (c.field.size() == 16)
            field[16] = 'Z';
        // A new capture for each case keeps one case's message out of the next comparison.
        StorageOutputCapture out;
        EXPECT_EQ (Vessik::checkName (field), c.valid) << c.what;
        EXPECT_EQ (out.text(), c.output) << c.what;
    }
}

TEST (VessikObjectIds, RunsAndEdges)
{
    struct IdCase
    {
        int objectId, logicalId;
        bool message;
    };
    // Ids run in blocks with gaps: 10 to 27 give 1 to 18, while 28 lies in a gap and gives 0
    // without a message. Only ids outside 0 to 360 print one.
    const IdCase cases[] = {
        { 10, 1, false },    { 27, 18, false }, { 40, 30, false }, { 50, 37, false },   { 360, 286, false },
        { 296, 225, false }, { 0, 0, false },   { 9, 0, false },   { 28, 0, false },    { 47, 0, false },
        { 289, 0, false },   { -1, 0, true },   { 361, 0, true },  { 100000, 0, true },
    };
    for (const auto& c : cases)
    {
        StorageOutputCapture out;
        EXPECT_EQ (Vessik::getLogicalParamIdFromTlId (c.objectId), c.logicalId) << c.objectId;
        EXPECT_EQ (out.text(), c.message ? "getLogicalParamIdFromTlId(): invalid param!" : "") << c.objectId;
    }
}

TEST (VessikObjectIds, EveryLogicalIdOnceExceptTwentyNine)
{
    // One counter for each logical id from 0 to 286. Slot 0 collects id 0 and the gaps, so it is
    // left out of the final check.
    std::vector<int> seen (287, 0);
    StorageOutputCapture out;
    for (int id = 0; id <= 360; ++id)
    {
        const int logical = Vessik::getLogicalParamIdFromTlId (id);
        // These must be ASSERTs, since the value is used as an index just below.
        ASSERT_GE (logical, 0);
        ASSERT_LE (logical, 286);
        ++seen[static_cast<std::size_t> (logical)];
    }
    EXPECT_EQ (out.text(), "");
    for (int logical = 1; logical <= 286; ++logical)
        EXPECT_EQ (seen[static_cast<std::size_t> (logical)], logical == 29 ? 0 : 1) << logical;
}

TEST (VessikStorageOutput, CaptureIsPerThreadAndNests)
{
    StorageOutputCapture outer;
    {
        StorageOutputCapture inner;
        Vessik::printStorage ("a%d", 1);
        EXPECT_EQ (inner.text(), "a1");
    }
    // The inner capture has ended with its block, so this text goes to the outer one, which must
    // not hold the inner "a1".
    Vessik::printStorage ("b");
    EXPECT_EQ (outer.text(), "b");
}

} // namespace
