/*
 * Checks how the kit sound editor's seven tabs are laid out, named and selected. Values are fed
 * into the model as if the instrument had sent them, or a tab is changed on the bar, and the tests
 * then read the tab names, the current tab and the processor's volatile state. Model changes reach
 * the editor through its update timer and posted messages, so settle() has to run between a change
 * and the checks on it, except where a test calls onDataChanged itself.
 */
#include "VessikTestEnvironment.h"

#include "gui_vessik/CvTab.h"
#include "gui_vessik/FxTab.h"
#include "gui_vessik/KitSoundEditor.h"
#include "gui_vessik/KitTab.h"
#include "gui_vessik/TheTrackTab.h"
#include "vessik_model/Settings.h"
#include "vessik_model/VessikInterface.h"
#include "vessik_model/VessikParameterIds.h"

namespace tltest
{
using namespace Vessik;

namespace
{
/** Counts the volatile state's change messages. */
struct ChangeCounter : SafeChangeListener
{
    void sourceUpdated (SafeChangeBroadcaster&) override { ++count; }
    int count = 0;
};

// Reads the names from the button bar, in tab order, so index 0 is the kit, 1 to 4 the tracks, 5
// FX and 6 CV.
juce::StringArray tabNames (KitSoundEditor& editor)
{
    juce::StringArray names;
    auto& bar = editor.getTabs().getTabbedButtonBar();
    for (int i = 0; i < bar.getNumTabs(); ++i)
        names.add (bar.getTabNames()[i]);
    return names;
}

class KitSoundEditorTest : public ::testing::Test
{
protected:
    void start (VessikEditorRigOptions options = {})
    {
        rig = std::make_unique<VessikEditorRig> (std::move (options));
        ASSERT_TRUE (rig->waitUntilRead());
        editor = std::make_unique<KitSoundEditor> (rig->processor());
        editor->setSize (1200, 728);
        EXPECT_TRUE (deliverPostedMessages());
    }

    /** Lets the update timer poll and the tab bar report. */
    void settle()
    {
        // The ticks come first: what the poll finds may itself post messages, and those are
        // delivered by the next line.
        rig->tick (2);
        EXPECT_TRUE (deliverPostedMessages());
    }

