/*
 * Builds the main view of the sampler: a header of controls, a scrollable content area with two
 * section pages, an optional band of pads and keyboard, and a footer. The plugin state holds the
 * zoom and whether the band is open; the handlers write it and resized reads the band flag back,
 * so the state must be stored before a new layout is asked for. The section bar selects the page
 * and the selected track in the volatile state, and changes in that state set the keyboard's
 * channel. Zooming resizes the parent component, not this one.
 */
#include "gui_brenvik/MainContentComponent.h"

#include "gui_brenvik/MidiPadsComponent.h"
#include "gui_brenvik/SoundBrowser.h"
#include "gui_brenvik/SoundEditor.h"
#include "gui_machine/HouseFonts.h"
#include "gui_shared/AudioCaptureControlPanelButton.h"
#include "gui_shared/FooterBar.h"
#include "gui_shared/HeaderSyncSettings.h"
#include "gui_shared/SectionButtons.h"
#include "gui_shared/TandemlinkWelcomeScreen.h"
#include "gui_shared/TotalRecallComponent.h"
#include "gui_shared/YetAnotherDeviceSelector.h"
#include "gui_shared/ZandorixMidiKeyboardComponent.h"
#include "plugin_base/Brenvik/BrenvikAudioProcessor.h"

#include <algorithm>
#include <cstdlib>

namespace Brenvik
{
namespace
{
// A ring round a sample's waveform: the sampler's mark in the header.
const char* const logoSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 26 26">
<circle cx="13" cy="13" r="11" fill="none" stroke="#2d9eb2" stroke-width="2.5"/>
<path d="M6 13 L8.5 13 L10 8 L12 18 L14 6 L16 19 L17.5 11 L20 13" fill="none" stroke="#2d9eb2" stroke-width="1.6"
 stroke-linejoin="round" stroke-linecap="round"/>
</svg>)";

void setHeaderButtonColours (juce::Component& c, bool withText)
{
    // Off and on share one background, so a toggled button differs by its text alone: 34 percent
    // opacity when off, full when on.
    c.setColour (FontButton::backgroundColourId, juce::Colour (0xff292929));
    c.setColour (FontButton::backgroundOnColourId, juce::Colour (0xff292929));
    if (!withText)
        return;
    c.setColour (FontButton::textColourId, juce::Colour (0xfff0f0f0).withAlpha (0.34f));
    c.setColour (FontButton::textOnColourId, juce::Colour (0xfff0f0f0));
}
} // namespace

std::unique_ptr<juce::Drawable> MainContentComponent::createLogoDrawable()
{
    // parseXML returns null for text it cannot parse, and the caller then receives a null
    // drawable.
    if (auto xml = juce::parseXML (juce::String (logoSvg)))
        return juce::Drawable::createFromSVG (*xml);
    return nullptr;
}

// The plugin state is the one source for this flag, and a state without the entry counts as
// closed.
bool MainContentComponent::isKeyboardOpen() const { return processor.getPluginState().getBool (StateIds::ShowKeyboard, false); }

bool MainContentComponent::isStandalone() const { return processor.isStandaloneWrapper(); }

