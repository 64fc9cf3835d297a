#pragma once

#include "gui_machine/FontButton.h"
#include "gui_shared/AudioCaptureControlPanel.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CommonAudioProcessor;

/** The header button that shows and hides the audio capture window. The panel and its window are
    made on the first click and kept for the button's lifetime; the glyph turns red while a capture
    runs and the window follows the editor's zoom. */
class AudioCaptureControlPanelButton : public FontButton, public SafeChangeListener
{
public:
    static constexpr int panelWidth = 620;
    static constexpr int panelHeight = 564;

    /** The desktop window around the panel; its close button only hides it. */
    class AudioCaptureControlPanelWindow : public juce::DocumentWindow
    {
    public:
        AudioCaptureControlPanelWindow (const juce::String& title, juce::Colour background);
        bool keyPressed (const juce::KeyPress&) override;
        void closeButtonPressed() override;

        std::function<void()> onClose;
        /** Where Ctrl+Shift+F6 writes the window's picture. */
        std::function<juce::File()> documentsFolder;
    };

    /** The window's content: holds the panel (not owned) at its own size, scaled by a transform. */
    class AudioCaptureControlPanelWrapper : public juce::Component
    {
    public:
        explicit AudioCaptureControlPanelWrapper (AudioCaptureControlPanel& panel);

        AudioCaptureControlPanel& panel;
    };

    AudioCaptureControlPanelButton (CommonAudioProcessor& processor, juce::Colour windowBackground,
                                    AudioCaptureControlPanel::Services services = AudioCaptureControlPanel::defaultServices());
    ~AudioCaptureControlPanelButton() override;

    void clicked() override;
    void sourceUpdated (SafeChangeBroadcaster&) override;

    AudioCaptureControlPanel* getPanel() const noexcept { return panel.get(); }
    AudioCaptureControlPanelWindow* getWindow() const noexcept { return window.get(); }

private:
    void updateButtonColours (bool capturing);
    void updateWindowSize();

    CommonAudioProcessor& processor;
    const juce::Colour windowBackground;
    AudioCaptureControlPanel::Services services;
    std::unique_ptr<AudioCaptureControlPanel> panel;
    std::unique_ptr<AudioCaptureControlPanelWindow> window;
};
