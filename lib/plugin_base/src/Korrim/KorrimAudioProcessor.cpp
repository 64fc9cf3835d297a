/*
 * Binds the shared synth processor to Korrim: it supplies bus and channel names and the device
 * model, forwards host MIDI to the device receiver and leaves editor creation to a factory
 * registered from outside. createDeviceProcessor assembles a complete processor with its state,
 * preferences and device client. The device link starts last in the constructor and is shut down
 * in the destructor.
 */
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

#include "plugin_base/EditorBoundsRequest.h"

#include "korrim_storage/KorrimParamDescriptors.h"
#include "plugin_legacy/KorrimLegacyImageConverters.h"
#include "zandorix/GlobalPreferences.h"
#include "zandorix/ZandorixLogger.h"

#include <cstdio>
#include <cstring>
#include <functional>

namespace Korrim
{
juce::StringArray KorrimAudioProcessor::busNames()
{
    return { "Main", "BD 1", "SD 2", "RS/CP 3/4", "BT 5", "LT 6", "MT/HT 7/8", "CH/OH 9/10", "CY/CB 11/12", "Input" };
}

juce::StringArray KorrimAudioProcessor::getInputChannelNames() const
{
    return { "Main L", "Main R", "Main FX L", "Main FX R", "BD", "SD", "RS/CP", "BT", "LT", "MT/HT", "CH/OH", "CY/CB" };
}

KorrimAudioProcessor::KorrimAudioProcessor (std::shared_ptr<SynthPluginState> state, std::shared_ptr<GlobalPreferencesIfc> prefs,
                                            std::unique_ptr<RemoteDeviceClient> client, HostContext host)
    : SynthAudioProcessor ("Korrim", busNames(), stereoBuses(), std::move (state), std::move (prefs), std::move (client), host,
                           [] (TlAsyncDataWorker& worker, JobExecutor& executor)
                           {
                               // Every processor builds the parameter maps before its model reads a
                               // record; a later one finds them built and says so.
                               buildParameterMaps();
                               return std::make_unique<KorrimInterface> (&worker, &executor);
                           })
{
    // The parameters are bound before the link starts, so device data cannot arrive ahead of them.
    bindHostParameters();
    getSequencerSync().setChannelRange (1, 13);
    startDeviceLink();
}

KorrimAudioProcessor::~KorrimAudioProcessor()
{
    // Weak references are cleared first, so holders see null while the link is still shutting
    // down.
    masterReference.clear();
    shutdownDeviceLink();
}

void KorrimAudioProcessor::handleMidiMessage (const juce::MidiMessage& message)
{
    const auto action = translateHostMidi (message, numTracks);
    auto* io = getAsyncReceiver();
    // Messages without a translation are dropped, and so is everything while there is no receiver.
    if (!action || io == nullptr)
        return;
    if (action->type == HostMidiAction::trigNote)
    {
        io->queueTrigNote (action->noteOrTrack);
        return;
    }
    // The four flags tell the receiver which controller the value belongs to; one of them is true
    // for each controller action. The largest value, 32766 from pitch bend, fits the 16-bit cast.
    const auto c = action->controllerType;
    io->queueMidiControllers (action->noteOrTrack, (uint16_t) action->value, c == HostMidiAction::aftertouch,
                              c == HostMidiAction::modulationWheel, c == HostMidiAction::pitchBend, c == HostMidiAction::breath);
}

namespace
{
KorrimAudioProcessor::EditorFactory& editorFactory()
{
    // One factory serves every processor in the process. As a function-local static it is built on
    // first use, so it can be registered during static initialisation.
    static KorrimAudioProcessor::EditorFactory factory;
    return factory;
}
} // namespace

void KorrimAudioProcessor::setEditorFactory (EditorFactory factory) { editorFactory() = std::move (factory); }

bool KorrimAudioProcessor::hasEditor() const { return static_cast<bool> (editorFactory()); }

// Without a factory the host gets null, in line with hasEditor returning false.
juce::AudioProcessorEditor* KorrimAudioProcessor::createEditor() { return editorFactory() ? editorFactory() (*this) : nullptr; }

std::optional<juce::Rectangle<int>> KorrimAudioProcessor::findShownComponent (juce::Component& editor, const juce::String& idOrName)
{
    return EditorBoundsRequest::findShownComponent (editor, idOrName);
}

juce::pointer_sized_int KorrimAudioProcessor::handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value, void* ptr,
                                                                             float)
{
    // The editor is passed as a callback, so it is looked up only when answer() asks for it.
    return EditorBoundsRequest::answer ([this] { return getActiveEditor(); }, index, value, ptr);
}

std::unique_ptr<KorrimAudioProcessor> createDeviceProcessor()
{
    auto preferences = std::make_shared<GlobalPreferences> (true);
    auto state = std::make_shared<SynthPluginState> (makeLegacyImageConverters());
    std::shared_ptr<RemoteIpcMessageConnectionIfc> engine;
    // The client call also fills in engine, so setEngineConnection has to come after it.
    auto client = createRemoteDeviceClient (KorrimAudioProcessor::productIds(), preferences, &engine);
    auto processor = std::make_unique<KorrimAudioProcessor> (
        state, preferences, std::move (client),
        HostContext { HostType::current(), HostType::isHostAuval(), juce::PluginHostType::getPluginLoadedAs() });
    processor->setEngineConnection (engine);
    return processor;
}
} // namespace Korrim
