// The number field: decimals from the interval, snapping and clamping, typed text, drags in both
// modes, the wheel, the velocity menu through the menu runner, and the listeners' order and calls.
#include "gui_ardelon/IncDecSlideLabel.h"

#include "ControlsTestSupport.h"

#include "gui_machine/MenuRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Ardelon::IncDecSlideLabel;

namespace
{
struct Recorder : IncDecSlideLabel::Listener
{
    explicit Recorder (std::vector<std::string>& l, std::string n) : log (l), name (std::move (n)) {}
    void valueChanged (IncDecSlideLabel&) override { log.push_back (name + " changed"); }
    void dragStarted (IncDecSlideLabel&) override { log.push_back (name + " started"); }
    void dragEnded (IncDecSlideLabel&) override { log.push_back (name + " ended"); }
    std::vector<std::string>& log;
    std::string name;
};

/** A 0 .. 5.5 V field of 0.01 steps, as the settings pages make them. */
struct VoltField : ::testing::Test
{
    IncDecSlideLabel label;
    VoltField()
    {
        label.setSize (60, 20);
        label.setRange (0.0, 5.5, 0.01);
        label.setTextValueSuffix (" V");
    }
    void type (const juce::String& text)
    {
        label.getTextLabel().setText (text, juce::dontSendNotification);
        label.labelTextChanged (&label.getTextLabel());
    }
    void drag (float fromY, std::initializer_list<float> ys, juce::ModifierKeys mods = leftButton())
    {
        label.mouseDown (mouseEventOn (label, { 30.0f, fromY }, mods));
        for (float y : ys)
            label.mouseDrag (mouseEventOn (label, { 30.0f, y }, mods));
        label.mouseUp (mouseEventOn (label, { 30.0f, ys.size() ? *(ys.end() - 1) : fromY }, {}));
    }
};
} // namespace

TEST (IncDecSlideLabel, DecimalsFollowTheInterval)
{
    IncDecSlideLabel label;
    EXPECT_EQ (label.getNumDecimals(), 7);
    const struct
    {
        double interval;
        int decimals;
        const char* text; // of the value 2
    } cases[] = { { 0.01, 2, "2.00" }, { 1.0, 0, "2" }, { 0.5, 1, "2.0" }, { 0.0, 7, "2.0000000" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.interval);
        label.setRange (0.0, 10.0 + c.interval, c.interval); // a changed range each time
        EXPECT_EQ (label.getNumDecimals(), c.decimals);
        label.setValue (2.0, juce::dontSendNotification);
        EXPECT_EQ (label.getText(), c.text);
    }
}

TEST_F (VoltField, TypedTextIsSnappedClampedAndAnEqualEntryRestoresTheValidText)
{
    type ("7");
    EXPECT_EQ (label.getValue(), 5.5);
    EXPECT_EQ (label.getText(), "5.50 V");
    type ("abc"); // no number: 0, the minimum
    EXPECT_EQ (label.getValue(), 0.0);
    EXPECT_EQ (label.getText(), "0.00 V");
    type ("1.234 V"); // the parser stops at the suffix; snapped to the grid
    EXPECT_DOUBLE_EQ (label.getValue(), 1.23);
    type ("1.23xyz"); // the same value: the valid text comes back
    EXPECT_EQ (label.getText(), "1.23 V");
    type ("-3");
    EXPECT_EQ (label.getValue(), 0.0);
}

TEST_F (VoltField, OneWheelNotchIsOneIntervalAndAContinuousFieldIgnoresTheWheel)
{
    label.setValue (1.0, juce::dontSendNotification);
    turnWheel (label, 1.0f);
    EXPECT_DOUBLE_EQ (label.getValue(), 1.01);
    turnWheel (label, -1.0f);
    turnWheel (label, -1.0f);
    EXPECT_DOUBLE_EQ (label.getValue(), 0.99);
    // A small turn still moves one interval.
    turnWheel (label, 0.1f);
    EXPECT_DOUBLE_EQ (label.getValue(), 1.0);

    IncDecSlideLabel continuous;
    continuous.setRange (0.0, 10.0, 0.0);
    continuous.setValue (3.0, juce::dontSendNotification);
    turnWheel (continuous, 1.0f);
    EXPECT_EQ (continuous.getValue(), 3.0);
}

TEST_F (VoltField, TheFirstTenPixelsDoNothingThen5000PixelsCoverTheRange)
{
    drag (100.0f, { 95.0f, 91.0f });
    EXPECT_EQ (label.getValue(), 0.0);
    // 10 pixels to start, then 2500 up: half of the range.
    drag (3000.0f, { 2990.0f, 490.0f });
    EXPECT_DOUBLE_EQ (label.getValue(), 2.75);
    // Far beyond: the maximum, and back down past the start: the minimum.
    drag (6000.0f, { 5990.0f, -4000.0f });
    EXPECT_EQ (label.getValue(), 5.5);
    drag (0.0f, { 10.0f, 9000.0f });
    EXPECT_EQ (label.getValue(), 0.0);
}

