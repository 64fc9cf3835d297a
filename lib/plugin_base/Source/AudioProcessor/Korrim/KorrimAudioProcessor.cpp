/*
 * Connects a JUCE plugin to the device: it builds the async worker and the KorrimInterface on top
 * of it, registers the host parameters and runs the threads. Device bytes and host MIDI both go in
 * through the atomic asyncReceiver pointer to the worker's I/O processor, and while that is null
 * both are turned away. The constructor sets the pointer once the worker exists; the destructor
 * clears it before the threads stop. translateHostMidi keeps no state and decides what a MIDI
 * message means before anything is queued.
 */
#include "KorrimAudioProcessor.h"

#include "zandorix/GlobalPreferences.h"
#include "zandorix/ZandorixLogger.h"

namespace Korrim
{
std::optional<HostMidiAction> translateHostMidi (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    if (data == nullptr || size < 1)
        return std::nullopt;
    const int status = data[0];
    if (status >= 0xF0 || status < 0x80)
        return std::nullopt;
    const int channel = (status & 0x0F) + 1;
    const int type = status & 0xF0;
    // Missing data bytes read as 0; the size checks below keep a short message from passing as a
    // real value of 0.
    const int d1 = size > 1 ? data[1] & 0x7F : 0;
    const int d2 = size > 2 ? data[2] & 0x7F : 0;

    // Handled before the track check, because here the note number and not the channel goes into
    // the action. A note-on with velocity 0 is a note-off in MIDI and triggers nothing.
    if (channel == 16)
    {
        if (type == 0x90 && size > 2 && d2 > 0)
            return HostMidiAction { HostMidiAction::trigNote, d1, 0, HostMidiAction::aftertouch };
        return std::nullopt;
    }
    if (channel > KorrimAudioProcessor::numTracks)
        return std::nullopt;

    const int track = channel - 1;
    if (type == 0xD0 && size > 1)
        return HostMidiAction { HostMidiAction::controller, track, d1 * 256, HostMidiAction::aftertouch };
    if (type == 0xB0 && size > 2 && d1 == 1)
        return HostMidiAction { HostMidiAction::controller, track, d2 * 256, HostMidiAction::modulationWheel };
    // Pitch bend has 14 bits, low seven first. Doubling brings it to the scale of the 7-bit values
    // times 256: the centre, (64 << 7) * 2 = 16384, equals 64 * 256, and the top is 16383 * 2 =
    // 32766.
    if (type == 0xE0 && size > 2)
        return HostMidiAction { HostMidiAction::controller, track, ((d2 << 7) | d1) * 2, HostMidiAction::pitchBend };
    if (type == 0xB0 && size > 2 && d1 == 2)
        return HostMidiAction { HostMidiAction::controller, track, d2 * 256, HostMidiAction::breath };
    return std::nullopt;
}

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
    : CommonAudioProcessor ("Korrim", busNames(), stereoBuses(), std::move (state), std::move (prefs), std::move (client), host)
{
    // The order counts: KorrimInterface takes the worker, bindHostParameters reads korrim, and the
    // threads start only when these objects exist.
    worker = std::make_unique<TlAsyncDataWorker> (&getDeviceClient());
    korrim = std::make_unique<KorrimInterface> (worker.get(), this);
    asyncReceiver.store (&worker->getIoProcessor());
    bindHostParameters();
    getSequencerSync().setChannelRange (1, 13);

    worker->getIoProcessor().startThread (juce::Thread::Priority::high);
    worker->startThread (juce::Thread::Priority::normal);
    start();
}

KorrimAudioProcessor::~KorrimAudioProcessor()
{
    masterReference.clear();
    // The device link goes quiet before anything it calls into goes.
    asyncReceiver.store (nullptr);
    auto& client = getDeviceClient();
    // Detached before closing, so that closeDevice cannot call back into an object being torn
    // down.
    client.setDeviceListener (nullptr);
    if (client.isDeviceOpen())
        client.closeDevice();
    shutdownJobs (5000);
    worker->stopThread (5000);
    worker->getIoProcessor().stopThread (5000);
    stopDataObjectThreads();
    // Built on a raw pointer to worker, so it goes while worker still exists and after the threads
    // have been stopped.
    korrim.reset();
}

void KorrimAudioProcessor::bindHostParameters()
{
    auto& kit = korrim->getKit();
    std::vector<std::function<bool (int)>> binders;
    for (int t = 0; t < numTracks; ++t)
        binders.push_back ([this, &kit, t] (int g) { return addSoundParameters (kit.getSound (t), t, g); });
    binders.push_back ([this, &kit] (int g) { return addFxParameters (kit.getFx(), effectsTrack, g); });
    binders.push_back ([this, &kit] (int g) { return addKitParameters (kit, 0, g); });
    binders.push_back ([this] (int g) { return addSettingsParameters (korrim->getSettings(), 0, g); });

    // Goes across the binders group by group: group 0 of the tracks, effects, kit and settings,
    // then group 1. The first group to which no binder adds anything ends the loop, so a gap
    // shared by them all would hide later groups.
    for (int group = 0;; ++group)
    {
        int withParameters = 0;
        for (auto& bind : binders)
            if (bind (group))
                ++withParameters;
        if (withParameters == 0)
            break;
    }
}

void KorrimAudioProcessor::handleMidiMessage (const juce::MidiMessage& message)
{
    const auto action = translateHostMidi (message);
    // Loaded once, so that the null check and the calls below use the same pointer.
    auto* io = asyncReceiver.load();
    if (! action || io == nullptr)
        return;
    if (action->type == HostMidiAction::trigNote)
    {
        io->queueTrigNote (action->noteOrTrack);
        return;
    }
    const auto c = action->controllerType;
    // Exactly one of the four flags is true, and the largest value, 32766, fits uint16_t.
    io->queueMidiControllers (action->noteOrTrack, (uint16_t) action->value, c == HostMidiAction::aftertouch,
                              c == HostMidiAction::modulationWheel, c == HostMidiAction::pitchBend, c == HostMidiAction::breath);
}

void KorrimAudioProcessor::startDataObjectThreads()
{
    korrim->getKit().startThread (juce::Thread::Priority::high);
    korrim->getSettings().startThread (juce::Thread::Priority::high);
    korrim->getGlobals().startThread (juce::Thread::Priority::high);
}

void KorrimAudioProcessor::stopDataObjectThreads()
{
    // Lets the call do nothing once korrim is gone. The threads stop in the reverse of their start
    // order, each with up to 5000 ms to finish.
    if (korrim == nullptr)
        return;
    korrim->getGlobals().stopThread (5000);
    korrim->getSettings().stopThread (5000);
    korrim->getKit().stopThread (5000);
}

void KorrimAudioProcessor::refreshDeviceModel()
{
    korrim->updateAllFromMachineAsync();
}

bool KorrimAudioProcessor::offerAsyncData (const uint8_t* bytes, int count)
{
    auto* io = asyncReceiver.load();
    if (io == nullptr)
        return false;
    io->handlePartialAsyncData (bytes, count);
    // True means only that the bytes were handed on, not that they completed a packet.
    return true;
}

std::unique_ptr<KorrimAudioProcessor> createDeviceProcessor()
{
    auto preferences = std::make_shared<GlobalPreferences> (true);
    auto state = std::make_shared<SynthPluginState>();
    std::shared_ptr<RemoteIpcMessageConnectionIfc> engine;
    // engine is an out parameter, so the client has to be created before setEngineConnection is
    // called with it.
    auto client = createRemoteDeviceClient (KorrimAudioProcessor::productIds(), preferences, &engine);
    auto processor = std::make_unique<KorrimAudioProcessor> (state, preferences, std::move (client),
                                                             HostContext { HostType::current(), HostType::isHostAuval(),
                                                                           juce::AudioProcessor::wrapperType_Undefined });
    processor->setEngineConnection (engine);
    return processor;
}
} // namespace Korrim
