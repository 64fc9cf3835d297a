// The sampler's editor window and main content: sizes under zoom and keyboard, the header and band
// rectangles, sections, the keyboard's channel, the snapshot key, several editors, whole renders.
#include "EditorRig.h"
#include "FilterPageLayout.h"

#include "brenvik_model/Kit.h"
#include "brenvik_model/Settings.h"
#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/AmpEnvelopePanel.h"
#include "gui_brenvik/MainContentComponent.h"
#include "gui_brenvik/MidiPadsComponent.h"
#include "gui_brenvik/PluginAudioProcessorEditor.h"
#include "gui_brenvik/SoundBrowser.h"
#include "gui_brenvik/SoundEditor.h"
#include "gui_brenvik/SoundNamePanel.h"
#include "gui_brenvik/TrackIds.h"
#include "gui_shared/AudioCaptureControlPanelButton.h"
#include "gui_shared/FooterBar.h"
#include "gui_shared/HeaderSyncSettings.h"
#include "gui_shared/TandemlinkWelcomeScreen.h"
#include "gui_shared/TotalRecallComponent.h"
#include "gui_shared/YetAnotherDeviceSelector.h"
#include "gui_shared/ZandorixMidiKeyboardComponent.h"

#include <cmath>
#include <functional>
#include <random>
#include <typeinfo>

namespace tltest
{
using namespace Brenvik;
using R = juce::Rectangle<int>;

// Sizes are checked first on the static function, then on one live editor taken through keyboard
// and zoom changes, and last on a second editor opened from the state the first one left behind.
// Each step starts from the previous one's zoom and keyboard setting, so the order matters.
TEST (BrenvikEditor, SizesForZoomAndKeyboard)
{
    struct Case
    {
        // The height is h without the keyboard and hk with it; the width is the same for both.
        int scale, w, h, hk;
    };
    // Heights are the scaled 612 or 672 rounded up: at 120 % 612 gives 734.4, so 735, and 672
    // gives 806.4, so 807. Rounding to the nearest pixel would give 734 and 806.
    for (const auto& c :
         { Case { 80, 960, 490, 538 }, Case { 100, 1200, 612, 672 }, Case { 120, 1440, 735, 807 }, Case { 140, 1680, 857, 941 } })
    {
        EXPECT_EQ (PluginAudioProcessorEditor::sizeFor (c.scale, false), R (0, 0, c.w, c.h)) << c.scale;
        EXPECT_EQ (PluginAudioProcessorEditor::sizeFor (c.scale, true), R (0, 0, c.w, c.hk)) << c.scale;
    }

    auto rig = brenvikRig();
    auto& state = rig->processor().getPluginState();
    {
        PluginAudioProcessorEditor editor (rig->processor());
        settle (*rig);
        EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 1200, 612));
        EXPECT_FALSE (editor.isResizable());
        EXPECT_FALSE (editor.usesOpenGL());
        auto& content = editor.getMainContent();
        // The content starts one pixel left of the window and ends at 1208, eight pixels past its
        // right edge, so its bounds are not the editor's bounds.
        EXPECT_EQ (content.getBounds(), R (-1, 0, 1209, 612));
        ASSERT_NE (editor.getConstrainer(), nullptr);
        // The ratio is divided in float and only then widened. A division in double differs in the
        // low bits, and EXPECT_DOUBLE_EQ allows only a few units in the last place.
        EXPECT_DOUBLE_EQ (editor.getConstrainer()->getFixedAspectRatio(), (double) (1200.0f / 612.0f));

