// The synthesizer and sampler editors' section bar and the track tabs' trigger dot.

#include "GuiTestEnvironment.h"
#include "gui_machine/CustomTabButton.h"
#include "gui_machine/SeparatedTabs.h"
#include "gui_shared/SectionButtons.h"
#include "gui_shared/TrackTrig.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

TEST (SectionButtons, TabButtonIsARadioToggleConnectedOnItsBottomEdgeOnly)
{
    auto button = createSectionTabButton ("Sound Browser");
    EXPECT_EQ (button->getButtonText(), "Sound Browser");
    EXPECT_TRUE (button->getClickingTogglesState());
    EXPECT_EQ (button->getRadioGroupId(), 3);
    EXPECT_EQ (button->getComponentID(), "SectionBtn");
    // 8 is juce::Button::ConnectedOnBottom; equality rules out the left, right and top flags.
    EXPECT_EQ (button->getConnectedEdgeFlags(), 8);
}

TEST (SectionButtons, RebuildReplacesTheButtonsAndKeepsTheSelectedSection)
{
    SeparatedTabButtonBar bar;
    bar.setSize (186, 32);
    for (const char* name : { "A", "B", "C" })
        bar.addTabButton (new CustomSectionTabButton (name));

    struct Case
    {
        int selected;
        int expected;
    };
    // The bar has three buttons before each rebuild and two after it. Selections -1, 0 and 1
    // survive as they are, while 2 has no button any more and falls back to the last one, 1.
    for (const auto c : { Case { -1, -1 }, Case { 0, 0 }, Case { 1, 1 }, Case { 2, 1 } })
    {
        SCOPED_TRACE (c.selected);
        bar.setCurrentTabIndex (c.selected);
        createSectionButtons (bar);
        ASSERT_EQ (bar.getNumButtons(), 2);
        // Counting child components as well as buttons catches an old button that left the bar's
        // list but is still its child.
        EXPECT_EQ (bar.getNumChildComponents(), 2) << "old buttons must leave the bar";
        EXPECT_EQ (bar.getButton (0)->getButtonText(), "Kit Editor");
        EXPECT_EQ (bar.getButton (1)->getButtonText(), "Sound Browser");
        EXPECT_EQ (bar.selectedIndex, c.expected);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ (bar.getButton (i)->getToggleState(), i == c.expected) << i;
        EXPECT_TRUE (bar.isVisible());
        EXPECT_GT (bar.getButton (1)->getX(), 0) << "laid out";
        // Put a third button back for the next row.
        bar.addTabButton (new CustomSectionTabButton ("C"));
    }
}

TEST (SectionButtons, ChoosingOneSectionSwitchesTheOtherOff)
{
    SeparatedTabButtonBar bar;
    bar.setSize (186, 32);
    createSectionButtons (bar);
    bar.setCurrentTabIndex (0);
    // The radio group switches the other button off even though no click notification is sent.
    bar.getButton (1)->setToggleState (true, juce::dontSendNotification);
    EXPECT_FALSE (bar.getButton (0)->getToggleState());
}

namespace
{
// Renders at scale 1, so pixel (8, 8) is the middle of the 16 by 16 square.
juce::Colour centreOf (TrackTrig& trig)
{
    auto image = trig.createComponentSnapshot (trig.getLocalBounds(), false, 1.0f);
    return image.getPixelAt (8, 8);
}
} // namespace

TEST (TrackTrig, IsASixteenPixelSquareThatTakesNoClicks)
{
    TrackTrig trig;
    EXPECT_EQ (trig.getBounds(), juce::Rectangle<int> (0, 0, 16, 16));
    bool self = true, children = true;
    trig.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (trig.level, 0.0f);
}

TEST (TrackTrig, RepaintsOnlyWhenTheLevelMovesByMoreThanAHundredth)
{
    TrackTrig trig;
    // The step must be greater than 0.01, so exactly 0.01 from zero is refused. A refused value
    // isn't stored either: after 0.505 the level is still 0.5, and the next value is measured from
    // there.
    EXPECT_FALSE (trig.updateLevel (0.01f));
    EXPECT_EQ (trig.level, 0.0f);
    EXPECT_TRUE (trig.updateLevel (0.5f));
    EXPECT_EQ (trig.level, 0.5f);
    EXPECT_FALSE (trig.updateLevel (0.505f));
    EXPECT_EQ (trig.level, 0.5f);
    EXPECT_TRUE (trig.updateLevel (0.0f));
    EXPECT_TRUE (trig.updateLevel (1.0f));
    // The level stands at 1 here, so treating the NaN as 0 counts as a move and asks for a
    // repaint.
    EXPECT_TRUE (trig.updateLevel (std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ (trig.level, 0.0f) << "a level that is no number goes dark";
    // The level is already 0. No change is reported, which shows that infinity goes dark too and
    // isn't clamped to full brightness.
    EXPECT_FALSE (trig.updateLevel (std::numeric_limits<float>::infinity()));
}

TEST (TrackTrig, DotBrightnessFollowsTheLevel)
{
    TrackTrig trig;
    const juce::Colour dark (0xff1e1e1e);
    struct Case
    {
        float level;
        int expectedRed; // the dot blended over the dark square
    };
    // Red runs from 0x1e (30) to 0xf0 (240), so level 0.5 gives 30 + 210 / 2 = 135. Level 7 is
    // drawn like 1.
    for (const auto c :
         { Case { 0.0f, 0x1e }, Case { 0.009f, 0x1e }, Case { 0.5f, 0x1e + (0xf0 - 0x1e) / 2 }, Case { 1.0f, 0xf0 }, Case { 7.0f, 0xf0 } })
    {
        SCOPED_TRACE (c.level);
        // Set directly, past updateLevel, so that the paint code itself has to cope with 0.009 and
        // 7.
        trig.level = c.level;
        const auto centre = centreOf (trig);
        // The tolerance of 3 leaves room for rounding in the blend.
        EXPECT_NEAR (centre.getRed(), c.expectedRed, 3);
        EXPECT_EQ (centre.getAlpha(), 0xff);
        auto image = trig.createComponentSnapshot (trig.getLocalBounds(), false, 1.0f);
        EXPECT_EQ (image.getPixelAt (1, 1), dark) << "the corners stay dark";
        EXPECT_EQ (image.getPixelAt (8, 3), dark) << "the dot is 5 pixels wide";
    }
}
