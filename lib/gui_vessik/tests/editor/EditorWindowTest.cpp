// The synthesizers' editor window and its main content: sizes under zoom and keyboard, header
// layout per wrapper, sections and the keyboard's channel, keys, the welcome screen and the
// preferences, the timer and publisher while open, several editors' look, and rendering.
#include "VessikTestEnvironment.h"

#include "gui_machine/FontButton.h"
#include "gui_shared/AudioCaptureControlPanelButton.h"
#include "gui_shared/FooterBar.h"
#include "gui_shared/HeaderSyncSettings.h"
#include "gui_shared/PluginRoutingComponent.h"
#include "gui_shared/TandemlinkWelcomeScreen.h"
#include "gui_shared/TotalRecallComponent.h"
#include "gui_shared/YetAnotherDeviceSelector.h"
#include "gui_shared/ZandorixMidiKeyboardComponent.h"
#include "gui_vessik/KitSoundEditor.h"
#include "gui_vessik/KitTab.h"
#include "gui_vessik/MainContentComponent.h"
#include "gui_vessik/PluginAudioProcessorEditor.h"
#include "gui_vessik/SoundBrowser.h"
#include "support/VessikRandomValues.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace tltest
{
using namespace Vessik;
using R = juce::Rectangle<int>;

namespace
{
/** The software renderer unless a test turns OpenGL on. */
[[maybe_unused]] const bool softwareRendering = [] { return setenv (OpenGLRendererParent::noOpenGlVariable, "1", 1) == 0; }();

// Starts a rig for the wanted wrapper and model and returns it once it has read the instrument.
// Stored settings can be prepared through prepareState. The welcome screen is switched off here,
// before a test builds its editor, because the content is created with or without it according to
// that preference.
std::unique_ptr<VessikEditorRig> rigWith (bool standalone = false, bool keyboardModel = false,
                                          std::function<void (SynthPluginState&)> prepareState = {})
{
    VessikEditorRigOptions options;
    options.wrapper = standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST;
    options.keyboardBuild = keyboardModel;
    options.prepareState = std::move (prepareState);
    auto rig = std::make_unique<VessikEditorRig> (options);
    EXPECT_TRUE (rig->waitUntilRead());
    rig->preferences->showWelcome = false;
    return rig;
}

// The order matters: the first delivery runs what the test's action posted, the polls pass on what
// that changed, and the last delivery runs what the polls posted in turn.
void settle (VessikEditorRig& rig)
{
    EXPECT_TRUE (tltest::deliverPostedMessages());
    rig.tick (2);
    EXPECT_TRUE (tltest::deliverPostedMessages());
}

SynthPluginState& settingsOf (VessikEditorRig& rig) { return rig.processor().getPluginState(); }

// Delivers the posted messages after the change, so that the selected track and the keyboard's
// channel have caught up on return. Tab 0 is the Kit tab, and tabs 1 to 4 carry the track of the
// same number.
void selectTrackTab (MainContentComponent& content, int tab)
{
    content.getKitSoundEditor().getTabs().getTabbedButtonBar().setCurrentTabIndex (tab);
    EXPECT_TRUE (deliverPostedMessages());
}

// triggerClick posts the click, so the section changes when the messages are delivered. Section 0
// is the Kit Editor and 1 the Sound Browser.
void chooseSection (MainContentComponent& content, int section)
{
    content.sectionBar.getButton (section)->triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
}
} // namespace

TEST (SynthEditorWindow, SizesSettleForEveryZoomWithAndWithoutTheKeyboard)
{
    struct Case
    {
        int scale, w, h, hk;
    };
    // The width is 12 pixels for each percent. The heights come from 728, or 788 with the
    // keyboard, and are rounded up: 80 % gives 582.4 and so 583, and with the keyboard 630.4 and
    // so 631.
    const Case cases[] = { { 80, 960, 583, 631 }, { 100, 1200, 728, 788 }, { 120, 1440, 874, 946 }, { 140, 1680, 1020, 1104 } };
    auto rig = rigWith();
    PluginAudioProcessorEditor editor (rig->processor());
    settle (*rig);
    EXPECT_FALSE (editor.isResizable());
    EXPECT_FALSE (editor.usesOpenGL());
    ASSERT_NE (editor.getConstrainer(), nullptr);
    EXPECT_EQ ((float) editor.getConstrainer()->getFixedAspectRatio(), 1.6483517f);
    auto& content = editor.getMainContent();
    for (const auto& c : cases)
        for (bool keyboard : { false, true })
        {
            SCOPED_TRACE (juce::String (c.scale) + (keyboard ? "% with keyboard" : "%"));
            const int h = keyboard ? c.hk : c.h;
            EXPECT_EQ (PluginAudioProcessorEditor::sizeFor (c.scale, keyboard), R (0, 0, c.w, h));
            settingsOf (*rig).setBool (StateIds::OpenedKeyboard, keyboard);
            content.zoomBox.setSelectedId (c.scale, juce::sendNotificationSync);
            settle (*rig);
            EXPECT_EQ (editor.getLocalBounds(), R (0, 0, c.w, h));
            EXPECT_EQ (settingsOf (*rig).getInt (StateIds::UIScale, 0), c.scale);
            // The content keeps its 100 % size at each zoom, and its transform does the scaling:
            // 960 / 1200 = 0.8 at 80 %. That is why the rectangles below are the same for all four
            // scales.
            EXPECT_EQ (content.getBounds(), R (-1, 0, 1209, keyboard ? 788 : 728));
            EXPECT_FLOAT_EQ (content.getTransform().mat00, (float) c.w / 1200.0f);
            EXPECT_EQ (content.viewport.getBounds(), R (-1, 36, 1210, 652));
            EXPECT_EQ (content.footer->getBounds(), R (0, content.getHeight() - 40, 1209, 40));
            // The keyboard takes the 60 pixels by which the content grows, between the viewport
            // and the footer: 788 - 100 = 688 is also where the viewport ends. The viewport
            // therefore keeps its height of 652.
            EXPECT_EQ (content.keyboard->getBounds(), keyboard ? R (0, content.getHeight() - 100, 1209, 60) : R());
            EXPECT_EQ (content.keyboard->isVisible(), keyboard);
            EXPECT_EQ (content.keyboardToggle->getToggleState(), keyboard);
            EXPECT_FALSE (content.viewport.isVerticalScrollBarShown());
            EXPECT_FALSE (content.viewport.getHorizontalScrollBar().isVisible());
            // The constrainer's ratio has to follow the keyboard, or it would hold the window to
            // the wrong height. The expected value is worked out in float and then widened, which
            // the exact comparison relies on.
            EXPECT_DOUBLE_EQ (editor.getConstrainer()->getFixedAspectRatio(), (double) (1200.0f / (keyboard ? 788.0f : 728.0f)));
        }

    // 80 % chosen with the keyboard shown: the nearest size at once, then taken up.
    content.zoomBox.setSelectedId (100, juce::sendNotificationSync);
    // The loop left the editor at 140 % with the keyboard shown, so this returns it to 1200 by 788
    // as a known start.
    settle (*rig);
    ASSERT_EQ (editor.getLocalBounds(), R (0, 0, 1200, 788));
    content.zoomBox.setSelectedId (80, juce::sendNotificationSync);
    EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 960, 630));
    settle (*rig);
    EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 960, 631));

    // The keyboard toggle writes the setting; the setting resizes the editor.
    content.keyboardToggle->triggerClick();
    settle (*rig);
    // The fallback passed here is true, so false can only come from the stored setting.
    EXPECT_FALSE (settingsOf (*rig).getBool (StateIds::OpenedKeyboard, true));
    EXPECT_EQ (editor.getLocalBounds(), R (0, 0, 960, 583));
    EXPECT_EQ (content.keyboardToggle->getTooltip(), "Show/hide keyboard");
}

