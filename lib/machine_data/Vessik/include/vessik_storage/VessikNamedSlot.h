#pragma once

// A 19-byte record {byte, 16-bit value, 16 bytes} in either byte order: the byte and the 16 bytes
// are copied, the value is swapped. Its own inverse.

#include "storage_common/ByteOrderLayout.h"

#include <cstdint>

namespace Vessik
{

#pragma pack(push, 1)
struct namedSlot_t
{
    std::uint8_t byte;
    std::uint16_t value;
    std::uint8_t bytes[16];
};
#pragma pack(pop)
static_assert (sizeof (namedSlot_t) == 19, "named slot layout");

namespace byteOrder
{
extern const ::byteOrder::layout_t namedSlotLayout;
}

namedSlot_t* byteSwapNamedSlot (const namedSlot_t* src, namedSlot_t* dst);

} // namespace Vessik
