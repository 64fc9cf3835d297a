/*
 * Tests the envelope shape row and the envelope graph through real button clicks and simulated
 * mouse drags. The row's tests check its layout and how shape and restart combine into one number.
 * The graph's tests drag its handles and compare the envelope fields, the listener log, the path
 * and rendered pixels with what is expected. Handle positions are read from the graph just before
 * each drag, since earlier setters and drags move them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GraphTestSupport.h"
#include "gui_synth/EnvelopeWidgets.h"

using graphtest::ChangeCounter;
using graphtest::drag;

namespace
{
/** A real click through the button's own click handling, then its queued broadcast. */
void click (juce::Button& b, ChangeCounter& changes)
{
    // The count is taken before the click, so the wait ends only on a broadcast that came after
    // it.
    const int before = changes.count;
    // triggerClick() only posts the click, which is why the helper has to wait for its effect.
    b.triggerClick();
    ASSERT_TRUE (tltest::waitUntil ([&] { return changes.count > before; }));
}
} // namespace

TEST (SelectEnvelopeShape, GlyphsTooltipsAndLayout)
{
    SelectEnvelopeShape row;
    row.setSize (560, 24);
    const char* glyphs[] = { "Z", "]", "^", "v", "w", "x" };
    // The parts fill the width exactly: 56 for restart, 6 * 74 = 444 for the shapes and 60 for
    // infinite make 560.
    EXPECT_EQ (row.restartButton.getBounds(), juce::Rectangle<int> (0, 0, 56, 24));
    for (int i = 0; i < 6; ++i)
    {
        auto& b = *row.shapeButtons[(size_t) i];
        EXPECT_EQ (b.getButtonText(), glyphs[i]);
        EXPECT_EQ (b.getRadioGroupId(), 2);
        EXPECT_EQ (b.fixedFontHeight, 20);
        EXPECT_EQ (b.bottomInset, 0);
        EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (56 + 74 * i, 0, 74, 24));
    }
    EXPECT_EQ (row.infiniteButton.getBounds(), juce::Rectangle<int> (500, 0, 60, 24));
    EXPECT_EQ (row.restartButton.getButtonText(), "RESTART");
    EXPECT_EQ (row.restartButton.getTooltip(), "Toggle envelope restart.");
    EXPECT_EQ (row.infiniteButton.getButtonText(), "INFINITE");
    EXPECT_EQ (row.infiniteButton.getTooltip(), "Toggle infinite release.");
    EXPECT_EQ (row.shapeButtons[2]->getTooltip(), "Exponential attack, linear decay/release. Makes the envelope rise quicker and quicker.");
    EXPECT_TRUE (row.shapeButtons[0]->getTooltip().startsWith ("Linear attack and decay/release. Suitable"));
    EXPECT_TRUE (row.shapeButtons[5]->getTooltip().endsWith ("snappy fashion, ending with a tail."));

    row.setSize (100, 24); // narrower than restart plus the fixed part: nothing overlaps or goes negative
    int x = 0;
    for (auto* c : row.getChildren())
        EXPECT_GE (c->getWidth(), 0);
    // Takes the furthest right edge of the restart button and the first shape, which must still
    // lie inside the 100 pixels.
    for (auto* c : { (juce::Component*) &row.restartButton, (juce::Component*) row.shapeButtons[0].get() })
        x = std::max (x, c->getRight());
    EXPECT_LE (x, 100);
}