    // Members are destroyed in reverse order, so the editor goes before the rig whose processor it
    // was built on. Keep this order.
    std::unique_ptr<VessikEditorRig> rig;
    std::unique_ptr<KitSoundEditor> editor;
};
} // namespace

TEST_F (KitSoundEditorTest, TabsPagesAndGeometry)
{
    start();
    auto& tabs = editor->getTabs();
    ASSERT_EQ (tabs.getNumTabs(), 7);
    // The tabs start 16 pixels down and end at 652, which leaves 76 of the 728 pixels outside
    // them.
    EXPECT_EQ (tabs.getBounds(), juce::Rectangle<int> (0, 16, 1200, 636));
    EXPECT_EQ (tabs.tabDepth, 22);
    EXPECT_NE (dynamic_cast<KitTab*> (tabs.getTabContentComponent (0)), nullptr);
    for (int t = 1; t <= 4; ++t)
    {
        // Each track tab edits its own track's sound, whichever track is selected.
        auto* page = dynamic_cast<TheTrackTab*> (tabs.getTabContentComponent (t));
        ASSERT_NE (page, nullptr) << t;
        EXPECT_EQ (page->trackIndex, t - 1);
    }
    tabs.setCurrentTabIndex (3);
    EXPECT_TRUE (deliverPostedMessages());
    auto* shown = tabs.getTabContentComponent (3);
    EXPECT_TRUE (shown->isVisible());
    EXPECT_EQ (shown->getBounds(), tabs.getTabContentComponent (0)->getBounds()) << "the content area the kit page has";
    EXPECT_GT (shown->getWidth() * shown->getHeight(), 0);
    EXPECT_NE (shown->getChildren().size(), 0);
    EXPECT_NE (dynamic_cast<FxTab*> (tabs.getTabContentComponent (5)), nullptr);
    EXPECT_NE (dynamic_cast<CvTab*> (tabs.getTabContentComponent (6)), nullptr);
    EXPECT_TRUE (editor->isOpaque());

    // Read at construction: the kit name and the short track prefixes.
    const auto names = tabNames (*editor);
    EXPECT_EQ (names[0], "Kit - " + juce::String (SimVessik::VessikDevice::initialKitName (0)));
    for (int t = 1; t <= 4; ++t)
        EXPECT_EQ (names[t], "TR " + juce::String (t) + " - " + juce::String (SimVessik::VessikDevice::initialSoundName (0, t - 1)));
    EXPECT_EQ (names[5], "FX");
    EXPECT_EQ (names[6], "CV");

    // A height of 50 is less than those 76 pixels, so the tab area has to stop at height 0 instead
    // of going negative.
    editor->setSize (20, 50);
    EXPECT_EQ (tabs.getBounds(), juce::Rectangle<int> (0, 16, 20, 0));
}

TEST_F (KitSoundEditorTest, NamesFollowTheKitAndTheSounds)
{
    start();
    auto& kit = rig->model().getKit();

    // Sound indices count from 0 and track tabs from 1, so sound 1 renames tab 2. A name report
    // from a single sound also switches that tab to the long "Track" prefix, while the other
    // tracks keep "TR".
    ASSERT_TRUE (kit.getSound (1).setStringValueFromMachine (Sound_Name, "WOBBLE"));
    settle();
    auto names = tabNames (*editor);
    EXPECT_EQ (names[2], "Track 2 - WOBBLE");
    for (int t : { 1, 3, 4 })
        EXPECT_TRUE (names[t].startsWith ("TR " + juce::String (t) + " - ")) << names[t];

    ASSERT_TRUE (kit.setStringValueFromMachine (Kit_Name, "NIGHT DRIVE"));
    settle();
    EXPECT_EQ (tabNames (*editor)[0], "Kit - NIGHT DRIVE");

    // A kit-level sound name report restores the short prefixes everywhere.
    editor->onDataChanged (&kit, Sound_Name, {});
    // Read without settle(): the direct onDataChanged call relabels the tabs before it returns.
    // The sound keeps its new name and just the prefix goes back to "TR".
    names = tabNames (*editor);
    EXPECT_EQ (names[2], "TR 2 - WOBBLE");
}

TEST_F (KitSoundEditorTest, UnreadKitTakesTheFirstNameThatArrives)
{
    VessikEditorRigOptions options;
    // With these two answers withheld the kit cannot be read in full. That is why start(), which
    // asserts a complete read, is not used here, and why the result of the bounded wait below is
    // dropped.
    options.prepareDevice = [] (SimVessik::VessikDevice& d)
    {
        d.setAnswerFault (13, SimVessik::AnswerFault::never);
        d.setAnswerFault (4, SimVessik::AnswerFault::never);
    };
    rig = std::make_unique<VessikEditorRig> (std::move (options));
    rig->waitUntilRead (1500);
    editor = std::make_unique<KitSoundEditor> (rig->processor());
    // The model holds its registered defaults until the instrument answers.
    const auto names = tabNames (*editor);
    // The default name may be empty or not, so both forms pass; what matters is that the device's
    // own kit name has not appeared.
    EXPECT_TRUE (names[0] == "Kit" || names[0].startsWith ("Kit - ")) << names[0];
    EXPECT_FALSE (names[0].contains (juce::String (SimVessik::VessikDevice::initialKitName (0))));

    ASSERT_TRUE (rig->model().getKit().setStringValueFromMachine (Kit_Name, "FIRST"));
    settle();
    EXPECT_EQ (tabNames (*editor)[0], "Kit - FIRST");
}

TEST_F (KitSoundEditorTest, ActiveEditTrackSelectsTabs)
{
    start();
    auto& settings = rig->model().getSettings();
    auto& state = rig->processor().getVolatileState();
    // Values 0 to 3 pick tab and selected track value + 1, so 2 gives tab 3 and track 3. Value 4
    // picks tab 5 with no track (-1), and 5, 6 and -1 all land on tab 6. The last case returns to
    // a track tab, showing that the out-of-range reports leave the editor responsive.
    const struct
    {
        int value, tab, selectedTrack;
    } cases[] { { 2, 3, 3 }, { 4, 5, -1 }, { 0, 1, 1 }, { 5, 6, -1 }, { 6, 6, -1 }, { -1, 6, -1 }, { 3, 4, 4 } };
    for (const auto& c : cases)
    {
        // The settings hold 0..5 only: the values past that reach the editor as a report.
        if (c.value >= 0 && c.value <= 5)
            settings.setValueFromMachine (Settings_ActiveEditTrack, c.value, false);
        else
            editor->onDataChanged (&settings, Settings_ActiveEditTrack, c.value);
        settle();
        EXPECT_EQ (editor->getTabs().getCurrentTabIndex(), c.tab) << c.value;
        EXPECT_EQ (state.getSelectedTrack(), c.selectedTrack) << c.value;
        EXPECT_EQ (state.kitEditorTab.load(), c.tab) << c.value;
        int stored = -99;
        settings.getValue (Settings_ActiveEditTrack, stored);
        if (c.value >= 0 && c.value <= 5)
        {
            EXPECT_EQ (stored, c.value) << "the editor never writes the active edit track";
        }
    }
}

TEST_F (KitSoundEditorTest, TabChangesPublishSelection)
{
    start();
    auto& state = rig->processor().getVolatileState();
    ChangeCounter counter;
    state.addChangeListener (&counter);
    // The opposite direction: tabs 1 to 4 publish their own number as the selected track, and tabs
    // 0, 5 and 6 publish -1.
    const struct
    {
        int tab, selectedTrack;
    } cases[] { { 3, 3 }, { 0, -1 }, { 5, -1 }, { 1, 1 }, { 6, -1 }, { 4, 4 } };
    // Read before the first tab change and again after the last, to show that choosing tabs leaves
    // the active edit track setting alone.
    int active = -99;
    rig->model().getSettings().getValue (Settings_ActiveEditTrack, active);
    const auto sentBefore = rig->device.port().received().size();
    for (const auto& c : cases)
    {
        // Taken afresh for each case, since the count keeps growing. One tab change may send more
        // than one message, so the check below asks for at least one.
        const int before = counter.count;
        editor->getTabs().getTabbedButtonBar().setCurrentTabIndex (c.tab);
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (state.getSelectedTrack(), c.selectedTrack) << c.tab;
        EXPECT_EQ (state.kitEditorTab.load(), c.tab) << c.tab;
        EXPECT_GT (counter.count, before) << c.tab;
    }
    // The counter is local to this test while the state lives on in the rig, so it is taken off
    // before it goes out of scope.
    state.removeChangeListener (&counter);
    int after = -99;
    rig->model().getSettings().getValue (Settings_ActiveEditTrack, after);
    EXPECT_EQ (after, active);
    (void) sentBefore;
}
} // namespace tltest
