/*
 * Walks a record's field table and writes each field at the same offset in the destination,
 * recursing for nested records. Bytes that no table entry covers are left as they were. The padded
 * variant builds a full-size source first, then takes the same walk.
 */
#include "storage_common/ByteOrderLayout.h"

#include <cstring>
#include <memory>

namespace byteOrder
{
void convert (const layout_t& layout, const std::uint8_t* src, std::uint8_t* dst)
{
    for (std::size_t i = 0; i < layout.numOps; ++i)
    {
        const auto& f = layout.ops[i];
        const auto* s = src + f.offset;
        auto* d = dst + f.offset;
        switch (f.op)
        {
            case op_t::copy: std::memcpy (d, s, f.count); break;
            case op_t::swap16:
                for (std::size_t w = 0; w < f.count; ++w, s += 2, d += 2)
                {
                    // Source and destination must differ: in place, d[0] would overwrite the byte
                    // that d[1] reads next.
                    d[0] = s[1];
                    d[1] = s[0];
                }
                break;
            case op_t::swap32:
                for (std::size_t w = 0; w < f.count; ++w, s += 4, d += 4)
                {
                    d[0] = s[3];
                    d[1] = s[2];
                    d[2] = s[1];
                    d[3] = s[0];
                }
                break;
            case op_t::nested:
                // The stride is the nested layout's size: record 2 of a 24-byte layout starts 48
                // bytes in.
                for (std::size_t r = 0; r < f.count; ++r)
                    convert (*f.layout, s + r * f.layout->size, d + r * f.layout->size);
                break;
        }
    }
}

void convertPadded (const layout_t& layout, const void* src, std::size_t size, void* dst)
{
    if (dst == nullptr)
        return;
    if (src != nullptr && size >= layout.size)
    {
        convert (layout, static_cast<const std::uint8_t*> (src), static_cast<std::uint8_t*> (dst));
        return;
    }
    // The trailing () zero-fills the buffer. With a source present, size is below layout.size
    // here, so the copy fits.
    std::unique_ptr<std::uint8_t[]> padded (new std::uint8_t[layout.size]());
    if (src != nullptr)
        std::memcpy (padded.get(), src, size);
    convert (layout, padded.get(), static_cast<std::uint8_t*> (dst));
}
} // namespace byteOrder
