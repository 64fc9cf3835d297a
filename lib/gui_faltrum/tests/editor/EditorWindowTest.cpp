// The FM editor window and its main content: sizes under zoom and keyboard, the header, the
// sections, the keyboard's channel, snapshots and the lifecycle of the editor's services.

#include "gui_faltrum/MainContentComponent.h"
#include "gui_faltrum/PluginAudioProcessorEditor.h"
#include "gui_faltrum/SoundBrowser.h"
#include "gui_faltrum/SoundEditor.h"
#include "gui_shared/AudioCaptureControlPanelButton.h"
#include "gui_shared/FooterBar.h"
#include "gui_shared/HeaderSyncSettings.h"
#include "gui_shared/TotalRecallComponent.h"
#include "gui_shared/YetAnotherDeviceSelector.h"
#include "gui_shared/ZandorixMidiKeyboardComponent.h"
#include "gui_harness/RenderHarness.h"
#include "FaltrumTestSupport.h"
#include "synth/SynthTestSupport.h"

#include <cstdlib>
#include <string>

using namespace Faltrum;
using namespace tltest;
using R = juce::Rectangle<int>;

namespace
{
/** The software renderer unless a test turns OpenGL on. */
[[maybe_unused]] const bool softwareRendering = [] { return setenv (OpenGLRendererParent::noOpenGlVariable, "1", 1) == 0; }();

// Builds the processor that a test opens its editors on. The prepare function runs last, once the
// instrument has been read but before an editor exists, so stored settings such as the zoom are in
// place when the editor opens. A failed read is reported and the rig returned all the same, since
// the ASSERT macros need a function that returns void.
std::unique_ptr<FaltrumEditorRig> rigWith (bool standalone, std::function<void (SynthPluginState&)> prepare = {})
{
    FaltrumEditorRigOptions options;
    options.wrapper = standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST;
    auto rig = std::make_unique<FaltrumEditorRig> (options);
    EXPECT_TRUE (rig->waitUntilRead());
    rig->preferences->showWelcome = false;
    if (prepare)
        prepare (rig->processor().getPluginState());
    return rig;
}

// Brings an editor to rest after it is opened or its state is changed. The second delivery handles
// whatever messages the two ticks have posted, so that sizes and texts can be read right
// afterwards.
void settle (FaltrumEditorRig& rig)
{
    EXPECT_TRUE (tltest::deliverPostedMessages());
    rig.tick (2);
    EXPECT_TRUE (tltest::deliverPostedMessages());
}

// Acts as a click on a section button. The toggle state is set silently because the handler is
// called by hand on the next line; a notifying change could run it a second time.
void chooseSection (MainContentComponent& content, int index)
{
    auto* button = content.sectionButtons.getButton (index);
    button->setToggleState (true, juce::dontSendNotification);
    content.sectionButtons.buttonClicked (button);
    EXPECT_TRUE (deliverPostedMessages());
}

// Tabs count from 0, so tab 1 is the page of TR 2. Messages are delivered before returning, so the
// caller sees the tab change with its posted work done.
void chooseTab (SoundEditor& editor, int tab)
{
    editor.tabs.setCurrentTabIndex (tab);
    EXPECT_TRUE (deliverPostedMessages());
}
} // namespace

