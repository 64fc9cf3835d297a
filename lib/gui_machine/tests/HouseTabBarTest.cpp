/*
 * Checks how the house look and feel sizes, lays out and paints the tabs of a button bar, and how
 * the bar adds and selects them. Layout is tested through the bar itself: tabs are added, the bar
 * is given a size, and the resulting button bounds are read. Painting is tested by calling the
 * look's draw methods with a recording graphics context and comparing the recorded operations in
 * order. Bars that are given no look of their own use the default one, while a plain framework
 * look serves to show what depends on the house look.
 */
#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
#include "gui_machine/MyTabbedButtonBar.h"
#include "gui_harness/RenderHarness.h"
#include "support/TestUtil.h"

using RenderHarness::DrawOp;
using juce::Rectangle;

namespace
{
Rectangle<float> rf (float x, float y, float w, float h) { return { x, y, w, h }; }

/** The house look with a fixed best tab length, to check the layout arithmetic alone. */
struct FixedLengthLookAndFeel : LookAndFeelZandorix
{
    int getTabButtonBestWidth (MyTabBarButton&, int) override { return 50; }
};

TEST (HouseTabBar, MetricsAndBestWidthClamps)
{
    // The width rule is 8 per character plus 14, kept between 2 and 8 times the depth. At depth 22
    // the range is 44 to 176, so the 40-character name, which would need 8 x 40 + 14 = 334, ends
    // at the upper limit.
    auto& lf = houseLookAndFeel();
    MyTabbedButtonBar bar (MyTabbedButtonBar::TabsAtTop);
    EXPECT_EQ (lf.getTabButtonSpaceAroundImage (bar), 0);
    EXPECT_EQ (lf.getTabButtonOverlap (bar, 22), -4);
    EXPECT_EQ (lf.getTabButtonOverlap (22), 1); // the framework tab bar keeps its own value

    MyTabBarButton shortTab ("A", bar), midTab ("Oscillators", bar), longTab (juce::String::repeatedString ("x", 40), bar);
    EXPECT_EQ (lf.getTabButtonBestWidth (shortTab, 22), 44); // 22 from 8 + 14, raised to 2 x depth
    EXPECT_EQ (lf.getTabButtonBestWidth (midTab, 22), 102);  // 8 x 11 + 14
    EXPECT_EQ (lf.getTabButtonBestWidth (longTab, 22), 176); // limited to 8 x depth

    // The width of the extra component, 20, is added to the text width: 102 + 20 = 122. Its height
    // of 10 plays no part.
    auto* extra = new juce::Component();
    extra->setSize (20, 10);
    midTab.setExtraComponent (extra, MyTabBarButton::afterText);
    EXPECT_EQ (lf.getTabButtonBestWidth (midTab, 22), 122);
}

TEST (HouseTabBar, LayoutEndsTwelvePixelsBeforeTheRightEdge)
{
    // Declared before the bar so that it outlives it; the bar also lets go of it at the end of the
    // test, before either is destroyed.
    FixedLengthLookAndFeel lf;
    MyTabbedButtonBar bar (MyTabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (&lf);
    bar.addTab ("One", juce::Colours::black);
    bar.addTab ("Two", juce::Colours::black);
    // The size is set after both tabs exist, and setting it runs the layout at once. An overlap of
    // -4 is a gap of 4, so each tab takes 54: 300 - 12 - 2 x 54 = 180 for the first and 180 + 54 =
    // 234 for the second. The second tab ends at 284, which leaves its own gap of 4 and then the
    // 12.
    bar.setSize (300, 30);
    EXPECT_EQ (bar.getTabButton (0)->getBounds(), Rectangle<int> (180, 0, 50, 30));
    EXPECT_EQ (bar.getTabButton (1)->getBounds(), Rectangle<int> (234, 0, 50, 30));
    EXPECT_EQ (bar.getCurrentTabIndex(), 0);
    bar.setLookAndFeel (nullptr);
}

TEST (HouseTabBar, OtherLookAndFeelLaysOutAndDrawsNothing)
{
    juce::LookAndFeel_V4 other;
    MyTabbedButtonBar bar (MyTabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (&other);
    bar.addTab ("One", juce::Colours::black);
    bar.setSize (300, 30);
    EXPECT_TRUE (bar.getTabButton (0)->getBounds().isEmpty());
    // The button gets a real size by hand, because an empty recording from a button without area
    // would say nothing about the drawing.
    bar.getTabButton (0)->setBounds (0, 0, 60, 30);
    EXPECT_TRUE (RenderHarness::recordComponent (bar).ops.empty());
    bar.setLookAndFeel (nullptr);
}

TEST (HouseTabBar, AddTabSelectAndBroadcast)
{
    MyTabbedButtonBar bar (MyTabbedButtonBar::TabsAtTop);
    // Counts the change messages. It is declared after the bar and so destroyed before it, which
    // is why it must be removed as a listener at the end.
    struct Counter : juce::ChangeListener
    {
        int n = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++n; }
    } counter;
    bar.addChangeListener (&counter);
    bar.addTab ("", juce::Colours::black); // ignored
    EXPECT_EQ (bar.getNumTabs(), 0);
    bar.addTab ("Kit", juce::Colours::red);
    bar.addTab ("Sound", juce::Colours::blue);
    // The first tab added becomes the current one without being selected, and adding a second does
    // not move the selection.
    EXPECT_EQ (bar.getCurrentTabIndex(), 0);
    bar.setCurrentTabIndex (1);
    EXPECT_TRUE (bar.getTabButton (1)->isFrontTab());
    EXPECT_FALSE (bar.getTabButton (0)->isFrontTab());
    EXPECT_EQ (bar.getCurrentTabName(), "Sound");
    // With two tabs, index 7 is out of range; it clears the selection to -1 instead of keeping tab
    // 1 or moving to the last tab.
    bar.setCurrentTabIndex (7);
    EXPECT_EQ (bar.getCurrentTabIndex(), -1);
    // Change messages are posted, not sent on the spot, so the queue has to run before the counter
    // is read. Several changes can be merged into one callback, hence the check for at least one
    // and not for an exact number.
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_GE (counter.n, 1);
    EXPECT_EQ (bar.getTabButton (1)->getTabBackgroundColour(), juce::Colours::blue);
    bar.removeChangeListener (&counter);
}

TEST (HouseTabBar, FrontTabFillOutlineStripsAndText)
{
    MyTabbedButtonBar bar (MyTabbedButtonBar::TabsAtTop);
    bar.addTab ("Kit", juce::Colours::red);
    bar.addTab ("Sound", juce::Colours::blue);
    bar.setSize (300, 22);
    auto& lf = houseLookAndFeel();
    auto* front = bar.getTabButton (0);
    const int w = front->getWidth(), h = front->getHeight();

    // The look is called directly on a canvas of the button's own size, so the recorded
    // coordinates are relative to the button and start at 0, 0.
    const auto rec = RenderHarness::record (w, h, [&] (juce::Graphics& g) { lf.drawTabButton (*front, g, false, false); });
    const auto fills = rec.fills();
    ASSERT_EQ (fills.size(), 4u);
    EXPECT_EQ (fills[0].bounds, rf (0, 0, (float) w, (float) h));
    EXPECT_EQ (fills[0].colour.getARGB(), 0xff1e1e1eu);
    // tabs at the top: top, left and right strips, no bottom strip
    EXPECT_EQ (fills[1].bounds, rf (0, 0, (float) w, 1));
    // The side strips start at y 1 and are one shorter than the button, so the corner pixels are
    // painted just once, by the top strip. With a translucent outline colour, overlapping strips
    // would show darker or lighter corners.
    EXPECT_EQ (fills[2].bounds, rf (0, 1, 1, (float) h - 1));
    EXPECT_EQ (fills[3].bounds, rf ((float) w - 1, 1, 1, (float) h - 1));
    EXPECT_EQ (fills[1].colour.getARGB(), 0xff646464u);
    const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
    ASSERT_EQ (glyphs.size(), 3u);
    EXPECT_EQ (glyphs[0].font.getTypefaceName(), "Grotesk Text 55");
    EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 11.0f);
    EXPECT_EQ (glyphs[0].colour, juce::Colour (0xfff0f0f0).withMultipliedAlpha (0.8f));

    // The back tab has no body fill, so its first recorded fill is already a strip. The strip
    // keeps the outline grey at alpha 0x57, which is 87 of 255 or about a third, while the text
    // uses the same grey at full alpha.
    auto* back = bar.getTabButton (1);
    const auto backRec =
        RenderHarness::record (back->getWidth(), back->getHeight(), [&] (juce::Graphics& g) { lf.drawTabButton (*back, g, true, false); });
    ASSERT_EQ (backRec.fills().size(), 3u); // no fill, three strips
    EXPECT_EQ (backRec.fills()[0].colour.getARGB(), 0x57646464u);
    EXPECT_EQ (backRec.opsOfKind (DrawOp::Kind::glyph)[0].colour.getARGB(), 0xff646464u);
}

TEST (HouseTabBar, LineBehindFrontButtonByOrientation)
{
    auto& lf = houseLookAndFeel();
    // The line lies on the edge away from the bar's outer side: for tabs at the top of a 200 x 30
    // area that is the last row, y 29, and for tabs at the left the last column, x 199.
    const std::pair<MyTabbedButtonBar::Orientation, Rectangle<float>> cases[] = {
        { MyTabbedButtonBar::TabsAtTop, rf (0, 29, 200, 1) },
        { MyTabbedButtonBar::TabsAtBottom, rf (0, 0, 200, 1) },
        { MyTabbedButtonBar::TabsAtLeft, rf (199, 0, 1, 30) },
        { MyTabbedButtonBar::TabsAtRight, rf (0, 0, 1, 30) },
    };
    for (const auto& [o, r] : cases)
    {
        MyTabbedButtonBar bar (o);
        // Both methods draw into the same recording, so a single fill shows that the pair together
        // paints nothing but the line.
        const auto rec = RenderHarness::record (200, 30,
                                                [&] (juce::Graphics& g)
                                                {
                                                    lf.drawTabbedButtonBarBackground (bar, g);
                                                    lf.drawTabAreaBehindFrontButton (bar, g, 200, 30);
                                                });
        ASSERT_EQ (rec.fills().size(), 1u) << (int) o;
        EXPECT_EQ (rec.fills()[0].bounds, r) << (int) o;
        EXPECT_EQ (rec.fills()[0].colour.getARGB(), 0xff646464u);
    }
}

TEST (HouseTabBar, ShapeTextAndExtrasButton)
{
    auto& lf = houseLookAndFeel();
    MyTabbedButtonBar bar (MyTabbedButtonBar::TabsAtTop);
    bar.addTab ("Kit", juce::Colours::red);
    bar.setSize (200, 22);
    auto* tab = bar.getTabButton (0);

    juce::Path shape;
    // The shape reaches beyond the button: with a bar 22 deep its bottom edge is near 22 + 4 = 26.
    // The same path is filled further down.
    lf.createTabButtonShape (*tab, shape, false, false);
    const auto b = shape.getBounds();
    EXPECT_NEAR (b.getX(), -4.0f, 0.5f); // indent -4 widens the outer edge; the overhang widens the bar edge
    EXPECT_NEAR (b.getBottom(), 26.0f, 0.5f);
    EXPECT_TRUE (tab->hitTest (tab->getWidth() / 2, 10));

    // This text method uses another, bold face than the text drawn by drawTabButton, so a change
    // to one does not carry over to the other.
    const auto text = RenderHarness::record (tab->getWidth(), tab->getHeight(),
                                             [&] (juce::Graphics& g) { lf.drawTabButtonText (*tab, g, false, false); });
    const auto glyphs = text.opsOfKind (DrawOp::Kind::glyph);
    ASSERT_EQ (glyphs.size(), 3u);
    EXPECT_EQ (glyphs[0].font.getTypefaceName(), "Grotesk Text 65");
    EXPECT_TRUE (glyphs[0].font.isBold());

    const auto filled = RenderHarness::record (tab->getWidth(), tab->getHeight(),
                                               [&] (juce::Graphics& g) { lf.fillTabButtonShape (*tab, g, shape, false, false); });
    // Two paths are painted, and their order matters: the first carries the colour given to
    // addTab.
    const auto paths = filled.opsOfKind (DrawOp::Kind::fillPath);
    ASSERT_EQ (paths.size(), 2u);
    EXPECT_EQ (paths[0].colour, juce::Colours::red);

    // The caller owns the returned button, so it is held in a unique_ptr here.
    std::unique_ptr<juce::Button> extras (lf.createTabBarExtrasButton());
    ASSERT_NE (extras, nullptr);
    EXPECT_EQ (extras->getName(), "tabs");
}

TEST (HouseTabBar, CrowdedBarGetsAnInertExtrasButton)
{
    MyTabbedButtonBar bar (MyTabbedButtonBar::TabsAtTop);
    // Each name has 12 characters, which gives 8 x 12 + 14 = 110 by the width rule. Eight such
    // tabs need far more than the 200 available, so the bar has to hide some.
    for (int i = 0; i < 8; ++i)
        bar.addTab ("Tab number " + juce::String (i), juce::Colours::grey);
    bar.setSize (200, 22);
    juce::Button* extras = nullptr;
    // The bar's extras button is found among its children by its name, "tabs"; the cast yields
    // null if a child of that name is no button.
    for (auto* child : bar.getChildren())
        if (child->getName() == "tabs")
            extras = dynamic_cast<juce::Button*> (child);
    ASSERT_NE (extras, nullptr);
    EXPECT_TRUE (extras->isVisible());
    const int before = bar.getCurrentTabIndex();
    // triggerClick posts the click, so the messages must be delivered before the unchanged
    // selection means anything.
    extras->triggerClick();
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (bar.getCurrentTabIndex(), before);
    int visible = 0;
    for (int i = 0; i < bar.getNumTabs(); ++i)
        visible += bar.getTabButton (i)->isVisible() ? 1 : 0;
    // The exact number depends on how far tabs are squeezed, so only the limits are checked: at
    // least one tab stays visible and at least one is hidden.
    EXPECT_GE (visible, 1);
    EXPECT_LT (visible, 8);
}
} // namespace
