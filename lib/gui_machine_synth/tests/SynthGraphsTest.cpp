/*
 * Tests the filter response graph and the reverb decay graph, from their numbers to their pixels.
 * For the filter, cutoff and resonance feed a table lookup and a sampled response, which becomes a
 * closed curve; each of these stages is checked separately. Cutoff arrives as fixed point with 256
 * steps to the unit, and values set from outside are ignored while the user drags the point. The
 * reverb graph is checked through its highlight and through the size of the cube it draws.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GraphTestSupport.h"
#include "gui_synth/SynthGraphs.h"

using graphtest::ChangeCounter;
using graphtest::mouseAt;
using zandorix::FourPoleFilterComponent;

TEST (FourPoleFilter, ResonanceFeedbackTable)
{
    // The feedback is interpolated in a table, across rows by cutoff and across columns by
    // resonance. Cutoff 47 lands midway between the table values 3 and 12, so 3 + 9 * 0.5 = 7.5 is
    // expected, and with boost a resonance of 62 at full cutoff gives 16.8125. Negative inputs are
    // treated as 0.
    struct Case
    {
        int q, r;
        bool boost;
        double k;
    } const cases[] = {
        { 0, 0, false, 1.0 },
        { 63, 63, false, 5.0 },
        { 127, 127, false, 17.0 },
        { 127, 127, true, 17.1984375 },
        // boost: resonance 62 -> g 124 (column 4.8125), 63 -> 126 (column 4.9375); row 4 at cutoff 127
        { 127, 62, true, 16.0 + 0.8125 * 1.0 },
        { 127, 63, true, 16.0 + 0.9375 * 1.0 },
        // halfway between rows 0 and 1 (q 15.5 is not whole: q 31 is row 1), column 3 exactly (g 95)
        { 31, 95, false, 3.0 },
        { 47, 95, false, 3.0 + (12.0 - 3.0) * 0.5 },
        { -5, -5, false, 1.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (FourPoleFilterComponent::resonanceFeedback (c.q, c.r, c.boost), c.k, 1.0e-9) << c.q << " " << c.r << " " << c.boost;
}

TEST (FourPoleFilter, FrequencyFromFixedPointAndDragRules)
{
    FourPoleFilterComponent filter;
    filter.setSize (256, 128);
    EXPECT_TRUE (filter.isOpaque());
    // The scales turn pixels into control units: 128 / 256 = 0.5 across and 128 / 128 = 1 down.
    EXPECT_FLOAT_EQ (filter.point.xScale, 0.5f);
    EXPECT_FLOAT_EQ (filter.point.yScale, 1.0f);
    EXPECT_EQ (filter.point.getBounds(), filter.getLocalBounds());

    // 32512 is 127 * 256, the top of the range. Resonance, in contrast, is passed in plain units.
    filter.setFrequency (32512.0f);
    EXPECT_FLOAT_EQ (filter.getFrequency(), 127.0f);
    EXPECT_FLOAT_EQ (filter.point.x, 127.0f);
    filter.setFrequency (0.0f);
    EXPECT_FLOAT_EQ (filter.getFrequency(), 0.0f);
    EXPECT_FLOAT_EQ (filter.point.x, 0.0f);
    filter.setResonance (40.0f);
    EXPECT_FLOAT_EQ (filter.point.y, 40.0f);

    ChangeCounter changes (filter);
    auto& p = filter.point;
    p.mouseMove (mouseAt (filter, { 100, 60 }));
    p.mouseDown (mouseAt (filter, { 100, 60 }));
    // The pointer moves 64 px right and 20 px up from the press. At scales of 0.5 and 1 that takes
    // cutoff from 0 to 32 and resonance from 40 to 60; upward movement increases the value.
    p.mouseDrag (mouseAt (filter, { 164, 40 }, { 100, 60 })); // +32 cutoff, +20 resonance
    ASSERT_TRUE (tltest::waitUntil ([&] { return changes.count > 0; }));
    EXPECT_FLOAT_EQ (filter.getFrequency(), 32.0f);
    EXPECT_FLOAT_EQ (filter.getResonance(), 60.0f);

    filter.setFrequency (100.0f * 256.0f); // the model echo while dragging is ignored
    filter.setResonance (5.0f);
    EXPECT_FLOAT_EQ (filter.getFrequency(), 32.0f);
    EXPECT_FLOAT_EQ (filter.getResonance(), 60.0f);

    p.mouseUp (mouseAt (filter, { 164, 40 }, { 100, 60 }));
    // Once the button is released, values from outside are accepted again.
    filter.setFrequency (100.0f * 256.0f);
    EXPECT_FLOAT_EQ (filter.getFrequency(), 100.0f);
}

TEST (FourPoleFilter, ResponseStepsAndCurve)
{
    FourPoleFilterComponent filter;
    filter.setSize (170, 90);
    filter.boost = true;
    filter.setResonance (127.0f);
    filter.setFrequency (64.0f * 256.0f);
    const auto samples = filter.computeResponse (170);
    ASSERT_GT (samples.size(), 10u);
    EXPECT_FLOAT_EQ (samples.front().x, 0.0f);
    bool sawRise = false, sawFall = false;
    for (size_t i = 1; i < samples.size(); ++i)
    {
        // The sampling is finer where the previous sample has a negative y: 0.1 instead of 0.5.
        // Both step sizes have to occur, or the loop would have tested just one branch.
        const float step = samples[i].x - samples[i - 1].x;
        const bool rises = samples[i - 1].y < 0.0f;
        EXPECT_NEAR (step, rises ? 0.1f : 0.5f, 1.0e-3f) << i;
        (rises ? sawRise : sawFall) = true;
    }
    EXPECT_TRUE (sawRise);
    EXPECT_TRUE (sawFall);

    // The curve encloses the area down to the bottom corners (after the 1.02 stretch and the 2 px shift).
    ASSERT_FALSE (filter.curve.isEmpty());
    EXPECT_TRUE (graphtest::isFinite (filter.curve));
    const auto b = filter.curve.getBounds();
    EXPECT_NEAR (b.getX(), -2.0f, 1.0e-3f);
    EXPECT_NEAR (b.getRight(), 170.0f * 1.02f - 2.0f, 1.0e-2f);
    // The bottom corners are expected at (-2, 90) and (171.4, 90), since 170 * 1.02 - 2 = 171.4.
    // Both lie outside the 170 px width, which keeps the closing sides of the outline out of view.
    bool leftCorner = false, rightCorner = false;
    for (juce::Path::Iterator it (filter.curve); it.next();)
    {
        leftCorner = leftCorner || (std::abs (it.x1 + 2.0f) < 1.0e-3f && std::abs (it.y1 - 90.0f) < 1.0e-3f);
        rightCorner = rightCorner || (std::abs (it.x1 - (170.0f * 1.02f - 2.0f)) < 1.0e-2f && std::abs (it.y1 - 90.0f) < 1.0e-3f);
    }
    EXPECT_TRUE (leftCorner);
    EXPECT_TRUE (rightCorner);
    // isnormal rejects zero as well as subnormal, infinite and NaN values, so the first response
    // sample, at x = 0, cannot be among those kept.
    for (const auto& s : filter.kept)
        EXPECT_TRUE (std::isnormal (s.x) && std::isnormal (s.y));

    const auto previous = filter.curve;
    filter.setSize (0, 90); // no samples at all: the old curve stays
    EXPECT_TRUE (filter.curve == previous);
}

TEST (FourPoleFilter, SweepGivesFiniteCurves)
{
    FourPoleFilterComponent filter;
    filter.setSize (400, 120);
    for (bool boost : { false, true })
        for (int f = 0; f <= 127; f += 9)
            for (int r = 0; r <= 127; r += 21)
            {
                // The boost field is assigned directly, so the curve is rebuilt by hand after the
                // three inputs are in place. The grid has 2 * 15 * 7 = 210 combinations and ends
                // at 126 on both axes.
                filter.boost = boost;
                filter.setFrequency ((float) f * 256.0f);
                filter.setResonance ((float) r);
                filter.updateCurve();
                EXPECT_TRUE (graphtest::isFinite (filter.curve)) << f << " " << r << " " << boost;
            }
}

TEST (FourPoleFilter, ZeroDecibelsLiesFortyPixelsDown)
{
    FourPoleFilterComponent filter;
    filter.setHue (6);
    filter.setResonance (0.0f);
    filter.setFrequency (127.0f * 256.0f);
    // No size is set before the snapshot, so the kept samples are read only after it.
    const auto image = RenderHarness::snapshot (filter, 170, 120);
    const auto colour0 = houseLookAndFeel().getHueShades (6).bright;
    // A kept sample (u, 2 dB) is drawn 40 px lower, at x stretched over the width.
    const auto& kept = filter.kept;
    ASSERT_GT (kept.size(), 100u);
    const auto sample = kept[kept.size() / 2];
    // Repeats the curve's horizontal mapping: the first and last kept samples are spread over the
    // width, stretched by 1.02 and moved 2 px left.
    const float x = (sample.x - kept.front().x) / (kept.back().x - kept.front().x) * 170.0f * 1.02f - 2.0f;
    int best = 1000;
    // Seven rows are searched for the closest match, because the position is cut to whole pixels
    // and the stroke is blended at its edges.
    for (int y = (int) sample.y + 40 - 3; y <= (int) sample.y + 40 + 3; ++y)
        best = std::min (best, RenderHarness::channelDistance (image.getPixelAt ((int) x, y), colour0));
    EXPECT_LT (best, 24) << x << ", " << sample.y;
    EXPECT_LT (RenderHarness::channelDistance (image.getPixelAt (20, 5), houseLookAndFeel().getHueShades (6).darkest), 4);
}

TEST (ReverbDecayGraph, DefaultsHighlightAndCube)
{
    ReverbDecayGraph graph;
    EXPECT_TRUE (graph.isOpaque());
    EXPECT_EQ (graph.hue, 9);
    EXPECT_EQ (graph.getValue(), 0.0);

    // An arbitrary value between the two ends, so that both a restart to 1 and a reset to 0 would
    // be noticed.
    graph.highlight = 0.25f;
    graph.setValue (0.0);
    EXPECT_FLOAT_EQ (graph.highlight, 0.25f); // unchanged value: no restart
    graph.setValue (64.0);
    EXPECT_FLOAT_EQ (graph.highlight, 1.0f);

    const auto darkest = houseLookAndFeel().getHueShades (9).darkest;
    graph.highlight = 0.0f;
    graph.setValue (graph.minimum); // a cube of size 0 at the centre: nothing drawn elsewhere
    auto empty = RenderHarness::snapshot (graph, 100, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
        {
            // The centre is at x = 10 + 80 / 2 = 50 and y = 1 + 80 / 2 = 41; a 5 x 5 patch around
            // it is left out, since even a cube of size 0 may mark its centre.
            if (std::abs (x - 50) > 2 || std::abs (y - 41) > 2)
            {
                ASSERT_LT (RenderHarness::channelDistance (empty.getPixelAt (x, y), darkest), 4) << x << "," << y;
            }
        }

    graph.setValue (129.0); // full size: s = 0.64 * 80; front top edge at y = 1 + (80 - s) / 2 - 0.12 s
    // Cleared after setValue, because a changed value sets the highlight back to 1 and would alter
    // the colours.
    graph.highlight = 0.0f;
    auto full = RenderHarness::snapshot (graph, 100, 80);
    // Here s = 51.2, oy = 15.4 and ox = 24.4. The edge is at 15.4 - 6.144 = 9.256, so rows 8 to 10
    // are searched in column 62.
    const float s = 0.64f * 80.0f, oy = 1.0f + (80.0f - s) / 2.0f, ox = 10.0f + (80.0f - s) / 2.0f;
    const int fy = (int) std::floor (oy - 0.12f * s), fx = (int) (ox + 0.74f * s);
    const auto colour0 = houseLookAndFeel().getHueShades (9).bright;
    int best = 1000;
    for (int y = fy - 1; y <= fy + 1; ++y)
        best = std::min (best, RenderHarness::channelDistance (full.getPixelAt (fx, y), colour0));
    // The limit is loose because a thin edge that falls between pixel rows is blended with its
    // surroundings.
    EXPECT_LT (best, 60);
}