TEST (FaltrumEditor, SizesAndAspectForEveryZoomWithAndWithoutTheKeyboard)
{
    // Expected window sizes, with hk as the height when the keyboard is shown. They are the
    // logical 1200 by 614, or by 674, times the scale, with heights rounded up: 80 percent of 614
    // is 491.2 and gives 492, and 120 percent is 736.8 and gives 737.
    struct Case
    {
        int scale, w, h, hk;
    };
    for (const auto& c :
         { Case { 80, 960, 492, 540 }, Case { 100, 1200, 614, 674 }, Case { 120, 1440, 737, 809 }, Case { 140, 1680, 860, 944 } })
    {
        SCOPED_TRACE (c.scale);
        EXPECT_EQ (PluginAudioProcessorEditor::sizeFor (c.scale, false), R (0, 0, c.w, c.h));
        EXPECT_EQ (PluginAudioProcessorEditor::sizeFor (c.scale, true), R (0, 0, c.w, c.hk));
    }
    // 1.9543974 is 1200 / 614. The results are narrowed to float so that they can be compared
    // exactly with float constants.
    EXPECT_EQ ((float) PluginAudioProcessorEditor::aspectFor (false), 1.9543974f);
    EXPECT_EQ ((float) PluginAudioProcessorEditor::aspectFor (true), 1200.0f / 674.0f);

    auto rig = rigWith (false, [] (SynthPluginState& s) { s.setInt (StateIds::UIScale, 120); });
    PluginAudioProcessorEditor editor (rig->processor());
    settle (*rig);
    EXPECT_EQ (editor.getWidth(), 1440);
    EXPECT_EQ (editor.getHeight(), 737);
    EXPECT_FALSE (editor.isResizable());
    EXPECT_EQ ((float) editor.getConstrainer()->getFixedAspectRatio(), 1.9543974f);
    auto& content = editor.getMainContent();
    // The window is 1440 wide here, yet the content keeps its logical size and is enlarged by its
    // transform alone. Bounds of its children are therefore in unscaled pixels.
    EXPECT_EQ (content.getBounds(), R (-1, 0, 1209, 614));
    EXPECT_FLOAT_EQ (content.getTransform().mat00, 1.2f);

    // The keyboard toggle stores the flag and grows the window by 60 logical pixels.
    content.keyboardButton->setToggleState (true, juce::sendNotificationSync);
    settle (*rig);
    EXPECT_TRUE (rig->processor().getPluginState().getBool (StateIds::ShowKeyboard, false));
    EXPECT_EQ (editor.getWidth(), 1440);
    // Those 60 pixels are 72 on screen at 120 percent, which takes 737 to 809. The width stays the
    // same, so the constrainer's fixed ratio has to change along with the height.
    EXPECT_EQ (editor.getHeight(), 809);
    EXPECT_EQ (content.getHeight(), 674);
    EXPECT_EQ ((float) editor.getConstrainer()->getFixedAspectRatio(), 1200.0f / 674.0f);
    EXPECT_TRUE (content.keyboard->isVisible());
    // The keyboard starts where the viewport ends, at 36 + 538 = 574, and leaves 40 rows beneath
    // it, the height of the footer. The viewport gives up nothing, since the content itself has
    // grown.
    EXPECT_EQ (content.keyboard->getBounds(), R (0, 574, 1209, 60));
    EXPECT_EQ (content.sectionViewport.getBounds(), R (0, 36, 1209, 538));

    content.keyboardButton->setToggleState (false, juce::sendNotificationSync);
    settle (*rig);
    // The fallback is the opposite of the expected value, here and in the check for true above, so
    // a flag that was never stored fails the test.
    EXPECT_FALSE (rig->processor().getPluginState().getBool (StateIds::ShowKeyboard, true));
    EXPECT_EQ (editor.getHeight(), 737);
    EXPECT_FALSE (content.keyboard->isVisible());
    EXPECT_TRUE (content.keyboard->getBounds().isEmpty());
    EXPECT_EQ (content.sectionViewport.getBounds(), R (0, 36, 1209, 538));
}

