/*
 * Checks the linear control-voltage graphs by painting them into a recorded list of drawing
 * operations and reading the geometry back out of it. Operations are picked by kind, colour and
 * order, so the geometry checks rest on the paint order: background first, then the line before
 * the dot, which share a colour. Separate tests count repaint requests through a substitute cached
 * image, feed in extreme numbers and sizes, and compare whole pictures with stored PNGs. Each test
 * builds its own graphs, so none depends on what another has set.
 */
#include <gtest/gtest.h>

#include <limits>

#include "GraphTestSupport.h"
#include "gui_ardelon/ArdelonCVGraphs.h"

namespace
{
using Kind = RenderHarness::DrawOp::Kind;

/** Counts the repaints a component asks for: every repaint invalidates its cached image. */
struct RepaintCounter : juce::CachedComponentImage
{
    int* count;
    explicit RepaintCounter (int& c) : count (&c) {}
    void paint (juce::Graphics&) override {}
    // JUCE calls this for a whole-component repaint and the method below for a part, so one
    // request adds one. Returning false stops the request here, before it reaches a parent.
    bool invalidateAll() override { return ++*count, false; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++*count, false; }
    void releaseResources() override {}
};

const HueShades& shades (int hue) { return houseLookAndFeel().getHueShades (hue); }

/** Top of the first glyph whose left edge lies in [from, to). */
float glyphTopIn (const RenderHarness::Recording& r, float from, float to)
{
    for (const auto& op : r.opsOfKind (Kind::glyph))
        if (op.bounds.getX() >= from && op.bounds.getX() < to)
            return op.bounds.getY();
    // NaN fails every EXPECT_NEAR, so a missing glyph cannot pass as a position.
    return std::numeric_limits<float>::quiet_NaN();
}

/** The filled path of that colour drawn n-th. */
RenderHarness::DrawOp nthPath (const RenderHarness::Recording& r, juce::Colour c, size_t n)
{
    const auto all = graphtest::pathsOf (r, c);
    // Too few paths yield an empty shape at 0, 0, which fails the caller's checks instead of
    // reading past the vector.
    return n < all.size() ? all[n] : RenderHarness::DrawOp { Kind::fillPath, {}, {}, {}, {}, 0 };
}
} // namespace

// The line from (16, y(low)) to (W + 16, y(high)) with y(v) = m - v / full x m + 16, the dot at
// `position` along it; the plain form's axis at m + 16, the zero/max form's midway between the ends.
TEST (ArdelonCVGraphs, LineDotAndAxes)
{
    Ardelon::CVGraphValueLinear plain;
    Ardelon::CVGraphValueLinearZeroMax zeroMax;
    for (Ardelon::CVGraphValueLinear* g : { &plain, (Ardelon::CVGraphValueLinear*) &zeroMax })
    {
        const bool isZeroMax = g == &zeroMax;
        SCOPED_TRACE (isZeroMax ? "zero/max" : "plain");
        g->setHue (7);
        g->maximumVoltage = 5.5;
        g->setSize (232, 142); // W 200, H 110, m 55
        g->setLowValue (0.0);
        g->setHighValue (5.5);
        g->setPosition (0.25);
        const auto rec = RenderHarness::recordComponent (*g);
        ASSERT_FALSE (rec.ops.empty());
        EXPECT_EQ (rec.ops.front().colour, shades (7).darkest);

        const auto line = nthPath (rec, shades (7).bright, 0).bounds;
        EXPECT_NEAR (line.getX(), 16.0f, 0.6f);
        EXPECT_NEAR (line.getRight(), 216.0f, 0.6f);
        EXPECT_NEAR (line.getY(), 16.0f, 0.8f);      // 5.5 V: 55 - 55 + 16
        EXPECT_NEAR (line.getBottom(), 71.0f, 0.8f); // 0 V: m + 16
        const auto dot = nthPath (rec, shades (7).bright, 1).bounds;
        // A quarter of the way along, x is 16 + 200 x 0.25 = 66 and y is 71 - 13.75 = 57.25.
        EXPECT_NEAR (dot.getCentreX(), 16.0f + 50.0f, 0.01f);
        EXPECT_NEAR (dot.getCentreY(), 71.0f - 55.0f * 0.25f, 0.01f);
        EXPECT_NEAR (dot.getWidth(), 8.0f, 0.01f);

        // The filled axes: the horizontal arrow's shaft lies on its y (0.5 either side), its head 4 either side.
        const auto axes = nthPath (rec, shades (7).medium.withAlpha ((juce::uint8) 0x66), 1).path;
        // Midway between the ends is (16 + 71) / 2 = 43.5. The last check below probes the other
        // form's height, so drawing the wrong axis, or both, fails.
        const float axisY = isZeroMax ? (16.0f + 71.0f) / 2.0f : 71.0f;
        EXPECT_TRUE (axes.contains (100.0f, axisY));
        EXPECT_FALSE (axes.contains (100.0f, isZeroMax ? 71.0f : 43.5f));
    }
}

