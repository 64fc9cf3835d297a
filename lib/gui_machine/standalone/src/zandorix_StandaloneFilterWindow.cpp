#include "gui_standalone/zandorix_StandaloneFilterWindow.h"

#include "gui_standalone/AsioAudioIODeviceType.h"
#include "gui_standalone/TestAudioIODeviceType.h"

#include "zandorix/ZandorixLogger.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace zandorix
{
void StandaloneDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    if (TestAudioIODeviceType::isSelectedByEnvironment())
    {
        types.add (new TestAudioIODeviceType());
        return;
    }
    if (auto* alsa = juce::AudioIODeviceType::createAudioIODeviceType_ALSA())
        types.add (alsa);
    if (auto* jack = juce::AudioIODeviceType::createAudioIODeviceType_JACK())
        types.add (jack);
    types.add (new AsioAudioIODeviceType());
}

//==============================================================================
StandalonePluginHolder::StandalonePluginHolder (juce::PropertySet* settingsToUse, StandaloneOptions* optionsToUse)
    : settings (settingsToUse), options (optionsToUse)
{
    shouldMuteInput.addListener (this);
    // The framework's X11 call needs a display connection; a headless process has no screen saver.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr && juce::Desktop::isScreenSaverEnabled())
    {
        juce::Desktop::setScreenSaverEnabled (false);
        turnedScreenSaverOff = true;
    }
    deviceManager.addChangeListener (this);
    createPlugin();
    init();
    updateNoOutputDevice();
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    stopTimer();
    deletePlugin();

    if (settings != nullptr)
    {
        const auto xml = deviceManager.createStateXml();
        settings->setValue ("audioSetup",
                            xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String());
        settings->setValue ("shouldMuteInput", (bool) shouldMuteInput.getValue());
    }

    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (this);
    stopTimer();
    deviceManager.removeChangeListener (this);
    shouldMuteInput.removeListener (this);
    // Given back while the window system is up: the framework's shut-down turns a screen saver left off
    // on again after it has deleted the window system, which brings a new one (and display connection)
    // back that nothing deletes.
    if (turnedScreenSaverOff)
        juce::Desktop::setScreenSaverEnabled (true);
}

void StandalonePluginHolder::init()
{
    deviceManager.addAudioCallback (this);
    deviceManager.addMidiInputDeviceCallback ({}, &player);
    reloadAudioDeviceState();
    validateAudioDeviceState();
    reloadPluginState();
    startPlaying();
}

void StandalonePluginHolder::createPlugin()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor.reset (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    if (processor == nullptr)
    {
        processorHasPotentialFeedbackLoop = false;
        return;
    }
    processor->disableNonMainBuses();
    processor->setRateAndBufferSizeDetails (44100.0, 512);
    processorHasPotentialFeedbackLoop = processor->getMainBusNumInputChannels() > 0 && processor->getMainBusNumOutputChannels() > 0;
}

void StandalonePluginHolder::deletePlugin()
{
    stopPlaying();
    processor.reset();
}

void StandalonePluginHolder::startPlaying() { player.setProcessor (processor.get()); }

void StandalonePluginHolder::stopPlaying() { player.setProcessor (nullptr); }

void StandalonePluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;
    juce::MemoryBlock data;
    processor->getStateInformation (data);
    settings->setValue ("filterState", data.toBase64Encoding());
}

bool StandalonePluginHolder::decodePluginState (const juce::String& text, juce::MemoryBlock& data)
{
    // "<byte count>.<encoded bytes>": the count must be what the text holds, so that a damaged value
    // neither allocates a made-up size nor hands zero padding to the processor.
    const int dot = text.indexOfChar ('.');
    if (dot <= 0 || !text.substring (0, dot).containsOnly ("0123456789") || dot > 9)
        return false;
    const auto declared = text.substring (0, dot).getLargeIntValue();
    const auto encodedChars = (juce::int64) (text.length() - dot - 1);
    if (declared > (encodedChars * 6) / 8 + 1)
        return false;
    if (!data.fromBase64Encoding (text))
        return false;
    return data.toBase64Encoding() == text;
}

void StandalonePluginHolder::reloadPluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;
    juce::MemoryBlock data;
    if (decodePluginState (settings->getValue ("filterState"), data) && data.getSize() > 0)
        processor->setStateInformation (data.getData(), (int) data.getSize());
}

