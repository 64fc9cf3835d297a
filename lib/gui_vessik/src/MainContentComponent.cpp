#include "gui_vessik/MainContentComponent.h"

#include "gui_machine/CustomTabButton.h"
#include "gui_machine/HouseFonts.h"
#include "gui_shared/AudioCaptureControlPanelButton.h"
#include "gui_shared/FooterBar.h"
#include "gui_shared/HeaderSyncSettings.h"
#include "gui_shared/PluginRoutingComponent.h"
#include "gui_shared/TandemlinkWelcomeScreen.h"
#include "gui_shared/TotalRecallComponent.h"
#include "gui_shared/YetAnotherDeviceSelector.h"
#include "gui_shared/ZandorixMidiKeyboardComponent.h"
#include "gui_vessik/KitSoundEditor.h"
#include "gui_vessik/SoundBrowser.h"
#include "machine_data/AsyncIoProcessor.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"

#include <cmath>

namespace Vessik
{
namespace
{
// Four upright strips, one per track.
const char* const fourTrackLogo = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
<rect x="8" y="14" width="8" height="36" rx="2" fill="#50754c"/>
<rect x="22" y="22" width="8" height="28" rx="2" fill="#50754c"/>
<rect x="36" y="8" width="8" height="42" rx="2" fill="#50754c"/>
<rect x="50" y="18" width="8" height="32" rx="2" fill="#50754c"/>
<rect x="6" y="54" width="54" height="4" rx="2" fill="#50754c"/>
</svg>)";

// A wave over three keys.
const char* const keyboardLogo = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
<path d="M6 24 C14 8 22 8 30 24 S46 40 58 20" fill="none" stroke="#50766e" stroke-width="5" stroke-linecap="round"/>
<rect x="6" y="36" width="16" height="22" rx="2" fill="#50766e"/>
<rect x="24" y="36" width="16" height="22" rx="2" fill="#50766e"/>
<rect x="42" y="36" width="16" height="22" rx="2" fill="#50766e"/>
</svg>)";

std::unique_ptr<juce::Drawable> drawableFrom (const char* svg)
{
    if (auto xml = juce::parseXML (juce::String (svg)))
        return juce::Drawable::createFromSVG (*xml);
    return nullptr;
}

void setIconButtonColours (juce::Component& c, juce::uint32 backgroundOn)
{
    c.setColour (FontButton::textColourId, juce::Colour (0x57f0f0f0));
    c.setColour (FontButton::textOnColourId, juce::Colour (0xfff0f0f0));
    c.setColour (FontButton::backgroundColourId, juce::Colour (0xff2b2b2b));
    c.setColour (FontButton::backgroundOnColourId, juce::Colour (backgroundOn));
}

/** A slot of at most `width` from the left (or the right) of what is left of the header. */
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& rest, int width) { return rest.removeFromLeft (juce::jmin (width, rest.getWidth())); }
juce::Rectangle<int> takeRight (juce::Rectangle<int>& rest, int width)
{
    return rest.removeFromRight (juce::jmin (width, rest.getWidth()));
}
} // namespace

const ModelLook& ModelLook::fourTrack()
{
    static const ModelLook look { "Vessik", 0xff50754c, fourTrackLogo };
    return look;
}

const ModelLook& ModelLook::keyboard()
{
    static const ModelLook look { "Ombrel", 0xff50766e, keyboardLogo };
    return look;
}

const ModelLook& ModelLook::of (const VessikAudioProcessor& processor)
{
    return dynamic_cast<const OmbrelAudioProcessor*> (&processor) != nullptr ? keyboard() : fourTrack();
}

juce::Button* MainContentComponent::createSectionTabButton (const juce::String& title)
{
    auto* b = new CustomSectionTabButton (title);
    b->setClickingTogglesState (true);
    b->setRadioGroupId (sectionRadioGroup);
    b->setComponentID ("SectionBtn");
    b->setConnectedEdges (juce::Button::ConnectedOnBottom);
    return b;
}

bool MainContentComponent::isKeyboardOpened() const { return processor.getPluginState().getBool (StateIds::OpenedKeyboard, false); }

