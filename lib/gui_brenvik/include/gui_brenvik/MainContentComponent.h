#pragma once
// Everything inside the sampler's editor window, laid out at 1209 x 612 (672 with the keyboard) and
// scaled by the window: header, the "Kit Editor" and "Sound Browser" sections, pads and keyboard,
// footer.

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
class TandemlinkWelcomeScreen;
class TotalRecallButton;
class YetAnotherDeviceSelector;
class ZandorixMidiKeyboardComponent;

namespace Brenvik
{
class BrenvikAudioProcessor;
class MidiPadsComponent;
class SoundBrowser;
class SoundEditor;

class MainContentComponent : public MainContentBase,
                             public SafeChangeBroadcaster,
                             public SafeChangeListener,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener
{
public:
    static constexpr int designWidth = 1200;
    static constexpr int contentWidth = 1209;
    static constexpr int baseHeight = 612;
    static constexpr int keyboardHeight = 60;
    static constexpr int headerHeight = 32;
    static constexpr int footerHeight = 40;
    static constexpr int sectionHeight = 728;
    /** The top of a section page the viewport shows at the design height (the band, when open, adds
        to the height below it): header and a 4-pixel rule above, the footer below. */
    static constexpr int shownSectionHeight = baseHeight - headerHeight - 4 - footerHeight;
    static constexpr juce::uint32 deviceColour = 0xff2d9eb2;
    static constexpr int keyboardLowest = 36;
    static constexpr int keyboardHighest = 84;

    /** The header logo drawing. */
    static std::unique_ptr<juce::Drawable> createLogoDrawable();
    /** The logical height for the keyboard flag: 612 or 672. */
    static int designHeight (bool keyboardOpen) { return baseHeight + (keyboardOpen ? keyboardHeight : 0); }

    explicit MainContentComponent (BrenvikAudioProcessor& processor);
    ~MainContentComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged (juce::Component*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    bool isKeyboardOpen() const;
    bool isStandalone() const;

    SoundEditor& getSoundEditor() const { return *soundEditor; }
    SoundBrowser& getSoundBrowser() const { return *soundBrowser; }

    BrenvikAudioProcessor& processor;
    SeparatedTabButtonBar sectionBar;
    SeparatedTabbedComponent sectionContent;
    juce::Viewport viewport;
    std::unique_ptr<LogoPart> logo;
    std::unique_ptr<AudioCaptureControlPanelButton> captureButton;
    std::unique_ptr<FontButton> keyboardToggle;
    std::unique_ptr<MidiPadsComponent> pads;
    std::unique_ptr<ZandorixMidiKeyboardComponent> keyboard;
    std::unique_ptr<FooterBar> footer;
    std::unique_ptr<YetAnotherDeviceSelector> deviceSelector;
    std::unique_ptr<HeaderSyncSettings> syncSettings;
    std::unique_ptr<TotalRecallButton> totalRecallButton;
    juce::ComboBox zoomBox;
    std::unique_ptr<TandemlinkWelcomeScreen> welcomeScreen;

private:
    SoundEditor* soundEditor = nullptr;
    SoundBrowser* soundBrowser = nullptr;
};
} // namespace Brenvik
