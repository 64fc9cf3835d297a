#pragma once

// Checks of the byte-order tables themselves.

#include "korrim_storage/KorrimByteOrder.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace KorrimTest
{

/** The fields of a layout follow each other without gap or overlap and end at the record's size. */
inline void expectCoversRecordOnce (const Korrim::byteOrder::layout_t& layout)
{
    SCOPED_TRACE (layout.name);
    std::size_t end = 0;
    for (std::size_t i = 0; i < layout.numOps; ++i)
    {
        const auto& op = layout.ops[i];
        EXPECT_EQ (+op.offset, end) << "field " << i;
        std::size_t width = 0;
        switch (op.op)
        {
            case Korrim::byteOrder::op_t::copy: width = op.count; break;
            case Korrim::byteOrder::op_t::swap16: width = 2 * op.count; break;
            case Korrim::byteOrder::op_t::swap32: width = 4 * op.count; break;
            case Korrim::byteOrder::op_t::nested: width = op.count * op.layout->size; break;
        }
        end = op.offset + width;
    }
    EXPECT_EQ (end, layout.size);
}

} // namespace KorrimTest
