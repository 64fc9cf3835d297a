// The "Kit Editor" section: its tabs, the device's edit track, the published tab, the trigger dots
// and the page layouts of the track and kit tabs.

#include "gui_faltrum/SoundEditor.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "synth/SynthTestSupport.h"

using namespace Faltrum;
using namespace tltest;
using R = juce::Rectangle<int>;

namespace
{
// The rig is declared ahead of the editor, so the processor outlives the editor that was
// constructed from it.
struct Fixture
{
    Fixture() : rig (startedFaltrumRig()), editor (rig->processor())
    {
        editor.setBounds (0, 0, 1200, 728);
        EXPECT_TRUE (deliverPostedMessages());
    }

    /** A value as the instrument's settings record brings it, unchecked. */
    void fromDevice (const juce::Identifier& id, int value)
    {
        // The plain setter is what lets the tests bring in tracks that do not exist. After it come
        // a rig tick and then the delivery of posted messages, so the editor has had its chance to
        // react before a test looks at it.
        rig->processor().getSettings().setPlainValueFromMachine (id, value);
        rig->tick();
        EXPECT_TRUE (deliverPostedMessages());
    }

    /** The device's edit track in its stored form, the track times 256. */
    void deviceEditTrack (int track) { fromDevice (Settings_ActiveEditTrack, track * 256); }

    // Stands for the user's own choice of a tab: it goes through the tab component and leaves the
    // device's edit track setting unwritten by the test.
    void choose (int tab)
    {
        editor.tabs.setCurrentTabIndex (tab);
        EXPECT_TRUE (deliverPostedMessages());
    }

    std::unique_ptr<FaltrumEditorRig> rig;
    SoundEditor editor;
};
} // namespace

TEST (FaltrumSoundEditor, TabsWithTheirColourDepthAndTriggerDots)
{
    Fixture f;
    auto& bar = f.editor.tabs.getTabbedButtonBar();
    ASSERT_EQ (bar.getNumTabs(), 5);
    const juce::StringArray names { "TR 1", "TR 2", "TR 3", "TR 4", "FX/MASTER" };
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (bar.getTabNames()[i], names[i]);
        EXPECT_EQ (bar.getTabBackgroundColour (i), juce::Colour (0xff202020));
        auto* extra = bar.getTabButton (i)->getExtraComponent();
        if (i < 4)
        {
            // This check stops the test if the dot is not the button's extra component, so the
            // width below is not read through a null pointer.
            ASSERT_EQ (extra, &f.editor.getTrackTrig (i));
            EXPECT_EQ (extra->getWidth(), 16) << "the button gives it its height";
            EXPECT_EQ (bar.getTabButton (i)->getExtraComponentPlacement(), MyTabBarButton::afterText);
            EXPECT_NE (f.editor.getTrackTab (i), nullptr);
        }
        else
        {
            EXPECT_EQ (extra, nullptr);
        }
    }
    EXPECT_NE (f.editor.getKitTab(), nullptr);
    EXPECT_EQ (f.editor.tabs.tabDepth, 22);
    EXPECT_EQ (f.editor.tabs.getBounds(), R (0, 0, 1200, 728));
}

