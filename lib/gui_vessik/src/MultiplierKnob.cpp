/*
 * Creates a list knob whose position encodes two settings at once, a multiplier and a sync mode,
 * as mode * 12 + multiplier step. multiplierText shows the remainder as a number, and syncModeIcon
 * turns the quotient into an icon. The icon outlines are built on first use and kept for later
 * calls.
 */
#include "gui_vessik/MultiplierKnob.h"

#include <cmath>

namespace Vessik
{
namespace
{
constexpr int factorsPerMode = 12;

// The three sync-mode icons are closed outlines in one coordinate space, filled with the non-zero rule.

const juce::Path& syncedIcon() // a cross: synced to the tempo
{
    static const juce::Path icon = []
    {
        static const float corners[][2] = { { 145.4f, 327.9f }, { 128.4f, 345.2f }, { 84.1f, 300.9f },  { 39.8f, 345.2f },
                                            { 22.8f, 328.2f },  { 67.1f, 284.2f },  { 23.1f, 239.9f },  { 40.1f, 222.6f },
                                            { 84.4f, 266.9f },  { 128.4f, 222.9f }, { 145.1f, 239.9f }, { 101.4f, 283.9f } };
        juce::Path p;
        p.startNewSubPath (corners[0][0], corners[0][1]);
        for (const auto& c : corners)
            p.lineTo (c[0], c[1]);
        p.closeSubPath();
        return p;
    }();
    return icon;
}

const juce::Path& freeIcon() // a dot: running free
{
    static const juce::Path icon = []
    {
        constexpr float cx = 50.3f, cy = 284.9f, r = 35.8f;
        // The tangents at the ends of a 45 degree arc meet at r / cos(22.5 degrees), here about
        // 38.7. Using that point as the control makes the eight quadratic curves join smoothly
        // into a near circle.
        const float control = r / std::cos (juce::MathConstants<float>::pi / 8.0f);
        const auto at = [] (float radius, float angle)
        { return juce::Point<float> (cx + radius * std::cos (angle), cy + radius * std::sin (angle)); };
        juce::Path p;
        p.startNewSubPath (at (r, 0.0f));
        for (int k = 0; k < 8; ++k)
        {
            const float a = juce::MathConstants<float>::pi / 4.0f;
            p.quadraticTo (at (control, a * ((float) k + 0.5f)), at (r, a * (float) (k + 1)));
        }
        p.closeSubPath();
        return p;
    }();
    return icon;
}

const juce::Path& thirdIcon() // a fork: synced to an oscillator
{
    static const juce::Path icon = []
    {
        constexpr float outerLeft = 29.7f, outerRight = 148.1f, arm = 23.6f, armTop = 198.7f, armBottom = 304.0f;
        constexpr float stemLeft = 76.9f, stemRight = 100.5f, stemEnd = 385.6f;
        // The U is centred at x = 88.9 with an outer radius of 59.2 and an inner one of 35.6.
        constexpr float cx = (outerLeft + outerRight) / 2.0f, outer = (outerRight - outerLeft) / 2.0f, inner = outer - arm;
        constexpr float cap = arm / 2.0f, stemCap = (stemRight - stemLeft) / 2.0f, pi = juce::MathConstants<float>::pi;
        // Angles count clockwise from twelve o'clock; where the stem's edges meet the U's outer edge.
        const float stemRightAngle = pi - std::asin ((stemRight - cx) / outer);
        // The angles are about 168.7 and 191.7 degrees. They are not symmetric because the stem's
        // edges lie 11.6 and 12.0 from the centre.
        const float stemLeftAngle = pi + std::asin ((cx - stemLeft) / outer);
        juce::Path p;
        p.startNewSubPath (outerLeft, armTop + cap);
        p.addCentredArc (outerLeft + cap, armTop + cap, cap, cap, 0.0f, -pi / 2.0f, pi / 2.0f);
        p.lineTo (outerLeft + arm, armBottom);
        // Angles fall from 270 to 90 degrees, so the inner edge is traced left to right through
        // the bottom. The outer edge returns right to left in two arcs, with the stem between
        // them.
        p.addCentredArc (cx, armBottom, inner, inner, 0.0f, 1.5f * pi, pi / 2.0f);
        p.lineTo (outerRight - arm, armTop + cap);
        p.addCentredArc (outerRight - cap, armTop + cap, cap, cap, 0.0f, -pi / 2.0f, pi / 2.0f);
        p.lineTo (outerRight, armBottom);
        p.addCentredArc (cx, armBottom, outer, outer, 0.0f, pi / 2.0f, stemRightAngle);
        p.lineTo (stemRight, stemEnd - stemCap);
        p.addCentredArc (stemLeft + stemCap, stemEnd - stemCap, stemCap, stemCap, 0.0f, pi / 2.0f, 1.5f * pi);
        // The height at which the stem's left edge meets the outer arc, about 362, so the next arc
        // continues without a step.
        p.lineTo (stemLeft, armBottom + outer * std::cos (pi - stemLeftAngle));
        p.addCentredArc (cx, armBottom, outer, outer, 0.0f, stemLeftAngle, 1.5f * pi);
        p.closeSubPath();
        return p;
    }();
    return icon;
}
} // namespace

juce::String multiplierText (double x)
{
    // Adding the divisor and taking the remainder again keeps n within 0 to 11 for negative
    // positions too: -1 becomes 11. Position 15 gives 3, shown as 8.
    const int n = ((static_cast<int> (std::trunc (x)) % factorsPerMode) + factorsPerMode) % factorsPerMode;
    if (n < 10)
        return juce::String (1 << n);
    return n == 10 ? "1k" : "2k";
}

juce::Path syncModeIcon (double x)
{
    const double t = std::trunc (x);
    // Tested before the division, which rounds towards zero: -5 / 12 is 0 and would pick the first
    // icon.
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

// Position 35 is the last one with an icon, as 35 / 12 is 2; from 36 on the icon is an empty path.
std::unique_ptr<ListKnob> makeMultiplierKnob (juce::String name, int maximum)
{
    return std::make_unique<ListKnob> (std::move (name), maximum, multiplierText, syncModeIcon);
}
} // namespace Vessik
