/*
 * Connects the data model to the instrument in both directions. Commands check their arguments and
 * send directly, while the update methods queue requests whose answers arrive in the handleResult
 * overload that matches their type. Notifications from the worker either carry a single value,
 * which is applied at once, or announce that a larger record changed, which triggers a new request
 * for it. The interface also works without a worker: the I/O processor is then null and sending
 * commands return false. The objects must exist before the worker can call in, and the worker must
 * be detached before they are released.
 */
#include "korrim_model/KorrimInterface.h"

#include "korrim_storage/KorrimParamDescriptors.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "korrim_storage/KorrimSerializer.h"

#include "machine_data/DeviceString.h"
#include "zandorix/ZandorixLogger.h"

#include <cstdio>

namespace Korrim
{
namespace
{

constexpr int kNumPoolSlots = 128;
// The 4096 positions over 16 banks make 256 positions per bank, which is the divisor used when a
// notification names a library position.
constexpr int kNumLibraryPositions = 4096;
constexpr int kNumBanks = 16;
} // namespace

KorrimInterface::KorrimInterface (TlAsyncDataWorker* workerToUse, JobExecutor* executor)
    : StorageCommands (workerToUse != nullptr ? &workerToUse->getIoProcessor() : nullptr,
                       { numDrumTracks, kNumPoolSlots, kNumLibraryPositions, numKitSlots }, "Storage command refused"),
      KorrimMessageDispatcher::Client (executor, workerToUse),
      worker (workerToUse),
      ioProcessor (workerToUse != nullptr ? &workerToUse->getIoProcessor() : nullptr)
{
    kit = std::make_unique<Kit> (this);
    settings = std::make_unique<Settings> (this);
    globals = std::make_unique<Globals>();
    makeSharedObjects (this, this, numLibraryBanks);
    sampleFileSystem = std::make_unique<SampleFileSystem> (this);
    // Registered last, because a notification may arrive as soon as this is done and its handler
    // uses the kit, the settings and the other objects without checking them for null.
    if (worker != nullptr)
        worker->addListener (this);
}

KorrimInterface::~KorrimInterface()
{
    // The listener is removed before anything is released, so that new notifications do not reach
    // objects on their way out.
    if (worker != nullptr)
        worker->removeListener (this);
    // The sample file system is handed over as a callback, which leaves it to the shared shutdown
    // sequence when it is released.
    stopAndReleaseObjects ([this] { sampleFileSystem.reset(); });
}

//==============================================================================
bool KorrimInterface::loadSampleToSlot (int slot, uint32_t fileHash, uint32_t fileSize)
{
    // Slot -1 is permitted here, unlike in removeSampleFromSlot, and the mask below sends it as
    // 0xFFFF. The range is checked before the connection, so a bad slot is refused even with no
    // worker.
    if (slot < -1 || slot > 0xFFFF)
        return refuse ("loadSampleToSlot", slot);
    if (ioProcessor == nullptr)
        return false;
    return ioProcessor->getChannel1().getTransmitter().sendUint32Pair (ioProcessor->nextSeqNr(), TlAsync::cmdLoad, TlAsync::dtSampleSlot,
                                                                       static_cast<uint16_t> (slot & 0xFFFF), fileHash, fileSize);
}

bool KorrimInterface::removeSampleFromSlot (int slot)
{
    if (slot < 0 || slot > 0xFFFF)
        return refuse ("removeSampleFromSlot", slot);
    return sendHeaderOnly (TlAsync::cmdClear, TlAsync::dtSampleSlot, static_cast<uint16_t> (slot));
}

bool KorrimInterface::startSamplePreview (uint32_t fileHash, uint32_t fileSize, uint8_t track)
{
    // Set before the connection check, so it records that a preview was requested, not that the
    // message was sent. stopSamplePreview depends on it.
    samplePreviewRunning = true;
    if (ioProcessor == nullptr)
        return false;
    return ioProcessor->getChannel1().getTransmitter().sendCommand52 (ioProcessor->nextSeqNr(), 1, track, fileHash, fileSize);
}

bool KorrimInterface::stopSamplePreview()
{
    // A stop goes out only after a start, and clearing the flag makes a second stop return false
    // without sending. The stop message is the same command as the start with its arguments zero.
    if (!samplePreviewRunning)
        return false;
    samplePreviewRunning = false;
    if (ioProcessor == nullptr)
        return false;
    return ioProcessor->getChannel1().getTransmitter().sendCommand52 (ioProcessor->nextSeqNr(), 0, 0, 0, 0);
}

bool KorrimInterface::reloadTrackSound (int track)
{
    if (!validTrack (track))
        return refuse ("reloadTrackSound", track);
    return sendHeaderOnly (TlAsync::cmdReload, TlAsync::dtTrackSound, static_cast<uint16_t> (track));
}

bool KorrimInterface::clearTrackSound (int track)
{
    if (!validTrack (track))
        return refuse ("clearTrackSound", track);
    // The command is the one used to empty a sample slot; the data type alone decides whether the
    // number means a track or a slot.
    return sendHeaderOnly (TlAsync::cmdClear, TlAsync::dtTrackSound, static_cast<uint16_t> (track));
}

//==============================================================================
void KorrimInterface::updateSoundPoolAsync()
{
    UpdateSoundPoolListingAsync::updateSoundPoolListingAsync (entry<UpdateSoundPoolListingAsync>());
}

void KorrimInterface::updateSoundLibraryBankAsync (int bank)
{
    // The bank is forced into range instead of refused: -3 requests bank 0 and 20 requests bank
    // 15.
    UpdateSoundLibraryBankListingAsync::updateSoundLibraryBankListingAsync (entry<UpdateSoundLibraryBankListingAsync>(),
                                                                            juce::jlimit (0, kNumBanks - 1, bank));
}

void KorrimInterface::updateSampleDirListingAsync (uint32_t directoryId)
{
    UpdateSampleFsDirListingAsync::updateSampleFsDirListingAsync (entry<UpdateSampleFsDirListingAsync>(), directoryId);
}

void KorrimInterface::updateSettingsAsync() { UpdateSettingsAsync::updateSettingsAsync (entry<UpdateSettingsAsync>()); }

void KorrimInterface::updateGlobalsAsync() { UpdateGlobalsAsync::updateGlobalsAsync (entry<UpdateGlobalsAsync>()); }

void KorrimInterface::updateKitNameListingAsync()
{
    UpdateKitNameListingAsync::updateKitNameListingAsync (entry<UpdateKitNameListingAsync>());
}

// Queues a complete refresh and returns without waiting for the answers. The sound library needs
// one request per bank.
void KorrimInterface::updateAllFromMachineAsync()
{
    UpdateKitAsync::updateKitAsync (entry<UpdateKitAsync>());
    UpdateKitNameListingAsync::updateKitNameListingAsync (entry<UpdateKitNameListingAsync>());
    UpdateActiveKitIndexAsync::updateActiveKitIndexAsync (entry<UpdateActiveKitIndexAsync>());
    UpdateSettingsAsync::updateSettingsAsync (entry<UpdateSettingsAsync>());
    UpdateGlobalsAsync::updateGlobalsAsync (entry<UpdateGlobalsAsync>());
    updateSoundPoolAsync();
    for (int bank = 0; bank < kNumBanks; ++bank)
        updateSoundLibraryBankAsync (bank);
    // Only the root directory is requested; its listing then leads to a name request for the files
    // that setDirectoryListing returns.
    updateSampleDirListingAsync (rootDirectory);
}

void KorrimInterface::startDataObjectThreads() { startObjectThreads(); }

void KorrimInterface::stopDataObjectThreads() { stopObjectThreads(); }

// The event is held weakly, so a caller that stops waiting can destroy it without the pending job
// keeping it alive.
void KorrimInterface::updateProjectFromMachineAsync (std::weak_ptr<juce::WaitableEvent> done)
{
    UpdateProjectFromMachineAsync::updateProjectFromMachineAsync (entry<UpdateProjectFromMachineAsync>(), std::move (done));
}

//==============================================================================
void KorrimInterface::applyParameterChange (MachineDataObject& object, const TlAsyncParamData& data, bool withIndex)
{
    const int logical = getLogicalParamIdFromTlId (data.parameter);
    const auto id = withIndex ? object.findIdByParameterNumber (logical, data.index) : object.findIdByParameterNumber (logical);
    // An empty identifier means the object has no such parameter, and the change is dropped.
    if (id.toString().isNotEmpty())
        object.setValueFromMachine (id, data.value, true);
}

// Parameter notifications bring their value with them and are applied directly. Those for whole
// records say only what changed, so they start a request and the model is updated when its answer
// arrives. Without a payload there is neither value nor index, and nothing is done.
void KorrimInterface::onTlAsyncNotification (uint8_t notificationType, uint16_t argument, std::shared_ptr<TlAsyncParamData> payload)
{
    juce::ignoreUnused (argument);
    if (payload == nullptr)
        return;
    const auto& data = *payload;
    switch (notificationType)
    {
        case TlAsync::dtTrackSound: UpdateSoundAsync::updateSoundAsync (entry<UpdateSoundAsync>(), data.index); break;
        // The index is capped at 11, the last drum track, before it is used to pick a sound.
        case TlAsync::dtSoundParameter: applyParameterChange (kit->getSound (std::min<int> (data.index, 11)), data, false); break;
        case TlAsync::dtSoundSetup: UpdateSoundSetupAsync::updateSoundSetupAsync (entry<UpdateSoundSetupAsync>(), data.index); break;
        case TlAsync::dtFxSetup:
        // Both notification types lead to the same request, since the effect block is fetched as a
        // whole either way.
        case TlAsync::dtFxSetupRecord: UpdateFxSetupAsync::updateFxSetupAsync (entry<UpdateFxSetupAsync>()); break;
        case TlAsync::dtFxParameter: applyParameterChange (kit->getFx(), data, false); break;
        case TlAsync::dtKit: UpdateKitAsync::updateKitAsync (entry<UpdateKitAsync>()); break;
        case TlAsync::dtKitParameter: applyParameterChange (*kit, data, true); break;
        case TlAsync::dtKitSetup: UpdateKitSetupAsync::updateKitSetupAsync (entry<UpdateKitSetupAsync>()); break;
        case TlAsync::dtPerformanceSetup: UpdatePerfSetupAsync::updatePerfSetupAsync (entry<UpdatePerfSetupAsync>(), 0); break;
        case TlAsync::dtSceneSetup: UpdateSceneSetupAsync::updateSceneSetupAsync (entry<UpdateSceneSetupAsync>()); break;
        case TlAsync::dtProjectGlobals: updateGlobalsAsync(); break;
        case TlAsync::dtProjectSettings: updateSettingsAsync(); break;
        case TlAsync::dtSettingsParameter: applyParameterChange (*settings, data, true); break;
        case TlAsync::dtSoundPoolListing: updateSoundPoolAsync(); break;
        // The value is a library position, and dividing by 256 gives its bank: 1000 gives bank 3
        // and 4095 bank 15. Values beyond the last position are also assigned to bank 15.
        case TlAsync::dtSoundLibraryBankListing: updateSoundLibraryBankAsync (data.value > 4095 ? 15 : data.value / 256); break;
        // Only the low byte is the state, so 257 is taken as 1.
        case TlAsync::dtTotalRecallState: totalRecallState->setState (static_cast<uint8_t> (data.value % 256)); break;
        case TlAsync::dtTotalRecallSessionId:
            UpdateTotalRecallSessionIdAsync::updateTotalRecallSessionIdAsync (entry<UpdateTotalRecallSessionIdAsync>());
            break;
        case TlAsync::dtKitNameListing: updateKitNameListingAsync(); break;
        case TlAsync::dtActiveKitIndex: activeKitIndex.exchange (data.value); break;
        default: TL_LOG_ERROR ("Unhandled machine notification: {} ", static_cast<int> (notificationType)); break;
    }
}

//==============================================================================
void KorrimInterface::handleResult (uint32_t sessionId) { totalRecallState->setSessionId (sessionId); }

void KorrimInterface::handleResult (const juce::MemoryBlock& projectData) { totalRecallState->setProjectData (projectData); }

void KorrimInterface::handleFailure() { totalRecallState->projectTransferFailed(); }

void KorrimInterface::handleResult (const RecordPtr<kitParams_t>& kitRecord) { kit->setFromKitStorage (*kitRecord); }

// Widening from signed char keeps a negative index negative, where an unsigned byte would turn -1
// into 255.
void KorrimInterface::handleResult (signed char activeKit) { activeKitIndex.exchange (static_cast<int> (activeKit)); }

void KorrimInterface::handleResult (const RecordPtr<soundParams_t>& sound, int track)
{
    // An out-of-range track is moved to the nearest drum track, so the sound is still stored; the
    // sound setup handler below drops such a record instead.
    kit->getSound (juce::jlimit (0, numDrumTracks - 1, track)).setFromSoundStorage (*sound);
}

void KorrimInterface::handleResult (const RecordPtr<TlAsyncKitSetupData>& setup)
{
    // A name that fails the check leaves the held one in place, while the scene and masks are
    // still applied.
    if (isAcceptableSetupName (setup->name))
        kit->setStringValueFromMachine (Kit_Name, nameFieldText (setup->name));
    kit->setValueFromMachine (Kit_ActiveScene, setup->activeScene, false);
    kit->setValueFromMachine (Kit_TrackMuteFromMainMask, setup->trackMuteFromMainMask, false);
    kit->setValueFromMachine (Kit_TrackMuteFromFxMask, setup->trackMuteFromFxMask, false);
    kit->setValueFromMachine (Kit_RetrigAlwaysActiveMask, setup->retrigAlwaysActiveMask, false);
}

// This overload and the next take the same record type and differ only in the index: with it the
// entries belong to the performance setup, without it to the scene setup. Changing either
// signature can silently send entries to the wrong object.
void KorrimInterface::handleResult (const RecordPtr<PerfSceneEntries>& entries, int index)
{
    juce::ignoreUnused (index);
    kit->performanceSetup.setFromStorage (entries->data());
}

void KorrimInterface::handleResult (const RecordPtr<PerfSceneEntries>& entries) { kit->sceneSetup.setFromStorage (entries->data()); }

void KorrimInterface::handleResult (const RecordPtr<TlAsyncSoundSetupData>& setup, int track)
{
    juce::ignoreUnused (track);
    // The track comes from the record itself, not from the request. A record for anything but a
    // drum track is dropped, because applying it would overwrite another sound.
    if (setup->track >= numDrumTracks)
        return;
    auto& sound = kit->getSound (setup->track);
    if (isAcceptableSetupName (setup->name))
        sound.setStringValueFromMachine (Sound_Name, nameFieldText (setup->name));
    sound.setReportedTags (setup->tags);
    sound.setValueFromMachine (Sound_MachineType, setup->machineType, false);
    sound.setValueFromMachine (Sound_VelocityVolMode, setup->velocityVolMode, false);
    // The two flags share one mask: bit 0 is the synth and bit 1 the sample, so a mask of 2 gives
    // 0 and 1.
    sound.setValueFromMachine (Sound_ChromaticEnabledSynth, setup->chromaticEnabledMask & 1, false);
    sound.setValueFromMachine (Sound_ChromaticEnabledSample, (setup->chromaticEnabledMask >> 1) & 1, false);
    sound.setValueFromMachine (Sound_LegacyFxSend, setup->legacyFxSend & 1, false);
    // The envelope mask is split the same way, with bit 0 for the amplitude envelope and bit 1 for
    // the filter.
    sound.setValueFromMachine (Sound_AmpEnvRestart, setup->envResetMask & 1, false);
    sound.setValueFromMachine (Sound_FilterEnvRestart, (setup->envResetMask >> 1) & 1, false);
    // Converts a stored modulation entry to the scale the parameters use. The signed depth is
    // shifted to start at zero and then multiplied by 256, so -128 becomes 0, 0 becomes 32768 and
    // 127 becomes 65280. The destination is a storage word index that must be mapped to a slot; an
    // index beyond the table becomes 0 instead of reading past its end.
    auto modulation = [&sound] (const modulationStorageEntry_t& e, const juce::Identifier& depthId, const juce::Identifier& destinationId)
    {
        sound.setValueFromMachine (depthId, (int32_t (e.depth) + 128) * 256, false);
        sound.setValueFromMachine (destinationId, e.destination < numSoundStorageWords ? soundStorageToSlot[e.destination] * 256 : 0,
                                   false);
    };
    for (uint64_t s = 0; s < 4; ++s)
        modulation (setup->velocityMod[s], getVelocityDepthId (s), getVelocityDestinationId (s));
    for (uint64_t s = 0; s < 4; ++s)
        modulation (setup->aftertouchMod[s], getAftertouchDepthId (s), getAftertouchDestinationId (s));
    // The instrument reports its sample reference here too; it is taken so that a later setup sent
    // from the editor carries it back unchanged.
    sound.setReportedSampleFile (setup->sampleFile.words[1], setup->sampleFile.words[2]);
}

void KorrimInterface::handleResult (const RecordPtr<fxParams_t>& fx)
{
    // The whole effect block, as the kit record carries it: each word under the key of its slot.
    auto& fxObject = kit->getFx();
    // This repeats the slot translation and signed cast of Kit::setFromKitStorage, so a change to
    // one has to be made in the other.
    for (int j = 0; j < numParamSlots; ++j)
        fxObject.setValueFromMachine (fxObject.findIdByModulationDestination (j), static_cast<int16_t> (fx->params[j]), true);
}

// Stores the settings first, then walks the sample slots and requests the name and waveform of
// samples that are not cached yet. The answers fill the two caches later.
void KorrimInterface::handleResult (const RecordPtr<projectSettings_t>& settingsRecord)
{
    settings->setFromSettingsStorage (*settingsRecord);
    for (const auto& slot : settingsRecord->sampleSlots)
    {
        const uint32_t fileHash = slot.words[1];
        const uint32_t fileSize = slot.words[2];
        // Both values are needed to request a sample, so a slot lacking either is skipped.
        if (fileHash == 0 || fileSize == 0)
            continue;
        bool cached = false;
        {
            // The name cache's contains() takes no lock itself, so its mutex is held here. The
            // inner block releases it before a request is queued. The waveform cache locks
            // internally and is asked directly below.
            const std::lock_guard<std::mutex> l (settings->sampleNameCache.mutex);
            cached = settings->sampleNameCache.contains (fileHash);
        }
        if (!cached)
            UpdateSampleFsSampleNameAsync::updateSampleFsSampleNameAsync (entry<UpdateSampleFsSampleNameAsync>(), fileHash, fileSize);
        if (!settings->sampleWaveformCache.contains (fileHash))
            UpdateSampleFsSampleWaveformAsync::updateSampleFsSampleWaveformAsync (entry<UpdateSampleFsSampleWaveformAsync>(), fileHash,
                                                                                  fileSize);
    }
}

void KorrimInterface::handleResult (const RecordPtr<projectGlobals_t>& globalsRecord) { globals->setFromGlobalsStorage (*globalsRecord); }

void KorrimInterface::handleResult (const RecordPtr<TlAsyncSoundPoolListing>& listing) { soundPool->setListing (*listing); }

void KorrimInterface::handleResult (const RecordPtr<TlAsyncSoundBankListing>& listing) { soundLibrary->setBankEntries (*listing); }

// Numbers start at 1 and are padded to three digits, so the first entry reads "001 Name", or "001
// --" if its name is empty. The list has 128 entries whatever the names hold, so a position in it
// equals the kit index.
juce::StringArray KorrimInterface::buildKitNames (const TlAsyncKitNameListing& listing)
{
    juce::StringArray names;
    names.ensureStorageAllocated (128);
    for (int i = 0; i < 128; ++i)
    {
        const auto name = DeviceString::fromDevice (nameFieldText (listing.names[i]));
        char number[8];
        std::snprintf (number, sizeof number, "%03d", i + 1);
        names.add (juce::String (number) + " " + (name.isEmpty() ? juce::String ("--") : name));
    }
    return names;
}

void KorrimInterface::handleResult (const RecordPtr<TlAsyncKitNameListing>& listing) { takeKitNames (buildKitNames (*listing)); }

void KorrimInterface::handleResult (const RecordPtr<TlAsyncSampleFsFileInfo>& info, uint32_t fileHash, uint32_t fileSize)
{
    juce::ignoreUnused (fileHash, fileSize);
    // The name is filed under the identifier in the record's header, not under the requested hash,
    // so the cache lookup succeeds only when the two agree.
    settings->sampleNameCache.setName (info->header[1], fileInfoName (*info));
}

void KorrimInterface::handleResult (const RecordPtr<TlAsyncSampleWaveformInfo>& waveform)
{
    // The count of 360 is fixed here, so both value arrays must hold at least that many. The
    // identifier is taken from the header by setWaveform.
    settings->sampleWaveformCache.setWaveform (reinterpret_cast<const uint8_t*> (waveform->header), waveform->first, waveform->second, 360);
}

// The single file id distinguishes this from the overload above: here the name belongs to an entry
// of the sample file system, there to a sample in a project slot.
void KorrimInterface::handleResult (const RecordPtr<TlAsyncSampleFsFileInfo>& info, uint32_t fileId)
{
    juce::ignoreUnused (fileId);
    sampleFileSystem->setFileName (*info);
}

void KorrimInterface::handleResult (const RecordPtr<TlAsyncSampleFsDirListing>& listing, uint32_t directory)
{
    juce::ignoreUnused (directory);
    // The listing is stored first, and setDirectoryListing returns the ids whose names are to be
    // requested, one request each.
    for (const auto id : sampleFileSystem->setDirectoryListing (*listing))
        UpdateSampleFsFileNameAsync::updateSampleFsFileNameAsync (entry<UpdateSampleFsFileNameAsync>(), id);
}
} // namespace Korrim
