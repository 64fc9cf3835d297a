// The editor window and its main content: sizes under zoom, the stored zoom, header and footer
// rectangles, sections, the settings grid, snapshots, the look-and-feel of several editors, the
// update timer and publisher, pictures, and random instruments at every zoom.
#include "EditorTestSupport.h"

#include "ardelon_storage/ArdelonParameterIds.h"
#include "gui_ardelon/ArdelonSettingsPages.h"
#include "gui_ardelon/HighResSliders.h"
#include "gui_ardelon/MainContentComponent.h"
#include "gui_ardelon/PluginAudioProcessorEditor.h"
#include "gui_ardelon/PresetEditor.h"
#include "gui_ardelon/SettingsComponent.h"
#include "gui_machine/CustomTabButton.h"
#include "gui_shared/AudioCaptureControlPanelButton.h"
#include "gui_shared/FooterBar.h"
#include "gui_shared/TandemlinkWelcomeScreen.h"
#include "gui_shared/YetAnotherDeviceSelector.h"

#include "gui_harness/RenderHarness.h"

#include <cstdlib>

using namespace Ardelon;
using editortest::makeRig;
using editortest::RigSetup;
using editortest::settle;
using R = juce::Rectangle<int>;

namespace
{
// Runs while the program's static objects are set up, before main, so the variable is in the
// environment before a test builds an editor. Only the side effect counts, hence maybe_unused; the
// last argument makes setenv replace a value already there.
[[maybe_unused]] const bool softwareRendering = [] { return setenv ("TL_NO_OPENGL", "1", 1) == 0; }();

RigSetup withScale (int stored)
{
    RigSetup s;
    // The stored value is captured by copy because the function outlives this call: it runs later,
    // when the rig's state is prepared.
    s.prepareState = [stored] (ArdelonPluginState& state) { state.setInt (StateIds::UIScale, stored); };
    return s;
}

void expectMatchesGolden (const juce::Image& image, const juce::String& name)
{
    const auto result = RenderHarness::compareWithGolden (image, juce::File (TL_GUI_GOLDEN_DIR).getChildFile (name + ".png"),
                                                          juce::File (TL_GUI_OUTPUT_DIR).getChildFile (name + "-diff.png"));
    EXPECT_TRUE (result.matches) << name << ": " << result.message;
}
} // namespace

TEST (ArdelonEditor, SizesUnderZoom)
{
    // The base size of 1200 x 743 times the zoom, with fractions rounded up so that no part of the
    // content is cut off: 743 x 0.8 = 594.4 gives 595, 743 x 1.4 = 1040.2 gives 1041.
    const std::pair<int, R> sizes[] = {
        { 80, R (0, 0, 960, 595) }, { 100, R (0, 0, 1200, 743) }, { 120, R (0, 0, 1440, 892) }, { 140, R (0, 0, 1680, 1041) }
    };
    for (const auto& [scale, size] : sizes)
        EXPECT_EQ (PluginAudioProcessorEditor::sizeFor (scale), size) << scale;

    auto rig = makeRig();
    auto& state = rig->processor().getPluginState();
    {
        // The inner block destroys this editor before a second one opens on the same processor, so
        // the zoom the second one shows must come from the processor's state.
        PluginAudioProcessorEditor editor (rig->processor());
        settle (*rig);
        EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 1200, 743));
        EXPECT_FALSE (editor.isResizable());
        ASSERT_NE (editor.getConstrainer(), nullptr);
        EXPECT_DOUBLE_EQ (editor.getConstrainer()->getFixedAspectRatio(), 1200.0 / 743.0);
        auto& content = editor.getMainContent();
        EXPECT_EQ (content.zoomBox.getSelectedId(), 100);
        EXPECT_EQ (content.zoomBox.getText(), "100%");
        EXPECT_EQ (content.getBounds(), R (-1, 0, 1209, 743));
        // The fallback of 0 cannot be mistaken for a stored 100: the editor has put its default
        // into the state.
        EXPECT_EQ (state.getInt (StateIds::UIScale, 0), 100) << "written back";

        // 140 %: stored, the window and the content scaled.
        content.zoomBox.setSelectedId (140, juce::sendNotificationSync);
        settle (*rig);
        EXPECT_EQ (state.getInt (StateIds::UIScale, 0), 140);
        EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 1680, 1041));
        EXPECT_FLOAT_EQ (content.getTransform().mat00, 1.4f);
        EXPECT_FLOAT_EQ (content.getTransform().mat11, 1.4f);
        // getBounds leaves out the transform, so the content keeps its unscaled bounds while the
        // transform does the scaling.
        EXPECT_EQ (content.getBounds(), R (-1, 0, 1209, 743));

        // 80 %: the box's size at once, the containing one after the state's message.
        content.zoomBox.setSelectedId (80, juce::sendNotificationSync);
        // 743 x 0.8 = 594.4: the first resize arrives at 594, the later one at 595, as sizeFor
        // rounds up. The first value can be seen only until settle delivers the message, so the
        // order of these lines matters.
        EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 960, 594));
        settle (*rig);
        EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 960, 595));

        content.zoomBox.setSelectedId (120, juce::sendNotificationSync);
        settle (*rig);
        EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 1440, 892));
        // Ends on a zoom other than the default, so the reopened editor cannot show it by chance.
        content.zoomBox.setSelectedId (140, juce::sendNotificationSync);
        settle (*rig);
    }
    // Reopened, the editor keeps the zoom.
    PluginAudioProcessorEditor again (rig->processor());
    settle (*rig);
    EXPECT_EQ (again.getLocalBounds(), R (0, 0, 1680, 1041));
    EXPECT_EQ (again.getMainContent().zoomBox.getSelectedId(), 140);
}

