/*
 * Checks a two-button pre/post switch tied to one integer parameter, where 0 stands for pre and
 * 256 for post. The fixture holds a data object with that parameter and a selector built on it.
 * Values go in through the object or straight into onDataChanged and are read back from the toggle
 * states, while clicks travel the other way and are read back with stored(). Click results appear
 * only after the posted messages are delivered.
 */
#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
#include "support/TestUtil.h"
#include "gui_shared/PrePostSelector.h"

namespace
{
const juce::Identifier delayPlace { "FX_DelayDistComp" };

struct PlaceObject : MachineDataObject
{
    PlaceObject() { addRangedParameter (delayPlace, 0, { 0, 256 }, 1, 0, 1, 0); }
    bool transmitToMachine (const juce::Identifier&, int32_t) override { return true; }
};

struct Timers : MachineDataUpdateTimer::Provider
{
    MachineDataUpdateTimer& getMachineDataUpdateTimer() override { return timer; }
    MachineDataUpdateTimer timer;
};

struct PrePost : ::testing::Test
{
    PrePost() { s.setSize (200, 30); }
    int stored()
    {
        // Starts outside the two values the click test expects, so a read that leaves v untouched
        // fails the comparison.
        int v = -1;
        object.getValue (delayPlace, v);
        return v;
    }
    // Declared before s, which takes the addresses of both. Members are destroyed in reverse
    // order, so the selector goes first.
    Timers timers;
    PlaceObject object;
    PrePostSelector s { &timers, &object, "Delay" };
};
} // namespace

TEST_F (PrePost, ShowsTheBoundValue)
{
    struct Case
    {
        int value;
        bool post;
    };
    for (const auto& c : { Case { 0, false }, Case { 256, true } })
    {
        object.setValueFromMachine (delayPlace, c.value, false);
        PrePostSelector fresh (&timers, &object, "Delay");
        fresh.setParameter (delayPlace); // binding reads the value at once
        EXPECT_EQ (fresh.post.getToggleState(), c.post) << c.value;
        EXPECT_EQ (fresh.pre.getToggleState(), !c.post) << c.value;
    }
    s.setParameter (delayPlace);
    for (const auto& c : { Case { 0, false }, Case { 256, true }, Case { 255, false }, Case { -1, true } })
    {
        // The pairs follow bit 8, not the size or sign: 255 & 256 is 0, giving pre, while -1 & 256
        // is 256, giving post.
        s.onDataChanged (&object, delayPlace, c.value);
        EXPECT_EQ (s.post.getToggleState(), c.post) << c.value;
        EXPECT_EQ (s.pre.getToggleState(), !c.post) << c.value;
    }
    // The -1 case left post lit, so reacting to this 0 would visibly switch to pre.
    s.onDataChanged (&object, juce::Identifier ("FX_ReverbDistComp"), 0); // not the bound parameter
    EXPECT_TRUE (s.post.getToggleState());
}

TEST_F (PrePost, ClicksWriteTheParameter)
{
    s.setParameter (delayPlace);
    s.post.triggerClick(); // clicks are delivered through the message loop
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (stored(), 256);
    s.pre.triggerClick();
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (stored(), 0);
    EXPECT_FALSE (s.post.getToggleState());
}

TEST_F (PrePost, Layout)
{
    EXPECT_EQ (s.title.getBounds(), juce::Rectangle<int> (0, 0, 58, 30));
    EXPECT_EQ (s.pre.getBounds(), juce::Rectangle<int> (58, 3, 71, 24));
    // The title leaves 142 pixels, two halves of 71. The right half gives up 2 of them as a gap:
    // 58 + 71 + 2 = 131, and 131 + 69 = 200.
    EXPECT_EQ (s.post.getBounds(), juce::Rectangle<int> (131, 3, 69, 24));
    s.setSize (20, 10); // narrower than the title: nothing negative
    EXPECT_GE (s.pre.getWidth(), 0);
    EXPECT_GE (s.post.getWidth(), 0);
}
