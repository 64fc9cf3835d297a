// The kernel device's work thread: one-byte work codes queued from any level (also from completion
// routines at DISPATCH_LEVEL) and handed, one at a time at PASSIVE_LEVEL, to
// QVKernelDevice::onThreadWork.
#pragma once

#include "ByteFifo.h"

#include "kernel/Wdm.h"

class QVKernelDevice;

class KernelThread
{
public:
    enum State : int32_t
    {
        none = 0,
        starting = 1,
        running = 2,
        terminateRequested = 3
    };

    KernelThread() = default;
    KernelThread (const KernelThread&) = delete;
    KernelThread& operator= (const KernelThread&) = delete;

    // PASSIVE_LEVEL only. Starts the thread and returns once it runs (polled every 100 ms).
    bool create (QVKernelDevice* kernelDevice);
    // True when the code was queued; a full queue drops it.
    bool queueCmd (uint8_t code, const char* from);
    // Asks the thread to end and waits for it.
    void terminate();

    int32_t state() const { return __atomic_load_n (&mState, __ATOMIC_SEQ_CST); }
    // True once every code queued so far has run to its end.
    bool idle() const { return __atomic_load_n (&mRun, __ATOMIC_SEQ_CST) == __atomic_load_n (&mQueued, __ATOMIC_SEQ_CST); }

private:
    static void threadMain (PVOID context);
    void loop();

    volatile int32_t mState = none;
    PVOID mThreadObject = nullptr; // referenced
    HANDLE volatile mThreadHandle = nullptr;
    KEVENT mEvent {};
    QVKernelDevice* mKernelDevice = nullptr;
    ByteFifo mCommands;
    uint32_t mQueued = 0; // codes taken by the queue
    uint32_t mRun = 0;    // codes run
};
