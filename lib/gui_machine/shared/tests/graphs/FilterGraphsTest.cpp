#include <cmath>

#include <gtest/gtest.h>

#include "GraphTestSupport.h"
#include "gui_shared/graphs/FilterGraph.h"
#include "gui_shared/graphs/MultimodeFilterComponent.h"

using namespace graphtest;
using zandorix::MultimodeFilterComponent;

TEST (MultimodeFilter, ResonanceToQ)
{
    const std::pair<float, float> cases[] = { { 0, 0.51f },   { 15, 1.0f },   { 31, 2.5f },   { 39, 4.4f },
                                              { 119, 66.0f }, { 127, 70.0f }, { 200, 70.0f }, { -5, 0.51f } };
    for (const auto& [r, q] : cases)
        EXPECT_NEAR (MultimodeFilterComponent::resonanceToFilterQ (r), q, 1e-4f) << r;
}

TEST (MultimodeFilter, AttenuationAtTheCutoff)
{
    // The response functions of the types, evaluated where fx equals fc (position = frequency / 128).
    MultimodeFilterComponent graph;
    struct Case
    {
        int type;
        float q, db;
    };
    const Case cases[] = {
        { 0, 1.0f, 3.01f }, { 0, 0.51f, 8.86f }, { 0, 70.0f, -33.89f }, { 2, 1.0f, -3.01f }, { 7, 70.0f, 2.84f }
    }; // type 7 keeps Q 0.51
    for (const auto& c : cases)
    {
        graph.setFilterType (c.type);
        EXPECT_NEAR (graph.response (64.0f, c.q, 0.5f), c.db, 0.01f) << c.type << " q " << c.q;
    }
    // Far below the cutoff the low pass passes (the numerators carry a 3 dB offset) and the high pass attenuates strongly.
    graph.setFilterType (0);
    EXPECT_NEAR (graph.response (96.0f, 1.0f, 0.0f), 3.01f, 0.01f);
    graph.setFilterType (4);
    EXPECT_GT (graph.response (96.0f, 1.0f, 0.0f), 60.0f);
    graph.setFilterType (5); // the notch itself is infinite
    EXPECT_TRUE (std::isinf (graph.response (64.0f, 1.0f, 0.5f)));
}

TEST (MultimodeFilter, SettersCurveAndControlPoint)
{
    MultimodeFilterComponent graph;
    graph.setBounds (0, 0, 400, 100);
    graph.setFrequency (32512.0f);
    EXPECT_FLOAT_EQ (graph.frequency, 127.0f);
    EXPECT_FLOAT_EQ (graph.controlPoint.x, 127.0f);
    EXPECT_EQ (graph.controlPoint.getBounds(), graph.getLocalBounds());
    EXPECT_FLOAT_EQ (graph.controlPoint.xScale, 128.0f / 400.0f);

    graph.setResonance (119.0f);
    EXPECT_NEAR (graph.quality, 66.0f, 1e-4f);
    EXPECT_FLOAT_EQ (graph.controlPoint.y, 119.0f);
    ASSERT_FALSE (graph.curve.isEmpty());
    EXPECT_TRUE (isFinite (graph.curve));
    // Stretched to 0 .. W + 1, then x' = 1.02 x - 2; the closing edges lie below the graph.
    const auto b = graph.curve.getBounds();
    EXPECT_NEAR (b.getX(), -2.0f, 0.01f);
    EXPECT_NEAR (b.getRight(), 1.02f * 401.0f - 2.0f, 0.01f);
    EXPECT_NEAR (b.getBottom(), 102.0f, 0.01f);
    EXPECT_LT (b.getY(), -60.0f); // the resonance peak, 2 pixels per dB above 0 dB
}

TEST (MultimodeFilter, NonFiniteSamplesAndDegenerateSizes)
{
    MultimodeFilterComponent graph;
    graph.setBounds (0, 0, 200, 80);
    graph.setFilterType (5);
    graph.setFrequency (0.0f); // the notch falls exactly on the first sample
    ASSERT_FALSE (graph.samples.isEmpty());
    EXPECT_EQ (graph.samples.getFirst().x, 0.0f);
    EXPECT_TRUE (std::isinf (graph.samples.getFirst().y));
    ASSERT_FALSE (graph.retainedSamples.isEmpty());
    EXPECT_GT (graph.retainedSamples.getFirst().x, 0.0f);
    EXPECT_TRUE (isFinite (graph.curve));

    // Narrower than a pixel: at most one sample, and the previous curve stays.
    const auto previous = graph.curve;
    graph.setSize (0, 80);
    graph.setFrequency (64.0f * 256.0f);
    EXPECT_TRUE (graph.samples.isEmpty());
    EXPECT_EQ (graph.curve.getBounds(), previous.getBounds());

    // Bad values from the owner never reach the curve.
    graph.setBounds (0, 0, 200, 80);
    graph.setFrequency (std::nanf (""));
    graph.setResonance (INFINITY);
    EXPECT_TRUE (isFinite (graph.curve));
}