MainContentComponent::MainContentComponent (BrenvikAudioProcessor& p) : processor (p)
{
    auto& preferences = processor.getPreferences();
    const auto colour = juce::Colour (deviceColour);

    // Section bar and content, viewport.
    addAndMakeVisible (sectionBar);
    sectionBar.deselectOnSecondClick = false;
    // The content keeps its design size whatever the window does; the viewport shows a part of it
    // when there is less room.
    sectionContent.setBounds (0, 0, designWidth, sectionHeight);
    addAndMakeVisible (viewport);
    // Horizontal scrolling only: the vertical bar is off, and neither direction may scroll without
    // its bar.
    viewport.setScrollBarsShown (false, true, false, false);
    viewport.setScrollBarThickness (12);
    // The false keeps the viewport from deleting sectionContent, which is a member of this class.
    viewport.setViewedComponent (&sectionContent, false);

    logo = std::make_unique<LogoPart> (createLogoDrawable(), colour, "Brenvik");
    addAndMakeVisible (*logo);
    logo->setInterceptsMouseClicks (false, false);

    captureButton = std::make_unique<AudioCaptureControlPanelButton> (processor, colour);
    // Added without being shown; resized makes it visible in the standalone application.
    addChildComponent (*captureButton);
    setHeaderButtonColours (*captureButton, false);

    keyboardToggle = std::make_unique<FontButton> ("r", [] (float h) { return getFontZandorix (h); });
    addAndMakeVisible (*keyboardToggle);
    keyboardToggle->setClickingTogglesState (true);
    keyboardToggle->setTooltip ("Show/hide keyboard");
    setHeaderButtonColours (*keyboardToggle, true);

    pads = std::make_unique<MidiPadsComponent> (processor, processor.getKeyboardState());
    addChildComponent (*pads);
    keyboard = std::make_unique<ZandorixMidiKeyboardComponent> (processor.getKeyboardState());
    addChildComponent (*keyboard);
    // Clicking the on-screen keys must not take the keyboard focus from another component.
    keyboard->setWantsKeyboardFocus (false);

    footer = std::make_unique<FooterBar> (processor.getNotificationManager());
    addAndMakeVisible (*footer);
    deviceSelector = std::make_unique<YetAnotherDeviceSelector> (processor);
    addAndMakeVisible (*deviceSelector);
    deviceSelector->setColour (0x2002030, juce::Colour (0xff2b2b2b));
    syncSettings = std::make_unique<HeaderSyncSettings> (processor);
    addAndMakeVisible (*syncSettings);
    totalRecallButton = std::make_unique<TotalRecallButton> (processor);
    addAndMakeVisible (*totalRecallButton);

    addAndMakeVisible (zoomBox);
    // The item id is the zoom in percent, so getSelectedId gives the scale directly. An id of 0
    // means no selection in a ComboBox, which is why comboBoxChanged rejects it.
    for (int v : { 80, 100, 120, 140 })
        zoomBox.addItem (juce::String (v) + "%", v);

    // The two section pages.
    auto editor = std::make_unique<SoundEditor> (processor);
    auto browser = std::make_unique<SoundBrowser> (processor);
    // The plain pointers are taken before release() empties the unique_ptrs below; sourceUpdated
    // needs soundEditor to recognise its page.
    soundEditor = editor.get();
    soundBrowser = browser.get();
    editor->setComponentID ("KitSoundEditor");
    for (MainTabComponent* page : { (MainTabComponent*) editor.get(), (MainTabComponent*) browser.get() })
    {
        page->setVisible (true);
        page->setBounds (0, 0, designWidth, sectionHeight);
        page->referToValue (preferences.getSliderMouseWheelValue());
    }
    sectionContent.addTab (editor.release());
    sectionContent.addTab (browser.release());
    createSectionButtons (sectionBar);
    // Bar and content are both set by hand, since the listener that links them is added
    // afterwards.
    sectionBar.setCurrentTabIndex (0);
    sectionContent.setCurrentTabIndex (0);
    sectionBar.addChangeListener (this);

    // Keyboard band.
    const bool open = isKeyboardOpen();
    // Restores the stored state before the listener is added and without notification, so that
    // opening the view does not write the state again.
    keyboardToggle->setToggleState (open, juce::dontSendNotification);
    keyboardToggle->addListener (this);
    pads->setVisible (open);
    keyboard->setVisible (open);
    keyboard->setAvailableRange (keyboardLowest, keyboardHighest);
    keyboard->setLowestVisibleKey (keyboardLowest);

    // Welcome screen, in the plug-in only.
    if (isStandalone())
    {
        // The flag is cleared whenever no welcome screen is created, here and in the last branch.
        preferences.setIsShowingWelcomeScreen (false);
    }
    else if (preferences.getShowWelcomeScreen())
    {
        welcomeScreen = std::make_unique<TandemlinkWelcomeScreen> (processor);
        addAndMakeVisible (*welcomeScreen);
        // Brings the screen above the controls added before it; false means it does not take the
        // focus.
        welcomeScreen->toFront (false);
    }
    else
    {
        preferences.setIsShowingWelcomeScreen (false);
    }

    // Every enabler of the wheel preference takes its current value.
    const bool wheel = preferences.getSliderMouseWheel();
    // Writing the opposite value first makes the second call a real change. The preference ends
    // with the value it had.
    preferences.setSliderMouseWheel (!wheel);
    preferences.setSliderMouseWheel (wheel);

    processor.getVolatileState().addChangeListener (this);
    zoomBox.addListener (this);
    int start = juce::jlimit (80, 140, processor.getPluginState().getInt (StateIds::UIScale, 100));
    // A value inside the limits can still lack an item: 110 falls back to 100, while 500 has
    // already been limited to 140.
    if (zoomBox.indexOfItemId (start) < 0)
        start = 100;
    // The notification has to be asynchronous: during construction there is no parent yet, so
    // comboBoxChanged could not resize it.
    zoomBox.setSelectedId (start, juce::sendNotificationAsync);
    setOpaque (true);
}

