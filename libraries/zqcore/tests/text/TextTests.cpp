#include "zqcore/coretext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Core;

TEST (Text, Utf8ToUtf16Golden)
{
    const char smile[] = "\xF0\x9F\x98\x80";
    char16_t out[3] = { 0x1111, 0x1111, 0x1111 };
    EXPECT_EQ (utf8ToUtf16 (smile, out, 3), 1u);
    EXPECT_EQ (out[0], 0xD83D);
    EXPECT_EQ (out[1], 0xDE00);
    EXPECT_EQ (out[2], 0);

    char16_t one[1] = { 0x1111 };
    EXPECT_EQ (utf8ToUtf16 (smile, one, 1), 0u); // no room for the pair: only the NUL
    EXPECT_EQ (one[0], 0);
    TextSource source (smile, kUnlimited);
    TextSink sink (one, 1);
    EXPECT_EQ (convertText (&sink, &source), 4u);

    EXPECT_EQ (utf8ToUtf16 (smile, nullptr, 0), 1u); // a null buffer counts
}

TEST (Text, AllocatingConversions)
{
    char16_t* text = newUtf16FromUtf8 ("a\xF0\x9F\x98\x80z");
    ASSERT_NE (text, nullptr);
    const std::u16string expected = u"a\U0001F600z";
    EXPECT_EQ (std::u16string (text), expected);
    EXPECT_EQ (strLength16 (text), 4u);
    memFree (text);

    char* back = newUtf8FromUtf32 (U"\u00E9\U0001F600");
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (std::string (back), "\xC3\xA9\xF0\x9F\x98\x80");
    memFree (back);

    EXPECT_EQ (newUtf32FromUtf8 (""), nullptr);
    EXPECT_EQ (newUtf32FromUtf8 ("\xC0\x80"), nullptr); // invalid at its first code point
}

TEST (Text, SourceStatuses)
{
    struct Case
    {
        const char* bytes;
        uint32_t firstCodePoint; // 0: none
        uint32_t status;
    } cases[] = {
        { "\xC0\x80", 0, 1 },          // overlong
        { "\xED\xA0\x80", 0, 1 },      // a surrogate in UTF-8 is malformed
        { "\xE0\x9F\xBF", 0, 1 },      // overlong three-byte form
        { "\xF4\x90\x80\x80", 0, 1 },  // above 0x10FFFF
        { "\xE2\x82", 0, 1 },          // cut short
        { "\xE2\x82\xAC", 0x20AC, 2 }, // then the NUL
        { "\xF4\x8F\xBF\xBF", 0x10FFFF, 2 },
    };
    for (const auto& c : cases)
    {
        TextSource s (c.bytes, kUnlimited);
        uint32_t cp = s.next();
        if (c.firstCodePoint)
        {
            EXPECT_EQ (cp, c.firstCodePoint) << c.bytes;
            cp = s.next();
        }
        EXPECT_EQ (cp, 0u) << c.bytes;
        EXPECT_EQ (s.status(), c.status) << c.bytes;
    }
    // The cursor stays on a malformed sequence: asking again gives the same answer.
    TextSource bad ("\xC0\x80", 2);
    bad.next();
    EXPECT_EQ (bad.next(), 0u);
    EXPECT_EQ (bad.status(), 1u);

    const char16_t lone[] = { 0xD800, 'a', 0 };
    TextSource broken (lone, kUnlimited);
    EXPECT_EQ (broken.next(), 0u);
    EXPECT_EQ (broken.status(), 3u);
    const char32_t big[] = { 0x110000, 0 };
    TextSource tooBig (big, kUnlimited);
    EXPECT_EQ (tooBig.next(), 0u);
    EXPECT_EQ (tooBig.status(), 3u);

    TextSource again ("ab", kUnlimited);
    again.next();
    again.next();
    again.rewind();
    EXPECT_EQ (again.next(), uint32_t ('a'));
}

