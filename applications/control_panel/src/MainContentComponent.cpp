#include "control_panel/MainContentComponent.h"

#include "control_panel/ControlPanelSettingsComponent.h"
#include "control_panel/DeviceCombo.h"
#include "control_panel/DeviceTab.h"
#include "gui_machine/HouseFonts.h"

#include <algorithm>
#include <cstring>

void Separator::paint (juce::Graphics& g)
{
    g.setColour (findColour (0x2401000, true));
    g.fillRect (0, 0, getWidth(), 1);
    g.setColour (findColour (0x2401001, true));
    g.fillRect (0, 1, getWidth(), 1);
}

namespace
{
// The product logo, drawn on the header bar.
const char* const productLogoSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
                                   "<circle cx=\"11\" cy=\"16\" r=\"8\" fill=\"none\" stroke=\"#cdae7f\" stroke-width=\"3\"/>"
                                   "<circle cx=\"21\" cy=\"16\" r=\"8\" fill=\"none\" stroke=\"#cdae7f\" stroke-width=\"3\"/></svg>";
} // namespace

HeaderBar::HeaderBar()
{
    logo = juce::Drawable::createFromImageData (productLogoSvg, std::strlen (productLogoSvg));
    setSize (600, 120);
}

void HeaderBar::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0xff2b2b2b));
    g.setColour (juce::Colours::white);
    if (logo != nullptr)
        logo->drawWithin (g, juce::Rectangle<float> (2.0f, 4.0f, float (std::min (w, 38) - 4), float (h - 4)),
                          juce::RectanglePlacement::centred, 1.0f);
    g.setColour (juce::Colour (0xffcdae7f));
    g.setFont (juce::Font (getHouseTypeface ("Grotesk Text 75")).withHeight (14.0f));
    g.drawText ("Tandemlink ", std::min (w, 38), 2, std::min (w - 38, 80), h, juce::Justification::centredLeft, false);
    g.setFont (juce::Font (getHouseTypeface ("Grotesk Text 55")).withHeight (14.0f));
    const int x = std::min (w, 38) + 80;
    g.drawText ("/ Control Panel", x, 2, std::max (0, w - x), h, juce::Justification::centredLeft, false);
}

HelpArea::HelpArea (ApplicationPreferences& preferences) : applicationPreferences (preferences)
{
    zoomSelector.addItem ("80%", 80);
    zoomSelector.addItem ("100%", 100);
    zoomSelector.addItem ("120%", 120);
    zoomSelector.setTooltip ("Change the UI zoom level of the Control Panel.");
    zoomSelector.setSelectedId (applicationPreferences.getUserSettings().getIntValue ("zoom", 100), juce::dontSendNotification);
    zoomSelector.addListener (this);
    addAndMakeVisible (zoomSelector);
    logo = std::make_unique<zandorix::ZandorixImageLogoComponent> (juce::String());
    logo->setTooltip ("Zandorix - Electronic instruments for the studio and the stage. Click logo to open the Zandorix website.");
    addAndMakeVisible (*logo);
    logo->addMouseListener (this, false);
    setOpaque (true);
}

bool HelpArea::isOnLogoLink (juce::Point<int> p, int logoWidth, int logoHeight)
{
    return p.x >= 0 && p.y >= 12 && p.x < logoWidth && p.y < logoHeight - 12;
}

void HelpArea::mouseUp (const juce::MouseEvent& event)
{
    if (event.eventComponent != logo.get())
        return;
    if (isOnLogoLink (event.getPosition(), logo->getWidth(), logo->getHeight()))
        logoLink.launchInDefaultBrowser();
}

HelpArea::~HelpArea()
{
    zoomSelector.removeListener (this);
    logo->removeMouseListener (this);
}

void HelpArea::comboBoxChanged (juce::ComboBox*)
{
    applicationPreferences.getUserSettings().setValue ("zoom", zoomSelector.getSelectedId());
}

void HelpArea::resized()
{
    logo->setBounds (getWidth() - 140, 0, 124, getHeight() - 2);
    zoomSelector.setBounds (getWidth() - 236, (getHeight() - 2 - 24) / 2, 80, 24);
}

void HelpArea::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff2b2b2b)); }

MainContentComponent::Layout MainContentComponent::layoutFor (int w, int h, bool settingsShown)
{
    Layout l;
    const int t = std::min (h, 28);
    l.header = { 0, 0, w, t };
    const int f = std::min (40, h - t);
    l.footer = { 0, h - f, w, f };
    l.overlay = { 0, t + 4, w, std::max (0, h - t - f - 4) };
    const int s = std::min (2, h - t - f);
    l.separator = { 0, h - f - s, w, s };
    const int r = std::min (64, h - t - f - s);
    const int wPrime = std::max (0, w - 16);
    const int x = 8 + std::min (7, wPrime);
    const int width = wPrime - std::min (7, wPrime);
    const int captionHeight = std::min (24, std::max (0, r - 16));
    l.caption = { x, t + 8, width, captionHeight };
    l.picker = { x, t + 8 + captionHeight, width, std::max (0, r - 16 - captionHeight) };
    l.tab = { 0, t + r, w, h - t - f - s - r };
    const int k = std::min (32, w);
    l.settingsButton = { w - k + 2, 2, std::max (0, k - 4), std::max (0, std::min (32, h) - 4) };
    l.settings =
        settingsShown ? juce::Rectangle<int> (0, 32, w, std::max (0, std::max (0, h - 32) - 170)) : juce::Rectangle<int> (0, -h, w, h);
    return l;
}

