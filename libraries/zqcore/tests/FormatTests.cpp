/*
 * Tests the core formatter through a fixed caller buffer, a sink that only counts, and sinks that
 * hand finished chunks to a callback, then the byte dump that is built on the debug log. The
 * conversion table pins exact text for flags, widths, precisions and length modifiers. Dump
 * results are read back from the simulated kernel's debug lines, which collect across calls, so
 * they are cleared before each dump. The closing tests run case functions that come from
 * SharedCases.h.
 */
#include "zqcore/coreformat.h"

#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Longer output reaches the caller cut to 255 characters, since the last of the 256 bytes holds
// the terminator.
std::string fmt (const char* f, ...)
{
    char buf[256];
    va_list args;
    va_start (args, f);
    Core::formatStringV (buf, sizeof buf, f, args);
    va_end (args);
    return buf;
}
} // namespace

TEST (CoreFormat, ConversionTable)
{
    struct Case
    {
        std::string got;
        const char* want;
    } cases[] = {
        { fmt ("%5d|", 42), "   42|" },
        { fmt ("%-5d|", 42), "42   |" },
        { fmt ("%05d", -42), "-0042" },
        { fmt ("%.3d", 7), "007" },
        { fmt ("[%.0d]", 0), "[]" },
        { fmt ("%+d % d", 5, 5), "+5  5" },
        { fmt ("%#x %#X %#x %#o", 255, 255, 0, 8), "0xff 0XFF 0 010" },
        { fmt ("%p", reinterpret_cast<void*> (0x12ABULL)), "00000000000012AB" },
        { fmt ("%P", reinterpret_cast<void*> (0xFEDCBA9876543210ULL)), "FEDCBA9876543210" },
        { fmt ("%s|%.2s|%5s|%-5s|", static_cast<const char*> (nullptr), "abcdef", "ab", "ab"), "(null)|ab|   ab|ab   |" },
        { fmt ("%hhu %hu", 0x1FF, 0x12345), "255 9029" },
        { fmt ("%lld %llu %zu", -1LL, 18446744073709551615ULL, size_t (3)), "-1 18446744073709551615 3" },
        { fmt ("%d", -2147483647 - 1), "-2147483648" },
        { fmt ("%u %o %X", 4294967295u, 8u, 0xABCu), "4294967295 10 ABC" },
        { fmt ("%c%3c%-3c|%03c", 'a', 'b', 'c', 'd'), "a  bc  |00d" },
        { fmt ("%*d|%.*d", 4, 1, 3, 2), "   1|002" },
        { fmt ("100%% sure"), "100% sure" },
        { fmt ("ab%qcd %d", 5), "ab" }, // unsupported conversion ends the text
        { fmt ("x%I64d", 5LL), "x" },   // 'I' is a modifier, '6' unsupported
        { fmt ("%.600d", 1).substr (0, 3), "000" },
    };
    // The hh and h rows show truncation: 0x1FF keeps 0xFF, which is 255, and 0x12345 keeps 0x2345,
    // which is 9029.
    for (const Case& c : cases)
        EXPECT_EQ (c.got, c.want);
    // Starting from -1 shows that %n really stored the three characters written so far.
    int32_t count = -1;
    fmt ("abc%n", &count);
    EXPECT_EQ (count, 3);
    EXPECT_EQ (fmt ("%.600d", 1).size(), 255u); // precision held to 512, buffer of 256
}

