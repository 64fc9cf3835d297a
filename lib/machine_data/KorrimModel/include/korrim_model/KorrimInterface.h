#pragma once

#include "korrim_model/Globals.h"
#include "korrim_model/Kit.h"
#include "korrim_model/Settings.h"
#include "korrim_model/SoundStore.h"
#include "korrim_model/StorageInterfaces.h"

#include "messagedispatchers/KorrimUpdateMessages.h"

#include "machine_data/AsyncDataWorker.h"
#include "machine_data/DeviceModelIfc.h"
#include "machine_data/OwnedDeviceObjects.h"
#include "machine_data/StorageCommands.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

class JobExecutor;

namespace Korrim
{
/** The editor's contact with one connected drum machine: owns the client-side copies of its state,
    sends its storage commands and keeps the copies current through update jobs. */
class KorrimInterface : public DeviceModelIfc,
                        public MachineSampleFileSystemIfc,
                        public StorageCommands,
                        public TlAsyncDataWorker::Listener,
                        public KorrimMessageDispatcher::Client,
                        public OwnedDeviceObjects<Kit, Settings, Globals>
{
public:
    static constexpr uint32_t rootDirectory = 2;

    KorrimInterface (TlAsyncDataWorker* worker, JobExecutor* executor);
    ~KorrimInterface() override;

    // DeviceModelIfc: twelve sound tracks, the effects, kit and settings; kit, settings and globals
    // run sending threads.
    int getNumTracks() const override { return numDrumTracks; }
    MachineDataObject& getTrackSound (int track) override { return kit->getSound (track); }
    MachineDataObject* getEffects() override { return &kit->getFx(); }
    MachineDataObject& getKitObject() override { return *kit; }
    MachineDataObject& getSettingsObject() override { return *settings; }
    void startDataObjectThreads() override;
    void stopDataObjectThreads() override;

    // Owned objects
    Kit& getKit() { return *kit; }
    Settings& getSettings() { return *settings; }
    Globals& getGlobals() { return *globals; }
    SoundPool& getSoundPool() { return *soundPool; }
    SoundLibrary& getSoundLibrary() { return *soundLibrary; }
    TotalRecallState& getTotalRecallState() override { return *totalRecallState; }
    SampleFileSystem& getSampleFileSystem() { return *sampleFileSystem; }

    // The kit names (getKitNames, getKitName) read "001 NAME" ... "128 --".

    TlAsyncDataWorker* getWorker() const { return worker; }
    AsyncIoProcessor* getIoProcessor() const { return ioProcessor; }

    // Storage commands
    bool loadSampleToSlot (int slot, uint32_t fileHash, uint32_t fileSize) override;
    bool removeSampleFromSlot (int slot) override;
    bool startSamplePreview (uint32_t fileHash, uint32_t fileSize, uint8_t track) override;
    bool stopSamplePreview() override;
    // The pool, library and kit commands are StorageCommands'.
    bool transmitTotalRecallRequest (const TotalRecallRequest& request) override { return sendTotalRecallRequest (request); }

    // Kit commands (StorageCommands): header-only packets of data type 13. False without a
    // connection, and for a slot outside 0 to 127 before anything is sent.
    static constexpr int numKitSlots = 128;

    // Track sound commands: header-only packets of data type 4 with the track as argument. False
    // without a connection, and for a track outside 0 to 11 before anything is sent.
    /** Brings back the track's sound as the stored kit holds it. */
    bool reloadTrackSound (int track);
    /** Resets the track's sound to the default sound. */
    bool clearTrackSound (int track);

    // Update requests
    void updateSoundPoolAsync() override;
    void updateSoundLibraryBankAsync (int bank) override;
    void updateSampleDirListingAsync (uint32_t directoryId) override;
    void updateSettingsAsync();
    void updateGlobalsAsync();
    void updateKitNameListingAsync();
    /** The full refresh when the device has been opened: 23 jobs. */
    void updateAllFromMachineAsync() override;
    /** Reads the project image; done is signalled once it is stored. */
    void updateProjectFromMachineAsync (std::weak_ptr<juce::WaitableEvent> done) override;

    // Device notifications (worker thread)
    void onTlAsyncNotification (uint8_t notificationType, uint16_t argument, std::shared_ptr<TlAsyncParamData> payload) override;

    // Results of the update jobs (pool threads)
    void handleResult (uint32_t sessionId) override;
    void handleResult (const juce::MemoryBlock& projectData) override;
    void handleFailure() override;
    void handleResult (const RecordPtr<kitParams_t>& kitRecord) override;
    void handleResult (signed char activeKit) override;
    void handleResult (const RecordPtr<soundParams_t>& sound, int track) override;
    void handleResult (const RecordPtr<TlAsyncKitSetupData>& setup) override;
    void handleResult (const RecordPtr<PerfSceneEntries>& entries, int index) override;
    void handleResult (const RecordPtr<PerfSceneEntries>& entries) override;
    void handleResult (const RecordPtr<TlAsyncSoundSetupData>& setup, int track) override;
    void handleResult (const RecordPtr<fxParams_t>& fx) override;
    void handleResult (const RecordPtr<projectSettings_t>& settingsRecord) override;
    void handleResult (const RecordPtr<projectGlobals_t>& globalsRecord) override;
    void handleResult (const RecordPtr<TlAsyncSoundPoolListing>& listing) override;
    void handleResult (const RecordPtr<TlAsyncSoundBankListing>& listing) override;
    void handleResult (const RecordPtr<TlAsyncKitNameListing>& listing) override;
    void handleResult (const RecordPtr<TlAsyncSampleFsFileInfo>& info, uint32_t fileHash, uint32_t fileSize) override;
    void handleResult (const RecordPtr<TlAsyncSampleWaveformInfo>& waveform) override;
    void handleResult (const RecordPtr<TlAsyncSampleFsFileInfo>& info, uint32_t fileId) override;
    void handleResult (const RecordPtr<TlAsyncSampleFsDirListing>& listing, uint32_t directory) override;

    /** The kit-name texts of a listing. */
    static juce::StringArray buildKitNames (const TlAsyncKitNameListing& listing);

private:
    void applyParameterChange (MachineDataObject& object, const TlAsyncParamData& data, bool withIndex);

    TlAsyncDataWorker* const worker;
    AsyncIoProcessor* const ioProcessor;
    std::unique_ptr<SampleFileSystem> sampleFileSystem;
    bool samplePreviewRunning = false;
};
} // namespace Korrim