        // triggerClick posts the click instead of running it at once, so the size may only be read
        // after settle has delivered the messages.
        content.keyboardToggle->triggerClick();
        settle (*rig);
        EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 1200, 672));
        EXPECT_TRUE (state.getBool (StateIds::ShowKeyboard, false));
        EXPECT_DOUBLE_EQ (editor.getConstrainer()->getFixedAspectRatio(), (double) (1200.0f / 672.0f));
        content.keyboardToggle->triggerClick();
        settle (*rig);
        EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 1200, 612));

        // 140 % through the zoom box, with and without the keyboard.
        content.zoomBox.setSelectedId (140, juce::sendNotificationSync);
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 1680, 857));
        // mat00 is the horizontal scale factor: the zoom acts through the content's transform.
        EXPECT_FLOAT_EQ (content.getTransform().mat00, 1.4f);
        content.keyboardToggle->triggerClick();
        settle (*rig);
        // The box already stands at 140, and choosing the selected item again sends no
        // notification. Going to 100 and back makes the zoom handler run with the keyboard shown,
        // where 672 * 1.4 = 940.8 becomes 941.
        content.zoomBox.setSelectedId (100, juce::sendNotificationSync);
        content.zoomBox.setSelectedId (140, juce::sendNotificationSync);
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 1680, 941));
        // Hides the keyboard again, so the 120 % steps below, including the reopened editor, work
        // from the height of 612.
        content.keyboardToggle->triggerClick();
        settle (*rig);

        // 120 % gives 734.4 taken to the nearest pixel; opening again encloses it.
        content.zoomBox.setSelectedId (120, juce::sendNotificationSync);
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (state.getInt (StateIds::UIScale, 0), 120);
        EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 1440, 734));
    }
    // The first editor is gone by now; only the plug-in state carries the 120 % over. The height
    // is 735 here against 734 after the live change, so the two paths round differently.
    PluginAudioProcessorEditor again (rig->processor());
    settle (*rig);
    EXPECT_EQ (again.getLocalBounds(), R (0, 0, 1440, 735));
}

// A stored zoom need not be one of the box's items, so each case stores a number, opens an editor
// and expects both the box and the window width to use the item chosen for it.
TEST (BrenvikEditor, StoredZoomStartsTheBoxAtAnItem)
{
    struct Case
    {
        int stored, shown;
    };
    // 150 and 10 lie outside the items and end at the nearest one, 140 and 80. 90 is equally far
    // from 80 and 100 and goes to 100. 80 and 120 are items and stay.
    for (const auto& c : { Case { 150, 140 }, Case { 90, 100 }, Case { 80, 80 }, Case { 10, 80 }, Case { 120, 120 } })
    {
        // The lambda holds c by reference, which is fine because brenvikRig runs it before
        // returning and does not keep it.
        auto rig = brenvikRig (false, [&] (SynthPluginState& s) { s.setInt (StateIds::UIScale, c.stored); });
        PluginAudioProcessorEditor editor (rig->processor());
        settle (*rig);
        EXPECT_EQ (editor.getMainContent().zoomBox.getSelectedId(), c.shown) << c.stored;
        EXPECT_EQ (editor.getWidth(), PluginAudioProcessorEditor::sizeFor (c.shown, false).getWidth()) << c.stored;
    }
}

