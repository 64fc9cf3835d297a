#include "gui_vessik/MultiplierKnob.h"

#include <cmath>

namespace Vessik
{
namespace
{
constexpr int factorsPerMode = 12;

/** A pair of round brackets around the 16 x 16 icon box, open in the middle for the mark. */
void addBrackets (juce::Path& p)
{
    p.startNewSubPath (4.0f, 1.0f);
    p.quadraticTo (0.0f, 8.0f, 4.0f, 15.0f);
    p.startNewSubPath (12.0f, 1.0f);
    p.quadraticTo (16.0f, 8.0f, 12.0f, 15.0f);
}

juce::Path strokedIcon (const juce::Path& outline)
{
    juce::Path icon;
    juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (icon, outline);
    return icon;
}

const juce::Path& syncedIcon() // "(x)"
{
    static const juce::Path icon = []
    {
        juce::Path p;
        addBrackets (p);
        p.startNewSubPath (5.5f, 5.5f);
        p.lineTo (10.5f, 10.5f);
        p.startNewSubPath (10.5f, 5.5f);
        p.lineTo (5.5f, 10.5f);
        return strokedIcon (p);
    }();
    return icon;
}

const juce::Path& freeIcon() // "(.)"
{
    static const juce::Path icon = []
    {
        juce::Path p;
        addBrackets (p);
        auto stroked = strokedIcon (p);
        stroked.addEllipse (6.5f, 6.5f, 3.0f, 3.0f);
        return stroked;
    }();
    return icon;
}

const juce::Path& thirdIcon() // "(:)"
{
    static const juce::Path icon = []
    {
        juce::Path p;
        addBrackets (p);
        auto stroked = strokedIcon (p);
        stroked.addEllipse (6.75f, 3.5f, 2.5f, 2.5f);
        stroked.addEllipse (6.75f, 10.0f, 2.5f, 2.5f);
        return stroked;
    }();
    return icon;
}
} // namespace

juce::String multiplierText (double x)
{
    const int n = ((static_cast<int> (std::trunc (x)) % factorsPerMode) + factorsPerMode) % factorsPerMode;
    if (n < 10)
        return juce::String (1 << n);
    return n == 10 ? "1k" : "2k";
}

juce::Path syncModeIcon (double x)
{
    const double t = std::trunc (x);
    if (t < 0.0)
        return {};
    switch (static_cast<int> (t) / factorsPerMode)
    {
        case 0: return syncedIcon();
        case 1: return freeIcon();
        case 2: return thirdIcon();
        default: return {};
    }
}

std::unique_ptr<ListKnob> makeMultiplierKnob (juce::String name, int maximum)
{
    return std::make_unique<ListKnob> (std::move (name), maximum, multiplierText, syncModeIcon);
}
} // namespace Vessik