MainContentComponent::MainContentComponent (uint64_t uid, ApplicationPreferences& applicationPreferences,
                                            GlobalPreferencesIfc& globalPreferences)
    : helpArea (applicationPreferences),
      settingsButton (juce::String::charToString (juce::juce_wchar (0xF013)), [] (float height) { return getFontAwesome (height); })
{
    tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 700);
    driverSettings = std::make_unique<DriverSettings>();
    deviceTab = std::make_unique<DeviceTab> (*driverSettings);
    addAndMakeVisible (*deviceTab);
    deviceCombo = std::make_unique<DeviceCombo> (deviceTab->manager, uid);
    deviceCombo->setTooltip ("Select active device.");
    addAndMakeVisible (*deviceCombo);
    deviceLabel.setText ("DEVICE", juce::dontSendNotification);
    deviceLabel.setColour (juce::Label::textColourId, juce::Colour (0xffa0a0a0));
    deviceLabel.setJustificationType (juce::Justification::centredLeft);
    deviceLabel.setFont (juce::Font (getHouseTypeface ("Grotesk Text 75")).withHeight (10.0f));
    addAndMakeVisible (deviceLabel);
    overlay.setAlpha (0.0f);
    addAndMakeVisible (overlay);
    settingsPanel = std::make_unique<ControlPanelSettingsComponent> (globalPreferences, *driverSettings, deviceTab->manager);
    addAndMakeVisible (*settingsPanel);
    addAndMakeVisible (headerBar);
    addAndMakeVisible (helpArea);
    addAndMakeVisible (separator);
    settingsButton.setColour (FontButton::textColourId, juce::Colour (0xffcdae7f).withAlpha (0.34f));
    settingsButton.setColour (FontButton::textOnColourId, juce::Colour (0xffcdae7f));
    settingsButton.setColour (FontButton::backgroundColourId, juce::Colour (0xff2b2b2b));
    settingsButton.setColour (FontButton::backgroundOnColourId, juce::Colour (0xff2b2b2b));
    settingsButton.setClickingTogglesState (true);
    addAndMakeVisible (settingsButton);
    settingsButton.addListener (this);
    settingsButton.setTooltip ("Show settings.");
    juce::Desktop::getInstance().getAnimator().addChangeListener (this);
    overlay.setVisible (false);
    setOpaque (true);
}

MainContentComponent::~MainContentComponent()
{
    juce::Desktop::getInstance().getAnimator().removeChangeListener (this);
    settingsButton.removeListener (this);
    deviceCombo.reset();
    settingsPanel.reset();
    deviceTab.reset();
    driverSettings.reset();
    tooltipWindow.reset();
}

void MainContentComponent::resized()
{
    const auto l = layoutFor (getWidth(), getHeight(), settingsButton.getToggleState());
    headerBar.setBounds (l.header);
    helpArea.setBounds (l.footer);
    overlay.setBounds (l.overlay);
    separator.setBounds (l.separator);
    deviceLabel.setBounds (l.caption);
    deviceCombo->setBounds (l.picker);
    deviceTab->setBounds (l.tab);
    settingsButton.setBounds (l.settingsButton);
    settingsPanel->setBounds (l.settings);
}

void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (0xff2b2b2b));
    g.fillRect (0, 0, getWidth(), std::min (getHeight(), 32));
}

void MainContentComponent::buttonClicked (juce::Button*)
{
    const int w = getWidth(), h = getHeight();
    juce::Rectangle<int> target (0, 32, w, std::max (0, std::max (0, h - 32) - settingsBottomGap));
    auto& animator = juce::Desktop::getInstance().getAnimator();
    if (settingsButton.getToggleState())
        animator.animateComponent (&overlay, overlay.getBounds(), 1.0f, 150, false, 0.1, 1.0);
    else
    {
        animator.animateComponent (&overlay, overlay.getBounds(), 0.0f, 150, false, 0.1, 1.0);
        target.setY (32 - h);
    }
    animator.animateComponent (settingsPanel.get(), target, 1.0f, 150, false, 0.1, 1.0);
}

void MainContentComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (!juce::Desktop::getInstance().getAnimator().isAnimating (&overlay))
        overlay.setVisible (overlay.getAlpha() != 0.0f);
}
