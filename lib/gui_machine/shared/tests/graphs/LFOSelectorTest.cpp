/*
 * Checks the LFO selector by recording what it draws and counting particular shapes: the lines of
 * the start phase and grid as filled rectangles of the inner graph, the marker as a small filled
 * path of the whole selector. The fixture gives each test the same 100 x 50 selector; tests then
 * set fields directly, call updatePath where the curve has to be rebuilt, and record again.
 */
#include <gtest/gtest.h>

#include "GraphTestSupport.h"
#include "gui_shared/graphs/LFOSelector.h"

using namespace graphtest;
using RenderHarness::DrawOp;

namespace
{
struct Lfo : ::testing::Test
{
    Lfo()
    {
        s.setHue (9);
        s.setBounds (0, 0, 100, 50);
        s.graph.waveform = 0;
        s.graph.triggerMode = 1;
        s.graph.updatePath();
    }
    /** Columns of the start-phase line in the inner graph. */
    std::vector<int> phaseColumns()
    {
        // The line shows up as fills one pixel wide in this colour, so a visible line gives two
        // neighbouring columns and a hidden one an empty list.
        std::vector<int> xs;
        for (const auto& op : RenderHarness::recordComponent (s.graph).fills())
            if (op.colour == juce::Colour (0xfff0f0f0) && op.bounds.getWidth() == 1.0f)
                xs.push_back ((int) op.bounds.getX());
        return xs;
    }
    int markerDots()
    {
        // The width limit separates the dot from larger paths that might share its fill colour.
        int n = 0;
        for (const auto& op : paths (RenderHarness::recordComponent (s)))
            n += op.colour == s.markerFill && op.bounds.getWidth() < 7.0f;
        return n;
    }
    LFOSelector s;
};
} // namespace

TEST_F (Lfo, LayoutAndColours)
{
    EXPECT_EQ (s.graph.getBounds(), juce::Rectangle<int> (-1, -1, 102, 52));
    EXPECT_EQ (s.markerArea, juce::Rectangle<float> (0, 0, 100, 50));
    const auto& shades = houseLookAndFeel().getHueShades (9);
    EXPECT_EQ (s.graph.curveColour, shades.dark);
    EXPECT_EQ (s.graph.backgroundColour, shades.darkest);
    EXPECT_EQ (s.markerFill, shades.bright);
    EXPECT_EQ (s.markerOutline, shades.darkest);
    // The path fills the inner graph less 2 pixels on every side.
    EXPECT_EQ (s.graph.getPath().getBounds(), juce::Rectangle<float> (2, 2, 98, 48));
}

TEST_F (Lfo, StartPhaseLine)
{
    EXPECT_EQ (phaseColumns(), (std::vector<int> { 1, 2 }));
    s.graph.startPhase = 127;
    // 127 / 128 x 99 is 98.2, rounded down to 98, plus 1: the line covers columns 99 and 100.
    const int x = (int) std::floor (127.0 / 128.0 * (102 - 3)) + 1;
    EXPECT_EQ (phaseColumns(), (std::vector<int> { x, x + 1 }));
    s.graph.triggerMode = 0;
    EXPECT_TRUE (phaseColumns().empty());
    s.graph.triggerMode = 1;
    s.graph.waveform = 6; // random: no line
    s.graph.updatePath();
    EXPECT_TRUE (phaseColumns().empty());
}

TEST_F (Lfo, GridLines)
{
    auto count = [this]
    {
        // Grid lines are recognised by their two alpha values alone.
        int n = 0;
        for (const auto& op : RenderHarness::recordComponent (s.graph).fills())
            n += op.colour.getAlpha() == 38 || op.colour.getAlpha() == 51;
        return n;
    };
    EXPECT_EQ (count(), 4); // three columns and the centre row
    s.graph.showGrid = false;
    EXPECT_EQ (count(), 0);
}

TEST_F (Lfo, MarkerRidesOnTheCurve)
{
    s.markerVisible = true;
    s.markerPosition = 0.2f; // x = 31 on the triangle
    EXPECT_EQ (markerDots(), 1);
    s.markerPosition = 5.0f; // beyond every segment
    EXPECT_EQ (markerDots(), 0);
    // NaN fails every comparison, so it must not be taken for a position on some segment.
    s.markerPosition = std::nanf ("");
    EXPECT_EQ (markerDots(), 0);
    s.markerPosition = 0.2f;
    s.graph.waveform = 6;
    s.graph.updatePath();
    EXPECT_EQ (markerDots(), 0);
    s.graph.waveform = 0;
    s.markerVisible = false;
    EXPECT_EQ (markerDots(), 0);
}

TEST_F (Lfo, UnknownWaveformsAndTinySizes)
{
    s.graph.waveform = 42; // no path: nothing to fit, nothing stroked
    s.graph.updatePath();
    EXPECT_TRUE (s.graph.getPath().isEmpty());
    s.markerVisible = true;
    EXPECT_EQ (markerDots(), 0);
    s.graph.waveform = 1;
    // By the layout checked above the inner graph is then 3 x 3, less than its 2-pixel margins on
    // both sides need.
    s.setSize (1, 1);
    EXPECT_TRUE (isFinite (s.graph.getPath()));
    RenderHarness::recordComponent (s);
}
