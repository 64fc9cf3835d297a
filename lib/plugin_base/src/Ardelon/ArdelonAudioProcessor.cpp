#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

#include "ardelon_storage/ArdelonParameterIds.h"

#include "zandorix/GlobalPreferences.h"

#include <cmath>

namespace Ardelon
{
namespace
{
ArdelonAudioProcessor::EditorFactory& editorFactory()
{
    static ArdelonAudioProcessor::EditorFactory factory;
    return factory;
}

bool isStandalone (const HostContext& host) { return host.wrapper == juce::AudioProcessor::wrapperType_Standalone; }
} // namespace

juce::StringArray ArdelonAudioProcessor::busNames (bool standalone)
{
    if (standalone)
        return { "FX Return", "Input" };
    return { "FX Return" };
}

std::set<int> ArdelonAudioProcessor::stereoBuses (bool standalone)
{
    if (standalone)
        return { 0, 1 };
    return { 0 };
}

ArdelonAudioProcessor::ArdelonAudioProcessor (std::shared_ptr<ArdelonPluginState> state, std::shared_ptr<GlobalPreferencesIfc> prefs,
                                              std::unique_ptr<RemoteDeviceClient> client, HostContext host)
    : CommonAudioProcessor ("Ardelon", busNames (isStandalone (host)), stereoBuses (isStandalone (host)), state, std::move (prefs),
                            std::move (client), host, 1),
      ardelonState (std::move (state))
{
    ardelon = std::make_unique<ArdelonInterface> (&getWorker(), this);
    trimGain.store (1.0f);
    midSide.store (false);
    privateValues.clear();

    decoder = std::make_unique<PrivateDataDecoder> (*this);
    decoder->startThread();

    ardelonState->setDeviceInterface (ardelon.get());

    // Group by group, the preset's parameters before the settings', until neither adds one.
    for (int group = 0;; ++group)
    {
        const bool sound = addSoundParameters (ardelon->getSound(), 0, group, {});
        const bool settings = addSettingsParameters (ardelon->getSettings(), 0, group);
        if (!sound && !settings)
            break;
    }

    // The trim and mode of the state as it stands (the base listener is already registered).
    trimGain.store (trimGainFor (ardelonState->getInputTrimGainDb()));
    midSide.store (ardelonState->getInt (ChannelProcessingMode, 0) != 0);
    startDeviceLink();
}

ArdelonAudioProcessor::~ArdelonAudioProcessor()
{
    masterReference.clear();
    shutdownDeviceLink();
    decoder->stopThread (1000);
    decoder.reset();
    ardelonState->setDeviceInterface (nullptr);
    ardelon.reset();
}

void ArdelonAudioProcessor::setEditorFactory (EditorFactory factory) { editorFactory() = std::move (factory); }

juce::AudioProcessorEditor* ArdelonAudioProcessor::createEditor() { return editorFactory() ? editorFactory() (*this) : nullptr; }

float ArdelonAudioProcessor::trimGainFor (double dB) noexcept { return (float) std::pow (10.0, dB / 20.0); }

// ---------------------------------------------------------------------------------------------
// Audio thread

void ArdelonAudioProcessor::encodeBus (juce::AudioBuffer<float>& bus, float trim, bool coded) noexcept
{
    const int n = bus.getNumSamples();
    for (int ch = 0; ch < bus.getNumChannels(); ++ch)
        juce::FloatVectorOperations::multiply (bus.getWritePointer (ch), trim, n);
    if (!coded || bus.getNumChannels() < 2)
        return;
    float* __restrict l = bus.getWritePointer (0);
    float* __restrict r = bus.getWritePointer (1);
    for (int i = 0; i < n; ++i)
    {
        const float left = l[i], right = r[i];
        l[i] = (left + right) * 0.5f;
        r[i] = (left - right) * 0.5f;
    }
}

void ArdelonAudioProcessor::decodeBus (juce::AudioBuffer<float>& bus, bool coded) noexcept
{
    if (!coded || bus.getNumChannels() < 2)
        return;
    const int n = bus.getNumSamples();
    float* __restrict l = bus.getWritePointer (0);
    float* __restrict r = bus.getWritePointer (1);
    for (int i = 0; i < n; ++i)
    {
        const float mid = l[i], side = r[i];
        l[i] = mid + side;
        r[i] = mid - side;
    }
}

void ArdelonAudioProcessor::onInputBusBuffer (juce::AudioBuffer<float>& bus) { encodeBus (bus, trimGain.load(), midSide.load()); }

void ArdelonAudioProcessor::onOutputBusBuffer (juce::AudioBuffer<float>& bus) { decodeBus (bus, midSide.load()); }

// ---------------------------------------------------------------------------------------------
// Device link

void ArdelonAudioProcessor::deviceOpened()
{
    if (ardelonState->getTotalRecallData())
        ardelon->setPresetPushed();
    startDataObjectThreads();
    resumeWorker();
    refreshDeviceModel();
}

void ArdelonAudioProcessor::deviceClosed()
{
    ardelonState->storeMachineState();
    CommonAudioProcessor::deviceClosed();
}

void ArdelonAudioProcessor::startDataObjectThreads() { ardelon->startDataObjectThreads(); }

void ArdelonAudioProcessor::stopDataObjectThreads()
{
    if (ardelon != nullptr)
        ardelon->stopDataObjectThreads();
}

void ArdelonAudioProcessor::refreshDeviceModel() { ardelon->updateAll(); }

// ---------------------------------------------------------------------------------------------
// State (message thread)

void ArdelonAudioProcessor::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == ardelonState.get())
    {
        const auto id = source.changedId;
        if (id == InputTrimGain_dB)
        {
            trimGain.store (trimGainFor (ardelonState->getInputTrimGainDb()));
            return;
        }
        if (id == ChannelProcessingMode)
        {
            const int mode = ardelonState->getInt (ChannelProcessingMode, 0);
            midSide.store (mode != 0);
            ardelon->getSettings().setValueFromGui2 (Setting_FxActiveOnChannels, mode == 2 ? 1 : mode == 3 ? 2 : 0);
        }
    }
    CommonAudioProcessor::sourceUpdated (source);
}