// A stored zoom below 80 or above 140 is brought to that end: 10 gives 80 and 150 gives 140.
// Between them, a value that is not on offer falls back to 100 and not to its neighbour, which is
// why 139 gives 100. The result replaces the stored value.
TEST (SynthEditorWindow, AStoredZoomIsNormalisedAndWrittenBack)
{
    struct Case
    {
        int stored, selected;
    };
    for (const auto& c : { Case { 90, 100 }, Case { 150, 140 }, Case { 10, 80 }, Case { 120, 120 }, Case { 139, 100 } })
    {
        auto rig = rigWith (false, false, [&] (SynthPluginState& s) { s.setInt (StateIds::UIScale, c.stored); });
        PluginAudioProcessorEditor editor (rig->processor());
        settle (*rig);
        EXPECT_EQ (editor.getMainContent().zoomBox.getSelectedId(), c.selected) << c.stored;
        EXPECT_EQ (editor.getMainContent().zoomBox.getText(), juce::String (c.selected) + "%") << c.stored;
        EXPECT_EQ (settingsOf (*rig).getInt (StateIds::UIScale, 0), c.selected) << c.stored;
        EXPECT_EQ (editor.getLocalBounds(), PluginAudioProcessorEditor::sizeFor (c.selected, false)) << c.stored;
    }
}

