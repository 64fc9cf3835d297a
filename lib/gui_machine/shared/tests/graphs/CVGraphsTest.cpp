#include <gtest/gtest.h>

#include <limits>

#include "GraphTestSupport.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_shared/graphs/CVGraphs.h"

namespace
{
using Kind = RenderHarness::DrawOp::Kind;

std::vector<juce::Point<float>> pointsOf (const juce::Path& p)
{
    std::vector<juce::Point<float>> out;
    for (juce::Path::Iterator it (p); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            out.push_back ({ it.x1, it.y1 });
    return out;
}

/** Glyphs drawn, in order. */
std::vector<RenderHarness::DrawOp> glyphs (const RenderHarness::Recording& r) { return r.opsOfKind (Kind::glyph); }

/** Top of the first glyph drawn whose left edge lies in [xFrom, xTo). */
float firstGlyphTopIn (const RenderHarness::Recording& r, float xFrom, float xTo)
{
    for (const auto& op : glyphs (r))
        if (op.bounds.getX() >= xFrom && op.bounds.getX() < xTo)
            return op.bounds.getY();
    return std::numeric_limits<float>::quiet_NaN();
}

const HueShades& shadesOf (int hue) { return houseLookAndFeel().getHueShades (hue); }
} // namespace

// The zero line, the span and voltageToY of the two models, at sizes down to none.
TEST (CVGraphs, AreaZeroLineAndVoltageMapping)
{
    CVGraphVOct line;
    CVGraphTrig pulse;
    struct Case
    {
        CVGraphBase* graph;
        int w, h;
        float zero, span, y5, yMinus10;
    } const cases[] = {
        { &line, 100, 100, 34.0f, 34.0f, 17.0f, 68.0f },
        { &line, 200, 132, 50.0f, 50.0f, 25.0f, 100.0f },
        { &pulse, 100, 100, 54.944f, 54.944f, 27.472f, 109.888f },
        { &line, 100, 32, 0.0f, 0.0f, 0.0f, 0.0f },
        { &pulse, 20, 10, 0.0f, 0.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        c.graph->setSize (c.w, c.h);
        EXPECT_FLOAT_EQ (c.graph->getAreaWidth(), (float) juce::jmax (0, c.w - 32));
        EXPECT_FLOAT_EQ (c.graph->getZeroLineY(), c.zero);
        EXPECT_FLOAT_EQ (c.graph->getVoltageSpan(), c.span);
        EXPECT_FLOAT_EQ (c.graph->voltageToY (5.0), c.y5);
        EXPECT_FLOAT_EQ (c.graph->voltageToY (-10.0), c.yMinus10);
        EXPECT_FLOAT_EQ (c.graph->voltageToY (10.0), c.zero - c.span);
    }
    // A changed maximum rescales; a zero maximum or a non-finite voltage lands on the zero line.
    line.setSize (100, 100);
    line.maximumVoltage = 5.0;
    EXPECT_FLOAT_EQ (line.voltageToY (5.0), 0.0f);
    line.maximumVoltage = 0.0;
    EXPECT_FLOAT_EQ (line.voltageToY (5.0), 34.0f);
    line.maximumVoltage = 10.0;
    EXPECT_FLOAT_EQ (line.voltageToY (std::numeric_limits<double>::quiet_NaN()), 34.0f);
}

TEST (CVGraphs, PulseOutline)
{
    CVGraphTrig g;
    g.setSize (100, 100); // Wa 68, zero line 54.944 + 16, 5 V at 27.472 + 16
    const float zero = 70.944f, five = 43.472f;
    struct Case
    {
        double length;
        bool polarity;
        float x1, rest, pulse;
    } const cases[] = {
        { 0.0, false, 21.0f, zero, five },   // zero-width pulse at 21
        { 127.0, false, 84.0f, zero, five }, // full length ends at 21 + (Wa - 5)
        { 63.5, false, 52.5f, zero, five },  //
        { 127.0, true, 84.0f, five, zero },  // inverted: rests at the level, dips to 0 V
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        SCOPED_TRACE (c.polarity);
        const auto pts = pointsOf (g.createPulsePath (c.length, 5.0, c.polarity));
        const std::vector<juce::Point<float>> expected {
            { 16.0f, c.rest }, { 21.0f, c.rest }, { 21.0f, c.pulse }, { c.x1, c.pulse }, { c.x1, c.rest }
        };
        ASSERT_EQ (pts.size(), expected.size());
        for (size_t i = 0; i < pts.size(); ++i)
        {
            EXPECT_NEAR (pts[i].x, expected[i].x, 1.0e-4f) << i;
            EXPECT_NEAR (pts[i].y, expected[i].y, 1.0e-4f) << i;
        }
    }
}

// Background in shade 3, the axes in shade 1 at alpha 0x66, the curve in shade 0; each curve where
// its model puts it. Under another look-and-feel nothing at all is drawn.
TEST (CVGraphs, PaintsInItsHueAndNothingUnderAnotherLook)
{
    CVGraphGrounded grounded;
    CVGraphVOct pitch;
    pitch.voltage2 = 10.0;
    CVGraphValueLinear value;
    value.lowVoltage = -10.0;
    value.highVoltage = -10.0;
    CVGraphTrig trig;
    trig.level = 5.0;
    trig.length = 127;
    CVGraphGate gate;
    gate.level = 5.0;
    CVGraphClock clock;
    clock.level = 5.0;
    clock.polarity = true;
    struct Case
    {
        CVGraphBase* graph;
        juce::Rectangle<float> curve; // expected curve bounds, within a pixel
    } const cases[] = {
        { &grounded, { 16.0f, 50.0f, 68.0f, 0.0f } },  { &pitch, { 16.0f, 16.0f, 68.0f, 34.0f } },
        { &value, { 16.0f, 84.0f, 68.0f, 0.0f } },     { &trig, { 16.0f, 43.472f, 84.0f, 27.472f } },
        { &gate, { 16.0f, 43.472f, 84.0f, 27.472f } }, { &clock, { 16.0f, 43.472f, 84.0f, 27.472f } },
    };
    juce::LookAndFeel_V4 other;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.curve.toString());
        auto& g = *c.graph;
        g.setHue (13);
        g.setSize (100, 100);
        EXPECT_TRUE (g.isOpaque());
        const auto& shades = shadesOf (13);
        const auto rec = RenderHarness::recordComponent (g);
        ASSERT_FALSE (rec.ops.empty());
        EXPECT_EQ (rec.ops.front().kind, Kind::fillRect);
        EXPECT_EQ (rec.ops.front().colour, shades.darkest);
        EXPECT_EQ (rec.ops.front().bounds, juce::Rectangle<float> (0, 0, 100, 100));

        const auto axes = graphtest::pathsOf (rec, shades.medium.withAlpha ((juce::uint8) 0x66));
        ASSERT_EQ (axes.size(), 2u); // stroked, then filled
        EXPECT_NEAR (axes[1].path.getBounds().getX(), 12.0f, 0.01f);
        EXPECT_NEAR (axes[1].path.getBounds().getY(), 16.0f, 0.01f);
        EXPECT_NEAR (axes[1].path.getBounds().getRight(), 84.0f, 0.01f);
        EXPECT_NEAR (axes[1].path.getBounds().getBottom(), 84.0f, 0.01f);

        const auto curves = graphtest::pathsOf (rec, shades.bright);
        ASSERT_FALSE (curves.empty());
        const auto b = curves.front().bounds;
        EXPECT_NEAR (b.getX(), c.curve.getX(), 1.0f);
        EXPECT_NEAR (b.getRight(), c.curve.getRight(), 1.0f);
        EXPECT_NEAR (b.getY(), c.curve.getY(), 1.0f);
        EXPECT_NEAR (b.getBottom(), c.curve.getBottom(), 1.0f);

        g.setLookAndFeel (&other);
        EXPECT_TRUE (RenderHarness::recordComponent (g).ops.empty());
        g.setLookAndFeel (nullptr);
    }
}