// The content is built without an editor around it, so the rectangles are plain design pixels with
// no zoom. Preferences and state are set before the constructor runs, and the bounds are given by
// hand as the editor would give them at 100 %.
TEST (BrenvikMainContent, HeaderBandAndViewportRectangles)
{
    struct Case
    {
        const char* what;
        bool standalone, totalRecallFeature, keyboard;
        // An empty rectangle means the button is expected to be hidden and to have no bounds.
        R totalRecall, capture;
    };
    // The third case leaves the totalRecall preference on and still expects no button, because the
    // standalone goes without it. The capture button is the reverse: it shows in the standalone
    // only.
    const Case cases[] = {
        { "plug-in", false, true, false, R (500, 8, 60, 16), R() },
        { "plug-in without Zazoz Uzaver", false, false, true, R(), R() },
        { "standalone", true, true, true, R(), R (912, 4, 42, 28) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto rig = brenvikRig (c.standalone, [&] (SynthPluginState& s) { s.setBool (StateIds::ShowKeyboard, c.keyboard); });
        rig->preferences->totalRecall = c.totalRecallFeature;
        MainContentComponent content (rig->processor());
        const int H = MainContentComponent::designHeight (c.keyboard);
        content.setBounds (-1, 0, 1209, H);
        EXPECT_EQ (content.logo->getBounds(), R (0, 0, 200, 32));
        // Both flags start as true, so the false expected below can only come from the logo
        // itself. The logo reaches to x = 200 and the zoom box begins at 188; a logo that took
        // clicks could get in the way on those 12 pixels.
        bool logoClicks = true, logoChildClicks = true;
        content.logo->getInterceptsMouseClicks (logoClicks, logoChildClicks);
        EXPECT_FALSE (logoClicks);
        EXPECT_EQ (content.zoomBox.getBounds(), R (188, 8, 60, 16));
        EXPECT_EQ (content.deviceSelector->getBounds(), R (257, 8, 242, 16));
        EXPECT_EQ (content.totalRecallButton->getBounds(), c.totalRecall);
        EXPECT_EQ (content.totalRecallButton->isVisible(), !c.totalRecall.isEmpty());
        EXPECT_EQ (content.captureButton->getBounds(), c.capture);
        EXPECT_EQ (content.captureButton->isVisible(), c.standalone);
        EXPECT_EQ (content.sectionBar.getBounds(), R (1023, 0, 186, 32));
        EXPECT_EQ (content.keyboardToggle->getBounds(), R (955, 8, 38, 24));
        EXPECT_EQ (content.keyboardToggle->getTooltip(), "Show/hide keyboard");
        EXPECT_EQ (content.syncSettings->getBounds(), R (753, 0, 160, 32));
        // The footer hangs on the bottom edge while the viewport keeps its place. At a height of
        // 612 the footer starts at 572, where the viewport ends; at 672 it starts at 632, below
        // the 60 pixel strip of pads and keyboard.
        EXPECT_EQ (content.footer->getBounds(), R (0, H - 40, 1209, 40));
        EXPECT_EQ (content.viewport.getBounds(), R (0, 36, 1209, 536));
        EXPECT_EQ (content.pads->isVisible(), c.keyboard);
        EXPECT_EQ (content.keyboard->isVisible(), c.keyboard);
        EXPECT_EQ (content.pads->getBounds(), c.keyboard ? R (2, 572, 726, 60) : R());
        EXPECT_EQ (content.keyboard->getBounds(), c.keyboard ? R (730, 572, 465, 60) : R());
        // Notes 36 to 84 inclusive are 49 keys, four octaves and the closing C.
        EXPECT_EQ (content.keyboard->getRangeStart(), 36);
        EXPECT_EQ (content.keyboard->getRangeEnd(), 84);
        EXPECT_EQ (content.keyboard->getLowestVisibleKey(), 36);
        EXPECT_EQ (content.getSoundEditor().getComponentID(), "KitSoundEditor");
        // The sound editor is 728 high in a viewport of 536, so 192 pixels of it are out of view
        // at a time.
        EXPECT_EQ (content.getSoundEditor().getBounds(), R (0, 0, 1200, 728));
        ASSERT_EQ (content.sectionBar.getNumButtons(), 2);
        EXPECT_EQ (content.sectionBar.getButton (0)->getButtonText(), "Kit Editor");
        EXPECT_EQ (content.sectionBar.getButton (1)->getButtonText(), "Sound Browser");
        EXPECT_EQ (content.sectionBar.getButton (1)->getComponentID(), "SectionBtn");
        EXPECT_EQ (content.sectionBar.getButton (1)->getRadioGroupId(), 3);
        // brenvikRig turned showWelcome off, so no welcome screen may be created in either
        // wrapper.
        EXPECT_EQ (content.welcomeScreen, nullptr);
    }
}

// Both wrappers get the same preferences, so the difference in outcome comes from the wrapper type
// alone.
TEST (BrenvikMainContent, WelcomeScreenOnlyInThePlugIn)
{
    for (bool standalone : { false, true })
    {
        auto rig = brenvikRig (standalone);
        rig->preferences->showWelcome = true;
        // Starts as true so that the standalone case proves something: the content has to clear
        // the flag itself when it creates no welcome screen.
        rig->preferences->isShowingWelcome = true;
        MainContentComponent content (rig->processor());
        content.setBounds (0, 0, 1209, 612);
        EXPECT_EQ (content.welcomeScreen != nullptr, !standalone);
        if (content.welcomeScreen != nullptr)
            EXPECT_EQ (content.welcomeScreen->getBounds(), R (0, 0, 1209, 612));
        else
            EXPECT_FALSE (rig->preferences->isShowingWelcome.load());
    }
}

// Tabs and sections are switched as a user would, and the results are read from the volatile state
// and the keyboard. The steps build on each other: the tab left open by one block is the starting
// point of the next.
TEST (BrenvikMainContent, SectionsSetTheSelectedTrackAndTheKeyboardFollowsTheTrackTab)
{
    auto rig = brenvikRig();
    MainContentComponent content (rig->processor());
    content.setBounds (-1, 0, 1209, 672);
    auto& state = rig->processor().getVolatileState();
    auto& editor = content.getSoundEditor();
    // Both helpers deliver the posted messages before returning, since the tab change and the
    // click reach the state and the keyboard through the message queue.
    auto openTab = [&] (int tab)
    {
        editor.getTabs().getTabbedButtonBar().setCurrentTabIndex (tab);
        EXPECT_TRUE (deliverPostedMessages());
    };
    auto section = [&] (int index)
    {
        content.sectionBar.getButton (index)->triggerClick();
        EXPECT_TRUE (deliverPostedMessages());
    };

    openTab (2); // "TR 3"
    section (1);
    // -1 stands for no selected track, which is what the sound browser sets. Going back to the kit
    // editor restores the track of the tab still open there, index 2 for "TR 3".
    EXPECT_EQ (state.getSelectedTrack(), -1);
    EXPECT_TRUE (content.getSoundBrowser().isVisible());
    section (0);
    EXPECT_EQ (state.getSelectedTrack(), 2);
    EXPECT_TRUE (editor.isVisible());
    // These two tabs belong to no track, so returning to the kit editor leaves the selection at
    // -1.
    for (int tab : { SoundEditor::fxTab, SoundEditor::assignTab })
    {
        openTab (tab);
        section (1);
        section (0);
        EXPECT_EQ (state.getSelectedTrack(), -1) << tab;
    }

    // The keyboard plays and shows the open track's channel; FX/MASTER and ASSIGN SAMPLES leave it.
    for (const auto& [tab, channel] : std::vector<std::pair<int, int>> { { 4, 5 }, { 8, 5 }, { 9, 5 }, { 0, 1 }, { 7, 8 } })
    {
        openTab (tab);
        // Channels count from 1 and tabs from 0, so tab 4 gives channel 5. Tabs 8 and 9 then
        // expect 5 again, because they keep the last track's channel.
        EXPECT_EQ (content.keyboard->getMidiChannel(), channel) << tab;
        // The channels to display are a bit mask with channel 1 in bit 0: channel 5 gives 1 << 4,
        // which is 16.
        EXPECT_EQ (content.keyboard->getMidiChannelsToDisplay(), 1 << (channel - 1)) << tab;
    }
    // A hostile tab index in the volatile state leaves the channel.
    for (int bad : { -1, 10, 200 })
    {
        // The value is stored directly, past the tab bar, and announced with a change message.
        // Tabs run from 0 to 9, so 10 is the first index too high. The channel stays at 8 from tab
        // 7, the last one opened above.
        state.kitEditorTab.store (bad);
        state.sendChangeMessage ({});
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (content.keyboard->getMidiChannel(), 8) << bad;
    }
}

// The refused keys come first, while the folder does not exist yet, so its absence shows that none
// of them wrote a picture.
TEST (BrenvikEditor, SnapshotKeyWritesNumberedPngsAndOtherKeysTravelOn)
{
    auto rig = brenvikRig();
    PluginAudioProcessorEditor editor (rig->processor());
    settle (*rig);
    // Points the snapshots into the rig's own home folder, so the test leaves no files in the
    // user's documents.
    editor.snapshotFolder = rig->home.getChildFile ("Documents");
    const int ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier, alt = juce::ModifierKeys::altModifier;
    // The modifiers must match exactly: Ctrl+Shift+End with Alt added is refused just like End
    // alone. Returning false lets the key travel on to others.
    for (int mods : { ctrl, shift, ctrl | shift | alt, 0 })
        EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::endKey, juce::ModifierKeys (mods), 0))) << mods;
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::homeKey, juce::ModifierKeys (ctrl | shift), 0)));
    EXPECT_FALSE (editor.snapshotFolder.exists());

    const juce::KeyPress snap (juce::KeyPress::endKey, juce::ModifierKeys (ctrl | shift), 0);
    EXPECT_TRUE (editor.keyPressed (snap));
    // The second press finds the first file in place and must take the next number instead of
    // overwriting it.
    EXPECT_TRUE (editor.keyPressed (snap));
    const auto first = editor.snapshotFolder.getChildFile ("Brenvik Tandemlink Plugin.png");
    const auto second = editor.snapshotFolder.getChildFile ("Brenvik Tandemlink Plugin (2).png");
    ASSERT_TRUE (first.existsAsFile());
    ASSERT_TRUE (second.existsAsFile());
    const auto image = RenderHarness::readPng (first);
    // The picture is 6.4 times the 100 % window: 1200 * 6.4 = 7680. The height comes to 3916.8,
    // hence the margin of one pixel.
    EXPECT_EQ (image.getWidth(), 7680);
    EXPECT_NEAR (image.getHeight(), 3917, 1); // 612 * 6.4
}

