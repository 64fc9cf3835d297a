/*
 * Tests the number texts, the delay ring graph and the reverb graph. The ring tests set values,
 * record a painting and measure the discs, halos and glyphs found in it. The reverb tests mostly
 * read the handle positions that building the curve path stores in the graph, then drag those
 * handles with simulated mouse events and compare the resulting values. Expected pixels hold only
 * for the sizes the fixtures set.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "GraphTestSupport.h"
#include "gui_machine/HasHue.h"
#include "gui_shared/graphs/DelayReverbGraphs.h"

using namespace graphtest;
using RenderHarness::DrawOp;

TEST (DelayReverbTexts, FixedPointAndTimeTexts)
{
    // Values are in 256ths and the digits are cut off, not rounded: 255 / 256 = 0.996 gives 0.99.
    // The cut goes towards zero, so -3 / 256 = -0.0117 gives -0.01.
    const std::pair<int, const char*> fixed[] = { { 0, "0.00" },   { 256, "1.00" },   { 384, "1.50" }, { 3, "0.01" },
                                                  { 255, "0.99" }, { -640, "-2.50" }, { -3, "-0.01" }, { 8, "0.03" } };
    for (const auto& [v, text] : fixed)
        EXPECT_EQ (fixedPointToText (v), juce::String (text)) << v;

    // Whole times found in the note table show the note, others the number, with two decimals for
    // a fraction. 32.0004 still counts as 32, so a tiny error does not lose the note name.
    const std::pair<double, const char*> times[] = { { 24, "Note: 1/8." }, { 20, "Time: 20" },   { 12.5, "Time: 12.50" },
                                                     { 128, "Note: 1/1" }, { 1, "Note: 1/128" }, { 32.0004, "Note: 1/4" } };
    for (const auto& [t, text] : times)
        EXPECT_EQ (DelayRingGraph::timeText (t), juce::String (text)) << t;

    // The note table, in 128th notes.
    const std::pair<int, const char*> notes[] = { { 1, "1/128" }, { 2, "1/64" },   { 3, "1/64." }, { 4, "1/32" },  { 6, "1/32." },
                                                  { 8, "1/16" },  { 12, "1/16." }, { 16, "1/8" },  { 24, "1/8." }, { 32, "1/4" },
                                                  { 48, "1/4." }, { 64, "1/2" },   { 96, "1/2." }, { 128, "1/1" } };
    for (const auto& [t, name] : notes)
        EXPECT_EQ (DelayRingGraph::timeText (t), "Note: " + juce::String (name)) << t;
    for (int t : { 0, 5, 7, 9, 127, 129, 256 })
        EXPECT_EQ (DelayRingGraph::timeText (t), "Time: " + juce::String (t)) << t;
}

namespace
{
struct Rings : ::testing::Test
{
    Rings()
    {
        graph.setHue (9);
        graph.setBounds (0, 0, 300, 100);
        graph.setTime (32);
    }
    /** The discs drawn, in order (filled ellipses of the ring colours). */
    std::vector<DrawOp> discs()
    {
        // Discs keep their drawing order, which the tests rely on when they index them from left
        // to right. Halos have their own colour and are left out.
        const auto rec = RenderHarness::recordComponent (graph);
        std::vector<DrawOp> out;
        for (const auto& op : paths (rec))
            if (op.colour == graph.ringColour || op.colour == graph.grownRingColour)
                out.push_back (op);
        return out;
    }
    DelayRingGraph graph;
};
} // namespace

TEST_F (Rings, ColoursComeFromThePalette)
{
    const auto& lf = houseLookAndFeel();
    EXPECT_EQ (graph.ringColour, lf.getHueShades (9).bright);
    EXPECT_EQ (graph.haloColour, lf.getHueShades (9).dark);
    EXPECT_EQ (graph.grownRingColour, lf.getHueShades (13).bright);
    EXPECT_EQ (graph.backgroundColour, lf.getHueShades (9).darkest);
}

