#pragma once
// Zazoz Uzaver: keeps the instrument's whole project inside the DAW project. The instrument owns the
// session and asks its user on its own display; the manager sends the short commands, follows the
// session state the instrument reports, moves the project either way and mirrors the session
// identifier and the project into the plug-in state.

#include "machine_data/DeviceModelIfc.h"
#include "machine_data/TotalRecallState.h"

#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class SynthAudioProcessor;

class ITotalRecallManager
{
public:
    virtual ~ITotalRecallManager() = default;
    virtual void reset() = 0;
    virtual bool isActive() const = 0;
    virtual uint8_t getState() const = 0;
    virtual uint32_t getSessionId() const = 0;
    virtual bool hasSession() const = 0;
    virtual void startSession() = 0;
    virtual void resync() = 0;
    virtual void recallSession (uint32_t storedSessionId) = 0;
    virtual void stopSession() = 0;
};

class TotalRecallManager : public ITotalRecallManager, public SafeChangeBroadcaster, public TotalRecallState::Listener
{
public:
    /** Commands to the instrument. */
    enum Command : uint8_t
    {
        stopCommand = 3,
        newSessionCommand = 4,
        recallCommand = 7,
        projectFollowsCommand = 11,
        projectReadFollowsCommand = 12,
    };

    /** Session states the instrument reports. */
    enum SessionState : uint8_t
    {
        noSession = 0,
        active = 2,
        aborted = 3,
        confirmingNewSession = 5,
        settingUpNewSession = 6,
        acceptingRecall = 8,
        sendingProjectToMachine = 9,
        readingProjectFromMachine = 10,
        projectToMachineRunning = 11,
        projectFromMachineRunning = 12,
    };

    /** Milliseconds since 1970-01-01 00:00 UTC. */
    using Clock = std::function<juce::int64()>;

    TotalRecallManager (SynthAudioProcessor& processor, DeviceModelIfc& deviceInterface);
    /** Leaves the instrument model's listener list. */
    ~TotalRecallManager() override;

    /** Joins the instrument model's listener list (once). */
    void attach();

    // ITotalRecallManager
    void reset() override;
    bool isActive() const override;
    uint8_t getState() const override { return state.load(); }
    uint32_t getSessionId() const override { return sessionId.load(); }
    bool hasSession() const override { return sessionId.load() != 0; }
    void startSession() override;
    void resync() override;
    void recallSession (uint32_t storedSessionId) override;
    void stopSession() override;

    // TotalRecallState::Listener (device data threads, under the state holder's lock)
    void onTotalRecallActiveChanged() override;
    void onTotalRecallSessionIdChanged() override;
    void onTotalRecallProjectDataChanged() override;
    void onTotalRecallProjectTransferFailed() override { onProjectTransferFailed(); }
    void onProjectTransferFailed();

    /** Starts a project read; done, when still alive, is signalled once the project is stored. */
    void readProjectFromMachine (std::weak_ptr<juce::WaitableEvent> done = {});

    /** Bits 16 to 47 of the 48-bit linear congruential step of the clock reading. */
    static uint32_t makeSessionId (juce::int64 millisecondsSinceEpoch);
    /** The user's text for a session state. */
    static juce::String getStateText (uint8_t state);
    /** Whether the status notice shows in this state. */
    static bool isShownState (uint8_t state);

    /** Replaces the clock new identifiers are made from (tests). */
    void setClock (Clock c) { clock = std::move (c); }

private:
    bool featureEnabled() const;
    bool sendCommand (uint8_t command, uint32_t value);
    uint32_t sessionIdForTransfer() const;
    void runStateMachine();

    SynthAudioProcessor& processor;
    DeviceModelIfc& deviceInterface;
    std::atomic<uint8_t> state { 0 };
    std::atomic<uint32_t> sessionId { 0 };
    std::atomic<bool> attached { false };
    Clock clock;
};
