/*
 * Turns numeric parameter values into the texts and small vector shapes shown for them. The
 * converters first pass the double through indexOf, which makes a bounded int of it, and then look
 * that int up in a table, pick from a short list or compute the text. The longer tables build on
 * one another: length texts come from integer sixteenths, and note lengths come from the finished
 * length texts. Out-of-range values do not fail; depending on the converter they clamp, wrap, or
 * give an empty text, an empty path or "error".
 */
#include "gui_machine/ValueTexts.h"

#include <array>
#include <cmath>

using namespace juce;

namespace
{
/** Truncation toward zero, kept within int for any double. */
int indexOf (double value)
{
    // NaN is the one value unequal to itself. It has to leave here, because jlimit's comparisons
    // would let it through and casting it to int is undefined.
    if (!(value == value))
        return 0;
    // The clamp comes before the cast, so infinities and huge values stay convertible: 1e12
    // becomes 2147483647. Fractions are cut, so 2.9 gives 2 and -0.9 gives 0.
    return (int) jlimit (-2147483647.0, 2147483647.0, value);
}

/** Length values 1 ... 127 of the length table, in sixteenths. */
std::array<int, 128> lengthSixteenths()
{
    std::array<int, 128> t {};
    int i = 1;
    // Appends count values at the shared position i. The runs below add up to 127 entries, taking
    // i from 1 to 128, so they fill the array exactly; one more entry would write past its end.
    auto run = [&] (int from, int step, int count)
    {
        for (int k = 0; k < count; ++k)
            t[(size_t) i++] = from + k * step;
    };
    run (2, 1, 15);    // .125 ... 1.00
    run (17, 1, 15);   // 1.06 ... 1.94
    run (32, 1, 1);    // 2.00
    run (34, 2, 15);   // 2.13 ... 3.88
    run (64, 1, 1);    // 4.00
    run (68, 4, 15);   // 4.25 ... 7.75
    run (128, 1, 1);   // 8.00
    run (136, 8, 15);  // 8.50 ... 15.5
    run (256, 16, 17); // 16.0 ... 32.0
    run (544, 32, 16); // 34.0 ... 64.0
    run (1088, 64, 8); // 68.0 ... 96.0
    run (1600, 64, 8); // 100 ... 128
    return t;
}

/** A length in sixteenths at the table's precision, halves rounded up. */
String lengthString (int u)
{
    // Adding 8 before dividing by 16 rounds to nearest in integers: 3 sixteenths give 3008 / 16 =
    // 188, so ".188".
    if (u < 16)
        return "." + String ((u * 1000 + 8) / 16).paddedLeft ('0', 3);
    if (u < 160)
    {
        // h counts hundredths. 17 sixteenths give 1708 / 16 = 106, and the padding keeps the zero
        // in "1.06".
        const int h = (u * 100 + 8) / 16;
        return String (h / 100) + "." + String (h % 100).paddedLeft ('0', 2);
    }
    if (u < 1600)
    {
        const int t = (u * 10 + 8) / 16;
        return String (t / 10) + "." + String (t % 10);
    }
    return String ((u + 8) / 16);
}

const StringArray& lengthTable()
{
    static const StringArray table = []
    {
        StringArray s;
        s.add ("OFF");
        const auto u = lengthSixteenths();
        // "OFF" holds index 0 and slot 0 of the array is skipped, so a table index equals the
        // length value: 15 gives "1.00" and 127 gives "128".
        for (size_t i = 1; i < u.size(); ++i)
            s.add (lengthString (u[i]));
        return s;
    }();
    return table;
}

// Derived from lengthTable without "OFF", so index 0 is ".125". Up to "30.0" an entry sits one
// place lower than in the length table, and from "32.0" on two places lower.
const StringArray& noteLengthTable()
{
    static const StringArray table = []
    {
        StringArray s;
        const auto& lengths = lengthTable();
        for (int i = 1; i < lengths.size(); ++i)
        {
            const auto& l = lengths[i];
            if (l == "31.0")
                continue;
            // The fractions are found by comparing finished texts, so a change to the digits
            // lengthString writes would silently turn "1/64" and its kin back into numbers.
            if (l == ".250")
                s.add ("1/64");
            else if (l == ".500")
                s.add ("1/32");
            else if (l == "1.00")
                s.add ("1/16");
            else if (l == "2.00")
                s.add ("1/8");
            else if (l == "4.00")
                s.add ("1/4");
            else if (l == "8.00")
                s.add ("1/2");
            else
                s.add (l);
        }
        // 127 lengths less the skipped one put this at index 126, the last valid index.
        s.add ("INF");
        return s;
    }();
    return table;
}

const StringArray& trigConditionTable()
{
    static const StringArray table = []
    {
        StringArray s { "Fill", "!Fill", "Prev", "!Prev", "Nei", "!Nei", "1st", "!1st" };
        // The percentages fill indices 8 to 28; 50% is at 18.
        for (int p : { 1, 2, 4, 6, 9, 13, 19, 25, 33, 41, 50, 59, 67, 75, 81, 87, 91, 94, 96, 98, 99 })
            s.add (String (p) + "%");
        // The pairs follow from index 29: "1:2", "2:2", "1:3" and so on up to "8:8" at 63. The
        // order is the meaning of a value, so inserting an entry anywhere but at the end relabels
        // those after it.
        for (int b = 2; b <= 8; ++b)
            for (int a = 1; a <= b; ++a)
                s.add (String (a) + ":" + String (b));
        return s;
    }();
    return table;
}

String entry (const StringArray& table, int index) { return isPositiveAndBelow (index, table.size()) ? table[index] : String(); }

// Unlike entry, an index outside the list gives the visible text "error" instead of an empty one.
String pick (std::initializer_list<const char*> texts, int n)
{
    if (!isPositiveAndBelow (n, (int) texts.size()))
        return "error";
    return texts.begin()[n];
}

const char* const noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

/** Floor modulo, so that out-of-domain negative values still index the tables safely. */
int mod12 (int n) { return ((n % 12) + 12) % 12; }
juce::Path crossIcon()
{
    static const float points[][2] = {
        { 145.41f, 327.94f }, { 128.39f, 345.23f }, { 84.09f, 300.94f }, { 39.80f, 345.23f },  { 22.78f, 328.22f },  { 67.08f, 284.20f },
        { 23.06f, 239.91f },  { 40.08f, 222.61f },  { 84.38f, 266.91f }, { 128.39f, 222.89f }, { 145.12f, 239.91f }, { 101.39f, 283.92f },
    };
    juce::Path p;
    p.setUsingNonZeroWinding (true);
    p.startNewSubPath (points[0][0], points[0][1]);
    for (size_t i = 1; i < std::size (points); ++i)
        p.lineTo (points[i][0], points[i][1]);
    p.closeSubPath();
    return p;
}

juce::Path dotIcon()
{
    // Eight quadratic segments around an ellipse; each control point sits on the tangents' crossing.
    const float cx = 50.34f, cy = 284.91f, rx = 71.4f / 2.0f, ry = 71.2f / 2.0f;
    // Neighbouring tangent points are 45 degrees apart, so their tangents cross at 1 / cos (22.5
    // degrees), about 1.082 radii from the centre.
    const float step = juce::MathConstants<float>::twoPi / 8.0f, reach = 1.0f / std::cos (step / 2.0f);
    juce::Path p;
    p.startNewSubPath (cx + rx, cy);
    for (int i = 0; i < 8; ++i)
    {
        const float mid = step * ((float) i + 0.5f), end = step * (float) (i + 1);
        p.quadraticTo (cx + rx * reach * std::cos (mid), cy + ry * reach * std::sin (mid), cx + rx * std::cos (end),
                       cy + ry * std::sin (end));
    }
    p.closeSubPath();
    return p;
}
} // namespace

