#pragma once

// Table-driven conversion between an instrument's big-endian records and host order. A layout
// lists every field of a record; swapping a field is its own inverse, so one conversion serves
// both directions. Source and destination are two different buffers of the record's size.

#include <cstddef>
#include <cstdint>

namespace byteOrder
{
enum class op_t : std::uint8_t
{
    copy,   // `count` bytes unchanged
    swap16, // `count` 16-bit words
    swap32, // `count` 32-bit words
    nested, // `count` records of `layout`, one after the other
};

struct layout_t;

struct fieldOp_t
{
    std::size_t offset;
    op_t op;
    std::size_t count;
    const layout_t* layout = nullptr;
};

/** How every byte of one record is converted, field by field in record order. */
struct layout_t
{
    const char* name;
    std::size_t size;
    const fieldOp_t* ops;
    std::size_t numOps;
};

template <std::size_t N>
constexpr std::size_t countOf (const fieldOp_t (&)[N])
{
    return N;
}

/** Converts one record described by `layout` from `src` to `dst`. */
void convert (const layout_t& layout, const std::uint8_t* src, std::uint8_t* dst);

/** Converts the first `size` bytes of a record, read as if zeros followed them, into `dst`
    (layout.size bytes): the rule for responses shorter than their record. */
void convertPadded (const layout_t& layout, const void* src, std::size_t size, void* dst);

/** Converts a whole record of a struct type; nothing happens when either pointer is null. */
template <typename Record>
Record* convertRecord (const layout_t& layout, const Record* src, Record* dst)
{
    if (src == nullptr || dst == nullptr)
        return dst;
    convert (layout, reinterpret_cast<const std::uint8_t*> (src), reinterpret_cast<std::uint8_t*> (dst));
    return dst;
}
} // namespace byteOrder
