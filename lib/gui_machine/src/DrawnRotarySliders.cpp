/*
 * Draws three rotary sliders directly in their paint methods, taking only colours from the
 * look-and-feel; without LookAndFeelZandorix they paint just the background. The shared base sets
 * the range, converts text and keeps a highlight level, which setValueWithHighlight raises,
 * decayHighlight lowers and mainColour turns into a tint. Each paint turns the value into a
 * fraction and adds modulationOffsetA and modulationOffsetB to it for a second, modulated shape.
 */
#include "gui_machine/DrawnRotarySliders.h"

#include <cmath>

#include "gui_machine/LookAndFeelZandorix.h"

namespace
{
const juce::Colour lightGrey (0xfff0f0f0);
const juce::Colour background (0xff1e1e1e);

juce::Colour greyOf (juce::Colour c) { return c.withSaturation (0.0f); }

float clamp01 (float v) { return juce::jlimit (0.0f, 1.0f, v); }

// The reference permutation of improved gradient noise.
constexpr int referencePermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142, 8,   99,  37,  240,
    21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,
    237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111,
    229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,
    209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217,
    226, 250, 124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,
    223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,
    108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241,
    81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,
    150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180
};

// Eases t so that the slope is zero at 0 and 1, which hides the seams between noise cells; fade
// (0.5) stays 0.5.
double fade (double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
double lerp (double t, double a, double b) { return a + t * (b - a); }
double grad (int hash, double x, double y, double z)
{
    // The low four bits choose which two coordinates are added and with what signs: hash 0 gives x
    // + y, hash 3 gives -x - y.
    const int h = hash & 15;
    const double u = h < 8 ? x : y;
    const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}
} // namespace

//==============================================================================
void DrawnRotarySlider::setUpRotary (double interval)
{
    setSliderStyle (RotaryVerticalDrag);
    setTextBoxStyle (TextBoxBelow, false, getTextBoxWidth(), getTextBoxHeight());
    setRange (0.0, 127.0, interval);
    setScrollWheelEnabled (false);
    // Holds because each paint method fills the whole area first; a paint that leaves gaps would
    // show stale pixels.
    setOpaque (true);
    setColour (textBoxOutlineColourId, juce::Colours::transparentBlack);
}

juce::String DrawnRotarySlider::getTextFromValue (double value)
{
    // Truncates rather than rounds, so 63.9 is shown as 63.
    const int whole = (int) value;
    return fixedPointText ? fixedPointToText (whole) : juce::String (whole);
}

double DrawnRotarySlider::getValueFromText (const juce::String& text)
{
    const double v = text.getDoubleValue();
    // A maximum above 127 marks a range in 256ths of a unit: typing 1.5 gives 384, and a fraction
    // of a step is rounded up. Text without a number reads as 0.
    return getMaximum() > 127.0 ? std::ceil (v * 256.0) : v;
}

void DrawnRotarySlider::decayHighlight (float step)
{
    // A negative step restarts the highlight at full strength; other steps lower it. From 1.0 in
    // steps of 0.25 it reaches -0.25 and then the calls return without repainting, so idle sliders
    // cost nothing.
    if (step < 0.0f)
        highlight = 1.0f;
    else if (highlight >= 0.0f)
        highlight -= step;
    else
        return;
    repaint();
}

void DrawnRotarySlider::setValueWithHighlight (double value, juce::NotificationType notification)
{
    const double v = juce::jlimit (getMinimum(), getMaximum(), value);
    // Compare before setValue, since afterwards the old value is gone.
    if (v != getValue())
        highlight = 1.0f;
    juce::Component::SafePointer<DrawnRotarySlider> alive (this);
    setValue (v, notification);
    if (alive != nullptr) // a listener may delete the slider
        repaint();
}

juce::Colour DrawnRotarySlider::mainColour()
{
    juce::Colour base = lightGrey;
    // While the mouse button is down the base stays light grey; otherwise it is the hue's bright
    // shade. A highlight of 0.25 moves that a quarter of the way to light grey.
    if (!isMouseButtonDown())
        if (auto* lf = LookAndFeelZandorix::from (*this))
            base = lf->getHueShades (hue).bright;
    return highlight <= 0.0f ? base : base.interpolatedWith (lightGrey, juce::jmin (1.0f, highlight));
}

//==============================================================================
CircleSlider::CircleSlider() { setUpRotary (1.0); }

