#pragma once

#include "vessik_model/Globals.h"
#include "vessik_model/Kit.h"
#include "vessik_model/Settings.h"

#include "messagedispatchers/VessikUpdateMessages.h"

#include "machine_data/AsyncDataWorker.h"
#include "machine_data/DeviceModelIfc.h"
#include "machine_data/OwnedDeviceObjects.h"
#include "machine_data/SoundLibrary.h"
#include "machine_data/SoundPool.h"
#include "machine_data/StorageCommands.h"
#include "machine_data/TlAsyncChannelTransport.h"
#include "machine_data/TotalRecallState.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

class JobExecutor;

namespace Vessik
{
// The pool, library and Zazoz Uzaver objects are every instrument's.
using ::MachineSoundLibraryIfc;
using ::MachineSoundPoolIfc;
using ::SoundLibrary;
using ::SoundPool;
using ::TotalRecallState;

/** The synthesizers' device model (Vessik and Ombrel alike): owns the kit (with its four track
    sounds, effects and CV), the project settings, the global settings, the pool and library
    listings, the kit names, the active kit and the Zazoz Uzaver state; follows the instrument's
    notifications with single values or update jobs and sends the storage and kit commands.

    Jobs run on the executor and call back into the interface: the executor's jobs must be shut
    down before the interface is destroyed (the processor does so). */
class VessikInterface : public StorageCommands,
                        public TlAsyncDataWorker::Listener,
                        public VessikMessageDispatcher::Client,
                        public DeviceModelIfc,
                        public OwnedDeviceObjects<Kit, Settings, Globals>
{
public:
    static constexpr int numKitSlots = 128;
    static constexpr int numPoolSlots = 128;
    static constexpr int numLibraryBanks = 16;
    static constexpr int numLibraryPositions = numLibraryBanks * SoundLibrary::bankSize;
    /** The highest performance macro a notification may name (macros 0..9). */
    static constexpr int maxMacroIndex = Kit::numMacros - 1;

    /** worker: the data channel (null for objects that send nothing); executor: where the update
        jobs run (null: nothing is read). */
    explicit VessikInterface (TlAsyncDataWorker* worker, JobExecutor* executor = nullptr);
    ~VessikInterface() override;

    // Owned objects
    Kit& getKit() { return *kit; }
    Settings& getSettings() { return *settings; }
    Globals& getGlobals() { return *globals; }
    SoundPool& getSoundPool() { return *soundPool; }
    SoundLibrary& getSoundLibrary() { return *soundLibrary; }
    TotalRecallState& getTotalRecallState() override { return *totalRecallState; }

    TlAsyncDataWorker* getWorker() const { return worker; }
    /** The request channel's sender; null without a worker. */
    TlAsyncChannelTransport::Transmitter* getTransmitter() const;
    /** The next transaction sequence number of the channel (atomic, any thread); 0 without a worker. */
    uint32_t nextSequenceNumber() const;

    // DeviceModelIfc: four sound tracks, the effects, kit and settings; kit, settings and globals run
    // sending threads.
    int getNumTracks() const override { return numSoundTracks; }
    MachineDataObject& getTrackSound (int track) override { return kit->getSound (juce::jlimit (0, numSoundTracks - 1, track)); }
    MachineDataObject* getEffects() override { return &kit->getFx(); }
    MachineDataObject& getKitObject() override { return *kit; }
    MachineDataObject& getSettingsObject() override { return *settings; }
    void startDataObjectThreads() override;
    void stopDataObjectThreads() override;

    // Pool, library and kit commands (StorageCommands: one transaction each, no answer awaited).
    // False without a connection, and for a track, slot or position out of range before anything
    // is sent.
    /** Command 80: the code byte and the value big-endian. */
    bool transmitTotalRecallRequest (const TotalRecallRequest& request) override { return sendTotalRecallRequest (request); }

    // Update requests (dropped while the executor refuses jobs)
    void updateSoundPoolAsync() override;
    void updateSoundLibraryBankAsync (int bank) override;
    void updateKitNameListingAsync();
    /** The full read when the device has opened: 22 jobs. */
    void updateAllFromMachineAsync() override;
    /** Reads the project image; done, when still alive, is signalled once a non-empty image is stored. */
    void updateProjectFromMachineAsync (std::weak_ptr<juce::WaitableEvent> done) override;

    // Device notifications (data worker's thread; never blocks)
    void onTlAsyncNotification (uint8_t code, uint16_t argument, std::shared_ptr<TlAsyncParamData> payload) override;

    // Results of the update jobs (pool threads)
    void handleResult (uint32_t sessionId) override;
    void handleResult (const juce::MemoryBlock& projectData) override;
    void handleFailure() override;
    void handleResult (const RecordPtr<TlAsyncKitNameListing>& listing) override;
    void handleResult (const RecordPtr<kit_t>& kitRecord) override;
    void handleResult (signed char activeKit) override;
    void handleResult (const RecordPtr<sound_t>& sound, int track) override;
    void handleResult (const RecordPtr<TlAsyncKitSetupData>& setup) override;
    void handleResult (const RecordPtr<perfParam_t>& macro, int index) override;
    void handleResult (const RecordPtr<TlAsyncSoundSetupData>& setup, int track) override;
    void handleResult (const RecordPtr<fxSetup_t>& fx) override;
    void handleResult (const RecordPtr<cvSetup_t>& cv) override;
    void handleResult (const RecordPtr<projectSettings_t>& settingsRecord) override;
    void handleResult (const RecordPtr<projectGlobals_t>& globalsRecord) override;
    void handleResult (const RecordPtr<TlAsyncSoundPoolListing>& listing) override;
    void handleResult (const RecordPtr<TlAsyncSoundBankListing>& listing) override;

    /** The 128 kit names of a listing: each entry up to its first zero byte, at most 16 characters. */
    static juce::StringArray buildKitNames (const TlAsyncKitNameListing& listing);

private:
    /** A parameter notification on one object. withTrack: the track word must match the
        parameter's track where the number is registered with one. */
    void applyParameterChange (MachineDataObject& object, const TlAsyncParamData& data, bool withTrack);

    TlAsyncDataWorker* const worker;
    AsyncIoProcessor* const ioProcessor;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VessikInterface)
    JUCE_DECLARE_NON_COPYABLE (VessikInterface)
};

} // namespace Vessik