TEST (FaltrumSoundEditor, FollowsTheDevicesEditTrackExceptOnTheEffectsTab)
{
    Fixture f;
    auto& state = f.rig->processor().getVolatileState();
    f.deviceEditTrack (2);
    EXPECT_EQ (f.editor.getCurrentTab(), 2);
    EXPECT_EQ (state.getSelectedTrack(), 2);
    EXPECT_EQ (state.kitEditorTab.load(), 2);

    // The tracks are 0 to 3, so these are the first number past the end, a negative one and a
    // large one, stored as 1024, -256 and 65280. Each must leave the tab where track 2 put it.
    for (const int outside : { 4, -1, 255 })
    {
        f.deviceEditTrack (outside);
        EXPECT_EQ (f.editor.getCurrentTab(), 2) << outside;
    }

    // The effects tab has index 4 but belongs to no track, so the published tab becomes 4 while
    // the selected track becomes -1. Code that reads the selected track must expect that value.
    f.choose (SoundEditor::fxTab);
    EXPECT_EQ (state.getSelectedTrack(), -1);
    EXPECT_EQ (state.kitEditorTab.load(), 4);
    f.deviceEditTrack (1);
    EXPECT_EQ (f.editor.getCurrentTab(), SoundEditor::fxTab) << "the effects tab stays";
    f.fromDevice (Settings_ActiveSynthParamPage, 3);
    EXPECT_EQ (f.editor.getCurrentTab(), SoundEditor::fxTab);

    // Leaving the effects tab makes the editor follow the device again, so the next edit track
    // moves it from 0 to 3.
    f.choose (0);
    EXPECT_EQ (state.getSelectedTrack(), 0);
    f.deviceEditTrack (3);
    EXPECT_EQ (f.editor.getCurrentTab(), 3);
    EXPECT_EQ (state.kitEditorTab.load(), 3);

    // A page change on the device brings the editor back to the device's track.
    f.choose (0);
    // The device's track is still 3 here, although tab 0 was just chosen. The page goes from the 3
    // set earlier to 1, so the setting really changes, and that change alone takes the editor
    // back.
    f.fromDevice (Settings_ActiveSynthParamPage, 1);
    EXPECT_EQ (f.editor.getCurrentTab(), 3);
}

TEST (FaltrumSoundEditor, TriggerDotsFollowTheTrackActivity)
{
    Fixture f;
    auto& realtime = f.rig->processor().getRealtimeStates();
    realtime.stopTimer(); // no decay while the dots read
    realtime.trackActivity[1].store (0.8f);
    // Comparisons with a NaN are false, so it could slip past a simple range or difference test.
    // The dot has to stay at 0 and not take the NaN as its level.
    realtime.trackActivity[3].store (std::numeric_limits<float>::quiet_NaN());
    f.editor.timerCallback();
    EXPECT_FLOAT_EQ (f.editor.getTrackTrig (1).level, 0.8f);
    EXPECT_EQ (f.editor.getTrackTrig (0).level, 0.0f);
    EXPECT_EQ (f.editor.getTrackTrig (3).level, 0.0f);
    // The step from 0.8 to 0.805 is only 0.005, so the dot keeps its old level. The fall to 0
    // afterwards is a step of 0.8 and is shown.
    realtime.trackActivity[1].store (0.805f);
    f.editor.timerCallback();
    EXPECT_FLOAT_EQ (f.editor.getTrackTrig (1).level, 0.8f) << "moves of 0.01 or less are not shown";
    realtime.trackActivity[1].store (0.0f);
    f.editor.timerCallback();
    EXPECT_EQ (f.editor.getTrackTrig (1).level, 0.0f);
}

