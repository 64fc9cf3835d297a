/*
 * Runs the plug-in side of a recall session with the instrument. Calls such as startSession and
 * recallSession send a command; the session moves on when the device interface reports a new state
 * or identifier through the listener callbacks. Those copy the report into the atomics state and
 * sessionId and send a change message, and a state report then goes through runStateMachine, which
 * starts the project transfer that state asks for. The identifier and the project data are also
 * written to the plug-in state. No report arrives before attach has registered the listener.
 */
#include "plugin_base/TotalRecallManager.h"

#include "plugin_base/SynthAudioProcessor.h"

#include "machine_data/TlAsyncDataHeader.h"
#include "zandorix/ZandorixLogger.h"

TotalRecallManager::TotalRecallManager (SynthAudioProcessor& p, DeviceModelIfc& device) : processor (p), deviceInterface (device) {}

TotalRecallManager::~TotalRecallManager()
{
    auto& holder = deviceInterface.getTotalRecallState();
    const juce::ScopedLock sl (holder.lock);
    holder.removeListener (this);
}

void TotalRecallManager::attach()
{
    auto& holder = deviceInterface.getTotalRecallState();
    const juce::ScopedLock sl (holder.lock);
    // exchange returns the previous value, so a second call finds true and does not register the
    // listener twice.
    if (!attached.exchange (true))
        holder.addListener (this);
}

uint32_t TotalRecallManager::makeSessionId (juce::int64 ms)
{
    // The product wraps modulo 2^64 and bits 16 to 47 become the identifier, which spreads
    // neighbouring times apart: ms = 1 gives 25214903928 >> 16 = 384748, and ms = 2 gives 769497.
    const uint64_t x = (uint64_t) ms * 25214903917ull + 11ull;
    return (uint32_t) (x >> 16);
}

juce::String TotalRecallManager::getStateText (uint8_t s)
{
    switch (s)
    {
        case active: return "Zazoz Uzaver is now active and synchronized!";
        case aborted: return "You have aborted the Zazoz Uzaver Operation from the machine LCD display. Please try again.";
        case confirmingNewSession: return "Waiting for the device to confirm new Zazoz Uzaver session on the machine LCD display.";
        case settingUpNewSession: return "Setting up a new Zazoz Uzaver session. This may take a couple of seconds.";
        case acceptingRecall: return "Waiting for the device to accept the Zazoz Uzaver (needs user input on the device).";
        case sendingProjectToMachine:
        case projectToMachineRunning:
            return "Transferring Zazoz Uzaver data from plugin to the machine. This may take a couple of seconds.";
        case readingProjectFromMachine:
        case projectFromMachineRunning:
            return "Synchronizing Zazoz Uzaver data from the machine to plugin. This may take a couple of seconds.";
        default: return "Confused about the Zazoz Uzaver state";
    }
}

bool TotalRecallManager::isShownState (uint8_t s)
{
    // True for the steps between a request and its outcome; active, aborted and noSession fall to
    // false.
    switch (s)
    {
        case confirmingNewSession:
        case settingUpNewSession:
        case acceptingRecall:
        case sendingProjectToMachine:
        case readingProjectFromMachine:
        case projectToMachineRunning:
        case projectFromMachineRunning: return true;
        default: return false;
    }
}

bool TotalRecallManager::featureEnabled() const { return processor.getPreferences().getFeatureToggleTotalRecall(); }

void TotalRecallManager::reset()
{
    // Clears the local view alone: no command goes to the device, and the identifier kept in the
    // plug-in state stays as it was.
    state.exchange (noSession);
    sessionId.exchange (0);
    sendChangeMessage();
}

// State and identifier are reported separately, so both must have arrived: an active state with
// identifier 0 does not count yet.
bool TotalRecallManager::isActive() const { return featureEnabled() && sessionId.load() != 0 && state.load() == active; }

bool TotalRecallManager::sendCommand (uint8_t command, uint32_t value)
{
    const bool sent = deviceInterface.transmitTotalRecallRequest ({ command, value });
    if (!sent)
        TL_LOG_ERROR ("Zazoz uzaver command {} could not be sent", (int) command);
    return sent;
}

void TotalRecallManager::startSession()
{
    if (!featureEnabled())
        return;
    // An injected clock takes precedence over the system time, which makes the identifier
    // predictable.
    const auto now = clock ? clock() : juce::Time::currentTimeMillis();
    const auto id = makeSessionId (now);
    sendCommand (newSessionCommand, id);
    // Stored at once, because sessionIdForTransfer falls back on this value until the device has
    // reported the identifier itself.
    processor.getPluginState().setInt (StateIds::TotalRecallSessionId, (int) id);
}

void TotalRecallManager::resync()
{
    if (!featureEnabled() || state.load() != active)
        return;
    // The command announcing the read goes out before the read starts, the same order as in
    // runStateMachine.
    sendCommand (projectReadFollowsCommand, sessionId.load());
    readProjectFromMachine();
}

