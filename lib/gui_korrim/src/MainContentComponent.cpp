/*
 * Builds and lays out the main view: a header of controls, three tabbed contents in a scrolling
 * viewport, a footer, and a strip of pads and keys that can be hidden. Section changes and
 * volatile state changes both arrive in sourceUpdated; the first choose the content and selected
 * track, the second the keyboard's MIDI channel. The keyboard flag and the zoom percentage are
 * kept in the plug-in state, not in this component, and the layout reads the flag from there.
 */
#include "gui_korrim/MainContentComponent.h"

#include "gui_korrim/GlobalConfig.h"
#include "gui_korrim/KorrimKitSoundEditor.h"
#include "gui_korrim/MidiPadsComponent.h"
#include "gui_korrim/SoundBrowser.h"
#include "gui_machine/HouseFonts.h"
#include "gui_shared/AudioCaptureControlPanelButton.h"
#include "gui_shared/FooterBar.h"
#include "gui_shared/HeaderSyncSettings.h"
#include "gui_shared/PluginRoutingComponent.h"
#include "gui_shared/SectionButtons.h"
#include "gui_shared/TandemlinkWelcomeScreen.h"
#include "gui_shared/TotalRecallComponent.h"
#include "gui_shared/YetAnotherDeviceSelector.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim
{
namespace
{
// Two linked rings: the house mark in the header.
const char* const logoSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
<circle cx="24" cy="32" r="14" fill="none" stroke="#0078a8" stroke-width="6"/>
<circle cx="40" cy="32" r="14" fill="none" stroke="#f0f0f0" stroke-width="6"/>
</svg>)";

void setHeaderButtonColours (juce::Component& c)
{
    c.setColour (FontButton::backgroundColourId, juce::Colour (0xff2b2b2b));
    c.setColour (FontButton::backgroundOnColourId, juce::Colour (0xff2b2b2b));
    c.setColour (FontButton::textColourId, juce::Colour (0x57f0f0f0));
    c.setColour (FontButton::textOnColourId, juce::Colour (0xfff0f0f0));
}

} // namespace

// Holds one shared factory, returned by reference so that it can be assigned. The constructor
// reads it, so a replacement has to be set before a standalone view is built; an empty factory
// selects AudioCaptureControlPanelButton.
MainContentComponent::AudioCaptureButtonFactory& MainContentComponent::audioCaptureButtonFactory()
{
    static AudioCaptureButtonFactory factory;
    return factory;
}

std::unique_ptr<juce::Drawable> MainContentComponent::createLogoDrawable()
{
    if (auto xml = juce::parseXML (juce::String (logoSvg)))
        return juce::Drawable::createFromSVG (*xml);
    return nullptr;
}

bool MainContentComponent::isKeyboardOpen() const { return processor.getPluginState().getBool (StateIds::OpenedKeyboard, false); }

bool MainContentComponent::isStandalone() const { return processor.isStandaloneWrapper(); }

