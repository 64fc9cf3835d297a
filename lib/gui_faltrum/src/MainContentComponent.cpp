/*
 * Builds the main editor page and keeps its header, scrolling sections, on-screen keyboard and
 * footer in step with the processor's state. The constructor creates the children, restores the
 * stored keyboard and zoom settings and then shows the page. Section clicks arrive in
 * sourceUpdated(), which sets the selected track before it changes the tab; changes of the
 * volatile state come in through the same method and move the keyboard to the track's MIDI
 * channel. The keyboard button and zoom box write the plugin state, while resized() takes the
 * keyboard layout from the button.
 */
#include "gui_faltrum/MainContentComponent.h"

#include "gui_faltrum/SoundBrowser.h"
#include "gui_faltrum/SoundEditor.h"
#include "gui_machine/HouseFonts.h"
#include "gui_shared/AudioCaptureControlPanelButton.h"
#include "gui_shared/FooterBar.h"
#include "gui_shared/HeaderSyncSettings.h"
#include "gui_shared/SectionButtons.h"
#include "gui_shared/TotalRecallComponent.h"
#include "gui_shared/YetAnotherDeviceSelector.h"
#include "gui_shared/ZandorixMidiKeyboardComponent.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

namespace Faltrum
{
namespace
{
// The FM synthesizer's mark: a disc with four operator rings on one carrier arc, 997.12 units square.
const char* const logoSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 997.12 997.12">
<path fill="#FE7652" fill-rule="evenodd" d="M498.56 0C773.9 0 997.12 223.22 997.12 498.56S773.9 997.12 498.56 997.12 0 773.9 0 498.56 223.22 0 498.56 0Z
M498.56 90C272.92 90 90 272.92 90 498.56s182.92 408.56 408.56 408.56 408.56-182.92 408.56-408.56S724.2 90 498.56 90Z"/>
<circle fill="#FE7652" cx="498.56" cy="268.56" r="90"/>
<circle fill="#FE7652" cx="298.56" cy="598.56" r="90"/>
<circle fill="#FE7652" cx="498.56" cy="598.56" r="90"/>
<circle fill="#FE7652" cx="698.56" cy="598.56" r="90"/>
<rect fill="#FE7652" x="478.56" y="358.56" width="40" height="150"/>
</svg>)";

constexpr juce::uint32 headerColour = 0xff2b2b2b;

void setHeaderButtonColours (juce::Component& c)
{
    c.setColour (FontButton::backgroundColourId, juce::Colour (headerColour));
    c.setColour (FontButton::backgroundOnColourId, juce::Colour (headerColour));
}
} // namespace

std::unique_ptr<juce::Drawable> MainContentComponent::createLogoDrawable()
{
    if (auto xml = juce::parseXML (juce::String (logoSvg)))
        return juce::Drawable::createFromSVG (*xml);
    return nullptr;
}

// The null test allows a call before step 5 of the constructor has made the button; the answer is
// then false.
bool MainContentComponent::isKeyboardShown() const { return keyboardButton != nullptr && keyboardButton->getToggleState(); }

bool MainContentComponent::isStandalone() const { return processor.isStandaloneWrapper(); }

