// The sample page's waveform and overlay without a page: the outline of an overview, the zero line,
// the overlay's shaded parts, markers and playhead as tables, hostile values, and the drawn pixels.
#include "GuiTestEnvironment.h"

#include "gui_brenvik/StartLoopGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace tltest
{
namespace
{
using namespace Brenvik;
using Point = SampleWaveformCache::Point;

/** Colours equal within the renderer's rounding of a blend. */
::testing::AssertionResult near (juce::Colour actual, juce::Colour expected)
{
    // The worst of the four channels decides, alpha included. The getters return bytes that widen
    // to int before the subtraction, so a darker actual channel gives a negative difference for
    // abs and does not wrap.
    const int d = juce::jmax (std::abs (actual.getRed() - expected.getRed()), std::abs (actual.getGreen() - expected.getGreen()),
                              std::abs (actual.getBlue() - expected.getBlue()), std::abs (actual.getAlpha() - expected.getAlpha()));
    if (d <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
}

// Peaks are signed values kept as their two's complement bytes: -64 becomes 192, -128 becomes 128,
// and 64 and 127 stay as they are.
Point entry (int lower, int upper) { return { static_cast<std::uint8_t> (lower), static_cast<std::uint8_t> (upper) }; }
} // namespace

// Checks only the bounds of the path, so the numbers below fix its extremes and not its shape in
// between. A full-scale peak reaches 0.49 of the area's height away from the centre.
TEST (BrenvikStartLoopGraph, OutlineOfAnOverview)
{
    const juce::Rectangle<float> area (11.0f, 1.0f, 360.0f, 100.0f); // one pixel per column, centre 51
    EXPECT_TRUE (StartLoopGraph::waveformPath ({}, area).isEmpty());

    // One entry: only its upper peak, up from the centre line.
    auto one = StartLoopGraph::waveformPath ({ entry (-64, 64) }, area).getBounds();
    // One entry takes one column, 11 to 12. Its upper peak 64 is 64/128 = 0.5 of full scale, so
    // the top lies at 51 - 24.5 = 26.5, while the bottom stays on the centre line although the
    // entry has a lower peak of -64.
    EXPECT_FLOAT_EQ (one.getX(), 11.0f);
    EXPECT_FLOAT_EQ (one.getRight(), 12.0f);
    EXPECT_FLOAT_EQ (one.getY(), 51.0f - 100.0f * 0.5f * 0.49f);
    EXPECT_FLOAT_EQ (one.getBottom(), 51.0f);

    // Two entries: the first byte is the lower peak, drawn down; the second the upper one, drawn up.
    auto two = StartLoopGraph::waveformPath ({ entry (-64, 64), entry (-128, 127) }, area).getBounds();
    // The second entry ends one column further right. Its peaks set both extremes: 127/128 of 49
    // above the centre is about 2.38, and the full 49 below it is 100.
    EXPECT_FLOAT_EQ (two.getRight(), 13.0f);
    EXPECT_FLOAT_EQ (two.getY(), 51.0f - 100.0f * (127.0f / 128.0f) * 0.49f);
    EXPECT_FLOAT_EQ (two.getBottom(), 51.0f + 100.0f * 0.49f);

    // An overview longer than the columns stays inside the area.
    WaveformOverview many (4000, entry (-128, 127));
    // 4000 entries meet 360 columns here, so one column per entry would run far past the right
    // edge. The 0.001 allows for float rounding of the last x.
    auto wide = StartLoopGraph::waveformPath (many, area).getBounds();
    EXPECT_LE (wide.getRight(), area.getRight() + 0.001f);
    EXPECT_GE (wide.getX(), area.getX());

    // The area and the zero line of a graph; too narrow a graph has no zero line.
    EXPECT_EQ (StartLoopGraph::waveformArea (380, 100), juce::Rectangle<float> (11.0f, 1.0f, 358.0f, 98.0f));
    // The area leaves out 22 pixels of the width and 2 of the height; the zero line is 20 shorter
    // than the graph and starts at 10. At a width of 20 nothing is left of it, and an area that
    // would turn negative stops at 0.
    EXPECT_EQ (StartLoopGraph::zeroLine (380, 101), juce::Rectangle<float> (10.0f, 50.0f, 360.0f, 1.0f));
    EXPECT_TRUE (StartLoopGraph::zeroLine (20, 100).isEmpty());
    EXPECT_EQ (StartLoopGraph::waveformArea (5, 0), juce::Rectangle<float> (11.0f, 1.0f, 0.0f, 0.0f));
}

TEST (BrenvikStartLoopGraph, OverlayGeometryTable)
{
    // 380 wide: inner 360, W 358; 120 device units map to all 358 shaded columns.
    struct Case
    {
        // Printed by SCOPED_TRACE, so that a failing comparison names its row.
        const char* what;
        // Start, length and loop are in device units, 120 for the whole sample; play is a fraction
        // of the sample, with 1.0 at its end.
        float start, length, loop, play;
        int beforeWidth;
        juce::Rectangle<int> after;
        // An empty optional means that the marker is not drawn at all, which differs from a marker
        // at x 0.
        std::optional<int> loopX, endX, startX, playheadX;
    };
    // Shades and markers use different scales. In the second row the start 20 shades 20 * 358 /
    // 120 = 59.67, rounded to 60 columns, and its marker stands at 10 + 20 * 360 / 120 = 70. The
    // end is 20 + 60 = 80: marker at 10 + 240 = 250, shade from 11 + 239 = 250 for the remaining
    // 119 columns.
    const Case cases[] = {
        { "whole sample, nothing set", 0, 120, 0, 0, 0, {}, {}, {}, {}, {} },
        { "a part with loop and playhead", 20, 60, 60, 0.5f, 60, { 250, 0, 119, 100 }, 190, 250, 70, 190 },
        { "start and length 0 draw no start and no end", 0, 0, 0, 0, 0, { 11, 0, 358, 100 }, {}, {}, {}, {} },
        { "loop at the end is not drawn", 10, 110, 120, 0, 30, {}, {}, {}, 40, {} },
        { "loop just before the end", 0, 120, 119, 0, 0, {}, 367, {}, {}, {} },
        { "playhead at the end is not drawn", 0, 120, 0, 1.0f, 0, {}, {}, {}, {}, {} },
        { "playhead behind the start", 0, 120, 0, -32768.0f / 32767.0f, 0, {}, {}, {}, {}, {} },
        { "start beyond the sample", 200, 100, 0, 0, 358, {}, {}, {}, {}, {} },
        { "length beyond the sample", 100, 120, 0, 0, 298, {}, {}, {}, 310, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto g = StartLoopGraphOverlay::geometry (380, 100, c.start, c.length, c.loop, c.play);
        // The shade before the start is 98 high on a graph of 100 and keeps its position even at
        // width 0. The shade after the end has the full height and must be the all-zero rectangle
        // when nothing lies behind the end.
        EXPECT_EQ (g.beforeStart, juce::Rectangle<int> (11, 0, c.beforeWidth, 98));
        EXPECT_EQ (g.afterEnd, c.after);
        EXPECT_EQ (g.loopX, c.loopX);
        EXPECT_EQ (g.endX, c.endX);
        EXPECT_EQ (g.startX, c.startX);
        EXPECT_EQ (g.playheadX, c.playheadX);
        EXPECT_EQ (g.edge, juce::Rectangle<int> (0, 0, 4, 100));
        EXPECT_EQ (g.markerBottom, 101);
    }
}

TEST (BrenvikStartLoopGraph, HostileValuesGiveBoundedGeometry)
{
    // Infinities and NaN are included because converting them to int is undefined in C++; they
    // have to be bounded while still floats.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // 30722 / 256 is about 120.008, just past the sample's end at 120.
    const float values[] = { -inf, -1e30f, -32768.0f, -1.0f, 0.0f, 1e-30f, 30722.0f / 256.0f, 120.0f, 32767.0f, 1e30f, inf, nan };
    // The fixed seed repeats the same combinations on each run with the same standard library.
    std::mt19937 random (7);
    // The distribution includes both its limits, hence the size less one.
    std::uniform_int_distribution<int> pick (0, (int) std::size (values) - 1);
    for (int w : { 0, 3, 11, 21, 380, 10000 })
        for (int h : { 0, 1, 173 })
            for (int i = 0; i < 200; ++i)
            {
                const float s = values[pick (random)], len = values[pick (random)], lp = values[pick (random)], pl = values[pick (random)];
                const auto g = StartLoopGraphOverlay::geometry (w, h, s, len, lp, pl);
                // Narrow widths leave no columns, so W stops at 0 and the shades may then only be
                // empty or sit at x 11.
                const int inner = waveformInnerWidth (w), W = juce::jmax (inner - 2, 0);
                const auto where = juce::String (w) + "x" + juce::String (h) + " " + juce::String (s) + " " + juce::String (len) + " " +
                                   juce::String (lp) + " " + juce::String (pl);
                ASSERT_GE (g.beforeStart.getWidth(), 0) << where;
                ASSERT_LE (g.beforeStart.getRight(), 11 + W) << where;
                if (!g.afterEnd.isEmpty())
                {
                    ASSERT_GE (g.afterEnd.getX(), 11) << where;
                    ASSERT_LE (g.afterEnd.getRight(), 11 + W) << where;
                }
                for (auto x : { g.loopX, g.endX, g.startX, g.playheadX })
                    if (x.has_value())
                    {
                        ASSERT_GE (*x, 0) << where;
                        // Markers are placed at 10 plus a part of the inner width, so inner + 10
                        // is the furthest one can stand.
                        ASSERT_LE (*x, inner + 10) << where;
                    }
            }
}

TEST (BrenvikStartLoopGraph, DrawnPixels)
{
    const auto& lf = houseLookAndFeel();
    StartLoopGraph graph;
    graph.setHue (10);
    // An odd height puts the zero line on one whole row: y 50 at a height of 101.
    graph.setSize (380, 101);
    const auto backing = lf.getHueShades (10).darkest;
    auto image = graph.createComponentSnapshot (graph.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (100, 20), backing) << "no overview: background";
    EXPECT_TRUE (near (image.getPixelAt (100, 50), backing.overlaidWith (juce::Colour (StartLoopGraph::zeroLineColour))))
        << "and the zero line";

    graph.setOverview (WaveformOverview (360, entry (-128, 127)));
    image = graph.createComponentSnapshot (graph.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (100, 20), juce::Colour (StartLoopGraph::waveformColour));
    EXPECT_EQ (image.getPixelAt (100, 80), juce::Colour (StartLoopGraph::waveformColour));
    EXPECT_EQ (image.getPixelAt (5, 20), backing) << "left of the area";

    StartLoopGraphOverlay overlay;
    overlay.setHue (10);
    overlay.setSize (380, 101);
    overlay.setStart (20.0f);
    overlay.setLength (60.0f);
    overlay.setLoop (60.0f);
    // The playhead belongs at 10 + 0.25 * 360 = 100, between the start marker at 70 and the end
    // marker at 250, so no shade mixes into its colour.
    overlay.playPosition = 0.25f;
    juce::Image picture (juce::Image::ARGB, 380, 101, true);
    {
        juce::Graphics g (picture);
        // The opaque white ground makes untouched pixels exactly white and gives the translucent
        // shade a known result to compare with.
        g.fillAll (juce::Colours::white);
        overlay.paintEntireComponent (g, false);
    }
    const auto shaded = juce::Colours::white.overlaidWith (juce::Colour (StartLoopGraphOverlay::shadeColour));
    EXPECT_TRUE (near (picture.getPixelAt (40, 50), shaded)) << "before the start";
    EXPECT_TRUE (near (picture.getPixelAt (300, 50), shaded)) << "after the end";
    EXPECT_EQ (picture.getPixelAt (150, 50), juce::Colours::white) << "the played part";
    EXPECT_EQ (picture.getPixelAt (2, 50), backing) << "the left edge";
    EXPECT_EQ (picture.getPixelAt (100, 50), lf.getHueShades (10).bright) << "the playhead";
    // Dashed markers on whole columns: dashes of 12 for the loop, of 4 for the start.
    EXPECT_NE (picture.getPixelAt (190, 1), juce::Colours::white) << "the loop marker's first dash";
    // Dash and gap are equally long: the loop marker draws rows 0 to 11, leaves out 12 to 23 and
    // draws again from 24.
    EXPECT_EQ (picture.getPixelAt (190, 18), juce::Colours::white) << "and its first gap";
    EXPECT_NE (picture.getPixelAt (190, 30), juce::Colours::white) << "and its second dash";
    // Column 70 is also the last column of the shade before the start (11 to 70), so a gap in this
    // marker shows the shade and not white.
    EXPECT_FALSE (near (picture.getPixelAt (70, 1), shaded)) << "the start marker's dash";
    EXPECT_TRUE (near (picture.getPixelAt (70, 6), shaded)) << "and its gap";
}
} // namespace tltest
