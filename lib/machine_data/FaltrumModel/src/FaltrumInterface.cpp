/*
 * Connects the data objects of the synthesizer to its message channel. Notifications enter at
 * onTlAsyncNotification, which either writes a single value straight into the kit, a sound, the
 * effects or the settings, or requests a read of a whole record. The handlers for received records
 * then spread the decoded data over the same objects. In the other direction, the storage commands
 * check their arguments and send one transaction on channel 1; they do not touch the local
 * objects. Without a worker there is no channel, and the sending methods return false.
 */
#include "faltrum_model/FaltrumInterface.h"

#include "faltrum_model/FaltrumReadRequests.h"
#include "faltrum_storage/FaltrumParameterIds.h"
#include "faltrum_storage/FaltrumParameterTable.h"
#include "machine_data/AsyncIoProcessor.h"
#include "machine_data/RecordHelpers.h"
#include "zandorix/ZandorixLogger.h"

namespace Faltrum
{
namespace
{
// Positions count on through all banks, so a valid one lies between 0 and the number of banks
// times the bank size, minus 1.
constexpr int kNumLibraryPositions = numLibraryBanks * SoundLibrary::bankSize;

// True only for the tracks that have a sound. Test this before calling Kit::getSound, which clamps
// its argument: track 5 would otherwise silently reach the sound of track 3.
bool validTrack (int track) { return track >= 0 && track < numTracks; }
bool validPoolSlot (int slot) { return slot >= 0 && slot < numPoolSlots; }
bool validPosition (int position) { return position >= 0 && position < kNumLibraryPositions; }

// Always returns false, so a command can log its bad arguments and leave in one statement before
// anything is sent.
bool refuse (const char* what, int a, int b = 0)
{
    TL_LOG_ERROR ("Storage command refused, argument out of range: {} ({}, {})", what, a, b);
    return false;
}

/** The identifier of an object id in a data object; null when no parameter of the object has it.
    With a track index, a parameter of that track is preferred. */
juce::Identifier findParameter (const MachineDataObject& object, int objectId, const int* trackIndex)
{
    const int logical = getLogicalParamIdFromTlId (objectId);
    // Row 0 is a real parameter, but 0 also comes back for an object id that has no row. It
    // therefore counts only when the first table row carries this very object id; otherwise an
    // unknown id would be taken for the first parameter.
    if (logical == 0 && (objectId >= numObjectIds || parameterTable[0].objectId != objectId))
        return {};
    const auto id =
        trackIndex != nullptr ? object.findIdByParameterNumber (logical, *trackIndex) : object.findIdByParameterNumber (logical);
    // The object's none identifier also means that nothing was found; turning it into a null
    // identifier leaves callers a single case to test.
    if (id.isNull() || id == object.getNoneId())
        return {};
    return id;
}
} // namespace

FaltrumInterface::FaltrumInterface (TlAsyncDataWorker* workerToUse, JobExecutor* executor)
    : FaltrumMessageDispatcher::Client (executor, workerToUse),
      worker (workerToUse),
      ioProcessor (workerToUse != nullptr ? &workerToUse->getIoProcessor() : nullptr)
{
    ensureParameterMapsBuilt();
    kit = std::make_unique<Kit> (this);
    settings = std::make_unique<Settings> (this);
    soundPool = std::make_unique<SoundPool> (this);
    soundLibrary = std::make_unique<SoundLibrary> (this, numLibraryBanks, SoundLibrary::PastEnd::drop);
    totalRecallState = std::make_unique<TotalRecallState>();
    // Registered last, because a notification may arrive as soon as the listener is added and its
    // handling uses the objects created above.
    if (worker != nullptr)
        worker->addListener (this);
}

FaltrumInterface::~FaltrumInterface()
{
    // The order matters: first no new notifications, then no running threads, and only then are
    // the objects deleted. A late notification or a running thread would otherwise use a deleted
    // object.
    if (worker != nullptr)
        worker->removeListener (this);
    // Waits up to 5 seconds for the thread to end; after that JUCE stops it by force. For a thread
    // that is not running the call does nothing.
    settings->stopThread (5000);
    kit->stopThread (5000);
    // The objects go in the reverse order of their creation, the kit last.
    totalRecallState.reset();
    soundLibrary.reset();
    soundPool.reset();
    settings.reset();
    kit.reset();
}

// The constructor of this class does not start these threads, so the owner has to call this once
// the interface is built. The destructor stops them again, even if stopDataObjectThreads was never
// called.
void FaltrumInterface::startDataObjectThreads()
{
    kit->startThread (juce::Thread::Priority::high);
    settings->startThread (juce::Thread::Priority::high);
}

void FaltrumInterface::stopDataObjectThreads()
{
    settings->stopThread (5000);
    kit->stopThread (5000);
}

//==============================================================================
bool FaltrumInterface::sendPair (uint8_t command, uint8_t dataType, uint32_t first, uint32_t second)
{
    // The payload is two 32-bit words, and the callers put the source first and the destination
    // second: track then slot for a save, slot then track for a load. The header argument stays 0.
    if (ioProcessor == nullptr)
        return false;
    return ioProcessor->getChannel1().getTransmitter().sendUint32Pair (ioProcessor->nextSeqNr(), command, dataType, 0, first, second);
}

bool FaltrumInterface::sendRemove (uint8_t dataType, uint16_t slot)
{
    // A removal has no payload; the slot travels in the 16-bit argument of the header.
    if (ioProcessor == nullptr)
        return false;
    return sendCommand (ioProcessor->getChannel1().getTransmitter(), ioProcessor->nextSeqNr(), dataType, slot);
}

bool FaltrumInterface::saveTrackSoundToPool (int track, int slot)
{
    if (!validTrack (track) || !validPoolSlot (slot))
        return refuse ("saveTrackSoundToPool", track, slot);
    return sendPair (TlAsync::cmdSaveTo, TlAsync::dtSoundPoolListing, uint32_t (track), uint32_t (slot));
}

bool FaltrumInterface::loadPoolSoundToTrack (int track, int slot)
{
    // Slot and track swap places between the check and the payload, since here the slot is the
    // source.
    if (!validTrack (track) || !validPoolSlot (slot))
        return refuse ("loadPoolSoundToTrack", track, slot);
    return sendPair (TlAsync::cmdLoad, TlAsync::dtSoundPoolListing, uint32_t (slot), uint32_t (track));
}

bool FaltrumInterface::removePoolSound (int slot)
{
    if (!validPoolSlot (slot))
        return refuse ("removePoolSound", slot);
    return sendRemove (TlAsync::dtSoundPoolListing, uint16_t (slot));
}

bool FaltrumInterface::saveTrackSoundToLibrary (int track, int slot)
{
    // Here the slot is a position counted through the whole library, not a place within one bank.
    if (!validTrack (track) || !validPosition (slot))
        return refuse ("saveTrackSoundToLibrary", track, slot);
    return sendPair (TlAsync::cmdSaveTo, TlAsync::dtSoundLibraryBankListing, uint32_t (track), uint32_t (slot));
}

bool FaltrumInterface::loadLibrarySoundToTrack (int track, int slot)
{
    if (!validTrack (track) || !validPosition (slot))
        return refuse ("loadLibrarySoundToTrack", track, slot);
    return sendPair (TlAsync::cmdLoad, TlAsync::dtSoundLibraryBankListing, uint32_t (slot), uint32_t (track));
}

bool FaltrumInterface::copyPoolSoundToLibrary (int from, int to)
{
    // For a copy, the data type names the storage of the source, and the destination lies in the
    // other one: the pool type copies from pool to library, the library type from library to pool.
    if (!validPoolSlot (from) || !validPosition (to))
        return refuse ("copyPoolSoundToLibrary", from, to);
    return sendPair (TlAsync::cmdCopy, TlAsync::dtSoundPoolListing, uint32_t (from), uint32_t (to));
}

bool FaltrumInterface::copyLibrarySoundToPool (int from, int to)
{
    if (!validPosition (from) || !validPoolSlot (to))
        return refuse ("copyLibrarySoundToPool", from, to);
    return sendPair (TlAsync::cmdCopy, TlAsync::dtSoundLibraryBankListing, uint32_t (from), uint32_t (to));
}

bool FaltrumInterface::removeLibrarySound (int slot)
{
    // The check has to come before the cast to 16 bits, where a bad value would wrap to another
    // number: -1 would become 65535 and 65536 would become 0.
    if (!validPosition (slot))
        return refuse ("removeLibrarySound", slot);
    return sendRemove (TlAsync::dtSoundLibraryBankListing, uint16_t (slot));
}

bool FaltrumInterface::transmitTotalRecallRequest (const TotalRecallRequest& request)
{
    TL_LOG_DEBUG ("Zazoz uzaver request: sessionId={}", request.value);
    if (ioProcessor == nullptr)
        return false;
    // One code byte, then the value with its highest byte first, whatever the byte order of the
    // host: 0x01020304 is sent as 1, 2, 3, 4.
    const uint8_t bytes[5] = { request.code, uint8_t (request.value >> 24), uint8_t (request.value >> 16), uint8_t (request.value >> 8),
                               uint8_t (request.value) };
    return ioProcessor->getChannel1().getTransmitter().doTransactionOfBytes (ioProcessor->nextSeqNr(), TlAsync::cmdTotalRecallRequest,
                                                                             TlAsync::dtNone, 0, bytes, 5);
}

//==============================================================================
void FaltrumInterface::updateSoundPoolAsync()
{
    UpdateSoundPoolListingAsync::updateSoundPoolListingAsync (entry<UpdateSoundPoolListingAsync>());
}

void FaltrumInterface::updateSoundLibraryBankAsync (int bank)
{
    UpdateSoundLibraryBankListingAsync::updateSoundLibraryBankListingAsync (entry<UpdateSoundLibraryBankListingAsync>(), bank);
}

void FaltrumInterface::updateSoundSetupAsync (int track)
{
    UpdateSoundSetupAsync::updateSoundSetupAsync (entry<UpdateSoundSetupAsync>(), track);
}

void FaltrumInterface::updateProjectFromMachineAsync (std::weak_ptr<juce::WaitableEvent> done)
{
    // The event is passed on as a weak pointer, so this call does not keep it alive for the
    // caller.
    UpdateProjectFromMachineAsync::updateProjectFromMachineAsync (entry<UpdateProjectFromMachineAsync>(), std::move (done));
}

void FaltrumInterface::updateAllFromMachineAsync()
{
    // The kit record also carries the four sounds and the effects, so these need no reads of their
    // own here. The sound setups, the pool and every library bank are requested one by one. The
    // project image is not part of this refresh.
    UpdateKitAsync::updateKitAsync (entry<UpdateKitAsync>());
    UpdateSettingsAsync::updateSettingsAsync (entry<UpdateSettingsAsync>());
    updateSoundPoolAsync();
    for (int track = 0; track < numTracks; ++track)
        updateSoundSetupAsync (track);
    for (int bank = 0; bank < numLibraryBanks; ++bank)
        updateSoundLibraryBankAsync (bank);
}

//==============================================================================
void FaltrumInterface::onTlAsyncNotification (uint8_t code, uint16_t argument, std::shared_ptr<TlAsyncParamData> payload)
{
    juce::ignoreUnused (argument);
    if (payload == nullptr)
        return;
    // Works on a copy and gives up its share of the payload at once, so this function does not
    // hold the shared block while values are set and reads are requested.
    const TlAsyncParamData data = *payload;
    payload.reset();
    const int track = data.index;

    // Finds the parameter by its object id and hands the value to the given setter. An id the
    // object does not know is ignored without a log entry. The track matters in the lookup only
    // for objects that keep parameters per track, the kit and the settings.
    auto setSingle = [&] (MachineDataObject& object, bool withTrack, auto&& set)
    {
        const auto id = findParameter (object, data.parameter, withTrack ? &track : nullptr);
        if (!id.isNull())
            set (id, int32_t (data.value));
    };

    switch (code)
    {
        case TlAsync::dtTrackSound:
            // Tracks 4 to 7 are the MIDI tracks: they have no sound.
            if (validTrack (track))
                UpdateSoundAsync::updateSoundAsync (entry<UpdateSoundAsync>(), track);
            break;
        case TlAsync::dtSoundParameter:
            if (validTrack (track))
            {
                // The track has already chosen the Sound object, so the lookup inside it goes
                // without a track.
                auto& sound = kit->getSound (track);
                setSingle (sound, false, [&] (const juce::Identifier& id, int32_t v) { sound.setValueFromMachine (id, v, true); });
            }
            break;
        // The track is not checked at this point; an answer that names a track without a sound is
        // dropped in onSoundSetupReceived.
        case TlAsync::dtSoundSetup: updateSoundSetupAsync (track); break;
        case TlAsync::dtFxSetup: UpdateFxSetupAsync::updateFxSetupAsync (entry<UpdateFxSetupAsync>()); break;
        case TlAsync::dtFxParameter:
        {
            auto& fx = kit->getFx();
            setSingle (fx, false, [&] (const juce::Identifier& id, int32_t v) { fx.setValueFromMachine (id, v, true); });
            break;
        }
        case TlAsync::dtKit: UpdateKitAsync::updateKitAsync (entry<UpdateKitAsync>()); break;
        case TlAsync::dtKitParameter:
            setSingle (*kit, true, [&] (const juce::Identifier& id, int32_t v) { kit->setValueFromMachineClamped (id, v, true); });
            break;
        case TlAsync::dtKitVoiceConfig: UpdateKitVoiceConfigAsync::updateKitVoiceConfigAsync (entry<UpdateKitVoiceConfigAsync>()); break;
        // These codes are accepted without any action; listing them keeps them from being logged
        // as unhandled.
        case 17:
        case 18:
        case 22:
        case 43: break;
        case TlAsync::dtFmSettingsRecord: UpdateSettingsAsync::updateSettingsAsync (entry<UpdateSettingsAsync>()); break;
        case TlAsync::dtFmSettingsParameter:
            setSingle (*settings, true, [&] (const juce::Identifier& id, int32_t v) { settings->setValueFromMachine (id, v, true); });
            break;
        // The listing and Zazoz Uzaver notifications of this instrument (codes of their own).
        case 37: updateSoundPoolAsync(); break;
        // The bank is the value divided by 256, so 773 gives bank 3. Values above 4095 are held at
        // bank 15, the highest that 4095 itself gives.
        case 39: updateSoundLibraryBankAsync (data.value > 4095 ? 15 : data.value >> 8); break;
        // Only the low byte is the state; a value of 0x0102 sets state 2.
        case 40: totalRecallState->setState (uint8_t (data.value & 0xFF)); break;
        case 41:
            TL_LOG_DEBUG ("updateTotalRecallSessionIdAsync()");
            UpdateTotalRecallSessionIdAsync::updateTotalRecallSessionIdAsync (entry<UpdateTotalRecallSessionIdAsync>());
            break;
        case TlAsync::dtFmKitPatternMute:
            // Stored without notifying the host, unlike the single values handled above.
            if (validTrack (track))
                kit->setValueFromMachineClamped (getPatternTrackMuteId (uint64_t (track)), int32_t (data.value), false);
            break;
        default: TL_LOG_ERROR ("Unhandled machine notification: {}", int (code)); break;
    }
}

//==============================================================================
void FaltrumInterface::onProjectDataReceived (const juce::MemoryBlock& data) { totalRecallState->setProjectData (data); }

void FaltrumInterface::onProjectDataTransferFailed()
{
    TL_LOG_ERROR ("Project transfer has failed!");
    totalRecallState->projectTransferFailed();
}

void FaltrumInterface::onTotalRecallSessionIdReceived (uint32_t sessionId) { totalRecallState->setSessionId (sessionId); }

void FaltrumInterface::applyEffects (const fxParams_t& fx)
{
    // Shared by the kit and the effect setup handlers. Each index of the parameter array is looked
    // up as a modulation destination; numbers with no effect parameter behind them are skipped.
    // The host is not notified.
    auto& object = kit->getFx();
    for (int n = 0; n < numBlockNumbers; ++n)
    {
        const auto id = object.findIdByModulationDestination (n);
        if (!id.isNull() && id != object.getNoneId())
            object.setValueFromMachine (id, fx.params[n], false);
    }
}

void FaltrumInterface::onKitReceived (const kit_t& record)
{
    // Spreads one kit record over the kit's own values, its four sounds and the effects. The name
    // is text and takes its own setter, while the levels go through the clamping one, without
    // notifying the host.
    kit->setStringValueFromMachine (Kit_Name, nameFieldText (record.name));
    const juce::Identifier* levels[] = { &Kit_TrackLevel1, &Kit_TrackLevel2, &Kit_TrackLevel3, &Kit_TrackLevel4 };
    for (int t = 0; t < numTracks; ++t)
        kit->setValueFromMachineClamped (*levels[t], record.trackLevel[t], false);
    kit->setVoiceConfig (record.voiceConfig);
    for (int t = 0; t < numTracks; ++t)
        kit->getSound (t).setFromSoundStorage (record.sounds[t]);
    applyEffects (record.fxParams);
}

void FaltrumInterface::onSoundReceived (int track, const sound_t& sound)
{
    // A MIDI track (4 to 7) has no sound of its own.
    if (!validTrack (track))
    {
        TL_LOG_DEBUG ("Sound of track {} dropped: not a sound track", track);
        return;
    }
    kit->getSound (track).setFromSoundStorage (sound);
}

void FaltrumInterface::onSoundSetupReceived (const TlAsyncSoundSetupData& setup)
{
    // The track is the one written in the record itself, not one remembered from the request.
    if (validTrack (setup.track))
        kit->getSound (setup.track).setFromSoundSetup (setup);
}

void FaltrumInterface::onFxSetupReceived (const fxParams_t& fx) { applyEffects (fx); }

void FaltrumInterface::onSettingsReceived (const projectSettings_t& record) { settings->setFromSettingsStorage (record); }

void FaltrumInterface::onKitVoiceConfigReceived (const kitVoiceConfigStorage_t& config) { kit->setVoiceConfig (config); }

void FaltrumInterface::handleResult (const RecordPtr<TlAsyncSoundPoolListing>& listing)
{
    // Without a listing the pool keeps the entries it has.
    if (listing != nullptr)
        onSoundPoolListingReceived (*listing);
}

void FaltrumInterface::handleResult (const RecordPtr<TlAsyncSoundBankListing>& listing)
{
    if (listing != nullptr)
        onSoundLibraryBankListingReceived (*listing);
}

void FaltrumInterface::onSoundPoolListingReceived (const TlAsyncSoundPoolListing& listing)
{
    // The list is built completely first and handed over in one call, so the pool never gets a
    // partly converted listing from here.
    std::vector<SoundPool::Entry> entries;
    entries.reserve (SoundPool::numEntries);
    for (const auto& e : listing.entries)
        entries.push_back (makeListingEntry (e));
    soundPool->setEntries (entries);
}

void FaltrumInterface::onSoundLibraryBankListingReceived (const TlAsyncSoundBankListing& listing)
{
    // This count serves only the log message. The whole listing is passed on, and the library,
    // created with PastEnd::drop, leaves out the entries beyond its end.
    int beyond = 0;
    for (const auto& e : listing.entries)
        beyond += e.position >= kNumLibraryPositions ? 1 : 0;
    if (beyond > 0)
        TL_LOG_DEBUG ("Bank listing: {} entries beyond position {} dropped", beyond, kNumLibraryPositions - 1);
    soundLibrary->setBankEntries (listing);
}

} // namespace Faltrum