TEST (ArdelonEditor, StoredZoomOutsideTheStepsIsMendedAndWrittenBack)
{
    struct Case
    {
        int stored, shown;
    };
    // 150 and 10 lie outside the range and go to its nearest end. 90 is midway between 80 and 100
    // and goes up. 120 is a step already and must stay.
    for (const auto& c : { Case { 150, 140 }, Case { 90, 100 }, Case { 10, 80 }, Case { 120, 120 } })
    {
        // A fresh rig for each case: the value has to be in the state before the editor reads it.
        auto rig = makeRig (withScale (c.stored));
        PluginAudioProcessorEditor editor (rig->processor());
        settle (*rig);
        EXPECT_EQ (editor.getMainContent().zoomBox.getSelectedId(), c.shown) << c.stored;
        EXPECT_EQ (rig->processor().getPluginState().getInt (StateIds::UIScale, 0), c.shown) << c.stored;
        EXPECT_EQ (editor.getLocalBounds(), PluginAudioProcessorEditor::sizeFor (c.shown)) << c.stored;
    }
}

TEST (ArdelonMainContent, HeaderFooterAndViewportRectangles)
{
    for (bool standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        RigSetup setup;
        setup.standalone = standalone;
        auto rig = makeRig (setup);
        MainContentComponent content (rig->processor());
        content.setBounds (-1, 0, 1209, 743);
        EXPECT_EQ (content.footer->getBounds(), R (0, 703, 1209, 40));
        EXPECT_EQ (content.zoomBox.getBounds(), R (224, 8, 60, 16));
        EXPECT_EQ (content.logo->getBounds(), R (0, 0, 230, 32));
        // Both start as true so that the false results must come from the call. The logo reaches x
        // = 230 and the zoom box starts at 224, so a logo that took clicks could cover the box's
        // left edge.
        bool self = true, children = true;
        content.logo->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
        // The viewport starts below the 32-pixel header, and 32 + 671 = 703 is the footer's top.
        // The tab area, 662 high, fits into 671, so no vertical scroll bar appears.
        EXPECT_EQ (content.viewport.getBounds(), R (-1, 32, 1211, 671));
        EXPECT_EQ (content.viewport.getViewedComponent(), &content.tabArea);
        EXPECT_EQ (content.tabArea.getBounds(), R (0, 0, 1200, 662));
        EXPECT_FALSE (content.viewport.isVerticalScrollBarShown());
        EXPECT_EQ (content.tabBar.getBounds(), R (1039, 0, 170, 32));
        // 298 + 344 = 642, which is where the standalone program's capture button begins.
        EXPECT_EQ (content.deviceSelector->getBounds(), R (298, 8, 344, 16));
        EXPECT_EQ (content.deviceSelector->findColour (0x2002030), juce::Colour (0xff2b2b2b));
        EXPECT_EQ (content.audioCaptureButton != nullptr, standalone);
        if (content.audioCaptureButton != nullptr)
        {
            EXPECT_EQ (content.audioCaptureButton->getBounds(), R (642, -3, 48, 40));
        }

        ASSERT_EQ (content.tabBar.getNumButtons(), 2);
        const char* titles[] = { "Preset Editor", "Settings" };
        for (int i = 0; i < 2; ++i)
        {
            auto* b = dynamic_cast<CustomSectionTabButton*> (content.tabBar.getButton (i));
            ASSERT_NE (b, nullptr);
            EXPECT_EQ (b->getButtonText(), titles[i]);
            EXPECT_EQ (b->getRadioGroupId(), 3);
            EXPECT_EQ (b->getComponentID(), "SectionBtn");
            EXPECT_EQ (b->getConnectedEdgeFlags(), 8);
            EXPECT_TRUE (b->getClickingTogglesState());
        }
        EXPECT_EQ (content.getPresetEditor().getComponentID(), "PresetEditor");
        EXPECT_EQ (content.getSettings().getComponentID(), "Settings");

        // The bar and the shown section agree.
        EXPECT_TRUE (content.getPresetEditor().isVisible());
        EXPECT_FALSE (content.getSettings().isVisible());
        // The repeated 1 presses the button that is already on, which must not hide its section or
        // switch the bar off.
        for (int section : { 1, 1, 0, 1 })
        {
            // triggerClick only posts a message, so the click takes effect when the next line
            // delivers it.
            content.tabBar.getButton (section)->triggerClick();
            EXPECT_TRUE (tltest::deliverPostedMessages());
            EXPECT_EQ (content.tabBar.selectedIndex, section);
            EXPECT_EQ (content.getSettings().isVisible(), section == 1);
            EXPECT_EQ (content.getPresetEditor().isVisible(), section == 0);
        }
        // The options page types the tempo only in the standalone program.
        auto* options = dynamic_cast<ArdelonOptionsPanel*> (content.getSettings().getSection (SettingsComponent::options).getContent());
        ASSERT_NE (options, nullptr);
        EXPECT_EQ (options->standalone, standalone);
    }
}