TEST (ArdelonCVGraphs, LabelsAndCaptions)
{
    Ardelon::CVGraphValueLinear g;
    g.maximumVoltage = 5.5;
    g.setSize (232, 142);
    g.setLowValue (0.0);
    g.setHighValue (5.5);
    EXPECT_EQ (g.valueText (5.5), "5.5 V");
    g.unit = "mA";
    EXPECT_EQ (g.valueText (-2.25), "-2.25 mA");
    g.unit = "V";

    auto rising = RenderHarness::recordComponent (g);
    // Both ends are now at 0 V. The low end has not moved, so any shift of its label comes from
    // the slope.
    g.setHighValue (0.0);
    auto flat = RenderHarness::recordComponent (g);
    // The low end's label drops 17 below its end for a rising line; a flat line moves neither.
    EXPECT_NEAR (glyphTopIn (rising, 20, 35) - glyphTopIn (flat, 20, 35), 17.0f, 0.01f);
    EXPECT_NEAR (glyphTopIn (flat, 20, 35), glyphTopIn (flat, 190, 210), 0.01f);

    g.setLeftCaption ("Up");
    g.setRightCaption ("Down");
    EXPECT_EQ (g.getLeftCaption(), "Up");
    const auto captioned = RenderHarness::recordComponent (g);
    EXPECT_GT (captioned.opsOfKind (Kind::glyph).size(), flat.opsOfKind (Kind::glyph).size());
    // The captions are drawn last, so the last glyph belongs to one of them.
    EXPECT_GT (captioned.opsOfKind (Kind::glyph).back().bounds.getY(), 124.0f - 1.0f); // the bottom strip

    // Turning the labels off drops the captions too, although both are still set.
    g.showLabels = false;
    EXPECT_TRUE (RenderHarness::recordComponent (g).opsOfKind (Kind::glyph).empty());

    juce::LookAndFeel_V4 other;
    g.setLookAndFeel (&other);
    EXPECT_TRUE (RenderHarness::recordComponent (g).ops.empty());
    // The other look-and-feel is declared after the graph and destroyed before it, so the graph
    // must let go of it first.
    g.setLookAndFeel (nullptr);
}