// The default look and feel is shared by the whole process, so two open editors have to agree on
// who puts the old one back.
TEST (BrenvikEditor, TwoEditorsKeepTheHouseLookWhenOneCloses)
{
    auto* before = &juce::LookAndFeel::getDefaultLookAndFeel();
    auto rig1 = brenvikRig();
    auto rig2 = brenvikRig();
    auto first = std::make_unique<PluginAudioProcessorEditor> (rig1->processor());
    auto second = std::make_unique<PluginAudioProcessorEditor> (rig2->processor());
    // Closes the editor that opened first. If it simply restored what it had found, the second one
    // would lose the house look while still open; only the last editor to close may bring back
    // `before`.
    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second->getHouseLookAndFeel());
    second.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), before);
}

// The inner block sets the editor's lifetime. The processor outlives it, so the checks after the
// block show that closing the editor stops both the timer and the publisher.
TEST (BrenvikEditor, RunsTheUpdateTimerAndPublisherWhileOpenAndFollowsTheInstrument)
{
    auto rig = brenvikRig();
    auto& processor = rig->processor();
    {
        PluginAudioProcessorEditor editor (processor);
        EXPECT_TRUE (processor.getMachineDataUpdateTimer().isTimerRunning());
        // An interval of 33 ms is about 30 updates a second.
        EXPECT_EQ (processor.getMachineDataUpdateTimer().getTimerInterval(), 33);
        EXPECT_TRUE (processor.getSamplePublisher().isRunning());
        // A track change on the instrument opens its tab, through the real timer.
        rig->setEditTrackOnInstrument (5);
        EXPECT_TRUE (waitUntil ([&] { return editor.getMainContent().getSoundEditor().getCurrentTab() == 5; }, 5000));
    }
    EXPECT_FALSE (processor.getMachineDataUpdateTimer().isTimerRunning());
    EXPECT_FALSE (processor.getSamplePublisher().isRunning());
}

