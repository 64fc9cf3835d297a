#include <gtest/gtest.h>

#include "GraphTestSupport.h"
#include "gui_shared/graphs/EnvelopeGraphs.h"

using namespace graphtest;

namespace
{
struct Amp : ::testing::Test
{
    Amp()
    {
        g.setHue (9);
        g.setBounds (0, 0, 147, 60); // usable 127 x 40
        g.setAttack (40);
        g.setHold (30);
        g.setDecay (50);
        place();
    }
    void place() { g.buildCurvePath (g.attack / 127.0f, g.hold / 127.0f, g.decay / 127.0f); }
    juce::Point<float> handle (int i)
    {
        place();
        return { g.handles[(size_t) i].x, g.handles[(size_t) i].y };
    }
    AmpEnvelopeGraph g;
};
} // namespace

TEST_F (Amp, HandlesAndSpecialStages)
{
    struct Case
    {
        float attack, hold, decay;
        bool holdShown, decayShown;
        float xA, xH, xD;
    };
    // Pixel x of the handles: margin 10 + 127 x unit position; stages take at most 0.33 of the width.
    const Case cases[] = {
        { 127, 127, 0, true, true, 10 + 127 * 0.33f, 10 + 127 * 0.66f, 10 + 127 * 0.66f },
        { 0, 0, 63.5f, false, true, 10, -1, 10 + 127 * (0.33f + 0.165f) }, // automatic hold: a full plateau
        { 63.5f, 63.5f, 127, true, false, 10 + 127 * 0.165f, 10 + 127 * 0.33f, -1 },
    };
    for (const auto& c : cases)
    {
        g.setAttack (c.attack);
        g.setHold (c.hold);
        g.setDecay (c.decay);
        const auto path = g.buildCurvePath (c.attack / 127.0f, c.hold / 127.0f, c.decay / 127.0f);
        EXPECT_EQ (g.handles[1].visible, c.holdShown);
        EXPECT_EQ (g.handles[2].visible, c.decayShown);
        EXPECT_NEAR (g.handles[0].x, c.xA, 0.01f);
        EXPECT_NEAR (g.handles[0].y, 10.0f, 0.01f);
        if (c.holdShown)
        {
            EXPECT_NEAR (g.handles[1].x, c.xH, 0.01f);
        }
        if (c.decayShown)
        {
            EXPECT_NEAR (g.handles[2].x, c.xD, 0.01f);
            EXPECT_NEAR (g.handles[2].y, 50.0f, 0.01f);
        }
        else
            EXPECT_NEAR (path.getBounds().getRight(), 1.5f, 1e-4f); // stays up past the right edge
    }

    // "Auto" over the automatic plateau: glyphs centred near its middle, baseline 25.
    g.setAttack (0);
    g.setHold (0);
    const auto rec = RenderHarness::recordComponent (g);
    const auto glyphs = rec.opsOfKind (RenderHarness::DrawOp::Kind::glyph);
    ASSERT_EQ (glyphs.size(), 4u);
    const float middle = (glyphs.front().bounds.getX() + glyphs.back().bounds.getRight()) / 2.0f;
    EXPECT_NEAR (middle, (float) (int) (0.165f * 127.0f + 10.0f), 3.5f); // glyph outlines, not advances
}

TEST_F (Amp, DragsStayOffTheSpecialValues)
{
    ChangeCounter counter (g);
    drag (g, handle (1), { handle (1) + juce::Point<float> (-300, 0) });
    EXPECT_EQ (g.hold, 1.0f);
    drag (g, handle (2), { handle (2) + juce::Point<float> (300, 0) });
    EXPECT_EQ (g.decay, 126.0f);
    drag (g, handle (0), { handle (0) + juce::Point<float> (-300, 0) });
    EXPECT_EQ (g.attack, 0.0f);
    drag (g, handle (0), { handle (0) + juce::Point<float> (21, 0) }); // 21 pixels of 0.33 x 127
    EXPECT_NEAR (g.attack, 21.0f / 0.33f, 1e-3f);
    EXPECT_EQ (counter.delivered(), 4);
}

