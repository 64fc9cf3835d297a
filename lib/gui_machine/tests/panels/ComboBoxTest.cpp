/*
 * Checks the custom combo box: selection by id, listener rounds, keys, mouse wheel, painting and
 * the popup menu. A selection updates text, id and index at once, while listeners hear of it later
 * through the message queue unless a synchronous notification is asked for. Tests that expect
 * silence therefore deliver the posted messages before they look at the log. The popup tests need
 * a real desktop window and wait for the menu to open and close.
 */
#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
#include "PanelsTestSupport.h"
#include "gui_machine/CustomComboBox.h"
#include "gui_harness/RenderHarness.h"

using RenderHarness::DrawOp;

namespace
{
// Each recorder appends its own id to a shared log, so the log shows both how many calls were made
// and in which order. The log is held by reference and must outlive the recorder.
struct Recorder : juce::CustomComboBox::Listener
{
    Recorder (std::vector<int>& l, int i) : log (l), id (i) {}
    void comboBoxChanged (juce::CustomComboBox*) override { log.push_back (id); }
    std::vector<int>& log;
    int id;
};

struct Combo : ::testing::Test
{
    // The menu mixes a separator, a disabled item and a sub-menu. Items are indexed in order
    // without the separator and the sub-menu's own entry, so One, Two, Three and Four have the
    // indices 0 to 3.
    Combo()
    {
        box.setBounds (0, 0, 150, 20);
        box.addItem ("One", 1);
        box.getRootMenu().addSeparator();
        box.addItem ("Two", 2);
        box.getRootMenu().addItem (3, "Three", false); // disabled
        juce::PopupMenu sub;
        sub.addItem (4, "Four");
        box.getRootMenu().addSubMenu ("More", sub);
        box.addItem ("", 9);     // ignored
        box.addItem ("Zero", 0); // ignored
        box.addListener (&first);
        box.addListener (&second);
    }
    juce::CustomComboBox box;
    // Declared before the recorders that refer to it, so it is destroyed after them.
    std::vector<int> log;
    Recorder first { log, 1 }, second { log, 2 };
};

/** A popup's window goes through the X server, which a loaded machine may leave waiting for seconds. */
constexpr int popupTimeoutMs = 30000;

/** Whether a desktop window other than the test's own shows: the popup, which opens asynchronously. */
bool popupShown (const juce::Component& window)
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c != nullptr && c != &window && c->isShowing())
            return true;
    return false;
}

TEST_F (Combo, SelectionNotificationsAndTheSharedValue)
{
    EXPECT_EQ (box.getNumItems(), 4);
    EXPECT_EQ (box.noChoicesMessage, "(no choices)");
    EXPECT_EQ (box.hue, 9);

    box.setSelectedId (2);
    EXPECT_EQ (box.getText(), "Two");
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_EQ (box.getSelectedItemIndex(), 1);
    EXPECT_TRUE (log.empty()); // asynchronous
    EXPECT_TRUE (waitUntil ([&] { return !log.empty(); }));
    // The wait ends at the first entry. Emptying the queue afterwards would bring out a second
    // round, if one had been posted, before the log is compared.
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (log, (std::vector<int> { 2, 1 })); // once, from the last listener added to the first

    log.clear();
    box.setSelectedId (2, juce::sendNotificationSync); // same id, same text: nothing
    box.setSelectedId (4, juce::sendNotificationSync); // an item of the sub-menu, delivered at once
    // Two entries are one round of the two listeners, so the repeated selection above added
    // nothing.
    EXPECT_EQ (log.size(), 2u);
    EXPECT_EQ (box.getSelectedItemIndex(), 3);

    log.clear();
    // Id 0 stands for no selection, which is also why an item with that id is refused.
    box.setSelectedId (0, juce::dontSendNotification);
    EXPECT_EQ (box.getText(), "");
    EXPECT_EQ (box.getSelectedId(), 0);
    box.setSelectedId (77, juce::dontSendNotification); // no such item: empty text
    EXPECT_EQ (box.getSelectedItemIndex(), -1);
    // A notification posted by mistake would only reach the log once the queue has run.
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_TRUE (log.empty());

    // The selected id is a value others may share; a change there selects the item.
    juce::Value shared;
    shared.referTo (box.getSelectedIdAsValue());
    shared = 1;
    // A juce::Value tells its listeners of a change asynchronously, so the text follows only after
    // messages have been handled.
    EXPECT_TRUE (waitUntil ([&] { return box.getText() == "One"; }));

    // A label that no longer shows the item's text selects nothing.
    box.getLabel()->setText ("typed", juce::dontSendNotification);
    // The id counts only while the label still shows the matching item's text, so typed text hides
    // the earlier selection.
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (box.getSelectedItemIndex(), -1);
    EXPECT_TRUE (tltest::deliverPostedMessages());
}