MainContentComponent::~MainContentComponent()
{
    // The volatile state belongs to the processor and can outlive this view, so a listener left
    // behind would dangle.
    processor.getVolatileState().removeChangeListener (this);
    sectionBar.removeChangeListener (this);
    zoomBox.removeListener (this);
    keyboardToggle->removeListener (this);
    welcomeScreen.reset();
    // Detaches the content before the members are destroyed, so the viewport holds no pointer to
    // it.
    viewport.setViewedComponent (nullptr, false);
}

void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (0xff2b2b2b));
    g.fillRect (0, 0, getWidth(), std::min (getHeight(), headerHeight));
}

void MainContentComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    // Heights are given out in the order header, footer, keyboard band and content, each limited
    // by what is left. A low window therefore loses content first.
    const int T = std::min (H, headerHeight);
    const int L = std::min (W, 200);
    const bool open = isKeyboardOpen();
    const bool standalone = isStandalone();

    logo->setBounds (0, 0, L, T);
    zoomBox.setBounds (188, 8, 60, 16);

    const int selectorSlot = std::max (0, std::min (W - L, 300));
    const int selectorW = std::min (selectorSlot, 298);
    // The 56 pixel offset leaves room for the zoom box, which ends at 248. With W = 1200 the
    // selector starts at 200 + 1 + 56 = 257 and is 242 wide.
    deviceSelector->setBounds (L + (selectorSlot - selectorW) / 2 + 56, (T - 16) / 2, std::max (0, selectorW - 56), 16);

    const int afterSelector = W - L - 300;
    const bool showTotalRecall = !standalone && processor.getPreferences().getFeatureToggleTotalRecall();
    totalRecallButton->setVisible (showTotalRecall);
    // With less than 60 pixels after the selector the button moves left by half the shortage: 40
    // pixels left gives (40 - 60) / 2 = -10.
    totalRecallButton->setBounds (showTotalRecall
                                      ? juce::Rectangle<int> (L + 300 + (afterSelector < 60 ? (afterSelector - 60) / 2 : 0), 8, 60, 16)
                                      : juce::Rectangle<int>());

    const int sectionW = std::max (0, std::min (W, 186));
    const int sectionX = W - sectionW;
    sectionBar.setBounds (sectionX, 0, sectionW, T);

    // The right side is laid out from the right edge inwards. For W = 1200 the section bar starts
    // at 1014, the toggle slot at 932, the capture button at 903, and the sync settings end at
    // 904.
    const int toggleSlot = sectionX - 32 - 50;
    keyboardToggle->setBounds (toggleSlot + 14, 8, 50 - 12, std::max (0, T - 8));
    captureButton->setVisible (standalone);
    captureButton->setBounds (standalone ? juce::Rectangle<int> (toggleSlot - 29, 4, 42, std::max (0, T - 4)) : juce::Rectangle<int>());

    const int syncRight = toggleSlot - 28;
    const int syncW = std::max (0, std::min (syncRight, 160));
    syncSettings->setBounds (syncRight - syncW, 0, syncW, T);

    const int E = std::max (0, std::min (H - T, footerHeight));
    footer->setBounds (0, H - E, W, E);
    const int B = std::max (0, H - T - E);
    const int J = open ? std::min (B, keyboardHeight) : 0;
    const int F = B - J;
    // Visibility is refreshed from the stored flag on each layout, so a resize after a toggle is
    // enough to show or hide the band.
    pads->setVisible (open);
    keyboard->setVisible (open);
    pads->setBounds (open ? juce::Rectangle<int> (2, T + F, std::min (W, 726), J) : juce::Rectangle<int>());
    // From W = 730 on, the keyboard starts at 730, just after the pads, which end at 728. It is at
    // most 465 wide.
    keyboard->setBounds (open ? juce::Rectangle<int> (726 + std::min (W - 726, 4), T + F, std::max (0, std::min (W - 730, 465)), J)
                              : juce::Rectangle<int>());
    viewport.setBounds (0, T + 4, W, std::max (0, F - 4));
    // Called by hand because JUCE reports only real changes of a child's bounds, and the scroll
    // position must be set even when the viewport stayed the same.
    childBoundsChanged (&viewport);

    if (welcomeScreen != nullptr)
        welcomeScreen->setBounds (0, 0, W, H);
}

