#include "plugin_base/SynthAudioProcessor.h"

#include "zandorix/ZandorixLogger.h"

SynthAudioProcessor::SynthAudioProcessor (const juce::String& modelName, const juce::StringArray& busNames,
                                          const std::set<int>& stereoBuses, std::shared_ptr<SynthPluginState> state,
                                          std::shared_ptr<GlobalPreferencesIfc> prefs, std::unique_ptr<RemoteDeviceClient> client,
                                          HostContext host)
    : CommonAudioProcessor (modelName, busNames, stereoBuses, state, std::move (prefs), std::move (client), host),
      synthState (std::move (state))
{
    worker = std::make_unique<TlAsyncDataWorker> (&getDeviceClient());
    korrim = std::make_unique<Korrim::KorrimInterface> (worker.get(), this);
    asyncReceiver.store (&worker->getIoProcessor());

    totalRecallManager = std::make_shared<TotalRecallManager> (*this, *korrim);
    totalRecallManager->attach();
    syncMode.store (0);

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
    shutdownDeviceLink();
    masterReference.clear();
    totalRecallManager.reset();
    korrim.reset();
    synthState.reset();
}

void SynthAudioProcessor::startDeviceLink()
{
    worker->getIoProcessor().startThread (juce::Thread::Priority::high);
    worker->startThread (juce::Thread::Priority::normal);
    start();
}

void SynthAudioProcessor::shutdownDeviceLink()
{
    if (linkShutDown)
        return;
    linkShutDown = true;
    // The device link goes quiet before anything it calls into goes.
    asyncReceiver.store (nullptr);
    auto& client = getDeviceClient();
    client.setDeviceListener (nullptr);
    client.shutdownLink (3000);
    // Reads still waiting for an answer will get none: their jobs end now, and the others are asked
    // to stop at once rather than after a grace period.
    worker->clearPendingReadRequests();
    shutdownJobs (0);
    worker->stopThread (5000);
    worker->getIoProcessor().stopThread (5000);
    stopDataObjectThreads();
}

std::vector<std::function<bool (int)>> SynthAudioProcessor::createParameterBinders()
{
    auto& kit = korrim->getKit();
    std::vector<std::function<bool (int)>> binders;
    for (int t = 0; t < numSoundTracks; ++t)
        binders.push_back ([this, &kit, t] (int g) { return addSoundParameters (kit.getSound (t), t, g); });
    binders.push_back ([this, &kit] (int g) { return addFxParameters (kit.getFx(), effectsTrack, g); });
    binders.push_back ([this, &kit] (int g) { return addKitParameters (kit, 0, g); });
    binders.push_back ([this] (int g) { return addSettingsParameters (korrim->getSettings(), 0, g); });
    return binders;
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
    const auto storedId = (uint32_t) synthState->getInt (StateIds::TotalRecallSessionId, 0);
    std::weak_ptr<TotalRecallManager> weakManager = totalRecallManager;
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
    if (totalRecallManager != nullptr)
        totalRecallManager->reset();
}

void SynthAudioProcessor::startDataObjectThreads()
{
    korrim->getKit().startThread (juce::Thread::Priority::high);
    korrim->getSettings().startThread (juce::Thread::Priority::high);
    korrim->getGlobals().startThread (juce::Thread::Priority::high);
}

void SynthAudioProcessor::stopDataObjectThreads()
{
    if (korrim == nullptr)
        return;
    korrim->getGlobals().stopThread (5000);
    korrim->getSettings().stopThread (5000);
    korrim->getKit().stopThread (5000);
}

void SynthAudioProcessor::resumeWorker() { worker->clearPendingReadRequests(); }

void SynthAudioProcessor::refreshDeviceModel() { korrim->updateAllFromMachineAsync(); }

bool SynthAudioProcessor::offerAsyncData (const uint8_t* bytes, int count)
{
    auto* io = asyncReceiver.load();
    if (io == nullptr)
        return false;
    io->handlePartialAsyncData (bytes, count);
    return true;
}

// ---------------------------------------------------------------------------------------------
// State (message thread, and the host's saving thread)

void SynthAudioProcessor::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == synthState.get())
    {
        const auto id = source.changedId;
        if (id == StateIds::SyncMode)
        {
            syncMode.store (synthState->getInt (StateIds::SyncMode, 0));
            return;
        }
        for (int input = 0; input < SynthPluginState::numAudioInputs; ++input)
        {
            if (id != StateIds::audioInputRouting (input))
                continue;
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
        korrim->transmitTotalRecallRequest ({ TotalRecallManager::projectReadFollowsCommand, storedId });
        TL_LOG_DEBUG ("Re-syncing zazoz uzaver image due to sync-on-save option.");
        auto done = std::make_shared<juce::WaitableEvent>();
        totalRecallManager->readProjectFromMachine (done);
        if (done->wait (saveResyncTimeoutMs))
            TL_LOG_DEBUG ("Zazoz uzaver auto-sync was successfully performed prior to plugin save state.");
        else
            TL_LOG_ERROR ("Zazoz uzaver auto-sync timed out! Will save using old project image.");
    }
    CommonAudioProcessor::getStateInformation (destData);
}
