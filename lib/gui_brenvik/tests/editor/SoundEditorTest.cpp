// The "Kit Editor" section: following the instrument, reporting the open tab, the tab pages' layouts.
#include "EditorRig.h"

#include "brenvik_model/Kit.h"
#include "brenvik_model/Settings.h"
#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/AmpEnvelopePanel.h"
#include "gui_brenvik/EnvelopePanel.h"
#include "gui_brenvik/LfoPanel.h"
#include "gui_brenvik/SamplePanel.h"
#include "gui_brenvik/SoundEditor.h"
#include "gui_brenvik/SoundNamePanel.h"

#include <iterator>

namespace tltest
{
using namespace Brenvik;
using R = juce::Rectangle<int>;

namespace
{
// Fixture: the editor on a sampler rig, given its size and settled before the test starts. The
// editor is released ahead of the rig it was built on.
struct EditorFixture
{
    EditorFixture() : rig (brenvikRig())
    {
        editor = std::make_unique<SoundEditor> (rig->processor());
        editor->setBounds (0, 0, 1200, 728);
        settle (*rig);
    }
    ~EditorFixture() { editor.reset(); }

    Settings& settings() { return rig->model().getSettings(); }
    // Plays a report from the instrument. Track and page are both set before the one settle, so
    // that the editor's update can see them as a pair.
    void fromInstrument (int track, int page)
    {
        settings().setValueFromMachine (Settings_ActiveEditTrack, track, false);
        settings().setValueFromMachine (Settings_ActiveSynthParamPage, page, false);
        settle (*rig);
    }
    // Opens a tab as a user would and delivers the messages this posts, so the report to the
    // processor can be checked right after.
    void open (int tab)
    {
        editor->getTabs().getTabbedButtonBar().setCurrentTabIndex (tab);
        EXPECT_TRUE (deliverPostedMessages());
    }

    std::unique_ptr<BrenvikEditorRig> rig;
    std::unique_ptr<SoundEditor> editor;
};
} // namespace

TEST (BrenvikSoundEditor, FollowingTheInstrumentByTrackAndPage)
{
    struct Step
    {
        const char* what;
        int track, page, tab; // tab -1: nothing selected
    };
    // One run through the rule: each step starts from what the steps before left.
    const Step steps[] = {
        { "a first report opens its track", 2, 1, 2 },
        { "another track on the same page", 5, 1, 5 },
        { "an effect page opens FX/MASTER", 5, 6, 8 },
        { "back to page 1 on the same track", 5, 1, 5 },
        { "a track below 0 on the same page (the mend)", -1, 1, -1 },
        { "a track above 7 on the same page", 200, 1, -1 },
        { "another page on the same track", 5, 2, -1 },
        { "a page the instrument does not have", 3, 255, -1 },
        { "a track outside 0..7 with an effect page", 200, 7, 8 },
        { "a track outside 0..7 on another page", -1, 3, -1 },
        { "track 0 after FX", 0, 3, 0 },
        { "effect page 5", 0, 5, 8 },
        { "effect page 7 on another track", 6, 7, 8 },
    };
    // Carried from step to step, so the order of the rows matters: the same track and page can
    // give another answer after a different history.
    SoundEditor::Following state;
    for (const auto& s : steps)
        EXPECT_EQ (SoundEditor::tabToFollow (state, s.track, s.page), s.tab) << s.what;

    // The same road through the settings object and the update timer. The settings object holds a
    // hostile value limited to its range (the track to 0..3840, the page to
    // 0..7), and the rule sees what it holds;
    // a report that leaves the pair as it was runs no rule.
    struct Through
    {
        // What the settings hold after the step, and the tab then open. Unlike the rule's answer,
        // this is not -1 where nothing switches: the earlier tab just stays.
        int heldTrack, heldPage, tab;
    };
    // Results part from the plain rule where values are limited. Track -1 is held as 0 and opens
    // tab 0, so the later track 5 with page 2 opens tab 5, where the rule alone gave -1. Page 255
    // is held as 7, an effect page, and opens tab 8.
    const Through through[] = {
        { 2, 1, 2 }, { 5, 1, 5 },   { 5, 6, 8 }, { 5, 1, 5 }, { 0, 1, 0 }, { 200, 1, 0 }, { 5, 2, 5 },
        { 3, 7, 8 }, { 200, 7, 8 }, { 0, 3, 0 }, { 0, 3, 0 }, { 0, 5, 8 }, { 6, 7, 8 },
    };
    // The loop reads both tables by the same index, so a step added to one needs a row in the
    // other.
    static_assert (std::size (through) == std::size (steps));
    EditorFixture f;
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const auto& s = steps[i];
        const auto& t = through[i];
        f.fromInstrument (s.track, s.page);
        int track = 0, page = 0;
        ASSERT_TRUE (f.settings().getValue (Settings_ActiveEditTrack, track));
        ASSERT_TRUE (f.settings().getValue (Settings_ActiveSynthParamPage, page));
        EXPECT_EQ (track, t.heldTrack) << s.what;
        EXPECT_EQ (page, t.heldPage) << s.what;
        EXPECT_EQ (f.editor->getCurrentTab(), t.tab) << s.what;
    }
}

TEST (BrenvikSoundEditor, NothingSwitchesWhileAssignSamplesShows)
{
    EditorFixture f;
    f.fromInstrument (1, 1);
    ASSERT_EQ (f.editor->getCurrentTab(), 1);
    f.open (SoundEditor::assignTab);
    // One report changes the track and the next opens an effect page; either would switch the tab
    // if a track tab were showing.
    f.fromInstrument (4, 1);
    f.fromInstrument (4, 6);
    EXPECT_EQ (f.editor->getCurrentTab(), SoundEditor::assignTab);
    f.open (2);
    // Following resumes once another tab is open; the track must differ from the 4 reported last
    // to count as a change.
    f.fromInstrument (6, 1);
    EXPECT_EQ (f.editor->getCurrentTab(), 6);
}