String valueToLengthText (double value) { return entry (lengthTable(), indexOf (value)); }

String valueToLengthTextMixedCase (double value)
{
    const int i = indexOf (value);
    // Index 0 is answered here because the table spells it "OFF"; other indices share the table's
    // texts.
    return i == 0 ? String ("Off") : entry (lengthTable(), i);
}

// Negative values are raised to 0 and show ".125", while valueToLengthText gives an empty text for
// them.
String valueToNoteLengthText (double value) { return entry (noteLengthTable(), jmax (0, indexOf (value))); }

String valueToDivisionText (double value)
{
    static const StringArray table { "1/1",  "1/2",  "1/3",  "1/4",  "1/5",  "1/6",  "1/8",  "1/10", "1/12",
                                     "1/16", "1/20", "1/24", "1/32", "1/40", "1/48", "1/64", "1/80" };
    return entry (table, jmax (0, indexOf (value)));
}

String valueToTrigConditionText (double value) { return entry (trigConditionTable(), jmax (0, indexOf (value))); }

// Octaves count from 0 without an offset, so 0 is "C0" and 60 is "C5".
String noteNameWithOctave (int n) { return String (noteNames[mod12 (n)]) + String (n / 12); }

const ValueToText noteWithOctaveText = [] (double v) { return noteNameWithOctave (indexOf (v)); };
const ValueToText ratioText = [] (double v) { return pick ({ "1:2", "1:4", "1:8", "Max" }, indexOf (v)); };
const ValueToText attackTimeText = [] (double v) { return pick ({ "0.03", "0.1", "0.3", "1", "3", "10", "30" }, indexOf (v)); };
const ValueToText releaseTimeText = [] (double v) { return pick ({ "0.1", "0.2", "0.4", "0.6", "1", "2", "A1", "A2" }, indexOf (v)); };
const ValueToText filterModeText = [] (double v) { return pick ({ "Off", "LP", "HP", "HIT" }, indexOf (v)); };
const ValueToText autoOrNumberText = [] (double v)
{
    const int n = indexOf (v);
    return n == 0 ? String ("Auto") : String (n);
};
const ValueToText infOrOneBasedText = [] (double v)
{
    const int n = indexOf (v);
    // 0 shows "1" and 126 shows "127". The sum is done in 64 bits because indexOf can return the
    // largest int, where adding 1 would overflow.
    return n == 127 ? String ("Inf") : String ((int64) n + 1);
};
const ValueToText infOrNumberText = [] (double v)
{
    const int n = indexOf (v);
    return n == 127 ? String ("Inf") : String (n);
};
const ValueToText prePostText = [] (double v) { return pick ({ "Pre", "Post" }, indexOf (v)); };
const ValueToText noteLengthText = [] (double v) { return valueToNoteLengthText (v); };
const ValueToText divisionText = [] (double v) { return valueToDivisionText (v); };
// Clamps where noteNameWithOctave wraps: 12 gives "B" here, not "C".
const ValueToText noteNameText = [] (double v) { return String (noteNames[jlimit (0, 11, indexOf (v))]); };
const ValueToText trigConditionText = [] (double v) { return valueToTrigConditionText (v); };
const ValueToText powerOfTwoText = [] (double v)
{
    // Wrapping to 0 ... 11 keeps the shift below in range and repeats the series every twelve
    // values: 5 and 17 both give "32".
    const int r = mod12 (indexOf (v));
    if (r <= 9)
        return String (1 << r);
    return String (r == 10 ? "1k" : "2k");
};
// 0.015625 is 1/64, so 64 gives "100" and 127 gives 198.4375, cut to "198". The 64-bit cast is
// needed because the largest index times 1.5625 no longer fits an int.
const ValueToText scaledPercentText = [] (double v) { return String ((int64) ((double) indexOf (v) * 100.0 * 0.015625)); };
const ValueToText lengthText = [] (double v) { return valueToLengthText (v); };
const ValueToText lengthMixedCaseText = [] (double v) { return valueToLengthTextMixedCase (v); };