MainContentComponent::MainContentComponent (KorrimAudioProcessor& p) : processor (p)
{
    auto& preferences = processor.getPreferences();

    logo = std::make_unique<LogoPart> (createLogoDrawable(), juce::Colour (headerColour), "Korrim");
    totalRecallButton = std::make_unique<TotalRecallButton> (processor);
    sidechainButton = std::make_unique<SidechainBtn> (processor);
    if (isStandalone())
        audioCaptureButton = audioCaptureButtonFactory()
                                 ? audioCaptureButtonFactory() (processor, juce::Colour (headerColour))
                                 : std::make_unique<AudioCaptureControlPanelButton> (processor, juce::Colour (headerColour));
    syncSettings = std::make_unique<HeaderSyncSettings> (processor);
    deviceSelector = std::make_unique<YetAnotherDeviceSelector> (processor);
    footer = std::make_unique<FooterBar> (processor.getNotificationManager());
    pads = std::make_unique<MidiPadsComponent> (processor.getKeyboardState());
    keyboard = std::make_unique<ZandorixMidiKeyboardComponent> (processor.getKeyboardState());

    // 1. Device selector.
    addAndMakeVisible (*deviceSelector);
    deviceSelector->setColour (0x2002030, juce::Colour (0xff2b2b2b));

    // 2. The three contents.
    auto kit = std::make_unique<KorrimKitSoundEditor> (processor);
    auto browser = std::make_unique<::SoundBrowser> (processor);
    auto global = std::make_unique<GlobalConfig> (processor);
    // Plain pointers are taken before release() gives the contents to tabArea; sourceUpdated later
    // compares kitSoundEditor with the chosen tab. They are valid only as long as those contents
    // exist.
    kitSoundEditor = kit.get();
    soundBrowser = browser.get();
    globalConfig = global.get();
    kit->setComponentID ("KitSoundEditor");
    kit->setVisible (true);
    kit->setBounds (0, 0, designWidth, 728);
    browser->setVisible (true);
    browser->setBounds (0, 0, designWidth, 728);
    global->setVisible (true);
    kit->referToValue (preferences.getSliderMouseWheelValue());
    browser->referToValue (preferences.getSliderMouseWheelValue());
    global->referToValue (preferences.getSliderMouseWheelValue());
    tabArea.addTab (kit.release());
    tabArea.addTab (browser.release());
    tabArea.addTab (global.release());
    tabArea.setBounds (0, 0, designWidth, 728);
    tabArea.setCurrentTabIndex (0);

    // 3. The disconnected notice (never shown yet).
    disconnectedLabel.setName ("new label");
    disconnectedLabel.setText ("This device is currently disconnected from the system.", juce::dontSendNotification);
    disconnectedLabel.setFont (juce::Font ("Grotesk Text 55", 29.0f, juce::Font::plain));
    disconnectedLabel.setJustificationType (juce::Justification::centred);
    disconnectedLabel.setEditable (false, false, false);
    disconnectedLabel.setMinimumHorizontalScale (1.0f);
    addChildComponent (disconnectedLabel);

    // 4.-6. Section bar and viewport.
    addAndMakeVisible (tabBar);
    tabBar.deselectOnSecondClick = false;
    tabBar.addChangeListener (this);
    addAndMakeVisible (viewport);
    viewport.setScrollBarsShown (false, true);
    viewport.setScrollBarThickness (12);
    // Passing false stops the viewport from deleting tabArea, which is a member of this class.
    viewport.setViewedComponent (&tabArea, false);
    createSectionButtons (tabBar);
    // The three contents are already in tabArea, so a change message caused by this call finds
    // something to select.
    tabBar.setCurrentTabIndex (0);

    // 7.-9. Header buttons and footer.
    addAndMakeVisible (*sidechainButton);
    setHeaderButtonColours (*sidechainButton);
    addAndMakeVisible (*syncSettings);
    addAndMakeVisible (*totalRecallButton);
    if (audioCaptureButton != nullptr)
    {
        addAndMakeVisible (*audioCaptureButton);
        audioCaptureButton->setColour (FontButton::backgroundColourId, juce::Colour (0xff2b2b2b));
        audioCaptureButton->setColour (FontButton::backgroundOnColourId, juce::Colour (0xff2b2b2b));
    }
    addAndMakeVisible (*footer);

    // 10. Keyboard toggle.
    keyboardToggle = std::make_unique<FontButton> ("r", [] (float h) { return getFontZandorix (h); });
    addAndMakeVisible (*keyboardToggle);
    keyboardToggle->setClickingTogglesState (true);
    keyboardToggle->addListener (this);
    keyboardToggle->setTooltip ("Show/hide keyboard");
    // The listener is already attached, so a stored true flag runs buttonClicked at once, which
    // writes the same value back.
    keyboardToggle->setToggleState (isKeyboardOpen(), juce::sendNotificationSync);
    setHeaderButtonColours (*keyboardToggle);

    // 11. Keyboard strip.
    addChildComponent (*keyboard);
    keyboard->setVisible (isKeyboardOpen());
    keyboard->setWantsKeyboardFocus (false);
    keyboard->setAvailableRange (ZandorixMidiKeyboardComponent::lowestNote, ZandorixMidiKeyboardComponent::highestNote);
    keyboard->setLowestVisibleKey (ZandorixMidiKeyboardComponent::lowestNote);
    addChildComponent (*pads);
    pads->setVisible (isKeyboardOpen());

    // 13. Zoom.
    addAndMakeVisible (zoomBox);
    // Each item ID is the percentage itself, so comboBoxChanged can use the selected ID as the
    // scale.
    for (int v : { 80, 100, 120, 140 })
        zoomBox.addItem (juce::String (v) + "%", v);
    zoomBox.addListener (this);
    // Clamping alone can leave a value without an item: a stored 300 becomes 140 and is usable,
    // but 90 stays 90, has no item and falls back to 100.
    int start = juce::jlimit (80, 140, processor.getPluginState().getInt (StateIds::UIScale, 100));
    if (zoomBox.indexOfItemId (start) < 0)
        start = 100;

    // 14. Refresh every listener of the wheel preference.
    const bool wheel = preferences.getSliderMouseWheel();
    // Flipping the value first makes both writes real changes, and the second puts the user's
    // setting back.
    preferences.setSliderMouseWheel (!wheel);
    preferences.setSliderMouseWheel (wheel);

    // 15.-16.
    processor.getVolatileState().addChangeListener (this);
    addAndMakeVisible (*logo);
    // Each call puts its component above the earlier ones, so the logo ends up over the bar and
    // the viewport; it ignores the mouse so that clicks reach whatever lies below it.
    tabBar.toFront (false);
    viewport.toFront (false);
    logo->toFront (false);
    logo->setInterceptsMouseClicks (false, false);

    // 17. Welcome screen, in the plug-in only.
    if (!isStandalone() && preferences.getShowWelcomeScreen())
    {
        welcomeScreen = std::make_unique<TandemlinkWelcomeScreen> (processor);
        addAndMakeVisible (*welcomeScreen);
        welcomeScreen->toFront (false);
    }
    else
    {
        preferences.setIsShowingWelcomeScreen (false);
    }

    // 18.
    zoomBox.setSelectedId (start, juce::sendNotificationAsync);
    setOpaque (true);
}

