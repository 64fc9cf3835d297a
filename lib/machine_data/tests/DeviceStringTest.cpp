/*
 * Checks the conversion between juce::String and the instrument's single-byte text in both
 * directions. The expected character set is written out here independently of the converter, and
 * all 256 byte values are compared with it. Further tests cover replacement characters,
 * fixed-length fields and the shared conversion tables, which are built on first use and kept for
 * the process.
 */
#include "machine_data/DeviceString.h"

#include "zandorix/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Builds text from numeric code points, so the expectations do not depend on the encoding of the
// source file.
juce::String fromCodePoints (std::initializer_list<juce::juce_wchar> cps)
{
    juce::String s;
    for (auto cp : cps)
        s += juce::String::charToString (cp);
    return s;
}

// Appends byte by byte, so a zero byte becomes part of the string instead of ending it as it would
// in a literal.
std::string bytes (std::initializer_list<int> b)
{
    std::string s;
    for (int v : b)
        s.push_back (static_cast<char> (v));
    return s;
}

// The instrument's character set, written out from the table of allowed bytes.
bool inCharacterSet (int b)
{
    // Printable ASCII has 95 characters, of which eight are excluded; with the 17 letters below
    // that makes the 104 counted in the test. The question mark is itself excluded, although it
    // serves as the replacement.
    if (b >= 0x20 && b <= 0x7E)
        return std::string ("\"*:<>?\\|").find (static_cast<char> (b)) == std::string::npos;
    for (int letter : { 0xC4, 0xC5, 0xC6, 0xC7, 0xD1, 0xD6, 0xD8, 0xDC, 0xDF, 0xE4, 0xE5, 0xE6, 0xE7, 0xF1, 0xF6, 0xF8, 0xFC })
        if (b == letter)
            return true;
    return false;
}
} // namespace

TEST (DeviceString, BuildsItsTablesOnceWithOneLogLine)
{
    // Building the tables says so once; the process's tables, once there, are used by every
    // conversion without being built again (whichever test of the process converted first).
    {
        Zandorix::LogCapture log;
        const DeviceString::Converter tables;
        EXPECT_EQ (log.count ("Building character encoding conversion maps"), 1u);
    }
    // Makes sure the shared tables exist before the second capture starts, so the test gives the
    // same result whether or not another test converted text earlier.
    DeviceString::toDevice ("A");
    Zandorix::LogCapture log;
    DeviceString::toDevice ("A");
    DeviceString::fromDevice ("B");
    DeviceString::toDevice ("C");
    EXPECT_EQ (log.count ("Building character encoding conversion maps"), 0u);
}

TEST (DeviceString, EveryByteOfTheCharacterSetMapsToItselfBothWays)
{
    int allowed = 0;
    for (int b = 0; b < 256; ++b)
    {
        const bool in = inCharacterSet (b);
        EXPECT_EQ (DeviceString::isAllowedDeviceByte (static_cast<uint8_t> (b)), in) << b;
        const juce::String text = DeviceString::fromDevice (bytes ({ b }));
        ASSERT_EQ (text.length(), 1) << b;
        if (in)
        {
            ++allowed;
            // Latin-1 and the instrument agree on every allowed byte.
            EXPECT_EQ (static_cast<int> (text[0]), b) << b;
            EXPECT_EQ (DeviceString::toDevice (text), bytes ({ b })) << b;
        }
        else
        {
            EXPECT_EQ (text, "?") << b;
            if (b == 0)
                continue; // a juce::String cannot hold U+0000
            EXPECT_EQ (DeviceString::toDevice (fromCodePoints ({ static_cast<juce::juce_wchar> (b) })), "?") << b;
        }
    }
    EXPECT_EQ (allowed, 104);
}

TEST (DeviceString, ReplacesWhatTheInstrumentCannotShow)
{
    struct Case
    {
        juce::String text;
        std::string device;
    };
    // Each code point yields one device byte: the four dashes from U+2012 to U+2015 become a
    // hyphen, U+2053 becomes a tilde, and U+10000 becomes a single question mark.
    const Case cases[] = {
        { "KIT*1:A|B\"C\\D<E>F", "KIT?1?A?B?C?D?E?F" },
        { "Snare 2 (dry) #7-~", "Snare 2 (dry) #7-~" },
        { fromCodePoints ({ 0xE9, 0xFF, 0x20AC, 0x09, 0x3F }), "?????" },
        { fromCodePoints ({ 0xC4, 0xF8, 0xDF, 0xFC }), bytes ({ 0xC4, 0xF8, 0xDF, 0xFC }) },
        { fromCodePoints ({ 0x2012, 0x2013, 0x2014, 0x2015, 0x2053 }), "----~" },
        { fromCodePoints ({ 0x2018, 0x201C, 0x0152, 0x10000 }), "????" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (DeviceString::toDevice (c.text), c.device) << c.text;

    EXPECT_EQ (DeviceString::fromDevice (bytes ({ 0x41, 0xE9, 0x42 })), "A?B");
    EXPECT_EQ (DeviceString::fromDevice (bytes ({ 0x41, 0x7F })), "A?");
    EXPECT_EQ (DeviceString::fromDevice (bytes ({ 0xDC })), fromCodePoints ({ 0xDC }));
    EXPECT_EQ (DeviceString::fromDevice (bytes ({ 0x80, 0x96, 0x00, 0xFF })), "????");
    EXPECT_EQ (DeviceString::fromDevice (""), "");
}

TEST (DeviceString, FixedLengthFieldsEndAtTheirFirstNul)
{
    // All 16 bytes are used and no NUL follows, so the given length alone must stop the reading.
    const uint8_t full[16] = { 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P' };
    EXPECT_EQ (DeviceString::fromFixedLength (full, 16), "ABCDEFGHIJKLMNOP");
    // The bytes after the first NUL are leftovers and must not reach the text, even though they
    // are printable.
    const uint8_t shortName[8] = { 'B', 'D', 0, 'X', 'Y', 0, 0, 0 };
    EXPECT_EQ (DeviceString::fromFixedLength (shortName, 8), "BD");
    const uint8_t empty[4] = { 0, 'A', 'B', 'C' };
    EXPECT_EQ (DeviceString::fromFixedLength (empty, 4), "");
    EXPECT_EQ (DeviceString::fromFixedLength (full, 0), "");
    // A null pointer gives empty text even with a length above zero.
    EXPECT_EQ (DeviceString::fromFixedLength (nullptr, 5), "");
}
