/*
 * Checks a four-button slot panel in both directions against a test rig. A slot stored in the
 * settings must light the matching button after one tick. A click must leave as a realtime write,
 * change the device's record and come back through a fresh read of the settings. The last step
 * compares a snapshot with a stored picture.
 */
#include "EditorTestEnvironment.h"

#include "gui_shared/GlobalSlotPanel.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace tltest
{
TEST (GlobalSlotPanel, ShowsTheInstrumentsSlotWithinATickAndAClickReachesTheInstrument)
{
    auto rig = startedRig();
    auto& settings = rig->model().getSettings();
    GlobalSlotPanel panel (rig->processor(), settings, Korrim::Settings_GlobalSlot);
    panel.setSize (120, 80);
    // The 2 by 2 grid fills the panel: 10 + 48 + 4 + 48 + 10 = 120 across and 10 + 28 + 4 + 28 +
    // 10 = 80 down.
    EXPECT_EQ (panel.buttons[0].getBounds(), juce::Rectangle<int> (10, 10, 48, 28));
    EXPECT_EQ (panel.buttons[3].getBounds(), juce::Rectangle<int> (62, 42, 48, 28));

    // A stored value without a button shows as -1 with all four unlit. The 9 follows the 3, so a
    // lit button has to go out.
    const struct
    {
        int stored;
        int shown;
    } cases[] = { { 0, 0 }, { 2, 2 }, { 3, 3 }, { 9, -1 }, { -1, -1 }, { 1, 1 } };
    for (const auto& c : cases)
    {
        settings.setValueFromMachine (Korrim::Settings_GlobalSlot, c.stored, false);
        rig->tick();
        EXPECT_EQ (panel.getShownSlot(), c.shown) << c.stored;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (panel.buttons[(size_t) i].getToggleState(), i == c.shown) << c.stored << " button " << i;
    }

    // A click on "3" writes 2: the settings item {0, 0xFFFF, 2} reaches the instrument, which stores
    // the slot and tells the editor, whose re-read of the settings record lights "3".
    const auto writes = rig->numRealtimeWrites();
    auto settingsReads = [&]
    {
        std::size_t n = 0;
        for (const auto& t : rig->device.port().receivedWithCommand (0x20))
            n += t.dataType == 24 ? 1 : 0;
        return n;
    };
    // Taken before the click, because a later count could already include the answer and the wait
    // below would then time out.
    const auto readsBefore = settingsReads();
    panel.buttons[2].triggerClick();
    EXPECT_TRUE (rig->waitForRealtimeWrite (writes, [] (const RealtimeWrite& w)
                                            { return w.dataType == 25 && w.index == 0 && w.parameter == 0xFFFF && w.value == 2; }));
    EXPECT_TRUE (waitUntil ([&] { return rig->device.record (24).size() > 24 && rig->device.record (24)[24] == 2; }, 5000));
    EXPECT_TRUE (waitUntil ([&] { return settingsReads() > readsBefore; }, 5000)) << "the instrument's answer is read";
    // Each poll ticks the rig, since changed settings reach the panel on a tick.
    EXPECT_TRUE (waitUntil (
        [&]
        {
            rig->tick();
            return panel.getShownSlot() == 2;
        },
        5000));
    EXPECT_TRUE (panel.buttons[2].getToggleState());
    EXPECT_FALSE (panel.buttons[1].getToggleState());
    settings.setValueFromMachine (Korrim::Settings_GlobalSlot, 1, false); // as the picture was taken
    rig->tick();
    expectMatchesGolden (RenderHarness::snapshot (panel, 120, 80), "GlobalSlotPanel");
}
} // namespace tltest
