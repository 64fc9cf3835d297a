// The sample page's slot chooser on the sampler's settings: its items, the selection across a
// rebuild, names from the instrument, and the capped refresh driven by hand.
#include "GuiTestEnvironment.h"

#include "gui_brenvik/SampleComboBox.h"

#include <gtest/gtest.h>

namespace tltest
{
namespace
{
using namespace Brenvik;

void slot (Settings& s, int n, std::uint32_t hash, std::uint32_t size)
{
    SampleSlotInfo info { static_cast<std::uint32_t> (n), hash, size, 0 };
    s.setSampleSlotInfo (n, info);
}
} // namespace

TEST (BrenvikSampleCombo, ItemsNamesAndSelection)
{
    Settings settings;
    slot (settings, 1, 0x1111, 100);
    settings.sampleNameCache.setName (0x1111, "KICK 01");
    slot (settings, 2, 0x2222, 100); // its name not known yet
    slot (settings, 3, 0x3333, 100);
    settings.sampleNameCache.setName (0x3333, "BASS \xC4\x80\xFF"); // bytes of the device character set

    SampleSlotComboBox combo (settings);
    combo.setSize (200, 20);
    EXPECT_EQ (combo.box.getTooltip(), "Click to select sample slot from a list.");
    combo.handleAsyncUpdate();
    auto& box = combo.box;
    ASSERT_EQ (box.getNumItems(), 128);
    struct Case
    {
        int slot;
        juce::String text;
    };
    for (const auto& c : { Case { 0, "000: OFF" }, Case { 1, "001: KICK 01" }, Case { 2, "002: <wait>" }, Case { 127, "127: <wait>" } })
    {
        SCOPED_TRACE (c.slot);
        EXPECT_EQ (box.getItemId (c.slot), c.slot + 1);
        EXPECT_EQ (box.getItemText (c.slot), c.text);
    }
    // A name with high bytes is shown as text of its own (never cut short or dropped).
    EXPECT_TRUE (box.getItemText (3).startsWith ("003: BASS "));
    EXPECT_GT (box.getItemText (3).length(), 10);

    // The selection survives a rebuild, and the rebuild tells nobody.
    int changes = 0;
    box.onChange = [&] { ++changes; };
    box.setSelectedId (3, juce::dontSendNotification);
    settings.sampleNameCache.setName (0x2222, "SNARE");
    combo.handleAsyncUpdate();
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_EQ (box.getItemText (2), "002: SNARE");
    EXPECT_EQ (changes, 0);
}

TEST (BrenvikSampleCombo, TwoRequestsTenMillisecondsApartGiveOneRebuildNowAndOneAfterTheInterval)
{
    Settings settings;
    SampleSlotComboBox combo (settings);
    auto* mm = juce::MessageManager::getInstance();
    combo.triggerAsyncUpdate();
    EXPECT_TRUE (combo.isTimerRunning());
    EXPECT_EQ (combo.getTimerInterval(), 100);
    combo.handleUpdateNowIfNeeded(); // the update posted at once
    EXPECT_EQ (combo.rebuilds, 1);
    combo.triggerAsyncUpdate(); // 10 ms later: inside the window
    combo.handleUpdateNowIfNeeded();
    EXPECT_EQ (combo.rebuilds, 1) << "only marked as pending";
    EXPECT_TRUE (combo.isPending());

    combo.timerCallback(); // the interval's end, by hand
    combo.handleUpdateNowIfNeeded();
    EXPECT_EQ (combo.rebuilds, 2);
    combo.timerCallback(); // an idle tick closes the window
    EXPECT_FALSE (combo.isTimerRunning());
    combo.handleUpdateNowIfNeeded();
    EXPECT_EQ (combo.rebuilds, 2);
    (void) mm;
}
} // namespace tltest