// The volatile state is reached through the processor and can outlive this view, so the listener
// must be removed. The viewport lets go of tabArea before either member is destroyed.
MainContentComponent::~MainContentComponent()
{
    welcomeScreen.reset();
    processor.getVolatileState().removeChangeListener (this);
    tabBar.removeChangeListener (this);
    zoomBox.removeListener (this);
    keyboardToggle->removeListener (this);
    viewport.setViewedComponent (nullptr, false);
}

void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (0xff2b2b2b));
    g.fillRect (0, 0, getWidth(), juce::jmin (getHeight(), headerHeight));
}

// Reads the keyboard flag anew on each call, so a changed flag takes effect at the next layout.
// Parts that do not apply get an empty rectangle instead of being removed.
void MainContentComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    const bool open = isKeyboardOpen();
    const bool standalone = isStandalone();

    logo->setBounds (0, 0, 214, juce::jmin (H, headerHeight));
    deviceSelector->setBounds (287, 8, 234, 16);
    const bool showTotalRecall = !standalone && processor.getPreferences().getFeatureToggleTotalRecall();
    totalRecallButton->setBounds (showTotalRecall ? juce::Rectangle<int> (522, 8, 60, 16) : juce::Rectangle<int>());
    zoomBox.setBounds (220, 8, 60, 16);

    tabBar.setBounds (W - 188, 0, 188, headerHeight);
    sidechainButton->setBounds (W - 250, 2, 28, 28);
    keyboardToggle->setBounds (W - 292, 9, 40, 22);
    if (audioCaptureButton != nullptr)
        audioCaptureButton->setBounds (standalone ? juce::Rectangle<int> (W - 333, 5, 32, 26) : juce::Rectangle<int>());
    // The standalone layout moves these settings left to make room for the capture button. With W
    // at 1200 they span 678 to 838 and the button starts at 867; in the plug-in they span 732 to
    // 892, ahead of the keyboard toggle at 908.
    syncSettings->setBounds (standalone ? W - 522 : W - 468, 0, 160, 32);

    footer->setBounds (0, H - footerHeight, W, footerHeight);
    pads->setVisible (open);
    keyboard->setVisible (open);
    pads->setBounds (open ? juce::Rectangle<int> (2, H - 100, 750, 60) : juce::Rectangle<int>());
    keyboard->setBounds (open ? juce::Rectangle<int> (751, H - 100, 449, 60) : juce::Rectangle<int>());

    // This goes negative in a very low window, hence the jmax calls below.
    const int body = H - juce::jmin (H, headerHeight) - footerHeight - (open ? keyboardHeight : 0);
    disconnectedLabel.setBounds (0, headerHeight, designWidth, juce::jmax (0, body));
    viewport.setBounds (-1, 36, W + 1, juce::jmax (0, body - 4));
    // Called by hand because JUCE reports a child's bounds only when they change, and the scroll
    // position must be set even if they did not.
    childBoundsChanged (&viewport);

    if (welcomeScreen != nullptr)
        welcomeScreen->setBounds (0, 0, W, H);
}

