/*
 * Tests how parameter values become text, from the table rows down to the single formatter
 * objects. The row tests go through formatValue and formatValueLong, which return a string of
 * exactly the requested length, and cut it at the first zero byte before comparing. The list tests
 * read the value lists directly and pin their entries and order, since a stored value selects an
 * entry by its index. The last two tests feed extreme values and tiny buffers and look for stray
 * writes, exceptions and illegal steps rather than for particular texts.
 */
#include "ardelon_storage/ArdelonParameterTable.h"
#include "ardelon_storage/ArdelonValueFormatters.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using Ardelon::getParameter;

// The text of a formatted value: up to its first zero byte.
std::string text (const std::string& formatted) { return std::string (formatted.c_str()); }

TEST (ArdelonFormatters, RowTextsShortAndLong)
{
    struct Case
    {
        int row;
        int value;
        std::size_t length;
        bool longForm;
        const char* expected;
    };
    // Each row gives a logical ID, a raw value, a buffer length, the form and the text. The notes
    // name the scale: Q divides by the number, B subtracts 16384 first, and H adds two decimals.
    // So 6 in H256 is 6 / 256 = 0.023, cut to "0.02", and 16256 in HB256 is -128 / 256 = "-0.50".
    // ERR comes from the row for a value it rejects, as for 32768 in Drive.
    const Case cases[] = {
        { 13, 16384, 20, false, "64" },   // Drive, Q256
        { 13, 16384, 20, true, "64.00" }, // H256
        { 13, 32768, 20, false, "ERR" },  // beyond the range
        { 13, 32768, 20, true, "ERR" },
        { 13, 1, 20, true, "0.01" }, // H256: a non-zero value never shows as zero
        { 13, 2, 20, true, "0.01" },
        { 13, 6, 20, true, "0.02" },
        { 13, 128, 20, true, "0.50" },
        { 13, 256, 20, true, "1.00" },
        { 13, 32512, 20, true, "127.00" },
        { 13, 0, 20, true, "0.00" },
        { 13, 32512, 20, false, "127" },  // Q256
        { 15, 16256, 20, true, "-0.50" }, // Dry/Wet Mix, HB256
        { 15, 0, 20, false, "-64" },      // B256
        { 23, 16384, 20, true, "0.00" },  // Filter Env, HB128
        { 23, 0, 20, true, "-128.00" },
        { 23, 32640, 20, true, "127.00" },
        { 23, 16383, 20, true, "-0.01" },
        { 23, 0, 20, false, "-128" }, // B128
        { 23, 32640, 20, false, "127" },
        { 34, 16383, 20, true, "0" },    // Env Depth2 has no long form of its own
        { 61, 14400, 20, false, "120" }, // Internal Tempo, Q120
        { 62, -1, 20, false, "-1" },     // Active Preset Slot, Q1
        { 58, 0, 20, false, "F" },       // toggles
        { 58, -1, 20, false, "T" },
        { 58, INT32_MIN, 20, false, "T" },
        { 68, -1, 20, false, "OFF" }, // MIDI channel list, value + 1
        { 68, 0, 20, false, "CH1" },
        { 68, 15, 20, false, "CH16" },
        { 68, 16, 20, false, "ERR" },
        { 12, 7 * 256, 20, false, "HG" }, // circuit types, value / 256
        { 35, 5 * 256, 20, false, "RAMP" },
        { 39, 4 * 256, 20, false, "HALF" },
        { 37, 23 * 256, 20, false, "2k" },
        { 97, 2, 20, false, "USB AUDIO/MIDI" },
        { 97, 2, 4, false, "USB " }, // cut to the buffer
        { 100, 5, 20, false, "+30dB" },
        { 59, 1, 20, false, "L" },
        { 41, 10 * 256, 8, false, "Eq Lo" }, // destination: short name up to 8 bytes
        { 41, 10 * 256, 20, false, "EQ Low" },
        { 41, 10 * 256, 9, false, "EQ Low" },
        { 41, 0, 20, false, "None" },
        { 31, 32 * 256, 8, false, "Dest1" },
        { 31, 32 * 256, 20, true, "LFO Dest1" },
        { 41, 1 * 256, 20, false, "ERR" }, // Circuit Type is no LFO target
        { 46, 511, 20, false, "ERR" },
    };
    for (const auto& c : cases)
    {
        const auto& row = getParameter (c.row);
        const auto out = c.longForm ? row.formatValueLong (c.value, c.length) : row.formatValue (c.value, c.length);
        // The size is the requested length even for a short text, so the rest is filler that
        // text() cuts off. When the text fills the length, as "USB " does with 4, std::string
        // still supplies the zero byte that c_str() needs.
        EXPECT_EQ (out.size(), c.length) << row.getLongName() << " " << c.value;
        EXPECT_EQ (text (out), c.expected) << row.getLongName() << " " << c.value;
    }
}

