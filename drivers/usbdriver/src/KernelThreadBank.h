// The device object's real-time service thread (priority 24): re-arms transfers outside the
// completion routines, runs the streaming mode's service routine and repairs a broken stream.
// Completion paths only count work and wake it; wakes coalesce into one event signal.
#pragma once

#include "kernel/Wdm.h"

class QVDevice;

class KernelThreadBank
{
public:
    using ServiceRoutine = void (*) (QVDevice* device);
    static constexpr KPRIORITY kPriority = 24;

    KernelThreadBank() = default;
    ~KernelThreadBank() { stop(); }
    KernelThreadBank (const KernelThreadBank&) = delete;
    KernelThreadBank& operator= (const KernelThreadBank&) = delete;

    bool init (QVDevice* device, bool startThread);
    void wake();
    void setRtsFunc (ServiceRoutine routine);
    ServiceRoutine rtsFunc() const { return __atomic_load_n (&mPFNServiceFunction, __ATOMIC_ACQUIRE); }
    void disableThreadFunction() { __atomic_store_n (&mbDisableThreadFunc, uint8_t (1), __ATOMIC_SEQ_CST); }
    void queueHandleStreamBroken();
    // A repair queued or running: a break declared meanwhile is taken as the same one.
    bool streamBrokenQueued() const { return __atomic_load_n (&mStreamBrokenState, __ATOMIC_SEQ_CST) != 0; }
    // The notes of the service pass are logged once per stream start.
    void resetNotes() { __atomic_store_n (&mNoted, uint8_t (0), __ATOMIC_RELAXED); }
    void stop();

    // Raised by the completion paths (interlocked).
    void addBulkInRequest() { __atomic_add_fetch (&mBulkInRequests, 1, __ATOMIC_SEQ_CST); }
    void addBulkOutRequest() { __atomic_add_fetch (&mBulkOutRequests, 1, __ATOMIC_SEQ_CST); }
    void addFeedbackTransaction() { __atomic_add_fetch (&mFeedbackTransactions, 1, __ATOMIC_SEQ_CST); }
    void addKeepAliveTransaction() { __atomic_add_fetch (&mKeepAliveTransactions, 1, __ATOMIC_SEQ_CST); }

    int32_t bulkInRequests() const { return __atomic_load_n (&mBulkInRequests, __ATOMIC_SEQ_CST); }
    int32_t bulkOutRequests() const { return __atomic_load_n (&mBulkOutRequests, __ATOMIC_SEQ_CST); }
    int32_t feedbackTransactions() const { return __atomic_load_n (&mFeedbackTransactions, __ATOMIC_SEQ_CST); }
    int32_t keepAliveTransactions() const { return __atomic_load_n (&mKeepAliveTransactions, __ATOMIC_SEQ_CST); }
    bool running() const { return mThread.threadObject != nullptr; }
    PVOID threadObject() const { return mThread.threadObject; }

private:
    struct Thread
    {
        KernelThreadBank* bank = nullptr;
        PVOID threadObject = nullptr; // referenced
        HANDLE threadHandle = nullptr;
        volatile uint8_t terminate = 0; // set by stop() while the thread runs; read through atomics
        KEVENT wakeEvent {};
        volatile uint8_t wakePending = 0;
    };

    static void threadMain (PVOID context);
    void loop();
    void onThreadFunction();
    void doHandleStreamBroken();
    static bool drain (volatile int32_t* counter);

    volatile int32_t mBulkInRequests = 0;
    volatile int32_t mBulkOutRequests = 0;
    volatile int32_t mFeedbackTransactions = 0;
    volatile int32_t mKeepAliveTransactions = 0;
    volatile uint8_t mbDisableThreadFunc = 0;
    volatile uint8_t mNoted = 0;
    ServiceRoutine mPFNServiceFunction = nullptr; // set by the stream's start and stop while the thread runs
    QVDevice* mDevice = nullptr;
    Thread mThread;
    volatile int32_t mStreamBrokenState = 0; // 0 idle, 1 queued or being processed
};
