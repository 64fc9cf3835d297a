#include "machine_data/TotalRecallState.h"

void TotalRecallState::addListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.addIfNotAlreadyThere (listener);
}

void TotalRecallState::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.removeFirstMatchingValue (listener);
}

uint8_t TotalRecallState::getState() const
{
    const juce::ScopedLock sl (lock);
    return state;
}

uint32_t TotalRecallState::getSessionId() const
{
    const juce::ScopedLock sl (lock);
    return sessionId;
}

juce::MemoryBlock TotalRecallState::getProjectData() const
{
    const juce::ScopedLock sl (lock);
    return projectData;
}

template <typename F>
void TotalRecallState::callListeners (F&& f)
{
    // Last to first, re-checking the count before each call: a listener may remove itself.
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i >= listeners.size())
            continue;
        if (auto* l = listeners.getUnchecked (i))
            f (*l);
    }
}

void TotalRecallState::setState (uint8_t newState)
{
    const juce::ScopedLock sl (lock);
    state = newState;
    callListeners ([] (Listener& l) { l.onTotalRecallActiveChanged(); });
}

void TotalRecallState::setSessionId (uint32_t newSessionId)
{
    const juce::ScopedLock sl (lock);
    sessionId = newSessionId;
    callListeners ([] (Listener& l) { l.onTotalRecallSessionIdChanged(); });
}

void TotalRecallState::setProjectData (const juce::MemoryBlock& data)
{
    const juce::ScopedLock sl (lock);
    projectData = data;
    callListeners ([] (Listener& l) { l.onTotalRecallProjectDataChanged(); });
}

void TotalRecallState::projectTransferFailed()
{
    // Nothing of the state changes, so the listeners are called without the lock: one that waits for
    // another thread reading the state must not hold that thread up. A listener removed meanwhile
    // is not called.
    juce::Array<Listener*> toCall;
    {
        const juce::ScopedLock sl (lock);
        toCall = listeners;
    }
    for (int i = toCall.size(); --i >= 0;)
    {
        auto* l = toCall.getUnchecked (i);
        bool stillListening = false;
        {
            const juce::ScopedLock sl (lock);
            stillListening = listeners.contains (l);
        }
        if (l != nullptr && stillListening)
            l->onTotalRecallProjectTransferFailed();
    }
}