MainContentComponent::MainContentComponent (FaltrumAudioProcessor& p) : processor (p)
{
    setVisible (false);
    auto& preferences = processor.getPreferences();
    auto& state = processor.getPluginState();

    // 1.
    logo = std::make_unique<LogoPart> (createLogoDrawable(), juce::Colour (accentColour), "Faltrum");
    captureButton = std::make_unique<AudioCaptureControlPanelButton> (processor, juce::Colour (accentColour));
    keyboard = std::make_unique<ZandorixMidiKeyboardComponent> (processor.getKeyboardState());
    footer = std::make_unique<FooterBar> (processor.getNotificationManager());
    deviceSelector = std::make_unique<YetAnotherDeviceSelector> (processor);
    addAndMakeVisible (*deviceSelector);
    deviceSelector->setColour (0x2002030, juce::Colour (headerColour));
    syncSettings = std::make_unique<HeaderSyncSettings> (processor, false);
    totalRecallButton = std::make_unique<TotalRecallButton> (processor);
    totalRecallButton->setButtonText ("Zazoz Uzaver");

    // 2.
    auto editor = std::make_unique<SoundEditor> (processor);
    auto browser = std::make_unique<SoundBrowser> (processor);
    // Plain pointers are kept because release() below empties the unique_ptrs; sourceUpdated()
    // needs soundEditor to recognise its tab and read the track.
    soundEditor = editor.get();
    soundBrowser = browser.get();
    editor->setComponentID ("KitSoundEditor");
    editor->setVisible (true);
    editor->referToValue (preferences.getSliderMouseWheelValue());
    browser->setVisible (true);
    browser->referToValue (preferences.getSliderMouseWheelValue());
    sections.addTab (editor.release());
    sections.addTab (browser.release());
    sections.setBounds (0, 0, designWidth, 728);
    for (int i = 0; i < sections.getNumTabs(); ++i)
        sections.getTabContent (i)->setBounds (sections.getLocalBounds());
    sections.setCurrentTabIndex (0);

    // 3.
    addAndMakeVisible (sectionButtons);
    sectionButtons.deselectOnSecondClick = false;
    sectionButtons.addChangeListener (this);
    addAndMakeVisible (sectionViewport);
    sectionViewport.setScrollBarsShown (false, true, false, false);
    sectionViewport.setScrollBarThickness (12);
    // False leaves the ownership of sections with this class; the destructor detaches it from the
    // viewport again.
    sectionViewport.setViewedComponent (&sections, false);

    // 4.
    addAndMakeVisible (*captureButton);
    setHeaderButtonColours (*captureButton);

    // 5.
    keyboardButton = std::make_unique<FontButton> ("r", [] (float h) { return getFontZandorix (h); });
    addAndMakeVisible (*keyboardButton);
    keyboardButton->setClickingTogglesState (true);
    keyboardButton->addListener (this);
    keyboardButton->setTooltip ("Show/hide keyboard");
    // The listener is already attached, so the restore is silent; a notifying call would write the
    // same state back and broadcast a change.
    keyboardButton->setToggleState (state.getBool (StateIds::ShowKeyboard, false), juce::dontSendNotification);
    setHeaderButtonColours (*keyboardButton);
    keyboardButton->setColour (FontButton::textColourId, juce::Colour (0xfff0f0f0).withAlpha (0.34f));
    keyboardButton->setColour (FontButton::textOnColourId, juce::Colour (0xfff0f0f0));

    // 6.
    addChildComponent (*keyboard);
    keyboard->setVisible (isKeyboardShown());
    keyboard->setWantsKeyboardFocus (false);
    keyboard->setAvailableRange (0, 127);
    keyboard->setLowestVisibleKey (0);

    // 7.
    addAndMakeVisible (*syncSettings);
    addAndMakeVisible (*totalRecallButton);
    addAndMakeVisible (*footer);

    // 8.
    addAndMakeVisible (zoomBox);
    // The item id is the percentage itself, so getSelectedId() can be stored and used as the
    // scale; 0 means that nothing is selected.
    for (int v : { 80, 100, 120, 140 })
        zoomBox.addItem (juce::String (v) + "%", v);
    zoomBox.addListener (this);

    // 9.
    createSectionButtons (sectionButtons);
    sectionButtons.setCurrentTabIndex (0);
    addAndMakeVisible (*logo);
    logo->setInterceptsMouseClicks (false, false);

    // 10. Every mouse-wheel enabler receives the current value.
    const bool wheel = preferences.getSliderMouseWheel();
    preferences.setSliderMouseWheel (!wheel);
    preferences.setSliderMouseWheel (wheel);

    // 11.
    processor.getVolatileState().addChangeListener (this);

    // 12. A stored zoom outside the list opens on the nearest end, or on 100 % between the items.
    int start = juce::jlimit (80, 140, state.getInt (StateIds::UIScale, 100));
    // A stored 75 has been raised to 80, which is an item; 110 passes the clamp unchanged, has no
    // item and becomes 100.
    if (zoomBox.indexOfItemId (start) < 0)
        start = 100;
    // The synchronous notification runs comboBoxChanged() at once. No parent holds the page yet,
    // so that call stores the scale without resizing anything.
    zoomBox.setSelectedId (start, juce::sendNotificationSync);
    setOpaque (true);
    setVisible (true);
}

MainContentComponent::~MainContentComponent()
{
    if (zoomBox.getSelectedId() > 0)
        processor.getPluginState().setInt (StateIds::UIScale, zoomBox.getSelectedId());
    // The four listeners added in the constructor are removed before the members go, so none can
    // call into a partly destroyed page.
    processor.getVolatileState().removeChangeListener (this);
    sectionButtons.removeChangeListener (this);
    zoomBox.removeListener (this);
    keyboardButton->removeListener (this);
    sectionViewport.setViewedComponent (nullptr, false);
}

void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (headerColour));
    g.fillRect (0, 0, getWidth(), juce::jmin (getHeight(), headerHeight));
}

void MainContentComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    const bool shown = isKeyboardShown();
    const bool standalone = isStandalone();

    logo->setBounds (0, 0, 200, juce::jmin (H, headerHeight));
    zoomBox.setBounds (190, 8, 60, 16);
    deviceSelector->setBounds (255, 8, 244, 16);
    // Total recall needs a plugin host and its feature switch, audio capture needs the standalone
    // program. A button that does not apply gets empty bounds.
    const bool showTotalRecall = !standalone && processor.getPreferences().getFeatureToggleTotalRecall();
    totalRecallButton->setBounds (showTotalRecall ? juce::Rectangle<int> (500, 8, 60, 16) : juce::Rectangle<int>());
    sectionButtons.setBounds (W - 186, 0, 186, headerHeight);
    keyboardButton->setBounds (W - 254, 8, 38, 24);
    captureButton->setBounds (standalone ? juce::Rectangle<int> (W - 297, 4, 42, 28) : juce::Rectangle<int>());
    syncSettings->setBounds (W - 456, 0, 160, 32);
    footer->setBounds (0, H - footerHeight, W, footerHeight);
    keyboard->setVisible (shown);
    keyboard->setBounds (shown ? juce::Rectangle<int> (0, H - 100, W, keyboardHeight) : juce::Rectangle<int>());
    // The area ends where the keyboard begins: with H = 868 and the keyboard shown, the height is
    // 732 and the bottom 36 + 732 = 768, which is H - 100. Without the keyboard it ends at H - 40.
    sectionViewport.setBounds (0, 36, W, juce::jmax (0, H - (shown ? 136 : 76)));
    // Called directly so that the scroll position is set even if no child's bounds changed above.
    childBoundsChanged (&sectionViewport);
}

// Puts the horizontal scroll at its right end, whichever child changed. With a limit of 0 to 1000
// and 800 visible, the range becomes 200 to 1000.
void MainContentComponent::childBoundsChanged (juce::Component*)
{
    auto& bar = sectionViewport.getHorizontalScrollBar();
    const auto limit = bar.getRangeLimit();
    const double size = bar.getCurrentRangeSize();
    bar.setCurrentRange (limit.getEnd() - size, size);
}

void MainContentComponent::sourceUpdated (SafeChangeBroadcaster& source)
{
    auto& volatileState = processor.getVolatileState();
    if (&source == &sectionButtons)
    {
        const int i = juce::jlimit (0, sections.getNumTabs() - 1, sectionButtons.selectedIndex);
        if (sections.getTabContent (i) == soundEditor)
        {
            // Tabs of the sound editor from 0 to numTracks - 1 select that track; its other tabs
            // select none, which is -1, as does the other section.
            const int t = soundEditor->getCurrentTab();
            volatileState.setSelectedTrack (t >= 0 && t < FaltrumAudioProcessor::numTracks ? t : -1);
        }
        else
        {
            volatileState.setSelectedTrack (-1);
        }
        sections.setCurrentTabIndex (i);
        return;
    }
    if (&source == &volatileState)
    {
        const int t = volatileState.kitEditorTab.load();
        if (t >= 0 && t < FaltrumAudioProcessor::numTracks)
        {
            const int channel = t + 1;
            if (keyboard->getMidiChannel() != channel)
            {
                // Held notes must end on the old channel first, because after the switch the
                // keyboard's note-offs would carry the new one.
                processor.getKeyboardState().allNotesOff (keyboard->getMidiChannel());
                keyboard->setMidiChannel (channel);
            }
            // Bit 0 stands for channel 1, so t = 3 plays on channel 4 and displays mask 8.
            keyboard->setMidiChannelsToDisplay (1 << t);
        }
    }
}

void MainContentComponent::buttonClicked (juce::Button* button)
{
    if (button != keyboardButton.get())
        return;
    // Stores the flag and tells the listeners; the layout is not touched here, as resized() reads
    // the button when it next runs.
    processor.getPluginState().setBool (StateIds::ShowKeyboard, keyboardButton->getToggleState());
    sendChangeMessage ({});
}

void MainContentComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &zoomBox)
        return;
    const int v = zoomBox.getSelectedId();
    if (v <= 0)
        return;
    processor.getPluginState().setInt (StateIds::UIScale, v);
    if (auto* parent = getParentComponent())
    {
        // The parent is sized, not this page: at 120 % both design measures are multiplied by 1.2
        // and rounded, with the height chosen by the stored keyboard flag.
        const int h = designHeight (processor.getPluginState().getBool (StateIds::ShowKeyboard, false));
        parent->setSize (juce::roundToInt (designWidth * v / 100.0), juce::roundToInt (h * v / 100.0));
    }
}
} // namespace Faltrum
