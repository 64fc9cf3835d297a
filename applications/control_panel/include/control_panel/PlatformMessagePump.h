// Runs the platform window messages of the message thread (the hidden device window's timer and
// device changes) from the JUCE message loop.
#pragma once

#include <juce_events/juce_events.h>

class PlatformMessagePump : private juce::Timer
{
public:
    explicit PlatformMessagePump (int periodMs = 10) { startTimer (periodMs); }
    ~PlatformMessagePump() override { stopTimer(); }
    // Dispatches every queued message of the calling thread; the number dispatched.
    static int dispatchPending();

private:
    void timerCallback() override { dispatchPending(); }
};
