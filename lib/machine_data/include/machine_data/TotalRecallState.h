#pragma once
// The instrument's total-recall state byte, session identifier and last project image, as the
// device model last read them; listeners hear of each change.

#include <juce_core/juce_core.h>

#include <cstdint>

class TotalRecallState
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onTotalRecallActiveChanged() = 0;
        virtual void onTotalRecallSessionIdChanged() = 0;
        virtual void onTotalRecallProjectDataChanged() = 0;
        /** The project image could not be read (empty or failed). */
        virtual void onTotalRecallProjectTransferFailed() {}
    };

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    uint8_t getState() const;
    uint32_t getSessionId() const;
    juce::MemoryBlock getProjectData() const;

    void setState (uint8_t newState);
    void setSessionId (uint32_t newSessionId);
    void setProjectData (const juce::MemoryBlock& data);
    void projectTransferFailed();

    juce::CriticalSection lock;

private:
    template <typename F>
    void callListeners (F&& f);

    uint8_t state = 0;
    uint32_t sessionId = 0;
    juce::MemoryBlock projectData;
    juce::Array<Listener*> listeners;
};
