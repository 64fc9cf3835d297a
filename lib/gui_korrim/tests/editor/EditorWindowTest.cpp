// The editor window and its main content: sizes under zoom and keyboard, header layout, sections,
// snapshots, the look-and-feel of several editors, call-out placement and rendering.
#include "EditorTestEnvironment.h"

#include "gui_korrim/GlobalConfig.h"
#include "gui_korrim/KitTab.h"
#include "gui_korrim/KorrimKitSoundEditor.h"
#include "gui_korrim/MainContentComponent.h"
#include "gui_korrim/MidiPadsComponent.h"
#include "gui_korrim/PluginAudioProcessorEditor.h"
#include "gui_korrim/SoundBrowser.h"
#include "gui_shared/FooterBar.h"
#include "gui_shared/HeaderSyncSettings.h"
#include "gui_shared/PluginRoutingComponent.h"
#include "gui_shared/TandemlinkWelcomeScreen.h"
#include "gui_shared/TotalRecallComponent.h"
#include "gui_shared/YetAnotherDeviceSelector.h"
#include "korrim_model/KorrimInterface.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "sim_korrim_device/KorrimShowcase.h"

#include <cstdlib>
#include <random>

namespace tltest
{
using namespace Korrim;
using R = juce::Rectangle<int>;

namespace
{
/** The software renderer unless a test turns OpenGL on. */
[[maybe_unused]] const bool softwareRendering = [] { return setenv (PluginAudioProcessorEditor::noOpenGlVariable, "1", 1) == 0; }();

// Starts a rig and leaves its editor to the caller. Seed 0 loads the showcase and any other seed a
// random fixture. `prepare` changes the plug-in state after the rig has started but before the
// caller builds an editor, so the editor finds those values as stored ones. The welcome screen is
// switched off; the test that needs it switches it on again.
std::unique_ptr<KorrimEditorRig> rigWith (bool standalone, std::uint32_t seed = 0, std::function<void (SynthPluginState&)> prepare = {})
{
    KorrimEditorRigOptions options;
    options.wrapper = standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST;
    options.prepareDevice = [seed] (SimKorrim::KorrimDevice& d)
    {
        if (seed == 0)
            SimKorrim::applyShowcase (d);
        else
            SimKorrim::applyRandomFixture (d, seed);
    };
    auto rig = startedRig (options);
    rig->preferences->showWelcome = false;
    // An empty std::function tests false here; calling it would throw.
    if (prepare)
        prepare (rig->processor().getPluginState());
    return rig;
}

// Brings the editor up to date with clicks, state changes and device values. Messages already
// posted are handled first, then the ticks run, and the second delivery handles whatever those
// ticks posted in turn.
void settle (KorrimEditorRig& rig)
{
    EXPECT_TRUE (tltest::deliverPostedMessages());
    rig.tick (2);
    EXPECT_TRUE (tltest::deliverPostedMessages());
}

/** Settles, then waits until the highlights of the values that came have faded on their timers, so that
    a picture does not depend on how many of their ticks a loaded machine has run. */
void settleStill (KorrimEditorRig& rig, juce::Component& editor)
{
    settle (rig);
    EXPECT_TRUE (waitUntil ([&] { return RenderHarness::highlightedControls (editor) == 0; }, 10000))
        << RenderHarness::highlightedControls (editor) << " highlighted";
}
} // namespace

TEST (PluginAudioProcessorEditor, SizesForZoomAndKeyboard)
{
    struct Case
    {
        int scale, w, h, hk;
    };
    // Heights are rounded up: at 80 percent 708 * 0.8 = 566.4 gives 567, and with the keyboard 768
    // * 0.8 = 614.4 gives 615. The keyboard adds 60 pixels before scaling.
    for (const auto& c :
         { Case { 80, 960, 567, 615 }, Case { 100, 1200, 708, 768 }, Case { 120, 1440, 850, 922 }, Case { 140, 1680, 992, 1076 } })
    {
        EXPECT_EQ (PluginAudioProcessorEditor::sizeFor (c.scale, false), R (0, 0, c.w, c.h));
        EXPECT_EQ (PluginAudioProcessorEditor::sizeFor (c.scale, true), R (0, 0, c.w, c.hk));
    }

    auto rig = rigWith (false);
    PluginAudioProcessorEditor editor (rig->processor());
    EXPECT_EQ (editor.getWidth(), 1200);
    EXPECT_EQ (editor.getHeight(), 708);
    // The size is checked again after settling, because the values that arrive then must not
    // resize the window.
    settle (*rig);
    EXPECT_EQ (editor.getBounds().getWidth(), 1200);
    EXPECT_EQ (editor.getHeight(), 708);
    EXPECT_FALSE (editor.usesOpenGL());

    auto& content = editor.getMainContent();
    // The content is wider than the window and starts one pixel left of it, so it covers x -1 to
    // 1208 of a window 1200 wide.
    EXPECT_EQ (content.getBounds(), R (-1, 0, 1209, 708));
    // The synchronous notification runs the box's change handler before this call returns. The
    // handler's result is checked in the stored state as well as in the window size.
    content.zoomBox.setSelectedId (120, juce::sendNotificationSync);
    settle (*rig);
    EXPECT_EQ (rig->processor().getPluginState().getInt (StateIds::UIScale, 0), 120);
    // triggerClick only posts the click, so nothing has changed until settle delivers it.
    content.keyboardToggle->triggerClick();
    settle (*rig);
    EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 1440, 922));
    // The content keeps its unscaled size of 768 high while the window is 922 high; the 1.2
    // transform makes up the difference (768 * 1.2 = 921.6, rounded up). Bounds of the children
    // below are therefore in unscaled pixels too.
    EXPECT_EQ (content.getBounds(), R (-1, 0, 1209, 768));
    EXPECT_FLOAT_EQ (content.getTransform().mat00, 1.2f);
    // The viewport ends at 36 + 632 = 668, exactly where the pads and the keyboard begin. Opening
    // the keyboard makes the window taller and does not shrink the viewport.
    EXPECT_EQ (content.viewport.getBounds(), R (-1, 36, 1210, 632));
    EXPECT_TRUE (content.pads->isVisible());
    EXPECT_EQ (content.pads->getBounds(), R (2, 668, 750, 60));
    EXPECT_EQ (content.keyboard->getBounds(), R (751, 668, 449, 60));
    content.keyboardToggle->triggerClick();
    settle (*rig);
    EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 1440, 850));
    EXPECT_FALSE (content.pads->isVisible());

    // A change of some other property re-applies the same size.
    rig->processor().getPluginState().setBool (StateIds::AutoSelectDeviceEnabled, true);
    settle (*rig);
    EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 1440, 850));
}

