/*
 * Tests for the graph components, the path builders behind the envelope and LFO graphs, and the
 * hand-drawn rotary sliders. Mouse behaviour is driven by calling the component's handlers
 * directly with synthetic events, in the order move, press, drag, release. Geometry is checked by
 * unpacking a juce::Path into its elements and comparing points in a unit space whose y axis grows
 * downwards, so y = 0 is the peak and y = 1 the base line. Painting is checked by recording draw
 * operations through RenderHarness and comparing their number, bounds and colours. Broadcasts and
 * shared values arrive through the message loop, so those tests pump it before they look at the
 * result.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
#include "PanelsTestSupport.h"
#include "gui_machine/DrawnRotarySliders.h"
#include "gui_machine/GraphComponents.h"
#include "gui_harness/RenderHarness.h"

using RenderHarness::DrawOp;
using juce::Point;

namespace
{
// Builds a left-button event whose originator and target are both c. The last argument is the "was
// dragged" flag, derived by comparing the two positions: a press or a plain move passes the same
// point twice and so counts as not dragged.
juce::MouseEvent mouseAt (juce::Component& c, Point<float> pos, Point<float> downPos)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, pos, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downPos, now,
                             1, pos != downPos);
}

struct ControlPoint : ::testing::Test
{
    ControlPoint()
    {
        point.setBounds (0, 0, 10, 10);
        // These are the component's values in 0..127, not its pixel position. Starting at 50
        // leaves room to move in both directions before the limits clamp the result.
        point.setX (50.0f);
        point.setY (50.0f);
    }
    /** Press at (5, 5), drag by (dx, dy) pixels, release. */
    void drag (float dx, float dy)
    {
        // The drag and release events keep this same down position, so the distance from the press
        // is exactly (dx, dy). The helper sends no mouseMove; a test that wants the drag to take
        // effect must send one first.
        const Point<float> down (5.0f, 5.0f);
        point.mouseDown (mouseAt (point, down, down));
        point.mouseDrag (mouseAt (point, down + Point<float> (dx, dy), down));
        point.mouseUp (mouseAt (point, down + Point<float> (dx, dy), down));
    }
    ControlPointComponent point;
};

TEST_F (ControlPoint, DragsOnlyAfterAMoveOverIt)
{
    // Attached before the drag that must be ignored, so a broadcast from that drag would be added
    // to the two expected later.
    ChangeCounter counter (point);
    // No move over the point has come first, so the press does not arm a drag and both values stay
    // at 50.
    drag (10, -10);
    EXPECT_EQ (point.x, 50.0f);
    EXPECT_EQ (point.y, 50.0f);

    // (3, 3) lies inside the 10 x 10 bounds, which arms the next drag.
    point.mouseMove (mouseAt (point, { 3, 3 }, { 3, 3 }));
    drag (10, -10); // right and up: both values grow, two broadcasts
    EXPECT_EQ (point.x, 60.0f);
    EXPECT_EQ (point.y, 60.0f);
    // The release disarms the point again, so each drag needs its own move beforehand.
    EXPECT_FALSE (point.dragEnabled);
    EXPECT_TRUE (waitUntil ([&] { return counter.count == 2; }));

    point.mouseMove (mouseAt (point, { 10, 3 }, { 10, 3 })); // outside (width 10): no drag
    drag (10, 0);
    EXPECT_EQ (point.x, 60.0f);
}