TEST (FaltrumSoundEditor, TrackTabPagesAndLayout)
{
    Fixture f;
    auto& tab = *f.editor.getTrackTab (1);
    EXPECT_EQ (tab.synthPage.getName(), "SYNTH");
    EXPECT_EQ (tab.filterPage.getName(), "FILTER (MULTI-MODE)");
    EXPECT_EQ (tab.filter2Page.getName(), "FILTER (BASE-WIDTH)");
    EXPECT_EQ (tab.ampPage.getName(), "AMP");
    EXPECT_EQ (tab.presetPage.getName(), "PRESET SOUND SETTINGS");
    EXPECT_EQ (tab.modulationPage.getName(), "MODULATION");
    // The count is settled first because the buttons at index 0 and 2 are used right after it.
    ASSERT_EQ (tab.modulationPage.getNumTabs(), 3);
    EXPECT_EQ (tab.modulationPage.getTabButtons().getButton (0)->getButtonText(), "LFO1");
    EXPECT_EQ (tab.modulationPage.getTabButtons().getButton (2)->getButtonText(), "Other");
    for (auto* page : { &tab.synthPage, &tab.filterPage, &tab.filter2Page, &tab.ampPage, &tab.presetPage })
        EXPECT_NE (page->getContent(), nullptr) << page->getName();

    // Pages stand 4 pixels apart with 2 at the edges. The lower row adds up as 2 + 412 + 4 + 128 +
    // 4 + 356 = 906, the synth page's right edge, and both columns end at y = 514.
    tab.setBounds (0, 0, 1200, 600);
    EXPECT_EQ (tab.synthPage.getBounds(), R (2, 2, 904, 284));
    EXPECT_EQ (tab.presetPage.getBounds(), R (910, 2, 288, 164));
    EXPECT_EQ (tab.ampPage.getBounds(), R (910, 170, 288, 344));
    EXPECT_EQ (tab.filterPage.getBounds(), R (2, 290, 412, 224));
    EXPECT_EQ (tab.filter2Page.getBounds(), R (418, 290, 128, 224));
    EXPECT_EQ (tab.modulationPage.getBounds(), R (550, 290, 356, 224));

    // At a width of 1200 the synth page gets 904, so 296 pixels go to the right column and the
    // margins. Even 291 is less than that, so nothing remains for the left column and its width
    // must be 0, not -5.
    for (const int w : { 291, 100, 0 })
    {
        tab.setBounds (0, 0, w, 200);
        for (auto* page :
             { (juce::Component*) &tab.synthPage, (juce::Component*) &tab.presetPage, (juce::Component*) &tab.ampPage,
               (juce::Component*) &tab.filterPage, (juce::Component*) &tab.filter2Page, (juce::Component*) &tab.modulationPage })
        {
            EXPECT_GE (page->getWidth(), 0) << w << " " << page->getName();
            EXPECT_GE (page->getHeight(), 0) << w << " " << page->getName();
        }
        EXPECT_EQ (tab.synthPage.getWidth(), 0);
        EXPECT_EQ (tab.modulationPage.getWidth(), 0);
    }
}

TEST (FaltrumSoundEditor, KitTabPagesAndLayout)
{
    Fixture f;
    auto& kit = *f.editor.getKitTab();
    kit.setBounds (0, 0, 1200, 600);
    struct Case
    {
        Zandorix::StaticPanel* page;
        const char* title;
        R bounds;
    };
    // The top row ends at 1102 + 96 = 1198, leaving the 2 pixel margin. The mixer is as tall as
    // the two pages on its left with their gap: 196 + 4 + 112 = 312.
    for (const auto& c :
         { Case { &kit.chorusPage, "CHORUS", R (2, 2, 352, 196) }, Case { &kit.delayPage, "DELAY", R (358, 2, 584, 196) },
           Case { &kit.inputSendsPage, "INPUT SENDS", R (946, 2, 152, 196) }, Case { &kit.masterPage, "MASTER", R (1102, 2, 96, 196) },
           Case { &kit.reverbPage, "REVERB", R (2, 202, 612, 196) },
           Case { &kit.voiceAllocationPage, "VOICE ALLOCATION", R (2, 402, 612, 112) },
           Case { &kit.mixerPage, "MIXER", R (618, 202, 580, 312) } })
    {
        SCOPED_TRACE (c.title);
        EXPECT_EQ (c.page->getName(), c.title);
        EXPECT_EQ (c.page->getBounds(), c.bounds);
    }
    for (auto* page : { &kit.chorusPage, &kit.delayPage, &kit.inputSendsPage, &kit.masterPage, &kit.reverbPage, &kit.voiceAllocationPage,
                        &kit.mixerPage })
        EXPECT_NE (page->getContent(), nullptr) << page->getName();
    // This is less than the kit pages need in either direction, since the top row alone is 196
    // high, so the sizes left over for the pages must stop at zero.
    kit.setBounds (0, 0, 300, 150);
    for (auto* page : { &kit.chorusPage, &kit.delayPage, &kit.inputSendsPage, &kit.masterPage, &kit.reverbPage, &kit.voiceAllocationPage,
                        &kit.mixerPage })
    {
        EXPECT_GE (page->getWidth(), 0) << page->getName();
        EXPECT_GE (page->getHeight(), 0) << page->getName();
    }
}