// A stored zoom that is not one of the box's items must still open on an item, and the window must
// take the size of the item shown, not of the stored number.
TEST (PluginAudioProcessorEditor, StoredZoomStartsTheBoxAtAnItem)
{
    struct Case
    {
        int stored, shown;
    };
    // Values outside the range go to the nearest end, 150 to 140 and 10 to 80. 90 lies halfway
    // between 80 and 100 and goes up.
    for (const auto& c : { Case { 150, 140 }, Case { 90, 100 }, Case { 80, 80 }, Case { 10, 80 } })
    {
        auto rig = rigWith (false, 0, [&] (SynthPluginState& s) { s.setInt (StateIds::UIScale, c.stored); });
        PluginAudioProcessorEditor editor (rig->processor());
        settle (*rig);
        EXPECT_EQ (editor.getMainContent().zoomBox.getSelectedId(), c.shown) << c.stored;
        EXPECT_EQ (editor.getWidth(), PluginAudioProcessorEditor::sizeFor (c.shown, false).getWidth());
    }
}

// Pins the layout in three set-ups. Controls on the right are placed from the right edge, hence
// the W - n terms, and an empty rectangle stands for a control that is absent or not laid out.
TEST (MainContentComponent, HeaderFooterAndViewportRectangles)
{
    struct Case
    {
        bool standalone, totalRecallFeature;
        R totalRecall, capture, sync;
    };
    const int W = 1209;
    // The last case has the feature switched on and still expects no total recall button, so
    // running standalone overrides the preference. The sync settings also move left there, from W
    // - 468 to W - 522, and the capture button sits at W - 333.
    const Case cases[] = {
        { false, true, R (522, 8, 60, 16), R(), R (W - 468, 0, 160, 32) },
        { false, false, R(), R(), R (W - 468, 0, 160, 32) },
        { true, true, R(), R (W - 333, 5, 32, 26), R (W - 522, 0, 160, 32) },
    };
    // The capture panel's button plugs in through the factory; here a plain button stands in.
    MainContentComponent::audioCaptureButtonFactory() = [] (CommonAudioProcessor&, juce::Colour)
    { return std::make_unique<juce::TextButton> ("capture"); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.standalone ? "standalone" : c.totalRecallFeature ? "plug-in" : "plug-in without Zazoz Uzaver");
        auto rig = rigWith (c.standalone);
        // Set before the content is built, which reads it while it creates and lays out the
        // header.
        rig->preferences->totalRecall = c.totalRecallFeature;
        MainContentComponent content (rig->processor());
        content.setBounds (-1, 0, W, 708);
        EXPECT_EQ (content.logo->getBounds(), R (0, 0, 214, 32));
        EXPECT_EQ (content.deviceSelector->getBounds(), R (287, 8, 234, 16));
        EXPECT_EQ (content.zoomBox.getBounds(), R (220, 8, 60, 16));
        EXPECT_EQ (content.totalRecallButton->getBounds(), c.totalRecall);
        // A missing button counts as an empty rectangle here, so the next line checks separately
        // that the button exists only when standalone.
        EXPECT_EQ (content.audioCaptureButton != nullptr ? content.audioCaptureButton->getBounds() : R(), c.capture);
        EXPECT_EQ (content.audioCaptureButton != nullptr, c.standalone);
        EXPECT_EQ (content.syncSettings->getBounds(), c.sync);
        EXPECT_EQ (content.tabBar.getBounds(), R (W - 188, 0, 188, 32));
        EXPECT_EQ (content.sidechainButton->getBounds(), R (W - 250, 2, 28, 28));
        EXPECT_EQ (content.keyboardToggle->getBounds(), R (W - 292, 9, 40, 22));
        // The footer takes the last 40 pixels, 668 to 708, and the viewport ends where it starts.
        EXPECT_EQ (content.footer->getBounds(), R (0, 668, W, 40));
        EXPECT_EQ (content.viewport.getBounds(), R (-1, 36, 1210, 632));
        // The pads exist while the keyboard is closed, but they are given no area.
        EXPECT_EQ (content.pads->getBounds(), R());
        EXPECT_EQ (content.keyboardToggle->getTooltip(), "Show/hide keyboard");
        EXPECT_EQ (content.getKitSoundEditor().getComponentID(), "KitSoundEditor");
        EXPECT_TRUE (content.getKitSoundEditor().isVisible());
        EXPECT_FALSE (content.disconnectedLabel.isVisible());
    }
    MainContentComponent::audioCaptureButtonFactory() = nullptr;
}

