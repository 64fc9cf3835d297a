// The MODULATION tab on the rig's sound: the five sources, the depth knobs' texts and writes, the
// rows that follow only their own parameters, the Amount bars from the realtime states and the layout.

#include "gui_faltrum/ModulationsTabSet.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "synth/SynthTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Faltrum;
using namespace tltest;
using R = juce::Rectangle<int>;

namespace
{
// Selects the sound and also the entry of the velocity and pitch bend arrays in the realtime
// states.
constexpr int track = 1;

struct Page
{
    Page() : rig (startedFaltrumRig()), page (rig->processor(), rig->sound (track))
    {
        page.setSize (420, 200);
        rig->tick();
    }
    // Dereferences the content's pointer without a check, so i must be a tab index from 0 to 4.
    SoundModulationTabContent& content (int i) { return *page.getContent (i); }
    void fromDevice (const juce::Identifier& id, int v)
    {
        rig->sound (track).takeValueFromMachine (id, v, false);
        rig->tick();
    }
    // Built before the page and destroyed after it, because the page is constructed from the rig's
    // processor and sound.
    std::unique_ptr<FaltrumEditorRig> rig;
    ModulationsTabSet page;
};
} // namespace

TEST (ModulationsTabSet, FiveSourcesWithTheirRowsAndBars)
{
    Page f;
    auto& tabs = f.page.tabs;
    // Stops the test on a wrong count, as the loop below fetches five contents by index.
    ASSERT_EQ (tabs.getNumTabs(), 5);
    EXPECT_EQ (tabs.currentIndex, 0);
    EXPECT_EQ (tabs.findColour (Zandorix::StaticPanel::outlineColourId), juce::Colour (0x00000000));
    // In tab order. The source kind is a number of its own and not the tab index: the first tab
    // has kind 2 and the second kind 0.
    const std::pair<int, juce::Identifier> sources[] = {
        { 2, Sound_PitchBendADepth }, { 0, Sound_VelocityADepth },   { 3, Sound_ModWheelADepth },
        { 4, Sound_BreathADepth },    { 1, Sound_AftertouchADepth },
    };
    for (int i = 0; i < 5; ++i)
    {
        auto& c = f.content (i);
        EXPECT_EQ (c.sourceKind, sources[i].first) << i;
        ASSERT_EQ (c.depthIds.size(), 4u);
        EXPECT_EQ (c.depthIds[0], sources[i].second);
        EXPECT_EQ (c.hue, 12);
        for (auto& box : c.boxes)
        {
            EXPECT_EQ (box->groupMode, 1);
            EXPECT_EQ (menuTexts (box->buildMenu()).size(), 5) << "None and four groups, the LFOs among them";
        }
        // Both start as true so that the false checked below can only come from the call.
        bool clicks = true, children = true;
        c.amountBar.getInterceptsMouseClicks (clicks, children);
        EXPECT_FALSE (clicks);
        // 256 raw units make one shown unit, so the range is -128.00 to 127.00, as 127 * 256 =
        // 32512, and one step of the knob is 1/256.
        EXPECT_EQ (c.knobs[0]->getMinimum(), -32768);
        EXPECT_EQ (c.knobs[0]->getMaximum(), 32512);
        EXPECT_EQ (c.knobs[0]->getInterval(), 1);
    }
    EXPECT_EQ (f.content (0).boxes[3]->getParameterId(), Sound_PitchBendDDestination);
    // Pitch bend goes both ways from rest and needs a bar from -1; velocity starts at 0.
    EXPECT_EQ (f.content (0).amountBar.getMinimum(), -1.0);
    EXPECT_EQ (f.content (1).amountBar.getMinimum(), 0.0);
}