void StandalonePluginHolder::reloadAudioDeviceState()
{
    std::unique_ptr<juce::XmlElement> savedState;
    if (settings != nullptr)
    {
        savedState = settings->getXmlValue ("audioSetup");
        shouldMuteInput.setValue (settings->getBoolValue ("shouldMuteInput", false));
    }
    else
    {
        shouldMuteInput.setValue (false);
    }
    muteInput.store ((bool) shouldMuteInput.getValue());

    const int inputs = processor != nullptr ? processor->getMainBusNumInputChannels() : 0;
    const int outputs = processor != nullptr ? processor->getMainBusNumOutputChannels() : 0;
    deviceManager.initialise (inputs, outputs, savedState.get(), true, {}, nullptr);
}

void StandalonePluginHolder::validateAudioDeviceState()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
        return;
    const int limit = getMaxBufferSize();
    if (device->getCurrentBufferSizeSamples() <= limit)
        return;
    auto setup = deviceManager.getAudioDeviceSetup();
    setup.bufferSize = limit;
    const auto error = deviceManager.setAudioDeviceSetup (setup, true);
    if (error.isEmpty())
        TL_LOG_DEBUG ("Reset too large buffer size used from settings file.");
    else
        TL_LOG_ERROR ("Failed to reset buffer size to {}, error: {}", limit, error.toStdString());
}

void StandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                               float* const* outputChannelData, int numOutputChannels, int numSamples,
                                                               const juce::AudioIODeviceCallbackContext& context)
{
    deviceRunning.store (true);
    if (!muteInput.load() || numInputChannels <= 0)
    {
        player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData, numOutputChannels, numSamples,
                                                 context);
        return;
    }

    // Silent input: the block was sized when the device started; a device that delivers more
    // samples, or more channels, than that is processed in parts that fit it.
    const int capacity = emptyBuffer.getNumSamples();
    if (capacity <= 0 || emptyBuffer.getNumChannels() < numInputChannels)
    {
        for (int c = 0; c < numOutputChannels; ++c)
            if (outputChannelData[c] != nullptr)
                juce::FloatVectorOperations::clear (outputChannelData[c], numSamples);
        return;
    }
    emptyBuffer.clear();
    float* outputs[64];
    const int numOuts = juce::jmin (numOutputChannels, (int) std::size (outputs));
    for (int done = 0; done < numSamples;)
    {
        const int part = juce::jmin (capacity, numSamples - done);
        for (int c = 0; c < numOuts; ++c)
            outputs[c] = outputChannelData[c] != nullptr ? outputChannelData[c] + done : nullptr;
        player.audioDeviceIOCallbackWithContext (emptyBuffer.getArrayOfReadPointers(), numInputChannels, outputs, numOuts, part, context);
        done += part;
    }
}

void StandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    int largest = device->getCurrentBufferSizeSamples();
    for (auto size : device->getAvailableBufferSizes())
        largest = juce::jmax (largest, size);
    emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(), juce::jmax (0, largest));
    emptyBuffer.clear();
    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (nullptr);
}

void StandalonePluginHolder::audioDeviceStopped()
{
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
    lastAudioDeviceSetup = deviceManager.getAudioDeviceSetup();
    deviceRunning.store (false);
    startTimer (1000);
}

void StandalonePluginHolder::timerCallback()
{
    if (deviceRunning.load())
    {
        stopTimer();
        return;
    }
    deviceManager.closeAudioDevice();
    deviceManager.setAudioDeviceSetup (lastAudioDeviceSetup, false);
}

void StandalonePluginHolder::changeListenerCallback (juce::ChangeBroadcaster*) { updateNoOutputDevice(); }

void StandalonePluginHolder::updateNoOutputDevice()
{
    noOutputDeviceSelected.setValue (deviceManager.getAudioDeviceSetup().outputDeviceName.isEmpty());
}

void StandalonePluginHolder::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (shouldMuteInput))
        muteInput.store ((bool) shouldMuteInput.getValue());
}

void StandalonePluginHolder::showAudioSettingsDialog()
{
    const int inputs = processor != nullptr ? processor->getMainBusNumInputChannels() : 0;
    const int outputs = processor != nullptr ? processor->getMainBusNumOutputChannels() : 0;
    auto content = std::make_unique<SettingsViewportWrapper> (*this, deviceManager, inputs, inputs, outputs, outputs, getMaxBufferSize());
    content->setSize (SettingsViewportWrapper::dialogWidth, content->getSettingsComponent().getHeightNeeded());

    juce::DialogWindow::LaunchOptions o;
    o.dialogTitle = TRANS ("Audio/MIDI Settings");
    o.dialogBackgroundColour = content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    o.content.setOwned (content.release());
    o.componentToCentreAround = nullptr;
    o.escapeKeyTriggersCloseButton = true;
    o.useNativeTitleBar = true;
    o.resizable = true;
    o.useBottomRightCornerResizer = false;
    o.launchAsync();
}