TEST (MainContentComponent, WelcomeScreenOnlyInThePlugIn)
{
    for (bool standalone : { false, true })
    {
        auto rig = rigWith (standalone);
        rig->preferences->showWelcome = true;
        // Set to true beforehand, so the false expected in the standalone case can only come from
        // the content clearing it.
        rig->preferences->isShowingWelcome = true;
        MainContentComponent content (rig->processor());
        content.setBounds (0, 0, 1209, 708);
        EXPECT_EQ (content.welcomeScreen != nullptr, !standalone);
        if (content.welcomeScreen != nullptr)
            EXPECT_EQ (content.welcomeScreen->getBounds(), R (0, 0, 1209, 708));
        else
            EXPECT_FALSE (rig->preferences->isShowingWelcome.load());
    }
}

// Section 0 is the kit editor and section 1 the sound browser. In the kit editor tab 0 is KIT,
// tabs 1 to 12 are the tracks and tab 13 is FX, so a track's index is its tab number minus one.
// The browser sets the selected track to -1, and going back to a track tab has to restore it.
TEST (MainContentComponent, SectionsSetTheSelectedTrackAndTheKeyboardChannel)
{
    auto rig = rigWith (false);
    MainContentComponent content (rig->processor());
    content.setBounds (-1, 0, 1209, 708);
    auto& state = rig->processor().getVolatileState();
    auto& kit = content.getKitSoundEditor();
    auto select = [&] (int section)
    {
        content.tabBar.getButton (section)->triggerClick();
        EXPECT_TRUE (deliverPostedMessages());
    };

    kit.getTabs().getTabbedButtonBar().setCurrentTabIndex (2); // "SD 2"
    EXPECT_TRUE (deliverPostedMessages());
    select (1);
    EXPECT_EQ (state.getSelectedTrack(), -1);
    EXPECT_TRUE (content.getSoundBrowser().isVisible());
    select (0);
    // Tab 2 was left open in the kit editor, so returning to it selects track 2 - 1 = 1 again.
    EXPECT_EQ (state.getSelectedTrack(), 1);
    EXPECT_TRUE (kit.isVisible());
    kit.getTabs().getTabbedButtonBar().setCurrentTabIndex (13); // "FX"
    EXPECT_TRUE (deliverPostedMessages());
    // Gives the state a value that neither page would set, so the -1 seen at the end must have
    // been written by the browser.
    state.setSelectedTrack (5);
    EXPECT_TRUE (deliverPostedMessages());
    select (1);
    select (0);
    EXPECT_EQ (state.getSelectedTrack(), -1) << "the sound browser's -1 stays while FX shows";

    // The kit editor's track tab sets the on-screen keyboard's channel; FX and KIT leave it.
    for (const auto& [tab, channel] : std::vector<std::pair<int, int>> { { 7, 7 }, { 12, 12 }, { 13, 12 }, { 0, 12 }, { 1, 1 } })
    {
        // The order of the pairs matters: tabs 13 and 0 expect channel 12 only because tab 12 was
        // opened just before them. The final step to tab 1 shows that a track tab still changes
        // the channel afterwards.
        kit.getTabs().getTabbedButtonBar().setCurrentTabIndex (tab);
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (content.keyboard->getMidiChannel(), channel) << tab;
    }
}

