#pragma once

#include "faltrum_model/Kit.h"
#include "faltrum_model/Settings.h"
#include "messagedispatchers/FaltrumUpdateMessages.h"

#include "machine_data/AsyncDataWorker.h"
#include "machine_data/DeviceModelIfc.h"
#include "machine_data/SoundLibrary.h"
#include "machine_data/SoundPool.h"
#include "machine_data/TotalRecallState.h"

#include <cstdint>
#include <memory>

class AsyncIoProcessor;
class JobExecutor;

namespace Faltrum
{
// The shared pool, library and Zazoz Uzaver objects under the FM build's names.
using SoundPoolCommon = ::SoundPoolCommon;
using MachineSoundLibraryIfc = ::MachineSoundLibraryIfc;
using SoundLibrary = ::SoundLibrary;
using TotalRecallState = ::TotalRecallState;

constexpr int numLibraryBanks = 8; // 2048 positions
constexpr int numPoolSlots = 128;

/** The FM synthesizer's device interface: owns its data objects (the kit with its sounds and
    effects, the settings, the pool and library listings, the Zazoz Uzaver state), turns the
    instrument's notifications into single values or update jobs, applies what those jobs read and
    sends the pool, library and Zazoz Uzaver commands. Without a worker nothing reaches an
    instrument; without an executor no job runs. */
class FaltrumInterface : public MachineSoundPoolIfc,
                         public MachineSoundLibraryIfc,
                         public TlAsyncDataWorker::Listener,
                         public FaltrumMessageDispatcher::Client,
                         public DeviceModelIfc
{
public:
    explicit FaltrumInterface (TlAsyncDataWorker* worker, JobExecutor* executor = nullptr);
    ~FaltrumInterface() override;

    TlAsyncDataWorker* getWorker() const { return worker; }
    /** The worker's IO processor; null without a worker. */
    AsyncIoProcessor* getIoProcessor() const { return ioProcessor; }

    Kit& getKit() { return *kit; }
    Settings& getSettings() { return *settings; }
    SoundPool& getSoundPool() { return *soundPool; }
    SoundLibrary& getSoundLibrary() { return *soundLibrary; }
    TotalRecallState& getTotalRecallState() override { return *totalRecallState; }

    // Pool and library commands (the caller's thread); each returns whether it was sent. A track
    // outside 0 to 3, a pool slot outside 0 to 127 or a position outside 0 to 2047 is refused.
    bool saveTrackSoundToPool (int track, int slot) override;
    bool loadPoolSoundToTrack (int track, int slot) override;
    bool removePoolSound (int slot) override;
    bool saveTrackSoundToLibrary (int track, int slot) override;
    bool loadLibrarySoundToTrack (int track, int slot) override;
    bool copyPoolSoundToLibrary (int from, int to) override;
    bool copyLibrarySoundToPool (int from, int to) override;
    bool removeLibrarySound (int slot) override;
    /** Command 80: the code byte and the session id, big-endian, sent at once. */
    bool transmitTotalRecallRequest (const TotalRecallRequest& request) override;

    // Update requests: each posts one named job.
    void updateSoundPoolAsync() override;
    void updateSoundLibraryBankAsync (int bank) override;
    void updateSoundSetupAsync (int track);
    void updateProjectFromMachineAsync (std::weak_ptr<juce::WaitableEvent> done) override;
    /** The refresh when the instrument is opened: kit, settings, pool, four sound setups, eight banks. */
    void updateAllFromMachineAsync() override;

    // What the processor layer drives: the four synth tracks, the kit's effects, kit and settings.
    int getNumTracks() const override { return numTracks; }
    MachineDataObject& getTrackSound (int track) override { return kit->getSound (track); }
    MachineDataObject* getEffects() override { return &kit->getFx(); }
    MachineDataObject& getKitObject() override { return *kit; }
    MachineDataObject& getSettingsObject() override { return *settings; }
    /** The kit's and the settings' own threads (the kit runs its sounds' and effects' from its start). */
    void startDataObjectThreads() override;
    void stopDataObjectThreads() override;

    /** The instrument's notifications (the worker's thread). */
    void onTlAsyncNotification (uint8_t code, uint16_t argument, std::shared_ptr<TlAsyncParamData> payload) override;

    // Results of the update jobs (pool threads).
    void onProjectDataReceived (const juce::MemoryBlock& data);
    void onProjectDataTransferFailed();
    void onTotalRecallSessionIdReceived (uint32_t sessionId);
    void onKitReceived (const kit_t& kit) override;
    void onSoundReceived (int track, const sound_t& sound) override;
    void onSoundSetupReceived (const TlAsyncSoundSetupData& setup) override;
    void onFxSetupReceived (const fxParams_t& fx) override;
    void onSettingsReceived (const projectSettings_t& settings) override;
    void onSoundPoolListingReceived (const TlAsyncSoundPoolListing& listing);
    void onSoundLibraryBankListingReceived (const TlAsyncSoundBankListing& listing);
    void onKitVoiceConfigReceived (const kitVoiceConfigStorage_t& config) override;

private:
    // The shared messages' client operations, forwarded to the handlers above.
    void handleResult (uint32_t sessionId) override { onTotalRecallSessionIdReceived (sessionId); }
    void handleResult (const juce::MemoryBlock& data) override { onProjectDataReceived (data); }
    void handleFailure() override { onProjectDataTransferFailed(); }
    void handleResult (const RecordPtr<TlAsyncSoundPoolListing>& listing) override;
    void handleResult (const RecordPtr<TlAsyncSoundBankListing>& listing) override;

    void applyEffects (const fxParams_t& fx);
    bool sendPair (uint8_t command, uint8_t dataType, uint32_t first, uint32_t second);
    bool sendRemove (uint8_t dataType, uint16_t slot);

    TlAsyncDataWorker* const worker;
    AsyncIoProcessor* const ioProcessor;
    std::unique_ptr<Kit> kit;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SoundPool> soundPool;
    std::unique_ptr<SoundLibrary> soundLibrary;
    std::unique_ptr<TotalRecallState> totalRecallState;
};

} // namespace Faltrum