// Values go in the way the instrument would deliver them, past the ranges the controls allow.
// Tabs, name field and painting then have to cope with whatever the model keeps.
TEST (BrenvikEditor, HostileValuesFromTheInstrumentSwitchNothingAndNeverCrash)
{
    auto rig = brenvikRig();
    PluginAudioProcessorEditor editor (rig->processor());
    settle (*rig);
    auto& settings = rig->model().getSettings();
    auto& soundEditor = editor.getMainContent().getSoundEditor();
    // What the model holds of a hostile report (the track limited to 0..3840, the
    // page to 0..7) goes through
    // the rule, each time from track 2 on page 1 with its tab open: a track outside 0..7 away from the
    // effect pages switches nothing.
    const auto start = [&]
    {
        settings.setValueFromMachine (Settings_ActiveEditTrack, 2, false);
        settings.setValueFromMachine (Settings_ActiveSynthParamPage, 1, false);
        settle (*rig);
    };
    start();
    ASSERT_EQ (soundEditor.getCurrentTab(), 2);
    struct Case
    {
        int track, page, heldTrack, heldPage, tab;
    };
    // Traced through: page 255 is held at 7, an effect page, so tab 8 opens although the track is
    // still 2. Track 65535 is held at 3840, which has no tab, so tab 2 stays open.
    const Case cases[] = {
        { -1, 1, 0, 1, 0 },                           // held at track 0, on the same page: its tab
        { 200, 1, 200, 1, 2 },                        // no track tab: nothing
        { 2, 255, 2, 7, 8 },                          // held at the last page, an effect page: FX/MASTER
        { 65535, 1, 3840, 1, 2 }, { 3, -7, 3, 0, 3 }, // held at page 0: another page of another track
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.track) + "/" + juce::String (c.page));
        settings.setValueFromMachine (Settings_ActiveEditTrack, c.track, false);
        settings.setValueFromMachine (Settings_ActiveSynthParamPage, c.page, false);
        settle (*rig);
        // -1 is outside both held ranges, so it cannot pass for a value that was really read.
        int heldTrack = -1, heldPage = -1;
        ASSERT_TRUE (settings.getValue (Settings_ActiveEditTrack, heldTrack));
        ASSERT_TRUE (settings.getValue (Settings_ActiveSynthParamPage, heldPage));
        EXPECT_EQ (heldTrack, c.heldTrack);
        EXPECT_EQ (heldPage, c.heldPage);
        EXPECT_EQ (soundEditor.getCurrentTab(), c.tab);
        // Every case has to begin at track 2, page 1 with its tab open; otherwise "switches
        // nothing" could not be told from a tab left over from the case before.
        start();
        ASSERT_EQ (soundEditor.getCurrentTab(), 2);
    }
    // Names with bytes 0x80 and above, slots and library positions out of range.
    auto& sound = rig->model().getKit().getSound (1);
    // The length is given explicitly and counts five bytes: three high ones, a space and X. They
    // are not valid UTF-8, since 0xc3 needs a continuation byte and gets a space.
    sound.setStringValueFromMachine (Sound_Name, std::string ("\x80\xff\xc3 X", 5));
    sound.setValueFromMachine (Sound_SampleSlot, 0x7fff, false);
    settle (*rig);
    auto* name = soundEditor.getTrackTab (1)->soundNamePage;
    EXPECT_TRUE (name->nameEditor.getText().isNotEmpty());
    editor.getMainContent().pads->resized();
    // Painting the whole window takes the broken name and the slot number through the drawing code
    // as well.
    auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_EQ (image.getWidth(), 1200);
}