bool MainContentComponent::isStandalone() const { return processor.isStandaloneWrapper(); }

MainContentComponent::MainContentComponent (VessikAudioProcessor& p) : processor (p), look (ModelLook::of (p))
{
    auto& preferences = processor.getPreferences();
    const juce::Colour colour (look.colour);

    logo = std::make_unique<LogoPart> (drawableFrom (look.logoSvg), colour, look.name);
    totalRecallButton = std::make_unique<TotalRecallButton> (processor);
    routingButton = std::make_unique<SidechainBtn> (processor);
    audioCaptureButton = std::make_unique<AudioCaptureControlPanelButton> (processor, colour);
    footer = std::make_unique<FooterBar> (processor.getNotificationManager());
    syncSettings = std::make_unique<HeaderSyncSettings> (processor);
    deviceSelector = std::make_unique<YetAnotherDeviceSelector> (processor);
    keyboard = std::make_unique<ZandorixMidiKeyboardComponent> (processor.getKeyboardState());

    processor.getPluginState().addChangeListener (this);
    processor.getVolatileState().addChangeListener (this);

    addAndMakeVisible (*deviceSelector);
    deviceSelector->setColour (0x2002030, juce::Colour (0xff2b2b2b));

    // The two sections, shown through the viewport, which does not own them.
    auto kit = std::make_unique<KitSoundEditor> (processor);
    kit->setComponentID ("KitSoundEditor");
    kit->setVisible (true);
    kit->referToValue (preferences.getSliderMouseWheelValue());
    kitSoundEditor = kit.get();
    sections.addTab (kit.release());
    auto browser = std::make_unique<SoundBrowser> (processor);
    browser->setVisible (true);
    browser->referToValue (preferences.getSliderMouseWheelValue());
    soundBrowser = browser.get();
    sections.addTab (browser.release());
    sections.setSize (designWidth, baseHeight);
    sections.setCurrentTabIndex (0);

    addAndMakeVisible (sectionBar);
    sectionBar.deselectOnSecondClick = false;
    sectionBar.addChangeListener (this);
    addAndMakeVisible (viewport);
    viewport.setScrollBarsShown (false, true, false, true);
    viewport.setScrollBarThickness (12);
    viewport.setViewedComponent (&sections, false);
    sectionBar.addTabButton (createSectionTabButton ("Kit Editor"));
    sectionBar.addTabButton (createSectionTabButton ("Sound Browser"));
    sectionBar.setCurrentTabIndex (0);

    // The disconnected notice and the trig selector: built, given no place.
    disconnectedLabel.setText ("This device is currently disconnected from the system.", juce::dontSendNotification);
    disconnectedLabel.setFont (juce::Font ("Grotesk Text 55", 29.0f, juce::Font::plain));
    disconnectedLabel.setJustificationType (juce::Justification::centred);
    disconnectedLabel.setBorderSize ({});
    disconnectedLabel.setEditable (false, false, false);
    disconnectedLabel.setMinimumHorizontalScale (1.0f);
    addChildComponent (disconnectedLabel);
    for (int bank = 0; bank < 8; ++bank)
    {
        juce::PopupMenu sub;
        for (int i = 0; i < 16; ++i)
        {
            const int id = bank * 16 + i + 1;
            sub.addItem (id, juce::String::formatted ("%c%02d", 'A' + bank, i + 1));
        }
        trigSelector.getRootMenu()->addSubMenu (juce::String::charToString ((juce::juce_wchar) ('A' + bank)), sub);
    }
    trigSelector.addListener (this);
    addChildComponent (trigSelector);

    addAndMakeVisible (*routingButton);
    setIconButtonColours (*routingButton, 0x00000000);
    routingButton->setOpaque (false);
    addAndMakeVisible (*syncSettings);
    addAndMakeVisible (*totalRecallButton);
    addAndMakeVisible (*footer);

    keyboardToggle = std::make_unique<FontButton> ("r", [] (float h) { return getFontZandorix (h); });
    keyboardToggle->setClickingTogglesState (true);
    keyboardToggle->setToggleState (isKeyboardOpened(), juce::dontSendNotification);
    keyboardToggle->setTooltip ("Show/hide keyboard");
    keyboardToggle->bottomInset = 0;
    keyboardToggle->margin = 0;
    setIconButtonColours (*keyboardToggle, 0xff2b2b2b);
    keyboardToggle->addListener (this);
    addAndMakeVisible (*keyboardToggle);

    audioCaptureButton->setColour (FontButton::backgroundColourId, juce::Colour (0xff2b2b2b));
    audioCaptureButton->setColour (FontButton::backgroundOnColourId, juce::Colour (0xff2b2b2b));
    audioCaptureButton->bottomInset = 0;
    audioCaptureButton->margin = 0;
    addChildComponent (*audioCaptureButton);
    audioCaptureButton->setVisible (isStandalone());

    addChildComponent (*keyboard);
    keyboard->setVisible (isKeyboardOpened());
    keyboard->setWantsKeyboardFocus (false);

    for (int v : { 80, 100, 120, 140 })
        zoomBox.addItem (juce::String (v) + "%", v);
    int start = juce::jlimit (80, 140, processor.getPluginState().getInt (StateIds::UIScale, 100));
    if (zoomBox.indexOfItemId (start) < 0)
        start = 100;
    zoomBox.addListener (this);
    addAndMakeVisible (zoomBox);
    zoomBox.setSelectedId (start, juce::sendNotificationAsync);

    addAndMakeVisible (*logo);
    logo->setInterceptsMouseClicks (false, false);

    if (!isStandalone() && preferences.getShowWelcomeScreen())
    {
        welcomeScreen = std::make_unique<TandemlinkWelcomeScreen> (processor);
        addAndMakeVisible (*welcomeScreen);
    }
    else
    {
        preferences.setIsShowingWelcomeScreen (false);
    }

    // Every follower of the wheel preference hears its current value.
    const bool wheel = preferences.getSliderMouseWheel();
    preferences.setSliderMouseWheel (!wheel);
    preferences.setSliderMouseWheel (wheel);

    setOpaque (true);
}

