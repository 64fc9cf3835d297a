/*
 * Exercises two additions to the general toolkit: the highlighting value setter of CircleSlider
 * and CubeSlider, and the renaming of tabs in MyTabbedComponent. One template runs the same
 * sequence of values on both sliders, so they are held to identical clamping, highlight and
 * notification behaviour. The tab test renames with invalid, unchanged and longer names and
 * compares names and button bounds.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GuiTestEnvironment.h"
#include "gui_machine/DrawnRotarySliders.h"
#include "gui_machine/MyTabbedComponent.h"

namespace
{
struct SliderCounter : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++count; }
    int count = 0;
};

// Slider needs a default constructor, a writable highlight and setValueWithHighlight, besides the
// juce::Slider interface.
template <typename Slider>
void expectHighlightSetter()
{
    Slider slider;
    SliderCounter counter;
    slider.addListener (&counter);
    slider.setValue (10.0, juce::dontSendNotification);
    // Rows run in sequence on one slider. 900 clamps to 127, so 128 then changes nothing, while −5
    // clamps to 0 and restarts the highlight silently.
    struct Step
    {
        double set;
        juce::NotificationType notification;
        double value;
        bool restarts;
        int calls;
    } const steps[] = {
        { 10.0, juce::sendNotificationSync, 10.0, false, 0 },   { 20.0, juce::dontSendNotification, 20.0, true, 0 },
        { 30.0, juce::sendNotificationSync, 30.0, true, 1 },    { 900.0, juce::sendNotificationSync, 127.0, true, 1 },
        { 128.0, juce::sendNotificationSync, 127.0, false, 0 }, { -5.0, juce::dontSendNotification, 0.0, true, 0 },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.set);
        slider.highlight = 0.0f;
        counter.count = 0;
        slider.setValueWithHighlight (s.set, s.notification);
        EXPECT_EQ (slider.getValue(), s.value);
        EXPECT_EQ (slider.highlight, s.restarts ? 1.0f : 0.0f);
        EXPECT_EQ (counter.count, s.calls);
    }
    slider.removeListener (&counter);
}
} // namespace

TEST (DrawnRotarySlider, SetValueWithHighlightOnCircleAndCube)
{
    {
        SCOPED_TRACE ("CircleSlider");
        expectHighlightSetter<CircleSlider>();
    }
    {
        SCOPED_TRACE ("CubeSlider");
        expectHighlightSetter<CubeSlider>();
    }
}

TEST (MyTabbedComponent, SetTabNameRenamesAndLaysOutAgain)
{
    MyTabbedComponent tabbed (MyTabbedButtonBar::TabsAtTop);
    tabbed.setTabName (0, "nothing to rename"); // no tabs yet
    EXPECT_EQ (tabbed.getNumTabs(), 0);

    for (const char* name : { "KIT", "TR 1", "TR 2" })
        tabbed.addTab (name, juce::Colours::black, new juce::Component());
    tabbed.setSize (900, 300);
    auto& bar = tabbed.getTabbedButtonBar();
    // Taken after setSize, so it holds the laid-out bounds against which the renames are compared.
    const auto before = bar.getTabButton (1)->getBounds();

    // The nearest invalid indices on either side of tabs 0 to 2; both must be ignored.
    for (int outside : { -1, 3 })
        tabbed.setTabName (outside, "IGNORED");
    EXPECT_EQ (bar.getTabNames(), juce::StringArray ({ "KIT", "TR 1", "TR 2" }));

    tabbed.setTabName (1, "TR 1"); // unchanged
    EXPECT_EQ (bar.getTabButton (1)->getBounds(), before);

    tabbed.setTabName (1, "TR 1 A VERY LONG SOUND NAME");
    EXPECT_EQ (bar.getTabNames()[1], "TR 1 A VERY LONG SOUND NAME");
    EXPECT_EQ (bar.getTabButton (1)->getButtonText(), "TR 1 A VERY LONG SOUND NAME");
    EXPECT_GT (bar.getTabButton (1)->getWidth(), before.getWidth()); // laid out for the longer name
    EXPECT_EQ (bar.getTabNames()[0], "KIT");
}
