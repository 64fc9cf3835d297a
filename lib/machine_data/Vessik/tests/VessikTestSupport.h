/*
 * Compares record bytes and reads 16-bit and 32-bit words for the tests, with assertion results
 * that name the first wrong byte. The pointers carry no length, so the caller must make sure that
 * the bytes exist.
 */
#pragma once

#include "sim_vessik/SimVessikRecords.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace VessikTest
{

using Bytes = std::vector<std::uint8_t>;

/** Equal bytes, or the first offset where they differ. */
inline ::testing::AssertionResult sameBytes (const std::uint8_t* actual, const Bytes& expected)
{
    // Checks as many bytes as expected holds, so an empty expected succeeds.
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (actual[i] != expected[i])
        {
            char text[96];
            std::snprintf (text, sizeof text, "byte %zu is 0x%02X, expected 0x%02X", i, actual[i], expected[i]);
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

// The end is exclusive: from 4 to 16 checks bytes 4 to 15.
inline ::testing::AssertionResult zeroFrom (const std::uint8_t* bytes, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
        if (bytes[i] != 0)
            return ::testing::AssertionFailure() << "byte " << i << " is " << int (bytes[i]);
    return ::testing::AssertionSuccess();
}

// Puts the lowest byte first, so 0A 00 00 00 gives 10, and needs no alignment.
inline std::uint32_t host32 (const std::uint8_t* p)
{
    return std::uint32_t (p[0]) | (std::uint32_t (p[1]) << 8) | (std::uint32_t (p[2]) << 16) | (std::uint32_t (p[3]) << 24);
}

inline std::uint16_t host16 (const std::uint8_t* p) { return static_cast<std::uint16_t> (p[0] | (p[1] << 8)); }

} // namespace VessikTest