TEST (SelectEnvelopeShape, ValueFromClicksAndSetValue)
{
    SelectEnvelopeShape row;
    row.setSize (560, 24);
    ChangeCounter changes (row);

    // The value is twice the shape index plus one for restart, so 9 means shape 4 with restart on.
    row.setValue (9);
    EXPECT_TRUE (row.shapeButtons[4]->getToggleState());
    EXPECT_TRUE (row.restartButton.getToggleState());
    // Setting a value from code must not broadcast; the counts further down rise by one for each
    // click alone.
    EXPECT_EQ (changes.delivered(), 0);

    row.setValue (8); // shape 4, restart off
    click (row.restartButton, changes);
    EXPECT_EQ (row.getValue(), 9);
    EXPECT_EQ (changes.delivered(), 1);

    // Choosing shape 2 keeps restart on, 2 * 2 + 1 = 5, and the radio group releases shape 4.
    click (*row.shapeButtons[2], changes);
    EXPECT_EQ (row.getValue(), 5);
    EXPECT_TRUE (row.shapeButtons[2]->getToggleState());
    EXPECT_FALSE (row.shapeButtons[4]->getToggleState());
    EXPECT_EQ (changes.delivered(), 2);

    click (row.infiniteButton, changes);
    // Infinite release is not part of the value: the click broadcasts, but the number stays at 5.
    EXPECT_EQ (row.getValue(), 5);
    EXPECT_TRUE (row.infiniteButton.getToggleState());
    EXPECT_EQ (changes.delivered(), 3);

    click (row.restartButton, changes);
    EXPECT_EQ (row.getValue(), 4);
    EXPECT_EQ (changes.delivered(), 4);
}

namespace
{
using Graph = EnvelopeSelector<EnvDataInfRelease>;

// Writes each callback as listener name, stage letter and value, such as "first A127". Several
// listeners can share one log, which makes their calling order visible. The log is held by
// reference and must outlive the listener.
struct StageLog : Graph::Listener
{
    StageLog (std::vector<juce::String>& log, const char* name) : log (log), name (name) {}
    void attackChanged (Graph*, int v) override { log.push_back (name + juce::String (" A") + juce::String (v)); }
    void decayChanged (Graph*, int v) override { log.push_back (name + juce::String (" D") + juce::String (v)); }
    void sustainChanged (Graph*, int v) override { log.push_back (name + juce::String (" S") + juce::String (v)); }
    void releaseChanged (Graph*, int v) override { log.push_back (name + juce::String (" R") + juce::String (v)); }
    std::vector<juce::String>& log;
    juce::String name;
};

// The centre of a handle in the graph's coordinates, used as the start of a drag.
juce::Point<float> at (const GraphHandle& h) { return { h.x, h.y }; }
} // namespace

TEST (EnvelopeSelector, DefaultsAndDragLimits)
{
    Graph graph;
    EXPECT_EQ (graph.getWidth(), 200);
    EXPECT_EQ (graph.getHeight(), 200);
    EXPECT_TRUE (graph.isOpaque());
    EXPECT_EQ (graph.envelope.type, 1);
    EXPECT_EQ (graph.envelope.releaseRange.maximum, 126);
    graph.setSize (220, 220);

    std::vector<juce::String> log;
    StageLog first (log, "first"), second (log, "second");
    graph.addListener (&first);
    graph.addListener (&second);
    // Added twice on purpose: the log below has a single "first" entry, so a duplicate is ignored.
    // It also shows that the listener added last is called first.
    graph.addListener (&first);

    drag (graph, at (graph.points[0]), { at (graph.points[0]) + juce::Point<float> (66, 0) });
    EXPECT_EQ (graph.envelope.attack, 127);
    EXPECT_EQ (log, (std::vector<juce::String> { "second A127", "first A127" }));

    graph.setAttack (0);
    graph.setRelease (100);
    // Drops earlier entries, so that the last one checked below comes from this drag.
    log.clear();
    // Pulls far past the right edge. A drag stops at 126, the release range's maximum; 127 stands
    // for an endless release and is set through setRelease() in a later test.
    drag (graph, at (graph.points[3]), { at (graph.points[3]) + juce::Point<float> (500, 0) });
    EXPECT_EQ (graph.envelope.release, 126);
    EXPECT_EQ (log.back(), "first R126");

    graph.setSustain (0);
    // Up raises the sustain and down lowers it; both drags overshoot, so the value has to stop at
    // 127 and at 0.
    drag (graph, at (graph.points[2]), { at (graph.points[2]) - juce::Point<float> (0, 200) });
    EXPECT_EQ (graph.envelope.sustain, 127);
    drag (graph, at (graph.points[2]), { at (graph.points[2]) + juce::Point<float> (0, 400) });
    EXPECT_EQ (graph.envelope.sustain, 0);
}

