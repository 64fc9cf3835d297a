/*
 * Provides the audio processors of two device models and the function that assembles one of them.
 * The constructor hands the base class a factory for the VessikInterface, binds the host
 * parameters including an extra CV group, and then starts the device link. Host MIDI is translated
 * and queued on the asynchronous receiver. On destruction the link is shut down exactly once,
 * whichever class's destructor gets there first. Editors come from a process-wide factory, so the
 * processor does not depend on an editor class.
 */
#include "plugin_base/Vessik/VessikAudioProcessor.h"

#include "plugin_base/HostMidi.h"

#include "vessik_storage/VessikParameterTable.h"
#include "zandorix/GlobalPreferences.h"

#include <numeric>

namespace Vessik
{
juce::StringArray VessikAudioProcessor::busNames() { return { "Main", "Track 1", "Track 2", "Track 3", "Track 4", "Input" }; }

juce::StringArray VessikAudioProcessor::getInputChannelNames() const
{
    // Main counts as two channels and each track as one, giving six names; these are channels, not
    // the buses of busNames.
    return { "Main L", "Main R", "Track 1", "Track 2", "Track 3", "Track 4" };
}

VessikAudioProcessor::VessikAudioProcessor (std::shared_ptr<SynthPluginState> state, std::shared_ptr<GlobalPreferencesIfc> prefs,
                                            std::unique_ptr<RemoteDeviceClient> client, HostContext host)
    : VessikAudioProcessor ("Vessik", std::move (state), std::move (prefs), std::move (client), host)
{
}

VessikAudioProcessor::VessikAudioProcessor (const juce::String& modelName, std::shared_ptr<SynthPluginState> state,
                                            std::shared_ptr<GlobalPreferencesIfc> prefs, std::unique_ptr<RemoteDeviceClient> client,
                                            HostContext host)
    : SynthAudioProcessor (modelName, busNames(), stereoBuses(), std::move (state), std::move (prefs), std::move (client), host,
                           [] (TlAsyncDataWorker& worker, JobExecutor& executor)
                           {
                               // The parameter maps are the process's: built by the first processor.
                               static const bool mapsBuilt = (buildParameterMaps(), true);
                               // The comma expression gives the static its value once
                               // buildParameterMaps has returned. The language runs this
                               // initialiser once even if two processors are created on different
                               // threads, so the maps exist before an interface is made.
                               juce::ignoreUnused (mapsBuilt);
                               return std::make_unique<VessikInterface> (&worker, &executor);
                           })
{
    // Starts as the identity map: entry i is i.
    std::iota (channelMap.begin(), channelMap.end(), 0);
    // The binders fetch the CV object from the interface, so the base constructor must have built
    // it by now.
    bindHostParameters (createVessikParameterBinders());
    startDeviceLink();
}

VessikAudioProcessor::~VessikAudioProcessor()
{
    // Cleared first, so weak references to this processor read null before the link goes down.
    masterReference.clear();
    shutdownOnce();
}

void VessikAudioProcessor::shutdownOnce()
{
    // For an Ombrel object both destructors get here; the flag turns the second call into nothing.
    std::call_once (shutdownFlag, [this] { shutdownDeviceLink(); });
}

std::vector<std::function<bool (int)>> VessikAudioProcessor::createVessikParameterBinders()
{
    auto binders = createParameterBinders();
    auto* cv = &getVessikInterface().getKit().getCv();
    // Appended after the base binders, so the CV group is bound last. The lambda holds this and a
    // raw pointer into the kit and must not outlive either.
    binders.push_back ([this, cv] (int group) { return addCvHostParameters (*cv, group); });
    return binders;
}

bool VessikAudioProcessor::addCvHostParameters (Cv& cv, int group) { return addCvParameters (cv, cvTrack, group); }

// The range is tested before the cast to size_t, so a negative index gives -1 too.
int VessikAudioProcessor::getChannelMapEntry (int i) const { return i >= 0 && i < numChannelMapEntries ? channelMap[(size_t) i] : -1; }

void VessikAudioProcessor::handleMidiMessage (const juce::MidiMessage& message)
{
    const auto action = translateHostMidi (message, numTracks);
    auto* io = getAsyncReceiver();
    // Messages without a translation are dropped, as is everything while there is no receiver.
    if (!action || io == nullptr)
        return;
    if (action->type == HostMidiAction::trigNote)
    {
        io->queueTrigNote (action->noteOrTrack);
        return;
    }
    // The controller type is passed as four flags of which at most one is true: a pitch bend gives
    // false, false, true, false. Another type would leave all four false.
    const auto c = action->controllerType;
    io->queueMidiControllers (action->noteOrTrack, (uint16_t) action->value, c == HostMidiAction::aftertouch,
                              c == HostMidiAction::modulationWheel, c == HostMidiAction::pitchBend, c == HostMidiAction::breath);
}

namespace
{
VessikAudioProcessor::EditorFactory& editorFactory()
{
    // Created on first use, so setEditorFactory works even during static initialisation. It starts
    // empty, which makes hasEditor false and createEditor return null.
    static VessikAudioProcessor::EditorFactory factory;
    return factory;
}
} // namespace

void VessikAudioProcessor::setEditorFactory (EditorFactory factory) { editorFactory() = std::move (factory); }

bool VessikAudioProcessor::hasEditor() const { return static_cast<bool> (editorFactory()); }

// The caller takes ownership of the returned editor, as JUCE expects.
juce::AudioProcessorEditor* VessikAudioProcessor::createEditor() { return editorFactory() ? editorFactory() (*this) : nullptr; }

// ---------------------------------------------------------------------------------------------

OmbrelAudioProcessor::OmbrelAudioProcessor (std::shared_ptr<SynthPluginState> state, std::shared_ptr<GlobalPreferencesIfc> prefs,
                                            std::unique_ptr<RemoteDeviceClient> client, HostContext host)
    : VessikAudioProcessor ("Ombrel", std::move (state), std::move (prefs), std::move (client), host)
{
}

// Shuts the link down while the object is still an Ombrel; the base destructor's own call then
// does nothing.
OmbrelAudioProcessor::~OmbrelAudioProcessor() { shutdownOnce(); }

// ---------------------------------------------------------------------------------------------

std::unique_ptr<VessikAudioProcessor> createDeviceProcessor (bool keyboardBuild)
{
    auto preferences = std::make_shared<GlobalPreferences> (true);
    auto state = std::make_shared<SynthPluginState>();
    // Filled in by createRemoteDeviceClient through the pointer and passed on to the processor
    // once that exists.
    std::shared_ptr<RemoteIpcMessageConnectionIfc> engine;
    auto client = createRemoteDeviceClient (keyboardBuild ? OmbrelAudioProcessor::productIds() : VessikAudioProcessor::productIds(),
                                            preferences, &engine);
    const HostContext host { HostType::current(), HostType::isHostAuval(), juce::PluginHostType::getPluginLoadedAs() };
    std::unique_ptr<VessikAudioProcessor> processor;
    // The same flag chose the product identifiers above, so the class and the devices its client
    // looks for have to be switched together.
    if (keyboardBuild)
        processor = std::make_unique<OmbrelAudioProcessor> (state, preferences, std::move (client), host);
    else
        processor = std::make_unique<VessikAudioProcessor> (state, preferences, std::move (client), host);
    processor->setEngineConnection (engine);
    return processor;
}
} // namespace Vessik