TEST (FaltrumEditor, StoredZoomOpensOnTheNearestItem)
{
    // A stored scale that is not on the list moves to an item that is: 150 falls to the largest,
    // 10 rises to the smallest, and 90, midway between 80 and 100, goes up. The width is 12 times
    // the scale shown.
    struct Case
    {
        int stored, shown, width;
    };
    for (const auto& c : { Case { 150, 140, 1680 }, Case { 90, 100, 1200 }, Case { 10, 80, 960 }, Case { 120, 120, 1440 } })
    {
        SCOPED_TRACE (c.stored);
        auto rig = rigWith (false, [&] (SynthPluginState& s) { s.setInt (StateIds::UIScale, c.stored); });
        PluginAudioProcessorEditor editor (rig->processor());
        settle (*rig);
        EXPECT_EQ (editor.getMainContent().zoomBox.getSelectedId(), c.shown);
        EXPECT_EQ (editor.getMainContent().zoomBox.getText(), juce::String (c.shown) + "%");
        // Opening the editor also writes the corrected scale back to the state, so 150 is stored
        // as 140 from then on.
        EXPECT_EQ (rig->processor().getPluginState().getInt (StateIds::UIScale, 0), c.shown);
        EXPECT_EQ (editor.getWidth(), c.width);
    }

    auto rig = rigWith (false);
    {
        // This block closes the editor before the state is read below, which shows that the chosen
        // zoom is held by the processor and not by the window. The box's item ids are the
        // percentages themselves.
        PluginAudioProcessorEditor editor (rig->processor());
        settle (*rig);
        editor.getMainContent().zoomBox.setSelectedId (80, juce::sendNotificationSync);
        settle (*rig);
        EXPECT_EQ (editor.getBounds().getWidth(), 960);
        EXPECT_EQ (editor.getHeight(), 492);
    }
    EXPECT_EQ (rig->processor().getPluginState().getInt (StateIds::UIScale, 0), 80) << "kept for the next editor";
}

TEST (FaltrumEditor, HeaderLayoutInThePlugInAndTheStandalone)
{
    // An empty rectangle means that the button gets no place in the header. The recall button
    // needs both the plug-in wrapper and the feature switched on; the standalone leaves it out
    // even with the feature on, and is the one case that places the capture button.
    struct Case
    {
        bool standalone;
        bool totalRecallFeature;
        R totalRecall, capture;
    };
    for (const auto& c :
         { Case { false, true, R (500, 8, 60, 16), R() }, Case { false, false, R(), R() }, Case { true, true, R(), R (912, 4, 42, 28) } })
    {
        SCOPED_TRACE (juce::String ((int) c.standalone) + " " + juce::String ((int) c.totalRecallFeature));
        auto rig = rigWith (c.standalone);
        // Set before the editor is constructed, so that its header is built with the preference
        // already in place.
        rig->preferences->totalRecall = c.totalRecallFeature;
        PluginAudioProcessorEditor editor (rig->processor());
        settle (*rig);
        auto& content = editor.getMainContent();
        content.resized();
        EXPECT_EQ (content.logo->getBounds(), R (0, 0, 200, 32));
        EXPECT_EQ (content.zoomBox.getBounds(), R (190, 8, 60, 16));
        EXPECT_EQ (content.deviceSelector->getBounds(), R (255, 8, 244, 16));
        EXPECT_EQ (content.totalRecallButton->getBounds(), c.totalRecall);
        EXPECT_EQ (content.totalRecallButton->getButtonText(), "Zazoz Uzaver");
        EXPECT_EQ (content.sectionButtons.getBounds(), R (1023, 0, 186, 32));
        EXPECT_EQ (content.keyboardButton->getBounds(), R (955, 8, 38, 24));
        EXPECT_EQ (content.keyboardButton->getTooltip(), "Show/hide keyboard");
        EXPECT_EQ (content.keyboardButton->getButtonText(), "r");
        EXPECT_EQ (content.captureButton->getBounds(), c.capture);
        EXPECT_EQ (content.syncSettings->getBounds(), R (753, 0, 160, 32));
        EXPECT_EQ (content.footer->getBounds(), R (0, 574, 1209, 40));
        EXPECT_EQ (content.sectionViewport.getBounds(), R (0, 36, 1209, 538));
        EXPECT_EQ (content.sections.getBounds().getWidth(), 1200);
        // The sections are 728 high and the viewport shows 538, so 190 rows are reached only by
        // scrolling.
        EXPECT_EQ (content.sections.getBounds().getHeight(), 728);
        auto& bar = content.sectionViewport.getHorizontalScrollBar();
        EXPECT_EQ (bar.getCurrentRange().getEnd(), bar.getRangeLimit().getEnd()) << "scrolled to the end";
        bool self = true, children = true;
        // The logo covers columns 0 to 199 and the zoom box starts at 190, so the two overlap by
        // ten columns. The logo must let clicks through to keep them from being caught there. Both
        // flags start as true, so the call has to clear them.
        content.logo->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);

        const auto image = content.createComponentSnapshot ({ 0, 0, 1209, 614 }, false, 1.0f);
        // Column 620 is bare header in all three cases: the recall button ends at 560 and the sync
        // settings begin at 753.
        EXPECT_EQ (image.getPixelAt (620, 20), juce::Colour (0xff2b2b2b)) << "header";
    }
}