TEST (CoreFormat, SinksCountBufferAndStream)
{
    char eight[8];
    // Ten digits meet eight bytes: seven characters and the terminator are stored, and the result
    // is 8, not 10.
    EXPECT_EQ (Core::formatString (eight, 8, "%d", 1234567890), 8u);
    EXPECT_STREQ (eight, "1234567");

    Core::FormatSink counting;
    EXPECT_EQ (Core::format (&counting, "%s=%d", "key", 12345), 9u);
    EXPECT_EQ (Core::format (&counting, nullptr), 0u);

    // Static storage lets the lambdas below reach the vector without a capture, which they need to
    // convert to plain function pointers.
    static std::vector<std::string> chunks;
    chunks.clear();
    Core::FormatSink streaming (
        nullptr, 0, [] (const char* area, uint64_t n, uintptr_t) { chunks.emplace_back (area, n); }, 0);
    std::string text (200, 'q');
    // Without a buffer from the caller, text leaves in pieces of 63: 200 is 3 * 63 + 11.
    EXPECT_EQ (Core::format (&streaming, "%s", text.c_str()), 200u);
    ASSERT_EQ (chunks.size(), 4u);
    EXPECT_EQ (chunks[0].size(), 63u);
    EXPECT_EQ (chunks[1].size(), 63u);
    EXPECT_EQ (chunks[2].size(), 63u);
    EXPECT_EQ (chunks[3].size(), 11u);

    char own[10];
    chunks.clear();
    Core::FormatSink buffered (
        own, 10,
        [] (const char* area, uint64_t n, uintptr_t ctx)
        {
            chunks.emplace_back (area, n);
            EXPECT_EQ (ctx, 77u);
        },
        77);
    // A caller's buffer is filled completely before each flush, with no byte kept for a
    // terminator: 25 is 10 + 10 + 5.
    EXPECT_EQ (Core::format (&buffered, "%025d", 1), 25u);
    EXPECT_EQ (chunks.size(), 3u);
    EXPECT_EQ (chunks[2], "00001");
}

TEST (CoreFormat, MemoryDumps)
{
    const uint8_t bytes[] = { 0x01, 0xAB, 0xFF };
    kernel::sim::clearDebugLines();
    Core::memoryDump (bytes, 3, 1, 2);
    EXPECT_EQ (kernel::sim::debugLines(), (std::vector<std::string> { "unsigned char _data[] = {", "0x01, 0xAB, ", "0xFF, ", "};" }));

    kernel::sim::clearDebugLines();
    Core::memoryDump (bytes, 3, 0, 0); // zero bytes per line is one a line
    EXPECT_EQ (kernel::sim::debugLines(),
               (std::vector<std::string> { "MemoryDump:", "01 ", "AB ", "FF ", "END MemoryDump--------------------" }));

    // Lines wider than the line buffer are held to what fits.
    std::vector<uint8_t> big (1000, 0x5A);
    for (int style : { 1, 2 })
    {
        kernel::sim::clearDebugLines();
        Core::memoryDump (big.data(), big.size(), style, 100000);
        auto lines = kernel::sim::debugLines();
        // A byte takes six characters in style 1 and three in style 2, so a line holds 1020 or
        // 1023 characters. Opening and closing lines add two, which gives 6 + 2 and 3 + 2 lines.
        size_t perLine = style == 1 ? 170 : 341;
        ASSERT_EQ (lines.size(), 2 + (1000 + perLine - 1) / perLine);
        EXPECT_EQ (lines[1].size(), perLine * (style == 1 ? 6 : 3));
    }
    kernel::sim::clearDebugLines();
    // A null pointer prints the opening and closing lines but no bytes, whatever length is passed.
    Core::memoryDump (nullptr, 10, 1, 4);
    EXPECT_EQ (kernel::sim::debugLines().size(), 2u);

    Core::debugInit ("UsbDriver");
    EXPECT_STREQ (Core::moduleName(), "UsbDriver");
    EXPECT_TRUE (kernel::sim::hasDebugLine ("Core::debugInit"));
}

#include "SharedCases.h"

TEST (CoreSharedUnits, FormatterTable) { shared_cases::formatterTable(); }
TEST (CoreSharedUnits, FixedBufferAndFlushingSink) { shared_cases::fixedBufferAndFlushingSink(); }
TEST (CoreSharedUnits, SortSearchAndRandom) { shared_cases::sortSearchAndRandom(); }
TEST (CoreSharedUnits, StringFunctions) { shared_cases::stringFunctions(); }