// Two things move the header. The total recall button needs both the plug-in wrapper and its
// feature, and leaves an empty rectangle otherwise. The standalone shows the capture button and
// has its sync settings 54 pixels further left, 743 - 689. The keyboard model changes none of
// these positions.
TEST (SynthMainContent, HeaderRectanglesPerWrapperAndFeature)
{
    struct Case
    {
        const char* name;
        bool standalone, totalRecallFeature;
        R totalRecall, capture, sync;
    };
    const Case cases[] = {
        { "plug-in", false, true, R (514, 8, 60, 16), R(), R (743, 0, 160, 32) },
        { "plug-in without Zazoz Uzaver", false, false, R(), R(), R (743, 0, 160, 32) },
        { "standalone", true, true, R(), R (878, 4, 32, 28), R (689, 0, 160, 32) },
        { "standalone without Zazoz Uzaver", true, false, R(), R (878, 4, 32, 28), R (689, 0, 160, 32) },
    };
    for (const auto& c : cases)
        for (bool keyboardModel : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (keyboardModel ? ", keyboard model" : ", four-track model"));
            auto rig = rigWith (c.standalone, keyboardModel);
            rig->preferences->totalRecall = c.totalRecallFeature;
            MainContentComponent content (rig->processor());
            // There is no editor in this test, so the content is given by hand the bounds the
            // editor gives it with the keyboard closed.
            content.setBounds (-1, 0, 1209, 728);
            EXPECT_EQ (content.logo->getBounds(), R (0, 0, 214, 32));
            bool clicks = true, childClicks = true;
            content.logo->getInterceptsMouseClicks (clicks, childClicks);
            EXPECT_FALSE (clicks || childClicks);
            EXPECT_EQ (content.zoomBox.getBounds(), R (214, 8, 60, 16));
            EXPECT_EQ (content.deviceSelector->getBounds(), R (279, 8, 234, 16));
            EXPECT_EQ (content.totalRecallButton->getBounds(), c.totalRecall);
            EXPECT_EQ (content.sectionBar.getBounds(), R (1023, 0, 186, 32));
            EXPECT_EQ (content.routingButton->getBounds(), R (961, 2, 28, 28));
            EXPECT_EQ (content.keyboardToggle->getBounds(), R (919, 8, 40, 24));
            EXPECT_EQ (content.audioCaptureButton->getBounds(), c.capture);
            EXPECT_EQ (content.audioCaptureButton->isVisible(), c.standalone);
            EXPECT_EQ (content.syncSettings->getBounds(), c.sync);
            EXPECT_EQ (content.footer->getBounds(), R (0, 688, 1209, 40));
            EXPECT_EQ (content.viewport.getBounds(), R (-1, 36, 1210, 652));
            // The keyboard is closed by default and gets an empty rectangle. The label for the
            // disconnected state is laid out although it is hidden, from y 32 down to the footer
            // at 688.
            EXPECT_EQ (content.keyboard->getBounds(), R());
            EXPECT_EQ (content.trigSelector.getBounds(), R());
            EXPECT_FALSE (content.disconnectedLabel.isVisible());
            EXPECT_EQ (content.disconnectedLabel.getBounds(), R (0, 32, 1200, 656));
            EXPECT_EQ (content.welcomeScreen, nullptr);
        }
}

TEST (SynthMainContent, ModelsDifferInNameLogoAndColour)
{
    struct Case
    {
        bool keyboardModel;
        const char* name;
        juce::uint32 colour;
    };
    for (const auto& c : { Case { false, "Vessik", 0xff50754c }, Case { true, "Ombrel", 0xff50766e } })
    {
        auto rig = rigWith (false, c.keyboardModel);
        MainContentComponent content (rig->processor());
        EXPECT_STREQ (content.getModelLook().name, c.name);
        EXPECT_EQ (content.getModelLook().colour, c.colour);
        auto xml = juce::parseXML (juce::String (content.getModelLook().logoSvg));
        ASSERT_NE (xml, nullptr) << c.name;
        EXPECT_NE (juce::Drawable::createFromSVG (*xml), nullptr) << c.name;
        // For 0xff50754c the hex text is "ff50754c", and dropping its first two digits, the alpha,
        // leaves "50754c". The logo has to contain that text, so a change of the model colour
        // needs the same change in the SVG.
        EXPECT_TRUE (
            juce::String (content.getModelLook().logoSvg).containsIgnoreCase (juce::String::toHexString ((int) c.colour).substring (2)))
            << "the logo is filled in the model colour";
    }
}

