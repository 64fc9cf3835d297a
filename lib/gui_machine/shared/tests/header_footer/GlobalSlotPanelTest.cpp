/*
 * Checks that the slot panel only displays. The stored slot is written through the settings model,
 * one tick of the rig carries it to the panel, and the test reads back the shown slot and the four
 * toggle states. The click at the end gets the same tick and must leave the model, the lit button
 * and the write count as they were.
 */
#include "EditorTestEnvironment.h"

#include "gui_shared/GlobalSlotPanel.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace tltest
{
TEST (GlobalSlotPanel, ShowsTheInstrumentsSlotWithinATickAndWritesNothing)
{
    auto rig = startedRig();
    auto& settings = rig->model().getSettings();
    GlobalSlotPanel panel (rig->processor(), settings, Korrim::Settings_GlobalSlot);
    panel.setSize (120, 80);
    EXPECT_EQ (panel.buttons[0].getBounds(), juce::Rectangle<int> (10, 10, 48, 28));
    // Two columns and two rows, 4 pixels apart: 10 + 48 + 4 = 62 and 10 + 28 + 4 = 42.
    EXPECT_EQ (panel.buttons[3].getBounds(), juce::Rectangle<int> (62, 42, 48, 28));

    // Only 0 to 3 name a button; 9 and -1 both give -1, which lights none. The 1 stays last, since
    // the click check expects it as the current slot.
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

    // A click on "3" changes neither the model nor the lit button: the slot cannot be sent.
    const auto writes = rig->numRealtimeWrites();
    panel.buttons[2].triggerClick();
    pumpMessages (50);
    rig->tick();
    int value = -7;
    ASSERT_TRUE (settings.getValue (Korrim::Settings_GlobalSlot, value));
    EXPECT_EQ (value, 1);
    EXPECT_EQ (panel.getShownSlot(), 1);
    EXPECT_FALSE (panel.buttons[2].getToggleState());
    EXPECT_EQ (rig->numRealtimeWrites(), writes);
    EXPECT_EQ (panel.buttons[2].getTooltip(), GlobalSlotPanel::displayOnlyTooltip);
    expectMatchesGolden (RenderHarness::snapshot (panel, 120, 80), "GlobalSlotPanel");
}
} // namespace tltest