TEST (FaltrumEditor, SyncListHasThreeModesAndShowsTheStoredOne)
{
    auto rig = rigWith (false, [] (SynthPluginState& s) { s.setInt (StateIds::SyncMode, 2); });
    PluginAudioProcessorEditor editor (rig->processor());
    settle (*rig);
    auto& modes = editor.getMainContent().syncSettings->modes;
    ASSERT_EQ (modes.getNumItems(), 3);
    EXPECT_EQ (modes.getItemText (0), "No sync");
    EXPECT_EQ (modes.getItemText (1), "Clock");
    EXPECT_EQ (modes.getItemText (2), "Clock+Transport");
    EXPECT_EQ (modes.getText(), "Clock+Transport");

    rig->processor().getPluginState().setInt (StateIds::SyncMode, 3); // the song-position mode has no item here
    settle (*rig);
    // A stored mode without an item leaves the list on its last selection instead of blanking it.
    EXPECT_EQ (modes.getText(), "Clock+Transport");
}

TEST (FaltrumEditor, SectionsPublishTheSelectedTrack)
{
    auto rig = rigWith (false);
    // This state belongs to the processor and so outlives the editor opened in the block below.
    auto& state = rig->processor().getVolatileState();
    {
        PluginAudioProcessorEditor editor (rig->processor());
        settle (*rig);
        auto& content = editor.getMainContent();
        ASSERT_EQ (content.sectionButtons.getNumButtons(), 2);
        EXPECT_EQ (content.sectionButtons.getButton (0)->getButtonText(), "Kit Editor");
        EXPECT_EQ (content.sectionButtons.getButton (1)->getButtonText(), "Sound Browser");
        EXPECT_EQ (content.sectionButtons.selectedIndex, 0);
        EXPECT_TRUE (content.getSoundEditor().isVisible());

        // A tab other than the first is chosen, so that coming back to the Kit Editor can be told
        // from starting it afresh.
        chooseTab (content.getSoundEditor(), 1);
        chooseSection (content, 1);
        // -1 stands for no track. It is published while the browser is shown, and also for the
        // FX/MASTER page, which is no track either.
        EXPECT_EQ (state.getSelectedTrack(), -1);
        EXPECT_TRUE (content.getSoundBrowser().isVisible());
        EXPECT_FALSE (content.getSoundEditor().isVisible());

        // Only the section is changed here; the track must come back from the tab that the sound
        // editor still has selected.
        chooseSection (content, 0);
        EXPECT_EQ (state.getSelectedTrack(), 1) << "back on TR 2";

        chooseTab (content.getSoundEditor(), SoundEditor::fxTab);
        chooseSection (content, 1);
        chooseSection (content, 0);
        EXPECT_EQ (state.getSelectedTrack(), -1) << "back on FX/MASTER";
        // The browser is left open when this editor closes, so the next one shows that the section
        // is not remembered.
        chooseSection (content, 1);
    }
    PluginAudioProcessorEditor again (rig->processor());
    settle (*rig);
    EXPECT_EQ (again.getMainContent().sectionButtons.selectedIndex, 0) << "a new editor opens on the Kit Editor";
    EXPECT_TRUE (again.getMainContent().getSoundEditor().isVisible());
}