TEST (PluginAudioProcessorEditor, SnapshotKeyWritesNumberedPngsAndOtherKeysTravelOn)
{
    auto rig = rigWith (false);
    PluginAudioProcessorEditor editor (rig->processor());
    settle (*rig);
    // The folder lies in the rig's own home and does not exist yet. That lets the test tell that
    // the refused keys wrote nothing, and shows that the first snapshot creates it.
    editor.snapshotFolder = rig->home.getChildFile ("Documents");
    const int ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier, alt = juce::ModifierKeys::altModifier;
    // Only Ctrl and Shift together count: either one alone, both with Alt, or no modifier must
    // return false, which lets the key travel on to other handlers.
    for (int mods : { ctrl, shift, ctrl | shift | alt, 0 })
        EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::endKey, juce::ModifierKeys (mods), 0))) << mods;
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::homeKey, juce::ModifierKeys (ctrl | shift), 0)));
    EXPECT_FALSE (editor.snapshotFolder.exists());

    const juce::KeyPress snap (juce::KeyPress::endKey, juce::ModifierKeys (ctrl | shift), 0);
    EXPECT_TRUE (editor.keyPressed (snap));
    // The second press must not overwrite the first picture; its file gets the suffix (2).
    EXPECT_TRUE (editor.keyPressed (snap));
    const auto first = editor.snapshotFolder.getChildFile ("Korrim Tandemlink Plugin.png");
    const auto second = editor.snapshotFolder.getChildFile ("Korrim Tandemlink Plugin (2).png");
    ASSERT_TRUE (first.existsAsFile());
    ASSERT_TRUE (second.existsAsFile());
    const auto image = RenderHarness::readPng (first);
    // The picture is drawn at 6.4 times the window's size, so 1200 * 6.4 = 7680.
    EXPECT_EQ (image.getWidth(), 7680);
    EXPECT_EQ (image.getHeight(), 4532); // 708 * 6.4 = 4531.2, rounded up
}