TEST (MultimodeFilter, DragThroughTheControlPoint)
{
    juce::Component parent;
    MultimodeFilterComponent graph;
    parent.addAndMakeVisible (graph);
    graph.setBounds (0, 0, 128, 128);
    graph.setFrequency (20.0f * 256.0f);
    graph.setResonance (10.0f);
    ChangeCounter counter (graph);

    auto& cp = graph.controlPoint;
    const juce::Point<float> from (40, 40);
    cp.mouseMove (mouseAt (graph, from));
    graph.setResonance (10.0f); // hovering alone holds nothing back
    EXPECT_FLOAT_EQ (graph.resonance, 10.0f);
    cp.mouseDown (mouseAt (graph, from));
    cp.mouseDrag (mouseAt (graph, { 70, 20 }, from)); // 30 right, 20 up at 1 value per pixel
    EXPECT_GE (counter.delivered(), 1);
    EXPECT_FLOAT_EQ (graph.frequency, 50.0f);
    EXPECT_FLOAT_EQ (graph.resonance, 30.0f);

    // While dragging, the owner's echo is ignored but a type change still applies.
    graph.setFrequency (5.0f * 256.0f);
    graph.setResonance (5.0f);
    graph.setFilterType (4);
    EXPECT_FLOAT_EQ (graph.frequency, 50.0f);
    EXPECT_FLOAT_EQ (graph.resonance, 30.0f);
    EXPECT_EQ (graph.filterType, 4);

    cp.mouseUp (mouseAt (graph, { 70, 20 }, from));
    graph.setFrequency (5.0f * 256.0f);
    EXPECT_FLOAT_EQ (graph.frequency, 5.0f);

    // Disabled: control point moves do not reach the graph.
    graph.setEnabled (false);
    const int before = counter.delivered();
    cp.mouseMove (mouseAt (graph, from));
    cp.mouseDown (mouseAt (graph, from));
    cp.mouseDrag (mouseAt (graph, { 90, 40 }, from));
    EXPECT_EQ (counter.delivered(), before);
    EXPECT_FLOAT_EQ (graph.frequency, 5.0f);
    cp.mouseUp (mouseAt (graph, { 90, 40 }, from));
}

TEST (MultimodeFilter, DrawsOnlyWithTheHouseLook)
{
    MultimodeFilterComponent graph;
    graph.setBounds (0, 0, 200, 80);
    graph.setFrequency (64.0f * 256.0f);
    const auto& shades = houseLookAndFeel().getHueShades (9);
    const auto rec = RenderHarness::recordComponent (graph);
    EXPECT_EQ (rec.pixel (5, 2), shades.darkest);
    EXPECT_FALSE (pathsOf (rec, shades.bright).empty());

    juce::LookAndFeel_V4 other;
    graph.setLookAndFeel (&other);
    EXPECT_TRUE (RenderHarness::recordComponent (graph).ops.empty());
    graph.setLookAndFeel (nullptr);
}

//==============================================================================
namespace
{
/** Hovers the handle, drags it to (x, y) and releases. */
void dragHandle (FilterGraph& g, int handle, juce::Point<float> to)
{
    g.createCurvePath();
    const juce::Point<float> at (g.handles[(size_t) handle].x, g.handles[(size_t) handle].y);
    drag (g, at, { to });
}
} // namespace

TEST (NodeFilters, BandPassEdges)
{
    BPFilter g;
    g.setBounds (0, 0, 127, 80); // one pixel per unit: mouse x is the node x
    g.setHandleX (0, 20.0);
    EXPECT_EQ (g.nodes[1].x, 32); // bandwidth 0: the minimum width

    struct Case
    {
        float mouseX;
        int bandwidth, upper;
    };
    const Case cases[] = { { 70, 48, 75 }, { 20, 0, 32 }, { 25, 0, 32 }, { 127, 111, 128 } };
    for (const auto& c : cases)
    {
        dragHandle (g, 1, { c.mouseX, 40 });
        EXPECT_EQ (g.bandwidth, c.bandwidth) << c.mouseX;
        EXPECT_EQ (g.nodes[1].x, c.upper) << c.mouseX;
        EXPECT_EQ (g.nodes[0].x, 20);
    }

    // The lower edge keeps the bandwidth, and cannot pass the upper edge.
    g.bandwidth = 20;
    g.updateBandwidthHandle();
    const int upper = g.nodes[1].x;
    dragHandle (g, 0, { 10, 40 });
    EXPECT_EQ (g.nodes[0].x, 10);
    EXPECT_EQ (g.nodes[1].x, upper - 10);
    dragHandle (g, 0, { 126, 40 });
    EXPECT_EQ (g.nodes[0].x, upper - 10);
}