TEST_F (Amp, OwnerUpdatesAreNeverLost)
{
    // Hovering alone does not hold a value back.
    g.mouseMove (mouseAt (g, handle (0)));
    ASSERT_TRUE (g.handles[0].active);
    g.setAttack (90);
    EXPECT_EQ (g.attack, 90.0f);
    g.mouseExit (mouseAt (g, { -5, -5 }));
    EXPECT_EQ (g.attack, 90.0f);

    // During a drag the owner's value waits and applies when the drag ends.
    const auto at = handle (0);
    g.mouseMove (mouseAt (g, at));
    g.mouseDown (mouseAt (g, at));
    g.mouseDrag (mouseAt (g, at + juce::Point<float> (7, 0), at));
    const float dragged = g.attack;
    g.setAttack (20);
    g.setDecay (70); // not the dragged stage: applies at once
    EXPECT_EQ (g.attack, dragged);
    EXPECT_EQ (g.decay, 70.0f);
    g.mouseUp (mouseAt (g, at + juce::Point<float> (7, 0), at));
    EXPECT_EQ (g.attack, 20.0f);
}

TEST_F (Amp, TooSmallForItsMargins)
{
    g.setSize (12, 12);
    drag (g, { 6, 6 }, { { 40, 6 } });
    EXPECT_EQ (g.attack, 40.0f);
    EXPECT_TRUE (isFinite (g.buildCurvePath (0.3f, 0.2f, 0.5f)));
    RenderHarness::recordComponent (g);
    g.setAttack (std::nanf (""));
    EXPECT_EQ (g.attack, 40.0f);

    juce::LookAndFeel_V4 other;
    g.setLookAndFeel (&other);
    EXPECT_TRUE (RenderHarness::recordComponent (g).ops.empty());
    g.setLookAndFeel (nullptr);
}

//==============================================================================
namespace
{
template <typename Envelope>
struct PanelRig
{
    PanelRig()
    {
        g.setHue (9);
        g.setBounds (0, 0, 147, 60); // usable 127 x 40
        g.setAttack (40);
        g.setDecay (40);
        g.setSustain (60);
        g.setRelease (40);
    }
    juce::Point<float> handle (int i) { return { g.handles[(size_t) i].x, g.handles[(size_t) i].y }; }
    EnvelopePanelGraph<Envelope> g;
};
} // namespace

TEST (EnvelopePanel, HandlesFollowTheShape)
{
    PanelRig<EnvData> r;
    const auto shape = createEnvelopePath (r.g.envelope);
    ASSERT_EQ (r.g.handles.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (r.g.handles[i].x, 10.0f + 127.0f * shape.handles[i].x, 1e-3f) << i;
        EXPECT_NEAR (r.g.handles[i].y, 10.0f + 40.0f * shape.handles[i].y, 1e-3f) << i;
    }
    EXPECT_TRUE (r.g.handles[2].vertical);
    EXPECT_EQ (r.g.drawnPath.getBounds(),
               shape.path.getBounds().transformedBy (juce::AffineTransform::scale (127, 40).translated (10, 10)));
}

TEST (EnvelopePanel, DragsAndRanges)
{
    PanelRig<EnvData> r;
    ChangeCounter counter (r.g);
    // The full usable height raises sustain by 127 (clamped at 127).
    r.g.setSustain (0);
    drag (r.g, r.handle (2), { r.handle (2) + juce::Point<float> (0, -40) });
    EXPECT_EQ (r.g.envelope.sustain, 127);
    drag (r.g, r.handle (1), { r.handle (1) + juce::Point<float> (21, 0) });
    EXPECT_EQ (r.g.envelope.decay, 40 + (int) (21.0 * 127.0 / (0.33 * 127.0)));
    EXPECT_EQ (counter.delivered(), 2);

    // A drag away from every handle still announces each step.
    const juce::Point<float> away (140, 5);
    r.g.mouseMove (mouseAt (r.g, away));
    for (auto& h : r.g.handles)
        h.active = false;
    r.g.mouseDown (mouseAt (r.g, away));
    r.g.mouseDrag (mouseAt (r.g, away + juce::Point<float> (-3, 0), away));
    r.g.mouseDrag (mouseAt (r.g, away + juce::Point<float> (-6, 0), away));
    r.g.mouseUp (mouseAt (r.g, away + juce::Point<float> (-6, 0), away));
    EXPECT_EQ (counter.delivered(), 4);

    // Infinite-release envelope: dragging the release stops at 126; the decay variant also its decay.
    PanelRig<EnvDataInfRelease> inf;
    drag (inf.g, inf.handle (3), { inf.handle (3) + juce::Point<float> (300, 0) });
    EXPECT_EQ (inf.g.envelope.release, 126);
    PanelRig<EnvDataInfDecayInfRelease> both;
    drag (both.g, both.handle (1), { both.handle (1) + juce::Point<float> (300, 0) });
    EXPECT_EQ (both.g.envelope.decay, 126);
    PanelRig<EnvData> plain;
    drag (plain.g, plain.handle (3), { plain.handle (3) + juce::Point<float> (300, 0) });
    EXPECT_EQ (plain.g.envelope.release, 127);
}