void MainContentComponent::childBoundsChanged (juce::Component*)
{
    auto& bar = viewport.getHorizontalScrollBar();
    const auto total = bar.getRangeLimit();
    // Keeps the right end of the content in view. With a range of 0 to 1200 and 800 visible, the
    // start becomes 400. The child that moved makes no difference.
    bar.setCurrentRange (total.getEnd() - bar.getCurrentRangeSize(), bar.getCurrentRangeSize());
}

void MainContentComponent::sourceUpdated (SafeChangeBroadcaster& source)
{
    auto& volatileState = processor.getVolatileState();
    if (&source == &sectionBar)
    {
        const int index = sectionBar.selectedIndex;
        // The index is limited before the page is looked up, so -1 still yields the first page.
        const int b = juce::jlimit (0, sectionContent.getNumTabs() - 1, index);
        auto* page = sectionContent.getTabContent (b);
        if (page == soundEditor)
        {
            // On the editor page the selected track follows its tab; a tab that is not a track
            // leaves the selection as it was. The other page clears it with -1.
            const int t = soundEditor->getCurrentTab();
            if (t >= 0 && t < SoundEditor::numTrackTabs)
                volatileState.setSelectedTrack (t);
        }
        else
        {
            volatileState.setSelectedTrack (-1);
        }
        sectionContent.setCurrentTabIndex (index);
        return;
    }
    if (&source == &volatileState)
    {
        // As an unsigned number a negative tab becomes very large, so the single test against 7
        // rejects both ends.
        const auto t = (unsigned) volatileState.kitEditorTab.load();
        if (t > 7u)
            return;
        const int channel = juce::jlimit (1, 16, (int) t + 1);
        if (keyboard->getMidiChannel() != channel)
            keyboard->setMidiChannel (channel);
        // The display mask has bit 0 for channel 1. Tab 2 plays on channel 3 and shows 1 << 2 = 4,
        // which is the same channel.
        keyboard->setMidiChannelsToDisplay (1 << t);
    }
}

void MainContentComponent::buttonClicked (juce::Button* button)
{
    if (button != keyboardToggle.get())
        return;
    // JUCE has already flipped the toggle when this runs. The state is stored before the message
    // goes out, because listeners that cause a layout make resized read it.
    processor.getPluginState().setBool (StateIds::ShowKeyboard, keyboardToggle->getToggleState());
    sendChangeMessage ({});
}

void MainContentComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &zoomBox)
        return;
    const int v = zoomBox.getSelectedId();
    if (v <= 0)
        return;
    // Stored before the parent is looked up, so the choice is kept even when there is nothing to
    // resize.
    processor.getPluginState().setInt (StateIds::UIScale, v);
    if (auto* parent = getParentComponent())
    {
        const double s = v / 100.0;
        const int w = juce::roundToInt (designWidth * s), h = juce::roundToInt (designHeight (isKeyboardOpen()) * s);
        // A window opened at this zoom (its enclosing size) is left as it is.
        if (std::abs (parent->getWidth() - w) <= 1 && std::abs (parent->getHeight() - h) <= 1)
            return;
        // Only the size changes; the parent stays at its position. The tolerance of one pixel
        // above absorbs rounding of the scaled sizes.
        parent->setBounds (parent->getX(), parent->getY(), w, h);
    }
}
} // namespace Brenvik