// Setters repaint only on a change; caption setters never.
TEST (ArdelonCVGraphs, SettersRepaintOnlyOnAChange)
{
    Ardelon::CVGraphValueLinear g;
    int repaints = 0;
    // JUCE drops repaints of an invisible component before its cached image hears of them.
    g.setVisible (true);
    g.setSize (100, 100);
    // The component owns the counter, which points at the local count; removing it at the end
    // deletes it before that variable goes out of scope.
    g.setCachedComponentImage (new RepaintCounter (repaints));
    auto after = [&] (auto&& change)
    {
        repaints = 0;
        change();
        return repaints;
    };
    EXPECT_EQ (after ([&] { g.setLowValue (1.0); }), 1);
    EXPECT_EQ (after ([&] { g.setLowValue (1.0); }), 0);
    EXPECT_EQ (after ([&] { g.setHighValue (2.0); }), 1);
    EXPECT_EQ (after ([&] { g.setHighValue (2.0); }), 0);
    EXPECT_EQ (after ([&] { g.setPosition (0.5); }), 1);
    EXPECT_EQ (after ([&] { g.setPosition (0.5); }), 0);
    EXPECT_EQ (after ([&] { g.setLowValue (std::numeric_limits<double>::quiet_NaN()); }), 1);
    // NaN never equals itself, so a plain comparison would see a change on each call; setting NaN
    // again must count as none.
    EXPECT_EQ (after ([&] { g.setLowValue (std::numeric_limits<double>::quiet_NaN()); }), 0);
    EXPECT_EQ (after ([&] { g.setLeftCaption ("Up"); }), 0);
    EXPECT_EQ (after ([&] { g.setRightCaption ("Down"); }), 0);
    EXPECT_EQ (g.getRightCaption(), "Down");
    g.setCachedComponentImage (nullptr);
}

// Hostile values and sizes draw finite shapes only.
TEST (ArdelonCVGraphs, HostileValuesDrawFiniteShapes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    Ardelon::CVGraphValueLinearZeroMax g;
    // Full scales of zero, below zero and NaN upset the division v / full. The 30 x 2 size is
    // smaller than the margins, leaving 30 - 32 = -2 by 2 - 32 = -30 for the plot. All 60
    // combinations are painted.
    for (double full : { 5.5, 0.0, -1.0, nan })
        for (double v : { 0.0, 1.0e300, -inf, nan, -32768.0 })
            for (auto size : { juce::Point<int> (100, 80), juce::Point<int> (0, 0), juce::Point<int> (30, 2) })
            {
                g.maximumVoltage = full;
                g.setLowValue (v);
                g.setHighValue (-v);
                g.setPosition (v);
                g.setSize (size.x, size.y);
                for (const auto& op : RenderHarness::recordComponent (g).ops)
                {
                    ASSERT_TRUE (std::isfinite (op.bounds.getX()) && std::isfinite (op.bounds.getBottom()));
                    if (op.kind == Kind::fillPath)
                    {
                        ASSERT_TRUE (graphtest::isFinite (op.path));
                    }
                }
            }
}

TEST (ArdelonCVGraphs, GraphsMatchTheirGoldens)
{
    Ardelon::CVGraphValueLinearZeroMax zeroMax;
    zeroMax.setHue (7);
    zeroMax.maximumVoltage = 5.5;
    zeroMax.setLowValue (0.0);
    zeroMax.setHighValue (5.0);
    zeroMax.setRightCaption ("Max");
    Ardelon::CVGraphValueLinear pedal;
    pedal.setHue (7);
    pedal.maximumVoltage = 4.0;
    pedal.setLowValue (-2.0);
    pedal.setHighValue (2.0);
    pedal.setPosition (0.6);
    pedal.setLeftCaption ("Up");
    pedal.setRightCaption ("Down");
    // This also hides the two captions, so the picture holds no text.
    pedal.showLabels = false;
    for (auto [graph, name] : { std::pair<juce::Component*, const char*> { &zeroMax, "ArdelonCvZeroMax" }, { &pedal, "ArdelonCvPedal" } })
    {
        const auto image = RenderHarness::snapshot (*graph, 240, 140);
        const juce::File out (TL_GUI_OUTPUT_DIR);
        out.createDirectory();
        const auto result =
            RenderHarness::compareWithGolden (image, juce::File (TL_GUI_GOLDEN_DIR).getChildFile (juce::String (name) + ".png"),
                                              out.getChildFile (juce::String (name) + "-diff.png"));
        EXPECT_TRUE (result.matches) << name << ": " << result.message;
    }
}