void CircleSlider::paint (juce::Graphics& g)
{
    g.fillAll (background);
    // Two pixels are kept free on each side, and the text box is taken off the height. The limits
    // at 0 keep tiny sizes from giving negative diameters.
    const float areaW = (float) juce::jmax (0, getWidth() - 4);
    const float areaH = (float) juce::jmax (0, juce::jmax (0, getHeight() - getTextBoxHeight()) - 4);
    const float D = juce::jmin (areaW, areaH);
    const float r = D / 2.0f;

    // The fill is measured against the maximum only (as the drawing always has been), 25 ahead of the value.
    const double maximum = getMaximum();
    // With a range of 0 to 127, value 0 gives 25 / 127, about 0.2, and the fill is complete from
    // 102 upwards.
    const float f = maximum != 0.0 ? clamp01 ((float) ((getValue() + 25.0 - getMinimum()) / maximum)) : 1.0f;
    if (LookAndFeelZandorix::from (*this) == nullptr)
        return;

    const auto main = mainColour();
    g.setColour (main);
    const auto rings = [&g] (float n, float cx, float cy, float radius)
    {
        if (n <= 0.0f)
            return;
        // The outermost ring keeps the full radius and the others step inwards. For n = 3.5 and
        // radius 35 the spacing is 10 and the rings have radii 35, 25, 15 and 5. The test above
        // avoids dividing by zero.
        const float spacing = radius / n;
        for (float k = n; k >= 0.0f; k -= 1.0f)
        {
            const float rk = k * spacing;
            g.drawEllipse (cx - rk, cy - rk, juce::jmax (0.0f, 2 * rk), juce::jmax (0.0f, 2 * rk), 2.0f);
        }
    };
    rings (5.0f * f, areaW / 2.0f + 2.0f, areaH / 2.0f + 2.0f, r);

    // Offsets that cancel out count as no modulation. Otherwise a translucent grey set of rings is
    // drawn over the first for the modulated value.
    if (modulationOffsetA + modulationOffsetB != 0.0f)
    {
        const float t = clamp01 (f + modulationOffsetA + modulationOffsetB);
        g.setColour (greyOf (main).withAlpha ((juce::uint8) 0x57));
        rings (5.0f * t, (areaW - 1.0f) / 2.0f + 2.0f, (areaH - 1.0f) / 2.0f + 2.0f, r);
    }

    g.setColour (main);
    // The rim has a fixed size whatever the value. The halves cancel, leaving (areaW - D) / 2 + 2
    // as its left edge: 12 for a width of 60 and a diameter of 40.
    g.drawEllipse ((areaW - 1.0f) / 2.0f + 2.0f + (1.0f - D) / 2.0f, (areaH - 1.0f) / 2.0f + 2.0f + (1.0f - D) / 2.0f, D, D, 2.0f);
}

//==============================================================================
CubeSlider::CubeSlider() { setUpRotary (1.0); }

