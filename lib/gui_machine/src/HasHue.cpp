#include "gui_machine/HasHue.h"

juce::String fixedPointToText (int v)
{
    if (v == 0)
        return "0.00";

    // Widen before negating so INT_MIN has a magnitude too.
    const long long m = v < 0 ? -(long long) v : (long long) v;
    const long long whole = m / 256;
    long long hundredths = ((m % 256) * 100) / 256;
    if (m < 8 && hundredths < 1)
        hundredths = 1;

    return juce::String (v < 0 ? "-" : "") + juce::String (whole) + "." + juce::String (hundredths).paddedLeft ('0', 2);
}