// The default look-and-feel is one pointer for the whole process, shared by all open editors.
// Closing one editor must not leave it pointing at a destroyed object or switch the others to a
// different look.
TEST (PluginAudioProcessorEditor, TwoEditorsKeepTheHouseLookWhenOneCloses)
{
    // Noted before any editor exists, because it is what must be back once the last one has
    // closed.
    auto* before = &juce::LookAndFeel::getDefaultLookAndFeel();
    auto rig1 = rigWith (false);
    auto rig2 = rigWith (false);
    auto first = std::make_unique<PluginAudioProcessorEditor> (rig1->processor());
    auto second = std::make_unique<PluginAudioProcessorEditor> (rig2->processor());
    // Closes the editor opened first while the second stays open, so the default has to be the
    // survivor's look and not the one from before both.
    first.reset();
    auto* now = &juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_EQ (now, &second->getHouseLookAndFeel());
    // A pop-up made now (it takes the default) still has the house colours.
    juce::PopupMenu menu;
    EXPECT_NE (dynamic_cast<LookAndFeelZandorix*> (now), nullptr);
    second.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), before);
}

// The timer and the publisher belong to the processor, which outlives the editor, but they run
// only while an editor is open. The inner block ends the editor's life so that the lines after it
// can check that both have stopped.
TEST (PluginAudioProcessorEditor, RunsTheUpdateTimerAndPublisherWhileOpen)
{
    auto rig = rigWith (false);
    auto& processor = rig->processor();
    {
        PluginAudioProcessorEditor editor (processor);
        EXPECT_TRUE (processor.getMachineDataUpdateTimer().isTimerRunning());
        EXPECT_EQ (processor.getMachineDataUpdateTimer().getTimerInterval(), 33);
        EXPECT_TRUE (processor.getSamplePublisher().isRunning());
        // The real timer delivers the instrument's values without a hand tick.
        processor.getKorrimInterface().getSettings().setValueFromMachine (Settings_ActiveEditTrack, 3, false);
        // The value 3 is a track index, and the kit page is tab 0, so tab 4 must open. The test
        // calls no tick itself, so only the running timer can bring the value in.
        EXPECT_TRUE (waitUntil ([&] { return editor.getMainContent().getKitSoundEditor().getSelectedTab() == 4; }, 2000));

        // A message posted from another thread is handled within a second.
        std::atomic<bool> handled { false };
        std::thread poster ([&] { juce::MessageManager::callAsync ([&] { handled = true; }); });
        // After the join the message is already in the queue, so the limit below measures only how
        // soon the message loop handles it.
        poster.join();
        EXPECT_TRUE (waitUntil ([&] { return handled.load(); }, 1000));
    }
    EXPECT_FALSE (processor.getMachineDataUpdateTimer().isTimerRunning());
    EXPECT_FALSE (processor.getSamplePublisher().isRunning());
    // How long the close waits for the publisher's thread (only a thread that hangs would show it).
    EXPECT_EQ (PluginAudioProcessorEditor::publisherStopTimeoutMs, 1000);
}