MainContentComponent::~MainContentComponent()
{
    processor.getPluginState().removeChangeListener (this);
    processor.getVolatileState().removeChangeListener (this);
    welcomeScreen.reset();
    sectionBar.removeChangeListener (this);
    zoomBox.removeListener (this);
    trigSelector.removeListener (this);
    keyboardToggle->removeListener (this);
    viewport.setViewedComponent (nullptr, false);
}

void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (0xff2b2b2b));
    g.fillRect (0, 0, getWidth(), juce::jmin (getHeight(), headerHeight));
}

void MainContentComponent::lookAndFeelChanged() { resized(); }

void MainContentComponent::resized()
{
    if (keyboard == nullptr)
        return;
    const int W = getWidth(), H = getHeight();
    const int hh = juce::jmin (H, headerHeight);
    const bool standalone = isStandalone();
    juce::Rectangle<int> rest (0, 0, W, hh);

    logo->setBounds (takeLeft (rest, 214));
    auto slot = takeLeft (rest, 300);
    deviceSelector->setBounds (slot.getX() + (slot.getWidth() - 298) / 2 + 64, (hh - 16) / 2, 234, 16);
    slot = takeLeft (rest, 60);
    const bool showTotalRecall = !standalone && processor.getPreferences().getFeatureToggleTotalRecall();
    totalRecallButton->setBounds (showTotalRecall ? juce::Rectangle<int> (slot.getX() + (slot.getWidth() - 60) / 2, (hh - 16) / 2, 60, 16)
                                                  : juce::Rectangle<int>());

    sectionBar.setBounds (takeRight (rest, 186));
    slot = takeRight (rest, 64);
    routingButton->setBounds (slot.getX() + 2, 2, juce::jmax (0, juce::jmax (0, slot.getWidth() - 4) - 32), juce::jmax (0, hh - 4));
    slot = takeRight (rest, 64);
    keyboardToggle->setBounds (slot.getX() + 24, 8, juce::jmax (0, slot.getWidth() - 24), juce::jmax (0, hh - 8));
    if (standalone)
    {
        slot = takeRight (rest, 54);
        audioCaptureButton->setBounds (slot.getX() + 37, 4, juce::jmax (0, slot.getWidth() - 22), juce::jmax (0, hh - 4));
    }
    else
    {
        audioCaptureButton->setBounds ({});
    }
    slot = takeRight (rest, 160);
    syncSettings->setBounds (slot.getX() + 8, 0, slot.getWidth(), hh);
    zoomBox.setBounds (214, 8, 60, 16);
    trigSelector.setBounds ({});

    int b = H - hh;
    const int fh = juce::jmin (b, footerHeight);
    footer->setBounds (0, hh + b - fh, W, fh);
    b -= fh;
    const bool open = isKeyboardOpened();
    keyboard->setVisible (open);
    if (open)
    {
        const int kh = juce::jmin (b, keyboardHeight);
        keyboard->setBounds (0, hh + b - kh, W, kh);
        b -= kh;
    }
    else
    {
        keyboard->setBounds ({});
    }
    disconnectedLabel.setBounds (0, headerHeight, designWidth, juce::jmax (0, b));
    viewport.setBounds (-1, hh + 4, juce::jmax (0, W + 1), juce::jmax (0, b - 4));

    if (welcomeScreen != nullptr)
    {
        welcomeScreen->setBounds (0, 0, W, H);
        welcomeScreen->toFront (false);
    }
}

