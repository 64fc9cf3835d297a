/*
 * Builds byte images in device order for the tests and turns records back into bytes for
 * comparison. The writers return the object itself, so calls can be chained, and a later write
 * replaces an earlier one at the same offset.
 */
#pragma once

// Hand-written device images: big-endian fields placed at explicit offsets.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace KorrimTest
{

struct DeviceBytes
{
    explicit DeviceBytes (std::size_t size, std::uint8_t fill = 0) : bytes (size, fill) {}

    DeviceBytes& u8 (std::size_t offset, std::uint32_t v)
    {
        // at() throws when an offset lies outside the image. Only the low 8 bits of v are kept,
        // which lets u16 and u32 pass shifted values without masks.
        bytes.at (offset) = static_cast<std::uint8_t> (v);
        return *this;
    }
    DeviceBytes& u16 (std::size_t offset, std::uint32_t v) { return u8 (offset, v >> 8).u8 (offset + 1, v); }
    DeviceBytes& u32 (std::size_t offset, std::uint32_t v) { return u16 (offset, v >> 16).u16 (offset + 2, v); }
    DeviceBytes& text (std::size_t offset, const std::string& s)
    {
        // Writes no terminator; the fill byte behind the text has to serve as one.
        for (std::size_t i = 0; i < s.size(); ++i)
            u8 (offset + i, static_cast<std::uint8_t> (s[i]));
        return *this;
    }

    const std::uint8_t* data() const { return bytes.data(); }
    std::size_t size() const { return bytes.size(); }

    std::vector<std::uint8_t> bytes;
};

template <typename T>
T zeroed()
{
    T value;
    std::memset (&value, 0, sizeof value);
    return value;
}

template <typename T>
std::vector<std::uint8_t> bytesOf (const T& value)
{
    // Takes padding along, if T has any, so it suits packed records.
    const auto* p = reinterpret_cast<const std::uint8_t*> (&value);
    return { p, p + sizeof value };
}

} // namespace KorrimTest
