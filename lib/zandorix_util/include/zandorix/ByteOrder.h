#pragma once
// Big-endian reads and writes of the instruments' byte order, for every layer that speaks it (data
// port, storage records, sync records, the simulated instruments). Header-only and free of JUCE.
#include <cstdint>
#include <vector>

namespace Zandorix
{
constexpr std::uint16_t readBe16 (const std::uint8_t* p) { return static_cast<std::uint16_t> ((p[0] << 8) | p[1]); }

constexpr std::uint32_t readBe32 (const std::uint8_t* p)
{
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | std::uint32_t (p[3]);
}

inline void writeBe16 (std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t> (v >> 8);
    p[1] = static_cast<std::uint8_t> (v);
}

inline void writeBe32 (std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t> (v >> 24);
    p[1] = static_cast<std::uint8_t> (v >> 16);
    p[2] = static_cast<std::uint8_t> (v >> 8);
    p[3] = static_cast<std::uint8_t> (v);
}

inline void appendBe16 (std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back (static_cast<std::uint8_t> (v >> 8));
    out.push_back (static_cast<std::uint8_t> (v));
}

inline void appendBe32 (std::vector<std::uint8_t>& out, std::uint32_t v)
{
    appendBe16 (out, static_cast<std::uint16_t> (v >> 16));
    appendBe16 (out, static_cast<std::uint16_t> (v));
}

/** A value read in one byte order as it reads in the other. */
constexpr std::uint16_t byteSwap16 (std::uint16_t v) { return static_cast<std::uint16_t> ((v >> 8) | (v << 8)); }

constexpr std::uint32_t byteSwap32 (std::uint32_t v) { return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24); }
} // namespace Zandorix