TEST (NodeFilters, HandlesSitOnTheCurve)
{
    BPFilter g;
    g.setBounds (0, 0, 254, 100);
    g.setHandleX (0, 40.0);
    g.bandwidth = 50;
    g.updateBandwidthHandle();
    const auto curve = g.createCurvePath();
    const auto t = g.getGraphTransform();
    // Level 64 at 64 / 127 of the way up from level -5 (bottom) to 122 (10 pixels below the top).
    EXPECT_NEAR (juce::Point<float> (0, 64).transformedBy (t).y, 100.0f - 90.0f * 69.0f / 127.0f, 1e-3f);
    for (const auto& h : g.handles)
    {
        juce::Point<float> onPath;
        curve.getNearestPoint ({ h.x, h.y }, onPath);
        EXPECT_LT (onPath.getDistanceFrom ({ h.x, h.y }), 1.5f);
    }
    EXPECT_NEAR (g.handles[0].x, 80.0f, 3.0f); // the rising slope ends at x0

    // Another look draws nothing, but the handles still follow the nodes.
    juce::LookAndFeel_V4 other;
    g.setLookAndFeel (&other);
    g.setHandleX (0, 60.0);
    EXPECT_TRUE (RenderHarness::recordComponent (g).ops.empty());
    EXPECT_NEAR (g.handles[0].x, 120.0f, 3.0f);
    g.setLookAndFeel (nullptr);
}

TEST (NodeFilters, ShelfLevelAndGuards)
{
    ShelvingFilter g;
    g.setBounds (0, 0, 127, 100);
    g.FilterGraph::setHandleY (0, 127);
    g.setHandlePosition (60);
    g.setHandleY (0, 30); // whatever the index: the shelf level of node 1
    EXPECT_EQ (g.nodes[0].level, 127);
    EXPECT_EQ (g.nodes[1].level, 30);

    // Level handle: above the top gives 127, below the bottom 0.
    dragHandle (g, 1, { 10, -50 });
    EXPECT_EQ (g.nodes[1].level, 127);
    dragHandle (g, 1, { 10, 500 });
    EXPECT_EQ (g.nodes[1].level, 0);

    // While handle 1 is held, the owner's level is ignored; the drag itself still moves it.
    g.createCurvePath();
    const juce::Point<float> at (g.handles[1].x, g.handles[1].y);
    g.mouseMove (mouseAt (g, at));
    g.mouseDown (mouseAt (g, at));
    g.setHandleY (1, 90);
    EXPECT_EQ (g.nodes[1].level, 0);
    g.mouseDrag (mouseAt (g, { at.x, 50 }, at));
    EXPECT_EQ (g.nodes[1].level, 63);
    g.mouseUp (mouseAt (g, { at.x, 50 }, at));
    g.setHandleY (1, 90);
    EXPECT_EQ (g.nodes[1].level, 90);
}

TEST (NodeFilters, EqualDistancesHoverBothAndNothingWithoutSize)
{
    BPFilter g;
    g.setBounds (0, 0, 127, 80);
    g.updateBandwidthHandle();
    g.createCurvePath(); // lower edge 0, upper edge 12: the curve is symmetric about x 6
    const auto& h0 = g.handles[0];
    const auto& h1 = g.handles[1];
    ASSERT_NEAR (h0.y, h1.y, 1e-4f);
    g.mouseMove (mouseAt (g, { h0.x + 1, h0.y }));
    EXPECT_TRUE (h0.active);
    EXPECT_FALSE (h1.active);

    const juce::Point<float> middle ((h0.x + h1.x) / 2.0f, h0.y);
    ChangeCounter counter (g);
    g.mouseMove (mouseAt (g, middle));
    EXPECT_TRUE (h0.active && h1.active);
    g.mouseDown (mouseAt (g, middle));
    g.mouseDrag (mouseAt (g, { 60, middle.y }, middle));
    EXPECT_EQ (counter.delivered(), 2); // once per hovered handle
    EXPECT_EQ (g.nodes[0].x, 12);       // bounded by the upper edge as it was
    g.mouseUp (mouseAt (g, { 60, middle.y }, middle));

    BPFilter empty;
    empty.setBounds (0, 0, 0, 0);
    empty.handles[0].active = true;
    empty.mouseDrag (mouseAt (empty, { 10, 10 }, { 0, 0 }));
    EXPECT_EQ (empty.nodes[0].x, 0);
    EXPECT_TRUE (isFinite (empty.createCurvePath()));
}
