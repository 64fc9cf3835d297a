// The converter tables themselves: each covers its record once, and each version's table has the
// size of that version's record.

#include "vessik_storage/VessikByteOrder.h"
#include "vessik_storage/VessikLegacyProjectImage.h"

#include "VessikTestSupport.h"

namespace
{
using namespace Vessik::byteOrder;
using SimVessik::Kind;

// Walks the ops in table order and keeps the byte where the last field ended, so a gap or an
// overlap shows as an offset that differs from it. The fatal assertion for a nested op leaves this
// function alone, and the caller's loop goes on with the next table.
void expectCoversRecordOnce (const layout_t& layout)
{
    SCOPED_TRACE (layout.name);
    std::size_t end = 0;
    for (std::size_t i = 0; i < layout.numOps; ++i)
    {
        const auto& op = layout.ops[i];
        EXPECT_EQ (op.offset, end) << "field " << i;
        std::size_t width = 0;
        switch (op.op)
        {
            case op_t::copy: width = op.count; break;
            // The op's count is in elements, not bytes: a swap32 with count 3 covers 12 bytes.
            case op_t::swap16: width = 2 * op.count; break;
            case op_t::swap32: width = 4 * op.count; break;
            case op_t::nested:
                ASSERT_NE (op.layout, nullptr);
                width = op.count * op.layout->size;
                break;
        }
        EXPECT_GT (width, 0u);
        // Starts again from the field's own offset, so one misplaced field doesn't make the later
        // ones fail too.
        end = op.offset + width;
    }
    EXPECT_EQ (end, layout.size);
}

TEST (VessikStorageLayout, EveryTableCoversItsRecordWithoutGapOrOverlap)
{
    std::size_t count = 0;
    const auto* layouts = allLayouts (count);
    for (std::size_t i = 0; i < count; ++i)
        expectCoversRecordOnce (*layouts[i]);
    // This call overwrites count, so the loop over the first set must be done by now.
    layouts = Vessik::allLegacyLayouts (count);
    for (std::size_t i = 0; i < count; ++i)
        expectCoversRecordOnce (*layouts[i]);
}

TEST (VessikStorageLayout, EachVersionTableHasTheSizeOfItsRecord)
{
    struct Case
    {
        Kind kind;
        const layout_t* (*layoutOf) (std::uint32_t);
        // A version number for which layoutOf must give null, such as 11 for kits, whose current
        // version is 10.
        std::uint32_t firstMissing;
    };
    const Case cases[] = {
        { Kind::kit, kitLayout, 11 },
        { Kind::sound, soundLayout, 6 },
        { Kind::fxSetup, fxSetupLayout, 5 },
        { Kind::cvSetup, cvSetupLayout, 6 },
        { Kind::projectSettings, projectSettingsLayout, 6 },
        { Kind::projectGlobals, projectGlobalsLayout, 12 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (SimVessik::kindName (c.kind));
        for (auto v : SimVessik::versionsOf (c.kind))
        {
            ASSERT_NE (c.layoutOf (v), nullptr) << "version " << v;
            EXPECT_EQ (c.layoutOf (v)->size, SimVessik::recordSize (c.kind, v)) << "version " << v;
        }
        EXPECT_EQ (c.layoutOf (c.firstMissing), nullptr);
        EXPECT_EQ (c.layoutOf (0xFFFFFFFFu), nullptr);
    }
    // 38 is a 16-byte name, five 4-byte destinations and two single bytes.
    EXPECT_EQ (perfParamLayout.size, 38u);
    EXPECT_EQ (kitSetupLayout.size, 23u);
    EXPECT_EQ (soundSetupLayout.size, 129u);
    EXPECT_EQ (realtimeControllerLayout.size, 62u);
}

} // namespace
