/*
 * Checks the chorus graph by recording what it paints and reading back shapes, colours and pixels.
 * Each test gets a fresh 100 x 50 graph from the fixture, varies one input and records again,
 * because a recording shows only the state at the time it was made. The two outlines are told from
 * the background by their colour.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "GraphTestSupport.h"
#include "gui_shared/graphs/ChorusGraph.h"

using namespace graphtest;

namespace
{
struct Chorus : ::testing::Test
{
    Chorus() { graph.setBounds (0, 0, 100, 50); }

    /** The two outlines, left one first. */
    std::vector<RenderHarness::DrawOp> outlines()
    {
        // The outlines are picked by the bright shade of the graph's present hue, so they are
        // still found after setHue.
        const auto rec = RenderHarness::recordComponent (graph);
        return pathsOf (rec, houseLookAndFeel().getHueShades (graph.hue).bright);
    }
    ChorusGraph graph;
};
} // namespace

// cx = (100 - 24) / 2 = 38, y = (50 - 34) / 2 = 8, the two ellipses at cx -+ width / 127 * 11.
TEST_F (Chorus, EllipsesMoveApartWithTheWidth)
{
    const std::pair<double, float> cases[] = { { 0.0, 0.0f }, { 63.5, 5.5f }, { 127.0, 11.0f } };
    for (const auto& [width, d] : cases)
    {
        SCOPED_TRACE (width);
        graph.setValue (width);
        const auto e = outlines();
        ASSERT_EQ (e.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
        {
            // Both ellipses move, so the gap is twice the shift: width 127 puts their left edges
            // at 27 and 49, 22 pixels apart.
            const float left = 38.0f + (i == 0 ? -d : d);
            // A 2-pixel outline reaches one pixel beyond the 24 x 34 rectangle on each side.
            EXPECT_NEAR (e[i].bounds.getX(), left - 1.0f, 0.1f);
            EXPECT_NEAR (e[i].bounds.getY(), 7.0f, 0.1f);
            EXPECT_NEAR (e[i].bounds.getWidth(), 26.0f, 0.1f);
            EXPECT_NEAR (e[i].bounds.getHeight(), 36.0f, 0.1f);
        }
        EXPECT_NEAR (e[1].bounds.getCentreX() - e[0].bounds.getCentreX(), 2.0f * d, 0.01f);
    }
}

TEST_F (Chorus, OddSizesPlaceTheEllipsesInWholePixels)
{
    graph.setBounds (0, 0, 61, 41); // cx = 37 / 2 = 18, y = 7 / 2 = 3
    const auto e = outlines();
    ASSERT_EQ (e.size(), 2u);
    EXPECT_NEAR (e[0].bounds.getX(), 17.0f, 0.1f);
    EXPECT_NEAR (e[0].bounds.getY(), 2.0f, 0.1f);
}

TEST_F (Chorus, FillsWithTheDarkestShadeOfItsHue)
{
    for (int hue : { 9, 12, 40 })
    {
        SCOPED_TRACE (hue);
        graph.setHue (hue);
        const auto rec = RenderHarness::recordComponent (graph);
        const auto& shades = houseLookAndFeel().getHueShades (hue);
        EXPECT_EQ (rec.pixel (2, 2), shades.darkest);
        EXPECT_EQ (rec.pixel (50, 25), shades.darkest); // between the coinciding outlines
        EXPECT_EQ (pathsOf (rec, shades.bright).size(), 2u);
    }
    EXPECT_TRUE (graph.isOpaque());
}

TEST_F (Chorus, ValuesOutsideTheRangeAreClampedAndNonNumbersIgnored)
{
    // The cases run in order on one graph. The last two expect 0 because -3 left it there:
    // infinity is ignored, not clamped to 127.
    const std::pair<double, double> cases[] = {
        { 64.0, 64.0 }, { 500.0, 127.0 }, { -3.0, 0.0 }, { std::numeric_limits<double>::infinity(), 0.0 }, { std::nan (""), 0.0 }
    };
    for (const auto& [in, shown] : cases)
    {
        graph.setValue (in);
        EXPECT_EQ (graph.getValue(), shown) << in;
    }
    for (const auto& op : RenderHarness::recordComponent (graph).ops)
        EXPECT_TRUE (std::isfinite (op.bounds.getX()));
}
