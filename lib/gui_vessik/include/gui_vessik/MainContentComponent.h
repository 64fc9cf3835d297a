#pragma once
// Everything inside the synthesizers' editor window, laid out at the design width and scaled by the
// window: header, the "Kit Editor" and "Sound Browser" sections, keyboard strip, footer and, in a
// plug-in, the first-start welcome screen.

#include "gui_machine/FontButton.h"
#include "gui_machine/LogoPart.h"
#include "gui_machine/SeparatedTabs.h"
#include "gui_shared/MainContentBase.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AudioCaptureControlPanelButton;
class FooterBar;
class HeaderSyncSettings;
class SidechainBtn;
class TandemlinkWelcomeScreen;
class TotalRecallButton;
class YetAnotherDeviceSelector;
class ZandorixMidiKeyboardComponent;

namespace Vessik
{
class VessikAudioProcessor;
class KitSoundEditor;
class SoundBrowser;

/** What tells the two models apart in the editor. */
struct ModelLook
{
    const char* name;
    juce::uint32 colour;
    /** The header logo: our own drawing, filled in the model colour. */
    const char* logoSvg;

    static const ModelLook& fourTrack();
    static const ModelLook& keyboard();
    /** The keyboard model's for an Ombrel processor, else the four-track model's. */
    static const ModelLook& of (const VessikAudioProcessor& processor);
};

class MainContentComponent : public MainContentBase,
                             public SafeChangeBroadcaster,
                             public SafeChangeListener,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener
{
public:
    static constexpr int designWidth = 1200;
    static constexpr int contentWidth = 1209;
    static constexpr int baseHeight = 728;
    static constexpr int keyboardHeight = 60;
    static constexpr int headerHeight = 32;
    static constexpr int footerHeight = 40;
    static constexpr int sectionRadioGroup = 3;

    /** The design height for the keyboard flag: 728 or 788. */
    static int designHeight (bool keyboardOpen) { return baseHeight + (keyboardOpen ? keyboardHeight : 0); }

    explicit MainContentComponent (VessikAudioProcessor& processor);
    ~MainContentComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** The plug-in setting "OpenedKeyboard". */
    bool isKeyboardOpened() const;
    bool isStandalone() const;
    const ModelLook& getModelLook() const noexcept { return look; }

    static juce::Button* createSectionTabButton (const juce::String& title);

    KitSoundEditor& getKitSoundEditor() const { return *kitSoundEditor; }
    SoundBrowser& getSoundBrowser() const { return *soundBrowser; }

    VessikAudioProcessor& processor;
    const ModelLook& look;
    SeparatedTabButtonBar sectionBar;
    SeparatedTabbedComponent sections;
    juce::Viewport viewport;
    std::unique_ptr<LogoPart> logo;
    std::unique_ptr<TotalRecallButton> totalRecallButton;
    std::unique_ptr<SidechainBtn> routingButton;
    std::unique_ptr<AudioCaptureControlPanelButton> audioCaptureButton;
    std::unique_ptr<FontButton> keyboardToggle;
    std::unique_ptr<FooterBar> footer;
    std::unique_ptr<HeaderSyncSettings> syncSettings;
    std::unique_ptr<YetAnotherDeviceSelector> deviceSelector;
    std::unique_ptr<ZandorixMidiKeyboardComponent> keyboard;
    juce::ComboBox zoomBox;
    /** Shown by nothing yet; laid over the body. */
    juce::Label disconnectedLabel;
    /** The trig selector A01 .. H16: given no place; choosing item k queues trig k - 1. */
    juce::ComboBox trigSelector;
    std::unique_ptr<TandemlinkWelcomeScreen> welcomeScreen;

private:
    KitSoundEditor* kitSoundEditor = nullptr;
    SoundBrowser* soundBrowser = nullptr;
};
} // namespace Vessik