// ---------------------------------------------------------------------------------------------
// Private data

ArdelonAudioProcessor::PrivateDataDecoder::PrivateDataDecoder (ArdelonAudioProcessor& owner)
    : juce::Thread ("PrivateDataDecoder"), processor (owner)
{
}

void ArdelonAudioProcessor::PrivateDataDecoder::run()
{
    while (!threadShouldExit())
    {
        wait (decoderPollMs);
        decodePending();
    }
}

void ArdelonAudioProcessor::PrivateDataDecoder::decodePending()
{
    std::array<uint8_t, PrivateDataFifo::capacity> bytes;
    auto& fifo = processor.getPrivateDataFifo();
    const int count = fifo.drain (bytes.data(), fifo.getNumReady());
    auto& publisher = processor.getSamplePublisher();
    const float gain = processor.getSmoothedOutputGain();
    assembler.feed (bytes.data(), count,
                    [&] (const uint8_t* wire)
                    {
                        PrivateDataRecord record;
                        byteSwapPrivateDataRecord (wire, record);
                        if (record.startMarker == privateDataStartMarker &&
                            decodePrivateDataRecord (record, processor.privateValues, &publisher, gain, recordCounter))
                            processor.decodedRecords.fetch_add (1);
                    });
    publisher.endBlock (2);
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<ArdelonAudioProcessor> createDeviceProcessor()
{
    auto preferences = std::make_shared<GlobalPreferences> (true);
    const HostContext host { HostType::current(), HostType::isHostAuval(), juce::PluginHostType::getPluginLoadedAs() };
    RemoteDeviceClient::Options options;
    options.supportedProtocolVersion = kSupportedDeviceProtocolVersionBrenvikArdelon;
    options.standalone = isStandalone (host);
    options.swapFirstStereoPairs = true;
    std::shared_ptr<RemoteIpcMessageConnectionIfc> engine;
    auto client = createRemoteDeviceClient (ArdelonAudioProcessor::productIds(), preferences, &engine, options);
    auto state = std::make_shared<ArdelonPluginState>();
    {
        const juce::ScopedLock sl (state->getLock());
        state->upgradeTree();
    }
    auto processor = std::make_unique<ArdelonAudioProcessor> (state, preferences, std::move (client), host);
    processor->setEngineConnection (engine);
    return processor;
}
} // namespace Ardelon
