/*
 * Builds the main view: a header with logo, zoom box, device selector and tab bar, a scrolling
 * area with the preset and settings pages, and a footer. The tab bar and the page area are
 * separate objects linked only by index: sourceUpdated() passes the selected number from one to
 * the other. The zoom box stores its percentage in the plug-in state and resizes the parent in
 * comboBoxChanged(). resized() works with fixed offsets and skips parts that do not exist, such as
 * the capture button outside the standalone program.
 */
#include "gui_ardelon/MainContentComponent.h"

#include "gui_ardelon/PresetEditor.h"
#include "gui_ardelon/SettingsComponent.h"
#include "gui_machine/FontButton.h"
#include "gui_shared/AudioCaptureControlPanelButton.h"
#include "gui_shared/FooterBar.h"
#include "gui_shared/SectionButtons.h"
#include "gui_shared/TandemlinkWelcomeScreen.h"
#include "gui_shared/YetAnotherDeviceSelector.h"
#include "gui_machine/CustomTabButton.h"
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

namespace Ardelon
{
namespace
{
// A stylised stereo pair passing through a filter curve: the effects processor's mark in the header.
const char* const logoSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
<rect x="6" y="10" width="52" height="44" rx="8" fill="none" stroke="#b7706a" stroke-width="4"/>
<path d="M12 40 C 22 40, 24 20, 32 20 S 42 40, 52 40" fill="none" stroke="#f0f0f0" stroke-width="4" stroke-linecap="round"/>
<circle cx="20" cy="46" r="3" fill="#b7706a"/>
<circle cx="44" cy="46" r="3" fill="#b7706a"/>
</svg>)";
} // namespace

// Returns null if the SVG text cannot be parsed, so the caller must cope with a missing drawing.
std::unique_ptr<juce::Drawable> MainContentComponent::createLogoDrawable()
{
    if (auto xml = juce::parseXML (juce::String (logoSvg)))
        return juce::Drawable::createFromSVG (*xml);
    return nullptr;
}

bool MainContentComponent::isStandalone() const { return processor.isStandaloneWrapper(); }

MainContentComponent::MainContentComponent (ArdelonAudioProcessor& p) : processor (p)
{
    auto& preferences = processor.getPreferences();
    const juce::Colour accent (accentColour);

    // 1.
    deviceSelector = std::make_unique<YetAnotherDeviceSelector> (processor);
    deviceSelector->setColour (0x2002030, juce::Colour (0xff2b2b2b));
    if (isStandalone())
        audioCaptureButton = std::make_unique<AudioCaptureControlPanelButton> (processor, accent);
    logo = std::make_unique<LogoPart> (createLogoDrawable(), accent, "Ardelon");
    footer = std::make_unique<FooterBar> (processor.getNotificationManager());
    addAndMakeVisible (*deviceSelector);

    // 2. The two sections' contents.
    auto presets = std::make_unique<PresetEditor> (processor);
    auto settings = std::make_unique<SettingsComponent> (processor);
    // Plain pointers are kept because release() below gives the pages away to tabArea; this class
    // must not delete them.
    presetEditor = presets.get();
    settingsPage = settings.get();
    presets->setComponentID ("PresetEditor");
    presets->setVisible (true);
    settings->setComponentID ("Settings");
    settings->setVisible (true);
    // The order of these two calls must match the order of the tab titles added in step 5, since
    // only the index links a button to its page.
    tabArea.addTab (presets.release());
    tabArea.addTab (settings.release());
    tabArea.setSize (designWidth, tabHeight);
    tabArea.setCurrentTabIndex (0);

    // 3.
    if (audioCaptureButton != nullptr)
    {
        addAndMakeVisible (*audioCaptureButton);
        audioCaptureButton->setColour (FontButton::backgroundColourId, juce::Colour (0xff2b2b2b));
        audioCaptureButton->setColour (FontButton::backgroundOnColourId, juce::Colour (0xff2b2b2b));
    }
    processor.getPluginState().addChangeListener (this);
    tabBar.addChangeListener (this);
    tabBar.deselectOnSecondClick = false;
    addAndMakeVisible (tabBar);
    addAndMakeVisible (*logo);
    logo->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (viewport);

    // 4.
    viewport.setViewedComponent (&tabArea, false);
    // Only the horizontal bar can appear; the first argument is the vertical one.
    viewport.setScrollBarsShown (false, true);
    viewport.setScrollBarThickness (12);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);

    // 5.
    for (const auto* title : { "Preset Editor", "Settings" })
        tabBar.addTabButton (createSectionTabButton (title).release());
    tabBar.setVisible (true);
    tabBar.resized();
    resized();
    repaint();
    tabBar.setCurrentTabIndex (tabBar.getNumButtons() > 0 ? 0 : -1);

    // 6. Zoom.
    addAndMakeVisible (*footer);
    addAndMakeVisible (zoomBox);
    // Each item's id is its percentage, so getSelectedId() gives the zoom directly.
    for (int v : { 80, 100, 120, 140 })
        zoomBox.addItem (juce::String (v) + "%", v);
    // A stored scale is first limited to 80 to 140 and then checked against the list: 150 becomes
    // 140, while 110 is in range but not offered and falls back to 100.
    int start = juce::jlimit (80, 140, processor.getPluginState().getInt (StateIds::UIScale, 100));
    if (zoomBox.indexOfItemId (start) < 0)
        start = 100;
    // Sent asynchronously because there is no parent to resize during construction. By the time
    // the message arrives, the listener added on the next line is in place and comboBoxChanged()
    // applies the stored zoom.
    zoomBox.setSelectedId (start, juce::sendNotificationAsync);
    zoomBox.addListener (this);

    // 7. Welcome screen, in the plug-in only.
    if (!isStandalone() && preferences.getShowWelcomeScreen())
    {
        welcomeScreen = std::make_unique<TandemlinkWelcomeScreen> (processor);
        addAndMakeVisible (*welcomeScreen);
        // Placed above all the other children, without taking the keyboard focus.
        welcomeScreen->toFront (false);
    }
    else
    {
        preferences.setIsShowingWelcomeScreen (false);
    }
}

