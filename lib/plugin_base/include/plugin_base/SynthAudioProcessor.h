#pragma once
// The processor layer of the instruments that keep a project: the device model it drives, Zazoz
// Uzaver (the manager, its status notice, the offer of the stored session when the instrument
// connects and the re-sync before the DAW saves), the state's sync mode and host input routing, and
// the binders the host parameters are made from.

#include "plugin_base/CommonAudioProcessor.h"
#include "plugin_base/State/SynthPluginState.h"
#include "plugin_base/TotalRecallManager.h"

#include "machine_data/DeviceModelIfc.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class SynthAudioProcessor : public CommonAudioProcessor
{
public:
    static constexpr int saveResyncTimeoutMs = 10000;

    /** Makes the device model on the processor's data worker, with the processor as its job executor. */
    using DeviceModelFactory = std::function<std::unique_ptr<DeviceModelIfc> (TlAsyncDataWorker& worker, JobExecutor& executor)>;

    SynthAudioProcessor (const juce::String& modelName, const juce::StringArray& busNames, const std::set<int>& stereoBuses,
                         std::shared_ptr<SynthPluginState> pluginState, std::shared_ptr<GlobalPreferencesIfc> preferences,
                         std::unique_ptr<RemoteDeviceClient> deviceClient, HostContext host, const DeviceModelFactory& makeDeviceModel);
    ~SynthAudioProcessor() override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    int getSyncMode() override { return syncMode.load(); }

    void deviceOpened() override;
    void deviceClosed() override;
    void sourceUpdated (SafeChangeBroadcaster& source) override;

    /** One binder per sound track, then the effects (a model with them; as track getNumTracks()), the
        kit and the settings: each makes the host parameters of one group of its data object. */
    std::vector<std::function<bool (int group)>> createParameterBinders();
    /** Runs the binders in passes: group 0 of every object, then group 1, ..., until no binder adds
        anything (the device processor's constructor). */
    void bindHostParameters();
    /** The same passes over a model's own binder list. */
    void bindHostParameters (const std::vector<std::function<bool (int group)>>& binders);

    juce::String getTotalRecallStatusText() const;
    std::shared_ptr<TotalRecallManager> getTotalRecallManager() const { return totalRecallManager; }
    const std::shared_ptr<Notification>& getTotalRecallNotification() const { return totalRecallNotification; }

    DeviceModelIfc& getDeviceModel() { return *deviceModel; }
    SynthPluginState& getPluginState() noexcept { return *synthState; }

protected:
    void startDataObjectThreads() override;
    void stopDataObjectThreads() override;
    void refreshDeviceModel() override;

private:
    std::unique_ptr<DeviceModelIfc> deviceModel;
    std::shared_ptr<TotalRecallManager> totalRecallManager;
    std::atomic<int32_t> syncMode { 0 };
    std::shared_ptr<SynthPluginState> synthState;
    std::shared_ptr<Notification> totalRecallNotification;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SynthAudioProcessor)
};
