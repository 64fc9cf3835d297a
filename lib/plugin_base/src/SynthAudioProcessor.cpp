/*
 * Ties a device model and a total recall manager to the common audio processor. State changes
 * arrive through sourceUpdated and become the sync mode or input routing. Opening the device
 * queues a job that recalls the stored session, and saving may first read the project back from
 * the machine. The manager refers to the device model, so it is created after it and released
 * before it.
 */
#include "plugin_base/SynthAudioProcessor.h"

#include "zandorix/ZandorixLogger.h"

SynthAudioProcessor::SynthAudioProcessor (const juce::String& modelName, const juce::StringArray& busNames,
                                          const std::set<int>& stereoBuses, std::shared_ptr<SynthPluginState> state,
                                          std::shared_ptr<GlobalPreferencesIfc> prefs, std::unique_ptr<RemoteDeviceClient> client,
                                          HostContext host, const DeviceModelFactory& makeDeviceModel)
    : CommonAudioProcessor (modelName, busNames, stereoBuses, state, std::move (prefs), std::move (client), host),
      synthState (std::move (state))
{
    deviceModel = makeDeviceModel (getWorker(), *this);
    jassert (deviceModel != nullptr);

    totalRecallManager = std::make_shared<TotalRecallManager> (*this, *deviceModel);
    totalRecallManager->attach();
    syncMode.store (0);

    // The notification is shared with the notification manager, so its callbacks hold the total
    // recall manager weakly. A strong pointer could keep it alive beyond the processor and model
    // it refers to. Once it has gone, the text is empty and the timer dismisses the notification.
    std::weak_ptr<TotalRecallManager> weakManager = totalRecallManager;
    totalRecallNotification = std::make_shared<Notification> (
        [weakManager]
        {
            auto manager = weakManager.lock();
            return manager != nullptr ? TotalRecallManager::getStateText (manager->getState()) : juce::String();
        },
        Notification::Type::Info, Notification::Buttons::none, true,
        [weakManager]
        {
            auto manager = weakManager.lock();
            return manager != nullptr && TotalRecallManager::isShownState (manager->getState())
                       ? Notification::TimerFunctionResult::Show
                       : Notification::TimerFunctionResult::Dismiss;
        },
        Notification::ResponseFunction {});
    getNotificationManager().addNotification (totalRecallNotification, false);
}

SynthAudioProcessor::~SynthAudioProcessor()
{
    // The link is shut down while the manager, model and state still exist. The manager then goes
    // before the model it refers to.
    shutdownDeviceLink();
    masterReference.clear();
    totalRecallManager.reset();
    deviceModel.reset();
    synthState.reset();
}

// Each binder takes a group number and returns whether it added parameters for that group. Effects
// use the index after the last track: with 12 tracks, sounds take 0 to 11 and effects 12. The
// binders refer to the model directly, so they must not outlive it.
std::vector<std::function<bool (int)>> SynthAudioProcessor::createParameterBinders()
{
    auto& model = *deviceModel;
    const int tracks = model.getNumTracks();
    std::vector<std::function<bool (int)>> binders;
    for (int t = 0; t < tracks; ++t)
        binders.push_back ([this, &model, t] (int g) { return addSoundParameters (model.getTrackSound (t), t, g); });
    if (auto* fx = model.getEffects())
        binders.push_back ([this, fx, tracks] (int g) { return addFxParameters (*fx, tracks, g); });
    binders.push_back ([this, &model] (int g) { return addKitParameters (model.getKitObject(), 0, g); });
    binders.push_back ([this, &model] (int g) { return addSettingsParameters (model.getSettingsObject(), 0, g); });
    return binders;
}

void SynthAudioProcessor::bindHostParameters() { bindHostParameters (createParameterBinders()); }

void SynthAudioProcessor::bindHostParameters (const std::vector<std::function<bool (int)>>& binders)
{
    // Works group by group across all binders, not binder by binder. If the first has groups 0 and
    // 1 and the second only group 0, the order is first 0, second 0, first 1. A group for which no
    // binder adds anything ends the loop, so group numbers must have no gap common to all binders,
    // and each binder must return false eventually.
    for (int group = 0;; ++group)
    {
        int withParameters = 0;
        for (const auto& bind : binders)
            if (bind (group))
                ++withParameters;
        if (withParameters == 0)
            break;
    }
}