TEST (SynthMainContent, HeaderColoursAndSectionButtons)
{
    auto rig = rigWith (true);
    MainContentComponent content (rig->processor());
    struct Case
    {
        juce::Component* button;
        juce::uint32 text, textOn, background, backgroundOn;
    };
    const Case cases[] = {
        { content.routingButton.get(), 0x57f0f0f0, 0xfff0f0f0, 0xff2b2b2b, 0x00000000 },
        { content.keyboardToggle.get(), 0x57f0f0f0, 0xfff0f0f0, 0xff2b2b2b, 0xff2b2b2b },
    };
    for (const auto& c : cases)
    {
        // The comparison is on ARGB and so includes the alpha: the text that is off has the same
        // grey as the text that is on, at 0x57 instead of 0xff. The routing button's background is
        // fully transparent when on, so that button may not call itself opaque.
        EXPECT_EQ (c.button->findColour (FontButton::textColourId).getARGB(), c.text);
        EXPECT_EQ (c.button->findColour (FontButton::textOnColourId).getARGB(), c.textOn);
        EXPECT_EQ (c.button->findColour (FontButton::backgroundColourId).getARGB(), c.background);
        EXPECT_EQ (c.button->findColour (FontButton::backgroundOnColourId).getARGB(), c.backgroundOn);
    }
    EXPECT_FALSE (content.routingButton->isOpaque());
    EXPECT_EQ (content.audioCaptureButton->findColour (FontButton::backgroundColourId).getARGB(), 0xff2b2b2bu);
    EXPECT_EQ (content.audioCaptureButton->findColour (FontButton::backgroundOnColourId).getARGB(), 0xff2b2b2bu);
    for (auto* b : { static_cast<FontButton*> (content.keyboardToggle.get()), static_cast<FontButton*> (content.audioCaptureButton.get()) })
    {
        EXPECT_EQ (b->margin, 0);
        EXPECT_EQ (b->bottomInset, 0);
    }
    EXPECT_EQ (content.deviceSelector->findColour (0x2002030).getARGB(), 0xff2b2b2bu);
    EXPECT_EQ (content.keyboardToggle->getButtonText(), "r");

    ASSERT_EQ (content.sectionBar.getNumButtons(), 2);
    const char* titles[] = { "Kit Editor", "Sound Browser" };
    // The shared radio group makes the two buttons exclude each other: a click on one turns the
    // other off.
    for (int i = 0; i < 2; ++i)
    {
        auto* b = content.sectionBar.getButton (i);
        EXPECT_EQ (b->getButtonText(), titles[i]);
        EXPECT_EQ (b->getComponentID(), "SectionBtn");
        EXPECT_EQ (b->getRadioGroupId(), 3);
        EXPECT_TRUE (b->getClickingTogglesState());
        EXPECT_EQ (b->getConnectedEdgeFlags(), (int) juce::Button::ConnectedOnBottom);
    }
    EXPECT_EQ (content.sectionBar.selectedIndex, 0);
    EXPECT_EQ (content.getKitSoundEditor().getComponentID(), "KitSoundEditor");
    // The sections are 728 high, more than the 652 the viewport shows, and still no vertical bar
    // may appear. With 800 pixels against their 1200 the horizontal one does.
    EXPECT_EQ (content.sections.getBounds(), R (0, 0, 1200, 728));
    EXPECT_EQ (content.viewport.getViewedComponent(), &content.sections);

    // The section viewport scrolls sideways only when the content is narrower than its sections,
    // never vertically; a narrow content still lays its header out without overlap past its edges.
    EXPECT_EQ (content.viewport.getScrollBarThickness(), 12);
    content.setBounds (-1, 0, 800, 728);
    EXPECT_TRUE (content.viewport.getHorizontalScrollBar().isVisible());
    EXPECT_FALSE (content.viewport.isVerticalScrollBarShown());
    // Hidden children are skipped, because their rectangles do not matter here. The limit is one
    // pixel more than the content's width of 800.
    for (auto* c : content.getChildren())
        if (c->isVisible())
        {
            EXPECT_LE (c->getRight(), 801) << c->getName();
        }
    content.setBounds (-1, 0, 1209, 728);
    EXPECT_FALSE (content.viewport.getHorizontalScrollBar().isVisible());

    // The trig selector: eight banks of sixteen, A01 (1) .. H16 (128).
    const auto* root = content.trigSelector.getRootMenu();
    // The root menu counts the eight banks, while the box counts the trigs inside them, 8 * 16 =
    // 128. Indexes start at 0 and ids at 1, because JUCE keeps id 0 for no selection; so index 127
    // has id 128.
    EXPECT_EQ (root->getNumItems(), 8);
    EXPECT_EQ (content.trigSelector.getNumItems(), 128);
    EXPECT_EQ (content.trigSelector.getItemText (0), "A01");
    EXPECT_EQ (content.trigSelector.getItemText (127), "H16");
    EXPECT_EQ (content.trigSelector.getItemId (127), 128);
}

