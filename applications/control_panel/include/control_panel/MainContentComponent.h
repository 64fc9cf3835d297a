#pragma once
// The whole visible window below the title bar: header, device row, device page, the settings page
// that slides over it, the dimming overlay and the footer with the zoom selector.
#include "control_panel/DriverSettings.h"
#include "gui_machine/FontButton.h"
#include "gui_machine/Icons.h"
#include "gui_machine/ZandorixImageLogoComponent.h"
#include "zandorix/ApplicationPreferences.h"
#include "zandorix/GlobalPreferencesIfc.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ControlPanelSettingsComponent;
class DeviceCombo;
class DeviceTab;

class Separator : public juce::Component
{
public:
    void paint (juce::Graphics&) override;
};

class HeaderBar : public juce::Component
{
public:
    HeaderBar();
    void paint (juce::Graphics&) override;

    std::unique_ptr<juce::Drawable> logo;
};

class HelpArea : public juce::Component, public juce::ComboBox::Listener
{
public:
    explicit HelpArea (ApplicationPreferences& applicationPreferences);
    ~HelpArea() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    /** The logo's active area: 12 pixels in from its top and bottom. */
    static bool isOnLogoLink (juce::Point<int> position, int logoWidth, int logoHeight);

    juce::ComboBox zoomSelector;
    /** The maker's mark; it opens nothing itself: this footer decides where its link is. */
    std::unique_ptr<zandorix::ZandorixImageLogoComponent> logo;
    juce::URL logoLink { zandorix::ZandorixImageLogoComponent::websiteUrl };

private:
    ApplicationPreferences& applicationPreferences;
};

class MainContentComponent : public juce::Component, public juce::Button::Listener, public juce::ChangeListener
{
public:
    class Overlay : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xcc000000)); }
    };

    struct Layout
    {
        juce::Rectangle<int> header, footer, overlay, separator, caption, picker, tab, settingsButton, settings;
    };
    /** Where every child goes in a content of w x h. */
    static Layout layoutFor (int w, int h, bool settingsShown);

    MainContentComponent (uint64_t commandLineUid, ApplicationPreferences& applicationPreferences, GlobalPreferencesIfc& globalPreferences);
    ~MainContentComponent() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<DriverSettings> driverSettings;
    HeaderBar headerBar;
    HelpArea helpArea;
    Separator separator;
    std::unique_ptr<DeviceTab> deviceTab;
    juce::Label deviceLabel;
    std::unique_ptr<DeviceCombo> deviceCombo;
    const int headerHeight = 28;
    const int settingsBottomGap = 170;
    FontButton settingsButton;
    std::unique_ptr<ControlPanelSettingsComponent> settingsPanel;
    Overlay overlay;
};