TEST_F (ControlPoint, ModesScalesAndRanges)
{
    // One drag from (50, 50) and its expected outcome. The pixel distance is multiplied by the
    // axis scale, the y distance is subtracted because pixels grow downwards, and the result is
    // clamped to 0..127.
    struct Case
    {
        int mode;
        float xScale, yScale, dx, dy, x, y;
    };
    // In the third row 10 x 0.5 gives x = 50 + 5 = 55, and 10 x 2 gives y = 50 - 20 = 30. In the
    // last row 2.6 rounds to 3 and -2.4 to -2, hence 53 and 52.
    const Case cases[] = {
        { ControlPointComponent::moveX, 1, 1, 10, 30, 60, 50 },
        { ControlPointComponent::moveY, 1, 1, 10, 30, 50, 20 },
        { ControlPointComponent::moveBoth, 0.5f, 2, 10, 10, 55, 30 },
        { ControlPointComponent::moveBoth, 1, 1, 1000, -1000, 127, 127 },
        { ControlPointComponent::moveBoth, 1, 1, -1000, 1000, 0, 0 },
        { ControlPointComponent::moveBoth, 1, 1, 2.6f, -2.4f, 53, 52 }, // offsets rounded to whole pixels
    };
    for (const auto& c : cases)
    {
        // The values carry over from one case to the next, so each case starts again from the
        // middle.
        point.setX (50.0f);
        point.setY (50.0f);
        point.mode = c.mode;
        point.xScale = c.xScale;
        point.yScale = c.yScale;
        // Needed in every round, because the release in the previous drag switched dragging off.
        point.mouseMove (mouseAt (point, { 1, 1 }, { 1, 1 }));
        drag (c.dx, c.dy);
        EXPECT_EQ (point.x, c.x) << "mode " << c.mode << " drag " << c.dx << ", " << c.dy;
        EXPECT_EQ (point.y, c.y) << "mode " << c.mode << " drag " << c.dx << ", " << c.dy;
    }
    // The setters clamp as well, not just the drag: values below 0 become 0 and values above 127
    // become 127.
    point.setX (-3.0f);
    EXPECT_EQ (point.x, 0.0f);
    point.setY (300.0f);
    EXPECT_EQ (point.y, 127.0f);
    // Runs the messages still queued while the fixture's point exists.
    EXPECT_TRUE (tltest::deliverPostedMessages());
}

//==============================================================================
struct PathElement
{
    juce::Path::Iterator::PathElementType type;
    // Empty for closePath, which has no coordinates of its own; one point for a start or a line,
    // two for a quadratic and three for a cubic curve.
    std::vector<Point<float>> points; // the control points, then the end point
};

// Copies each element out of the iterator, because next() overwrites the iterator's coordinates.
// The element type decides how many of its three coordinate pairs are meaningful.
std::vector<PathElement> elementsOf (const juce::Path& p)
{
    std::vector<PathElement> out;
    juce::Path::Iterator it (p);
    while (it.next())
    {
        PathElement e { it.elementType, {} };
        using T = juce::Path::Iterator;
        if (it.elementType == T::cubicTo)
            e.points = { { it.x1, it.y1 }, { it.x2, it.y2 }, { it.x3, it.y3 } };
        else if (it.elementType == T::quadraticTo)
            e.points = { { it.x1, it.y1 }, { it.x2, it.y2 } };
        else if (it.elementType != T::closePath)
            e.points = { { it.x1, it.y1 } };
        out.push_back (e);
    }
    return out;
}

// Reduces a path to the corners its segments meet at: the last point of an element is its end, so
// curve controls drop out, and closePath elements are skipped.
std::vector<Point<float>> endPoints (const juce::Path& p)
{
    std::vector<Point<float>> out;
    for (const auto& e : elementsOf (p))
        if (!e.points.empty())
            out.push_back (e.points.back());
    return out;
}

// The small tolerance absorbs float rounding in sums such as 0.7 + 0.33.
void expectNear (Point<float> a, Point<float> b, const char* what)
{
    EXPECT_NEAR (a.x, b.x, 1.0e-5f) << what;
    EXPECT_NEAR (a.y, b.y, 1.0e-5f) << what;
}