void MainContentComponent::sourceUpdated (SafeChangeBroadcaster& source)
{
    auto& volatileState = processor.getVolatileState();
    if (&source == &sectionBar)
    {
        const int i = juce::jlimit (0, sections.getNumTabs() - 1, sectionBar.selectedIndex);
        auto* shown = sections.getTabContent (i);
        if (shown == kitSoundEditor)
        {
            const int k = kitSoundEditor->getTabs().getCurrentTabIndex();
            if (k == KitSoundEditor::kitTab)
                volatileState.setSelectedTrack (-1);
            else if (k >= 1 && k <= VessikAudioProcessor::numTracks)
                volatileState.setSelectedTrack (k);
        }
        else if (shown == soundBrowser)
        {
            volatileState.setSelectedTrack (-1);
        }
        sections.setCurrentTabIndex (i);
        return;
    }
    if (&source == &volatileState)
    {
        const int t = volatileState.getSelectedTrack();
        if (t >= 1 && t <= VessikAudioProcessor::numTracks)
        {
            if (keyboard->getMidiChannel() != t)
                keyboard->setMidiChannel (t); // releases the keys held on the old channel
            keyboard->setMidiChannelsToDisplay (1 << (t - 1));
        }
        return;
    }
    if (&source == &processor.getPluginState())
    {
        const int scale = processor.getPluginState().getInt (StateIds::UIScale, 100);
        if (zoomBox.indexOfItemId (scale) >= 0 && zoomBox.getSelectedId() != scale)
            zoomBox.setSelectedId (scale, juce::dontSendNotification);
        keyboardToggle->setToggleState (isKeyboardOpened(), juce::dontSendNotification);
    }
}

void MainContentComponent::buttonClicked (juce::Button* button)
{
    if (button == keyboardToggle.get())
        processor.getPluginState().setBool (StateIds::OpenedKeyboard, keyboardToggle->getToggleState());
}

void MainContentComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &trigSelector)
    {
        const int k = trigSelector.getSelectedId();
        if (k >= 1 && k <= 128)
            if (auto* io = processor.getAsyncReceiver())
                io->queueTrigNote (k - 1);
        return;
    }
    if (box != &zoomBox)
        return;
    const int id = zoomBox.getSelectedId();
    if (id <= 0)
        return;
    const float s = (float) id / 100.0f;
    if (auto* parent = getParentComponent())
    {
        const float h = (float) designHeight (isKeyboardOpened());
        parent->setSize ((int) std::nearbyint ((float) designWidth * s), (int) std::nearbyint (h * s));
    }
    processor.getPluginState().setInt (StateIds::UIScale, id);
}
} // namespace Vessik