// Follows the selected track from the tabs to the keyboard. The Sound Browser publishes -1, and
// going back to the Kit Editor publishes the track of its current tab again. The keyboard takes a
// track from 1 to 4 as its MIDI channel and ignores anything else.
TEST (SynthMainContent, SectionsKeepTheSelectedTrackAndTheKeyboardChannel)
{
    auto rig = rigWith();
    MainContentComponent content (rig->processor());
    content.setBounds (-1, 0, 1209, 788);
    auto& state = rig->processor().getVolatileState();

    selectTrackTab (content, 3);
    EXPECT_EQ (state.getSelectedTrack(), 3);
    EXPECT_EQ (content.keyboard->getMidiChannel(), 3);
    chooseSection (content, 1);
    EXPECT_EQ (state.getSelectedTrack(), -1);
    EXPECT_TRUE (content.getSoundBrowser().isVisible());
    EXPECT_FALSE (content.getKitSoundEditor().isVisible());
    chooseSection (content, 0);
    EXPECT_EQ (state.getSelectedTrack(), 3);
    EXPECT_TRUE (content.getKitSoundEditor().isVisible());
    EXPECT_EQ (content.keyboard->getMidiChannel(), 3);
    // MIDI channels count from 1 and the bits of the mask from 0, so channel 3 is bit 2, a mask of
    // 4.
    EXPECT_EQ (content.keyboard->getMidiChannelsToDisplay(), 1 << 2);

    // The Kit tab publishes -1; FX and CV leave the track; a track outside 1..4 leaves the channel.
    struct Step
    {
        int tab, selectedAfterSections, channel;
    };
    // The order of the steps counts: a tab without a track shows the channel left by the step
    // before it. Tab 0 keeps the 3 from above, tab 5 the 2 and tab 6 the 4.
    for (const auto& s : { Step { 0, -1, 3 }, Step { 2, 2, 2 }, Step { 5, -1, 2 }, Step { 4, 4, 4 }, Step { 6, -1, 4 } })
    {
        selectTrackTab (content, s.tab);
        chooseSection (content, 1);
        chooseSection (content, 0);
        EXPECT_EQ (state.getSelectedTrack(), s.selectedAfterSections) << s.tab;
        EXPECT_EQ (content.keyboard->getMidiChannel(), s.channel) << s.tab;
    }
    // Written straight into the state, since no tab gives such tracks. The channel expected is the
    // 4 left by the last steps.
    for (int outside : { 0, 5, 17, -3 })
    {
        state.setSelectedTrack (outside);
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (content.keyboard->getMidiChannel(), 4) << outside;
        EXPECT_EQ (content.keyboard->getMidiChannelsToDisplay(), 1 << 3) << outside;
    }

    // Keys held on the old channel are released when it changes.
    auto& keys = rig->processor().getKeyboardState();
    // The note is played on channel 4, the keyboard's current one, and the mouse button stays down
    // while the track changes. The release then arrives with the keyboard already on channel 1.
    keys.noteOn (4, 60, 1.0f);
    ASSERT_TRUE (keys.isNoteOn (4, 60));
    content.keyboard->mouseDown (mouseEventAt (*content.keyboard, 1));
    state.setSelectedTrack (1);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (content.keyboard->getMidiChannel(), 1);
    content.keyboard->mouseUp (mouseEventAt (*content.keyboard, 1));
    // Channel 0 stands for all sixteen in JUCE's keyboard state.
    keys.allNotesOff (0);
}