TEST_F (Rings, DiscsFollowTheFeedback)
{
    graph.setFeedback (0);
    auto d = discs();
    ASSERT_EQ (d.size(), 1u);
    EXPECT_NEAR (d[0].bounds.getCentreX(), 42.0f, 0.5f);
    EXPECT_NEAR (d[0].bounds.getWidth(), 16.0f, 0.5f);

    graph.setFeedback (100); // equal discs every 32 pixels up to the right edge: x 42 .. 298
    d = discs();
    // 42 + 8 * 32 = 298 still lies inside the 300-pixel width and the next centre, 330, does not,
    // hence nine discs.
    ASSERT_EQ (d.size(), 9u);
    for (size_t i = 0; i < d.size(); ++i)
    {
        EXPECT_NEAR (d[i].bounds.getCentreX(), 42.0f + 32.0f * (float) i, 0.5f);
        EXPECT_NEAR (d[i].bounds.getWidth(), 16.0f, 0.5f);
        EXPECT_EQ (d[i].colour, graph.ringColour);
    }

    graph.setFeedback (198); // 16, 31.7, 62.7, 124.2: stops after the first disc above 100 pixels
    d = discs();
    // The fourth disc is centred near 42 + 3 * 32 = 138, far from the right edge, so it is the
    // size that ends the row here.
    ASSERT_EQ (d.size(), 4u);
    EXPECT_EQ (d[0].colour, graph.ringColour);
    for (size_t i = 1; i < d.size(); ++i)
    {
        EXPECT_EQ (d[i].colour, graph.grownRingColour);
        EXPECT_GT (d[i].bounds.getWidth(), d[i - 1].bounds.getWidth());
    }
    EXPECT_NEAR (d[3].bounds.getWidth(), 16.0f * std::pow (1.98f, 3.0f), 0.5f);

    graph.setFeedback (500); // clamped to 198
    EXPECT_EQ (graph.feedback, 198.0);
}

TEST_F (Rings, LabelsAndTimeText)
{
    graph.setTime (24);
    const auto rec = RenderHarness::recordComponent (graph);
    const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
    // "L" in the top band; "R" and "Note: 1/8." in the bottom band of 12 pixels.
    int top = 0, bottom = 0;
    for (const auto& gl : glyphs)
    {
        top += gl.bounds.getBottom() <= 12.5f;
        bottom += gl.bounds.getY() >= 100.0f - 12.5f;
    }
    EXPECT_EQ (top, 1);
    EXPECT_EQ (bottom, 1 + 9); // spaces draw no glyph
    // The total shows that no glyph lies outside the two bands.
    EXPECT_EQ ((int) glyphs.size(), top + bottom);
}

TEST_F (Rings, WidthPingPongAndOverdrive)
{
    graph.setFeedback (100);
    graph.setWidth (-64);
    graph.pingPong = true;
    auto d = discs();
    ASSERT_GE (d.size(), 3u);
    // 40 % of the height off the centre line (50), the first above, then alternating.
    EXPECT_NEAR (d[0].bounds.getCentreY(), 10.0f, 0.5f);
    EXPECT_NEAR (d[1].bounds.getCentreY(), 90.0f, 0.5f);
    EXPECT_NEAR (d[2].bounds.getCentreY(), 10.0f, 0.5f);

    graph.pingPong = false; // all on one side: above for a negative width
    d = discs();
    for (const auto& disc : d)
        EXPECT_NEAR (disc.bounds.getCentreY(), 10.0f, 0.5f);

    graph.setOverdrive (100); // a halo 6 pixels larger behind each disc
    const auto rec = RenderHarness::recordComponent (graph);
    const auto halos = pathsOf (rec, graph.haloColour);
    ASSERT_EQ (halos.size(), d.size());
    EXPECT_NEAR (halos[0].bounds.getWidth(), 22.5f, 0.5f);
}

TEST_F (Rings, BadValuesAndTinySizes)
{
    // Non-finite input is dropped, not clamped: the time keeps the fixture's 32 and the feedback
    // keeps the value it had, although 500 would become 198.
    graph.setTime (std::nan (""));
    graph.setFeedback (INFINITY);
    EXPECT_EQ (graph.time, 32.0);
    EXPECT_EQ (graph.feedback, 32.0);
    graph.setTime (0.2); // below the range: one 128th
    EXPECT_EQ (graph.time, 1.0);
    // Nothing is asserted here; the loop passes if painting an empty, a tiny and a one-pixel-high
    // graph returns. The time is still 1.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (5, 3), juce::Point<int> (2000, 1) })
    {
        graph.setSize (size.x, size.y);
        RenderHarness::recordComponent (graph);
    }
}

//==============================================================================
namespace
{
struct Reverb : ::testing::Test
{
    Reverb()
    {
        graph.setHue (9);
        graph.setBounds (0, 0, 137, 60); // usable width 127
        graph.setPreDelay (40);
        graph.setDecay (60);
        // Building the path also places the handles, so this comes after the setters; handle()
        // only reads the stored positions.
        graph.createCurvePath();
    }
    juce::Point<float> handle (int i) { return { graph.handles[(size_t) i].x, graph.handles[(size_t) i].y }; }
    ReverbGraph graph;
};
} // namespace