TEST (EnvelopePath, PointsOfTheLinearTypes)
{
    const auto zero = createEnvelopePath ({ 0, 0, 0, 0, 0 });
    // Fields are attack, decay, sustain, release and type. Zero times collapse the attack and
    // decay onto x = 0, yet the peak at (0, 0) is still there; the sustain always ends at x = 0.7
    // for this type, and a zero release stays on that spot.
    const std::vector<Point<float>> zeroPts { { 0, 1 }, { 0, 0 }, { 0, 1 }, { 0.7f, 1 }, { 0.7f, 1 } };
    const auto pts = endPoints (zero.path);
    ASSERT_EQ (pts.size(), zeroPts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        expectNear (pts[i], zeroPts[i], "all-zero envelope");

    const auto full = createEnvelopePath ({ 127, 127, 127, 127, 0 });
    // A time of 127 spans 0.33, so attack and decay end at 0.33 and 0.66. Sustain 127 keeps the
    // line at the top, and the release ends at 0.7 + 0.33 = 1.03, beyond the unit width.
    const std::vector<Point<float>> fullPts { { 0, 1 }, { 0.33f, 0 }, { 0.66f, 0 }, { 0.7f, 0 }, { 1.03f, 1 } };
    const auto fp = endPoints (full.path);
    ASSERT_EQ (fp.size(), fullPts.size());
    for (size_t i = 0; i < fp.size(); ++i)
        expectNear (fp[i], fullPts[i], "full envelope");

    // Stops the test here if the count differs, since the lines below index the handles directly.
    ASSERT_EQ (full.handles.size(), 4u);
    expectNear ({ full.handles[0].x, full.handles[0].y }, { 0.33f, 0 }, "attack handle");
    expectNear ({ full.handles[1].x, full.handles[1].y }, { 0.66f, 0 }, "decay handle");
    // The sustain handle sits halfway along the sustain line: (0.66 + 0.7) / 2 = 0.68.
    expectNear ({ full.handles[2].x, full.handles[2].y }, { 0.68f, 0 }, "sustain handle");
    expectNear ({ full.handles[3].x, full.handles[3].y }, { 1.03f, 1 }, "release handle");
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (full.handles[i].visible);
        EXPECT_FALSE (full.handles[i].active);
        EXPECT_EQ (full.handles[i].size, 6.0f);
        // The sustain handle alone is vertical, as it changes a level; the other three change
        // times and move sideways.
        EXPECT_EQ (full.handles[i].vertical, i == 2);
    }
}

