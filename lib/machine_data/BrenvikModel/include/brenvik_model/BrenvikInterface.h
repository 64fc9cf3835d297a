#pragma once

#include "brenvik_model/BrenvikOwner.h"
#include "brenvik_model/BrenvikUpdateMessages.h"
#include "brenvik_model/Kit.h"
#include "brenvik_model/Settings.h"

#include "korrim_model/SoundStore.h"
#include "korrim_model/StorageInterfaces.h"

#include "machine_data/AsyncDataWorker.h"
#include "machine_data/DeviceModelIfc.h"
#include "machine_data/SoundLibrary.h"
#include "machine_data/SoundPool.h"
#include "machine_data/TotalRecallState.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>

class JobExecutor;

namespace Brenvik
{
// The listings, the sample file system and the Zazoz Uzaver state are every sampler's.
using ::MachineSoundLibraryIfc;
using ::SoundLibrary;
using ::SoundPool;
using ::TotalRecallState;
using Korrim::MachineSampleFileSystemIfc;
using Korrim::SampleFileSystem;
using Korrim::SampleFileSystemNameCache;

/** The sampler's library: 4096 positions in 16 banks of 256. */
constexpr int numLibraryBanks = 16;

/** The editor's contact with one connected sampling drum machine: owns the client-side copies of
    its state, sends the sample-slot, pool, library and Zazoz Uzaver commands, turns the instrument's
    notifications into value changes or update jobs, and stores the jobs' results. */
class BrenvikInterface : public MachineSampleFileSystemIfc,
                         public MachineSoundPoolIfc,
                         public MachineSoundLibraryIfc,
                         public TlAsyncDataWorker::Listener,
                         public BrenvikMessageDispatcher::Client,
                         public BrenvikOwner,
                         public DeviceModelIfc
{
public:
    static constexpr std::uint32_t rootDirectory = 2;

    BrenvikInterface (TlAsyncDataWorker* worker, JobExecutor* executor);
    ~BrenvikInterface() override;

    // Owned objects
    Kit& getKit() { return *kit; }
    Settings& getSettings() { return *settings; }
    SoundPool& getSoundPool() { return *soundPool; }
    SoundLibrary& getSoundLibrary() { return *soundLibrary; }
    TotalRecallState& getTotalRecallState() override { return *totalRecallState; }
    SampleFileSystem& getSampleFileSystem() { return *sampleFileSystem; }
    TlAsyncDataWorker* getWorker() const { return worker; }
    bool isSamplePreviewRunning() const { return samplePreviewRunning.load(); }

    // Sample slots and preview. False without a connection, and for a slot outside 0 to 65535.
    bool assignSampleToSlot (int slot, std::uint32_t word1, std::uint32_t word2);
    bool loadSampleToSlot (int slot, std::uint32_t word1, std::uint32_t word2) override { return assignSampleToSlot (slot, word1, word2); }
    bool removeSampleFromSlot (int slot) override;
    bool startSamplePreview (std::uint32_t word1, std::uint32_t word2, std::uint8_t byte) override;
    /** Sends the stop only while a preview runs. */
    bool stopSamplePreview() override;

    // Pool and library. A track outside 0 to 7, a pool slot outside 0 to 127 or a position outside
    // 0 to 4095 is refused before anything is sent.
    bool saveTrackSoundToPool (int track, int poolSlot) override;
    bool loadPoolSoundToTrack (int track, int poolSlot) override;
    bool removePoolSound (int poolSlot) override;
    bool saveTrackSoundToLibrary (int track, int position) override;
    bool loadLibrarySoundToTrack (int track, int position) override;
    bool copyPoolSoundToLibrary (int poolSlot, int position) override;
    bool copyLibrarySoundToPool (int position, int poolSlot) override;
    bool removeLibrarySound (int position) override;
    /** Command 66 on the track sound: the instrument resets the track's sound. */
    bool clearTrackSound (int track);

    /** Command 80: the request byte and the big-endian 32-bit value. */
    bool transmitTotalRecallRequest (std::uint8_t request, std::uint32_t value);
    bool transmitTotalRecallRequest (const TotalRecallRequest& request) override
    {
        return transmitTotalRecallRequest (request.code, request.value);
    }

    // Update requests
    void updateSoundPoolAsync() override;
    void updateSoundLibraryBankAsync (int bank) override;
    void updateSampleDirListingAsync (std::uint32_t directoryId) override;
    /** Reads the project image; done, while it exists, is signalled once the read is over. */
    void updateProject (std::weak_ptr<juce::WaitableEvent> done);
    /** Kit, settings, pool, library banks 0 to 7, the root directory and the pattern settings. */
    void updateAll();

    // DeviceModelIfc
    int getNumTracks() const override { return numTracks; }
    MachineDataObject& getTrackSound (int track) override { return kit->getSound (juce::jlimit (0, numTracks - 1, track)); }
    MachineDataObject* getEffects() override { return &kit->getFx(); }
    MachineDataObject& getKitObject() override { return *kit; }
    MachineDataObject& getSettingsObject() override { return *settings; }
    /** The kit's and the settings' sending threads. */
    void startDataObjectThreads() override;
    void stopDataObjectThreads() override;
    void updateAllFromMachineAsync() override { updateAll(); }
    void updateProjectFromMachineAsync (std::weak_ptr<juce::WaitableEvent> done) override { updateProject (std::move (done)); }

    // Device notifications (worker thread)
    void onTlAsyncNotification (std::uint8_t notificationType, std::uint16_t argument, std::shared_ptr<TlAsyncParamData> payload) override;

    // Results of the update jobs (pool threads)
    void handleResult (const juce::MemoryBlock& projectData) override;
    void handleFailure() override;
    void handleResult (std::uint32_t sessionId) override;
    void handleResult (const RecordPtr<KitRecord>& kitRecord) override;
    void handleResult (const RecordPtr<SoundRecord>& sound, int track) override;
    void handleResult (const RecordPtr<TlAsyncKitSetupData>& setup) override;
    void handleResult (const RecordPtr<TlAsyncSoundSetupData>& setup, int track) override;
    void handleResult (const RecordPtr<FxRecord>& fx) override;
    void handleResult (const RecordPtr<SettingsRecord>& settingsRecord) override;
    void handleResult (const RecordPtr<TlAsyncPatternSettingsSetupData>& patternSettings) override;
    void handleResult (const RecordPtr<TlAsyncSoundPoolListing>& listing) override;
    void handleResult (const RecordPtr<TlAsyncSoundBankListing>& listing) override;
    void handleResult (const RecordPtr<Korrim::TlAsyncSampleFsFileInfo>& info, std::uint32_t fileHash, std::uint32_t fileSize) override;
    void handleResult (const RecordPtr<Korrim::TlAsyncSampleWaveformInfo>& waveform) override;
    void handleResult (const RecordPtr<Korrim::TlAsyncSampleFsFileInfo>& info, std::uint32_t fileId) override;
    void handleResult (const RecordPtr<Korrim::TlAsyncSampleFsDirListing>& listing, std::uint32_t directory) override;

    // BrenvikOwner: the road of the data objects to the instrument.
    bool queueControllerValue (std::uint8_t type, std::int32_t argument, std::uint16_t index, std::uint16_t objectId,
                               std::int32_t value) override;
    bool sendTransaction (std::uint8_t command, std::uint8_t dataType, std::uint16_t argument, const void* bytes, int length) override;
    void wakeWorker() override;

private:
    void applyParameterChange (MachineDataObject& object, const TlAsyncParamData& data, bool withIndex);
    bool sendPair (std::uint8_t command, std::uint8_t dataType, std::uint32_t first, std::uint32_t second);
    bool sendHeaderOnly (std::uint8_t command, std::uint8_t dataType, std::uint16_t argument);
    bool trackFromDevice (int track, int code) const;

    TlAsyncDataWorker* const worker;
    AsyncIoProcessor* const ioProcessor;
    std::unique_ptr<Kit> kit;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SoundPool> soundPool;
    std::unique_ptr<SoundLibrary> soundLibrary;
    std::unique_ptr<TotalRecallState> totalRecallState;
    std::unique_ptr<SampleFileSystem> sampleFileSystem;
    std::atomic<bool> samplePreviewRunning { false };

    // The caller of the latest project read, told also when that read fails.
    std::mutex projectWaiterMutex;
    std::weak_ptr<juce::WaitableEvent> projectWaiter;
};

} // namespace Brenvik