// Every value list with all its entries, in index order (the multipliers' first twelve begin with
// the Latin-1 multiplication sign, octal 327).
TEST (ArdelonFormatters, EveryValueListWithItsEntries)
{
    struct List
    {
        const Ardelon::ValueList& list;
        std::vector<std::string> entries;
    };
    // An octal escape takes at most three digits, so "\32716" is the byte 0xD7 followed by "16". A
    // hex escape would have swallowed the digits after it.
    const List lists[] = {
        { Ardelon::lists::circuitTypes, { "CB", "SA", "EN", "MD", "RC", "CD", "RF", "HG" } },
        { Ardelon::lists::filterTypes, { "OFF", "LP2", "OFF", "LP1", "OFF", "BP", "OFF", "HP1", "OFF", "HP2", "OFF", "BS", "OFF", "PK" } },
        { Ardelon::lists::lfoWaveforms, { "TRI", "SIN", "SQR", "SAW", "EXP", "RAMP", "RND" } },
        { Ardelon::lists::lfoMultipliers,
          { "\3271", "\3272", "\3274", "\3278", "\32716", "\32732", "\32764", "\327128", "\327256", "\327512", "\3271k", "\3272k",
            "1",     "2",     "4",     "8",     "16",     "32",     "64",     "128",     "256",     "512",     "1k",     "2k" } },
        { Ardelon::lists::lfoModes, { "FREE", "TRIG", "HOLD", "ONE", "HALF" } },
        { Ardelon::lists::fxChannels, { "L+R", "L", "R" } },
        { Ardelon::lists::inputSensitivities, { "Low", "Medium", "High", "Max" } },
        { Ardelon::lists::gateModes, { "MONO", "STEREO" } },
        { Ardelon::lists::inOutModes, { "AUTO", "IN+OUT", "IN", "OUT", "OFF" } },
        { Ardelon::lists::knobModes, { "CATCH", "JUMP" } },
        { Ardelon::lists::turboSpeeds,
          { "AUTO", "x1.00", "x2.00", "x3.33", "x4.00", "x5.00", "x6.66", "x8.00", "x10.0", "x13.3", "x16.0", "x20.0" } },
        { Ardelon::lists::midiChannels,
          { "OFF", "CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8", "CH9", "CH10", "CH11", "CH12", "CH13", "CH14", "CH15",
            "CH16" } },
        { Ardelon::lists::midiPortFunctions, { "MIDI", "DIN24", "DIN48" } },
        { Ardelon::lists::midiRoutes, { "NONE", "MIDI", "USB", "MIDI+USB" } },
        { Ardelon::lists::parameterOutputModes, { "NRPN", "CC" } },
        { Ardelon::lists::encoderDestinations, { "INT", "INT+EXT" } },
        { Ardelon::lists::controlModes, { "OFF", "CV", "EXPR", "FOOTSW" } },
        { Ardelon::lists::footswitchDestinations, { "OFF", "TEMPO", "ACTIVE", "PRESET +", "PRESET -", "ENV TRIG" } },
        { Ardelon::lists::usbModes, { "TANDEMLINK", "USB MIDI", "USB AUDIO/MIDI" } },
        { Ardelon::lists::usbToMainGains, { "0dB", "+6dB", "+12dB", "+18dB" } },
        { Ardelon::lists::fxOnUsbAudioModes, { "OUT", "IN", "OFF" } },
        { Ardelon::lists::adcGains, { "0dB", "+6dB", "+12dB", "+18dB", "+24dB", "+30dB" } },
        { Ardelon::lists::usbChannelCounts, { "OFF", "2 CH", "4 CH" } },
    };
    for (const auto& l : lists)
    {
        SCOPED_TRACE (l.entries.front());
        // Must be an ASSERT: with a shorter list, at() could return null in the loop below, and a
        // std::string can't be built from null.
        ASSERT_EQ (l.list.size, l.entries.size());
        for (std::size_t i = 0; i < l.entries.size(); ++i)
            EXPECT_EQ (std::string (l.list.at (static_cast<std::int64_t> (i))), l.entries[i]) << i;
        // One index past the end must give null, which ListText relies on to write an empty text.
        EXPECT_EQ (l.list.at (static_cast<std::int64_t> (l.entries.size())), nullptr);
    }
}

TEST (ArdelonFormatters, FilterTypesNameOddValuesAndShowOffForEvenOnes)
{
    const char* types[] = { "LP2", "LP1", "BP", "HP1", "HP2", "BS", "PK" };
    const auto& row = getParameter (19);
    for (int type = 0; type < 7; ++type)
    {
        // The entry index is value / 256. For type 2 the odd value is 5 * 256 = 1280, entry 5,
        // "BP"; the even one is 4 * 256 = 1024, entry 4, "OFF".
        EXPECT_EQ (text (row.formatValue ((2 * type + 1) * 256, 20)), types[type]);
        EXPECT_EQ (text (row.formatValue (2 * type * 256, 20)), "OFF");
    }
}