TEST_F (Reverb, HandlePositions)
{
    // 127 is the value range here but the usable pixel width (137 - 2 * 5) below; the two merely
    // coincide. Pre-delay 40 gives x0 = 0.104, so the first handle is at 5 + 13.2 = 18.2 and the
    // second at 5 + 53.4 = 58.4.
    const float x0 = 0.33f * 40.0f / 127.0f, xEnd = 0.67f * 60.0f / 127.0f + x0;
    EXPECT_NEAR (graph.handles[0].x, 5.0f + 127.0f * x0, 1e-3f);
    EXPECT_NEAR (graph.handles[0].y, 5.0f, 1e-3f);
    EXPECT_NEAR (graph.handles[1].x, 5.0f + 127.0f * xEnd, 1e-3f);
    EXPECT_NEAR (graph.handles[1].y, 55.0f, 1e-3f);
    EXPECT_TRUE (graph.handles[1].visible);

    // The handles are drawn: two discs of the handle colour.
    const auto& shades = houseLookAndFeel().getHueShades (9);
    const auto rec = RenderHarness::recordComponent (graph);
    int handleDiscs = 0;
    // Other paths may use the bright shade too, so handles are recognised by their width of about
    // 6 pixels.
    for (const auto& op : pathsOf (rec, shades.bright))
        handleDiscs += std::abs (op.bounds.getWidth() - 6.0f) < 0.6f;
    EXPECT_EQ (handleDiscs, 2);
}

TEST_F (Reverb, InfiniteDecayHidesItsHandle)
{
    graph.setDecay (127);
    const auto curve = graph.createCurvePath();
    EXPECT_FALSE (graph.handles[1].visible);
    // The tail levels off at a quarter of the height and leaves past the right edge.
    EXPECT_GT (curve.getBounds().getRight(), 137.0f);
    // The level lies at 5 + 50 / 4 = 17.5; a point one pixel below it, just inside the right edge,
    // must be within the filled shape.
    EXPECT_TRUE (curve.contains (136.0f, 5.0f + 50.0f * 0.25f + 1.0f));
    const auto& shades = houseLookAndFeel().getHueShades (9);
    const auto rec = RenderHarness::recordComponent (graph);
    int handleDiscs = 0;
    for (const auto& op : pathsOf (rec, shades.bright))
        handleDiscs += std::abs (op.bounds.getWidth() - 6.0f) < 0.6f;
    EXPECT_EQ (handleDiscs, 1);
}

TEST_F (Reverb, DragsStopAtTheirEnds)
{
    ChangeCounter counter (graph);
    drag (graph, handle (1), { handle (1) + juce::Point<float> (400, 0) });
    // A drag stops one short of 127, the infinite decay, which setDecay does accept.
    EXPECT_EQ (graph.decay, 126);
    drag (graph, handle (1), { handle (1) + juce::Point<float> (-400, 0) });
    EXPECT_EQ (graph.decay, 0);
    graph.createCurvePath();
    drag (graph, handle (0), { handle (0) + juce::Point<float> (10, 0) }); // 10 pixels of 0.33 x 127
    // 10 pixels are 10 / 0.33 = 30.3 steps, cut to 30, so the pre-delay ends at 70.
    EXPECT_EQ (graph.preDelay, 40 + (int) (10.0f * 127.0f / (127.0f * 0.33f)));
    EXPECT_EQ (counter.delivered(), 3);

    // While the decay handle is held, the owner's value waits; afterwards it applies.
    graph.createCurvePath();
    const auto at = handle (1);
    // The move comes first so that the handle is hovered when the button goes down.
    graph.mouseMove (mouseAt (graph, at));
    graph.mouseDown (mouseAt (graph, at));
    graph.setDecay (90);
    EXPECT_EQ (graph.decay, 0);
    graph.setPreDelay (10); // the other handle is not held
    EXPECT_EQ (graph.preDelay, 10);
    graph.mouseUp (mouseAt (graph, at));
    graph.setDecay (90);
    EXPECT_EQ (graph.decay, 90);
}

TEST_F (Reverb, SmallerThanItsMarginsAndOtherLooks)
{
    // Margins of 5 on each side leave 8 - 10 = -2 pixels, so there is no width to convert a drag
    // with, and both values must stay as the fixture set them.
    graph.setSize (8, 8);
    const auto curve = graph.createCurvePath();
    EXPECT_TRUE (isFinite (curve));
    drag (graph, { 4, 4 }, { { 40, 4 } });
    EXPECT_EQ (graph.preDelay, 40);
    EXPECT_EQ (graph.decay, 60);

    juce::LookAndFeel_V4 other;
    graph.setLookAndFeel (&other);
    graph.setSize (137, 60);
    EXPECT_TRUE (paths (RenderHarness::recordComponent (graph)).empty()); // only the grid child draws
    // The local look is destroyed before the fixture's graph, so it is detached first.
    graph.setLookAndFeel (nullptr);
}
