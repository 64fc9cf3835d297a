/*
 * Pins down the string library: bounded copies, comparisons, validation and conversion of UTF-8,
 * UTF-16 and UTF-32, and number formatting. Much of it is driven by tables with values on both
 * sides of a limit, or by round trips that must return the starting text. Return values differ
 * between functions: some count bytes or units, others characters, and malformed input may be
 * consumed, skipped or left at the cursor. Text allocated by the library is given back with
 * memFree.
 */
#include "zqcore/corestring.h"

#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST (CoreString, CopiesAppendsAndDuplicates)
{
    char buf[8];
    // The filler makes a missing terminator visible, as the buffer would otherwise hold zeros by
    // chance.
    std::memset (buf, 'x', sizeof buf);
    EXPECT_EQ (Core::stringCopy (buf, "abcdef", 4), 3u);
    EXPECT_STREQ (buf, "abc");
    // With room for one character only the terminator is written, and the returned length is 0.
    EXPECT_EQ (Core::stringCopy (buf, "abcdef", 1), 0u);
    EXPECT_EQ (buf[0], 0);
    EXPECT_EQ (Core::stringCopy (buf, "ab", 8), 2u);
    Core::stringAppend (buf, "cd");
    EXPECT_STREQ (buf, "abcd");
    Core::stringAppend (buf, nullptr);
    EXPECT_STREQ (buf, "abcd");

    char16_t w[6];
    EXPECT_EQ (Core::stringCopy16 (w, u"hello!", 6), 5u);
    EXPECT_EQ (std::u16string (w), u"hello");
    // Four units hold "abc" and its terminator exactly; the append is given no size, so the caller
    // must provide the room.
    char32_t u[4] = { U'a', 0 };
    Core::stringAppend32 (u, U"bc");
    EXPECT_EQ (std::u32string (u), U"abc");

    // A UTF-8 append starts where the length walk stopped: behind the first malformed byte.
    char mixed[16] = { 'a', char (0xC3), char (0xA9), char (0xFF), 'z', 0 };
    // The walk passes 'a', the two bytes of é and the bad 0xFF, and stops at index 4. The '!'
    // therefore overwrites the 'z'.
    Core::utf8Append (mixed, "!");
    EXPECT_EQ (std::string (mixed), std::string ("a\xC3\xA9\xFF!"));

    char* d = Core::strDup ("dup");
    ASSERT_NE (d, nullptr);
    EXPECT_STREQ (d, "dup");
    Core::memFree (d);
    char16_t* d16 = Core::strDup16 (u"w");
    EXPECT_EQ (std::u16string (d16), u"w");
    Core::memFree (d16);
    // With the pool failing, duplication returns null, so callers have to test the result.
    kernel::sim::ScopedPoolFailure fail (0, 1);
    EXPECT_EQ (Core::strDup32 (U"x"), nullptr);
}

TEST (CoreString, ComparisonsAndCharacters)
{
    EXPECT_GT (Core::stringCompare ("a", "\x80"), 0); // 0x80..0xFF sort first
    // The order is the reverse of the case-sensitive one: here bytes from 0x80 come after letters.
    // Data sorted with one function must not be searched with the other.
    EXPECT_LT (Core::stringCompareNoCase ("a", "\x80"), 0);
    EXPECT_EQ (Core::stringCompareNoCase ("abc", "ABC"), 0);
    EXPECT_LT (Core::stringCompare ("abc", "abd"), 0);
    EXPECT_GT (Core::stringCompare ("abcd", "abc"), 0);
    EXPECT_EQ (Core::stringCompareN ("abcX", "abcY", 3), 0);
    // A limit of 0 compares nothing, so different texts count as equal.
    EXPECT_EQ (Core::stringCompareN ("a", "b", 0), 0);
    EXPECT_EQ (Core::stringCompareNoCaseN ("ABx", "aby", 2), 0);

    struct
    {
        // Letters continue the digits regardless of case: 'A' is 10 and 'z' is 10 + 25 = 35. Case
        // conversion leaves 0xE9 alone, so it does not cover Latin-1 letters.
        int c, digit, upper, lower;
    } chars[] = { { '0', 0, '0', '0' },  { '9', 9, '9', '9' },  { 'A', 10, 'A', 'a' },
                  { 'z', 35, 'Z', 'z' }, { '@', -1, '@', '@' }, { 0xE9, -1, 0xE9, 0xE9 } };
    for (auto& c : chars)
    {
        EXPECT_EQ (Core::digitValue (c.c), c.digit);
        EXPECT_EQ (Core::toUpper (c.c), c.upper);
        EXPECT_EQ (Core::toLower (c.c), c.lower);
    }
    uint64_t n = 9;
    EXPECT_EQ (Core::strLenMax ("abcdef", 4, &n), 4u);
    EXPECT_EQ (n, 4u);
    EXPECT_EQ (Core::strLenMax (nullptr, 4, &n), 0u);
    EXPECT_EQ (Core::strLen16 (u"ab"), 2u);
    EXPECT_EQ (Core::strLen32 (U"abc"), 3u);
}

