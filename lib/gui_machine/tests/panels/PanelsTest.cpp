/*
 * Tests for hue propagation through nested panels, for the titled panel with its content, and for
 * the row of tab buttons and the tab set built on it. Layouts are compared as exact pixel
 * rectangles after a resize. Selection travels from a button click to the row, which broadcasts to
 * the tab set, which switches the visible content and broadcasts in turn. These steps partly run
 * through the message loop, so the tests either wait for a result or drain the queue before
 * claiming that nothing happened.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
#include "PanelsTestSupport.h"
#include "gui_machine/CustomTabButton.h"
#include "gui_machine/Panel.h"
#include "gui_harness/RenderHarness.h"
#include "gui_machine/StaticPanel.h"

using juce::Rectangle;

namespace
{
// A component that also carries a hue, so a panel can pass its own on to it. The plain
// juce::Component in the test has none and must simply be passed over.
struct HuedChild : juce::Component, HasHue
{
};

struct RepaintCountingPanel : zandorix::Panel
{
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};

TEST (Panel, HueReachesNestedPanelsAndTheirHuedChildren)
{
    RepaintCountingPanel outer;
    zandorix::Panel inner;
    HuedChild button;
    juce::Component plain;
    outer.addAndMakeVisible (inner);
    outer.addAndMakeVisible (plain);
    inner.addAndMakeVisible (button);
    EXPECT_EQ (outer.hue, 9);

    // Set on the outermost panel only; the button two levels down gets it by way of the inner
    // panel.
    outer.setHue (3);
    EXPECT_EQ (outer.hue, 3);
    EXPECT_EQ (inner.hue, 3);
    EXPECT_EQ (button.hue, 3);

    outer.setBounds (0, 0, 20, 20);
    RenderHarness::snapshot (outer, 20, 20);
    // At least one, because the number of paint passes in a snapshot is not what is tested.
    EXPECT_GE (outer.paints, 1);
}

TEST (StaticPanel, LayoutTitleAndContentOwnership)
{
    struct Probe : juce::Component
    {
        explicit Probe (bool& d) : deleted (d) {}
        ~Probe() override { deleted = true; }
        // Refers to a flag in the test, so the flag must still exist when the component is
        // destroyed.
        bool& deleted;
    };

    Zandorix::StaticPanel panel;
    EXPECT_EQ (panel.getComponentID(), "StaticPanel");
    EXPECT_TRUE (panel.isOpaque());
    panel.setTitle ("Filter");
    EXPECT_EQ (panel.getHeading().getText(), "Filter");
    EXPECT_EQ (panel.getName(), "Filter");

    bool firstDeleted = false;
    auto* first = new Probe (firstDeleted);
    panel.setContentComponent (first);
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (first->getParentComponent(), &panel);

    // A panel lower than its heading height: the content gets no height.
    panel.setBounds (0, 0, 120, 20);
    // The heading wants the strip from 1 to 24 but is cut to the panel's 20 pixels, which leaves
    // 19.
    EXPECT_EQ (panel.getHeading().getBounds(), Rectangle<int> (0, 1, 120, 19));
    EXPECT_EQ (first->getBounds(), Rectangle<int> (0, 20, 120, 0));
    panel.setBounds (0, 0, 120, 100);
    EXPECT_EQ (panel.getHeading().getBounds(), Rectangle<int> (0, 1, 120, 23));
    // The content takes what lies below the 24 pixel heading strip: 100 - 24 = 76.
    EXPECT_EQ (first->getBounds(), Rectangle<int> (0, 24, 120, 76));

    // Replacing the content deletes the old one, as the panel owns it. Doing so here also lets
    // ~Probe write its flag while the flag exists: declared after the panel, it would go out of
    // scope first.
    panel.setContentComponent (nullptr);
    EXPECT_TRUE (firstDeleted);
    EXPECT_EQ (panel.getContent(), nullptr);
}

// Works out the expected button width on its own: the text width rounded up plus 12 pixels of
// padding, so a text 30.2 wide gives 31 + 12 = 43. The font must match the one the buttons measure
// with.
int measured (const juce::String& text)
{
    const auto font = juce::Font ("Grotesk Text 75", 800.0f, juce::Font::plain).withPointHeight (10.0f);
    return (int) std::ceil (font.getStringWidthFloat (text)) + 12;
}

TEST (StaticPanelButtons, PackedAgainstTheRightEdgeLeftmostLoseTheirWidth)
{
    StaticPanelButtons row;
    EXPECT_EQ (row.getBounds(), Rectangle<int> (0, 0, 200, 300));
    row.setSize (0, 0); // no buttons: nothing to lay out

    row.addButton ("LFO");
    row.addButton ("ENVELOPE");
    row.addButton ("MOD");
    const auto* b0 = row.getButton (0);
    const auto* b1 = row.getButton (1);
    const auto* b2 = row.getButton (2);
    EXPECT_EQ (b0->getComponentID(), "tabbtn");
    EXPECT_EQ (b0->getRadioGroupId(), 1);
    EXPECT_TRUE (b0->getClickingTogglesState());

    const int w0 = measured ("LFO"), w1 = measured ("ENVELOPE"), w2 = measured ("MOD");
    row.setSize (300, 18);
    // Placement runs from the last button to the first, starting 2 pixels in from the right edge:
    // 300 - 2 = 298.
    EXPECT_EQ (b2->getBounds(), Rectangle<int> (298 - w2, 0, w2, 18));
    EXPECT_EQ (b1->getBounds(), Rectangle<int> (298 - w2 - w1, 0, w1, 18));
    EXPECT_EQ (b0->getBounds(), Rectangle<int> (298 - w2 - w1 - w0, 0, w0, 18));

    // Narrow: the last keeps its width, the middle gets what is left, the first nothing.
    const int width = w2 + 2 + w1 / 2;
    row.setSize (width, 18);
    // With w2 = 40 and w1 = 80, for example, the row is 82 wide: the last button takes 40 at x =
    // 40, the middle one is cut to the remaining 40, and the first ends up with width 0.
    EXPECT_EQ (b2->getBounds(), Rectangle<int> (width - 2 - w2, 0, w2, 18));
    EXPECT_EQ (b1->getBounds(), Rectangle<int> (0, 0, w1 / 2, 18));
    EXPECT_EQ (b0->getBounds(), Rectangle<int> (0, 0, 0, 18));
}

TEST (StaticPanelButtons, OnlyANewSelectionBroadcasts)
{
    StaticPanelButtons row;
    row.addButton ("A");
    row.addButton ("B");
    ChangeCounter counter (row);
    row.buttonClicked (row.getButton (0)); // already selected
    // Empties the queue first, since a count of 0 would prove little while a broadcast might still
    // be waiting.
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (counter.count, 0);
    row.buttonClicked (row.getButton (1));
    EXPECT_TRUE (waitUntil ([&] { return counter.count == 1; }));
    EXPECT_EQ (row.selectedIndex, 1);
    juce::TextButton stranger;
    // A button that is not in the row changes no selection and sends nothing.
    row.buttonClicked (&stranger);
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (counter.count, 1);
}

TEST (StaticTabSet, LayoutSelectionAndClamping)
{
    Zandorix::StaticTabSet set;
    EXPECT_EQ (set.getName(), "StaticTabSet");
    EXPECT_EQ (set.getComponentID(), "StaticPanel");
    ChangeCounter counter (set);

    set.selectFirstTab(); // no tabs: nothing
    set.setSize (200, 100);
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (counter.count, 0);

    auto* c0 = new juce::Component();
    auto* c1 = new juce::Component();
    auto* c2 = new juce::Component();
    set.addTab ("One", c0);
    set.addTab ("Two", c1);
    set.addTab ("Three", c2);
    EXPECT_EQ (c1->getBounds(), Rectangle<int> (0, 0, 200, 100)); // sized to the set, not laid out
    // Adding tabs does not lay out the set, so the test asks for it before checking the heading,
    // button and content rectangles.
    set.resized();
    EXPECT_EQ (set.getTabButtons().getBounds(), Rectangle<int> (0, 4, 200, 20));
    EXPECT_EQ (set.getHeading().getBounds(), Rectangle<int> (0, 0, 200, 24));
    EXPECT_EQ (c1->getBounds(), Rectangle<int> (0, 24, 200, 76));
    // The first tab added is shown right away, the later ones start hidden.
    EXPECT_TRUE (c0->isVisible());
    EXPECT_FALSE (c1->isVisible());
    EXPECT_FALSE (c2->isVisible());

    set.selectFirstTab();
    EXPECT_TRUE (waitUntil ([&] { return counter.count >= 1 && set.getTabButtons().getButton (0)->getToggleState(); }));

    // A click on a tab (as the user's) switches the content; the set broadcasts.
    const int before = counter.count;
    set.getTabButtons().getButton (1)->triggerClick();
    // triggerClick only posts the click, so the switch happens while the loop runs. Comparing with
    // the earlier count ignores broadcasts from the first selection.
    EXPECT_TRUE (waitUntil ([&] { return set.currentIndex == 1 && counter.count > before; }));
    EXPECT_TRUE (c1->isVisible());
    EXPECT_FALSE (c0->isVisible());
    EXPECT_TRUE (set.getTabButtons().getButton (1)->getToggleState());

    // A selected index past the tabs selects the last one.
    set.getTabButtons().selectedIndex = 7;
    // Called directly in place of the row's broadcast, so the effect is there at once: index 7
    // with three tabs becomes 2.
    set.sourceUpdated (set.getTabButtons());
    EXPECT_EQ (set.currentIndex, 2);
    EXPECT_TRUE (c2->isVisible());
    EXPECT_FALSE (c1->isVisible());
    EXPECT_TRUE (tltest::deliverPostedMessages());
}

TEST (StaticPanel, PaintsOnlyWithTheHouseLook)
{
    Zandorix::StaticPanel panel;
    panel.setTitle ("Filter");
    panel.setBounds (0, 0, 100, 60);
    EXPECT_FALSE (RenderHarness::recordComponent (panel).fills().empty());
    juce::LookAndFeel_V4 other;
    panel.setLookAndFeel (&other);
    // Calls the panel's own paint, so its children add nothing to the recording.
    const auto rec = RenderHarness::record (100, 60, [&] (juce::Graphics& g) { panel.paint (g); });
    EXPECT_TRUE (rec.ops.empty());
    // Required before the end of the scope: the look is declared after the panel and is therefore
    // destroyed first.
    panel.setLookAndFeel (nullptr);
}
} // namespace