TEST (EnvelopePath, SegmentKindsHandlesAndHoldTypes)
{
    using T = juce::Path::Iterator;
    const auto L = T::lineTo, C = T::cubicTo;
    // Row n lists the segments of type n after the start point. Types 4 and 5 have a fifth
    // segment, the vertical line at the front.
    const std::vector<std::vector<T::PathElementType>> kinds {
        { L, L, L, L },    { L, C, L, C },    { C, L, L, L }, { C, C, L, C },
        { L, L, L, L, L }, { L, L, C, L, C }, { L, L, L, L }, { L, C, L, C },
    };
    const EnvData env { 64, 32, 100, 50, 0 };
    for (int type = 0; type < 8; ++type)
    {
        SCOPED_TRACE (type);
        auto e = env;
        e.type = type;
        const auto g = createEnvelopePath (e);
        const auto elements = elementsOf (g.path);
        // One more than the segments, because the path's first element is its startNewSubPath.
        ASSERT_EQ (elements.size(), kinds[(size_t) type].size() + 1);
        EXPECT_EQ (elements[0].type, T::startNewSubPath);
        for (size_t i = 0; i < kinds[(size_t) type].size(); ++i)
            EXPECT_EQ (elements[i + 1].type, kinds[(size_t) type][i]) << "segment " << i;
        ASSERT_EQ (g.handles.size(), 4u);
        // The hold types hide the decay and sustain handles but still return four entries, so a
        // handle's index means the same for every type.
        const bool hold = type >= 6;
        EXPECT_TRUE (g.handles[0].visible);
        EXPECT_EQ (g.handles[1].visible, !hold);
        EXPECT_EQ (g.handles[2].visible, !hold);
        EXPECT_TRUE (g.handles[3].visible);
    }

    // Here a is about 0.166, d about 0.083 and s about 0.787, which puts the sustain line at y = 1
    // - s, about 0.213.
    const float a = 64 / 127.0f * 0.33f, d = 32 / 127.0f * 0.33f, s = 100 / 127.0f;
    // Logarithmic attack of type 2: controls halfway along at the start level, and 30 % below the peak.
    const auto rise = elementsOf (createEnvelopePath ({ 64, 32, 100, 50, 2 }).path)[1];
    expectNear (rise.points[0], { a * 0.5f, 1 }, "rise control 1");
    expectNear (rise.points[1], { a, 0.3f }, "rise control 2");
    // Exponential decay of type 1 from (a, 0) to (a + d, 1 - s).
    const auto fall = elementsOf (createEnvelopePath ({ 64, 32, 100, 50, 1 }).path)[2];
    // In numbers the controls are about (0.185, 0.140) and (0.198, 0.213). The second lies at the
    // sustain height, so the curve flattens out as it arrives there.
    expectNear (fall.points[0], { a + d * 0.23f, (1 - s) * 0.66f }, "fall control 1");
    expectNear (fall.points[1], { a + d - d * 0.62f, 1 - s }, "fall control 2");

    // Types 4 and 5 start with a vertical line and put the sustain handle between P3 and P4.
    const auto t4 = createEnvelopePath ({ 64, 32, 100, 50, 4 });
    expectNear ({ t4.handles[0].x, t4.handles[0].y }, { a, 0 }, "type 4 attack handle");
    // With these values x is (0.249 + 0.7) / 2, about 0.475.
    expectNear ({ t4.handles[2].x, t4.handles[2].y }, { (a + d + 0.7f) / 2, 1 - s }, "type 4 sustain handle");
    // Types 6 and 7 hold for the third field and ignore the decay.
    const float h = 100 / 127.0f * 0.33f, r = 50 / 127.0f * 0.33f;
    const auto t6 = endPoints (createEnvelopePath ({ 64, 32, 100, 50, 6 }).path);
    // The hold of 100 lasts about 0.260, so it ends near x = 0.426 at peak height. The release
    // starts right there instead of at 0.7 and ends near 0.556.
    expectNear (t6[3], { a + h, 0 }, "hold end");
    expectNear (t6[4], { a + h + r, 1 }, "release end");

    // One below the first type, one past the last and one far out: each gives an empty path and no
    // handles, so a caller may index the handles only for types 0 to 7.
    for (int bad : { -1, 8, 1000 })
    {
        const auto g = createEnvelopePath ({ 1, 2, 3, 4, bad });
        EXPECT_TRUE (g.path.isEmpty());
        EXPECT_TRUE (g.handles.empty());
    }
}

TEST (LfoWaveformPath, EachWaveformSpansItsBox)
{
    const juce::Rectangle<float> unit (0, 0, 1, 1), half (0, 0, 1, 0.5f);
    // Waveforms 4 and 5 fill just the upper half of the box; the others use its full height.
    const juce::Rectangle<float> boxes[] = { unit, unit, unit, unit, half, half, unit };
    for (int w = 0; w < 7; ++w)
    {
        SCOPED_TRACE (w);
        // The second field picks the waveform. An LFO graph has nothing to drag, so its handle
        // list stays empty.
        const auto g = createLfoWaveformPath ({ 0, w });
        EXPECT_TRUE (g.handles.empty());
        const auto b = g.path.getBounds();
        EXPECT_NEAR (b.getX(), boxes[w].getX(), 1.0e-5f);
        EXPECT_NEAR (b.getY(), boxes[w].getY(), 1.0e-5f);
        EXPECT_NEAR (b.getWidth(), boxes[w].getWidth(), 1.0e-5f);
        EXPECT_NEAR (b.getHeight(), boxes[w].getHeight(), 1.0e-5f);
    }
    for (int bad : { -1, 7, 99 })
        EXPECT_TRUE (createLfoWaveformPath ({ 0, bad }).path.isEmpty());

    // The square wave is two sub-paths; the sine has its start point plus 50 samples.
    const auto square = elementsOf (createLfoWaveformPath ({ 0, 2 }).path);
    EXPECT_EQ (
        std::count_if (square.begin(), square.end(), [] (const PathElement& e) { return e.type == juce::Path::Iterator::startNewSubPath; }),
        2);
    EXPECT_EQ (elementsOf (createLfoWaveformPath ({ 0, 1 }).path).size(), 51u);
}