TEST (BrenvikSoundEditor, TheOpenTabIsReportedToTheProcessor)
{
    EditorFixture f;
    auto& state = f.rig->processor().getVolatileState();
    struct Case
    {
        int tab, selectedTrack, storedTab;
    };
    // Tabs 0 to 7 are also the selected track, while tabs 8 and 9 report -1 as the track but keep
    // their own index as the stored tab. Tab 0 comes right after 8 to show that the track returns
    // from -1.
    for (const auto& c : { Case { 3, 3, 3 }, Case { 8, -1, 8 }, Case { 0, 0, 0 }, Case { 9, -1, 9 }, Case { 7, 7, 7 } })
    {
        f.open (c.tab);
        EXPECT_EQ (state.getSelectedTrack(), c.selectedTrack) << c.tab;
        EXPECT_EQ (state.kitEditorTab.load(), c.storedTab) << c.tab;
    }
}

TEST (BrenvikSoundEditor, TabsAndTheirPages)
{
    EditorFixture f;
    auto& tabs = f.editor->getTabs();
    EXPECT_EQ (tabs.getTabbedButtonBar().getTabNames(),
               juce::StringArray ({ "TR 1", "TR 2", "TR 3", "TR 4", "TR 5", "TR 6", "TR 7", "TR 8", "FX/MASTER", "ASSIGN SAMPLES" }));
    EXPECT_EQ (tabs.tabDepth, 22);
    // 716 less the tab depth of 22 leaves 694, the page height used for the layouts below.
    EXPECT_EQ (tabs.getBounds(), R (0, 12, 1200, 716));
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        EXPECT_EQ (tabs.getTabbedButtonBar().getTabBackgroundColour (i), juce::Colour (0xff1e1e1e));
    ASSERT_NE (f.editor->getAssignPage(), nullptr);

    for (int t = 0; t < 8; ++t)
    {
        auto* tab = f.editor->getTrackTab (t);
        ASSERT_NE (tab, nullptr);
        EXPECT_EQ (tab->track, t);
        EXPECT_EQ (tab->soundNamePage->trackIndex, t);
        EXPECT_EQ (tab->soundNamePage->nameId, Sound_Name);
        // Compares addresses: the page must work on the kit's own sound, not on a copy.
        EXPECT_EQ (&tab->soundNamePage->sound, &f.rig->model().getKit().getSound (t));
        EXPECT_EQ (tab->filterPage->getRequestedHue(), 11);
        EXPECT_EQ (tab->ampPage->hue, 13);
        ASSERT_NE (tab->samplePage, nullptr);
        ASSERT_NE (tab->lfoPage, nullptr);
        EXPECT_EQ (tab->samplePanel.getContent(), tab->samplePage);
        EXPECT_EQ (tab->lfoPanel.getContent(), tab->lfoPage);
    }

    auto& track = *f.editor->getTrackTab (4);
    track.setBounds (0, 0, 1200, 694);
    // The left column ends at 680 and the next starts at 684 after a gap of 4. Its three panels
    // stack with the same gap down to 352 + 146 = 498, where the filter and amp panels end too.
    EXPECT_EQ (track.soundSettingsPanel.getBounds(), R (4, 6, 676, 116));
    EXPECT_EQ (track.samplePanel.getBounds(), R (4, 126, 676, 222));
    EXPECT_EQ (track.lfoPanel.getBounds(), R (4, 352, 676, 146));
    EXPECT_EQ (track.filterPanel.getBounds(), R (684, 6, 248, 492));
    EXPECT_EQ (track.ampPanel.getBounds(), R (936, 6, 262, 492));

    auto& kit = *f.editor->getKitTab();
    kit.setBounds (0, 0, 1200, 694);
    // Both rows end at x 1198 although they split at different places: 526 + 672 above and 602 +
    // 596 below.
    EXPECT_EQ (kit.delayPanel.getBounds(), R (4, 6, 518, 242));
    EXPECT_EQ (kit.reverbPanel.getBounds(), R (526, 6, 672, 242));
    EXPECT_EQ (kit.compressorPanel.getBounds(), R (4, 252, 594, 242));
    EXPECT_EQ (kit.mixerPanel.getBounds(), R (602, 252, 596, 242));

    // Small tabs give no negative sizes.
    for (auto size : { R (0, 0, 100, 50), R (0, 0, 0, 0), R (0, 0, 690, 130) })
    {
        // The size 690 x 130 is only just larger than the first panel's right and lower edges, 680
        // and 122, so little is left for the others.
        track.setBounds (size);
        kit.setBounds (size);
        for (auto* c : track.getChildren())
            EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0) << size.toString();
        for (auto* c : kit.getChildren())
            EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0) << size.toString();
    }
}
TEST (BrenvikSoundEditor, TrigDotsSitOnTheTrackTabsAndFollowTheProcessor)
{
    EditorFixture f;
    auto& trig = f.editor->getTrig (3);
    auto* button = f.editor->getTabs().getTabbedButtonBar().getTabButton (3);
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getExtraComponent(), &trig);
    EXPECT_EQ (trig.getWidth(), 16);

    // The timer copies the processor's level into the dot.
    trig.level = 0.7f;
    // Called directly, so the check does not depend on when the real timer fires.
    f.editor->timerCallback();
    EXPECT_FLOAT_EQ (trig.level, f.rig->processor().getRealtimeState().getTrigLevel (3));
}
} // namespace tltest