TEST_F (Combo, KeysSkipDisabledItemsAndStopAtTheEnds)
{
    // Starts at index 1, with the disabled item at index 2 and the sub-menu's item at index 3.
    box.setSelectedId (2, juce::dontSendNotification);
    const juce::KeyPress down (juce::KeyPress::downKey), up (juce::KeyPress::upKey), right (juce::KeyPress::rightKey);
    EXPECT_TRUE (box.keyPressed (down)); // skips the disabled "Three"
    EXPECT_EQ (box.getSelectedId(), 4);
    EXPECT_TRUE (box.keyPressed (right)); // at the last: kept, still consumed
    EXPECT_EQ (box.getSelectedId(), 4);
    // The two steps go from Four past the disabled Three to Two, and then past the separator to
    // One.
    EXPECT_TRUE (box.keyPressed (up));
    EXPECT_TRUE (box.keyPressed (up));
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (box.getSelectedId(), 1);
    // Keys that the box does not use, including arrows with a modifier, must be reported as
    // unhandled so that other components can receive them.
    EXPECT_FALSE (box.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (box.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    // At the first item there is nowhere to move, and the return value says so. The key handler
    // still consumes the key in that case.
    EXPECT_FALSE (box.nudgeSelectedItem (-1));
    EXPECT_TRUE (tltest::deliverPostedMessages());
}

TEST_F (Combo, WheelMovesByTheAccumulatedSteps)
{
    box.setSelectedId (2, juce::dontSendNotification);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // The event only has to name the box as its component; the distance turned comes from the
    // wheel details.
    const juce::MouseEvent e (source, { 5, 5 }, {}, 0, 0, 0, 0, 0, &box, &box, now, { 5, 5 }, now, 0, false);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.25f;

    box.mouseWheelMove (e, wheel); // the wheel option is off
    EXPECT_EQ (box.getSelectedId(), 2);

    box.setScrollWheelEnabled (true);
    // Each delta is multiplied by 5 and added to a running total, so 0.25 adds 1.25. The selection
    // moves by the change in the total's whole part, here from 0 to 1, and the total is kept for
    // the next event.
    box.mouseWheelMove (e, wheel); // 0 -> 1.25: one item towards the top
    EXPECT_EQ (box.getSelectedId(), 1);
    wheel.deltaY = 0.1f;
    box.mouseWheelMove (e, wheel); // 1.25 -> 1.75: no whole step
    EXPECT_EQ (box.getSelectedId(), 1);
    wheel.deltaY = -0.5f;
    // The whole part is cut towards zero, so going from 1.75 to -0.75 changes it from 1 to 0.
    // Rounding down would give -1 and a second step, past the disabled item to Four.
    box.mouseWheelMove (e, wheel); // 1.75 -> -0.75: one step down
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_TRUE (tltest::deliverPostedMessages());
}

TEST_F (Combo, PaintUsesTheHueAndShowsTheTextWhenNothingIsSelected)
{
    box.setTextWhenNothingSelected ("Choose");
    box.setSelectedId (0, juce::dontSendNotification);
    box.hue = 3;
    // Painting comes before the colour checks below, so the new hue has been applied by the time
    // the colours are read.
    const auto rec = RenderHarness::recordComponent (box);
    const auto bright = houseLookAndFeel().getHueShades (3).bright;
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), bright);
    EXPECT_EQ (box.getLabel()->findColour (0x200110E), bright);
    const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
    ASSERT_GT (glyphs.size(), 6u); // the arrow and "Choose"
    // Starts to the right of the 150 px box, so the first bright glyph replaces it.
    float leftmost = 1000.0f;
    for (const auto& gl : glyphs)
        if (gl.colour == bright)
            leftmost = juce::jmin (leftmost, gl.bounds.getX());
    // The text begins between 9 and 12 px inside the label. The range leaves room for the blank
    // space in front of the first letter.
    EXPECT_GE (leftmost, (float) box.getLabel()->getX() + 9.0f);
    EXPECT_LT (leftmost, (float) box.getLabel()->getX() + 12.0f);

    box.setSelectedId (1, juce::dontSendNotification);
    const auto selected = RenderHarness::recordComponent (box).opsOfKind (DrawOp::Kind::glyph);
    // The count also shows that the placeholder is no longer drawn once an item is selected.
    EXPECT_EQ (selected.size(), 4u); // the arrow and "One"
    EXPECT_TRUE (tltest::deliverPostedMessages());
}