TEST (ArdelonFormatters, MultipliersBeginWithOneLatin1Byte)
{
    const char* numbers[] = { "1", "2", "4", "8", "16", "32", "64", "128", "256", "512", "1k", "2k" };
    const auto& row = getParameter (37);
    // The list has two halves of twelve with the same numbers, and the first half carries the
    // sign: entry 10 (value 2560) is the marked "1k", entry 22 (value 5632) the plain one.
    for (int i = 0; i < 12; ++i)
    {
        const auto marked = text (row.formatValue (i * 256, 20));
        // Stops the test on an empty text, for which substr (1) below would throw.
        ASSERT_GE (marked.size(), 2u);
        // char may be signed, and 0xD7 would then compare as -41.
        EXPECT_EQ (static_cast<unsigned char> (marked[0]), 0xD7);
        EXPECT_EQ (marked.substr (1), numbers[i]);
        // Read as Latin-1 (one code point per byte) the text is the multiplication sign and the number.
        juce::String latin1;
        // The text is converted byte by byte because a lone 0xD7 is not valid UTF-8. The inner
        // cast to unsigned char prevents sign extension, so the byte becomes code point U+00D7,
        // whose UTF-8 form is the C3 97 expected below.
        for (char c : marked)
            latin1 += juce::String::charToString (static_cast<juce::juce_wchar> (static_cast<unsigned char> (c)));
        EXPECT_EQ (latin1, juce::String (juce::CharPointer_UTF8 ("\xC3\x97")) + numbers[i]);
        EXPECT_EQ (text (row.formatValue ((i + 12) * 256, 20)), numbers[i]);
    }
}

TEST (ArdelonFormatters, BuffersAreNeverWrittenPastTheirLength)
{
    // Formatters write into the buffer they are given; guard bytes around it stay untouched.
    struct Case
    {
        // Called directly, without a row and its range check, so the extreme values really reach
        // the formatter.
        Ardelon::ParameterFormatter formatter;
        int value;
    };
    // The extremes would overflow 32-bit arithmetic: INT32_MIN less an offset of 16384, and
    // INT32_MAX / 1 + 1 for the shifted channel list.
    const Case cases[] = {
        { Ardelon::ListText { &Ardelon::lists::usbModes }, 2 },
        { Ardelon::QuotientText { 1 }, INT32_MIN },
        { Ardelon::HundredthsText { 128, 16384 }, INT32_MIN },
        { Ardelon::ToggleText {}, 1 },
        { Ardelon::DestinationNameText {}, 10 * 256 },
        { Ardelon::ListText { &Ardelon::lists::midiChannels, 1, 1 }, INT32_MAX }, // outside the list: empty
    };
    for (const auto& c : cases)
        for (std::size_t length : { 0u, 1u, 3u, 8u, 9u })
        {
            char area[32];
            // The buffer starts at byte 8 of 32. At the largest length, 9, it ends at byte 16,
            // which leaves 8 guard bytes before it and 15 after it.
            std::memset (area, 0x5A, sizeof area);
            c.formatter (area + 8, length, c.value);
            for (std::size_t i = 0; i < sizeof area; ++i)
            {
                if (i < 8 || i >= 8 + length)
                {
                    EXPECT_EQ (area[i], 0x5A) << "length " << length << " at " << i;
                }
            }
        }
}

TEST (ArdelonFormatters, HostileValuesOfEveryRowNeitherThrowNorLeaveTheirLists)
{
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 random (0xA4DE);
    std::vector<int> values { INT32_MIN, INT32_MAX, -1, 0, INT32_MIN + 1, 32767, -32768 };
    // The generator yields unsigned 32-bit numbers; the cast turns the upper half into negative
    // values.
    for (int i = 0; i < 200; ++i)
        values.push_back (static_cast<int> (random()));
    for (const auto& row : Ardelon::parameterTable)
        for (int v : values)
        {
            // The macro takes a single argument. The commas in this block are harmless because
            // they sit inside the parentheses of a for or a call; one outside them, as in "int a,
            // b;", would split the argument. Steps by INT32_MAX and INT32_MIN from extreme values
            // also test that stepValue copes with sums beyond 32 bits.
            EXPECT_NO_THROW ({
                row.isValid (v);
                EXPECT_EQ (row.formatValue (v, 20).size(), 20u);
                EXPECT_EQ (row.formatValueLong (v, 8).size(), 8u);
                row.formatValue (v, 0);
                // Every step lands on a legal value, also from a rejected one and by any increment.
                for (int increment : { 1, -1, row.getRange().step, INT32_MAX, INT32_MIN })
                    for (bool wrap : { false, true })
                        EXPECT_TRUE (row.isValid (row.stepValue (v, increment, wrap))) << row.getLongName() << " " << v << " " << increment;
            }) << row.getLongName()
               << " " << v;
        }
}

} // namespace
