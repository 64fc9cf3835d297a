#include "gui_faltrum/RatioTexts.h"

#include <cmath>
#include <cstdio>

namespace Faltrum
{
namespace
{
const juce::StringArray& shortRatios()
{
    static const juce::StringArray list = []
    {
        juce::StringArray l { "0.25", "0.50", "0.75" };
        for (int i = 1; i <= 16; ++i)
            l.add (juce::String (i) + ".00");
        return l;
    }();
    return list;
}

const juce::StringArray& longRatios()
{
    static const juce::StringArray list = []
    {
        juce::StringArray l { "0.25", "0.5", "0.75" };
        for (int q = 4; q <= 20; ++q) // 1.00 to 5.00 in quarters
            l.add (juce::String (q / 4.0, 2));
        for (int h = 11; h <= 20; ++h) // 5.50 to 10.00 in halves
            l.add (juce::String (h / 2.0, 2));
        for (int i = 11; i <= 16; ++i)
            l.add (juce::String (i) + ".00");
        return l;
    }();
    return list;
}

/** The entry at the value's integer part; values outside the list read its nearest end. */
juce::String entryAt (const juce::StringArray& list, double value)
{
    if (std::isnan (value) || value < 0.0)
        return list[0];
    if (value >= (double) (list.size() - 1))
        return list[list.size() - 1];
    return list[(int) value];
}
} // namespace

juce::String ratioValueToText (double value) { return entryAt (shortRatios(), value); }

juce::String ratioAValueToText (double value) { return entryAt (longRatios(), value); }

juce::String ratioOffsetToText (double value)
{
    // Kept within the offset range so the product stays in 32 bits and the text within -1.000 .. +0.999.
    const int v = std::isnan (value) ? 0 : (int) juce::jlimit (0.0, 32767.0, value);
    const int t = (v * 2000) >> 15;
    if (t <= 0)
        return "-1.000";
    const int d = t - 1000;
    if (d == 0)
        return "0.000";
    char text[16];
    std::snprintf (text, sizeof (text), "%s%03d", d > 0 ? "+0." : "-0.", std::abs (d));
    return text;
}

} // namespace Faltrum