TEST (SynthEditorWindow, ScreenshotKeyInBothModelsAndOtherKeysTravelOn)
{
    const int ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier, alt = juce::ModifierKeys::altModifier;
    for (bool keyboardModel : { false, true })
    {
        SCOPED_TRACE (keyboardModel ? "keyboard model" : "four-track model");
        auto rig = rigWith (false, keyboardModel);
        PluginAudioProcessorEditor editor (rig->processor());
        settle (*rig);
        // The documents folder of the test's own HOME, where the key writes by default.
        const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        // This has to be an assertion that ends the test, because the next line deletes the folder
        // with all it holds. Without it, a run whose HOME was not redirected would lose the user's
        // own documents.
        ASSERT_TRUE (documents.isAChildOf (rig->home)) << documents.getFullPathName();
        // The folder is removed for each model, so the numbering of the file names starts again
        // and the check that nothing was written can ask for the folder itself.
        documents.deleteRecursively();

        struct Key
        {
            int code, mods;
            bool consumed;
        };
        // Each key is one step away from the screenshot key: a modifier missing, one too many, or
        // another key. Alt+Tab is the one the editor consumes, and adding Shift to it is enough to
        // let it travel on.
        for (const auto& k :
             { Key { juce::KeyPress::endKey, ctrl, false }, Key { juce::KeyPress::endKey, shift, false },
               Key { juce::KeyPress::endKey, ctrl | shift | alt, false }, Key { juce::KeyPress::endKey, 0, false },
               Key { juce::KeyPress::homeKey, ctrl | shift, false }, Key { juce::KeyPress::tabKey, alt, true },
               Key { juce::KeyPress::tabKey, 0, false }, Key { juce::KeyPress::tabKey, alt | shift, false }, Key { 'a', 0, false } })
            EXPECT_EQ (editor.keyPressed (juce::KeyPress (k.code, juce::ModifierKeys (k.mods), 0)), k.consumed) << k.code << " " << k.mods;
        EXPECT_FALSE (documents.exists()) << "no key but Ctrl+Shift+End writes";

        const juce::KeyPress snap (juce::KeyPress::endKey, juce::ModifierKeys (ctrl | shift), 0);
        // Pressed twice on purpose: the second picture must not replace the first and gets " (2)"
        // in its name. Both models write under the same name.
        EXPECT_TRUE (editor.keyPressed (snap));
        EXPECT_TRUE (editor.keyPressed (snap));
        const auto first = documents.getChildFile ("Vessik Tandemlink Plugin.png");
        const auto second = documents.getChildFile ("Vessik Tandemlink Plugin (2).png");
        ASSERT_TRUE (first.existsAsFile());
        ASSERT_TRUE (second.existsAsFile());
        const auto image = RenderHarness::readPng (first);
        // The picture is 6.4 times the size at 100 %: 1200 * 6.4 = 7680.
        EXPECT_EQ (image.getWidth(), 7680);
        EXPECT_EQ (image.getHeight(), 4660); // 728 * 6.4 = 4659.2, taken up
    }
}

// The screen needs both a plug-in wrapper and the preference; a standalone does not create it even
// when the preference is on.
TEST (SynthMainContent, WelcomeScreenOnlyInAPlugInThatWantsIt)
{
    struct Case
    {
        bool standalone, show, created;
    };
    for (const auto& c : { Case { false, true, true }, Case { false, false, false }, Case { true, true, false } })
    {
        auto rig = rigWith (c.standalone);
        rig->preferences->showWelcome = c.show;
        // Set to true beforehand, so that the cases without a screen prove that building the
        // content clears the flag.
        rig->preferences->isShowingWelcome = true;
        MainContentComponent content (rig->processor());
        content.setBounds (-1, 0, 1209, 728);
        EXPECT_EQ (content.welcomeScreen != nullptr, c.created);
        if (c.created)
        {
            EXPECT_EQ (content.welcomeScreen->getBounds(), R (0, 0, 1209, 728));
            // JUCE draws the last child in front, so the screen covers the whole content.
            EXPECT_EQ (content.getChildComponent (content.getNumChildComponents() - 1), content.welcomeScreen.get());
            EXPECT_TRUE (rig->preferences->isShowingWelcome.load());
        }
        else
        {
            EXPECT_FALSE (rig->preferences->isShowingWelcome.load());
        }
    }
}

// Builds a content without changing the preference and expects a listener to be called all the
// same. The value is set and its messages delivered first, so a call counted later comes from the
// construction. Both values are tried, since the sections have to take over either one.
TEST (SynthMainContent, TheWheelPreferenceIsAnnouncedAtConstruction)
{
    auto rig = rigWith();
    for (bool wheel : { false, true })
    {
        rig->preferences->setSliderMouseWheel (wheel);
        EXPECT_TRUE (deliverPostedMessages());
        struct Counter : juce::Value::Listener
        {
            void valueChanged (juce::Value&) override { ++calls; }
            int calls = 0;
        } counter;
        // A second Value on the same source is enough to listen with. JUCE calls its listeners
        // through a posted message, so the messages have to be delivered before the count is read.
        juce::Value follower;
        follower.referTo (rig->preferences->getSliderMouseWheelValue());
        follower.addListener (&counter);
        MainContentComponent content (rig->processor());
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_GE (counter.calls, 1) << wheel;
        EXPECT_EQ (rig->preferences->getSliderMouseWheel(), wheel);
        EXPECT_EQ (content.getKitSoundEditor().isMouseWheelEnabled(), wheel);
        EXPECT_EQ (content.getSoundBrowser().isMouseWheelEnabled(), wheel);
        follower.removeListener (&counter);
    }
}

