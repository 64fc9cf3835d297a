/*
 * Byte-swaps a named slot by handing a table of its fields to the shared record converter.
 */
#include "vessik_storage/VessikNamedSlot.h"

namespace Vessik
{

namespace byteOrder
{
namespace
{
using O = ::byteOrder::op_t;
// The three runs cover 1 + 2 + 16 = 19 bytes.
const ::byteOrder::fieldOp_t namedSlotOps[] = { { 0, O::copy, 1 }, { 1, O::swap16, 1 }, { 3, O::copy, 16 } };
} // namespace

const ::byteOrder::layout_t namedSlotLayout { "named slot", sizeof (namedSlot_t), namedSlotOps, ::byteOrder::countOf (namedSlotOps) };
} // namespace byteOrder

namedSlot_t* byteSwapNamedSlot (const namedSlot_t* src, namedSlot_t* dst)
{
    return ::byteOrder::convertRecord (byteOrder::namedSlotLayout, src, dst);
}

} // namespace Vessik
