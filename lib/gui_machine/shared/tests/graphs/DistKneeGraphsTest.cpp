#include <gtest/gtest.h>

#include "GraphTestSupport.h"
#include "gui_shared/graphs/DistKneeGraphs.h"

using namespace graphtest;

namespace
{
/** The stroked transfer curve as recorded: the opaque path in the curve colour. */
juce::Path distCurve (DistGraph& g)
{
    const auto rec = RenderHarness::recordComponent (g);
    const auto ops = pathsOf (rec, juce::Colour (0xfff0f0f0));
    return ops.empty() ? juce::Path() : ops.back().path;
}
} // namespace

TEST (Dist, AmountZeroIsAStraightDiagonal)
{
    DistGraph g;
    g.setHue (9);
    g.setBounds (0, 0, 120, 120);
    g.amount = 0;
    g.setSymmetry (0);
    const auto curve = distCurve (g);
    ASSERT_FALSE (curve.isEmpty());
    // From (0, 100) to (120, 20): points along it are on the stroke, points off it are not.
    for (float f : { 0.1f, 0.25f, 0.5f, 0.75f, 0.9f })
    {
        const float x = 120.0f * f, y = 100.0f - 80.0f * f;
        EXPECT_TRUE (curve.contains (x, y)) << f;
        EXPECT_FALSE (curve.contains (x, y - 3.0f)) << f;
    }
    EXPECT_NEAR (curve.getBounds().getY(), 19.5f, 0.6f);
    EXPECT_NEAR (curve.getBounds().getBottom(), 100.5f, 0.6f);
}

TEST (Dist, SymmetryMovesLevelsAndCorners)
{
    DistGraph g;
    g.setSymmetry (-64);
    EXPECT_EQ (g.symmetry, -63.0f);
    g.setSymmetry (std::nanf (""));
    EXPECT_EQ (g.symmetry, -63.0f);

    g.setHue (9);
    g.setBounds (0, 0, 120, 120);
    g.amount = 127;
    // Symmetry 63: the low level rises by 63/64 of 40 pixels, from 100 to 60.6; the high level stays at 20.
    g.setSymmetry (63);
    auto curve = distCurve (g);
    EXPECT_TRUE (curve.contains (2.0f, 60.6f));
    EXPECT_FALSE (curve.contains (2.0f, 100.0f));
    EXPECT_TRUE (curve.contains (118.0f, 20.0f));
    g.setSymmetry (-63); // the high level drops as far
    curve = distCurve (g);
    EXPECT_TRUE (curve.contains (118.0f, 59.4f));
    EXPECT_TRUE (curve.contains (2.0f, 100.0f));
    // Amount 127: the slope spans 5 % of the width around the centre.
    g.setSymmetry (0);
    curve = distCurve (g);
    EXPECT_TRUE (curve.contains (60.0f, 60.0f));
    EXPECT_TRUE (curve.contains (40.0f, 100.0f));
    EXPECT_TRUE (curve.contains (80.0f, 20.0f));

    // Without the house look: background and centre cross only, no curve.
    juce::LookAndFeel_V4 other;
    g.setLookAndFeel (&other);
    EXPECT_TRUE (paths (RenderHarness::recordComponent (g)).empty());
    g.setLookAndFeel (nullptr);
    g.setSize (0, 0);
    RenderHarness::recordComponent (g);
}

namespace
{
struct Knee : ::testing::Test
{
    Knee()
    {
        g.setHue (9);
        g.setBounds (0, 0, 100, 100);
    }
    juce::Point<float> handle()
    {
        g.createCurvePath();
        return { g.handles[0].x, g.handles[0].y };
    }
    KneeGraph g;
};
} // namespace

TEST_F (Knee, HandlePositionAndRatios)
{
    struct Case
    {
        float threshold;
        int ratioIndex;
        float x, y;
    };
    // Unity gain (ratio -1 or unknown): the handle is on the diagonal at the threshold, lifted by 1 %.
    const Case cases[] = { { 30, -1, 23.6f, 75.4f }, { 30, 4, 23.6f, 75.4f }, { 127, 1, 100.0f, -1.0f }, { 0, 0, 0.0f, 99.0f } };
    for (const auto& c : cases)
    {
        g.ratioIndex = c.ratioIndex;
        g.setThreshold (c.threshold);
        const auto h = handle();
        EXPECT_NEAR (h.x, c.x, 1.0f) << c.threshold << " " << c.ratioIndex;
        EXPECT_NEAR (h.y, c.y, 1.0f) << c.threshold << " " << c.ratioIndex;
    }
    const std::pair<int, float> slopes[] = { { 0, 0.5f }, { 1, 0.25f }, { 2, 0.125f }, { 3, 0.05f }, { -1, 1.0f }, { 9, 1.0f } };
    for (const auto& [index, r] : slopes)
    {
        g.ratioIndex = index;
        EXPECT_EQ (g.slope(), r);
    }
    g.useCustomRatio = true;
    g.customRatio = 0.3f;
    EXPECT_EQ (g.slope(), 0.3f);
    g.customRatio = std::nanf ("");
    EXPECT_EQ (g.slope(), 1.0f);
    EXPECT_TRUE (isFinite (g.createCurvePath()));
}

TEST_F (Knee, DragStopsAtTheEndsAndHoldsOffTheOwner)
{
    ChangeCounter counter (g);
    drag (g, handle(), { { 400, 50 } });
    EXPECT_EQ (g.threshold, 127.0f);
    drag (g, { 50, 50 }, { { -400, 50 } }); // the only handle: hovering anywhere inside picks it
    EXPECT_EQ (g.threshold, 0.0f);
    EXPECT_EQ (counter.delivered(), 2);

    const juce::Point<float> at (10, 50);
    g.mouseMove (mouseAt (g, at));
    g.mouseDown (mouseAt (g, at));
    g.mouseDrag (mouseAt (g, { 50, 50 }, at));
    g.setThreshold (100);
    EXPECT_EQ (g.threshold, 63.5f);
    g.mouseUp (mouseAt (g, { 50, 50 }, at));
    g.setThreshold (100);
    EXPECT_EQ (g.threshold, 100.0f);

    // A drag without the handle hovered does nothing.
    g.mouseExit (mouseAt (g, { 200, 200 }));
    g.mouseDown (mouseAt (g, { 10, 10 }));
    g.mouseDrag (mouseAt (g, { 90, 10 }, { 10, 10 }));
    EXPECT_EQ (g.threshold, 100.0f);
}

TEST_F (Knee, DrawsOnlyWithTheHouseLook)
{
    g.setThreshold (127);
    const auto& shades = houseLookAndFeel().getHueShades (9);
    const auto rec = RenderHarness::recordComponent (g);
    EXPECT_EQ (rec.pixel (50, 90), shades.darkest);
    EXPECT_FALSE (pathsOf (rec, shades.bright).empty());

    juce::LookAndFeel_V4 other;
    g.setLookAndFeel (&other);
    EXPECT_TRUE (RenderHarness::recordComponent (g).ops.empty());
    g.setLookAndFeel (nullptr);
    g.setSize (0, 0);
    drag (g, { 0, 0 }, { { 10, 10 } });
    EXPECT_EQ (g.threshold, 127.0f);
}