// Twelve consecutive values share a shape: 12 to 23 give the circle, 24 to 35 the fork, and 36
// upwards an empty path. Cross and circle fill a 100 x 100 box and the fork 92 x 150, so the
// shapes need fitting to their target area.
const ValueToPath symbolPathForValue = [] (double v)
{
    Path p;
    p.setUsingNonZeroWinding (true);
    switch (indexOf (v) / 12)
    {
        case 0: // a cross of two bars
            p.startNewSubPath (10, 0);
            p.lineTo (50, 40);
            p.lineTo (90, 0);
            p.lineTo (100, 10);
            p.lineTo (60, 50);
            p.lineTo (100, 90);
            p.lineTo (90, 100);
            p.lineTo (50, 60);
            p.lineTo (10, 100);
            p.lineTo (0, 90);
            p.lineTo (40, 50);
            p.lineTo (0, 10);
            p.closeSubPath();
            break;
        case 1: // a filled circle of eight quadratic segments
        {
            constexpr float r = 50.0f;
            // Distance of the control points from the centre, about 54.12 for radius 50; with the
            // plain radius the outline would be flattened between its eight points.
            const float c = r / std::cos (MathConstants<float>::pi / 8.0f);
            p.startNewSubPath (r, 0);
            for (int k = 1; k <= 8; ++k)
            {
                const float a1 = MathConstants<float>::twoPi * ((float) k - 0.5f) / 8.0f;
                const float a2 = MathConstants<float>::twoPi * (float) k / 8.0f;
                p.quadraticTo (r + c * std::sin (a1), r - c * std::cos (a1), r + r * std::sin (a2), r - r * std::cos (a2));
            }
            p.closeSubPath();
            break;
        }
        case 2: // a two-pronged fork on a stem
            p.startNewSubPath (0, 0);
            p.lineTo (16, 0);
            p.lineTo (16, 50);
            p.quadraticTo (16, 66, 32, 66);
            p.lineTo (38, 66);
            p.lineTo (38, 0);
            p.lineTo (54, 0);
            p.lineTo (54, 0);
            p.lineTo (54, 66);
            p.lineTo (60, 66);
            p.quadraticTo (76, 66, 76, 50);
            p.lineTo (76, 0);
            p.lineTo (92, 0);
            p.lineTo (92, 50);
            p.quadraticTo (92, 82, 60, 82);
            p.lineTo (54, 82);
            p.lineTo (54, 150);
            p.lineTo (38, 150);
            p.lineTo (38, 82);
            p.lineTo (32, 82);
            p.quadraticTo (0, 82, 0, 50);
            p.closeSubPath();
            break;
        default: break;
    }
    return p;
};

const ValueToText lfoMultiplierToText = [] (double value) -> juce::String
{
    const int n = ((indexOf (value) % 12) + 12) % 12;
    if (n == 10)
        return "1k";
    if (n == 11)
        return "2k";
    return juce::String (1 << n);
};

// Tells apart the two rounds of twelve that lfoMultiplierToText labels alike: 5 and 17 both read
// "32", but 5 gets the cross and 17 the dot. Beyond 23 and below 0 the path is empty, though the
// text goes on wrapping.
const ValueToPath lfoMultiplierToIcon = [] (double value) -> juce::Path
{
    const int v = indexOf (value);
    if (v >= 0 && v < 12)
        return crossIcon();
    if (v >= 12 && v < 24)
        return dotIcon();
    return {};
};

const ValueToText delayFeedbackToText = [] (double value)
{
    const double v = (double) indexOf (value);
    return juce::String ((juce::int64) (v * 100.0 * 0.015625));
};