namespace
{
int storedValue (const MachineDataObject& object, const juce::Identifier& id)
{
    // The result of getValue is dropped, so a failed read is not reported here; v starts at 0 to
    // have a defined value.
    int v = 0;
    object.getValue (id, v);
    return v;
}

/** Each track's pages show the values the random instrument left in the model, each converted as its
    page converts it and held to the control's range. */
void expectPagesShowTheStoredValues (Brenvik::SoundEditor& soundEditor, Brenvik::Kit& kit, const juce::String& where)
{
    using namespace Brenvik;
    for (int t = 0; t < SoundEditor::numTrackTabs; ++t)
    {
        auto& tab = *soundEditor.getTrackTab (t);
        auto& sound = kit.getSound (t);
        // The expected values start from what the model holds, not from what the test sent,
        // because the model may have limited them. Pan and level sit in the high byte: a stored
        // pan of 16384 gives 64 - 64 = 0, the centre, and a level of 25600 gives 100.
        const std::tuple<const char*, juce::Slider*, double> shown[] = {
            { "filter frequency", &tab.filterPage->frequency, storedValue (sound, Sound_FilterFrequency) },
            { "amp volume", &tab.ampPage->volume, storedValue (sound, Sound_AmpVolume) },
            { "amp pan", &tab.ampPage->pan, (storedValue (sound, Sound_AmpPan) >> 8) - 64 },
            { "track level", &tab.ampPage->trackLevel, storedValue (kit, getTrackLevelId (t)) >> 8 },
        };
        for (const auto& [what, control, value] : shown)
            EXPECT_EQ (control->getValue(), juce::jlimit (control->getMinimum(), control->getMaximum(), value))
                << where << " TR " << t + 1 << " " << what << " from " << value;
    }
}
} // namespace

