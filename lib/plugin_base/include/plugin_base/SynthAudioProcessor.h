#pragma once
// The processor layer of the instruments that keep a project: the device model and its data worker,
// Zazoz Uzaver (the manager, its status notice, the offer of the stored session when the instrument
// connects and the re-sync before the DAW saves), the state's sync mode and host input routing, and
// the binders the host parameters are made from.

#include "plugin_base/CommonAudioProcessor.h"
#include "plugin_base/TotalRecallManager.h"

#include "korrim_model/KorrimInterface.h"
#include "machine_data/AsyncDataWorker.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class SynthAudioProcessor : public CommonAudioProcessor
{
public:
    static constexpr int numSoundTracks = 12;
    static constexpr int effectsTrack = 12;
    static constexpr int saveResyncTimeoutMs = 10000;

    SynthAudioProcessor (const juce::String& modelName, const juce::StringArray& busNames, const std::set<int>& stereoBuses,
                         std::shared_ptr<SynthPluginState> pluginState, std::shared_ptr<GlobalPreferencesIfc> preferences,
                         std::unique_ptr<RemoteDeviceClient> deviceClient, HostContext host);
    ~SynthAudioProcessor() override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    int getSyncMode() override { return syncMode.load(); }

    void deviceOpened() override;
    void deviceClosed() override;
    void sourceUpdated (SafeChangeBroadcaster& source) override;

    /** One binder per track 0 to 11, then the effects, the kit and the settings: each makes the host
        parameters of one group of its data object. */
    std::vector<std::function<bool (int group)>> createParameterBinders();

    juce::String getTotalRecallStatusText() const;
    std::shared_ptr<TotalRecallManager> getTotalRecallManager() const { return totalRecallManager; }
    const std::shared_ptr<Notification>& getTotalRecallNotification() const { return totalRecallNotification; }

    Korrim::KorrimInterface& getKorrimInterface() { return *korrim; }
    TlAsyncDataWorker& getWorker() { return *worker; }

protected:
    void startDataObjectThreads() override;
    void stopDataObjectThreads() override;
    void refreshDeviceModel() override;
    void resumeWorker() override;
    bool offerAsyncData (const uint8_t* bytes, int count) override;
    int getNumPendingReadRequests() const override { return worker != nullptr ? worker->getNumPendingReadRequests() : 0; }

    /** Starts the data worker's threads and the engine link (the device processor's constructor, last). */
    void startDeviceLink();
    /** Silences the engine link and stops every thread that calls into the device processor; the
        device processor's destructor calls it first (idempotent). */
    void shutdownDeviceLink();

    AsyncIoProcessor* getAsyncReceiver() const { return asyncReceiver.load(); }

private:
    std::unique_ptr<TlAsyncDataWorker> worker;
    std::atomic<AsyncIoProcessor*> asyncReceiver { nullptr };
    std::unique_ptr<Korrim::KorrimInterface> korrim;
    std::shared_ptr<TotalRecallManager> totalRecallManager;
    std::atomic<int32_t> syncMode { 0 };
    std::shared_ptr<SynthPluginState> synthState;
    std::shared_ptr<Notification> totalRecallNotification;
    bool linkShutDown = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SynthAudioProcessor)
};
