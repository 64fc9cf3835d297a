#pragma once
// Serves the calling thread's platform window queue (hidden windows of the driver client library,
// device-change broadcasts, timers) from the JUCE message loop. Build it on the message thread.
// It runs only when something was queued: the queue wakes it, nothing polls.
#include <juce_events/juce_events.h>

#include <cstdint>

namespace Zandorix
{
class Win32MessagePump : private juce::AsyncUpdater
{
public:
    Win32MessagePump();
    ~Win32MessagePump() override;

    /** Dispatches the messages queued for the calling thread, at most kBatch; returns how many. */
    static int pumpPending();

    static constexpr int kBatch = 256;

private:
    void handleAsyncUpdate() override;

    const std::uint32_t thread;
    std::uintptr_t hook = 0;
};
} // namespace Zandorix