TEST (ArdelonMainContent, WelcomeScreenOnlyInThePlugIn)
{
    for (bool standalone : { false, true })
    {
        RigSetup setup;
        setup.standalone = standalone;
        auto rig = makeRig (setup);
        // makeRig turned the welcome off, so it is turned on again before the content is built.
        // isShowingWelcome starts as true so that the standalone branch below proves that it gets
        // cleared.
        rig->preferences->showWelcome = true;
        rig->preferences->isShowingWelcome = true;
        MainContentComponent content (rig->processor());
        content.setBounds (0, 0, 1209, 743);
        EXPECT_EQ (content.welcomeScreen != nullptr, !standalone);
        if (content.welcomeScreen != nullptr)
        {
            EXPECT_EQ (content.welcomeScreen->getBounds(), R (0, 0, 1209, 743));
        }
        else
        {
            EXPECT_FALSE (rig->preferences->isShowingWelcome.load());
        }
    }
}

TEST (ArdelonSettingsComponent, FourColumnsOfSections)
{
    auto rig = makeRig();
    SettingsComponent settings (rig->processor());
    settings.setBounds (0, 0, 1200, 662);
    struct Case
    {
        SettingsComponent::Section section;
        const char* title;
        R bounds;
    };
    // Columns start 300 apart and sections are 292 wide, except the last, whose 290 end at 1195, 5
    // short of the right edge. Rows leave a gap of 8 (4 + 112 + 8 = 124), and each column ends at
    // 658, 4 above the bottom at 662.
    const Case cases[] = {
        { SettingsComponent::info, "INFO", R (5, 4, 292, 112) },
        { SettingsComponent::options, "OPTIONS", R (5, 124, 292, 232) },
        { SettingsComponent::midiSync, "MIDI SYNC", R (5, 364, 292, 294) },
        { SettingsComponent::midiChannels, "MIDI CHANNELS", R (305, 4, 292, 112) },
        { SettingsComponent::midiPortConfig, "MIDI PORT CONFIG", R (305, 124, 292, 534) },
        { SettingsComponent::controlInA, "CONTROL IN - PORT A", R (605, 4, 292, 654) },
        { SettingsComponent::controlInB, "CONTROL IN - PORT B", R (905, 4, 290, 654) },
    };
    for (const auto& c : cases)
    {
        auto& section = settings.getSection (c.section);
        EXPECT_EQ (section.getName(), c.title);
        EXPECT_EQ (section.getBounds(), c.bounds) << c.title;
        EXPECT_TRUE (section.isVisible());
        // Each page is reached through its HasHue base, whatever its class; a page without one
        // yields null and stops the test.
        auto* page = dynamic_cast<HasHue*> (section.getContent());
        ASSERT_NE (page, nullptr) << c.title;
        EXPECT_EQ (page->hue, 4) << c.title;
    }
    EXPECT_NE (dynamic_cast<ArdelonControlInputConfigPanel*> (settings.getSection (SettingsComponent::controlInB).getContent()), nullptr);
}

