#pragma once
// Everything inside the effects processor's editor window, laid out at 1209 x 743 and scaled by the
// window: header with logo, zoom box, device selector and capture button, the "Preset Editor" and
// "Settings" sections, and the footer.

#include "gui_machine/LogoPart.h"
#include "gui_machine/SeparatedTabs.h"
#include "gui_shared/MainContentBase.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AudioCaptureControlPanelButton;
class FooterBar;
class TandemlinkWelcomeScreen;
class YetAnotherDeviceSelector;

namespace Ardelon
{
class ArdelonAudioProcessor;
class PresetEditor;
class SettingsComponent;

class MainContentComponent : public MainContentBase,
                             public SafeChangeBroadcaster,
                             public SafeChangeListener,
                             public juce::ComboBox::Listener
{
public:
    static constexpr int designWidth = 1200;
    static constexpr int designHeight = 743;
    static constexpr int contentWidth = 1209;
    static constexpr int headerHeight = 32;
    static constexpr int footerHeight = 40;
    static constexpr int tabHeight = 662;
    static constexpr juce::uint32 accentColour = 0xffb7706a;

    /** The header logo drawing. */
    static std::unique_ptr<juce::Drawable> createLogoDrawable();

    explicit MainContentComponent (ArdelonAudioProcessor& processor);
    ~MainContentComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged (juce::Component*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void comboBoxChanged (juce::ComboBox*) override;

    bool isStandalone() const;
    PresetEditor& getPresetEditor() const { return *presetEditor; }
    SettingsComponent& getSettings() const { return *settingsPage; }

    ArdelonAudioProcessor& processor;
    std::unique_ptr<YetAnotherDeviceSelector> deviceSelector;
    /** Only in the standalone program. */
    std::unique_ptr<AudioCaptureControlPanelButton> audioCaptureButton;
    SeparatedTabButtonBar tabBar;
    SeparatedTabbedComponent tabArea;
    juce::Viewport viewport;
    std::unique_ptr<LogoPart> logo;
    std::unique_ptr<FooterBar> footer;
    juce::ComboBox zoomBox;
    std::unique_ptr<TandemlinkWelcomeScreen> welcomeScreen;

private:
    PresetEditor* presetEditor = nullptr;
    SettingsComponent* settingsPage = nullptr;
};
} // namespace Ardelon
