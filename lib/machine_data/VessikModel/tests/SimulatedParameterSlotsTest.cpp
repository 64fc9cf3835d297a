// The simulated synthesizer keeps its own table of the record words that realtime parameters set;
// it is held here against the editor's parameter description table, row by row.
#include "sim_vessik/SimVessikParameterSlots.h"

#include "vessik_storage/VessikParameterTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

using SimVessik::ParameterRecord;

namespace
{
struct RecordCase
{
    ParameterRecord record;
    const char* name;
    int category;
    std::size_t words;
};

const RecordCase records[] = {
    { ParameterRecord::sound, "sound", 1, 104 },
    { ParameterRecord::fxSetup, "effect setup", 7, 76 },
    { ParameterRecord::cvSetup, "CV setup", 8, 72 },
};

/** The editor's row of an object id: the first row that carries it, as the storage layer maps it. */
const Vessik::ParameterDescription* rowOf (std::uint16_t objectId, int& index)
{
    for (index = 0; index < Vessik::numParameterRows; ++index)
        if (Vessik::parameterTable[static_cast<std::size_t> (index)].transmitNumber == objectId)
            return &Vessik::parameterTable[static_cast<std::size_t> (index)];
    return nullptr;
}

/** The word the editor's table gives an object id on a record: its row's destination, when the row
    is one of the record's category and the destination one of its words. */
std::optional<std::size_t> editorWord (const RecordCase& c, std::uint16_t objectId)
{
    int index = 0;
    const auto* row = rowOf (objectId, index);
    if (row == nullptr || row->category != c.category || row->modulationDestination < 0 ||
        static_cast<std::size_t> (row->modulationDestination) >= c.words)
        return std::nullopt;
    return static_cast<std::size_t> (row->modulationDestination);
}
} // namespace

TEST (SimulatedVessikParameterSlots, EachRowIsTheEditorsRowOfItsObjectId)
{
    for (const auto& c : records)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (SimVessik::parameterWords (c.record), c.words);
        std::set<std::uint16_t> simulated;
        for (const auto& slot : SimVessik::parameterSlots (c.record))
        {
            SCOPED_TRACE (testing::Message() << "object id " << slot.objectId);
            EXPECT_TRUE (simulated.insert (slot.objectId).second) << "listed twice";
            int index = 0;
            const auto* row = rowOf (slot.objectId, index);
            ASSERT_NE (row, nullptr) << "no row of the editor carries it";
            EXPECT_EQ (row->category, c.category) << "row " << index << " \"" << row->name << "\"";
            EXPECT_EQ (row->modulationDestination, static_cast<int> (slot.word)) << "row " << index << " \"" << row->name << "\"";
        }
        // And every row of the record's category that a device object id leads to is listed.
        for (int index = 0; index < Vessik::numParameterRows; ++index)
        {
            const auto& row = Vessik::parameterTable[static_cast<std::size_t> (index)];
            int first = 0;
            if (row.category != c.category || rowOf (static_cast<std::uint16_t> (row.transmitNumber), first) != &row)
                continue;
            EXPECT_EQ (simulated.count (static_cast<std::uint16_t> (row.transmitNumber)), 1u)
                << "row " << index << " \"" << row.name << "\", object id " << row.transmitNumber;
        }
    }
}

TEST (SimulatedVessikParameterSlots, EveryObjectIdLandsInTheWordTheEditorReadsItFrom)
{
    for (const auto& c : records)
    {
        SCOPED_TRACE (c.name);
        for (std::uint32_t id = 0; id <= 0xFFFF; ++id)
        {
            const auto objectId = static_cast<std::uint16_t> (id);
            const auto expected = editorWord (c, objectId);
            const auto simulated = SimVessik::parameterWord (c.record, objectId);
            ASSERT_EQ (simulated.has_value(), expected.has_value()) << "object id " << id;
            if (expected)
            {
                ASSERT_EQ (*simulated, *expected) << "object id " << id;
            }
        }
    }
}