TEST (EnvelopePanel, OwnerUpdatesAreNeverLost)
{
    PanelRig<EnvData> r;
    // Hover over the decay handle, the owner sets 90, the mouse leaves: 90 is shown.
    r.g.mouseMove (mouseAt (r.g, r.handle (1)));
    ASSERT_TRUE (r.g.handles[1].active);
    r.g.setDecay (90);
    r.g.mouseExit (mouseAt (r.g, { -5, -5 }));
    EXPECT_EQ (r.g.envelope.decay, 90);

    // While the sustain handle is dragged its owner value waits; it applies when the drag ends.
    const auto at = r.handle (2);
    r.g.mouseMove (mouseAt (r.g, at));
    r.g.mouseDown (mouseAt (r.g, at));
    r.g.mouseDrag (mouseAt (r.g, at + juce::Point<float> (0, -10), at));
    const int dragged = r.g.envelope.sustain;
    r.g.setSustain (5);
    r.g.setAttack (11);
    EXPECT_EQ (r.g.envelope.sustain, dragged);
    EXPECT_EQ (r.g.envelope.attack, 11);
    r.g.mouseUp (mouseAt (r.g, at + juce::Point<float> (0, -10), at));
    EXPECT_EQ (r.g.envelope.sustain, 5);
    EXPECT_NEAR (r.handle (2).y, 10.0f + 40.0f * (1.0f - 5.0f / 127.0f), 1e-3f);
}

TEST (EnvelopePanel, DegenerateSizesAndShapes)
{
    PanelRig<EnvData> r;
    r.g.setSize (15, 15);
    r.g.setAttack (30);
    drag (r.g, r.handle (0), { r.handle (0) + juce::Point<float> (50, 50) });
    EXPECT_EQ (r.g.envelope.attack, 30);
    EXPECT_TRUE (isFinite (r.g.drawnPath));
    r.g.envelope.type = 12; // unknown shape: an empty path, the handles stay
    r.g.setAttack (10);
    EXPECT_TRUE (r.g.drawnPath.isEmpty());
    EXPECT_EQ (r.g.handles.size(), 4u);
    RenderHarness::recordComponent (r.g);
}

TEST (EnvelopePanel, InfiniteStagesOfTheFmEnvelopes)
{
    // Ranges: attack, decay, release.
    const EnvDataInfRelease inf;
    EXPECT_EQ (inf.attackRange.maximum, 127);
    EXPECT_EQ (inf.decayRange.maximum, 127);
    EXPECT_EQ (inf.releaseRange.maximum, 126);
    const EnvDataInfDecayInfRelease both;
    EXPECT_EQ (both.attackRange.maximum, 127);
    EXPECT_EQ (both.decayRange.maximum, 126);
    EXPECT_EQ (both.releaseRange.maximum, 126);

    // Release 127 on the InfRelease graph: the release stays at the sustain level over its whole span.
    PanelRig<EnvDataInfRelease> r;
    r.g.setRelease (127);
    EXPECT_NEAR (r.handle (3).x, 10.0f + 127.0f * (0.7f + 0.33f), 1e-3f);
    EXPECT_NEAR (r.handle (3).y, r.handle (2).y, 1e-3f);
    r.g.setRelease (126);
    EXPECT_NEAR (r.handle (3).y, 50.0f, 1e-3f);

    // On the plain graph 127 is a finite release.
    PanelRig<EnvData> plain;
    plain.g.setRelease (127);
    EXPECT_NEAR (plain.handle (3).y, 50.0f, 1e-3f);

    // Decay 127 on the InfDecay graph: the level stays at the peak through the sustain.
    PanelRig<EnvDataInfDecayInfRelease> d;
    d.g.setDecay (127);
    EXPECT_NEAR (d.handle (1).y, 10.0f, 1e-3f);
    EXPECT_NEAR (d.handle (2).y, 10.0f, 1e-3f);
    EXPECT_NEAR (d.handle (1).x - d.handle (0).x, 127.0f * 0.33f, 1e-3f);
    d.g.setDecay (126);
    EXPECT_NEAR (d.handle (2).y, 10.0f + 40.0f * (1.0f - 60.0f / 127.0f), 1e-3f);
    // The InfRelease graph keeps a decay of 127 finite.
    r.g.setDecay (127);
    EXPECT_NEAR (r.handle (2).y, 10.0f + 40.0f * (1.0f - 60.0f / 127.0f), 1e-3f);
}
