/*
 * Gathers the controls of the editor window in one component, which takes their button, combo box
 * and change callbacks itself and keeps a reference to the processor. Its measurements are
 * compile-time constants and designHeight is static, so a window size can be worked out before any
 * content exists. The two section pages are reached through plain pointers that start null, while
 * most other parts are held by value or by unique_ptr.
 */
#pragma once
// Everything inside the FM synthesizer's editor window, laid out at the design size and scaled by
// the window: header, the "Kit Editor" and "Sound Browser" sections, keyboard strip and footer.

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
class TotalRecallButton;
class YetAnotherDeviceSelector;
class ZandorixMidiKeyboardComponent;

namespace Faltrum
{
class FaltrumAudioProcessor;
class SoundEditor;
class SoundBrowser;

class MainContentComponent : public MainContentBase,
                             public SafeChangeBroadcaster,
                             public SafeChangeListener,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener
{
public:
    static constexpr int designWidth = 1200;
    // 1209 - 1200 = 9 units more than designWidth, so the two are not interchangeable when a scale
    // is derived from a width.
    static constexpr int contentWidth = 1209;
    static constexpr int baseHeight = 614;
    static constexpr int keyboardHeight = 60;
    static constexpr int headerHeight = 32;
    static constexpr int footerHeight = 40;
    static constexpr juce::uint32 accentColour = 0xfffe7652;

    /** The header's circular logo. */
    static std::unique_ptr<juce::Drawable> createLogoDrawable();
    /** The design height: 614, or 674 with the keyboard. */
    static int designHeight (bool keyboardShown) { return baseHeight + (keyboardShown ? keyboardHeight : 0); }

    explicit MainContentComponent (FaltrumAudioProcessor& processor);
    // Must be defined where the forward-declared classes above are complete, because the
    // unique_ptr members delete them there.
    ~MainContentComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // JUCE calls this for moves and resizes of direct children, including those made by resized(),
    // so changing child bounds here can re-enter it.
    void childBoundsChanged (juce::Component*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    bool isKeyboardShown() const;
    bool isStandalone() const;

    // Dereferences without a null check, so it may be called only after the pointer has been set.
    SoundEditor& getSoundEditor() const { return *soundEditor; }
    SoundBrowser& getSoundBrowser() const { return *soundBrowser; }

    FaltrumAudioProcessor& processor;
    SeparatedTabButtonBar sectionButtons;
    SeparatedTabbedComponent sections;
    juce::Viewport sectionViewport;
    std::unique_ptr<LogoPart> logo;
    std::unique_ptr<AudioCaptureControlPanelButton> captureButton;
    std::unique_ptr<FontButton> keyboardButton;
    std::unique_ptr<ZandorixMidiKeyboardComponent> keyboard;
    std::unique_ptr<FooterBar> footer;
    std::unique_ptr<YetAnotherDeviceSelector> deviceSelector;
    std::unique_ptr<HeaderSyncSettings> syncSettings;
    std::unique_ptr<TotalRecallButton> totalRecallButton;
    juce::ComboBox zoomBox;

private:
    SoundEditor* soundEditor = nullptr;
    SoundBrowser* soundBrowser = nullptr;
};
} // namespace Faltrum