// Opening the editor starts the timer, at an interval of 33 ms, and the publisher; closing it has
// to stop both again.
TEST (SynthEditorWindow, RunsTheUpdateTimerAndPublisherOnlyWhileOpen)
{
    auto rig = rigWith();
    auto& processor = rig->processor();
    auto editor = std::make_unique<PluginAudioProcessorEditor> (processor);
    EXPECT_TRUE (processor.getMachineDataUpdateTimer().isTimerRunning());
    EXPECT_EQ (processor.getMachineDataUpdateTimer().getTimerInterval(), 33);
    EXPECT_TRUE (processor.getSamplePublisher().isRunning());
    // The real timer brings the instrument's values without a hand tick.
    rig->device.setActiveEditTrack (2, true);
    // The device counts its tracks from 0 and the Kit tab comes first, so track 2 brings up tab 3.
    // No tick is made by hand, so the change can only arrive through the timer.
    EXPECT_TRUE (waitUntil ([&] { return editor->getMainContent().getKitSoundEditor().getTabs().getCurrentTabIndex() == 3; }, 5000));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    editor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1500.0) << "the publisher stops within its limit";
    EXPECT_FALSE (processor.getMachineDataUpdateTimer().isTimerRunning());
    EXPECT_FALSE (processor.getSamplePublisher().isRunning());
}

// Opens two editors and closes them in both orders. The default look belongs to the newest open
// editor, goes back to the older one when the newer closes, and stays with the newer when the
// older closes. After the last one closes, the look from before the test has to be the default
// again, or JUCE would point to a destroyed object.
TEST (SynthEditorWindow, ClosingOneOfTwoEditorsKeepsTheHouseLook)
{
    auto* before = &juce::LookAndFeel::getDefaultLookAndFeel();
    auto rig1 = rigWith();
    auto rig2 = rigWith (false, true);
    auto first = std::make_unique<PluginAudioProcessorEditor> (rig1->processor());
    auto second = std::make_unique<PluginAudioProcessorEditor> (rig2->processor());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second->getHouseLookAndFeel());
    second.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->getHouseLookAndFeel())
        << "closing the newer editor hands the default to the one still open";
    second = std::make_unique<PluginAudioProcessorEditor> (rig2->processor());
    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second->getHouseLookAndFeel());
    EXPECT_NE (dynamic_cast<LookAndFeelZandorix*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    second.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), before);
}

TEST (SynthEditorWindow, OpensOnScreenWithOpenGL)
{
    // The system's OpenGL driver leaves allocations in a library it unloads, which the leak checker
    // cannot attribute; the sanitizer run leaves this case out.
    if (const char* options = std::getenv ("ASAN_OPTIONS");
        options != nullptr && std::string (options).find ("detect_leaks=1") != std::string::npos)
        GTEST_SKIP() << "OpenGL is not leak-clean under the leak checker";
    auto rig = rigWith();
    // The variable has to change before the editor is built, which is when the renderer is chosen.
    setenv (OpenGLRendererParent::noOpenGlVariable, "0", 1);
    {
        PluginAudioProcessorEditor editor (rig->processor());
        EXPECT_TRUE (editor.usesOpenGL());
        // The editor needs a native window here: isShowing stays false for a component that is not
        // on the desktop.
        editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor.setVisible (true);
        settle (*rig);
        EXPECT_TRUE (waitUntil ([&] { return editor.isShowing(); }));
    }
    // Puts the software renderer back for the tests that run after this one in the same process.
    // The checks above do not end the test when they fail, so this line is reached, and the inner
    // block has closed the editor by then.
    setenv (OpenGLRendererParent::noOpenGlVariable, "1", 1);
}

