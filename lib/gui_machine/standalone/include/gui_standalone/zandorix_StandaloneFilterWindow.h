/*
 * Puts an audio processor, the player that drives it and the device manager under one holder,
 * which the main window owns. The holder exposes two observable values, input muting and a missing
 * output device; the window's content component has a notification strip for each. Flags that
 * another thread may read are kept as atomics beside the observable values. The settings dialog
 * receives the holder and a device manager by reference, so both must outlive it.
 */
#pragma once
// The standalone programs' plug-in holder (the processor on the computer's audio and MIDI devices),
// its settings dialog and the main window that shows the processor's editor.

#include "gui_standalone/StandaloneOptions.h"
#include "gui_standalone/ZandorixAudioDeviceSelectorComponent.h"

#include "gui_machine/Labels.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <memory>

namespace zandorix
{
/** A device manager whose types are the framework's ALSA and JACK types and the ASIO type, or the test
    type alone when TANDEMLINK_TEST_AUDIO is set. */
class StandaloneDeviceManager : public juce::AudioDeviceManager
{
public:
    // Types added to the array belong to it and are deleted with it, so each needs its own heap
    // object.
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;
};

// The three audioDevice callbacks come from the device side, and the sample callback runs on the
// audio thread. Change messages, the timer and Value notifications arrive on the message thread.
// State used on both sides therefore has to be atomic or otherwise guarded.
class StandalonePluginHolder : public juce::AudioIODeviceCallback,
                               public juce::ChangeListener,
                               public juce::Timer,
                               private juce::Value::Listener
{
public:
    StandalonePluginHolder (juce::PropertySet* settings, StandaloneOptions* options);
    ~StandalonePluginHolder() override;

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels, float* const* outputChannelData,
                                           int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    // Being virtual, these two can be replaced by a subclass, but a call made from this class's
    // own constructor or destructor still runs the versions declared here.
    virtual void createPlugin();
    virtual void deletePlugin();

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    void startPlaying();
    void stopPlaying();
    void savePluginState();
    void reloadPluginState();
    /** Decodes a stored "filterState"; false when the text is not a whole, consistent encoding. */
    static bool decodePluginState (const juce::String& text, juce::MemoryBlock& data);

    // Both getters return the Value itself by reference, so a caller can attach a listener or
    // refer another Value to the same source instead of polling.
    juce::Value& getMuteInputValue() { return shouldMuteInput; }
    juce::Value& getNoOutputDeviceValue() { return noOutputDeviceSelected; }
    bool getProcessorHasPotentialFeedbackLoop() const { return processorHasPotentialFeedbackLoop; }

    void showAudioSettingsDialog();

    // Null while no processor exists, so callers have to check. The unique_ptr keeps ownership; do
    // not store the pointer across deletePlugin or delete it.
    juce::AudioProcessor* getProcessor() const { return processor.get(); }
    juce::AudioDeviceManager& getDeviceManager() { return deviceManager; }
    // Falls back to 512 samples when the holder was given no options.
    int getMaxBufferSize() const { return options != nullptr ? options->maxBufferSize : 512; }
    bool isDeviceRunning() const { return deviceRunning.load(); }
    /** Samples the silent input block holds per channel. */
    int getEmptyBufferCapacity() const { return emptyBuffer.getNumSamples(); }

    class SettingsComponent;
    class SettingsViewportWrapper;

    juce::PropertySet* settings;
    // Members are destroyed in reverse order: the player first, then the device manager, and the
    // processor after both. Keep this order, since the player works with a processor that it does
    // not own.
    std::unique_ptr<juce::AudioProcessor> processor;
    StandaloneDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;

private:
    void init();
    void reloadAudioDeviceState();
    void validateAudioDeviceState();
    void valueChanged (juce::Value&) override;
    void updateNoOutputDevice();

    StandaloneOptions* options;
    bool processorHasPotentialFeedbackLoop = true;
    bool turnedScreenSaverOff = false;
    // A juce::Value may not be read from the audio thread, so muteInput holds the same flag as a
    // plain atomic. Both start as true; code that changes one must keep the other in step.
    juce::Value shouldMuteInput { juce::var (true) };
    std::atomic<bool> muteInput { true };
    juce::Value noOutputDeviceSelected { juce::var (false) };
    juce::AudioBuffer<float> emptyBuffer;
    std::atomic<bool> deviceRunning { false };
    juce::AudioDeviceManager::AudioDeviceSetup lastAudioDeviceSetup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandalonePluginHolder)
};

// Holds the device selector and the mute controls by value, so they live exactly as long as this
// component. The holder is kept by reference and must outlive it.
class StandalonePluginHolder::SettingsComponent : public juce::Component
{
public:
    static constexpr int minimumWidth = 400;
    static constexpr int minimumHeight = 450;
    static constexpr int muteControlHeight = 80;
    // Width in use until setPictureWidth replaces it.
    static constexpr int defaultPictureWidth = 7680;