TEST (FaltrumEditor, KeyboardPlaysOnTheChosenTracksChannel)
{
    auto rig = rigWith (false, [] (SynthPluginState& s) { s.setBool (StateIds::ShowKeyboard, true); });
    PluginAudioProcessorEditor editor (rig->processor());
    settle (*rig);
    auto& content = editor.getMainContent();
    auto& keyboard = *content.keyboard;
    EXPECT_FALSE (keyboard.getWantsKeyboardFocus());
    EXPECT_EQ (keyboard.getRangeStart(), 0);
    EXPECT_EQ (keyboard.getRangeEnd(), 127);
    EXPECT_EQ (keyboard.getLowestVisibleKey(), 0);

    auto& keys = rig->processor().getKeyboardState();
    // A track's channel is its tab number plus one. The FX page has no channel of its own and
    // keeps the one before it, so its 4 comes from tab 3 in the preceding case and the order of
    // the cases matters.
    struct Case
    {
        int tab, channel;
    };
    for (const auto c : { Case { 2, 3 }, Case { 0, 1 }, Case { 3, 4 }, Case { SoundEditor::fxTab, 4 }, Case { 1, 2 } })
    {
        SCOPED_TRACE (c.tab);
        // The note is held on the channel in use before the tab changes, which is the one that has
        // to be released.
        keys.noteOn (keyboard.getMidiChannel(), 60, 1.0f);
        chooseTab (content.getSoundEditor(), c.tab);
        EXPECT_EQ (keyboard.getMidiChannel(), c.channel);
        if (c.tab != SoundEditor::fxTab)
        {
            // The mask 0xffff covers all 16 channels, so a note left behind on the old channel is
            // found as well.
            EXPECT_FALSE (keys.isNoteOnForChannels (0xffff, 60)) << "held keys are released on a channel change";
        }
        // In JUCE channel 0 means every channel. The FX case does not change the channel, so its
        // note may still be held and would carry over into the next case.
        keys.allNotesOff (0);
    }
}

TEST (FaltrumEditor, CtrlShiftEndWritesAWideSnapshotOtherEndsAreNotConsumed)
{
    auto rig = rigWith (false);
    PluginAudioProcessorEditor editor (rig->processor());
    settle (*rig);
    const juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    ASSERT_TRUE (folder.createDirectory());
    // Snapshots are sent to a temporary folder, which keeps the test from writing into the user's
    // own folders and lets it count the files exactly.
    editor.snapshotFolder = folder;

    const auto ctrlShift = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    // The key must match exactly: no modifier, Ctrl alone and Ctrl+Shift with Alt added are all
    // refused. Returning false leaves the key press to other handlers.
    for (const auto mods :
         { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier),
           juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier) })
        EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::endKey, mods, 0)));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::homeKey, ctrlShift, 0)));
    // The refused keys must not have written a picture either, whatever they returned.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::endKey, ctrlShift, 0)));
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::endKey, ctrlShift, 0)));
    const auto first = folder.getChildFile ("Faltrum Tandemlink Plugin.png");
    ASSERT_TRUE (first.existsAsFile());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2) << "a taken name gets a number";
    const auto image = juce::ImageFileFormat::loadFrom (first);
    // The picture is far wider than the largest window of the zoom list, 1680, so it is rendered
    // at a scale of its own and not copied from the screen.
    EXPECT_EQ (image.getWidth(), 7680);
    // The folder now holds two pictures, and a folder that is not empty has to be deleted together
    // with its contents.
    folder.deleteRecursively();
}

// The picture the plug-in's window in a host is held against (tests/vst2_e2e): the whole editor on
// the simulated instrument's own records, as the snapshot tool renders it.
TEST (FaltrumEditor, GoldenImageOfTheWholeEditor)
{
    auto rig = rigWith (false);
    PluginAudioProcessorEditor editor (rig->processor());
    settle (*rig);
    // The values that came are highlighted, fading on the pages' timers: the picture is of them faded.
    EXPECT_TRUE (tltest::waitUntil ([&] { return RenderHarness::highlightedControls (editor) == 0; }, 10000));
    // 1200 by 614 is the window at 100 percent without the keyboard, so the golden picture is at
    // logical size.
    const auto result = RenderHarness::compareWithGolden (RenderHarness::snapshot (editor, 1200, 614), goldenFile ("FaltrumEditor"),
                                                          outputFile ("FaltrumEditor"));
    EXPECT_TRUE (result.matches) << result.message;
}