// Call-outs are placed inside the content, which is scaled by a transform, so the helper must
// return unscaled content coordinates at any zoom. 140 percent is used so that a forgotten
// conversion changes the numbers.
TEST (MainContentComponent, CallOutPlacementUndoesTheZoom)
{
    auto rig = rigWith (false);
    PluginAudioProcessorEditor editor (rig->processor());
    settle (*rig);
    editor.getMainContent().zoomBox.setSelectedId (140, juce::sendNotificationSync);
    settle (*rig);
    ASSERT_EQ (editor.getWidth(), 1680);
    auto& content = editor.getMainContent();

    // A component 280 pixels right of the content's corner on screen is at x 200 of the content.
    juce::Component holder, probe;
    holder.setBounds (0, 0, 1000, 600);
    probe.setBounds (200, 50, 30, 20);
    holder.addAndMakeVisible (probe);
    content.addAndMakeVisible (holder);
    // On screen the probe measures 42 by 28, which is 30 by 20 times 1.4; the helper has to give
    // back the unscaled size and position.
    EXPECT_EQ (getBoundsInMainContentComponent (&probe), R (200, 50, 30, 20));
    // The content does not own these local components, so the holder is taken out again before the
    // test goes on.
    content.removeChildComponent (&holder);

    juce::Component loose;
    loose.setBounds (3, 4, 5, 6);
    // A component outside any main content, like a null pointer, yields an empty rectangle instead
    // of failing.
    EXPECT_EQ (getBoundsInMainContentComponent (&loose), R());
    EXPECT_EQ (getBoundsInMainContentComponent (nullptr), R());
}

TEST (PluginAudioProcessorEditor, OpensOnScreenWithOpenGL)
{
    // The system's OpenGL driver leaves allocations in a library it unloads, which the leak checker
    // reports at this process's exit and cannot attribute; the sanitizer run leaves this case out.
    if (const char* options = std::getenv ("ASAN_OPTIONS");
        options != nullptr && std::string (options).find ("detect_leaks=1") != std::string::npos)
        GTEST_SKIP() << "OpenGL is not leak-clean under the leak checker";
    auto rig = rigWith (false);
    // Must come before the editor is built, as the choice of renderer is checked straight after
    // construction. The last argument makes setenv replace the "1" that was set when the program
    // started.
    setenv (PluginAudioProcessorEditor::noOpenGlVariable, "0", 1);
    {
        PluginAudioProcessorEditor editor (rig->processor());
        EXPECT_TRUE (editor.usesOpenGL());
        editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor.setVisible (true);
        settle (*rig);
        EXPECT_TRUE (waitUntil ([&] { return editor.isShowing(); }));
    }
    // Back to software rendering for the tests that follow in the same process; the block above
    // has already closed the editor.
    setenv (PluginAudioProcessorEditor::noOpenGlVariable, "1", 1);
}

// ---------------------------------------------------------------------------------------------------------------------

TEST (PluginAudioProcessorEditor, GoldenImages)
{
    auto rig = rigWith (false);
    PluginAudioProcessorEditor editor (rig->processor());
    // The highlights have to fade before each picture, or the comparison would depend on timing.
    // The same wait follows each tab change below.
    settleStill (*rig, editor);
    expectMatchesGolden (RenderHarness::snapshot (editor, 1200, 708), "KorrimEditor");
    auto& kit = editor.getMainContent().getKitSoundEditor();
    kit.getTabs().getTabbedButtonBar().setCurrentTabIndex (1);
    settleStill (*rig, editor);
    expectMatchesGolden (RenderHarness::snapshot (editor, 1200, 708), "KorrimEditorTrackTab");
    kit.getTabs().getTabbedButtonBar().setCurrentTabIndex (13);
    settleStill (*rig, editor);
    expectMatchesGolden (RenderHarness::snapshot (editor, 1200, 708), "KorrimEditorFxTab");
}

