/*
 * Checks the layout, selection, broadcast and ownership rules of a radio-button selector, a
 * section tab bar, a content area that shows one child and a tabbed component. The layout tests
 * set public fields, trigger a layout through setBounds, setSize or resized, and then compare
 * exact pixel bounds. The click tests set a toggle state silently and call buttonClicked by hand.
 * They then pump messages before trusting a broadcast count, since a broadcast is not expected to
 * arrive within the call that causes it. The ownership tests count destructor runs of probe
 * components.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
#include "PanelsTestSupport.h"
#include "gui_machine/CustomTabButton.h"
#include "gui_machine/MyTabbedComponent.h"
#include "gui_machine/RadioButtonSelector.h"
#include "gui_harness/RenderHarness.h"
#include "gui_machine/SeparatedTabs.h"

using juce::Rectangle;

namespace
{
// Each button is labelled with its own index. The selector comes back without bounds, so a test
// has to set them before it reads any position.
std::unique_ptr<RadioButtonSelector> selectorWith (int buttons, const juce::String& title = "Mode")
{
    auto s = std::make_unique<RadioButtonSelector> (title);
    for (int i = 0; i < buttons; ++i)
        s->addButton (juce::String (i));
    return s;
}

TEST (RadioButtonSelector, RowLayouts)
{
    auto s = selectorWith (3);
    EXPECT_EQ (s->getButton (0)->getComponentID(), "selectorbtn");
    EXPECT_EQ (s->getButton (0)->getRadioGroupId(), RadioButtonSelector::radioGroup);

    // The row fills from the right: button 2 ends at x = 200 and each earlier one sits 32 + 2 px
    // further left, giving 168, 134 and 100. The title gets the rest less one gap, 100 - 2 = 98,
    // and y is (30 - 24) / 2 = 3.
    s->setBounds (0, 0, 200, 30); // title at the left of the right-aligned row
    EXPECT_EQ (s->getButton (2)->getBounds(), Rectangle<int> (168, 3, 32, 24));
    EXPECT_EQ (s->getButton (1)->getBounds(), Rectangle<int> (134, 3, 32, 24));
    EXPECT_EQ (s->getButton (0)->getBounds(), Rectangle<int> (100, 3, 32, 24));
    EXPECT_EQ (s->getTitle().getBounds(), Rectangle<int> (0, 0, 98, 30));

    // The block is 3 x (32 + 2) = 102 px wide and 20 + 24 = 44 px high, so it starts at x = (200 -
    // 102) / 2 = 49 and y = (60 - 44) / 2 = 8. The gap comes before each button: button 0 starts
    // at 51, and button 2 ends at 151 together with the title.
    s->titlePosition = RadioButtonSelector::titleAbove; // a centred block
    s->setBounds (0, 0, 200, 60);
    s->resized();
    EXPECT_EQ (s->getTitle().getBounds(), Rectangle<int> (49, 8, 102, 20));
    EXPECT_EQ (s->getButton (2)->getBounds(), Rectangle<int> (119, 28, 32, 24));
    EXPECT_EQ (s->getButton (1)->getBounds(), Rectangle<int> (85, 28, 32, 24));
    EXPECT_EQ (s->getButton (0)->getBounds(), Rectangle<int> (51, 28, 32, 24));

    // The bounds do not change from here on, so setBounds would not lay out again and resized has
    // to be called directly. This mode counts only the gaps between buttons: 3 x 32 + 2 x 2 = 100.
    s->titlePosition = RadioButtonSelector::titleAboveLeft;
    s->resized();
    EXPECT_EQ (s->getTitle().getBounds(), Rectangle<int> (0, 0, 100, 20));
    EXPECT_EQ (s->getButton (2)->getBounds(), Rectangle<int> (68, 20, 32, 24));
    EXPECT_EQ (s->getButton (0)->getBounds(), Rectangle<int> (0, 20, 32, 24));

    // Hiding the title must also clear its old bounds. The buttons return to the right-aligned
    // row, now at y = (60 - 24) / 2 = 18.
    s->titlePosition = RadioButtonSelector::titleHidden;
    s->resized();
    EXPECT_EQ (s->getTitle().getBounds(), Rectangle<int>());
    EXPECT_EQ (s->getButton (2)->getBounds(), Rectangle<int> (168, 18, 32, 24));

    // Too narrow: the leftmost buttons squeeze into what is left, centred on their slot.
    s->setBounds (0, 0, 40, 24);
    // Button 2 still fits at 40 - 32 = 8. Taking the 2 px gap from those 8 leaves the 6 px slot of
    // button 1.
    EXPECT_EQ (s->getButton (2)->getBounds(), Rectangle<int> (8, 0, 32, 24));
    EXPECT_EQ (s->getButton (1)->getX(), -13); // 6 px left: (6 - 32) / 2
    EXPECT_EQ (s->getButton (0)->getX(), -16); // none left
}

TEST (RadioButtonSelector, ColumnLayoutsForAnyButtonCount)
{
    // In the first case a cell is 50 px, less the gap 48, so x is (48 - 32) / 2 = 8 and, one
    // column on, 58. The fifth button opens a third column at x = 100 with no width, hence 100 +
    // (0 - 32) / 2 = 84.
    struct Case
    {
        int buttons, columns, width;
        // Needs one entry per button, because the loop below indexes it without a bounds check.
        std::vector<int> xs; // button x positions
    };
    // bw 32, gap 2; a column cell is W / columns wide less the gap, the button centred in it.
    const Case cases[] = {
        { 5, 2, 100, { 8, 8, 58, 58, 84 } },                               // p = 2: columns start at 0, 2, 4; the third finds no width
        { 4, 2, 100, { 8, 8, 58, 58 } },     { 1, 3, 90, { -2 } },         // fewer buttons than columns: one per column, no division by 0
        { 2, 4, 120, { -2, 28 } },           { 3, 0, 60, { 13, 13, 13 } }, // no columns counts as one
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.buttons) + " buttons in " + juce::String (c.columns) + " columns");
        auto s = selectorWith (c.buttons, {}); // no title: the whole area
        // Mode and column count are set before setBounds, so the layout that the size change
        // triggers already uses them.
        s->layoutMode = RadioButtonSelector::columnLayout;
        s->columns = c.columns;
        s->setBounds (0, 0, c.width, 200);
        for (int i = 0; i < c.buttons; ++i)
            EXPECT_EQ (s->getButton (i)->getX(), c.xs[(size_t) i]) << "button " << i;
    }

    // Within a column the buttons stack with the gap between them.
    auto s = selectorWith (4, {});
    s->layoutMode = RadioButtonSelector::columnLayout;
    s->columns = 2;
    s->setBounds (0, 0, 100, 200);
    EXPECT_EQ (s->getButton (0)->getBounds(), Rectangle<int> (8, 0, 32, 24));
    EXPECT_EQ (s->getButton (1)->getBounds(), Rectangle<int> (8, 26, 32, 24));
    EXPECT_EQ (s->getButton (2)->getBounds(), Rectangle<int> (58, 0, 32, 24));

    // A title above takes the top 20 pixels; at the left 80 plus the gap.
    auto titled = selectorWith (2, "Wave");
    titled->layoutMode = RadioButtonSelector::columnLayout;
    titled->titlePosition = RadioButtonSelector::titleAbove;
    titled->setBounds (0, 0, 100, 100);
    EXPECT_EQ (titled->getTitle().getBounds(), Rectangle<int> (0, 0, 100, 20));
    EXPECT_EQ (titled->getButton (0)->getY(), 20);
    // The title and the gap leave 18 px, and a cell loses another 2, so the 32 px button overhangs
    // its 16 px slot by 8 on either side and lands at x = 74. The column count is not set here, so
    // this relies on the default giving one column.
    titled->titlePosition = RadioButtonSelector::titleLeft;
    titled->resized();
    EXPECT_EQ (titled->getTitle().getBounds(), Rectangle<int> (0, 0, 80, 100));
    EXPECT_EQ (titled->getButton (0)->getX(), 82 + (16 - 32) / 2);
}

TEST (RadioButtonSelector, ColumnConstructionGapAndModulationRange)
{
    // Eight one-button columns in 152 pixels: cells of 19, no gap once it is set to 0.
    RadioButtonSelector s ({}, 8);
    for (int i = 1; i <= 8; ++i)
        s.addButton (juce::String (i));
    EXPECT_EQ (s.layoutMode, (int) RadioButtonSelector::columnLayout);
    EXPECT_EQ (s.columns, 8);
    // The buttons are now exactly as wide as a cell. While the gap of 2 still applies, the slot is
    // 17 px and button 1 shifts left by one, to x = 18.
    s.buttonBounds = { 0, 0, 19, 20 };
    s.setBounds (0, 0, 152, 20);
    EXPECT_EQ (s.getButton (1)->getBounds(), Rectangle<int> (19 + (17 - 19) / 2, 0, 19, 20));
    // The new bounds are read straight after this call, so setButtonGap has to lay the buttons out
    // again itself.
    s.setButtonGap (0);
    EXPECT_EQ (s.gap, 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (s.getButton (i)->getBounds(), Rectangle<int> (19 * i, 0, 19, 20)) << i;

    // The range is offsets from the selected button in fractions of the button range (7 steps here).
    struct Case
    {
        int selected;
        std::pair<float, float> range;
        std::vector<int> covered;
    };
    const Case cases[] = {
        { 3, { 0.0f, 0.0f }, {} },                          // no modulation marks nothing
        { 3, { 0.0f, 2.0f / 7.0f }, { 3, 4, 5 } },          // two steps up
        { 3, { -1.0f / 7.0f, 1.0f / 7.0f }, { 2, 3, 4 } },  // one step either way
        { 0, { -1.0f, 1.0f }, { 0, 1, 2, 3, 4, 5, 6, 7 } }, // beyond the ends: every button, nothing outside
    };
    for (const auto& c : cases)
    {
        // The range is relative to this index, so the same pair of offsets marks other buttons
        // once the selection moves.
        s.selectedIndex = c.selected;
        s.setModulationRange (c.range);
        EXPECT_EQ (s.getModulationRange(), c.range);
        std::vector<int> covered;
        // Probes one index beyond either end, -1 and 8, to show that a range reaching seven steps
        // both ways is cut off at the real buttons.
        for (int i = -1; i <= 8; ++i)
            if (s.isCoveredByModulation (i))
                covered.push_back (i);
        EXPECT_EQ (covered, c.covered) << c.selected << " " << c.range.first << " " << c.range.second;
    }
}

TEST (RadioButtonSelector, ClickSelectsBroadcastsAndLightsOne)
{
    auto s = selectorWith (3);
    ChangeCounter counter (*s);
    // A hand-made buttonClicked call does not toggle the button as a real click would, so the
    // state is set first. Sending no notification keeps JUCE from adding a click of its own to the
    // count.
    s->getButton (2)->setToggleState (true, juce::dontSendNotification);
    s->buttonClicked (s->getButton (2));
    EXPECT_EQ (s->selectedIndex, 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (s->getButton (i)->getToggleState(), i == 2);
    s->buttonClicked (s->getButton (2)); // again: selected again, broadcast again
    EXPECT_TRUE (waitUntil ([&] { return counter.count == 2; }));

    juce::TextButton stranger;
    s->buttonClicked (&stranger);
    // Pumps the queue before the count is checked, as a broadcast wrongly caused by the unknown
    // button would otherwise go unnoticed.
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (counter.count, 2);
    EXPECT_EQ (s->selectedIndex, 2);
}

TEST (RadioButtonSelector, HueColoursTheButtons)
{
    auto s = selectorWith (2);
    s->setHue (4);
    // The expected shade is looked up in the look and feel, so a change to the palette does not
    // break these checks.
    const auto bright = houseLookAndFeel().getHueShades (4).bright;
    EXPECT_EQ (s->hueColour, bright);
    EXPECT_EQ (s->getButton (1)->findColour (0x20206205), bright);
    EXPECT_EQ (s->getButton (1)->hue, 4);
    // The button's own hue handling runs last and sets its lit text colour back to light grey.
    EXPECT_EQ (s->getButton (1)->findColour (ActionButton::textOnColourId).getARGB(), 0xfff0f0f0u);
    s->setHue (99); // outside the palette: row 14
    EXPECT_EQ (s->hueColour, houseLookAndFeel().getHueShades (14).bright);
}

//==============================================================================
struct SectionBar : ::testing::Test
{
    SectionBar()
    {
        for (auto* name : { "Kit Editor", "Sound Browser", "Settings" })
        {
            auto* b = new CustomSectionTabButton (name);
            b->setClickingTogglesState (true);
            // Within a radio group JUCE turns the other buttons off when one goes on, and a click
            // on a lit button leaves it lit. That is why the bar has to handle deselection itself.
            b->setRadioGroupId (7);
            bar.addTabButton (b);
        }
    }
    SeparatedTabButtonBar bar;
};

TEST_F (SectionBar, SecondClickDeselectsUnlessSwitchedOff)
{
    ChangeCounter counter (bar);
    auto* b1 = bar.getButton (1);
    b1->setToggleState (true, juce::dontSendNotification);
    bar.buttonClicked (b1);
    EXPECT_EQ (bar.selectedIndex, 1);
    // The button is still on and already selected, which is how the bar recognises a second click.
    // It then clears the index and the toggle state, and broadcasts this change too.
    bar.buttonClicked (b1);
    EXPECT_EQ (bar.selectedIndex, -1);
    EXPECT_FALSE (b1->getToggleState());
    EXPECT_TRUE (waitUntil ([&] { return counter.count == 2; }));

    // With the option off, repeated clicks keep the selection at 1, yet each still broadcasts,
    // taking the count from 2 to 4.
    bar.deselectOnSecondClick = false;
    b1->setToggleState (true, juce::dontSendNotification);
    bar.buttonClicked (b1);
    bar.buttonClicked (b1);
    EXPECT_EQ (bar.selectedIndex, 1);
    EXPECT_TRUE (b1->getToggleState());
    EXPECT_TRUE (waitUntil ([&] { return counter.count == 4; }));

    b1->setToggleState (false, juce::dontSendNotification); // a button turned off: nothing selected
    bar.buttonClicked (b1);
    EXPECT_EQ (bar.selectedIndex, -1);
}

TEST_F (SectionBar, SetCurrentTabIndexClampsAndNeverBroadcasts)
{
    ChangeCounter counter (bar);
    bar.setCurrentTabIndex (9);
    EXPECT_EQ (bar.selectedIndex, 2);
    EXPECT_TRUE (bar.getButton (2)->getToggleState());
    bar.setCurrentTabIndex (0);
    EXPECT_TRUE (bar.getButton (0)->getToggleState());
    EXPECT_FALSE (bar.getButton (2)->getToggleState()); // radio group
    // Too high an index is clamped to the last tab, but a negative one means no selection and
    // turns every button off.
    bar.setCurrentTabIndex (-5);
    EXPECT_EQ (bar.selectedIndex, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (bar.getButton (i)->getToggleState());
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (counter.count, 0);
}

TEST_F (SectionBar, ButtonsPackFromTheLeftUntilTheWidthIsUsed)
{
    const auto font = juce::Font ("Grotesk Text 75", 800.0f, juce::Font::plain).withPointHeight (10.0f);
    // Expected button width: the text width rounded up to a whole pixel plus 24. It holds only
    // while this font matches the one the bar measures with.
    const auto want = [&] (const char* t) { return (int) std::ceil (font.getStringWidthFloat (t)) + 24; };
    const int w0 = want ("Kit Editor"), w1 = want ("Sound Browser");
    // Room for the first button and half of the second. The second is cut to w1 / 2, and the third
    // gets zero width at the right edge instead of running past it.
    bar.setSize (w0 + w1 / 2, 30);
    EXPECT_EQ (bar.getButton (0)->getBounds(), Rectangle<int> (0, 0, w0, 30));
    EXPECT_EQ (bar.getButton (1)->getBounds(), Rectangle<int> (w0, 0, w1 / 2, 30));
    EXPECT_EQ (bar.getButton (2)->getBounds(), Rectangle<int> (w0 + w1 / 2, 0, 0, 30));
}

TEST (SeparatedTabbedComponent, ShowsOneContentAndDrawsTheEdgeLine)
{
    SeparatedTabbedComponent area;
    area.setCurrentTabIndex (0); // no contents: nothing
    auto* a = new juce::Component();
    auto* b = new juce::Component();
    area.addTab (a);
    area.addTab (b);
    EXPECT_FALSE (a->isVisible());
    area.setBounds (0, 0, 100, 50);
    // The contents leave the leftmost pixel column free, and hidden ones are sized too.
    EXPECT_EQ (b->getBounds(), Rectangle<int> (1, 0, 99, 50));

    // Unlike the section bar, this clamps a negative index to the first content, so one stays
    // visible.
    area.setCurrentTabIndex (-1);
    EXPECT_TRUE (a->isVisible());
    EXPECT_FALSE (b->isVisible());
    area.setCurrentTabIndex (5);
    EXPECT_FALSE (a->isVisible());
    EXPECT_TRUE (b->isVisible());

    // Calling paint directly draws only the area itself and not its children, so the visible
    // content cannot cover the edge line.
    const auto rec = RenderHarness::record (100, 50, [&] (juce::Graphics& g) { area.paint (g); });
    EXPECT_EQ (rec.pixel (50, 25).getARGB(), 0xff1e1e1eu);
    EXPECT_EQ (rec.pixel (1, 25).getARGB(), 0xff646464u);
    EXPECT_EQ (rec.pixel (2, 25).getARGB(), 0xff1e1e1eu);
}

//==============================================================================
struct FixedLengthLookAndFeel : LookAndFeelZandorix
{
    // A fixed width makes the tab positions plain arithmetic, independent of fonts.
    int getTabButtonBestWidth (MyTabBarButton&, int) override { return 50; }
};

TEST (MyTabbedComponent, OwnsContentsAndSwitchesThePanel)
{
    struct Probe : juce::Component
    {
        explicit Probe (int& d) : deleted (d) {}
        ~Probe() override { ++deleted; }
        int& deleted;
    };
    // The counter and the look and feel are declared outside the block so that they outlive the
    // tabs, whose destruction still writes to the counter.
    int deleted = 0;
    FixedLengthLookAndFeel lf;
    {
        MyTabbedComponent tabs (MyTabbedButtonBar::TabsAtTop);
        tabs.setLookAndFeel (&lf);
        tabs.tabDepth = 22;
        auto* first = new Probe (deleted);
        auto* second = new Probe (deleted);
        tabs.addTab ("Sound", juce::Colours::black, first);
        tabs.addTab ("Tags", juce::Colours::black, second);
        tabs.addTab ("Empty", juce::Colours::black, nullptr);
        EXPECT_TRUE ((bool) first->getProperties()["deleteByTabComp_"]);
        tabs.setBounds (0, 0, 300, 122);

        EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
        EXPECT_EQ (tabs.getCurrentContentComponent(), first);
        EXPECT_EQ (tabs.getTabbedButtonBar().getBounds(), Rectangle<int> (0, 0, 300, 22));
        // Below the 22 px bar 300 x 100 px remain, and the content is inset by 1 px on each side.
        EXPECT_EQ (first->getBounds(), Rectangle<int> (1, 23, 298, 98));
        // the house bar ends 12 px before its right edge: total = 3 x (50 + 4)
        EXPECT_EQ (tabs.getTabbedButtonBar().getTabButton (0)->getX(), 300 - 162 - 12);

        // Switching detaches the old content from its parent but keeps it alive, so it can be
        // shown again. The count stays 0 until the tabs are destroyed.
        tabs.setCurrentTabIndex (1);
        EXPECT_EQ (second->getParentComponent(), &tabs);
        EXPECT_TRUE (second->isVisible());
        EXPECT_EQ (first->getParentComponent(), nullptr);
        tabs.setCurrentTabIndex (2);
        EXPECT_EQ (tabs.getCurrentContentComponent(), nullptr);
        EXPECT_EQ (second->getParentComponent(), nullptr);
        EXPECT_EQ (deleted, 0);
        tabs.setLookAndFeel (nullptr);
    }
    EXPECT_EQ (deleted, 2);
}

TEST (MyTabbedComponent, ClearTabsDeletesContents)
{
    int deleted = 0;
    struct Probe : juce::Component
    {
        explicit Probe (int& d) : deleted (d) {}
        ~Probe() override { ++deleted; }
        int& deleted;
    };
    MyTabbedComponent tabs (MyTabbedButtonBar::TabsAtTop);
    tabs.addTab ("A", juce::Colours::black, new Probe (deleted));
    tabs.clearTabs();
    // Checked while the component still exists, so the deletion comes from clearTabs and not from
    // the destructor.
    EXPECT_EQ (deleted, 1);
    EXPECT_EQ (tabs.getNumTabs(), 0);
    EXPECT_EQ (tabs.getCurrentTabIndex(), -1);
}
} // namespace
