/*
 * Shows and hides a separate window with the audio capture panel, and tints the button while a
 * recording mode is requested. The first click builds panel, window and wrapper; later clicks only
 * change visibility, so the same panel lives on while hidden. The button owns the panel and the
 * window, and the window owns the wrapper, which merely refers to the panel. Changes in the plugin
 * state resize the window, and changes in the recorders recolour the button.
 */
#include "gui_shared/AudioCaptureControlPanelButton.h"

#include "gui_machine/HouseFonts.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "plugin_base/AudioRecorder.h"
#include "plugin_base/CommonAudioProcessor.h"
#include "zandorix/SnapshotImage.h"

#include <cmath>

namespace
{
/** The editor's zoom as a factor; a stored zoom that is not positive (a damaged state) reads as 100 %. */
float zoomFactor (CommonAudioProcessor& p)
{
    // Capped at ten times: 150 gives 1.5, 2500 gives 10.0, and 0 or -50 gives 1.0.
    const int percent = p.getPluginState().getInt (StateIds::UIScale, 100);
    return percent > 0 ? (float) juce::jmin (percent, 1000) / 100.0f : 1.0f;
}

// A device UID of 0 gives the processor's own name; any other UID without a stored name gives the
// fallback text.
juce::String deviceTitle (CommonAudioProcessor& p)
{
    auto& state = p.getPluginState();
    if (state.getInt64 (StateIds::SelectedDeviceUID, 0) == 0)
        return p.getName();
    const auto name = state.getSelectedDeviceName();
    return name.isNotEmpty() ? name : juce::String ("No Device Selected");
}
} // namespace

//==============================================================================
AudioCaptureControlPanelButton::AudioCaptureControlPanelWindow::AudioCaptureControlPanelWindow (const juce::String& title,
                                                                                                juce::Colour background)
    : juce::DocumentWindow (title, background, 0, true)
{
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    setTitleBarTextCentred (true);
    setResizable (false, false);
    setAlwaysOnTop (false);
}

bool AudioCaptureControlPanelButton::AudioCaptureControlPanelWindow::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::F6Key && key.getModifiers().isCtrlDown() && key.getModifiers().isShiftDown())
    {
        const auto folder = documentsFolder ? documentsFolder() : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        saveImageAsPng (*this, folder, "Tandemlink Audio Capture", (float) getWidth() * 10.0f);
        return true;
    }
    return false;
}

void AudioCaptureControlPanelButton::AudioCaptureControlPanelWindow::closeButtonPressed()
{
    // The window never deletes itself; its owner decides through this callback what closing means.
    if (onClose)
        onClose();
}

AudioCaptureControlPanelButton::AudioCaptureControlPanelWrapper::AudioCaptureControlPanelWrapper (AudioCaptureControlPanel& p) : panel (p)
{
    // Adding by reference passes no ownership, so deleting the wrapper leaves the panel alive.
    addAndMakeVisible (panel);
}

//==============================================================================
AudioCaptureControlPanelButton::AudioCaptureControlPanelButton (CommonAudioProcessor& p, juce::Colour background,
                                                                AudioCaptureControlPanel::Services s)
    : FontButton ("A", [] (float height) { return getFontZandorix (height); }),
      processor (p),
      windowBackground (background),
      services (std::move (s))
{
    setTooltip ("Show/hide audio capture window");
    setColour (FontButton::textColourId, juce::Colour (0x57f0f0f0));
    setColour (FontButton::textOnColourId, juce::Colour (0xfff0f0f0));
    processor.getPluginState().addChangeListener (this);
    processor.getRecorders().addChangeListener (this);
}

AudioCaptureControlPanelButton::~AudioCaptureControlPanelButton()
{
    // Both broadcasters must forget this listener before it goes, or a later change would call a
    // destroyed object.
    processor.getPluginState().removeChangeListener (this);
    processor.getRecorders().removeChangeListener (this);
    window.reset(); // and with it the wrapper; the panel goes after it
    panel.reset();
}

void AudioCaptureControlPanelButton::clicked()
{
    if (window == nullptr)
    {
        panel = std::make_unique<AudioCaptureControlPanel> (processor, services);
        panel->setSize (panelWidth, panelHeight);

        window = std::make_unique<AudioCaptureControlPanelWindow> (deviceTitle (processor) + " Audio Capture", windowBackground);
        window->documentsFolder = services.documentsFolder;
        // The window deletes the wrapper; false keeps it from taking its size from the content, as
        // updateWindowSize sets that.
        window->setContentOwned (new AudioCaptureControlPanelWrapper (*panel), false);
        window->centreAroundComponent (nullptr, panelWidth, panelHeight);
        // Hides instead of deleting, because this runs inside the window's own close handler. The
        // captured pointer holds because the window is destroyed with the button.
        window->onClose = [this]
        {
            window->setVisible (false);
            setToggleState (false, juce::dontSendNotification);
        };
        updateWindowSize();
    }

    if (!window->isVisible())
    {
        // Restored first, so that a window hidden while minimised does not come back minimised.
        window->setMinimised (false);
        window->setVisible (true);
        setToggleState (true, juce::dontSendNotification);
    }
    else
    {
        window->setVisible (false);
        setToggleState (false, juce::dontSendNotification);
    }
}

void AudioCaptureControlPanelButton::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &processor.getRecorders())
        updateButtonColours (processor.getRecorders().getRequestedMode() != AudioRecorderCollection::stopped);
    else if (&source == &processor.getPluginState())
        updateWindowSize();
}

void AudioCaptureControlPanelButton::updateButtonColours (bool capturing)
{
    // The idle look repeats the constructor's colours: 0.34 * 255 rounds to 87, which is alpha
    // 0x57. Capturing gives 173.
    juce::Colour c (0xfff0f0f0);
    float opacity = 0.34f;
    if (capturing)
    {
        // Under another look and feel the colour stays as it is and only the opacity tells that
        // capturing is on.
        if (auto* lf = LookAndFeelZandorix::from (*this))
            c = lf->getHueShades (0).bright;
        opacity = 0.68f;
    }
    setColour (FontButton::textColourId, c.withAlpha ((juce::uint8) std::lround (opacity * 255.0f)));
    setColour (FontButton::textOnColourId, c);
}

void AudioCaptureControlPanelButton::updateWindowSize()
{
    // State changes can arrive before the first click has built anything.
    if (window == nullptr)
        return;
    const float s = zoomFactor (processor);
    // Only the panel's part is zoomed. At 1.5, a panel of 400 by 300 under a title bar of 26 needs
    // 600 by 476.
    window->setSize ((int) std::lround (panelWidth * s), (int) std::lround (panelHeight * s) + window->getTitleBarHeight());
    // The transform scales drawing and mouse positions together, so the panel's own layout keeps
    // its unscaled size.
    panel->setTransform (juce::AffineTransform::scale (s));
}
