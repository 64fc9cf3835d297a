/*
 * Checks the two-way link between the stored sync mode and the selector in the header. A pick
 * writes the mode to the plugin state, and a change of the state returns to the selector once
 * posted messages are delivered. In the standalone wrapper the component lays out nothing.
 */
#include "EditorTestEnvironment.h"

#include "gui_shared/HeaderSyncSettings.h"

namespace tltest
{
TEST (HeaderSyncSettings, StoredModeSelectsItemIdModePlusOne)
{
    // Id 0 is a combo box's empty selection, so the ids start one higher: mode 0 is id 1, mode 3
    // is id 4, and the unknown 7 and -1 select nothing.
    const struct
    {
        int stored;
        int selectedId;
    } cases[] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 7, 0 }, { -1, 0 } };
    auto rig = startedRig();
    auto& state = rig->processor().getPluginState();
    {
        HeaderSyncSettings sync (rig->processor());
        const std::pair<int, const char*> items[] = { { 1, "No sync" }, { 2, "Clock" }, { 3, "Clock+Transport" }, { 4, "Song Position" } };
        ASSERT_EQ (sync.modes.getNumItems(), 4);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (sync.modes.getItemId (i), items[i].first);
            EXPECT_EQ (sync.modes.getItemText (i), items[i].second);
        }
    }
    for (const auto& c : cases)
    {
        state.setInt (StateIds::SyncMode, c.stored);
        EXPECT_TRUE (deliverPostedMessages());
        // A new object for each case reads the stored value at construction; a living one would
        // keep its last selection on a 7.
        HeaderSyncSettings sync (rig->processor());
        EXPECT_EQ (sync.modes.getSelectedId(), c.selectedId) << c.stored;
    }
}

TEST (HeaderSyncSettings, PickWritesModeAndStateChangesFollow)
{
    auto rig = startedRig();
    auto& state = rig->processor().getPluginState();
    state.setInt (StateIds::SyncMode, 0);
    EXPECT_TRUE (deliverPostedMessages());
    HeaderSyncSettings sync (rig->processor());

    sync.modes.setSelectedId (3, juce::sendNotificationSync);
    // No messages need delivering here: the pick reaches the state within the synchronous
    // notification.
    EXPECT_EQ (state.getInt (StateIds::SyncMode, -1), 2);

    state.setInt (StateIds::SyncMode, 3);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (sync.modes.getSelectedId(), 4);
    EXPECT_EQ (state.getInt (StateIds::SyncMode, -1), 3) << "the echo writes the same value";

    state.setInt (StateIds::SyncMode, 7);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (sync.modes.getSelectedId(), 4) << "an unknown mode is ignored";
}

TEST (HeaderSyncSettings, LayoutInPluginAndStandalone)
{
    {
        auto rig = startedRig();
        HeaderSyncSettings sync (rig->processor());
        sync.setSize (150, 24);
        // The label ends at 36 and the selector runs from 38 to 146, which leaves 4 pixels at both
        // ends of the 150.
        EXPECT_EQ (sync.label.getBounds(), juce::Rectangle<int> (4, 0, 32, 24));
        EXPECT_EQ (sync.modes.getBounds(), juce::Rectangle<int> (38, 4, 108, 16));
        expectMatchesGolden (RenderHarness::snapshot (sync, 150, 24), "HeaderSyncSettings");
    }
    KorrimEditorRigOptions options;
    options.wrapper = juce::AudioProcessor::wrapperType_Standalone;
    auto rig = startedRig (std::move (options));
    HeaderSyncSettings sync (rig->processor());
    sync.setSize (150, 24);
    EXPECT_TRUE (sync.label.getBounds().isEmpty());
    EXPECT_TRUE (sync.modes.getBounds().isEmpty());
}
} // namespace tltest