TEST (ModulationsTabSet, DepthsShowAsFixedPointAndEditsWriteTheirRow)
{
    Page f;
    auto& velocity = f.content (1);
    // The text is raw / 256 with two decimals, cut and not rounded: 5 / 256 is 0.0195 and reads
    // 0.01, while -384 / 256 is exactly -1.50.
    const std::pair<int, const char*> texts[] = { { -384, "-1.50" }, { 0, "0.00" }, { 5, "0.01" }, { 640, "2.50" }, { 32512, "127.00" } };
    for (const auto& [v, text] : texts)
    {
        f.fromDevice (Sound_VelocityBDepth, v);
        EXPECT_EQ (velocity.knobs[1]->fineLabel.getText(), text) << v;
        EXPECT_EQ (velocity.knobs[1]->getValue(), v);
    }
    // Only the row of that slot follows it.
    const auto otherSource = f.content (2).knobs[1]->getValue();
    f.fromDevice (Sound_VelocityADepth, 256);
    f.fromDevice (Sound_VelocityCDepth, -256);
    f.fromDevice (Sound_VelocityBDepth, 1280);
    EXPECT_EQ (velocity.knobs[0]->getValue(), 256);
    EXPECT_EQ (velocity.knobs[2]->getValue(), -256);
    EXPECT_EQ (velocity.knobs[1]->getValue(), 1280);
    EXPECT_EQ (f.content (2).knobs[1]->getValue(), otherSource) << "another source's row stays";

    const auto destinationText = [&] (int row) { return velocity.boxes[(size_t) row]->getButton().getButtonText(); };
    const auto before = destinationText (0);
    // Raw 768, which is step 3 in the high byte, goes to slot C and so to row 2. Row 0 is read as
    // well because its text must not move.
    f.fromDevice (Sound_VelocityCDestination, 3 << 8);
    EXPECT_EQ (destinationText (0), before);
    EXPECT_NE (destinationText (2), before);

    // A knob moved to 2.5 writes 640. Its fade is counted here: one of the content's own ticks while
    // the wait pumps would be extra.
    velocity.stopTimer();
    // Counted before the edit, so that the wait at the end looks only at writes made after it.
    const auto writes = f.rig->numRealtimeWrites();
    velocity.knobs[3]->setValue (640, juce::sendNotificationSync);
    EXPECT_EQ (velocity.knobs[3]->getValue(), 640);
    EXPECT_TRUE (waitUntil ([&] { return valueOf (f.rig->sound (track), Sound_VelocityDDepth) == 640; }))
        << valueOf (f.rig->sound (track), Sound_VelocityDDepth);
    EXPECT_EQ (velocity.knobs[3]->highlight, 1.0f);
    // One fade step called by hand: 1 - 1/30, about 0.967.
    velocity.timerCallback();
    EXPECT_NEAR (velocity.knobs[3]->highlight, 1.0f - 1.0f / 30.0f, 1e-6);
    // The wait above looked only at the sound's own value. This one requires a write to have gone
    // out to the device, and its predicate accepts any.
    EXPECT_TRUE (f.rig->waitForRealtimeWrite (writes, [] (const RealtimeWrite&) { return true; }));
}

TEST (ModulationsTabSet, AmountBarsShowTheSourcesAndRefuseHostileValues)
{
    Page f;
    auto& states = f.rig->processor().getRealtimeStates();
    auto& pitch = f.content (0);
    auto& velocity = f.content (1);
    states.velocity[track] = 1.0f;
    states.pitchBend[track] = 0.0f;
    velocity.timerCallback();
    pitch.timerCallback();
    EXPECT_EQ (velocity.amountBar.getValue(), 1.0) << "velocity 127 fills the bar";
    EXPECT_EQ (pitch.amountBar.getValue(), 0.0) << "a bend at rest stands in the middle of -1 .. 1";
    states.pitchBend[track] = -64.0f / 127.0f;
    pitch.timerCallback();
    EXPECT_NEAR (pitch.amountBar.getValue(), -64.0 / 127.0, 1e-6) << "the lower half is reached";

    // NaN fails both comparisons below, so it would be caught if it reached the bar. Infinity and
    // the two large numbers test the limits at 1 and 0.
    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e9f, -1.0e9f };
    for (const float v : hostile)
    {
        states.velocity[track] = v;
        velocity.timerCallback();
        EXPECT_TRUE (velocity.amountBar.getValue() >= 0.0 && velocity.amountBar.getValue() <= 1.0) << v;
    }
}

TEST (ModulationsTabSet, RowsSplitTheHeightAndBoxesMayOverlapThem)
{
    Page f;
    auto& c = f.content (1);
    // Margins of 8 leave 80 of the height and the labels take 20, so the four rows share 60 and
    // get 15 each.
    c.setSize (300, 96);
    EXPECT_EQ (c.amountLabel.getBounds(), R (8, 8, 44, 20));
    EXPECT_EQ (c.amountBar.getBounds(), R (8, 28, 44, 60));
    EXPECT_EQ (c.destinationLabel.getBounds(), R (60, 8, 152, 20));
    EXPECT_EQ (c.depthLabel.getBounds(), R (235, 8, 56, 20));
    for (int row = 0; row < 4; ++row)
    {
        // Boxes are 28 high on a pitch of 15, so neighbours overlap by 13. Row 3 has its top at 73
        // and its box from 67 to 95.
        const int top = 28 + 15 * row;
        EXPECT_EQ (c.boxes[(size_t) row]->getBounds(), R (60, top - 6, 152, 28)) << row;
        EXPECT_EQ (c.knobs[(size_t) row]->getBounds(), R (227, top - 5, 72, 26)) << row;
    }
    for (const auto& size : { juce::Point<int> (10, 10), juce::Point<int> (0, 0), juce::Point<int> (60, 30) })
    {
        c.setSize (size.x, size.y);
        for (auto* child : c.getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << size.toString();
    }
    f.page.setSize (420, 200);
    // The tabs fill the page except for one pixel at the bottom.
    EXPECT_EQ (f.page.tabs.getBounds(), R (0, 0, 420, 199));
}