//==============================================================================
TEST (LineGrid, RowsColumnsAndLogarithmicLines)
{
    zandorix::LineGridComponent grid;
    // Both start as true so that the false results below must have been written by the call.
    bool self = true, children = true;
    grid.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (grid.findColour (zandorix::LineGridComponent::gridColourId).getAlpha(), 0x1a);
    grid.setBounds (0, 0, 300, 100);

    // Rows are drawn before columns, and the checks below rely on that order. In 300 x 100 the
    // single inner lines fall at y = 50 and x = 150.
    const auto defaults = RenderHarness::recordComponent (grid).fills();
    ASSERT_EQ (defaults.size(), 2u); // two by two: one line each way
    EXPECT_EQ (defaults[0].bounds, juce::Rectangle<float> (0, 50, 300, 1));
    EXPECT_EQ (defaults[1].bounds, juce::Rectangle<float> (150, 0, 1, 100));

    grid.columns = 3;
    grid.linesPerColumn = 9;
    const auto fills = RenderHarness::recordComponent (grid).fills();
    // One row line, then the lines of three columns. The first column has eight instead of nine,
    // because its line for 1 would lie on the left edge at log10 (1) = 0.
    ASSERT_EQ (fills.size(), 1u + 8u + 9u + 9u);
    std::vector<juce::Rectangle<float>> expected { { 0, 50, 300, 1 } };
    for (int i = 0; i < 3; ++i)
        for (int j = i == 0 ? 2 : 1; j <= 9; ++j)
            expected.push_back ({ (float) ((std::log10 ((double) j) + i) * 100.0), 0, j == 1 ? 1.0f : 0.5f, 100 });
    for (size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_NEAR (fills[k].bounds.getX(), expected[k].getX(), 1.0e-3f) << k;
        EXPECT_EQ (fills[k].bounds.getWidth(), expected[k].getWidth()) << k;
    }
}

TEST (GraphHandle, ArrowsOnlyWhenActiveGreyWhileHeld)
{
    const juce::Colour c (0xffd04020);
    GraphHandle h;
    h.x = 20;
    h.y = 20;
    const auto paint = [&] (bool down) {
        return RenderHarness::record (40, 40, [&] (juce::Graphics& g) { drawGraphHandle (h, g, c, down); })
            .opsOfKind (DrawOp::Kind::fillPath);
    };
    // While the handle is inactive, holding the button changes nothing: there is one dot in the
    // given colour, 6 wide as set by the default size.
    for (bool down : { false, true })
    {
        const auto ops = paint (down);
        ASSERT_EQ (ops.size(), 1u);
        EXPECT_EQ (ops[0].colour, c);
        EXPECT_NEAR (ops[0].bounds.getCentreX(), 20.0f, 0.5f);
        EXPECT_NEAR (ops[0].bounds.getWidth(), 6.0f, 0.5f);
    }

    h.active = true;
    // An active handle adds a second path holding both arrows, so its bounds stretch from one
    // arrow to the other and reveal their direction.
    const auto idle = paint (false);
    ASSERT_EQ (idle.size(), 2u);
    EXPECT_EQ (idle[0].colour, c);
    EXPECT_EQ (idle[1].colour, c.withAlpha ((juce::uint8) 0xcc));
    // Horizontal arrows: to the left and right of the handle, not above it.
    EXPECT_GT (idle[1].bounds.getWidth(), idle[1].bounds.getHeight());

    const auto held = paint (true);
    ASSERT_EQ (held.size(), 2u);
    // Held, both paths lose their saturation, and the arrows also lose the 0xcc translucency they
    // had when idle.
    EXPECT_EQ (held[0].colour, c.withSaturation (0.0f));
    EXPECT_EQ (held[1].colour, c.withSaturation (0.0f));

    h.vertical = true;
    const auto vertical = paint (false);
    EXPECT_GT (vertical[1].bounds.getHeight(), vertical[1].bounds.getWidth());
}

