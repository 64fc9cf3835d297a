/*
 * Links the host's copy of the instrument's data with the worker that talks to the instrument.
 * Outgoing commands are range-checked, given the next sequence number and sent through the channel
 * 1 transmitter, while controller values go through a queue. Incoming notifications either carry a
 * value, which is written straight into the kit, settings or total recall state, or only say that
 * something changed, which starts a read. The answer to a read comes back in the handleResult
 * overload for its record type, which updates the matching object and may start further reads.
 * Without a worker, the sending methods return false.
 */
#include "brenvik_model/BrenvikInterface.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "brenvik_storage/BrenvikParameterTable.h"

#include "machine_data/RecordHelpers.h"
#include "zandorix/ZandorixLogger.h"

namespace Brenvik
{
namespace
{
constexpr int kNumPoolSlots = 128;
constexpr int kNumLibraryPositions = numLibraryBanks * SoundLibrary::bankSize;
// updateAll asks for banks 0..7; any other bank is read when a notification or a caller asks for
// it.
constexpr int kBanksReadByUpdateAll = 8;
// The value a pattern mute takes when its bit in the mask is set; a clear bit gives 0.
constexpr int kMuted = 256;

// Accepts the audio tracks 0..7 only, which are the ones that have a Sound.
bool validTrack (int track) { return track >= 0 && track < numTracks; }
bool validPoolSlot (int slot) { return slot >= 0 && slot < kNumPoolSlots; }
// A library position counts through all banks in one sequence, so position /
// SoundLibrary::bankSize is the bank.
bool validPosition (int position) { return position >= 0 && position < kNumLibraryPositions; }

// Returns false in every case, so that a command can log the refusal and leave in one statement.
bool refuse (const char* what, int a, int b = 0)
{
    TL_LOG_ERROR ("Storage command refused, argument out of range: {} ({}, {})", what, a, b);
    return false;
}
} // namespace

// The worker may be null; ioProcessor is then null too, and each sending method tests for that.
// The listener is added last, because a notification can arrive as soon as it is registered and
// its handler uses the objects made above.
BrenvikInterface::BrenvikInterface (TlAsyncDataWorker* workerToUse, JobExecutor* executor)
    : BrenvikMessageDispatcher::Client (executor, workerToUse),
      worker (workerToUse),
      ioProcessor (workerToUse != nullptr ? &workerToUse->getIoProcessor() : nullptr)
{
    kit = std::make_unique<Kit> (this);
    settings = std::make_unique<Settings> (this);
    soundPool = std::make_unique<SoundPool> (this);
    // A listing entry past the library's end is dropped rather than written over its last position.
    soundLibrary = std::make_unique<SoundLibrary> (this, numLibraryBanks, SoundLibrary::PastEnd::drop);
    totalRecallState = std::make_unique<TotalRecallState>();
    sampleFileSystem = std::make_unique<SampleFileSystem> (this);
    if (worker != nullptr)
        worker->addListener (this);
}

// Tears down in a fixed order. The listener goes first so that no further notification reaches
// this object, then the threads are stopped while everything they might use still exists, and last
// the objects are released in the reverse of the order in which the constructor made them.
BrenvikInterface::~BrenvikInterface()
{
    if (worker != nullptr)
        worker->removeListener (this);
    settings->stopThread (5000);
    kit->stopThread (5000);
    sampleFileSystem.reset();
    totalRecallState.reset();
    soundLibrary.reset();
    soundPool.reset();
    settings.reset();
    kit.reset();
}

// Separate from construction, so the objects can exist and take values before their threads run.
// The destructor stops both threads as well, so a missing stopDataObjectThreads call does not
// leave them running.
void BrenvikInterface::startDataObjectThreads()
{
    kit->startThread (juce::Thread::Priority::high);
    settings->startThread (juce::Thread::Priority::high);
}

// Blocks the caller for up to 5000 ms per thread, one after the other, so ten seconds at worst.
void BrenvikInterface::stopDataObjectThreads()
{
    settings->stopThread (5000);
    kit->stopThread (5000);
}

//==============================================================================
bool BrenvikInterface::queueControllerValue (std::uint8_t type, std::int32_t argument, std::uint16_t index, std::uint16_t objectId,
                                             std::int32_t value)
{
    if (ioProcessor == nullptr)
        return false;
    AsyncIoProcessor::RealtimeValue item;
    item.index = index;
    item.parameter = objectId;
    // Only 16 bits of the value travel, so it has to lie in -32768..32767 to arrive unchanged.
    item.value = static_cast<std::int16_t> (value);
    return ioProcessor->queueControllerValue (type, argument, item);
}

// A null pointer is accepted only together with length 0, which sends a transaction without data
// bytes.
bool BrenvikInterface::sendTransaction (std::uint8_t command, std::uint8_t dataType, std::uint16_t argument, const void* bytes, int length)
{
    if (ioProcessor == nullptr || length < 0 || (bytes == nullptr && length > 0))
        return false;
    return ioProcessor->getChannel1().getTransmitter().doTransactionOfBytes (ioProcessor->nextSeqNr(), command, dataType, argument,
                                                                             static_cast<const std::uint8_t*> (bytes), length);
}

void BrenvikInterface::wakeWorker()
{
    if (worker != nullptr)
        worker->notify();
}

// Carries two operands as 32-bit words and leaves the argument field at 0. The save, load and copy
// commands below all put the source first and the destination second.
bool BrenvikInterface::sendPair (std::uint8_t command, std::uint8_t dataType, std::uint32_t first, std::uint32_t second)
{
    if (ioProcessor == nullptr)
        return false;
    return ioProcessor->getChannel1().getTransmitter().sendUint32Pair (ioProcessor->nextSeqNr(), command, dataType, 0, first, second);
}

// For commands with a single operand, which travels in the 16-bit argument field and needs no
// data.
bool BrenvikInterface::sendHeaderOnly (std::uint8_t command, std::uint8_t dataType, std::uint16_t argument)
{
    if (ioProcessor == nullptr)
        return false;
    return ioProcessor->getChannel1().getTransmitter().sendCommand (ioProcessor->nextSeqNr(), command, dataType, argument);
}

//==============================================================================
bool BrenvikInterface::assignSampleToSlot (int slot, std::uint32_t word1, std::uint32_t word2)
{
    // The limit comes from the 16-bit argument field, not from the number of slots in the project:
    // 65536 would be cut to 0 and address slot 0.
    if (slot < 0 || slot > 0xFFFF)
        return refuse ("assignSampleToSlot", slot);
    if (ioProcessor == nullptr)
        return false;
    // Does not use sendPair, because the slot has to go into the argument field that sendPair
    // fills with 0.
    return ioProcessor->getChannel1().getTransmitter().sendUint32Pair (ioProcessor->nextSeqNr(), TlAsync::cmdLoad, TlAsync::dtSampleSlot,
                                                                       static_cast<std::uint16_t> (slot), word1, word2);
}

bool BrenvikInterface::removeSampleFromSlot (int slot)
{
    if (slot < 0 || slot > 0xFFFF)
        return refuse ("removeSampleFromSlot", slot);
    return sendHeaderOnly (TlAsync::cmdClear, TlAsync::dtSampleSlot, static_cast<std::uint16_t> (slot));
}

bool BrenvikInterface::startSamplePreview (std::uint32_t word1, std::uint32_t word2, std::uint8_t byte)
{
    // Set before the connection is tested and before sending, so a stopSamplePreview that follows
    // finds the flag whatever this call returns.
    samplePreviewRunning.store (true);
    if (ioProcessor == nullptr)
        return false;
    return ioProcessor->getChannel1().getTransmitter().sendCommand52 (ioProcessor->nextSeqNr(), 1, byte, word1, word2);
}

// False can mean that no preview was running, that there is no connection or that sending failed.
// The flag is cleared in each of these cases, so calling again does not repeat the stop.
bool BrenvikInterface::stopSamplePreview()
{
    // Only the caller that finds the flag set sends the stop.
    if (!samplePreviewRunning.exchange (false))
        return false;
    if (ioProcessor == nullptr)
        return false;
    return ioProcessor->getChannel1().getTransmitter().sendCommand52 (ioProcessor->nextSeqNr(), 0, 0, 0, 0);
}

// Both operands are checked before anything is sent: track 0..7 and pool slot 0..127. Saving track
// 2 to slot 10 sends the pair (2, 10).
bool BrenvikInterface::saveTrackSoundToPool (int track, int poolSlot)
{
    if (!validTrack (track) || !validPoolSlot (poolSlot))
        return refuse ("saveTrackSoundToPool", track, poolSlot);
    return sendPair (TlAsync::cmdSaveTo, TlAsync::dtSoundPool, static_cast<std::uint32_t> (track), static_cast<std::uint32_t> (poolSlot));
}

// The operands are the reverse of saveTrackSoundToPool, since the pool is now the source: loading
// slot 10 to track 2 sends (10, 2). The model is not changed here.
bool BrenvikInterface::loadPoolSoundToTrack (int track, int poolSlot)
{
    if (!validTrack (track) || !validPoolSlot (poolSlot))
        return refuse ("loadPoolSoundToTrack", track, poolSlot);
    return sendPair (TlAsync::cmdLoad, TlAsync::dtSoundPool, static_cast<std::uint32_t> (poolSlot), static_cast<std::uint32_t> (track));
}

bool BrenvikInterface::removePoolSound (int poolSlot)
{
    if (!validPoolSlot (poolSlot))
        return refuse ("removePoolSound", poolSlot);
    return sendHeaderOnly (TlAsync::cmdClear, TlAsync::dtSoundPool, static_cast<std::uint16_t> (poolSlot));
}

bool BrenvikInterface::clearTrackSound (int track)
{
    if (!validTrack (track))
        return refuse ("clearTrackSound", track);
    return sendHeaderOnly (TlAsync::cmdClear, TlAsync::dtTrackSound, static_cast<std::uint16_t> (track));
}

// The position is the flat one over all banks, checked against kNumLibraryPositions.
bool BrenvikInterface::saveTrackSoundToLibrary (int track, int position)
{
    if (!validTrack (track) || !validPosition (position))
        return refuse ("saveTrackSoundToLibrary", track, position);
    return sendPair (TlAsync::cmdSaveTo, TlAsync::dtSoundLibrary, static_cast<std::uint32_t> (track),
                     static_cast<std::uint32_t> (position));
}

bool BrenvikInterface::loadLibrarySoundToTrack (int track, int position)
{
    if (!validTrack (track) || !validPosition (position))
        return refuse ("loadLibrarySoundToTrack", track, position);
    return sendPair (TlAsync::cmdLoad, TlAsync::dtSoundLibrary, static_cast<std::uint32_t> (position), static_cast<std::uint32_t> (track));
}

// Pool and library copies share cmdCopy, and the data type names the source. That is what tells
// this command from copyLibrarySoundToPool, so type and operand order have to be changed together.
bool BrenvikInterface::copyPoolSoundToLibrary (int poolSlot, int position)
{
    if (!validPoolSlot (poolSlot) || !validPosition (position))
        return refuse ("copyPoolSoundToLibrary", poolSlot, position);
    return sendPair (TlAsync::cmdCopy, TlAsync::dtSoundPool, static_cast<std::uint32_t> (poolSlot), static_cast<std::uint32_t> (position));
}

bool BrenvikInterface::copyLibrarySoundToPool (int position, int poolSlot)
{
    if (!validPosition (position) || !validPoolSlot (poolSlot))
        return refuse ("copyLibrarySoundToPool", position, poolSlot);
    return sendPair (TlAsync::cmdCopy, TlAsync::dtSoundLibrary, static_cast<std::uint32_t> (position),
                     static_cast<std::uint32_t> (poolSlot));
}

bool BrenvikInterface::removeLibrarySound (int position)
{
    if (!validPosition (position))
        return refuse ("removeLibrarySound", position);
    // The position goes into a 16-bit argument here, unlike the 32-bit words of the other library
    // commands, so this relies on kNumLibraryPositions not exceeding 65536.
    return sendHeaderOnly (TlAsync::cmdClear, TlAsync::dtSoundLibrary, static_cast<std::uint16_t> (position));
}

bool BrenvikInterface::transmitTotalRecallRequest (std::uint8_t request, std::uint32_t value)
{
    TL_LOG_DEBUG ("Zazoz uzaver request: sessionId={}", value);
    if (ioProcessor == nullptr)
        return false;
    // One request byte, then the value with its highest byte first: 0x01020304 becomes 01 02 03
    // 04. Shifting gives this order on any host.
    const std::uint8_t bytes[5] = { request, static_cast<std::uint8_t> (value >> 24), static_cast<std::uint8_t> (value >> 16),
                                    static_cast<std::uint8_t> (value >> 8), static_cast<std::uint8_t> (value) };
    return ioProcessor->getChannel1().getTransmitter().doTransactionOfBytes (ioProcessor->nextSeqNr(), TlAsync::cmdTotalRecallRequest, 0, 0,
                                                                             bytes, 5);
}

//==============================================================================
void BrenvikInterface::updateSoundPoolAsync()
{
    ::UpdateSoundPoolListingAsync::updateSoundPoolListingAsync (entry<::UpdateSoundPoolListingAsync>());
}

// An out-of-range bank is clamped rather than refused: -1 reads bank 0, and numLibraryBanks reads
// the last bank.
void BrenvikInterface::updateSoundLibraryBankAsync (int bank)
{
    ::UpdateSoundLibraryBankListingAsync::updateSoundLibraryBankListingAsync (entry<::UpdateSoundLibraryBankListingAsync>(),
                                                                              juce::jlimit (0, numLibraryBanks - 1, bank));
}

void BrenvikInterface::updateSampleDirListingAsync (std::uint32_t directoryId)
{
    ::UpdateSampleFsDirListingAsync::updateSampleFsDirListingAsync (entry<::UpdateSampleFsDirListingAsync>(), directoryId);
}

// The event is held weakly, so a caller that has given up waiting and released it is not kept
// waiting on or revived. One waiter is remembered at a time; a second call replaces the first.
void BrenvikInterface::updateProject (std::weak_ptr<juce::WaitableEvent> done)
{
    {
        // The waiter is stored before the request starts, so that a failure reported at once
        // already finds it. For the same reason done is copied here and moved only into the
        // request below.
        const std::lock_guard<std::mutex> l (projectWaiterMutex);
        projectWaiter = done;
    }
    ::UpdateProjectFromMachineAsync::updateProjectFromMachineAsync (entry<::UpdateProjectFromMachineAsync>(), std::move (done));
}

// Starts a read of everything except the project transfer and the total recall session id. Each
// answer is applied by its own handleResult, so the model changes piece by piece and not when this
// returns.
void BrenvikInterface::updateAll()
{
    UpdateKitAsync::updateKitAsync (entry<UpdateKitAsync>());
    UpdateSettingsAsync::updateSettingsAsync (entry<UpdateSettingsAsync>());
    updateSoundPoolAsync();
    for (int bank = 0; bank < kBanksReadByUpdateAll; ++bank)
        updateSoundLibraryBankAsync (bank);
    // Only the root directory is listed; the handler of the listing then asks for the names of the
    // ids it is given.
    updateSampleDirListingAsync (rootDirectory);
    UpdatePatternSettingsSetupAsync::updatePatternSettingsAsync (entry<UpdatePatternSettingsSetupAsync>());
}

//==============================================================================
bool BrenvikInterface::trackFromDevice (int track, int code) const
{
    // Kit::getSound indexes its array without a check, so a track number from the instrument has
    // to pass here before it is used.
    if (validTrack (track))
        return true;
    TL_LOG_ERROR ("Machine notification {} for track {} dropped", code, track);
    return false;
}

// Writes one changed parameter into an object. Kit and settings pass withIndex as true, because
// one parameter number can stand for several identifiers told apart by data.index. For a sound the
// index has already chosen the object, and there is just one Fx, so both look up by number alone.
void BrenvikInterface::applyParameterChange (MachineDataObject& object, const TlAsyncParamData& data, bool withIndex)
{
    const int logical = getLogicalParamIdFromTlId (data.parameter);
    const auto id = withIndex ? object.findIdByParameterNumber (logical, data.index) : object.findIdByParameterNumber (logical);
    // A number the object does not know gives a null or empty identifier, and the change is
    // dropped without a log line.
    if (!id.isNull() && id.toString().isNotEmpty())
        object.setValueFromMachine (id, data.value, true);
}

// Sorts notifications by type. Parameter types hold the new value in the payload and are applied
// directly, while record types only report a change and start the read that fetches the data.
void BrenvikInterface::onTlAsyncNotification (std::uint8_t notificationType, std::uint16_t argument,
                                              std::shared_ptr<TlAsyncParamData> payload)
{
    juce::ignoreUnused (argument);
    // Applies to every type, including those that do not look at the payload: without one, not
    // even a kit read is started.
    if (payload == nullptr)
        return;
    const auto& data = *payload;
    switch (notificationType)
    {
        // Reads the whole sound again, where dtSoundSetup below fetches only the setup part with
        // its name, tags and modes.
        case TlAsync::dtTrackSound:
            if (trackFromDevice (data.index, notificationType))
                UpdateSoundAsync::updateSoundAsync (entry<UpdateSoundAsync>(), data.index);
            break;
        case TlAsync::dtSoundParameter:
            if (trackFromDevice (data.index, notificationType))
                applyParameterChange (kit->getSound (data.index), data, false);
            break;
        case TlAsync::dtSoundSetup:
            if (trackFromDevice (data.index, notificationType))
                UpdateSoundSetupAsync::updateSoundSetupAsync (entry<UpdateSoundSetupAsync>(), data.index);
            break;
        case TlAsync::dtFxSetup:
        case TlAsync::dtFxSetupRecord: UpdateFxSetupAsync::updateFxSetupAsync (entry<UpdateFxSetupAsync>()); break;
        case TlAsync::dtFxParameter: applyParameterChange (kit->getFx(), data, false); break;
        case TlAsync::dtKit: UpdateKitAsync::updateKitAsync (entry<UpdateKitAsync>()); break;
        case TlAsync::dtKitParameter: applyParameterChange (*kit, data, true); break;
        case TlAsync::dtKitSetup: UpdateKitSetupAsync::updateKitSetupAsync (entry<UpdateKitSetupAsync>()); break;
        case TlAsync::dtPerformanceSetup:
        case TlAsync::dtSceneSetup:
        case TlAsync::dtProjectGlobals: break; // the sampler has none of these
        case TlAsync::dtProjectSettings: UpdateSettingsAsync::updateSettingsAsync (entry<UpdateSettingsAsync>()); break;
        case TlAsync::dtSettingsParameter: applyParameterChange (*settings, data, true); break;
        case TlAsync::dtSoundPoolListing: updateSoundPoolAsync(); break;
        case TlAsync::dtSoundLibraryBankListing:
            // The value is a library position, so dividing by the bank size gives the bank to read
            // again. Positions past the end select the last bank.
            updateSoundLibraryBankAsync (data.value > kNumLibraryPositions - 1 ? numLibraryBanks - 1 : data.value / SoundLibrary::bankSize);
            break;
        // The state is the low byte of the value: 0x0102 gives 0x02.
        case TlAsync::dtTotalRecallState: totalRecallState->setState (static_cast<std::uint8_t> (data.value & 0xFF)); break;
        case TlAsync::dtTotalRecallSessionId:
            ::UpdateTotalRecallSessionIdAsync::updateTotalRecallSessionIdAsync (entry<::UpdateTotalRecallSessionIdAsync>());
            break;
        case TlAsync::dtSamplerKitPatternMute:
            // An index of 8 or more has no mute in the kit and is passed over without a log line.
            if (data.index < numTracks)
                kit->setValueFromMachine (getPatternTrackMuteId (data.index), data.value, false);
            break;
        case TlAsync::dtSamplerPatternSettings:
            UpdatePatternSettingsSetupAsync::updatePatternSettingsAsync (entry<UpdatePatternSettingsSetupAsync>());
            break;
        default: TL_LOG_ERROR ("Unhandled machine notification: {}", static_cast<int> (notificationType)); break;
    }
}

//==============================================================================
void BrenvikInterface::handleResult (const juce::MemoryBlock& projectData) { totalRecallState->setProjectData (projectData); }

// Records the failed transfer first and wakes the caller of updateProject last, so the caller
// finds the state already updated.
void BrenvikInterface::handleFailure()
{
    TL_LOG_ERROR ("Project transfer has failed!");
    totalRecallState->projectTransferFailed();
    // The shared pointer keeps the event alive once the mutex is released, so the signal can be
    // given outside the lock. If the caller has dropped its event, lock returns null and nobody is
    // woken.
    std::shared_ptr<juce::WaitableEvent> waiting;
    {
        const std::lock_guard<std::mutex> l (projectWaiterMutex);
        waiting = projectWaiter.lock();
    }
    // The caller waits for the read to be over, not for it to succeed.
    if (waiting != nullptr)
        waiting->signal();
}

void BrenvikInterface::handleResult (std::uint32_t sessionId) { totalRecallState->setSessionId (sessionId); }

// The record is dereferenced without a test, so the reader must hand over a non-null one, as
// completeUpdateKit does.
void BrenvikInterface::handleResult (const RecordPtr<KitRecord>& kitRecord) { kit->setFromRecord (*kitRecord); }

void BrenvikInterface::handleResult (const RecordPtr<SoundRecord>& sound, int track)
{
    // A record asked for a track the sampler does not have is not written over another track.
    if (!validTrack (track))
    {
        TL_LOG_ERROR ("Sound record for track {} dropped", track);
        return;
    }
    kit->getSound (track).setFromRecord (*sound);
}

// Only the name is taken from the kit setup; levels and sounds stay as they are.
void BrenvikInterface::handleResult (const RecordPtr<TlAsyncKitSetupData>& setup)
{
    kit->setStringValueFromMachine (Kit_Name, nameFieldText (setup->name));
}

// The track written to is the one inside the record, not the one asked for. It is checked because
// it indexes the sounds.
void BrenvikInterface::handleResult (const RecordPtr<TlAsyncSoundSetupData>& setup, int track)
{
    juce::ignoreUnused (track);
    if (!validTrack (setup->track))
        return;
    auto& sound = kit->getSound (setup->track);
    sound.setStringValueFromMachine (Sound_Name, nameFieldText (setup->name));
    sound.setValueFromMachine (Sound_Tags, static_cast<std::int32_t> (setup->tags), false);
    sound.setValueFromMachine (Sound_MachineType, setup->setupParameters.machineType, false);
    sound.setValueFromMachine (Sound_VelocityVolMode, setup->setupParameters.velocityVolMode, false);
    // Bit 0 of the mask is the amp envelope and bit 1 the filter envelope: a mask of 2 sets
    // Sound_AmpEnvRestart to 0 and Sound_FilterEnvRestart to 1.
    sound.setValueFromMachine (Sound_AmpEnvRestart, setup->setupParameters.envResetMask & 1, false);
    sound.setValueFromMachine (Sound_FilterEnvRestart, (setup->setupParameters.envResetMask >> 1) & 1, false);
}

void BrenvikInterface::handleResult (const RecordPtr<FxRecord>& fx)
{
    // The effect values arrive with the kit record and as single parameters.
    juce::ignoreUnused (fx);
}

// Applies the settings, then asks for the name and waveform of each slot's sample that the caches
// do not hold yet. The answers fill the caches later, so a slot's name can be missing for a while
// after this returns.
void BrenvikInterface::handleResult (const RecordPtr<SettingsRecord>& settingsRecord)
{
    settings->setFromRecord (*settingsRecord);
    for (const auto& slot : settingsRecord->sampleSlots)
    {
        const std::uint32_t fileHash = slot.fileHash;
        const std::uint32_t fileSize = slot.fileSize;
        // Both words are needed to request a file, so a slot with either of them at 0 is skipped.
        if (fileHash == 0 || fileSize == 0)
            continue;
        bool cached = false;
        {
            // The lock covers the lookup alone and is released before a request is started.
            const std::lock_guard<std::mutex> l (settings->sampleNameCache.mutex);
            cached = settings->sampleNameCache.contains (fileHash);
        }
        if (!cached)
            ::UpdateSampleFsSampleNameAsync::updateSampleFsSampleNameAsync (entry<::UpdateSampleFsSampleNameAsync>(), fileHash, fileSize);
        // Tested separately from the name, so a sample whose name is cached but whose waveform is
        // not still gets the one request it lacks.
        if (!settings->sampleWaveformCache.contains (fileHash))
            ::UpdateSampleFsSampleWaveformAsync::updateSampleFsSampleWaveformAsync (entry<::UpdateSampleFsSampleWaveformAsync>(), fileHash,
                                                                                    fileSize);
    }
}

// Bit t belongs to track t, and all eight mutes are written, so a clear bit also unmutes. A mask
// of 5 (binary 101) sets tracks 0 and 2 to 256 and the other six to 0.
void BrenvikInterface::handleResult (const RecordPtr<TlAsyncPatternSettingsSetupData>& patternSettings)
{
    for (int t = 0; t < numTracks; ++t)
        kit->setValueFromMachine (getPatternTrackMuteId (t), ((patternSettings->patternMuteMask >> t) & 1) != 0 ? kMuted : 0, false);
}

void BrenvikInterface::handleResult (const RecordPtr<TlAsyncSoundPoolListing>& listing)
{
    // The entries are collected in listing order and handed over in one call, so the pool is given
    // the complete list and not single entries.
    std::vector<SoundPool::Entry> entries;
    entries.reserve (SoundPool::numEntries);
    for (const auto& e : listing->entries)
        entries.push_back (makeListingEntry (e));
    soundPool->setEntries (entries);
}

// Entries past the library's end are dropped, as chosen with PastEnd::drop in the constructor.
void BrenvikInterface::handleResult (const RecordPtr<TlAsyncSoundBankListing>& listing) { soundLibrary->setBankEntries (*listing); }

// The name is stored under the hash in the answer's header, not the one asked for. The two have to
// agree, or the settings handler would not find the name and would request it again on the next
// settings read.
void BrenvikInterface::handleResult (const RecordPtr<Korrim::TlAsyncSampleFsFileInfo>& info, std::uint32_t fileHash, std::uint32_t fileSize)
{
    juce::ignoreUnused (fileHash, fileSize);
    settings->sampleNameCache.setName (info->header[1], Korrim::fileInfoName (*info));
}

void BrenvikInterface::handleResult (const RecordPtr<Korrim::TlAsyncSampleWaveformInfo>& waveform)
{
    settings->sampleWaveformCache.setWaveform (reinterpret_cast<const std::uint8_t*> (waveform->header), waveform->first, waveform->second,
                                               360);
}

// The file is identified by the answer itself, so the id of the request is not needed.
void BrenvikInterface::handleResult (const RecordPtr<Korrim::TlAsyncSampleFsFileInfo>& info, std::uint32_t fileId)
{
    juce::ignoreUnused (fileId);
    sampleFileSystem->setFileName (*info);
}

// setDirectoryListing returns the ids to look up, and each starts one name request; an empty
// result starts none.
void BrenvikInterface::handleResult (const RecordPtr<Korrim::TlAsyncSampleFsDirListing>& listing, std::uint32_t directory)
{
    juce::ignoreUnused (directory);
    for (const auto id : sampleFileSystem->setDirectoryListing (*listing))
        ::UpdateSampleFsFileNameAsync::updateSampleFsFileNameAsync (entry<::UpdateSampleFsFileNameAsync>(), id);
}

} // namespace Brenvik