// Listeners are removed and the viewport lets go of tabArea before the members are destroyed, so
// none of them is left holding a pointer to something already gone.
MainContentComponent::~MainContentComponent()
{
    welcomeScreen.reset();
    processor.getPluginState().removeChangeListener (this);
    tabBar.removeChangeListener (this);
    zoomBox.removeListener (this);
    viewport.setViewedComponent (nullptr, false);
}

void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (0xff2b2b2b));
    g.fillRect (0, 0, getWidth(), juce::jmin (getHeight(), headerHeight));
}

// Lays out the header, viewport and footer. The constructor also calls it before the welcome
// screen exists, which is one reason for the null checks.
void MainContentComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    if (footer != nullptr && H >= footerHeight)
        footer->setBounds (0, H - footerHeight, W, footerHeight);
    zoomBox.setBounds (224, 8, 60, 16);
    // In a very low window the header gives way so that the footer keeps its full height.
    const int h = juce::jmin (headerHeight, H - footerHeight);
    if (logo != nullptr)
        logo->setBounds (0, 0, juce::jmin (W, 230), h);
    viewport.setBounds (-1, h, W + 2, juce::jmax (0, H - footerHeight - h));
    tabBar.setBounds (W - 170, (h - 32) / 2, 170, 32);
    // The selector ends at 298 + 344 = 642, exactly where the capture button begins.
    if (deviceSelector != nullptr)
        deviceSelector->setBounds (298, (h - 16) / 2, 344, 16);
    if (audioCaptureButton != nullptr)
        audioCaptureButton->setBounds (isStandalone() ? juce::Rectangle<int> (642, -3, 48, 40) : juce::Rectangle<int>());
    if (welcomeScreen != nullptr)
        welcomeScreen->setBounds (getLocalBounds());
    // Called by hand so that the scroll position is checked after every layout, even if the
    // viewport's own bounds did not change.
    childBoundsChanged (&viewport);
}

void MainContentComponent::childBoundsChanged (juce::Component*)
{
    // Keep the horizontal position valid for the new size.
    auto& bar = viewport.getHorizontalScrollBar();
    const auto total = bar.getRangeLimit();
    const double size = bar.getCurrentRangeSize();
    // With a range of 0 to 1000 and 800 visible, a start of 300 is pulled back to 200. The inner
    // jmax keeps the upper limit from falling below the lower one when everything fits.
    bar.setCurrentRange (juce::jlimit (total.getStart(), juce::jmax (total.getStart(), total.getEnd() - size), bar.getCurrentRangeStart()),
                         size);
}

void MainContentComponent::sourceUpdated (SafeChangeBroadcaster& source)
{
    // A negative index means that no tab is selected; the current page then stays.
    if (&source == &tabBar && tabBar.selectedIndex >= 0)
        tabArea.setCurrentTabIndex (tabBar.selectedIndex);
}

// Saves the chosen zoom and sizes the parent to match. An id of 0 means nothing is selected and is
// ignored, as it would shrink the parent to nothing.
void MainContentComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &zoomBox)
        return;
    const int v = zoomBox.getSelectedId();
    if (v <= 0)
        return;
    processor.getPluginState().setInt (StateIds::UIScale, v);
    if (auto* parent = getParentComponent())
        parent->setSize (juce::roundToInt (designWidth * v / 100.0), juce::roundToInt (designHeight * v / 100.0));
}
} // namespace Ardelon