//==============================================================================
TEST (DrawnRotarySliders, SetUpTextAndHighlight)
{
    CircleSlider circle;
    CubeSlider cube;
    OverdriveSlider overdrive;
    // Checks the settings shared by the three sliders through their common base class.
    for (DrawnRotarySlider* s : { (DrawnRotarySlider*) &circle, (DrawnRotarySlider*) &cube, (DrawnRotarySlider*) &overdrive })
    {
        EXPECT_EQ (s->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (s->getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_EQ (s->getMinimum(), 0.0);
        EXPECT_EQ (s->getMaximum(), 127.0);
        EXPECT_FALSE (s->isScrollWheelEnabled());
        EXPECT_TRUE (s->isOpaque());
        EXPECT_EQ (s->hue, 9);
    }
    EXPECT_EQ (circle.getInterval(), 1.0);
    EXPECT_EQ (overdrive.getInterval(), 0.01);
    EXPECT_EQ (overdrive.getName(), "Overdrive");
    EXPECT_EQ (overdrive.getTextBoxWidth(), 60);
    EXPECT_EQ (overdrive.getTextBoxHeight(), 20);

    // The fraction is cut off, not rounded, so 42.9 reads 42. Text without a number counts as 0.
    EXPECT_EQ (circle.getTextFromValue (42.9), "42");
    EXPECT_EQ (circle.getValueFromText ("17.5"), 17.5);
    EXPECT_EQ (circle.getValueFromText ("abc"), 0.0);
    circle.setRange (0.0, 32767.0, 1.0);
    // With the range up to 32767 typed numbers are scaled by 256: 1.5 x 256 = 384.
    EXPECT_EQ (circle.getValueFromText ("1.5"), 384.0);
    circle.fixedPointText = true;
    // The way back divides by 256: 384.7 / 256 is about 1.503, shown with two decimals.
    EXPECT_EQ (circle.getTextFromValue (384.7), "1.50");

    std::vector<float> seen;
    // The negative amount lifts the highlight to 1. Each later call takes off 0.5 until the value
    // rests at -0.5. Multiples of 0.5 are exact in float, so the whole sequence can be compared
    // for equality.
    circle.decayHighlight (-1.0f);
    seen.push_back (circle.highlight);
    for (int i = 0; i < 5; ++i)
    {
        circle.decayHighlight (0.5f);
        seen.push_back (circle.highlight);
    }
    EXPECT_EQ (seen, (std::vector<float> { 1.0f, 0.5f, 0.0f, -0.5f, -0.5f, -0.5f }));

    {
        CubeSlider c;
        const auto bright = houseLookAndFeel().getHueShades (9).bright;
        EXPECT_EQ (c.mainColour(), bright);
        c.highlight = 1.0f;
        EXPECT_EQ (c.mainColour().getARGB(), 0xfff0f0f0u);
    }
}

TEST (DrawnRotarySliders, WheelFollowsTheSharedValue)
{
    juce::Value wheelAllowed (false);
    CubeSlider cube;
    cube.referToValue (wheelAllowed);
    EXPECT_FALSE (cube.isScrollWheelEnabled());
    wheelAllowed = true;
    // juce::Value notifies its listeners by a posted message, so the slider follows only once the
    // message loop has run.
    EXPECT_TRUE (waitUntil ([&] { return cube.isScrollWheelEnabled(); }));
    wheelAllowed = false;
    EXPECT_TRUE (waitUntil ([&] { return !cube.isScrollWheelEnabled(); }));
}

TEST (DrawnRotarySliders, CircleRingsGrowWithTheValue)
{
    CircleSlider circle;
    circle.setBounds (0, 0, 80, 100);
    const auto paths = [&] { return RenderHarness::recordComponent (circle).opsOfKind (DrawOp::Kind::fillPath); };
    circle.setValue (0.0);
    // n = 25 / 127 x 5 < 1: one ring of the outer radius, then the outline.
    const auto atZero = paths();
    ASSERT_GE (atZero.size(), 2u);
    const int textBox = circle.getTextBoxHeight();
    // The diameter is limited by the width less 4 and by the height left above the text box less
    // 4. With a text box 20 high both come to 76.
    const float D = (float) juce::jmin (76, 100 - textBox - 4);
    EXPECT_NEAR (atZero[0].bounds.getWidth(), D + 2.0f, 1.0f);

    circle.setValue (102.0);
    const auto full = paths();
    circle.setValue (127.0);
    // At 102 the offset of 25 already makes 127 / 127 x 5 = 5, the full number of rings, so a
    // higher value adds no paths.
    EXPECT_EQ (paths().size(), full.size()); // 102 and above fill completely
    EXPECT_GT (full.size(), atZero.size() + 3);
}

TEST (DrawnRotarySliders, OtherLookAndFeelPaintsOnlyTheBackground)
{
    juce::LookAndFeel_V4 other;
    CircleSlider circle;
    CubeSlider cube;
    OverdriveSlider overdrive;
    for (juce::Slider* s : { (juce::Slider*) &circle, (juce::Slider*) &cube, (juce::Slider*) &overdrive })
    {
        s->setLookAndFeel (&other);
        s->setBounds (0, 0, 60, 80);
        s->setValue (80.0);
        // Calls paint directly, so child components such as the text box add no operations and
        // just the background fill is left.
        const auto rec = RenderHarness::record (60, 80, [s] (juce::Graphics& g) { s->paint (g); });
        ASSERT_EQ (rec.ops.size(), 1u);
        EXPECT_EQ (rec.ops[0].colour.getARGB(), 0xff1e1e1eu);
        // Detaches the local look before the test ends, so that no slider still refers to it.
        s->setLookAndFeel (nullptr);
    }
}

TEST (OverdriveSlider, OutlinePointsFromGradientNoise)
{
    OverdriveSlider s;
    // Values of the reference noise function.
    EXPECT_NEAR (s.noise (3.14, 42.0, 7.0), 0.13691995878400012, 1.0e-12);
    // Gradient noise is zero at whole-number coordinates, which makes this an exact check.
    EXPECT_EQ (s.noise (1.0, 2.0, 3.0), 0.0);
    for (int i = 0; i < OverdriveSlider::pointCount; ++i)
    {
        const double theta = juce::MathConstants<double>::twoPi * i / OverdriveSlider::pointCount;
        EXPECT_NEAR (s.circlePoints[(size_t) i].x, std::cos (theta), 1.0e-6);
        const auto p = s.shapePoints[(size_t) i];
        const double rho = std::hypot (p.x, p.y);
        // Maps the noise from -1..1 to 0..1. The radius then runs from 1.1 down to 0.4; noise 0,
        // for example, gives n = 0.5 and a radius of 0.75. The two range checks below allow 0.01
        // of slack.
        const double n = (s.noise ((double) i / 256.0 * 78.0, 0.6, 1.0) + 1.0) / 2.0;
        EXPECT_NEAR (rho, 1.1 - 0.7 * n, 1.0e-5);
        EXPECT_GE (rho, 0.39);
        EXPECT_LE (rho, 1.11);
    }
}
} // namespace