TEST_F (Combo, PopupTicksTheSelectionAndClosingWithoutAChoiceKeepsIt)
{
    juce::Component window;
    window.setBounds (100, 100, 200, 100);
    window.addToDesktop (0);
    window.setVisible (true);
    window.addAndMakeVisible (box);
    box.setSelectedId (2, juce::dontSendNotification);
    log.clear();

    box.showPopupIfNotActive();
    // The popup counts as active from the request on, before its window exists. That is what makes
    // the second request harmless.
    EXPECT_TRUE (box.isPopupActive());
    box.showPopupIfNotActive(); // already requested: nothing more
    ASSERT_TRUE (waitUntil ([&] { return popupShown (window); }, popupTimeoutMs));
    // Both flags start with the opposite of what is expected, so an item that the iteration does
    // not find fails the test too. The iterator's second argument makes it enter sub-menus.
    bool ticked2 = false, ticked1 = true;
    for (juce::PopupMenu::MenuItemIterator it (box.getRootMenu(), true); it.next();)
    {
        if (it.getItem().itemID == 2)
            ticked2 = it.getItem().isTicked;
        if (it.getItem().itemID == 1)
            ticked1 = it.getItem().isTicked;
    }
    EXPECT_TRUE (ticked2);
    EXPECT_FALSE (ticked1);

    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // The menu reports its end through the message queue, so the box stays active for a while
    // after the dismissal.
    EXPECT_TRUE (waitUntil ([&] { return !box.isPopupActive(); }, popupTimeoutMs));
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_TRUE (log.empty());
    // The box belongs to the fixture and outlives this local window, so it is taken out before the
    // window is destroyed.
    window.removeChildComponent (&box);
    window.removeFromDesktop();
}

TEST (ComboBox, WithoutChoicesThePopupOffersOneDisabledEntry)
{
    juce::Component window;
    window.setBounds (100, 100, 200, 100);
    window.addToDesktop (0);
    window.setVisible (true);
    // Declared after the window, so it is destroyed first.
    juce::CustomComboBox box;
    box.setBounds (0, 0, 150, 20);
    window.addAndMakeVisible (box);
    box.showPopupIfNotActive();
    // The placeholder entry belongs to the popup only and must not count as an item of the box.
    EXPECT_EQ (box.getNumItems(), 0);

    // The shown menu is a desktop window holding the single "(no choices)" entry.
    EXPECT_TRUE (waitUntil ([&] { return popupShown (window); }, popupTimeoutMs));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (waitUntil ([&] { return !box.isPopupActive(); }, popupTimeoutMs));
    // Closing the menu leaves the box without a selection, as the disabled entry cannot be chosen.
    EXPECT_EQ (box.getSelectedId(), 0);
    window.removeChildComponent (&box);
    window.removeFromDesktop();
}

TEST (ComboBox, DeletingTheBoxInsideAListenerStopsTheRound)
{
    auto box = std::make_unique<juce::CustomComboBox>();
    box->addItem ("A", 1);
    int calls = 0;
    // Holds a reference to the owning pointer, so the callback can destroy the box while the box
    // is still working through its listeners.
    struct Deleter : juce::CustomComboBox::Listener
    {
        Deleter (std::unique_ptr<juce::CustomComboBox>& b, int& c) : box (b), calls (c) {}
        void comboBoxChanged (juce::CustomComboBox*) override
        {
            ++calls;
            box.reset();
        }
        std::unique_ptr<juce::CustomComboBox>& box;
        int& calls;
    } a (box, calls), b (box, calls);
    box->addListener (&a);
    // Listeners are called from the last added to the first, so b deletes the box and a must then
    // be left out.
    box->addListener (&b);
    // The synchronous notification puts the deletion inside this very call. After each listener
    // the box has to check that it still exists before it touches its own members; going on to a
    // would raise the count to 2.
    box->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (box, nullptr);
}
} // namespace