TEST (ArdelonEditor, SnapshotKeyWritesNumberedPngsAndOtherKeysTravelOn)
{
    auto rig = makeRig();
    PluginAudioProcessorEditor editor (rig->processor());
    settle (*rig);
    // Pictures go into the rig's own home, so the test leaves the user's documents alone and
    // starts from a folder that does not exist.
    editor.snapshotFolder = rig->home.getChildFile ("Documents");
    const int ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier, alt = juce::ModifierKeys::altModifier;
    // The snapshot needs ctrl and shift and nothing more; with one of them missing or alt added
    // the result must be false, which lets JUCE offer the key to the parent components.
    for (int mods : { ctrl, shift, ctrl | shift | alt, 0 })
        EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::endKey, juce::ModifierKeys (mods), 0))) << mods;
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::homeKey, juce::ModifierKeys (ctrl | shift), 0)));
    // None of the refused keys may have created the folder; the first accepted one does.
    EXPECT_FALSE (editor.snapshotFolder.exists());

    const juce::KeyPress snap (juce::KeyPress::endKey, juce::ModifierKeys (ctrl | shift), 0);
    EXPECT_TRUE (editor.keyPressed (snap));
    EXPECT_TRUE (editor.keyPressed (snap));
    const auto first = editor.snapshotFolder.getChildFile ("Ardelon Tandemlink Plugin.png");
    const auto second = editor.snapshotFolder.getChildFile ("Ardelon Tandemlink Plugin (2).png");
    ASSERT_TRUE (first.existsAsFile());
    ASSERT_TRUE (second.existsAsFile());
    const auto image = RenderHarness::readPng (first);
    EXPECT_EQ (image.getWidth(), 7680);
    EXPECT_EQ (image.getHeight(), 4756); // 743 * 6.4 = 4755.2, rounded up
}

TEST (ArdelonEditor, TwoEditorsKeepTheHouseLookWhenOneCloses)
{
    auto* before = &juce::LookAndFeel::getDefaultLookAndFeel();
    auto rig1 = makeRig();
    auto rig2 = makeRig();
    auto first = std::make_unique<PluginAudioProcessorEditor> (rig1->processor());
    auto second = std::make_unique<PluginAudioProcessorEditor> (rig2->processor());
    // The editors close in the order they opened. If each simply restored the default it had
    // found, this would put the earlier one back while the second editor is still open.
    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second->getHouseLookAndFeel());
    // The remaining editor's pop-ups (they take the default) keep the house look.
    juce::PopupMenu menu;
    menu.addItem (1, "one");
    EXPECT_NE (dynamic_cast<LookAndFeelZandorix*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    second.reset();
    // The last editor to close puts back the default that was there before the first opened.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), before);
}

TEST (ArdelonEditor, RunsTheUpdateTimerAndPublisherWhileOpen)
{
    auto rig = makeRig();
    auto& processor = rig->processor();
    {
        PluginAudioProcessorEditor editor (processor);
        EXPECT_TRUE (processor.getMachineDataUpdateTimer().isTimerRunning());
        EXPECT_EQ (processor.getMachineDataUpdateTimer().getTimerInterval(), 33);
        EXPECT_TRUE (processor.getSamplePublisher().isRunning());
        // The real timer shows the instrument's values without a hand tick.
        rig->model().getSettings().setValueFromMachine (Settings_Preset, 9, false);
        auto& strip = editor.getMainContent().getPresetEditor().getPresetNamePanel();
        // Slots count from 0 in the model and from 1 on screen, so 9 shows as 10. The condition
        // calls no rig tick: the editor's running timer has to bring the value across.
        EXPECT_TRUE (tltest::waitUntil ([&] { return strip.presetList.getText().startsWith ("10. "); }, 3000))
            << strip.presetList.getText();
    }
    // The editor's destructor, at the end of the block, must stop both, or they would go on
    // working for a closed window.
    EXPECT_FALSE (processor.getMachineDataUpdateTimer().isTimerRunning());
    EXPECT_FALSE (processor.getSamplePublisher().isRunning());
}