TEST (FaltrumEditor, OpenEditorRunsTheUpdateTimerAndPublisherAndKeepsTheOtherEditorsLook)
{
    auto rig = rigWith (false);
    auto& processor = rig->processor();
    // Remembered before the first editor opens, because this same default has to be back once the
    // last one has closed.
    auto* before = &juce::LookAndFeel::getDefaultLookAndFeel();
    {
        auto first = std::make_unique<PluginAudioProcessorEditor> (processor);
        EXPECT_FALSE (first->usesOpenGL()) << "the switch keeps the software renderer";
        EXPECT_TRUE (processor.getMachineDataUpdateTimer().isTimerRunning());
        // 33 ms between ticks is about 30 updates a second.
        EXPECT_EQ (processor.getMachineDataUpdateTimer().getTimerInterval(), 33);
        EXPECT_TRUE (processor.getSamplePublisher().isRunning());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->getHouseLookAndFeel());

        auto second = std::make_unique<PluginAudioProcessorEditor> (processor);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second->getHouseLookAndFeel());
        // Closing the newer editor must neither leave the default pointing at its destroyed look
        // nor go back to the look from before both editors, as the first one is still open.
        second.reset();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->getHouseLookAndFeel()) << "the open editor keeps its look";
    }
    // The last editor went with the block above, and both services that ran for it must have
    // stopped.
    EXPECT_FALSE (processor.getMachineDataUpdateTimer().isTimerRunning());
    EXPECT_FALSE (processor.getSamplePublisher().isRunning());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), before);
}

TEST (FaltrumEditor, ProcessorMakesTheEditorOnceTheFactoryIsSet)
{
    auto rig = rigWith (false);
    // The factory is a static setting shared by the whole program, and hasEditor() depends on
    // whether it is set.
    FaltrumAudioProcessor::setEditorFactory ([] (FaltrumAudioProcessor& p) -> juce::AudioProcessorEditor*
                                             { return new PluginAudioProcessorEditor (p); });
    EXPECT_TRUE (rig->processor().hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (rig->processor().createEditor());
    EXPECT_NE (dynamic_cast<PluginAudioProcessorEditor*> (editor.get()), nullptr);
    // The editor holds a reference to the processor and is destroyed while that still exists. The
    // factory is then cleared, so that later tests do not find it set.
    editor.reset();
    FaltrumAudioProcessor::setEditorFactory (nullptr);
    EXPECT_FALSE (rig->processor().hasEditor());
}

TEST (FaltrumEditor, OpenGlIsAttachedForTheEditorsLifeUnlessSwitchedOff)
{
    // The system's OpenGL driver leaves allocations in a library it unloads, which the leak checker
    // reports at this process's exit and cannot attribute; the sanitizer run leaves this case out.
    if (const char* options = std::getenv ("ASAN_OPTIONS");
        options != nullptr && std::string (options).find ("detect_leaks=1") != std::string::npos)
        GTEST_SKIP() << "OpenGL is not leak-clean under the leak checker";
    auto rig = rigWith (false);
    // Overrides the "1" set when the program started. The variable has to change before the editor
    // is constructed, since usesOpenGL() is checked right after that.
    setenv (OpenGLRendererParent::noOpenGlVariable, "0", 1);
    {
        PluginAudioProcessorEditor editor (rig->processor());
        EXPECT_TRUE (editor.usesOpenGL());
        // Gives the editor a real window of its own, without which isShowing() would never become
        // true.
        editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor.setVisible (true);
        settle (*rig);
        EXPECT_TRUE (waitUntil ([&] { return editor.isShowing(); }));
    }
    // Puts the software renderer back for the tests that follow. The editor opened next shows that
    // the switch is read again for a new editor and not just once per program.
    setenv (OpenGLRendererParent::noOpenGlVariable, "1", 1);
    PluginAudioProcessorEditor software (rig->processor());
    EXPECT_FALSE (software.usesOpenGL());
}