void TotalRecallManager::recallSession (uint32_t storedSessionId)
{
    if (!featureEnabled())
        return;
    sendCommand (recallCommand, storedSessionId);
}

// Has no feature check, unlike startSession, so a session can still be stopped after the feature
// has been switched off.
void TotalRecallManager::stopSession() { sendCommand (stopCommand, 0); }

void TotalRecallManager::readProjectFromMachine (std::weak_ptr<juce::WaitableEvent> done)
{
    // Returns without waiting for the project. The weak pointer does not keep the caller's event
    // alive.
    deviceInterface.updateProjectFromMachineAsync (std::move (done));
}

void TotalRecallManager::onTotalRecallActiveChanged()
{
    {
        auto& holder = deviceInterface.getTotalRecallState();
        const juce::ScopedLock sl (holder.lock);
        // The state is copied under the holder's lock, and the inner scope releases it before the
        // change message and the commands and transfers of runStateMachine.
        state.exchange (holder.getState());
    }
    sendChangeMessage();
    runStateMachine();
}

void TotalRecallManager::onTotalRecallSessionIdChanged()
{
    const auto id = deviceInterface.getTotalRecallState().getSessionId();
    sessionId.exchange (id);
    // Identifier 0 means that there is no session, so the state has to follow. No transfer starts
    // from here; those depend on state reports alone.
    if (id == 0)
        state.exchange (noSession);
    sendChangeMessage();
    TL_LOG_DEBUG ("Updating zazoz uzaver session ID in PluginSettings");
    processor.getPluginState().setInt (StateIds::TotalRecallSessionId, (int) id);
}

void TotalRecallManager::onTotalRecallProjectDataChanged()
{
    auto data = deviceInterface.getTotalRecallState().getProjectData();
    // An empty block must not overwrite the project already stored.
    if (data.getSize() == 0)
        return;
    TL_LOG_DEBUG ("Updating zazoz uzaver data in PluginSettings");
    processor.getPluginState().setTotalRecallData (std::move (data));
}

void TotalRecallManager::onProjectTransferFailed()
{
    // sessionId and the stored identifier are kept; isActive turns false through the state alone.
    state.exchange (noSession);
    sendChangeMessage();
}

uint32_t TotalRecallManager::sessionIdForTransfer() const
{
    // The instrument reports its identifier and its state separately; a state can be handled before
    // the identifier's read has finished. It took the identifier this plug-in sent (new session or
    // recall), which the plug-in state holds.
    if (const auto id = sessionId.load(); id != 0)
        return id;
    // The identifier was stored as an int, so one above 2^31 - 1 reads back negative; the cast
    // restores its bits, as with -1 and 0xFFFFFFFF.
    return (uint32_t) processor.getPluginState().getInt (StateIds::TotalRecallSessionId, 0);
}

void TotalRecallManager::runStateMachine()
{
    // Acts on the states in which the plug-in has the next move; in the others it waits for the
    // next report.
    switch (state.load())
    {
        case active:
            if (const auto id = sessionId.load(); id != 0)
                TL_LOG_DEBUG ("Zazoz uzaver session is now active! Session ID = {}", id);
            break;
        case settingUpNewSession:
            TL_LOG_DEBUG ("New Zazoz Uzaver session accepted. Getting project from machine");
            sendCommand (projectReadFollowsCommand, sessionIdForTransfer());
            readProjectFromMachine();
            break;
        case readingProjectFromMachine:
            TL_LOG_DEBUG ("Zazoz Uzaver accepted, but machine is master. Getting project from machine");
            sendCommand (projectReadFollowsCommand, sessionIdForTransfer());
            readProjectFromMachine();
            break;
        case sendingProjectToMachine:
        {
            TL_LOG_DEBUG ("Zazoz Uzaver accepted. Sending project to machine");
            juce::MemoryBlock project;
            if (!processor.getPluginState().getTotalRecallData (project))
            {
                // Without a stored project there is nothing to send, so the session is ended and
                // the command announcing a project is not sent.
                stopSession();
                break;
            }
            TL_LOG_DEBUG ("Got project data from settings! Size={}", project.getSize());
            // Announces the project and its session before the bytes follow.
            sendCommand (projectFollowsCommand, sessionIdForTransfer());

            auto* io = processor.getAsyncReceiver();
            // The null test comes first, so a missing receiver counts as a failed send. The whole
            // project goes out as one write.
            const bool sent = io != nullptr && io->getChannel1().getTransmitter().doTransactionOfBytes (
                                                   io->nextSeqNr(), TlAsync::cmdWrite, TlAsync::dtTotalRecallImage, 0,
                                                   static_cast<const uint8_t*> (project.getData()), (int) project.getSize());
            if (!sent)
                TL_LOG_ERROR ("Zazoz uzaver project of {} bytes could not be sent", project.getSize());
            break;
        }
        default: break;
    }
}