TEST (EnvelopeSelector, NearestPointTurnsActive)
{
    Graph graph;
    graph.setSize (220, 220);
    // Middle values for all four stages keep the handles apart, so a position one pixel off a
    // handle has a clear nearest one.
    graph.setAttack (64);
    graph.setDecay (64);
    graph.setSustain (64);
    graph.setRelease (64);
    for (int i = 0; i < 4; ++i)
    {
        graph.mouseMove (graphtest::mouseAt (graph, at (graph.points[(size_t) i]) + juce::Point<float> (1, 1)));
        // Checks all four handles each time, so the one that was active before must have been
        // switched off.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (graph.points[(size_t) k].active, k == i) << i << " " << k;
    }
    graph.mouseExit (graphtest::mouseAt (graph, { 300, 300 }));
    for (const auto& p : graph.points)
        EXPECT_FALSE (p.active);
}

TEST (EnvelopeSelector, NoInnerAreaMeansNoDragChange)
{
    // Too narrow, too low, and both at once.
    for (auto size : { juce::Point<int> (20, 220), juce::Point<int> (220, 20), juce::Point<int> (12, 12) })
    {
        Graph graph;
        graph.setSize (size.x, size.y);
        graph.setSustain (40);
        graph.setAttack (30);
        // The listener is added after the setters, so whatever the log holds could only come from
        // the drags.
        std::vector<juce::String> log;
        StageLog listener (log, "l");
        graph.addListener (&listener);
        // The diagonal drag tries to change time and level together; a graph lacking just one
        // direction must still refuse both.
        for (int i = 0; i < 4; ++i)
            drag (graph, at (graph.points[(size_t) i]), { at (graph.points[(size_t) i]) + juce::Point<float> (30, -30) });
        EXPECT_EQ (graph.envelope.attack, 30);
        EXPECT_EQ (graph.envelope.sustain, 40);
        EXPECT_TRUE (log.empty());
        // Scaling by an empty inner area could put infinite or NaN coordinates into the path.
        EXPECT_TRUE (graphtest::isFinite (graph.path));
    }
}

TEST (EnvelopeSelector, InfiniteReleaseAndRestartMark)
{
    Graph graph;
    graph.setSize (220, 220);
    // Full sustain puts the level at the top of the inner area, y = 10, which is where the endless
    // release is expected to end.
    graph.setSustain (127);
    graph.setRelease (126);
    EXPECT_GT (graph.path.getBounds().getRight(), 211.0f); // a finite release reaches past the inner width
    graph.setRelease (127);
    // An endless release runs on at the sustain level and ends at its handle.
    EXPECT_FLOAT_EQ (graph.points[3].y, 10.0f);
    EXPECT_FLOAT_EQ (graph.path.getBounds().getRight(), graph.points[3].x);

    graph.setHue (5);
    const auto colour0 = houseLookAndFeel().getHueShades (5).bright;
    // Renders the graph twice with only the restart flag changed. The pixel near the lower left
    // corner must differ from the hue's bright colour at first and match it once the mark is
    // drawn; 24 is the colour tolerance for both checks.
    auto without = RenderHarness::snapshot (graph, 220, 220);
    EXPECT_GT (RenderHarness::channelDistance (without.getPixelAt (8, 208), colour0), 24);
    graph.restart = true;
    auto with = RenderHarness::snapshot (graph, 220, 220);
    EXPECT_LT (RenderHarness::channelDistance (with.getPixelAt (8, 208), colour0), 24);
}