TEST (CVGraphs, VoltageTexts)
{
    struct Case
    {
        double v;
        const char* unit;
        const char* text;
    } const cases[] = {
        { 5.0, "V", "5 V" },         { 0.0, "V", "0 V" },       { -0.25, "V", "-0.25 V" }, { 1.23456789, "V", "1.23457 V" },
        { 32.767, "V", "32.767 V" }, { 1.0e7, "V", "1e+07 V" }, { 1.5, "mA", "1.5 mA" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CVGraphBase::voltageText (c.v, c.unit), juce::String (c.text));
}

// The label of the lower end of a rising or falling line moves 17 down; a flat line moves neither.
TEST (CVGraphs, RampLabelsStepAsideOfTheLine)
{
    CVGraphVOct g;
    g.setSize (200, 100);
    auto leftTop = [&] (double u1, double u2)
    {
        g.voltage1 = u1;
        g.voltage2 = u2;
        return firstGlyphTopIn (RenderHarness::recordComponent (g), 20.0f, 40.0f);
    };
    auto rightTop = [&] (double u1, double u2)
    {
        g.voltage1 = u1;
        g.voltage2 = u2;
        return firstGlyphTopIn (RenderHarness::recordComponent (g), 155.0f, 200.0f);
    };
    // u1 = 0 in both: rising line (u2 = 1) puts its label 17 lower than a flat one (u2 = 0).
    EXPECT_NEAR (leftTop (0.0, 1.0) - leftTop (0.0, 0.0), 17.0f, 0.01f);
    EXPECT_NEAR (rightTop (1.0, 0.0) - rightTop (0.0, 0.0), 17.0f, 0.01f);
    EXPECT_NEAR (rightTop (0.0, 1.0) - rightTop (0.0, 0.0), -3.0f, 0.01f); // the upper end: 1 V at 30.6, rounded

    CVGraphValueLinear v;
    v.setSize (200, 100);
    v.lowVoltage = v.highVoltage = 5.0;
    v.unit = "mA";
    v.leftCaption = "Min";
    v.rightCaption = "Max";
    const auto flat = RenderHarness::recordComponent (v);
    const float left = firstGlyphTopIn (flat, 20.0f, 30.0f), right = firstGlyphTopIn (flat, 155.0f, 170.0f);
    EXPECT_NEAR (left, right, 0.01f);
    EXPECT_LT (left, 50.0f); // 5 V at area y 17, above the captions' band
    const auto all = glyphs (flat);
    ASSERT_FALSE (all.empty());
    EXPECT_GT (all.back().bounds.getY(), 82.0f); // the captions sit in the bottom band
    v.showLabels = false;
    EXPECT_TRUE (glyphs (RenderHarness::recordComponent (v)).empty());
}

// "Length: " stands at m = length / 127 x (width - 50), held in 20 .. width - 80; the trigger rounds
// its float m, the clock truncates its double one.
TEST (CVGraphs, LengthTextPlacement)
{
    CVGraphTrig trig;
    CVGraphClock clock;
    auto lengthX = [] (CVGraphBase& g, int width, int length, bool isClock)
    {
        g.setSize (width, 120);
        if (isClock)
            dynamic_cast<CVGraphClock&> (g).length = length;
        else
            dynamic_cast<CVGraphTrig&> (g).length = length;
        const auto rec = RenderHarness::recordComponent (g);
        for (const auto& op : glyphs (rec))
            if (op.bounds.getY() > 90.0f - 1.0f)
                return op.bounds.getX();
        return -1.0f;
    };
    const float base = lengthX (trig, 300, 0, false) - 20.0f;            // the glyph's own left bearing
    EXPECT_NEAR (lengthX (trig, 300, 100, false) - base, 197.0f, 0.01f); // m = 196.85
    EXPECT_NEAR (lengthX (clock, 300, 100, true) - base, 196.0f, 0.01f);
    EXPECT_NEAR (lengthX (trig, 300, 127, false) - base, 220.0f, 0.01f); // m 250 > width - 80
    EXPECT_NEAR (lengthX (clock, 300, 5, true) - base, 20.0f, 0.01f);
}

// Whatever the instrument sends draws finite shapes inside the component, at any size.
TEST (CVGraphs, HostileValuesDrawFiniteShapes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double volts[] = { 0.0, -32.768, 32.767, 1.0e300, -inf, inf, nan };
    const int lengths[] = { 0, -1, 128, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() };
    CVGraphVOct pitch;
    CVGraphValueLinear value;
    CVGraphTrig trig;
    CVGraphGate gate;
    CVGraphClock clock;
    for (auto size : { juce::Point<int> (100, 100), juce::Point<int> (0, 0), juce::Point<int> (33, 2) })
        for (double v : volts)
            for (int length : lengths)
            {
                pitch.voltage1 = value.lowVoltage = v;
                pitch.voltage2 = value.highVoltage = -v;
                trig.level = gate.level = clock.level = v;
                trig.length = clock.length = length;
                trig.polarity = clock.polarity = length < 0;
                for (CVGraphBase* g : std::initializer_list<CVGraphBase*> { &pitch, &value, &trig, &gate, &clock })
                {
                    g->setSize (size.x, size.y);
                    for (const auto& op : RenderHarness::recordComponent (*g).ops)
                    {
                        ASSERT_TRUE (std::isfinite (op.bounds.getX()) && std::isfinite (op.bounds.getBottom()));
                        if (op.kind == Kind::fillPath)
                        {
                            ASSERT_TRUE (graphtest::isFinite (op.path));
                        }
                    }
                }
            }
}
