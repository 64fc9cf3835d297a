/*
 * Keeps the kit, settings, globals, sound pool and sound library objects in step with the machine.
 * The update methods start asynchronous reads, and each result comes back through the handleResult
 * overload for its record type, which writes it into the matching object. Machine notifications
 * take one of two paths: those carrying a value are applied directly, while those announcing a
 * changed record start a new read of it. The object can exist without a worker, in which case
 * there is no transmitter and sequence numbers are 0.
 */
#include "vessik_model/VessikInterface.h"

#include "vessik_model/VessikParameterIds.h"

#include "ipc/JobExecutor.h"
#include "machine_data/DeviceString.h"
#include "machine_data/RecordHelpers.h"
#include "machine_data/TlAsyncDataHeader.h"
#include "zandorix/ZandorixLogger.h"

#include <algorithm>

namespace Vessik
{
namespace
{
// Reinterprets a raw byte as signed before widening: 0xFF becomes -1 and 0x05 stays 5.
std::int32_t signedByte (std::uint8_t b) { return static_cast<std::int8_t> (b); }
} // namespace

// The base classes are built before the worker and ioProcessor members, so their arguments are
// derived from the constructor parameter. A null worker is accepted and gives a null processor.
VessikInterface::VessikInterface (TlAsyncDataWorker* workerToUse, JobExecutor* executor)
    : StorageCommands (workerToUse != nullptr ? &workerToUse->getIoProcessor() : nullptr,
                       { numSoundTracks, numPoolSlots, numLibraryPositions, numKitSlots }, "Command refused"),
      VessikMessageDispatcher::Client (executor, workerToUse),
      worker (workerToUse),
      ioProcessor (workerToUse != nullptr ? &workerToUse->getIoProcessor() : nullptr)
{
    kit = std::make_unique<Kit> (this);
    settings = std::make_unique<Settings> (this);
    globals = std::make_unique<Globals> (this);
    makeSharedObjects (this, this, numLibraryBanks);
    // Registered last, because a notification may reach straight into the kit, settings and shared
    // objects created above.
    if (worker != nullptr)
        worker->addListener (this);
}

VessikInterface::~VessikInterface()
{
    // Undoes the registration first, so that notifications stop being delivered here before the
    // objects they write to are released.
    if (worker != nullptr)
        worker->removeListener (this);
    // Weak references are cut before the objects are stopped and released.
    masterReference.clear();
    stopAndReleaseObjects();
}

TlAsyncChannelTransport::Transmitter* VessikInterface::getTransmitter() const
{
    return ioProcessor != nullptr ? &ioProcessor->getChannel1().getTransmitter() : nullptr;
}

uint32_t VessikInterface::nextSequenceNumber() const { return ioProcessor != nullptr ? ioProcessor->nextSeqNr() : 0; }

void VessikInterface::startDataObjectThreads() { startObjectThreads(); }

void VessikInterface::stopDataObjectThreads() { stopObjectThreads(); }

//==============================================================================
//==============================================================================
void VessikInterface::updateSoundPoolAsync()
{
    UpdateSoundPoolListingAsync::updateSoundPoolListingAsync (entry<UpdateSoundPoolListingAsync>());
}

// A bank outside the range is moved to the nearest valid one: -1 reads bank 0, and numLibraryBanks
// reads the last bank.
void VessikInterface::updateSoundLibraryBankAsync (int bank)
{
    UpdateSoundLibraryBankListingAsync::updateSoundLibraryBankListingAsync (entry<UpdateSoundLibraryBankListingAsync>(),
                                                                            juce::jlimit (0, numLibraryBanks - 1, bank));
}

void VessikInterface::updateKitNameListingAsync()
{
    UpdateKitNameListingAsync::updateKitNameListingAsync (entry<UpdateKitNameListingAsync>());
}

// Starts a separate read for each part, with one per library bank, and returns without waiting for
// the results. Each part is updated when its own handleResult runs.
void VessikInterface::updateAllFromMachineAsync()
{
    UpdateKitAsync::updateKitAsync (entry<UpdateKitAsync>());
    updateKitNameListingAsync();
    UpdateActiveKitIndexAsync::updateActiveKitIndexAsync (entry<UpdateActiveKitIndexAsync>());
    UpdateSettingsAsync::updateSettingsAsync (entry<UpdateSettingsAsync>());
    UpdateGlobalsAsync::updateGlobalsAsync (entry<UpdateGlobalsAsync>());
    updateSoundPoolAsync();
    for (int bank = 0; bank < numLibraryBanks; ++bank)
        updateSoundLibraryBankAsync (bank);
}

// The event is held weakly, so this request does not keep it alive for a caller that has stopped
// waiting.
void VessikInterface::updateProjectFromMachineAsync (std::weak_ptr<juce::WaitableEvent> done)
{
    UpdateProjectFromMachineAsync::updateProjectFromMachineAsync (entry<UpdateProjectFromMachineAsync>(), std::move (done));
}

//==============================================================================
void VessikInterface::applyParameterChange (MachineDataObject& object, const TlAsyncParamData& data, bool withTrack)
{
    const int number = getLogicalParamIdFromTlId (data.parameter);
    if (number == 0)
        return;
    const auto id = withTrack ? object.findIdByParameterNumber (number, data.index) : object.findIdByParameterNumber (number);
    if (id.isNull())
        return;
    // The lookup also answers the object's "None" parameter when nothing matches: that parameter is
    // meant only when the number is its own.
    int registeredNumber = -1;
    if (id == object.getNoneId() && (!object.getParameterNumber (id, registeredNumber) || registeredNumber != number))
        return;
    // The lookup falls back to the number's first registration when no parameter of the track
    // matches; for a number registered per track that would be another track's parameter.
    int registeredTrack = -1;
    if (withTrack && object.getParameterIndex (id, registeredTrack) && registeredTrack != static_cast<int> (data.index))
        return;
    object.setValueFromMachine (id, data.value, true);
}

// A notification without a payload is dropped, even for codes that only start a read and use none
// of its fields.
void VessikInterface::onTlAsyncNotification (uint8_t code, uint16_t argument, std::shared_ptr<TlAsyncParamData> payload)
{
    juce::ignoreUnused (argument);
    if (payload == nullptr)
        return;
    const auto& data = *payload;
    const int track = data.index;
    switch (code)
    {
        // Read for any track word: the sound lands on the nearest sound track, a setup naming a track
        // above the last is left alone (handleResult).
        case TlAsync::dtTrackSound: UpdateSoundAsync::updateSoundAsync (entry<UpdateSoundAsync>(), track); break;
        case TlAsync::dtSoundParameter:
            // A track above the last counts as the last.
            applyParameterChange (kit->getSound (std::min (track, numSoundTracks - 1)), data, false);
            break;
        case TlAsync::dtSoundSetup: UpdateSoundSetupAsync::updateSoundSetupAsync (entry<UpdateSoundSetupAsync>(), track); break;
        // Both codes lead to one read of the whole FX setup, as the two CV codes below do for the
        // CV setup.
        case TlAsync::dtFxSetup:
        case TlAsync::dtFxSetupRecord: UpdateFxSetupAsync::updateFxSetupAsync (entry<UpdateFxSetupAsync>()); break;
        case TlAsync::dtFxParameter: applyParameterChange (kit->getFx(), data, false); break;
        case TlAsync::dtCvSetup:
        case TlAsync::dtCvSetupRecord: UpdateCvSetupAsync::updateCvSetupAsync (entry<UpdateCvSetupAsync>()); break;
        case TlAsync::dtCvParameter: applyParameterChange (kit->getCv(), data, false); break;
        case TlAsync::dtKit: UpdateKitAsync::updateKitAsync (entry<UpdateKitAsync>()); break;
        case TlAsync::dtKitParameter: applyParameterChange (*kit, data, true); break;
        case TlAsync::dtKitSetup: UpdateKitSetupAsync::updateKitSetupAsync (entry<UpdateKitSetupAsync>()); break;
        // The value is the macro index here. It is checked before the read starts, and the result
        // handler checks the index again.
        case TlAsync::dtPerformanceSetup:
            if (data.value > maxMacroIndex)
                TL_LOG_ERROR ("Machine notification 16 for macro {} ignored: no such macro", static_cast<int> (data.value));
            else
                UpdatePerfSetupAsync::updatePerfSetupAsync (entry<UpdatePerfSetupAsync>(), data.value);
            break;
        case TlAsync::dtProjectGlobals: UpdateGlobalsAsync::updateGlobalsAsync (entry<UpdateGlobalsAsync>()); break;
        case TlAsync::dtProjectSettings: UpdateSettingsAsync::updateSettingsAsync (entry<UpdateSettingsAsync>()); break;
        case TlAsync::dtSettingsParameter: applyParameterChange (*settings, data, true); break;
        case TlAsync::dtSoundPoolListing: updateSoundPoolAsync(); break;
        case TlAsync::dtSoundLibraryBankListing:
            // The value is a position in the library, and dividing by the bank size gives its
            // bank: positions 0 to bankSize - 1 give bank 0, and bankSize gives bank 1. Positions
            // past the end refresh the last bank.
            updateSoundLibraryBankAsync (data.value > numLibraryPositions - 1 ? numLibraryBanks - 1 : data.value / SoundLibrary::bankSize);
            break;
        // Only the low byte is the state; the higher bits are masked off.
        case TlAsync::dtTotalRecallState: totalRecallState->setState (static_cast<uint8_t> (data.value & 0xFF)); break;
        case TlAsync::dtTotalRecallSessionId:
            UpdateTotalRecallSessionIdAsync::updateTotalRecallSessionIdAsync (entry<UpdateTotalRecallSessionIdAsync>());
            break;
        case TlAsync::dtKitNameListing: updateKitNameListingAsync(); break;
        case TlAsync::dtActiveKitIndex:
            // One signed byte, as the read gives it: 0xFF (sent as 0xFFFF) is no active kit, -1.
            activeKitIndex.exchange (signedByte (static_cast<std::uint8_t> (data.value & 0xFF)));
            break;
        default: TL_LOG_ERROR ("Unhandled machine notification: {}", static_cast<int> (code)); break;
    }
}

//==============================================================================
void VessikInterface::handleResult (uint32_t sessionId) { totalRecallState->setSessionId (sessionId); }

void VessikInterface::handleResult (const juce::MemoryBlock& projectData) { totalRecallState->setProjectData (projectData); }

// Logs the failure and also passes it to the recall state, which would otherwise not learn that
// the project data is not coming.
void VessikInterface::handleFailure()
{
    TL_LOG_ERROR ("Project transfer has failed!");
    totalRecallState->projectTransferFailed();
}

// Keeps the listing's order, so an index into the result is the kit slot number. Space for all
// slots is reserved first to avoid regrowing the array.
juce::StringArray VessikInterface::buildKitNames (const TlAsyncKitNameListing& listing)
{
    juce::StringArray names;
    names.ensureStorageAllocated (numKitSlots);
    for (const auto& name : listing.names)
        names.add (DeviceString::fromDevice (nameFieldText (name)));
    return names;
}

void VessikInterface::handleResult (const RecordPtr<TlAsyncKitNameListing>& listing) { takeKitNames (buildKitNames (*listing)); }

void VessikInterface::handleResult (const RecordPtr<kit_t>& kitRecord) { kit->setFromKitStorage (*kitRecord); }

// Widening keeps the sign, so no active kit is stored as -1, the same value the notification path
// stores.
void VessikInterface::handleResult (signed char activeKit) { activeKitIndex.exchange (static_cast<int> (activeKit)); }

// An out-of-range track is clamped, so track numSoundTracks lands on the last sound track.
void VessikInterface::handleResult (const RecordPtr<sound_t>& sound, int track)
{
    kit->getSound (juce::jlimit (0, numSoundTracks - 1, track)).setFromSoundStorage (*sound);
}

// Updates just the fields this record carries; the kit's other parameters keep their values until
// a full kit record arrives.
void VessikInterface::handleResult (const RecordPtr<TlAsyncKitSetupData>& setup)
{
    kit->setStringValueFromMachine (Kit_Name, nameFieldText (setup->name));
    kit->setValueFromMachine (Kit_PolyGroup, setup->polyGroup, false);
    kit->setValueFromMachine (Kit_PolyMode, setup->polyMode, false);
    kit->setValueFromMachine (Kit_PolyUseTrackSounds, setup->polyLayeringEnabled, false);
    kit->setValueFromMachine (Kit_PolyUnisonDetune, setup->polyUnisonDetune, false);
    kit->setValueFromMachine (Kit_PolyUnisonPanSpread, setup->polyUnisonPanSpread, false);
    kit->setValueFromMachine (Kit_VoiceMuteFromMainMask, setup->voiceMuteFromMainMask, false);
    kit->setValueFromMachine (Kit_VoiceMuteFromFxMask, setup->voiceMuteFromFxMask, false);
}

// An index outside 0 to maxMacroIndex is ignored, not clamped, so a bad index cannot overwrite
// another macro.
void VessikInterface::handleResult (const RecordPtr<perfParam_t>& macro, int index)
{
    if (index < 0 || index > maxMacroIndex)
        return;
    kit->setPerformanceFromStorage (*macro, index);
}

// The track comes from the record itself, not from the request. If it is invalid the whole setup
// is dropped, unlike a full sound, which is clamped to a valid track.
void VessikInterface::handleResult (const RecordPtr<TlAsyncSoundSetupData>& setup, int track)
{
    juce::ignoreUnused (track);
    if (!validTrack (setup->track))
        return;
    auto& sound = kit->getSound (setup->track);
    sound.setPlainValueFromMachine (Sound_Tags, static_cast<std::int32_t> (setup->tags));
    sound.setStringValueFromMachine (Sound_Name, nameFieldText (setup->name));
    // These fields are raw bytes holding signed values, so they are sign-extended: 0xFF must
    // arrive as -1, not 255.
    sound.setValueFromMachine (Sound_OscillatorDrift, signedByte (setup->oscillatorDrift), false);
    sound.setValueFromMachine (Sound_PortamentoMode, signedByte (setup->portamentoMode), false);
    sound.setValueFromMachine (Sound_LegatoMode, signedByte (setup->legatoMode), false);
    sound.setValueFromMachine (Sound_VelocityVolMode, signedByte (setup->velocityVolMode), false);
    sound.setValueFromMachine (Sound_ResonanceBoost, signedByte (setup->resonanceBoost), false);
    const auto& m = setup->modulation;
    sound.takeModulation (Sound::modulationIds(), m.velocityMod, m.pitchBendMod, m.modWheelMod, m.breathMod, m.aftertouchMod);
}

// Changes only the FX modulation parameters; the argument order must follow takeModulation's
// velocity, pitch bend, mod wheel, breath, aftertouch.
void VessikInterface::handleResult (const RecordPtr<fxSetup_t>& fx)
{
    kit->getFx().takeModulation (Fx::modulationIds(), fx->velocityMod, fx->pitchBendMod, fx->modWheelMod, fx->breathMod, fx->aftertouchMod);
}

// Works as the FX handler does, but with the CV id set, so the values land on the CV object's own
// parameters.
void VessikInterface::handleResult (const RecordPtr<cvSetup_t>& cv)
{
    kit->getCv().takeModulation (Cv::modulationIds(), cv->velocityMod, cv->pitchBendMod, cv->modWheelMod, cv->breathMod, cv->aftertouchMod);
}

void VessikInterface::handleResult (const RecordPtr<projectSettings_t>& settingsRecord)
{
    settings->setFromSettingsStorage (*settingsRecord);
}

void VessikInterface::handleResult (const RecordPtr<projectGlobals_t>& globalsRecord) { globals->setFromGlobalsStorage (*globalsRecord); }

void VessikInterface::handleResult (const RecordPtr<TlAsyncSoundPoolListing>& listing) { soundPool->setListing (*listing); }

void VessikInterface::handleResult (const RecordPtr<TlAsyncSoundBankListing>& listing) { soundLibrary->setBankEntries (*listing); }

} // namespace Vessik
