/*
 * Covers the input routing panel and the header button that opens it. Each selector edits the
 * channel of one input in the plugin state, with -1 for none, and the selectors follow the state
 * once posted messages are delivered. Assigning a channel that another input holds takes it from
 * that input. The last test opens the panel as a modal overlay and closes it again.
 */
#include "EditorTestEnvironment.h"

#include "gui_machine/QuickModal.h"
#include "gui_shared/PluginRoutingComponent.h"

namespace tltest
{
TEST (SidechainRouting, SelectorsOfferDisabledAndTheChannelNames)
{
    auto rig = startedRig();
    auto& p = rig->processor();
    ASSERT_GE (p.getBusCount (true), 1);
    PluginRoutingComponent panel (p, nullptr);
    panel.setSize (332, 210);
    EXPECT_TRUE (deliverPostedMessages());

    const juce::StringArray expected { "Main L", "Main R", "Main FX L", "Main FX R", "BD",    "SD",
                                       "RS/CP",  "BT",     "LT",        "MT/HT",     "CH/OH", "CY/CB" };
    // An item id is 100 plus the channel index, so "BD" at index 4 is 104 and the unassigned -1
    // falls on 99. The count of 13 is the twelve names and Disabled.
    auto& s = panel.selectors[0];
    ASSERT_EQ (s.getNumItems(), 13);
    EXPECT_EQ (s.getItemId (0), 99);
    EXPECT_EQ (s.getItemText (0), "Disabled");
    for (int i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (s.getItemId (i + 1), 100 + i);
        EXPECT_EQ (s.getItemText (i + 1), expected[i]);
    }
    EXPECT_EQ (s.getSelectedId(), 99) << "a stored -1 shows Disabled";

    EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (332 - 28, 0, 28, 28));
    EXPECT_EQ (panel.heading.getBounds(), juce::Rectangle<int> (24, 48, 284, 24));
    EXPECT_EQ (panel.heading.getText(), "Input Routing");
    EXPECT_EQ (panel.pairLabels[0].getBounds(), juce::Rectangle<int> (24, 80, 32, 22));
    EXPECT_EQ (panel.selectors[0].getBounds(), juce::Rectangle<int> (56, 80, 124, 22));
    EXPECT_EQ (panel.selectors[1].getBounds(), juce::Rectangle<int> (184, 80, 118, 22));
    // Selectors go two to a row: index 7 is the right one of row 3, at 80 + 78 = 158.
    EXPECT_EQ (panel.selectors[7].getBounds(), juce::Rectangle<int> (184, 80 + 3 * 26, 118, 22));
    EXPECT_EQ (panel.pairLabels[0].getText(), "1/2");
}

TEST (SidechainRouting, AChannelCarriesOneInputOnly)
{
    auto rig = startedRig();
    auto& state = rig->processor().getPluginState();
    state.setAudioInputRouting (2, 4); // input 3 on "BD"
    EXPECT_TRUE (deliverPostedMessages());
    PluginRoutingComponent panel (rig->processor(), nullptr);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (panel.selectors[2].getSelectedId(), 104);

    // Channel 4 is still held by input index 2. The state moves it to index 0 and resets index 2
    // to -1; the delivered messages then bring the other selector up to date.
    panel.selectors[0].setSelectedId (104, juce::sendNotificationSync);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (state.getAudioInputRouting (0), 4);
    EXPECT_EQ (state.getAudioInputRouting (2), -1);
    EXPECT_EQ (panel.selectors[2].getSelectedId(), 99) << "input 3 now Disabled";

    panel.selectors[0].setSelectedId (99, juce::sendNotificationSync);
    EXPECT_EQ (state.getAudioInputRouting (0), -1);
}

TEST (SidechainRouting, RowsFollowTheInputBuses)
{
    auto rig = startedRig();
    auto& p = rig->processor();
    // The panel has four rows, so further buses show nothing more. With no bus the heading goes
    // too, but the close button stays.
    const int buses = juce::jmin (4, p.getBusCount (true));
    PluginRoutingComponent panel (p, nullptr);
    for (int r = 0; r < 4; ++r)
    {
        EXPECT_EQ (panel.pairLabels[(size_t) r].isVisible(), r < buses) << r;
        EXPECT_EQ (panel.selectors[(size_t) (2 * r)].isVisible(), r < buses) << r;
    }
    EXPECT_EQ (panel.heading.isVisible(), buses >= 1);
    EXPECT_TRUE (panel.getCloseButton().isVisible());
    expectMatchesGolden (RenderHarness::snapshot (panel, 332, 210), "SidechainRouting");
}

TEST (SidechainRouting, OverlayCoversTheButtonAndTheCloseButtonEndsIt)
{
    // The overlay is the 332 by 210 panel plus 10 each way, starting 308 left of and 4 above the
    // button. Each number is scaled and rounded: at 1.4, 308 gives 431.2 and so 431, 4 gives 5.6
    // and so 6, 342 gives 478.8 and so 479.
    EXPECT_EQ (SidechainBtn::overlayBounds ({ 500, 100 }, 1.0f), juce::Rectangle<int> (192, 96, 342, 220));
    EXPECT_EQ (SidechainBtn::overlayBounds ({ 500, 100 }, 1.4f), juce::Rectangle<int> (500 - 431, 100 - 6, 479, 308));

    auto rig = startedRig();
    juce::Component host;
    SidechainBtn button (rig->processor());
    host.addAndMakeVisible (button);
    host.setBounds (400, 200, 400, 100);
    button.setBounds (340, 10, 28, 28);
    // Screen positions are compared below, so the host needs a real window that is showing.
    host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host.setVisible (true);
    ASSERT_TRUE (waitUntil ([&] { return host.isShowing(); }, 5000));
    EXPECT_EQ (button.getTooltip(), "Show sidechain routing setup");

    button.triggerClick();
    // triggerClick() posts its click, so the overlay exists only after the messages are delivered.
    EXPECT_TRUE (deliverPostedMessages());
    auto* modal = dynamic_cast<QuickModal*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (modal, nullptr);
    PluginRoutingComponent* panel = nullptr;
    for (auto* c : modal->getChildren())
        if (auto* found = dynamic_cast<PluginRoutingComponent*> (c))
            panel = found;
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getCloseButton().getScreenBounds().getPosition(), button.getScreenBounds().getPosition())
        << "the close button lies over the header button";

    panel->getCloseButton().triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    host.removeFromDesktop();
}
} // namespace tltest