TEST (CoreString, LengthsOfEncodedText)
{
    struct Case
    {
        std::string bytes;
        // A malformed sequence adds its first byte to consumed but nothing to chars. "\x61\xFF"
        // thus gives 2 and 1, and a surrogate encoded as ED A0 80 gives 1 and 0.
        uint64_t consumed, chars;
    } utf8[] = {
        { "\x61\xFF", 2, 1 },
        { "\x61\xC3\xA9", 3, 2 },
        { "\xE0\x80\x80", 1, 0 }, // overlong
        { "\xED\xA0\x80", 1, 0 },
        { "\xF0\x9F\x98\x80", 4, 1 },
        { "\xF4\x90\x80\x80", 1, 0 },
        { "\xC0\xAF", 1, 0 },
        { "\xC3", 1, 0 },
        { "", 0, 0 },
    };
    for (const Case& c : utf8)
    {
        uint64_t n = 99;
        EXPECT_EQ (Core::utf8Length (c.bytes.c_str(), Core::kUnlimited, &n), c.consumed) << c.bytes;
        EXPECT_EQ (n, c.chars) << c.bytes;
    }
    // Two characters, 'a' with one byte and é with two, put the offset at 3.
    EXPECT_EQ (Core::utf8Offset ("a\xC3\xA9z", Core::kUnlimited, 2), 3u);
    // The limit counts bytes, and the character count may be left out by passing null.
    EXPECT_EQ (Core::utf8Length ("abc", 2, nullptr), 2u);

    uint64_t n = 0;
    const char16_t pair[] = { 0xD83D, 0xDE00, 'a', 0 };
    EXPECT_EQ (Core::utf16Length (pair, Core::kUnlimited, &n), 3u);
    EXPECT_EQ (n, 2u);
    EXPECT_EQ (Core::utf16Length (pair, 1, &n), 0u); // the pair does not fit
    const char16_t lone[] = { 'a', 0xDE00, 'b', 0 };
    // Unlike the UTF-8 walk, the UTF-16 one stops before the malformed unit and does not count it.
    EXPECT_EQ (Core::utf16Length (lone, Core::kUnlimited, &n), 1u);
    EXPECT_EQ (Core::utf16Offset (pair, Core::kUnlimited, 1), 2u);
    const char32_t wide[] = { 'a', 0x10FFFF, 0x110000, 0 };
    // 0x10FFFF is the last code point accepted; 0x110000 ends the walk without being counted.
    EXPECT_EQ (Core::utf32Length (wide, Core::kUnlimited, &n), 2u);
    EXPECT_EQ (n, 2u);
}