//==============================================================================
StandalonePluginHolder::SettingsComponent::SettingsComponent (StandalonePluginHolder& holder, juce::AudioDeviceManager& deviceManager,
                                                              int minInputChannels, int maxInputChannels, int minOutputChannels,
                                                              int maxOutputChannels, int maxBufferSize)
    : owner (holder),
      deviceSelector (deviceManager, minInputChannels, maxInputChannels, minOutputChannels, maxOutputChannels, true, false, true, false,
                      maxBufferSize)
{
    muteButton.setClickingTogglesState (true);
    setOpaque (true);
    muteButton.getToggleStateValue().referTo (owner.getMuteInputValue());
    addAndMakeVisible (deviceSelector);
    if (owner.getProcessorHasPotentialFeedbackLoop())
    {
        addAndMakeVisible (muteButton);
        addAndMakeVisible (muteLabel);
    }
}

void StandalonePluginHolder::SettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void StandalonePluginHolder::SettingsComponent::resized()
{
    const int w = getWidth();
    const int W = juce::jmax (w, minimumWidth);
    const int H = juce::jmax (getHeight(), minimumHeight);
    juce::Rectangle<int> r (0, 0, W, H);
    if (owner.getProcessorHasPotentialFeedbackLoop())
    {
        const int t = juce::jmin (24, H);
        muteLabel.setBounds (juce::roundToInt (w * 0.05), 0, juce::jmax (0, juce::roundToInt (w * 0.9)), t);
        r.removeFromTop (t);
        const int i = deviceSelector.getItemHeight();
        muteButton.setBounds ((int) (W * 0.05), i / 2 + 8, (int) (W * 0.9), i);
        r.removeFromTop (juce::jmin (r.getHeight(), i));
    }
    deviceSelector.setBounds (0, r.getY(), W, r.getHeight());
}

int StandalonePluginHolder::SettingsComponent::getHeightNeeded() const
{
    const int i = deviceSelector.getItemHeight();
    const int s = i / 4;
    auto& selector = const_cast<ZandorixAudioDeviceSelectorComponent&> (deviceSelector);
    const int panelHeight = selector.getSettingsPanel() != nullptr ? selector.getSettingsPanel()->getHeight() : 0;
    int h = panelHeight + 24 + 4 * s + i;
    h += 24 + s + selector.getMidiInputsList().getBestHeight (juce::jmin (selector.getHeight() - i - s - 15, 8 * i));
    h += i;
    if (owner.getProcessorHasPotentialFeedbackLoop())
        h += muteControlHeight;
    return h;
}

bool StandalonePluginHolder::SettingsComponent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers().withoutMouseButtons();
    const bool wanted = key.getKeyCode() == juce::KeyPress::endKey &&
                        mods == juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier);
    if (!wanted || getWidth() <= 0 || getHeight() <= 0)
        return false;

    const float f = (float) pictureWidth / (float) getWidth();
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (getWidth() * f)),
                       juce::jmax (1, juce::roundToInt (getHeight() * f)), true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (f));
        paintEntireComponent (g, true);
    }
    const auto file = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                          .getNonexistentChildFile ("Tandemlink Standalone Options", ".png", true);
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
    return true;
}

//==============================================================================
StandalonePluginHolder::SettingsViewportWrapper::SettingsViewportWrapper (StandalonePluginHolder& holder, juce::AudioDeviceManager& dm,
                                                                          int minInputChannels, int maxInputChannels, int minOutputChannels,
                                                                          int maxOutputChannels, int maxBufferSize)
    : viewport (juce::String())
{
    addAndMakeVisible (viewport);
    settingsComponent = std::make_unique<SettingsComponent> (holder, dm, minInputChannels, maxInputChannels, minOutputChannels,
                                                             maxOutputChannels, maxBufferSize);
    settingsComponent->setSize (settingsWidth, settingsComponent->getHeightNeeded());
    viewport.setViewedComponent (settingsComponent.get(), false);
}

StandalonePluginHolder::SettingsViewportWrapper::~SettingsViewportWrapper()
{
    viewport.setViewedComponent (nullptr, false);
    settingsComponent.reset();
}

void StandalonePluginHolder::SettingsViewportWrapper::resized() { viewport.setBounds (getLocalBounds()); }
} // namespace zandorix
