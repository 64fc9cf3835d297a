/*
 * Drives the recall page through its session states against a simulated instrument, and checks the
 * recall job and the overlay that holds the page. A click on the page starts the manager's work
 * with the device, and the page then shows the outcome; the tests wait for each state before they
 * look. Clock, time zone and timestamp are fixed so that the snapshots compare equal. The overlay
 * test opens the page from its header button and reads the modal result on closing.
 */
#include "EditorTestEnvironment.h"

#include "gui_machine/QuickModal.h"
#include "gui_shared/TotalRecallComponent.h"
#include "plugin_base/SynthAudioProcessor.h"

#include <cstdlib>
#include <ctime>

namespace tltest
{
namespace
{
// Lists the visible parts in a fixed order, buttons by their text, so one comparison proves both
// what is shown and what is not. isVisible() reads a component's own flag, so it works although
// the page is not on the desktop.
std::vector<juce::String> shownNames (TotalRecallComponent& page)
{
    std::vector<juce::String> out;
    if (page.heading.isVisible())
        out.push_back ("heading");
    if (page.description.isVisible())
        out.push_back ("description");
    if (page.mainButton.isVisible())
        out.push_back (page.mainButton.getButtonText());
    for (auto* b : { &page.disableButton, &page.reactivateButton })
        if (b->isVisible())
            out.push_back (b->getButtonText());
    if (page.autoSync.isVisible())
        out.push_back ("switch");
    if (page.statusLine.isVisible())
        out.push_back ("status");
    if (page.lamp.isVisible())
        out.push_back ("lamp");
    return out;
}
} // namespace

TEST (TotalRecallPage, FollowsTheSessionFromNoneToWaitingToAccepted)
{
    auto rig = startedRig();
    auto& p = rig->processor();
    auto manager = p.getTotalRecallManager();
    ASSERT_NE (manager, nullptr);
    TotalRecallComponent page (p, nullptr);
    page.setSize (292, 266);

    // No session.
    EXPECT_EQ (shownNames (page), (std::vector<juce::String> { "heading", "description", "ENABLE NOW" }));
    EXPECT_TRUE (page.mainButton.isEnabled());
    EXPECT_FALSE (page.autoSync.getToggleState()) << "a switch never written reads off";
    EXPECT_EQ (page.heading.getBounds(), juce::Rectangle<int> (24, 36, 244, 24));
    expectMatchesGolden (RenderHarness::snapshot (page, 292, 266), "TotalRecallPage-none");

    // Enabled, waiting for the instrument's confirmation.
    rig->device.setTotalRecallUser (SimKorrim::TotalRecallUser::waits);
    // Milliseconds since 1970: 1700000000000 is 14 November 2023, 22:13:20 UTC, the time expected
    // in the text below.
    manager->setClock ([] { return (juce::int64) 1700000000000; });
    page.mainButton.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    ASSERT_TRUE (waitUntil ([&] { return manager->getState() == TotalRecallManager::confirmingNewSession; }, 5000));
    juce::MemoryBlock project ("project", 7);
    p.getPluginState().setTotalRecallData (project);
    EXPECT_TRUE (deliverPostedMessages());
    // A fixed sync time in a fixed zone keeps the picture stable.
    setenv ("TZ", "UTC", 1);
    // Makes the C library take up the new TZ, which has to happen before updateStatusText()
    // formats the time.
    tzset();
    p.getPluginState().setInt64 (StateIds::TotalRecallTimestamp, 1700000000000);
    page.updateStatusText (StateIds::TotalRecallDataCompressed);
    EXPECT_EQ (page.description.getText(), "Zazoz uzaver is enabled. The machine state was last synced at 14 Nov 2023 22:13");
    EXPECT_EQ (page.mainButton.getButtonText(), "SYNC NOW");
    // The same button has turned from enabling to syncing, and stays blocked until the instrument
    // confirms.
    EXPECT_FALSE (page.mainButton.isEnabled());
    EXPECT_EQ (page.statusLine.getText(), "Zazoz uzaver session is not yet active in device!");
    EXPECT_EQ (page.lamp.state, 4);
    EXPECT_TRUE (page.description.getText().startsWith ("Zazoz uzaver is enabled. The machine state was last synced at "));
    expectMatchesGolden (RenderHarness::snapshot (page, 292, 266), "TotalRecallPage-waiting");

    // Accepted on the instrument.
    rig->device.answerTotalRecall (SimKorrim::TotalRecallUser::accepts);
    ASSERT_TRUE (waitUntil ([&] { return manager->isActive(); }, 10000));
    // A second wait, because an active manager does not mean that the page has already been
    // refreshed.
    ASSERT_TRUE (waitUntil ([&] { return page.lamp.state == 1; }, 5000));
    EXPECT_TRUE (page.mainButton.isEnabled());
    EXPECT_EQ (page.statusLine.getText(), "Zazoz uzaver session is active in device!");
    EXPECT_TRUE (deliverPostedMessages());
    // Pinned again after acceptance, so that a sync time written in the meantime cannot reach the
    // picture.
    p.getPluginState().setInt64 (StateIds::TotalRecallTimestamp, 1700000000000);
    page.updateStatusText (StateIds::TotalRecallDataCompressed);
    expectMatchesGolden (RenderHarness::snapshot (page, 292, 266), "TotalRecallPage-active");

    // The switch writes the sync-on-save setting.
    page.autoSync.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (p.getPluginState().getBool (StateIds::PluginSettings, false), page.autoSync.getToggleState());

    // Disable clears the state first; the page returns to its no-session form, "ENABLE NOW" usable.
    page.disableButton.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_FALSE (p.getPluginState().hasTotalRecallSession());
    // The session is gone once the messages are delivered, but the page may change later, hence
    // the wait.
    ASSERT_TRUE (waitUntil ([&] { return page.mainButton.getButtonText() == "ENABLE NOW"; }, 5000));
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_TRUE (page.mainButton.isEnabled());
    EXPECT_EQ (shownNames (page), (std::vector<juce::String> { "heading", "description", "ENABLE NOW" }));
}

TEST (TotalRecallPage, RecallJobDoesNothingWithoutTheProcessorOrASession)
{
    // A reference to a processor that is gone.
    TotalRecallComponent::recallIfStillWanted ({}, 1234);

    auto rig = startedRig();
    auto& p = rig->processor();
    // Makes sure that it is the missing session, with the processor present, that stops the job.
    p.getPluginState().clearTotalRecallSession();
    const auto before = p.getTotalRecallManager()->getState();
    TotalRecallComponent::recallIfStillWanted (juce::WeakReference<SynthAudioProcessor> (&p), 1234);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (p.getTotalRecallManager()->getState(), before) << "no session: nothing recalled";
}

TEST (TotalRecallPage, OverlayAtScaleAndCloseEndsWith1234)
{
    // The 292 by 266 page gains 10 each way and starts 236 left of and 4 above the button. At 1.4
    // the offsets are 330.4 and 5.6, rounded to 330 and 6.
    EXPECT_EQ (TotalRecallButton::overlayBounds ({ 600, 100 }, 1.0f), juce::Rectangle<int> (364, 96, 302, 276));
    EXPECT_EQ (TotalRecallButton::overlayBounds ({ 600, 100 }, 1.4f),
               juce::Rectangle<int> (600 - 330, 100 - 6, juce::roundToInt (302 * 1.4f), juce::roundToInt (276 * 1.4f)));

    auto rig = startedRig();
    juce::Component host;
    TotalRecallButton button (rig->processor());
    host.addAndMakeVisible (button);
    host.setBounds (300, 200, 400, 100);
    button.setBounds (300, 10, 60, 16);
    host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host.setVisible (true);
    ASSERT_TRUE (waitUntil ([&] { return host.isShowing(); }, 5000));

    // Keeps the modal result. It writes into the test's own int, which therefore has to outlive
    // the modal state.
    struct Result : juce::ModalComponentManager::Callback
    {
        explicit Result (int& r) : result (r) {}
        void modalStateFinished (int r) override { result = r; }
        int& result;
    };
    button.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    auto* modal = dynamic_cast<QuickModal*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (modal, nullptr);
    int result = 0;
    // The modal manager takes ownership of the callback and deletes it, hence the bare new. It is
    // attached before the close click, or the result would be missed.
    juce::ModalComponentManager::getInstance()->attachCallback (modal, new Result (result));
    TotalRecallComponent* page = nullptr;
    for (auto* c : modal->getChildren())
        if (auto* found = dynamic_cast<TotalRecallComponent*> (c))
            page = found;
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getCloseButton().getScreenBounds().getPosition(), button.getScreenBounds().getPosition());
    page->getCloseButton().triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (result, 1234);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    host.removeFromDesktop();
}
} // namespace tltest