TEST (CoreString, WellFormedSequencesOnBothSidesOfEachBound)
{
    // The second byte has a narrower range after some lead bytes. E0 needs at least A0 and F0 at
    // least 90, which excludes overlong forms; ED allows at most 9F, which excludes surrogates; F4
    // allows at most 8F, which keeps to 0x10FFFF. C1 and F5 can never begin a sequence.
    const struct
    {
        std::vector<uint8_t> bytes;
        bool legal;
    } rows[] = {
        { { 0x7F }, true },
        { { 0x80 }, false },
        { { 0xC1, 0xBF }, false },
        { { 0xC2, 0x80 }, true },
        { { 0xC2, 0x7F }, false },
        { { 0xC2, 0xC0 }, false },
        { { 0xDF, 0xBF }, true },
        { { 0xE0, 0x9F, 0xBF }, false },
        { { 0xE0, 0xA0, 0x80 }, true },
        { { 0xED, 0x9F, 0xBF }, true },
        { { 0xED, 0xA0, 0x80 }, false },
        { { 0xEF, 0xBF, 0xBF }, true },
        { { 0xF0, 0x8F, 0xBF, 0xBF }, false },
        { { 0xF0, 0x90, 0x80, 0x80 }, true },
        { { 0xF4, 0x8F, 0xBF, 0xBF }, true },
        { { 0xF4, 0x90, 0x80, 0x80 }, false },
        { { 0xF5, 0x80, 0x80, 0x80 }, false },
        { { 0xF8, 0x88, 0x80, 0x80, 0x80 }, false },
    };
    for (const auto& r : rows)
        EXPECT_EQ (Core::isLegalUtf8 (r.bytes.data(), r.bytes.size()), r.legal) << int (r.bytes[0]) << " of " << r.bytes.size();
}

TEST (CoreString, DecodersAndEncoders)
{
    const char16_t pair[] = { 0xD83D, 0xDE00 };
    const char16_t* c = pair;
    uint64_t rem = 2;
    // The high unit gives 0x3D * 0x400 = 0xF400, the low one 0x200; with 0x10000 added the result
    // is 0x1F600.
    EXPECT_EQ (Core::utf16Decode (&c, &rem), 0x1F600u);
    EXPECT_EQ (c, pair + 2);
    const char16_t lone[] = { 0xDE00, 'x' };
    c = lone;
    rem = 2;
    // On a lone surrogate the result is 0 and neither cursor nor count moves, so a loop that
    // ignores the 0 would never end.
    EXPECT_EQ (Core::utf16Decode (&c, &rem), 0u);
    EXPECT_EQ (c, lone);
    EXPECT_EQ (rem, 2u);

    // The rows sit at the steps where the encoding grows: 0x7F to 0x80, 0x7FF to 0x800 and 0xFFFF
    // to 0x10000.
    struct
    {
        uint32_t cp;
        std::string bytes;
    } enc[] = {
        { 0x41, "A" },
        { 0x7F, "\x7F" },
        { 0x80, "\xC2\x80" },
        { 0xE9, "\xC3\xA9" },
        { 0x7FF, "\xDF\xBF" },
        { 0x800, "\xE0\xA0\x80" },
        { 0x20AC, "\xE2\x82\xAC" },
        { 0xFFFF, "\xEF\xBF\xBF" },
        { 0x10000, "\xF0\x90\x80\x80" },
        { 0x1F600, "\xF0\x9F\x98\x80" },
        { 0x10FFFF, "\xF4\x8F\xBF\xBF" },
    };
    for (auto& e : enc)
    {
        SCOPED_TRACE (e.cp);
        uint8_t b[4];
        EXPECT_EQ (Core::utf8EncodedLength (e.cp), e.bytes.size());
        EXPECT_EQ (Core::utf8Encode (nullptr, e.cp), e.bytes.size());
        // Must hold before going on, since the lines below read that many bytes from b.
        ASSERT_EQ (Core::utf8Encode (b, e.cp), e.bytes.size());
        EXPECT_EQ (std::string (reinterpret_cast<char*> (b), e.bytes.size()), e.bytes);
        const uint8_t* cur = b;
        uint64_t left = e.bytes.size();
        bool ok = false;
        EXPECT_EQ (Core::utf8Decode (&cur, &left, &ok), e.cp);
        EXPECT_TRUE (ok);
        EXPECT_EQ (left, 0u);
    }
    EXPECT_EQ (Core::utf8Encode (nullptr, 0x800), 3u);
    EXPECT_EQ (Core::utf8EncodedLength (0x110000), 0u);
    const uint8_t bad[] = { 0xC3, 0x28 };
    const uint8_t* cur = bad;
    uint64_t left = 2;
    bool ok = true;
    // A malformed byte is returned as 0xEE00 plus its value, here 0xC3, and one byte is consumed,
    // so 0x28 can be decoded next. With no input left the result is the bare 0xEE00.
    EXPECT_EQ (Core::utf8Decode (&cur, &left, &ok), 0xEEC3u);
    EXPECT_FALSE (ok);
    EXPECT_EQ (left, 1u);
    left = 0;
    EXPECT_EQ (Core::utf8Decode (&cur, &left, &ok), 0xEE00u);

    const char32_t cps[] = { 'a', 0xE9, 0x110000, 'b' };
    const char32_t* src = cps;
    uint64_t count = 4;
    // 'a' needs one byte and é two. Source cursor and count advance even without a destination, so
    // both must be reset before the real conversion.
    EXPECT_EQ (Core::convertUtf32ToUtf8 (nullptr, 0, &src, &count), 3u); // stops before the bad one
    EXPECT_EQ (count, 2u);
    EXPECT_EQ (src, cps + 2);
    uint8_t out[2];
    src = cps;
    count = 4;
    EXPECT_EQ (Core::convertUtf32ToUtf8 (out, 2, &src, &count), 1u); // 'a' fits, é does not
    EXPECT_EQ (src, cps + 1);

    const char16_t text[] = { 'a', 0xDE00, 0xD83D, 0xDE00, 0xD800 };
    char32_t dst[8];
    const char16_t* s16 = text;
    uint64_t units = 5;
    // The lone 0xDE00 is skipped without output, which leaves 'a' and the pair as two characters.
    EXPECT_EQ (Core::convertUtf16ToUtf32 (nullptr, 0, &s16, &units), 2u);
    EXPECT_EQ (units, 5u); // counting leaves the cursor alone
    EXPECT_EQ (Core::convertUtf16ToUtf32 (dst, 8, &s16, &units), 2u);
    EXPECT_EQ (dst[1], char32_t (0x1F600));
    EXPECT_EQ (units, 1u); // the lone last high surrogate is left
}

