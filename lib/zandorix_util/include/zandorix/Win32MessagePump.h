#pragma once
// Serves the calling thread's platform window queue (hidden windows of the driver client library,
// device-change broadcasts, timers) from the JUCE message loop. Build it on the message thread.
#include <juce_events/juce_events.h>

namespace Zandorix
{
class Win32MessagePump : private juce::Timer
{
public:
    /** Starts pumping every intervalMs milliseconds. */
    explicit Win32MessagePump (int intervalMs = 10);
    ~Win32MessagePump() override;

    /** Dispatches every message queued for the calling thread; returns how many. */
    static int pumpPending();

private:
    void timerCallback() override;
};
} // namespace Zandorix
