#include "plugin_base/Brenvik/BrenvikAudioProcessor.h"

#include "plugin_base/HostMidi.h"

#include "brenvik_storage/BrenvikParameterTable.h"

#include "zandorix/GlobalPreferences.h"

namespace Brenvik
{
namespace
{
BrenvikAudioProcessor::EditorFactory& editorFactory()
{
    static BrenvikAudioProcessor::EditorFactory factory;
    return factory;
}

/** The sampler's model on the processor's worker; the parameter maps are built once per process,
    before the model reads any record. */
std::unique_ptr<DeviceModelIfc> makeBrenvikModel (TlAsyncDataWorker& worker, JobExecutor& executor)
{
    static const int mapsBuilt = buildParameterMaps();
    juce::ignoreUnused (mapsBuilt);
    return std::make_unique<BrenvikInterface> (&worker, &executor);
}
} // namespace

juce::StringArray BrenvikAudioProcessor::busNames()
{
    return { "Main", "Track 1", "Track 2", "Track 3", "Track 4", "Track 5", "Track 6", "Track 7", "Track 8", "Input" };
}

juce::StringArray BrenvikAudioProcessor::getInputChannelNames() const { return { "Main L", "Main R" }; }

BrenvikAudioProcessor::BrenvikAudioProcessor (std::shared_ptr<SynthPluginState> state, std::shared_ptr<GlobalPreferencesIfc> prefs,
                                              std::unique_ptr<RemoteDeviceClient> client, HostContext host)
    : SynthAudioProcessor ("Brenvik", busNames(), stereoBuses(), std::move (state), std::move (prefs), std::move (client), host,
                           makeBrenvikModel)
{
    realtimeState.clear();
    realtimeTimer = std::make_unique<TlRealtimeStates> (realtimeState);
    realtimeTimer->startTimer (realtimeTimerMs);

    decoder = std::make_unique<PrivateDataDecoder> (*this);
    bindHostParameters();
    decoder->startThread();

    getWorker().getIoProcessor().setNumControllerTracks (numControllerTracks);
    startDeviceLink();
}

BrenvikAudioProcessor::~BrenvikAudioProcessor()
{
    shutdownDeviceLink();
    decoder->stopThread (decoderStopTimeoutMs);
    masterReference.clear();
    decoder.reset();
    realtimeTimer->stopTimer();
    realtimeTimer.reset();
}

void BrenvikAudioProcessor::handleMidiMessage (const juce::MidiMessage& message)
{
    const auto action = translateHostMidi (message, numTracks);
    auto* io = getAsyncReceiver();
    if (!action || io == nullptr)
        return;
    if (action->type == HostMidiAction::trigNote)
    {
        io->queueTrigNote (action->noteOrTrack);
        return;
    }
    const auto c = action->controllerType;
    io->queueMidiControllers (action->noteOrTrack, (uint16_t) action->value, c == HostMidiAction::aftertouch,
                              c == HostMidiAction::modulationWheel, c == HostMidiAction::pitchBend, c == HostMidiAction::breath);
}

void BrenvikAudioProcessor::setEditorFactory (EditorFactory factory) { editorFactory() = std::move (factory); }

bool BrenvikAudioProcessor::hasEditor() const { return static_cast<bool> (editorFactory()); }

juce::AudioProcessorEditor* BrenvikAudioProcessor::createEditor() { return editorFactory() ? editorFactory() (*this) : nullptr; }

//==============================================================================
BrenvikAudioProcessor::PrivateDataDecoder::PrivateDataDecoder (BrenvikAudioProcessor& owner)
    : juce::Thread ("PrivateDataDecoder"), processor (owner)
{
}

void BrenvikAudioProcessor::PrivateDataDecoder::run()
{
    while (!threadShouldExit())
    {
        wait (decoderPollMs);
        decodePending();
    }
}

void BrenvikAudioProcessor::PrivateDataDecoder::decodePending()
{
    auto& fifo = processor.getPrivateDataFifo();
    const int count = fifo.drain (bytes.data(), fifo.getNumReady());
    const int decoded = decodePrivateDataBytes (assembler, bytes.data(), count, processor.realtimeState);
    if (decoded > 0)
        processor.decodedRecords.fetch_add ((std::uint32_t) decoded);
    processor.getSamplePublisher().endBlock (2);
}

//==============================================================================
std::unique_ptr<BrenvikAudioProcessor> createDeviceProcessor()
{
    auto preferences = std::make_shared<GlobalPreferences> (true);
    auto state = std::make_shared<SynthPluginState>();
    const HostContext host { HostType::current(), HostType::isHostAuval(), juce::PluginHostType::getPluginLoadedAs() };
    RemoteDeviceClient::Options options;
    options.supportedProtocolVersion = kSupportedDeviceProtocolVersionBrenvikArdelon;
    options.standalone = host.wrapper == juce::AudioProcessor::wrapperType_Standalone;
    std::shared_ptr<RemoteIpcMessageConnectionIfc> engine;
    auto client = createRemoteDeviceClient (BrenvikAudioProcessor::productIds(), preferences, &engine, options);
    auto processor = std::make_unique<BrenvikAudioProcessor> (state, preferences, std::move (client), host);
    processor->setEngineConnection (engine);
    return processor;
}
} // namespace Brenvik