// Fixes the numbers themselves, because a reordering of the constants would still compile wherever
// they are used by name.
TEST (CoreString, EncodingNumbers)
{
    EXPECT_EQ (Core::kEncodingLatin1, 0u);
    EXPECT_EQ (Core::kEncodingUtf8, 1u);
    EXPECT_EQ (Core::kEncodingUtf16, 2u);
    EXPECT_EQ (Core::kEncodingUtf32, 3u);
}

TEST (CoreString, ReaderAndWriterStatus)
{
    char16_t room[1];
    Core::TextWriter w (room, 1, Core::kEncodingUtf16, 0);
    // The code point needs two units and only one is free. The failed put writes nothing, so the
    // terminator still fits afterwards.
    EXPECT_FALSE (w.put (0x1F600));
    EXPECT_EQ (w.status(), 4u);
    EXPECT_EQ (w.remaining(), 1u);
    EXPECT_TRUE (w.terminate());
    EXPECT_EQ (room[0], 0);
    EXPECT_FALSE (w.terminate());

    uint8_t latin[4];
    Core::TextWriter l (latin, 4, Core::kEncodingLatin1, '?');
    EXPECT_TRUE (l.put (0xE9));
    // The euro sign has no Latin-1 form, so the substitute '?' is stored and the put succeeds. A
    // surrogate is not replaced but refused, with status 5.
    EXPECT_TRUE (l.put (0x20AC));
    EXPECT_FALSE (l.put (0xD800));
    EXPECT_EQ (l.status(), 5u);
    EXPECT_FALSE (l.put (0));
    EXPECT_EQ (latin[0], 0xE9);
    EXPECT_EQ (latin[1], '?');
    // With 0 as substitute, a character that cannot be represented is dropped: the put reports
    // success although no unit was written.
    Core::TextWriter dropping (latin, 4, Core::kEncodingLatin1, 0);
    EXPECT_TRUE (dropping.put (0x20AC));
    EXPECT_EQ (dropping.units(), 0u);

    const char text[] = "a\xC3\xA9";
    Core::TextReader r (text, Core::kUnlimited, Core::kEncodingUtf8);
    EXPECT_EQ (r.next(), uint32_t ('a'));
    EXPECT_EQ (r.next(), 0xE9u);
    // A result of 0 means the end or an error, and the status tells which. Reaching the terminator
    // gives 2, and reading on after it gives 1.
    EXPECT_EQ (r.next(), 0u);
    EXPECT_EQ (r.status(), 2u);
    EXPECT_EQ (r.next(), 0u);
    EXPECT_EQ (r.status(), 1u);
    r.reset();
    // Steps over the 'a'. The pushed-back 'Q' comes out first, then reading resumes at é.
    EXPECT_TRUE (r.skipUnit());
    r.pushBack ('Q');
    EXPECT_EQ (r.next(), uint32_t ('Q'));
    EXPECT_EQ (r.next(), 0xE9u);

    kernel::sim::clearDebugLines();
    const char broken[] = "a\xFFz";
    Core::TextReader b (broken, Core::kUnlimited, Core::kEncodingUtf8);
    b.next();
    // Malformed UTF-8 gives status 1 and an assertion message, whereas malformed UTF-16 and UTF-32
    // below give status 3.
    EXPECT_EQ (b.next(), 0u);
    EXPECT_EQ (b.status(), 1u);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("Assertion failed 0 in libraries/zqcore/corestring"));

    const char16_t u16[] = { 'x', 0xDC00, 0 };
    Core::TextReader r16 (u16, Core::kUnlimited, Core::kEncodingUtf16);
    EXPECT_EQ (r16.next(), uint32_t ('x'));
    EXPECT_EQ (r16.next(), 0u);
    EXPECT_EQ (r16.status(), 3u);
    const char16_t ended[] = { 'y', 0 };
    Core::TextReader e16 (ended, Core::kUnlimited, Core::kEncodingUtf16);
    e16.next();
    EXPECT_EQ (e16.next(), 0u);
    EXPECT_EQ (e16.status(), 2u); // the terminator, not a malformed unit
    const char32_t u32[] = { 0x110000, 0 };
    Core::TextReader r32 (u32, Core::kUnlimited, Core::kEncodingUtf32);
    EXPECT_EQ (r32.next(), 0u);
    EXPECT_EQ (r32.status(), 3u);

    Core::TextReader src ("hello", Core::kUnlimited, Core::kEncodingLatin1);
    // Works in two passes: without a buffer the writer just counts, and allocate then takes memory
    // for that count. Five units for "hello" and one for the terminator make the 6 remaining.
    Core::TextWriter counter;
    counter.init (Core::kEncodingUtf16, 0);
    EXPECT_EQ (Core::convertText (&counter, &src), 2u);
    EXPECT_EQ (counter.units(), 5u);
    ASSERT_TRUE (counter.allocate (0));
    EXPECT_EQ (counter.remaining(), 6u);
    Core::memFree (counter.buffer());
}