TEST (Text, EightBitSinkReplacement)
{
    const char32_t euro[] = { 'x', 0x20AC, 'y', 0 };
    uint8_t out[4] = {};
    TextSource s (euro, kUnlimited);
    TextSink q (out, 4, '?');
    convertText (&q, &s);
    q.terminate();
    EXPECT_STREQ (reinterpret_cast<char*> (out), "x?y");

    uint8_t skipped[4] = {};
    TextSource s2 (euro, kUnlimited);
    TextSink none (skipped, 4, 0);
    convertText (&none, &s2);
    none.terminate();
    EXPECT_STREQ (reinterpret_cast<char*> (skipped), "xy");

    TextSource s3 (euro, kUnlimited);
    TextSink counter (kText8Bit, 0);
    convertText (&counter, &s3);
    EXPECT_EQ (counter.units(), 2u);

    char16_t wide[4] = {};
    TextSink sink (wide, 4);
    EXPECT_FALSE (sink.put (0xD800));
    EXPECT_EQ (sink.status(), 5u);
    EXPECT_FALSE (sink.put (0));
    EXPECT_EQ (sink.status(), 5u);
}

TEST (Text, Primitives)
{
    uint8_t buffer[4];
    struct Case
    {
        uint32_t cp;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { 0x24, { 0x24 } },
        { 0xA2, { 0xC2, 0xA2 } },
        { 0x20AC, { 0xE2, 0x82, 0xAC } },
        { 0x10348, { 0xF0, 0x90, 0x8D, 0x88 } },
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ (utf8Encode (buffer, c.cp), c.bytes.size());
        EXPECT_EQ (std::vector<uint8_t> (buffer, buffer + c.bytes.size()), c.bytes);
        EXPECT_EQ (utf8Length (c.cp), c.bytes.size());
        EXPECT_TRUE (utf8IsLegal (c.bytes.data(), c.bytes.size()));
        const uint8_t* cursor = c.bytes.data();
        uint64_t left = c.bytes.size();
        bool ok = false;
        EXPECT_EQ (utf8Decode (&cursor, &left, &ok), c.cp);
        EXPECT_TRUE (ok);
        EXPECT_EQ (left, 0u);
    }
    EXPECT_EQ (utf8Length (0x110000), 0u);
    const uint8_t overlong[] = { 0xC0, 0x80 };
    EXPECT_FALSE (utf8IsLegal (overlong, 2));

    const char16_t pair[] = { 0xD83D, 0xDE00 };
    const char16_t* cursor = pair;
    uint64_t left = 2;
    EXPECT_EQ (utf16Decode (&cursor, &left), 0x1F600u);
    const char16_t lone[] = { 0xDC00, 'a' };
    cursor = lone;
    left = 2;
    EXPECT_EQ (utf16Decode (&cursor, &left), 0u);
    EXPECT_EQ (cursor, lone); // nothing consumed
}

TEST (Text, Functions)
{
    char out[8] = "zzzzzzz";
    EXPECT_EQ (stringCopy (out, "abcdef", 4), 3u);
    EXPECT_STREQ (out, "abc");

    struct Case
    {
        int64_t value;
        int base;
        bool upper;
        int width;
        uint32_t flags;
        const char* text;
    } cases[] = {
        { -42, 10, false, 5, 0, "  -42" }, { 255, 16, true, 0, 0, "FF" }, { 255, 16, false, 0, 0, "ff" },
        { 0, 10, false, 0, 0, "" },        { 0, 10, false, 3, 0, "0" },   { 7, 10, false, 0, 2, "+7" },
        { -7, 10, false, 0, 4, "7" },      { 5, 1, false, 0, 0, "5" },    { 5, 2, false, 0, 0, "101" },
    };
    for (const auto& c : cases)
    {
        char buffer[80];
        EXPECT_EQ (integerToText (c.value, buffer, c.base, c.upper, c.width, c.flags), strLength (c.text)) << c.text;
        EXPECT_STREQ (buffer, c.text);
    }
    char minimum[80];
    integerToText (INT64_MIN, minimum, 10, false, 0, 0);
    EXPECT_STREQ (minimum, "-9223372036854775808");

    EXPECT_EQ (utf8ValidLength ("ab\xC0\x80", kUnlimited), 2u);
    EXPECT_EQ (utf8PrefixBytes ("\xC3\xA9\xC3\xA9x", kUnlimited, 1), 2u);
    char appended[16] = "ab\xC0";
    utf8Append (appended, "cd");
    EXPECT_STREQ (appended, "abcd");
    EXPECT_LT (strCompareNoCase ("abc", "ABD"), 0);
    EXPECT_EQ (strCompareN ("abX", "abY", 2), 0);
    EXPECT_EQ (digitValue ('z'), 35);
    EXPECT_EQ (digitValue ('!'), -1);
}