// A broad run for sizes and drawing, without comparing pixels. Each of the four rigs goes through
// 4 zooms, 2 keyboard states and 3 tabs, which makes 24 pictures, and then through both sections.
TEST (PluginAudioProcessorEditor, RandomFixtureRendersAtEveryZoomAsPlugInAndStandalone)
{
    // Seeds must not be 0, because rigWith takes 0 as the showcase.
    for (std::uint32_t seed : { 3u, 17u })
        for (bool standalone : { false, true })
        {
            SCOPED_TRACE (juce::String (seed) + (standalone ? " standalone" : " plug-in"));
            auto rig = rigWith (standalone, seed);
            PluginAudioProcessorEditor editor (rig->processor());
            settle (*rig);
            auto& content = editor.getMainContent();
            for (int zoom : { 80, 100, 120, 140 })
                for (bool keyboard : { false, true })
                {
                    // Sets the stored flag directly instead of clicking the toggle, so the result
                    // does not depend on the state the previous round left behind.
                    rig->processor().getPluginState().setBool (StateIds::OpenedKeyboard, keyboard);
                    content.zoomBox.setSelectedId (zoom, juce::sendNotificationSync);
                    settle (*rig);
                    const auto size = PluginAudioProcessorEditor::sizeFor (zoom, keyboard);
                    EXPECT_EQ (editor.getLocalBounds(), size);
                    for (int tab : { 0, 3, 13 })
                    {
                        content.getKitSoundEditor().getTabs().getTabbedButtonBar().setCurrentTabIndex (tab);
                        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
                        EXPECT_EQ (image.getWidth(), size.getWidth());
                    }
                }
            // The kit editor is already showing, so the browser comes first; that way both clicks
            // really change the page.
            for (int section : { 1, 0 })
            {
                content.tabBar.getButton (section)->triggerClick();
                EXPECT_TRUE (deliverPostedMessages());
                editor.createComponentSnapshot (editor.getLocalBounds());
            }
        }
}
} // namespace tltest

namespace tltest
{
// Opens every page with no values from the instrument, so each one must cope with an empty model.
// The rig is built directly, not through startedRig, and its replies are cut off before the editor
// is created.
TEST (PluginAudioProcessorEditor, OpensWithASilentInstrumentAndShowsEveryPage)
{
    KorrimEditorRigOptions options;
    KorrimEditorRig rig (options);
    rig.device.setSender ([] (const std::vector<std::uint8_t>&) {}); // the instrument answers nothing
    rig.preferences->showWelcome = false;
    PluginAudioProcessorEditor editor (rig.processor());
    settle (rig);
    auto& content = editor.getMainContent();
    auto& kit = content.getKitSoundEditor();
    for (int tab = 0; tab < KorrimKitSoundEditor::numTabs; ++tab)
    {
        kit.getTabs().getTabbedButtonBar().setCurrentTabIndex (tab);
        EXPECT_TRUE (deliverPostedMessages());
        // Asserted, not just expected, because the next line uses the pointer.
        ASSERT_NE (kit.getTabs().getCurrentContentComponent(), nullptr) << tab;
        EXPECT_TRUE (kit.getTabs().getCurrentContentComponent()->isVisible()) << tab;
        editor.createComponentSnapshot (editor.getLocalBounds());
    }
    // Tab 0 holds the kit page; the cast also checks that the page has the expected type.
    auto* kitTab = dynamic_cast<KitTab*> (kit.getTabs().getTabContentComponent (0));
    ASSERT_NE (kitTab, nullptr);
    const auto menu = kitTab->buildKitMenu(); // no kit names have come: the menu still builds
    juce::ignoreUnused (menu);
    for (int section : { 1, 0 })
    {
        content.tabBar.getButton (section)->triggerClick();
        EXPECT_TRUE (deliverPostedMessages());
        editor.createComponentSnapshot (editor.getLocalBounds());
    }
    content.tabArea.setCurrentTabIndex (2); // the global settings page, which no section button selects
    EXPECT_TRUE (content.getGlobalConfig().isVisible());
    editor.createComponentSnapshot (editor.getLocalBounds());

    // The message loop stays responsive: a message from another thread is handled within a second.
    std::atomic<bool> handled { false };
    std::thread poster ([&] { juce::MessageManager::callAsync ([&] { handled = true; }); });
    poster.join();
    EXPECT_TRUE (waitUntil ([&] { return handled.load(); }, 1000));
}
} // namespace tltest
