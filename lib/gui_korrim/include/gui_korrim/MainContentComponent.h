#pragma once
// Everything inside the drum machine's editor window, laid out at the design size and scaled by
// the window: header, the "Kit Editor" and "Sound Browser" sections, keyboard strip and footer.

#include "gui_machine/FontButton.h"
#include "gui_machine/LogoPart.h"
#include "gui_machine/SeparatedTabs.h"
#include "gui_shared/MainContentBase.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CommonAudioProcessor;
class FooterBar;
class HeaderSyncSettings;
class SidechainBtn;
class SoundBrowser;
class TandemlinkWelcomeScreen;
class TotalRecallButton;
class YetAnotherDeviceSelector;
class ZandorixMidiKeyboardComponent;

namespace Korrim
{
class KorrimAudioProcessor;
class KorrimKitSoundEditor;
class GlobalConfig;
class MidiPadsComponent;

class MainContentComponent : public MainContentBase,
                             public SafeChangeBroadcaster,
                             public SafeChangeListener,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener
{
public:
    static constexpr int designWidth = 1200;
    static constexpr int contentWidth = 1209;
    static constexpr int baseHeight = 708;
    static constexpr int keyboardHeight = 60;
    static constexpr int headerHeight = 32;
    static constexpr int footerHeight = 40;
    static constexpr juce::uint32 headerColour = 0xff0078a8;

    /** Makes the standalone program's audio capture button (processor, header colour); none when
        unset. The capture panel's library sets it. */
    using AudioCaptureButtonFactory = std::function<std::unique_ptr<juce::Button> (CommonAudioProcessor&, juce::Colour)>;
    static AudioCaptureButtonFactory& audioCaptureButtonFactory();

    /** The header logo drawing. */
    static std::unique_ptr<juce::Drawable> createLogoDrawable();

    explicit MainContentComponent (KorrimAudioProcessor& processor);
    ~MainContentComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged (juce::Component*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** The design height for the keyboard flag: 708 or 768. */
    static int designHeight (bool keyboardOpen) { return baseHeight + (keyboardOpen ? keyboardHeight : 0); }
    bool isKeyboardOpen() const;
    bool isStandalone() const;

    KorrimKitSoundEditor& getKitSoundEditor() const { return *kitSoundEditor; }
    ::SoundBrowser& getSoundBrowser() const { return *soundBrowser; }
    GlobalConfig& getGlobalConfig() const { return *globalConfig; }

    KorrimAudioProcessor& processor;
    std::unique_ptr<LogoPart> logo;
    juce::Label disconnectedLabel;
    SeparatedTabButtonBar tabBar;
    SeparatedTabbedComponent tabArea;
    juce::Viewport viewport;
    std::unique_ptr<TotalRecallButton> totalRecallButton;
    std::unique_ptr<SidechainBtn> sidechainButton;
    /** The standalone program's audio capture button (null in the plug-in or without a factory). */
    std::unique_ptr<juce::Button> audioCaptureButton;
    std::unique_ptr<FontButton> keyboardToggle;
    std::unique_ptr<HeaderSyncSettings> syncSettings;
    std::unique_ptr<YetAnotherDeviceSelector> deviceSelector;
    std::unique_ptr<FooterBar> footer;
    std::unique_ptr<MidiPadsComponent> pads;
    std::unique_ptr<ZandorixMidiKeyboardComponent> keyboard;
    juce::ComboBox zoomBox;
    std::unique_ptr<TandemlinkWelcomeScreen> welcomeScreen;

private:
    KorrimKitSoundEditor* kitSoundEditor = nullptr;
    ::SoundBrowser* soundBrowser = nullptr;
    GlobalConfig* globalConfig = nullptr;
};

using ::getBoundsInMainContentComponent;
} // namespace Korrim