TEST_F (VoltField, VelocityModeFromTheMenuAndCtrlOrAltSwapTheModes)
{
    // The menu is off by default: a right press starts an ordinary (absolute) drag.
    drag (3000.0f, { 2990.0f, 490.0f }, rightButton());
    EXPECT_DOUBLE_EQ (label.getValue(), 2.75);

    label.popupMenuEnabled = true;
    juce::StringArray items;
    {
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu& menu)
            {
                for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                    items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
                return 1;
            });
        label.mouseDown (mouseEventOn (label, { 30, 10 }, rightButton()));
        label.mouseUp (mouseEventOn (label, { 30, 10 }, {}));
    }
    EXPECT_EQ (items, juce::StringArray ("1 Velocity-sensitive mode"));
    ASSERT_TRUE (label.isVelocityModeOn());

    // Velocity drag: a small move up raises the value a little, far less than the absolute mapping.
    label.setValue (2.0, juce::dontSendNotification);
    drag (500.0f, { 490.0f, 489.0f, 488.0f });
    const double afterVelocity = label.getValue();
    EXPECT_GT (afterVelocity, 2.0);
    // Ctrl held swaps back to absolute: 2500 pixels up from 2.0 adds half the range.
    label.setValue (2.0, juce::dontSendNotification);
    drag (3000.0f, { 2990.0f, 490.0f }, leftButton (juce::ModifierKeys::ctrlModifier));
    EXPECT_DOUBLE_EQ (label.getValue(), 4.75);
    // And Alt in absolute mode gives a velocity drag.
    label.popupMenuEnabled = true;
    {
        ScopedMenuRunner runner ([] (juce::PopupMenu&) { return 1; });
        label.mouseDown (mouseEventOn (label, { 30, 10 }, rightButton()));
        label.mouseUp (mouseEventOn (label, { 30, 10 }, {}));
    }
    ASSERT_FALSE (label.isVelocityModeOn());
    label.setValue (2.0, juce::dontSendNotification);
    drag (3000.0f, { 2990.0f, 490.0f }, leftButton (juce::ModifierKeys::altModifier));
    EXPECT_GT (label.getValue(), 2.0);
    EXPECT_LT (label.getValue(), 4.75);
}

TEST (IncDecSlideLabel, AnEmptyRangeIsInertAndEveryValueIsTheMinimum)
{
    IncDecSlideLabel label;
    label.setSize (60, 20);
    label.setRange (3.0, 3.0, 0.5);
    std::vector<std::string> log;
    Recorder r (log, "a");
    label.addListener (&r);
    label.setValue (8.0, juce::sendNotificationSync);
    EXPECT_EQ (label.getValue(), 3.0);
    label.mouseDown (mouseEventOn (label, { 30, 500 }, leftButton()));
    label.mouseDrag (mouseEventOn (label, { 30, 0 }, leftButton()));
    label.mouseUp (mouseEventOn (label, { 30, 0 }, {}));
    turnWheel (label, 1.0f);
    EXPECT_EQ (label.getValue(), 3.0);
    EXPECT_EQ (std::count (log.begin(), log.end(), "a started"), 0);
}

TEST_F (VoltField, ListenersRunLastRegisteredFirstOnceEachAndADragStartsAndEndsOnce)
{
    std::vector<std::string> log;
    Recorder a (log, "a"), b (log, "b");
    label.addListener (&a);
    label.addListener (&b);
    label.addListener (&a); // nothing
    drag (3000.0f, { 2990.0f, 2000.0f, 1000.0f });
    ASSERT_GE (log.size(), 4u);
    EXPECT_EQ (log[0], "b started");
    EXPECT_EQ (log[1], "a started");
    EXPECT_EQ (std::count (log.begin(), log.end(), "a started"), 1);
    EXPECT_EQ (std::count (log.begin(), log.end(), "b ended"), 1);
    EXPECT_EQ (log.back(), "a ended");
    // Each change during the drag reached both, b first.
    EXPECT_EQ (std::count (log.begin(), log.end(), "a changed"), 2);
    const auto firstChange = std::find (log.begin(), log.end(), "b changed");
    ASSERT_NE (firstChange, log.end());
    EXPECT_EQ (*(firstChange + 1), "a changed");

    // A typed value notifies asynchronously.
    log.clear();
    type ("4");
    EXPECT_TRUE (log.empty());
    label.handleUpdateNowIfNeeded();
    EXPECT_EQ (log, (std::vector<std::string> { "b changed", "a changed" }));
}