TEST (BrenvikEditor, RandomValuesRenderAtEveryZoomAsPlugInAndStandalone)
{
    // The fixed seed makes a failure repeatable. One generator serves all four combinations of
    // wrapper and keyboard, so each gets different values.
    std::mt19937 random (20261228u);
    for (bool standalone : { false, true })
        for (bool keyboard : { false, true })
        {
            auto rig = brenvikRig (standalone, [&] (SynthPluginState& s) { s.setBool (StateIds::ShowKeyboard, keyboard); });
            // Every sound and the kit take random values within 16 bits, the way a hostile instrument might.
            auto& kit = rig->model().getKit();
            std::uniform_int_distribution<int> any (-40000, 70000);
            for (int t = 0; t < 8; ++t)
                for (const auto* id : { "Sound_SampleSlot", "Sound_SampleTune", "Sound_AmpVolume", "Sound_FilterType", "Sound_AmpPan",
                                        "Sound_FilterFrequency", "Sound_LfoDest" })
                    kit.getSound (t).setValueFromMachine (juce::Identifier (id), any (random), false);
            // The level identifiers count tracks from 1, unlike the sound index above.
            for (int t = 1; t <= 8; ++t)
                kit.setValueFromMachine (juce::Identifier ("Kit_TrackLevel" + juce::String (t)), any (random), false);
            // The editor opens after the values are in, so its pages have to pick them up from the
            // model while being built.
            PluginAudioProcessorEditor editor (rig->processor());
            settle (*rig);
            auto& content = editor.getMainContent();
            for (int zoom : { 80, 100, 120, 140 })
            {
                content.zoomBox.setSelectedId (zoom, juce::sendNotificationSync);
                EXPECT_TRUE (deliverPostedMessages());
                for (int section : { 0, 1 })
                {
                    // The pages are compared in the browser section too, where the kit editor is
                    // not the one on show; they must keep their values there.
                    content.sectionBar.getButton (section)->triggerClick();
                    EXPECT_TRUE (deliverPostedMessages());
                    // Drawing them must not crash; and the pages show what the instrument sent, held to their ranges.
                    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
                    EXPECT_EQ (image.getWidth(), PluginAudioProcessorEditor::sizeFor (zoom, keyboard).getWidth());
                    expectPagesShowTheStoredValues (content.getSoundEditor(), kit,
                                                    juce::String (zoom) + "% section " + juce::String (section));
                }
            }
        }
}

namespace
{
/** The component and every parent up to the window are visible (the window itself is on no desktop,
    so `isShowing` would answer false for all). */
bool visibleIn (const juce::Component& window, const juce::Component& c)
{
    // Stops before the window, whose own visible flag is therefore not asked.
    for (auto* p = &c; p != nullptr && p != &window; p = p->getParentComponent())
        if (!p->isVisible())
            return false;
    // A component outside the window runs the loop up to a null parent and is turned away here; so
    // is the window itself, which is not its own parent.
    return window.isParentOf (&c);
}
} // namespace