TEST (ArdelonEditor, GoldenImages)
{
    RigSetup setup;
    // Slot 3 holds CRUNCH while the current preset is called WARM TAPE, so the pictures show which
    // of the two names the strip takes.
    setup.slotNames[3] = "CRUNCH";
    setup.currentName = "WARM TAPE";
    setup.currentSlot = 3;
    auto rig = makeRig (setup);
    PluginAudioProcessorEditor editor (rig->processor());
    // The values that came are highlighted, fading on the pages' timers: each picture is of them faded.
    // The meter fader draws no highlight, and its own is never faded.
    const auto paintsNoHighlight = [] (juce::Component& c)
    { return dynamic_cast<VerticalHighResMeterSlider::MeterSlider*> (&c) != nullptr; };
    // Posted changes are delivered first, because they may light further highlights; then it waits
    // up to ten seconds until no control but the excepted meter is highlighted. It must run again
    // after a tab switch, before the next picture.
    const auto still = [&]
    {
        settle (*rig);
        EXPECT_TRUE (tltest::waitUntil ([&] { return RenderHarness::highlightedControls (editor, paintsNoHighlight) == 0; }, 10000));
    };
    still();
    expectMatchesGolden (RenderHarness::snapshot (editor, 1200, 743), "ArdelonEditor");
    auto& content = editor.getMainContent();
    content.tabBar.getButton (1)->triggerClick();
    still();
    expectMatchesGolden (RenderHarness::snapshot (editor, 1200, 743), "ArdelonEditorSettings");
    content.tabBar.getButton (0)->triggerClick();
    still();
    expectMatchesGolden (RenderHarness::snapshot (content.getPresetEditor().getPresetNamePanel(), 1190, 30, 2.0f), "ArdelonPresetStrip");
}

TEST (ArdelonEditor, RandomInstrumentsRenderAtEveryZoomAsPlugInAndStandalone)
{
    // Two seeds in two program forms make four rigs, each drawn at four zooms and in two sections.
    for (std::uint32_t seed : { 3u, 17u })
        for (bool standalone : { false, true })
        {
            SCOPED_TRACE (juce::String (seed) + (standalone ? " standalone" : " plug-in"));
            RigSetup setup;
            setup.seed = seed;
            setup.standalone = standalone;
            auto rig = makeRig (setup);
            PluginAudioProcessorEditor editor (rig->processor());
            settle (*rig);
            auto& content = editor.getMainContent();
            // The preset strip shows the random instrument's preset name (as the model took it from the
            // instrument) and its current slot.
            juce::String given;
            ASSERT_TRUE (rig->model().getSound().getStringValue (Preset_Name, given));
            // The same sum as in makeRig: seed 3 gives slot 3, shown as 4, and seed 17 gives slot
            // 17, shown as 18.
            const int slot = (int) (seed % 128);
            auto& strip = content.getPresetEditor().getPresetNamePanel();
            const auto expectStripShowsTheInstrument = [&] (const juce::String& where)
            {
                EXPECT_EQ (strip.nameEditor.getText(), given.substring (0, PresetNamePanel::maxNameLength)) << where;
                EXPECT_TRUE (strip.presetList.getText().startsWith (juce::String (slot + 1) + ". "))
                    << where << ": " << strip.presetList.getText();
            };
            expectStripShowsTheInstrument ("at first");
            for (int zoom : { 80, 100, 120, 140 })
            {
                content.zoomBox.setSelectedId (zoom, juce::sendNotificationSync);
                settle (*rig);
                EXPECT_EQ (editor.getLocalBounds(), PluginAudioProcessorEditor::sizeFor (zoom));
                // Settings first, then the preset editor, so each round ends with the strip's
                // section in front.
                for (int section : { 1, 0 })
                {
                    content.tabBar.getButton (section)->triggerClick();
                    EXPECT_TRUE (tltest::deliverPostedMessages());
                    // Drawing must not crash.
                    (void) editor.createComponentSnapshot (editor.getLocalBounds());
                }
                expectStripShowsTheInstrument (juce::String (zoom) + "%");
            }
            // The second modulator tab has not been drawn so far, as the loop leaves the first one
            // selected.
            content.getPresetEditor().modulators.getTabButtons().getButton (1)->triggerClick();
            EXPECT_TRUE (tltest::deliverPostedMessages());
            editor.createComponentSnapshot (editor.getLocalBounds());
        }
}
