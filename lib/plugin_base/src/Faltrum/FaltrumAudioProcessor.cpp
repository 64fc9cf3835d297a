/*
 * Joins the Faltrum device model to the plug-in: host parameters, host MIDI, the editor and the
 * private data shown as realtime states. The constructor sets up the decoder chain and the
 * parameters before it starts the device link, and the destructor shuts the link down before it
 * dismantles the chain. In between, the decoder thread writes realtimeStates and
 * getParameterModulation reads from them. createDeviceProcessor puts together a processor with its
 * preferences, state, device client and engine connection.
 */
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

#include "faltrum_storage/FaltrumParameterTable.h"
#include "plugin_base/HostMidi.h"
#include "zandorix/GlobalPreferences.h"

namespace Faltrum
{
FaltrumAudioProcessor::FaltrumAudioProcessor (std::shared_ptr<SynthPluginState> state, std::shared_ptr<GlobalPreferencesIfc> prefs,
                                              std::unique_ptr<RemoteDeviceClient> client, HostContext host)
    : SynthAudioProcessor ("Faltrum", busNames(), stereoBuses(), std::move (state), std::move (prefs), std::move (client), host,
                           [] (TlAsyncDataWorker& worker, JobExecutor& executor)
                           {
                               // Every processor builds the parameter maps; a later one finds them
                               // built and says so.
                               buildParameterMaps();
                               return std::make_unique<FaltrumInterface> (&worker, &executor);
                           }),
      EditorComponentBounds (static_cast<juce::AudioProcessor&> (*this))
{
    realtimeStates.startTimer (TlRealtimeStates::timerIntervalMs);
    realtimeStates.clearTracks();
    // The decoder is built on decoderLink, so the link has to exist first and is released after it
    // in the destructor.
    decoderLink = std::make_unique<KitDecoderLink> (getPrivateDataFifo(), getKit(), &getSamplePublisher());
    decoder = std::make_unique<PrivateDataDecoder> (*decoderLink, realtimeStates);
    decoder->startThread();
    bindHostParameters (createBinders());
    // The link starts last, when the decoder thread has been started and the host parameters are
    // bound.
    startDeviceLink();
}

// A track outside 0 to numTracks - 1 yields a pair of zeros, so the effects, bound as track 8,
// report no modulation here.
std::pair<float, float> FaltrumAudioProcessor::getParameterModulation (int track, int logicalParamId) noexcept
{
    if (track < 0 || track >= numTracks)
        return { 0.0f, 0.0f };
    return realtimeStates.tracks[(size_t) track].getParameterModulation (logicalParamId);
}

// With four tracks the list has seven entries. The functions hold this and a reference to the
// model, so they must not be called once the processor is gone; t is captured by value so that
// each sound binder keeps its own track.
std::vector<std::function<bool (int)>> FaltrumAudioProcessor::createBinders()
{
    // The four track sounds, the effects as track 8, the kit and the settings.
    auto& model = getFaltrumInterface();
    std::vector<std::function<bool (int)>> binders;
    for (int t = 0; t < numTracks; ++t)
        binders.push_back ([this, &model, t] (int g) { return addSoundParameters (model.getKit().getSound (t), t, g); });
    binders.push_back ([this, &model] (int g) { return addFxParameters (model.getKit().getFx(), TRACK_FX, g); });
    binders.push_back ([this, &model] (int g) { return addKitParameters (model.getKit(), 0, g); });
    binders.push_back ([this, &model] (int g) { return addSettingsParameters (model.getSettings(), 0, g); });
    return binders;
}

FaltrumAudioProcessor::~FaltrumAudioProcessor()
{
    // No private data after the link is down; then the decoder, which writes the realtime states,
    // and only then their timer.
    shutdownDeviceLink();
    masterReference.clear();
    // The thread works on both the decoder and decoderLink, so it is stopped before either is
    // reset.
    decoder->stopThread (PrivateDataDecoder::stopTimeoutMs);
    decoder.reset();
    decoderLink.reset();
    realtimeStates.stopTimer();
}

// A message without a translation, or one that comes while there is no async receiver, is dropped.
// A note goes out as a trig; any other action goes out as a controller value.
void FaltrumAudioProcessor::handleMidiMessage (const juce::MidiMessage& message)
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
    // The controller type becomes four flags, of which at most one is true.
    const auto c = action->controllerType;
    io->queueMidiControllers (action->noteOrTrack, (uint16_t) action->value, c == HostMidiAction::aftertouch,
                              c == HostMidiAction::modulationWheel, c == HostMidiAction::pitchBend, c == HostMidiAction::breath);
}

namespace
{
// One factory serves all processors. As a local static it is constructed on first use, so it can
// be set even during the static initialisation of another source file.
FaltrumAudioProcessor::EditorFactory& editorFactory()
{
    static FaltrumAudioProcessor::EditorFactory factory;
    return factory;
}
} // namespace

// Setting an empty function makes hasEditor false and createEditor return null.
void FaltrumAudioProcessor::setEditorFactory (EditorFactory factory) { editorFactory() = std::move (factory); }

bool FaltrumAudioProcessor::hasEditor() const { return static_cast<bool> (editorFactory()); }

juce::AudioProcessorEditor* FaltrumAudioProcessor::createEditor() { return editorFactory() ? editorFactory() (*this) : nullptr; }

std::unique_ptr<FaltrumAudioProcessor> createDeviceProcessor()
{
    auto preferences = std::make_shared<GlobalPreferences> (true);
    auto state = std::make_shared<SynthPluginState>();
    std::shared_ptr<RemoteIpcMessageConnectionIfc> engine;
    auto client = createRemoteDeviceClient (FaltrumAudioProcessor::productIds(), preferences, &engine);
    auto processor = std::make_unique<FaltrumAudioProcessor> (
        state, preferences, std::move (client),
        HostContext { HostType::current(), HostType::isHostAuval(), juce::PluginHostType::getPluginLoadedAs() });
    // The engine pointer was passed by address to createRemoteDeviceClient and reaches the
    // processor only here, after the constructor has already called startDeviceLink.
    processor->setEngineConnection (engine);
    return processor;
}
} // namespace Faltrum
