// Cases for the units both flavours compile from the same sources: each flavour's test program runs
// them against its own library.
#pragma once

#include "zqcore/coreformat.h"
#include "zqcore/coresort.h"
#include "zqcore/corestring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <string>
#include <vector>

namespace shared_cases
{

// Collects the formatted text through a 256-byte stack buffer. The return converts from a C
// string, so it relies on the formatter writing a terminator.
inline std::string fmt (const char* f, ...)
{
    char buf[256];
    va_list args;
    va_start (args, f);
    Core::vformatToBuffer (buf, sizeof buf, f, args);
    va_end (args);
    return buf;
}

inline void formatterTable()
{
    // Rows where the result may surprise: precision 0 with value 0 prints no digit, and %#x of 0
    // gets no prefix. %hu keeps 16 bits, 70000 - 65536 = 4464, while %hd prints 70000 in full. An
    // unknown conversion ends the output, so "x%qy" leaves just "x".
    struct Case
    {
        std::string got;
        const char* want;
    } cases[] = {
        { fmt ("%5d|%-5d|", 42, 42), "   42|42   |" },
        { fmt ("%05d", -42), "-0042" },
        { fmt ("%+d|% d", 7, 7), "+7| 7" },
        { fmt ("[%.0d]|%.3d", 0, 7), "[]|007" },
        { fmt ("%#o|%#x|%#X", 8, 0, 255), "010|0|0XFF" },
        { fmt ("%p", reinterpret_cast<void*> (0x123456789ABULL)), "00000123456789AB" },
        { fmt ("%s|%.2s|%-4c|", static_cast<const char*> (nullptr), "abcdef", 'x'), "(null)|ab|x   |" },
        { fmt ("%hd|%hu", 70000, 70000), "70000|4464" },
        { fmt ("x%qy"), "x" },
        { fmt ("%I64d", 5LL), "" },
        { fmt ("%Id|%zu|%lld", int64_t (-5), size_t (9), 1LL << 40), "-5|9|1099511627776" },
    };
    for (const Case& c : cases)
        EXPECT_EQ (c.got, c.want);
}

inline void fixedBufferAndFlushingSink()
{
    char small[4];
    // Cut output returns the buffer size, 4, neither the 3 characters stored nor the 6 wanted. A
    // result below the size, as with the 6 of 8 next, means the text fitted.
    EXPECT_EQ (Core::formatToBuffer (small, sizeof small, "%s", "abcdef"), 4u);
    EXPECT_STREQ (small, "abc");
    char eight[8];
    EXPECT_EQ (Core::formatToBuffer (eight, sizeof eight, "%s", "abcdef"), 6u);
    EXPECT_STREQ (eight, "abcdef");
    EXPECT_EQ (Core::formatToBuffer (nullptr, 0, "%d%s", 123, "abcd"), 7u); // counts without a buffer

    // Static, because a lambda without captures can still reach it. It keeps its contents between
    // calls and is therefore cleared first.
    static std::vector<uint64_t> pieces;
    pieces.clear();
    char area[1024];
    Core::FormatSink sink;
    sink.initFlushing (
        area, 1023, [] (const char*, uint64_t n, uintptr_t) { pieces.push_back (n); }, 0);
    std::string text (2500, 'z');
    EXPECT_EQ (Core::format (&sink, "%s", text.c_str()), 2500u);
    // 2500 characters make two full pieces of 1023 and a rest of 454, which is flushed before
    // format returns.
    EXPECT_EQ (pieces, (std::vector<uint64_t> { 1023, 1023, 454 }));
}

// Compares instead of subtracting, since a difference such as INT_MIN - 1 would overflow.
inline int64_t compareInts (const void* a, const void* b)
{
    int x = *static_cast<const int*> (a), y = *static_cast<const int*> (b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

inline void sortSearchAndRandom()
{
    std::vector<int> equal (9, 4);
    Core::qsort (equal.data(), equal.size(), sizeof (int), compareInts);
    EXPECT_EQ (equal, std::vector<int> (9, 4));
    std::vector<int> reversed;
    for (int i = 1000; i > 0; --i)
        reversed.push_back (i);
    Core::qsort (reversed.data(), reversed.size(), sizeof (int), compareInts);
    EXPECT_TRUE (std::is_sorted (reversed.begin(), reversed.end()));

    int one = 10, key = 3;
    // Starts at a value no search here returns, which proves that a miss writes -1.
    int64_t index = 99;
    EXPECT_EQ (Core::bsearch (&key, &one, 1, sizeof (int), compareInts, &index), nullptr);
    EXPECT_EQ (index, -1);
    int sorted[] = { 1, 3, 5, 7 };
    key = 7;
    EXPECT_EQ (Core::bsearch (&key, sorted, 4, sizeof (int), compareInts, &index), &sorted[3]);
    EXPECT_EQ (index, 3);
    EXPECT_EQ (Core::bsearch (nullptr, sorted, 4, sizeof (int), compareInts, &index), nullptr);
    EXPECT_EQ (index, -1);

    // Seeding makes the sequence repeatable, so the first number can be fixed.
    Core::randomSeed (0);
    EXPECT_EQ (Core::random(), 4412);
}

inline void stringFunctions()
{
    char buf[8];
    // The size 4 includes the terminator, leaving room for 3 characters.
    EXPECT_EQ (Core::stringCopy (buf, "abcdef", 4), 3u);
    EXPECT_STREQ (buf, "abc");
    EXPECT_EQ (Core::strLen ("abc"), 3u);
    EXPECT_EQ (Core::stringCompareNoCase ("abc", "ABC"), 0);
    EXPECT_EQ (Core::stringCompareNoCaseN ("ABx", "aby", 2), 0);
    uint8_t euro[4] = {};
    // 0x20AC splits into the bit groups 0010, 000010 and 101100; with the lead and continuation
    // marks they become E2, 82 and AC.
    ASSERT_EQ (Core::utf8Encode (euro, 0x20AC), 3u);
    EXPECT_EQ (euro[0], 0xE2);
    EXPECT_EQ (euro[1], 0x82);
    EXPECT_EQ (euro[2], 0xAC);
    char16_t wide[8];
    EXPECT_EQ (Core::utf8ToUtf16 ("h\xC3\xA9", wide, 8), 2u);
    EXPECT_EQ (wide[1], char16_t (0xE9));
}

} // namespace shared_cases
