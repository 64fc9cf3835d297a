#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

/** An asynchronous update delivered at most once per interval: the first trigger while idle posts
    at once and opens a window; triggers inside the window are gathered into one update at its end. */
class AsyncUpdaterWithCappedFrequency : public juce::Timer, public juce::AsyncUpdater
{
public:
    ~AsyncUpdaterWithCappedFrequency() override
    {
        stopTimer();
        cancelPendingUpdate();
    }

    /** May be called from any thread; the update and the timer run on the message thread. */
    void triggerAsyncUpdate()
    {
        if (!isTimerRunning() && !windowOpen.exchange (true))
        {
            juce::AsyncUpdater::triggerAsyncUpdate();
            if (juce::MessageManager::existsAndIsCurrentThread())
                startTimer (interval);
            else
                juce::MessageManager::callAsync (
                    [ref = juce::WeakReference<AsyncUpdaterWithCappedFrequency> (this)]
                    {
                        if (auto* self = ref.get())
                            self->startTimer (self->interval);
                    });
            return;
        }
        pending.store (true);
    }

    void timerCallback() override
    {
        if (pending.exchange (false))
        {
            juce::AsyncUpdater::triggerAsyncUpdate();
            return;
        }
        stopTimer();
        windowOpen.store (false);
    }

    bool isPending() const noexcept { return pending.load(); }

protected:
    int interval = 100;

private:
    std::atomic<bool> pending { false };
    std::atomic<bool> windowOpen { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (AsyncUpdaterWithCappedFrequency)
};