void CubeSlider::paint (juce::Graphics& g)
{
    g.fillAll (background);
    if (LookAndFeelZandorix::from (*this) == nullptr)
        return;
    const auto M = mainColour();

    // Every cube coordinate below is a multiple of s. With 100 pixels of room s is 70.7, and the
    // lowest corner, at 1.4 * s, lands near 99.
    const float s = (float) juce::jmin (juce::jmax (0, getHeight() - getTextBoxHeight()), getWidth()) * 0.707f;
    juce::Graphics::ScopedSaveState save (g);
    g.addTransform (juce::AffineTransform::translation ((float) getWidth() * 0.15f + 2.0f, 0.0f));

    g.setColour (M);
    juce::Path squares;
    squares.startNewSubPath (0.42f * s, 0.08f * s);
    squares.lineTo (1.42f * s, 0.08f * s);
    squares.lineTo (1.42f * s, 1.08f * s);
    squares.lineTo (0.42f * s, 1.08f * s);
    squares.closeSubPath();
    squares.startNewSubPath (0.02f * s, 0.4f * s);
    squares.lineTo (1.02f * s, 0.4f * s);
    squares.lineTo (1.02f * s, 1.4f * s);
    squares.lineTo (0.02f * s, 1.4f * s);
    squares.closeSubPath();
    g.strokePath (squares, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));

    // Joins each corner of the back square to the matching corner of the front one, completing the
    // wire cube.
    juce::Path edges;
    edges.startNewSubPath (0.42f * s, 1.08f * s);
    edges.lineTo (0.02f * s, 1.4f * s);
    edges.startNewSubPath (0.42f * s - 0.25f, 0.08f * s);
    edges.lineTo (0.02f * s - 0.25f, 0.4f * s);
    edges.startNewSubPath (1.42f * s, 0.08f * s);
    edges.lineTo (1.02f * s, 0.4f * s);
    edges.startNewSubPath (1.42f * s + 0.127191f, 1.08f * s);
    edges.lineTo (1.02f * s + 0.577541f, 1.4f * s);
    g.strokePath (edges, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // Draws a block of height k standing on the cube's floor: the top is the floor shape moved up
    // by k, and the right and front walls reach from there down to the floor. At k = s it fills
    // the cube.
    const auto faces = [&g, s] (float k, juce::Colour c, juce::uint8 topAlpha, juce::uint8 rightAlpha, juce::uint8 frontAlpha)
    {
        juce::Path top, right, front;
        top.addQuadrilateral (1.42f * s, 1.08f * s - k, 0.42f * s, 1.08f * s - k, 0.02f * s, 1.4f * s - k, 1.02f * s, 1.4f * s - k);
        right.addQuadrilateral (1.42f * s, 1.08f * s, 1.42f * s, 1.08f * s - k, 1.02f * s, 1.4f * s - k, 1.02f * s, 1.4f * s);
        front.addQuadrilateral (0.02f * s, 1.4f * s - k, 1.02f * s, 1.4f * s - k, 1.02f * s, 1.4f * s, 0.02f * s, 1.4f * s);
        g.setColour (c.withAlpha (topAlpha));
        g.fillPath (top);
        g.setColour (c.withAlpha (rightAlpha));
        g.fillPath (right);
        g.setColour (c.withAlpha (frontAlpha));
        g.fillPath (front);
    };

    float f = (float) ((getValue() - getMinimum()) / getMaximum());
    // A maximum of 0 makes the division infinite or not a number, which would spoil the paths.
    if (!std::isfinite (f))
        f = 0.0f;
    // The value's block comes first in faint grey, then the modulated one in colour over it. For f
    // = 0.5 and s = 70.7 the height is 36 pixels.
    faces (std::ceil (f * s), greyOf (M), 0x1a, 0x33, 0x66);
    const float t = clamp01 (f + modulationOffsetA + modulationOffsetB);
    faces (std::ceil (t * s), M, 0x59, 0x80, 0xa6);
    g.setColour (M);
}

//==============================================================================
OverdriveSlider::OverdriveSlider()
{
    setName ("Overdrive");
    // The table is stored twice so that noise can add a coordinate of up to 255 to an entry, plus
    // 1, without wrapping: 255 + 255 + 1 = 511 is the last index. It must be filled before the
    // loop below calls noise.
    for (int i = 0; i < 512; ++i)
        permutation[(size_t) i] = referencePermutation[i & 255];

    for (int i = 0; i < pointCount; ++i)
    {
        const double theta = juce::MathConstants<double>::twoPi * i / pointCount;
        circlePoints[(size_t) i] = { (float) std::cos (theta), (float) std::sin (theta) };
        const double n = (noise ((double) i / pointCount * 78.0, 0.6, 1.0) + 1.0) / 2.0;
        // Noise pushes the radius in or out: n = 0 gives 1.1, 0.5 gives 0.75 and 1 gives 0.4. Both
        // arrays use the same angle for index i, so blending them moves a point along its own ray.
        const double rho = 1.1 - 0.7 * n;
        shapePoints[(size_t) i] = { (float) (rho * std::cos (theta)), (float) (rho * std::sin (theta)) };
    }

    // The height of 20 must match the 20 pixels that paint takes off for the text box.
    setTextBoxStyle (TextBoxBelow, false, 60, 20);
    setSliderStyle (RotaryVerticalDrag);
    setRange (0.0, 127.0, 0.01);
    setScrollWheelEnabled (false);
    setOpaque (true);
    setColour (textBoxOutlineColourId, juce::Colours::transparentBlack);
}