TEST (CoreString, Conversions)
{
    // Empty text yields null, not an empty string, so null must be handled even when memory is
    // plentiful.
    EXPECT_EQ (Core::newUtf16FromUtf8 (""), nullptr);
    char16_t* w = Core::newUtf16FromUtf8 ("a\xF0\x9F\x98\x80");
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (std::u16string (w), (std::u16string { u'a', char16_t (0xD83D), char16_t (0xDE00) }));
    char* back = Core::newUtf8FromUtf16 (w);
    EXPECT_EQ (std::string (back), "a\xF0\x9F\x98\x80");
    char32_t* wide = Core::newUtf32FromUtf16 (w);
    EXPECT_EQ (std::u32string (wide), U"a\U0001F600");
    char16_t* w2 = Core::newUtf16FromUtf32 (wide);
    EXPECT_EQ (std::u16string (w2), std::u16string (w));
    char* narrow = Core::newUtf8FromUtf32 (wide);
    EXPECT_EQ (std::string (narrow), std::string (back));
    char32_t* w3 = Core::newUtf32FromUtf8 (narrow);
    EXPECT_EQ (std::u32string (w3), std::u32string (wide));
    // The six results are separate allocations, and freeing one does not free another. They are
    // freed last because the comparisons above still read them.
    for (void* p : { static_cast<void*> (w), static_cast<void*> (back), static_cast<void*> (wide), static_cast<void*> (w2),
                     static_cast<void*> (narrow), static_cast<void*> (w3) })
        Core::memFree (p);

    char16_t small[3];
    EXPECT_EQ (Core::utf8ToUtf16 ("ab", small, 3), 2u);
    EXPECT_EQ (std::u16string (small), u"ab");
    // A text that fills the buffer exactly gets no terminator.
    small[2] = 'x';
    // A result equal to the buffer's size is the sign that no terminator was written; such text
    // must not be read as a C string.
    EXPECT_EQ (Core::utf8ToUtf16 ("abcd", small, 3), 3u);
    EXPECT_EQ (small[2], u'c');
    char32_t w32[2];
    EXPECT_EQ (Core::utf8ToUtf32 ("\xC3\xA9", w32, 2), 1u);
    EXPECT_EQ (w32[0], char32_t (0xE9));
    char u8[8];
    // The 3 counts characters: the output takes five bytes, two for each é and one for 't'. It
    // must not be used as the byte length.
    EXPECT_EQ (Core::utf16ToUtf8 (u"\u00e9t\u00e9", u8, 8), 3u);
    EXPECT_EQ (std::string (u8), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ (Core::utf32ToUtf16 (U"z", small, 0), 0u);
    EXPECT_EQ (Core::utf16ToUtf32 (u"q", w32, 2), 1u);
    // A character is never split: é is left out whole and the free byte takes the terminator.
    EXPECT_EQ (Core::utf32ToUtf8 (U"\u00e9", u8, 1), 0u); // two bytes do not fit in one
    EXPECT_EQ (u8[0], 0);
}

TEST (CoreString, IntegerToText)
{
    struct Case
    {
        int64_t value;
        int base;
        bool upper;
        int width;
        // Flag 2 adds a plus sign and flag 4 drops the minus. Zero prints nothing at width 0, and
        // at width 4 a single unpadded "0". The unsupported base 99 falls back to decimal, and
        // width 5 pads -42 with two spaces because the sign counts.
        uint32_t flags;
        const char* text;
    } cases[] = {
        { 255, 16, true, 0, 0, "FF" },
        { 255, 16, false, 0, 0, "ff" },
        { -42, 10, false, 0, 0, "-42" },
        { 7, 10, false, 3, 0, "  7" },
        { 0, 10, false, 0, 0, "" },
        { 0, 10, false, 4, 0, "0" },
        { 5, 10, false, 0, 2, "+5" },
        { -5, 10, false, 0, 4, "5" },
        { 10, 99, false, 0, 0, "10" },
        { -42, 10, false, 5, 0, "  -42" },
        { INT64_MIN, 16, false, 0, 0, "-8000000000000000" },
        { 5, 2, false, 0, 0, "101" },
    };
    for (const Case& c : cases)
    {
        // Large enough for 64 binary digits, a sign and the terminator.
        char buf[80];
        uint64_t n = Core::intToString (c.value, buf, c.base, c.upper, c.width, c.flags);
        EXPECT_STREQ (buf, c.text) << c.value;
        EXPECT_EQ (n, std::strlen (c.text));
    }
    EXPECT_EQ (Core::intToString (123, nullptr, 10, false, 0, 0), 3u);
}