// The panels are gathered once, then every zoom and tab is visited and only the panels visible at
// that moment are measured. The counters at the end guard against a run that skipped panels and so
// checked nothing.
TEST (BrenvikEditor, EveryControlSitsInsideItsPanelAndTheWindowAtEveryZoom)
{
    auto rig = brenvikRig();
    PluginAudioProcessorEditor editor (rig->processor());
    settle (*rig);
    auto& content = editor.getMainContent();
    auto& soundEditor = content.getSoundEditor();
    std::vector<std::pair<juce::String, Zandorix::StaticPanel*>> panels;
    for (int t = 0; t < SoundEditor::numTrackTabs; ++t)
    {
        auto& tab = *soundEditor.getTrackTab (t);
        for (auto* panel : { &tab.soundSettingsPanel, &tab.samplePanel, &tab.lfoPanel, &tab.filterPanel, &tab.ampPanel })
            panels.emplace_back ("TR " + juce::String (t + 1) + " " + panel->getName(), panel);
    }
    auto& kit = *soundEditor.getKitTab();
    for (auto* panel : { &kit.mixerPanel, &kit.delayPanel, &kit.reverbPanel, &kit.compressorPanel })
        panels.emplace_back ("FX/MASTER " + panel->getName(), panel);

    int panelsChecked = 0, filterPagesChecked = 0;
    for (int zoom : { 80, 100, 120, 140 })
    {
        content.zoomBox.setSelectedId (zoom, juce::sendNotificationSync);
        EXPECT_TRUE (deliverPostedMessages());
        // Ends at the FX/MASTER tab; ASSIGN SAMPLES has none of the gathered panels.
        for (int tab = 0; tab <= SoundEditor::fxTab; ++tab)
        {
            soundEditor.getTabs().setCurrentTabIndex (tab);
            EXPECT_TRUE (deliverPostedMessages());
            for (const auto& [name, panel] : panels)
            {
                if (!visibleIn (editor, *panel))
                    continue;
                ++panelsChecked;
                // In window pixels: the panel's area within the window, and each control's.
                const auto panelArea = editor.getLocalArea (panel, panel->getLocalBounds()).toFloat();
                // The hundredth of a pixel forgives float rounding, not a real overhang.
                EXPECT_TRUE (editor.getLocalBounds().toFloat().expanded (0.01f).contains (panelArea))
                    << zoom << "% " << name << " " << panelArea.toString();
                // A std::function, because the visitor calls itself for nested children and a
                // plain lambda has no name to call.
                std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
                {
                    for (auto* c : parent.getChildren())
                    {
                        // A hidden or empty control is skipped together with everything inside it.
                        if (!c->isVisible() || c->getBounds().isEmpty())
                            continue;
                        const auto area = editor.getLocalArea (c, c->getLocalBounds()).toFloat();
                        EXPECT_TRUE (panelArea.expanded (0.01f).contains (area))
                            << zoom << "% " << name << ": " << c->getName() << " " << typeid (*c).name() << " " << area.toString() << " in "
                            << panelArea.toString();
                        // Grandchildren are measured against the same outer panel, not against
                        // their direct parent.
                        visit (*c);
                    }
                };
                visit (*panel);
            }
            // The filter page, control by control: on its painted plates, in its columns, none over another.
            for (int t = 0; t < SoundEditor::numTrackTabs; ++t)
                if (auto* filter = soundEditor.getTrackTab (t)->filterPage; filter != nullptr && visibleIn (editor, *filter))
                {
                    ++filterPagesChecked;
                    expectFilterPageControlsInPlace (*filter, juce::String (zoom) + "% TR " + juce::String (t + 1));
                }
        }
    }
    // Each tab's pages were looked at, at every zoom.
    EXPECT_EQ (panelsChecked, 4 * (5 * SoundEditor::numTrackTabs + 4));
    // With eight track tabs that makes 32 filter pages and, for the panels above, 4 * 44 = 176.
    EXPECT_EQ (filterPagesChecked, 4 * SoundEditor::numTrackTabs);
}

// The keyboard is switched on in the state because the pads are visible only together with it, and
// they are one of the two pictures.
TEST (BrenvikEditor, TolerantGoldenPictures)
{
    auto rig = brenvikRig (false, [] (SynthPluginState& s) { s.setBool (StateIds::ShowKeyboard, true); });
    PluginAudioProcessorEditor editor (rig->processor());
    settle (*rig);
    EXPECT_TRUE (deliverPostedMessages());
    const auto check = [] (juce::Component& c, const juce::String& name)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        const juce::File out (TL_GUI_OUTPUT_DIR);
        out.createDirectory();
        // Written before the comparison, so the rendered picture is there to look at when the
        // golden one does not match or cannot be read.
        RenderHarness::writePng (image, out.getChildFile (name + ".png"));
        const auto result = RenderHarness::compareWithGolden (image, juce::File (TL_GUI_GOLDEN_DIR).getChildFile (name + ".png"),
                                                              out.getChildFile (name + "-diff.png"), 32, 0.03f);
        EXPECT_TRUE (result.matches) << name << ": " << result.message;
    };
    check (editor, "BrenvikEditor");
    check (*editor.getMainContent().pads, "BrenvikPads");
}
} // namespace tltest