double OverdriveSlider::noise (double x, double y, double z) const
{
    // Take the cell numbers before x, y and z are cut down to their fractions. The mask makes the
    // pattern repeat every 256 cells and also works for negative cells.
    const int X = (int) std::floor (x) & 255, Y = (int) std::floor (y) & 255, Z = (int) std::floor (z) & 255;
    x -= std::floor (x);
    y -= std::floor (y);
    z -= std::floor (z);
    const double u = fade (x), v = fade (y), w = fade (z);
    const auto& p = permutation;
    const int A = p[(size_t) X] + Y, AA = p[(size_t) A] + Z, AB = p[(size_t) A + 1] + Z;
    const int B = p[(size_t) X + 1] + Y, BA = p[(size_t) B] + Z, BB = p[(size_t) B + 1] + Z;
    // Blends the gradients of the cell's eight corners, first along x, then y, then z. Each corner
    // gets the position relative to itself, hence the - 1 for the far side.
    return lerp (w,
                 lerp (v, lerp (u, grad (p[(size_t) AA], x, y, z), grad (p[(size_t) BA], x - 1, y, z)),
                       lerp (u, grad (p[(size_t) AB], x, y - 1, z), grad (p[(size_t) BB], x - 1, y - 1, z))),
                 lerp (v, lerp (u, grad (p[(size_t) AA + 1], x, y, z - 1), grad (p[(size_t) BA + 1], x - 1, y, z - 1)),
                       lerp (u, grad (p[(size_t) AB + 1], x, y - 1, z - 1), grad (p[(size_t) BB + 1], x - 1, y - 1, z - 1))));
}

void OverdriveSlider::paint (juce::Graphics& g)
{
    g.fillAll (background);
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;

    const auto M = mainColour();
    const auto darkGrey = greyOf (lf->getHueShades (hue).dark);
    const auto base = isMouseButtonDown() ? darkGrey : lf->getHueShades (hue).dark;
    const auto G = highlight <= 0.0f ? base : base.interpolatedWith (darkGrey, juce::jmin (1.0f, highlight));

    const double range = getMaximum() - getMinimum();
    const float a0 = range > 0.0 ? (float) ((getValue() - getMinimum()) / range) : 0.0f;
    const float h = clamp01 (a0);
    const float m = clamp01 (h + modulationOffsetA + modulationOffsetB);

    const int W = juce::jmax (0, getWidth()), H = juce::jmax (0, getHeight());
    const int u = juce::jmin (H - 20, W);
    if (u <= 0)
        return;
    const float w = (float) u / 2.0f;
    // Amount 0 gives the circle and 1 the noisy shape. With w = 50 and a shape radius of 0.6,
    // amount 0.5 puts the point at 15 + 25 = 40.
    const auto outline = [this, w] (float amount)
    {
        juce::Path p;
        for (int i = 0; i < pointCount; ++i)
        {
            const auto pt = shapePoints[(size_t) i] * (w * amount) + circlePoints[(size_t) i] * (w * (1.0f - amount));
            if (i == 0)
                p.startNewSubPath (pt);
            else
                p.lineTo (pt);
        }
        p.closeSubPath();
        return p;
    };

    // Centres the square across the width, one pixel from the top: a 100 by 100 slider has u = 80,
    // x0 = 10 and y0 = 1.
    const int x0 = (W - u) / 2, y0 = (juce::jmin (H, u) - u) / 2 + 1;
    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::curved);
    auto pathA = outline (h);
    // The outline is built around the origin, so it must be moved into place. Scaling it to fit
    // means the value alters its form, not the space it takes up.
    pathA.applyTransform (pathA.getTransformToScaleToFit ((float) x0, (float) y0, (float) u, (float) u, true));
    g.setColour (G);
    g.strokePath (pathA, stroke);

    auto pathB = outline (m);
    // The modulated outline sits four pixels inside the value's on each side.
    const float inner = (float) juce::jmax (0, u - 8);
    pathB.applyTransform (pathB.getTransformToScaleToFit ((float) x0 + 4.0f, (float) y0 + 4.0f, inner, inner, true));
    g.setColour (M);
    g.strokePath (pathB, stroke);

    // Needle: from the centre to the end of the value's arc (clockwise, 0 pointing up).
    const float pi = juce::MathConstants<float>::pi;
    // Fractions 0, 0.5 and 1 give -0.8 pi, 0 and 0.8 pi, a sweep of 288 degrees. It uses a0, so
    // the needle shows the value without modulation.
    const float angle = juce::jmax (-0.8f * pi, a0 * 1.6f * pi - 0.8f * pi);
    const float radius = juce::jmax (0.0f, (float) u / 2.0f - 5.0f);
    const juce::Point<float> centre ((float) x0 + (float) u / 2.0f, (float) y0 + (float) u / 2.0f);
    const auto tip = centre.getPointOnCircumference (radius, angle);
    g.drawLine ({ centre, tip }, 2.0f);
}