    SettingsComponent (StandalonePluginHolder& holder, juce::AudioDeviceManager& deviceManager, int minInputChannels, int maxInputChannels,
                       int minOutputChannels, int maxOutputChannels, int maxBufferSize);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    int getHeightNeeded() const;

    /** The width of the picture Ctrl+Shift+End writes. */
    void setPictureWidth (int width) { pictureWidth = width; }

    ZandorixAudioDeviceSelectorComponent& getDeviceSelector() { return deviceSelector; }
    juce::ToggleButton& getMuteButton() { return muteButton; }
    SmallLabel& getMuteLabel() { return muteLabel; }

private:
    StandalonePluginHolder& owner;
    ZandorixAudioDeviceSelectorComponent deviceSelector;
    SmallLabel muteLabel { "Mutes" };
    juce::ToggleButton muteButton { "Mute audio input" };
    int pictureWidth = defaultPictureWidth;
};

// Puts the settings inside a viewport, so that content taller than the dialog can still be
// reached. The settings are 50 pixels narrower than the dialog (500 - 450).
class StandalonePluginHolder::SettingsViewportWrapper : public juce::Component
{
public:
    static constexpr int dialogWidth = 500;
    static constexpr int settingsWidth = 450;

    SettingsViewportWrapper (StandalonePluginHolder& holder, juce::AudioDeviceManager& deviceManager, int minInputChannels,
                             int maxInputChannels, int minOutputChannels, int maxOutputChannels, int maxBufferSize);
    ~SettingsViewportWrapper() override;
    void resized() override;

    // Dereferences the pointer without a check, so it is valid only while the settings component
    // exists.
    SettingsComponent& getSettingsComponent() { return *settingsComponent; }
    juce::Viewport& getViewport() { return viewport; }

private:
    // Declared before the settings component so that it is destroyed after it; the viewed
    // component can then still detach itself from a living viewport.
    juce::Viewport viewport;
    std::unique_ptr<SettingsComponent> settingsComponent;
};

class StandaloneFilterWindow : public juce::DocumentWindow, public juce::Button::Listener, public juce::ApplicationCommandTarget
{
public:
    // Numbering starts at 1 because JUCE does not accept 0 as a command id.
    enum CommandIds
    {
        showSettingsCommand = 1
    };
    static constexpr int notificationHeight = 30;

    StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settings,
                            StandaloneOptions* options);
    // Members are destroyed before the DocumentWindow base. The content's editor depends on the
    // holder's processor, so the content has to go while pluginHolder still exists.
    ~StandaloneFilterWindow() override;

    void closeButtonPressed() override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // Continues the command search at the parent components; a window without a parent yields null
    // here.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return findFirstTargetParentComponent(); }
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

    // Virtual so that a subclass can supply another holder. The result can be null, because it is
    // whatever the unique_ptr holds.
    virtual StandalonePluginHolder* getPluginHolder() { return pluginHolder.get(); }

    juce::TextButton& getOptionsButton() { return optionsButton; }
    juce::ApplicationCommandManager& getCommandManager() { return commandManager; }

    /** What the close button does after storing the plug-in state (the application's quit). */
    std::function<void()> onQuit;

    class MainContentComponent;

private:
    juce::PropertySet* settings;
    std::unique_ptr<StandalonePluginHolder> pluginHolder;
    juce::ApplicationCommandManager commandManager;
    juce::TextButton optionsButton { "Options" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterWindow)
};

// Shows the processor's editor together with the two notification strips. It keeps a reference to
// the window, so it must not outlive it.
class StandaloneFilterWindow::MainContentComponent : public juce::Component, private juce::Value::Listener, private juce::ComponentListener
{
public:
    class NotificationArea : public juce::Component
    {
    public:
        explicit NotificationArea (const juce::String& text);
        void paint (juce::Graphics&) override;
        void resized() override;
        juce::Label& getLabel() { return notification; }

    private:
        juce::Label notification { "notification" };
    };

    // The text quotes two captions defined elsewhere here: "Options" on the window's button and
    // "Mute audio input" on the settings' toggle. Change them together, or the hint points to
    // controls the user cannot find.
    static constexpr const char* muteText = "Audio input is muted. Click Options, and then untick \"Mute audio input\" to unmute.";
    static constexpr const char* noOutputText = "No output device is selected";

    explicit MainContentComponent (StandaloneFilterWindow& owner);
    ~MainContentComponent() override;

    void resized() override;

    NotificationArea& getMuteNotification() { return muteNotification; }
    NotificationArea& getNoOutputNotification() { return noOutputNotification; }
    juce::AudioProcessorEditor* getEditor() const { return editor.get(); }

private:
    void valueChanged (juce::Value&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void applyMute (bool show);
    void applyNoOutput (bool show);
    void updateSize();

    StandaloneFilterWindow& owner;
    NotificationArea muteNotification { muteText };
    NotificationArea noOutputNotification { noOutputText };
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool showMuteNotification = false;
    bool showNoOutputNotification = false;
    // Values owned by this component rather than references to the holder's. Listeners belong to
    // the Value object they were added to, so these registrations end with the component.
    juce::Value muteValue, noOutputValue;
};
} // namespace zandorix