// Keeps the viewport scrolled to its right end. With a range of 0 to 1200 and 900 visible, the
// start becomes 300; if everything fits, it is the beginning of the range.
void MainContentComponent::childBoundsChanged (juce::Component*)
{
    auto& bar = viewport.getHorizontalScrollBar();
    const auto total = bar.getRangeLimit();
    bar.setCurrentRange (total.getEnd() - bar.getCurrentRangeSize(), bar.getCurrentRangeSize());
}

void MainContentComponent::sourceUpdated (SafeChangeBroadcaster& source)
{
    auto& volatileState = processor.getVolatileState();
    if (&source == &tabBar)
    {
        const int b = juce::jlimit (0, tabArea.getNumTabs() - 1, tabBar.selectedIndex);
        if (tabArea.getTabContent (b) == kitSoundEditor)
        {
            // Tab 0 of the kit editor gives -1, no track, and tab 3 gives track 2. A tab above
            // numTracks leaves the selected track as it is.
            const int t = kitSoundEditor->getSelectedTab();
            if (t == 0)
                volatileState.setSelectedTrack (-1);
            else if (t >= 1 && t <= KorrimAudioProcessor::numTracks)
                volatileState.setSelectedTrack (t - 1);
        }
        else
        {
            volatileState.setSelectedTrack (-1);
        }
        tabArea.setCurrentTabIndex (b);
        return;
    }
    if (&source == &volatileState)
    {
        // Tabs map to MIDI channels one to one, and the display mask has one bit per channel: tab
        // 3 uses channel 3 and mask 4. For tabs outside the range the keyboard keeps its last
        // channel.
        const int e = volatileState.kitEditorTab.load();
        if (e >= 1 && e <= KorrimAudioProcessor::numTracks)
        {
            if (keyboard->getMidiChannel() != e)
                keyboard->setMidiChannel (e);
            keyboard->setMidiChannelsToDisplay (1 << (e - 1));
        }
    }
}

void MainContentComponent::buttonClicked (juce::Button* button)
{
    // Just stores the flag; the strip follows when resized next runs.
    if (button == keyboardToggle.get())
        processor.getPluginState().setBool (StateIds::OpenedKeyboard, keyboardToggle->getToggleState());
}

void MainContentComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &zoomBox)
        return;
    const int v = zoomBox.getSelectedId();
    if (v <= 0)
        return;
    processor.getPluginState().setInt (StateIds::UIScale, v);
    // The scale is stored even without a parent. The new size is worked out from the design size,
    // not the current one, so repeated zooming adds up no rounding errors: a design width of 1000
    // at 120 gives 1200.
    if (auto* parent = getParentComponent())
    {
        const int h = designHeight (isKeyboardOpen());
        parent->setSize (juce::roundToInt (designWidth * v / 100.0), juce::roundToInt (h * v / 100.0));
    }
}
} // namespace Korrim