// Runs both seeds through each wrapper and model at the eight window sizes. The values are in the
// model before the editor is built, so its construction meets them too. The Sound Browser is
// painted once for each rig and its picture is dropped: what counts is that painting gets through.
TEST (SynthEditorWindow, HostileValuesRenderAsPlugInAndStandaloneInBothModels)
{
    for (std::uint32_t seed : { 3u, 17u })
        for (bool standalone : { false, true })
            for (bool keyboardModel : { false, true })
            {
                SCOPED_TRACE (juce::String (seed) + (standalone ? " standalone" : " plug-in") + (keyboardModel ? " keyboard model" : ""));
                auto rig = rigWith (standalone, keyboardModel);
                applyRandomVessikValues (rig->model(), seed);
                PluginAudioProcessorEditor editor (rig->processor());
                settle (*rig);
                auto& content = editor.getMainContent();
                for (int zoom : { 80, 100, 120, 140 })
                    for (bool keyboard : { false, true })
                    {
                        settingsOf (*rig).setBool (StateIds::OpenedKeyboard, keyboard);
                        content.zoomBox.setSelectedId (zoom, juce::sendNotificationSync);
                        settle (*rig);
                        const auto size = PluginAudioProcessorEditor::sizeFor (zoom, keyboard);
                        EXPECT_EQ (editor.getLocalBounds(), size);
                        // All the tabs are drawn at 100 % without the keyboard; the other sizes
                        // take each third one, 0, 3 and so on, which keeps the number of pictures
                        // down.
                        for (int tab = 0; tab < KitSoundEditor::numTabs; tab += (zoom == 100 && !keyboard) ? 1 : 3)
                        {
                            selectTrackTab (content, tab);
                            const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
                            EXPECT_EQ (image.getWidth(), size.getWidth());
                        }
                    }
                chooseSection (content, 1);
                editor.createComponentSnapshot (editor.getLocalBounds());
                chooseSection (content, 0);
            }
}

TEST (SynthEditorWindow, OpensWithASilentInstrumentAndShowsEveryTab)
{
    // Built directly and not with rigWith, which expects the instrument to have been read. That
    // cannot happen here, so the welcome screen has to be switched off by hand as well.
    VessikEditorRig rig;
    rig.device.setSender ([] (const std::vector<std::uint8_t>&) {}); // the instrument answers nothing
    rig.preferences->showWelcome = false;
    PluginAudioProcessorEditor editor (rig.processor());
    settle (rig);
    auto& content = editor.getMainContent();
    auto& tabs = content.getKitSoundEditor().getTabs();
    for (int tab = 0; tab < KitSoundEditor::numTabs; ++tab)
    {
        selectTrackTab (content, tab);
        ASSERT_NE (tabs.getCurrentContentComponent(), nullptr) << tab;
        EXPECT_TRUE (tabs.getCurrentContentComponent()->isVisible()) << tab;
        editor.createComponentSnapshot (editor.getLocalBounds());
    }
    auto* kitTab = dynamic_cast<KitTab*> (tabs.getTabContentComponent (0));
    ASSERT_NE (kitTab, nullptr);
    const auto menu = kitTab->kitName.buildLoadMenu(); // no kit names have come: the menu still builds
    EXPECT_EQ (menuLines (menu).size(), 8);
    for (int section : { 1, 0 })
    {
        chooseSection (content, section);
        editor.createComponentSnapshot (editor.getLocalBounds());
    }
    // Shows that the message thread is still running and not held up by waiting for the
    // instrument: a call posted from another thread has to be handled within the limit. The flag
    // is atomic and declared before the thread, as the posted call refers to it.
    std::atomic<bool> handled { false };
    std::thread poster ([&] { juce::MessageManager::callAsync ([&] { handled = true; }); });
    poster.join();
    EXPECT_TRUE (waitUntil ([&] { return handled.load(); }, 1000));
}

TEST (SynthEditorWindow, GoldenImages)
{
    // The Kit tab (the track tabs' pages come from elsewhere); the keyboard model with its keyboard.
    for (bool keyboardModel : { false, true })
    {
        auto rig =
            rigWith (false, keyboardModel, [keyboardModel] (SynthPluginState& s) { s.setBool (StateIds::OpenedKeyboard, keyboardModel); });
        PluginAudioProcessorEditor editor (rig->processor());
        settle (*rig);
        // Chosen by hand, so the picture does not depend on the track the instrument reports as
        // active.
        selectTrackTab (editor.getMainContent(), KitSoundEditor::kitTab);
        settle (*rig);
        // The values that came are highlighted, fading on the pages' timers: the picture is of them faded.
        EXPECT_TRUE (tltest::waitUntil ([&] { return RenderHarness::highlightedControls (editor) == 0; }, 10000));
        // Ends the test on a wrong height, since the picture below is taken at the editor's own
        // height and could not match its golden image.
        ASSERT_EQ (editor.getHeight(), keyboardModel ? 788 : 728);
        expectMatchesGolden (RenderHarness::snapshot (editor, 1200, editor.getHeight()), keyboardModel ? "OmbrelEditor" : "VessikEditor");
    }
}
} // namespace tltest