juce::String SynthAudioProcessor::getTotalRecallStatusText() const
{
    return totalRecallManager != nullptr ? TotalRecallManager::getStateText (totalRecallManager->getState()) : juce::String();
}

// ---------------------------------------------------------------------------------------------
// Device link

void SynthAudioProcessor::deviceOpened()
{
    CommonAudioProcessor::deviceOpened();
    if (!getPreferences().getFeatureToggleTotalRecall() || !synthState->hasTotalRecallSession())
        return;
    // The id is stored as a signed int, and the cast restores the upper half of the unsigned
    // range: -1 reads as 4294967295.
    const auto storedId = (uint32_t) synthState->getInt (StateIds::TotalRecallSessionId, 0);
    std::weak_ptr<TotalRecallManager> weakManager = totalRecallManager;
    // The job may start after the manager has been released, in which case it does nothing. While
    // it runs, the locked pointer keeps the manager alive.
    addJob ("TotalRecallRecallSession",
            [weakManager, storedId] (juce::ThreadPoolJob*)
            {
                if (auto manager = weakManager.lock())
                    manager->recallSession (storedId);
            });
}

void SynthAudioProcessor::deviceClosed()
{
    CommonAudioProcessor::deviceClosed();
    // The manager is null once the destructor has released it.
    if (totalRecallManager != nullptr)
        totalRecallManager->reset();
}

void SynthAudioProcessor::startDataObjectThreads() { deviceModel->startDataObjectThreads(); }

void SynthAudioProcessor::stopDataObjectThreads()
{
    if (deviceModel != nullptr)
        deviceModel->stopDataObjectThreads();
}

void SynthAudioProcessor::refreshDeviceModel() { deviceModel->updateAllFromMachineAsync(); }

// ---------------------------------------------------------------------------------------------
// State (message thread, and the host's saving thread)

void SynthAudioProcessor::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == synthState.get())
    {
        const auto id = source.changedId;
        // Copied into an atomic, so the value can be read without taking the state's lock.
        if (id == StateIds::SyncMode)
        {
            syncMode.store (synthState->getInt (StateIds::SyncMode, 0));
            return;
        }
        for (int input = 0; input < SynthPluginState::numAudioInputs; ++input)
        {
            if (id != StateIds::audioInputRouting (input))
                continue;
            // Only inputs the host really provides get a routing. With 2 host inputs, a change to
            // input 5 applies no channel, and entries from 2 upward are set to -1. Both id kinds
            // handled here return without reaching the base class.
            const int hostInputs = getTotalNumInputChannels();
            if (input < hostInputs)
                setInputRouting (input, synthState->getAudioInputRouting (input));
            for (int other = std::max (hostInputs, 0); other < numRoutingEntries; ++other)
                setInputRouting (other, -1);
            return;
        }
    }
    CommonAudioProcessor::sourceUpdated (source);
}

void SynthAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (getPreferences().getFeatureToggleTotalRecall() && synthState->getBool (StateIds::SyncOnSave, true) &&
        synthState->hasTotalRecallSession() && totalRecallManager->isActive())
    {
        const auto storedId = (uint32_t) synthState->getInt (StateIds::TotalRecallSessionId, 0);
        deviceModel->transmitTotalRecallRequest ({ TotalRecallManager::projectReadFollowsCommand, storedId });
        TL_LOG_DEBUG ("Re-syncing zazoz uzaver image due to sync-on-save option.");
        // Shared, because the read may finish after the wait has timed out and must still find a
        // live event to signal. The calling thread blocks for up to saveResyncTimeoutMs; after
        // that the base class saves whatever the state holds.
        auto done = std::make_shared<juce::WaitableEvent>();
        totalRecallManager->readProjectFromMachine (done);
        if (done->wait (saveResyncTimeoutMs))
            TL_LOG_DEBUG ("Zazoz uzaver auto-sync was successfully performed prior to plugin save state.");
        else
            TL_LOG_ERROR ("Zazoz uzaver auto-sync timed out! Will save using old project image.");
    }
    CommonAudioProcessor::getStateInformation (destData);
}
