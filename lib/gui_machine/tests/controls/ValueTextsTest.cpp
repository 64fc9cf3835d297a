/*
 * Checks the functions that turn a parameter value into display text, plus the symbol path chosen
 * per group of twelve values. Most checks are tables of input and expected text, run in a loop
 * that names the failing entry. The ready-made functions take a double and cut it to a whole
 * number before mapping it, while the valueTo... functions are tested with table indices. How
 * out-of-range input is handled differs between functions, with an error text, wrapping, clamping
 * or an empty string, so those edges are listed one by one.
 */
#include <gtest/gtest.h>

#include "gui_machine/ValueTexts.h"

namespace
{
// The function is held by pointer, so a row refers to the shared object itself. The name only
// serves the failure message.
struct TextCase
{
    const ValueToText* function;
    const char* name;
    double value;
    const char* expected;
};

TEST (ValueTexts, ReadyMadeFunctionsTruncateAndMap)
{
    // Fractions are cut towards zero: 13.9 becomes 13, "C#1", and -0.5 becomes 0. Octaves are
    // value / 12, so 60 is "C5". Note names clamp to 0 to 11, so 15 gives "B" and -3 gives "C".
    // Powers of two repeat every twelve values: 22 acts as 10, which is 1024 or "1k", and 24
    // starts again at "1". The percentage is value * 100 / 64, cut to a whole number, so 127 gives
    // 198 and 1 gives 1.
    const TextCase cases[] = {
        { &noteWithOctaveText, "noteWithOctave", 0, "C0" },
        { &noteWithOctaveText, "noteWithOctave", 60, "C5" },
        { &noteWithOctaveText, "noteWithOctave", 127, "G10" },
        { &noteWithOctaveText, "noteWithOctave", 13.9, "C#1" },
        { &ratioText, "ratio", 0, "1:2" },
        { &ratioText, "ratio", 3, "Max" },
        { &ratioText, "ratio", 4, "error" },
        { &ratioText, "ratio", -1, "error" },
        { &attackTimeText, "attack", 6.9, "30" },
        { &attackTimeText, "attack", 7, "error" },
        { &attackTimeText, "attack", -0.5, "0.03" },
        { &attackTimeText, "attack", 1, "0.1" },
        { &releaseTimeText, "release", 0, "0.1" },
        { &releaseTimeText, "release", 6, "A1" },
        { &releaseTimeText, "release", 7, "A2" },
        { &releaseTimeText, "release", 8, "error" },
        { &filterModeText, "filterMode", 3, "HIT" },
        { &filterModeText, "filterMode", 4, "error" },
        { &autoOrNumberText, "autoOrNumber", 0, "Auto" },
        { &autoOrNumberText, "autoOrNumber", -7, "-7" },
        { &autoOrNumberText, "autoOrNumber", 42, "42" },
        { &infOrOneBasedText, "infOrOneBased", 126, "127" },
        { &infOrOneBasedText, "infOrOneBased", 127, "Inf" },
        { &infOrOneBasedText, "infOrOneBased", 128, "129" },
        { &infOrNumberText, "infOrNumber", 126, "126" },
        { &infOrNumberText, "infOrNumber", 127, "Inf" },
        { &prePostText, "prePost", 0, "Pre" },
        { &prePostText, "prePost", 1, "Post" },
        { &prePostText, "prePost", 2, "error" },
        { &noteNameText, "noteName", 15, "B" },
        { &noteNameText, "noteName", -3, "C" },
        { &noteNameText, "noteName", 6, "F#" },
        { &powerOfTwoText, "powerOfTwo", 0, "1" },
        { &powerOfTwoText, "powerOfTwo", 9, "512" },
        { &powerOfTwoText, "powerOfTwo", 22, "1k" },
        { &powerOfTwoText, "powerOfTwo", 23, "2k" },
        { &powerOfTwoText, "powerOfTwo", 24, "1" },
        { &scaledPercentText, "scaledPercent", 64, "100" },
        { &scaledPercentText, "scaledPercent", 127, "198" },
        { &scaledPercentText, "scaledPercent", 1, "1" },
        { &noteLengthText, "noteLength", 93, "32.0" },
        { &divisionText, "division", 16, "1/80" },
        { &trigConditionText, "trigCondition", 29, "1:2" },
        { &lengthText, "length", 0, "OFF" },
        { &lengthMixedCaseText, "lengthMixedCase", 0, "Off" },
        { &lengthMixedCaseText, "lengthMixedCase", 127, "128" },
    };
    // Several rows share one function, so the message prints both the name and the value to
    // identify the row.
    for (const auto& c : cases)
        EXPECT_EQ ((*c.function) (c.value), juce::String (c.expected)) << c.name << " of " << c.value;
}

// Values outside the functions' domain never index past their tables.
TEST (ValueTexts, OutOfDomainValuesStaySafe)
{
    // The note name wraps to the last of the twelve, while -1 / 12 is cut to octave 0.
    EXPECT_EQ (noteWithOctaveText (-1), "B0");
    EXPECT_EQ (powerOfTwoText (-1), "2k");
    // The length table rejects both sides with an empty string. The note length, division and trig
    // condition tables below clamp negative indices to the first entry and return an empty string
    // only past the end.
    EXPECT_TRUE (valueToLengthText (128).isEmpty());
    EXPECT_TRUE (valueToLengthText (-1).isEmpty());
    EXPECT_EQ (valueToNoteLengthText (-4), ".125");
    EXPECT_TRUE (valueToNoteLengthText (127).isEmpty());
    EXPECT_EQ (valueToDivisionText (-2), "1/1");
    EXPECT_TRUE (valueToDivisionText (17).isEmpty());
    EXPECT_EQ (valueToTrigConditionText (-9), "Fill");
    EXPECT_TRUE (valueToTrigConditionText (64).isEmpty());
    // Converting a double that does not fit an int is undefined in C++, so the range has to be
    // dealt with before the cast. NaN fails every ordered comparison and needs its own outcome,
    // here the text of entry 0.
    EXPECT_EQ (attackTimeText (1.0e300), "error");
    EXPECT_EQ (attackTimeText (std::numeric_limits<double>::quiet_NaN()), "0.03");
}

TEST (ValueTexts, LengthTableRunsThroughItsSteps)
{
    // The step doubles every sixteen entries. Up to index 31 it is 1/16, so index 15 is 16 / 16 =
    // 1.00. It is then 1/8 up to 47, 1/4 up to 63, and so on, until steps of 4 end at 128. Texts
    // keep three significant digits, which is why 2.125 reads "2.13" and 100 has no decimals.
    const std::pair<int, const char*> entries[] = {
        { 0, "OFF" },    { 1, ".125" },   { 2, ".188" },   { 3, ".250" },  { 4, ".313" },  { 15, "1.00" }, { 16, "1.06" }, { 18, "1.19" },
        { 30, "1.94" },  { 31, "2.00" },  { 32, "2.13" },  { 46, "3.88" }, { 47, "4.00" }, { 48, "4.25" }, { 62, "7.75" }, { 63, "8.00" },
        { 64, "8.50" },  { 66, "9.50" },  { 67, "10.0" },  { 78, "15.5" }, { 79, "16.0" }, { 94, "31.0" }, { 95, "32.0" }, { 96, "34.0" },
        { 111, "64.0" }, { 112, "68.0" }, { 119, "96.0" }, { 120, "100" }, { 126, "124" }, { 127, "128" },
    };
    for (const auto& [index, text] : entries)
        EXPECT_EQ (valueToLengthText (index), juce::String (text)) << index;

    // Strictly rising lengths: no entry repeated or out of order.
    double previous = 0.0;
    // Starts at 1 because entry 0 is the word "OFF". Reading the texts back as numbers also shows
    // that rounding never makes two neighbours equal.
    for (int i = 1; i < 128; ++i)
    {
        const double v = valueToLengthText (i).getDoubleValue();
        EXPECT_GT (v, previous) << i;
        previous = v;
    }
}

TEST (ValueTexts, NoteLengthsNameTheMusicalValuesAndSkip31)
{
    // These entries follow the length table shifted by one, with names at the musical values:
    // index 14 matches length entry 15, 1.00, and reads "1/16". Since 31.0 is left out, the shift
    // is two from index 93 on, so 125 matches entry 127. Index 126 has no counterpart there.
    const std::pair<int, const char*> entries[] = {
        { 0, ".125" }, { 2, "1/64" },  { 6, "1/32" },  { 14, "1/16" }, { 30, "1/8" },  { 46, "1/4" },
        { 62, "1/2" }, { 78, "16.0" }, { 92, "30.0" }, { 93, "32.0" }, { 125, "128" }, { 126, "INF" },
    };
    for (const auto& [index, text] : entries)
        EXPECT_EQ (valueToNoteLengthText (index), juce::String (text)) << index;
    // Runs over the whole domain, as a wrong shift could put the skipped length at another index.
    for (int i = 0; i < 127; ++i)
        EXPECT_NE (valueToNoteLengthText (i), "31.0");
}

TEST (ValueTexts, DivisionsAndTrigConditions)
{
    EXPECT_EQ (valueToDivisionText (0), "1/1");
    EXPECT_EQ (valueToDivisionText (9), "1/16");
    // Named conditions fill 0 to 7 and percentages 8 to 28. From 29 on come the ratios, grouped by
    // their second number: two entries for 2, three for 3, so "1:4" starts at 29 + 2 + 3 = 34, and
    // the eight entries for 8 end at 63.
    const std::pair<int, const char*> trig[] = {
        { 0, "Fill" }, { 7, "!1st" }, { 8, "1%" },   { 18, "50%" }, { 28, "99%" }, { 29, "1:2" },
        { 30, "2:2" }, { 31, "1:3" }, { 34, "1:4" }, { 62, "7:8" }, { 63, "8:8" },
    };
    for (const auto& [index, text] : trig)
        EXPECT_EQ (valueToTrigConditionText (index), juce::String (text)) << index;
}

TEST (ValueTexts, SymbolsPerGroupOfTwelve)
{
    // The samples are taken from the three groups 0 to 11, 12 to 23 and 24 to 35. 35 is the last
    // value with a symbol, so 36 must give an empty path.
    const auto cross = symbolPathForValue (0), circle = symbolPathForValue (12), fork = symbolPathForValue (35);
    EXPECT_FALSE (cross.isEmpty());
    EXPECT_FALSE (circle.isEmpty());
    EXPECT_FALSE (fork.isEmpty());
    EXPECT_TRUE (symbolPathForValue (36).isEmpty());
    EXPECT_TRUE (circle.contains (50, 50));
    EXPECT_TRUE (cross.contains (50, 50));
    // The point near the top centre lies outside the cross although its middle is filled, so the
    // shape is not a solid block.
    EXPECT_FALSE (cross.contains (50, 5));
    // Value 11 is the last of the first group and must still give the same symbol as 0.
    EXPECT_EQ (symbolPathForValue (11).getBounds(), cross.getBounds());
}
} // namespace
