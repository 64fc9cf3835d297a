/*
 * Serves a device from one high-priority thread that sleeps on an event. Completion paths raise a
 * counter and call wake(); loop() then calls the service routine and works the counters down
 * through QVDevice. When a broken stream is queued, that pass repairs it under the dispatch lock
 * instead, and the counters keep their values for a later pass. init() must come first, since it
 * sets the device and the event that the other methods use; stop() ends the thread and waits for
 * it.
 */
#include "KernelThreadBank.h"

#include "KeDispatchLock.h"
#include "QVDevice.h"
#include "QVKernelDevice.h"

#include "zqcore/core.h"

bool KernelThreadBank::init (QVDevice* device, bool startThread)
{
    if (KeGetCurrentIrql() != PASSIVE_LEVEL)
    {
        DbgPrint ("***** Invalid IRQ Level in bool KernelThreadBank::init\n");
        return false;
    }
    mBulkInRequests = mBulkOutRequests = mFeedbackTransactions = mKeepAliveTransactions = 0;
    __atomic_store_n (&mbDisableThreadFunc, uint8_t (0), __ATOMIC_SEQ_CST);
    __atomic_store_n (&mPFNServiceFunction, ServiceRoutine (nullptr), __ATOMIC_RELEASE);
    mStreamBrokenState = 0;
    mDevice = device;
    mThread.bank = this;
    __atomic_store_n (&mThread.terminate, uint8_t (0), __ATOMIC_SEQ_CST);
    mThread.wakePending = 0;
    KeInitializeEvent (&mThread.wakeEvent, SynchronizationEvent, FALSE);
    // Without a thread the bank still counts work and accepts wakes, but nothing consumes them.
    if (!startThread)
        return true;
    HANDLE handle = nullptr;
    if (!NT_SUCCESS (PsCreateSystemThread (&handle, THREAD_ALL_ACCESS, nullptr, nullptr, nullptr, threadMain, &mThread)))
        return false;
    mThread.threadHandle = handle;
    PVOID object = nullptr;
    if (!NT_SUCCESS (ObReferenceObjectByHandle (handle, THREAD_ALL_ACCESS, *PsThreadType, KernelMode, &object, nullptr)))
    {
        // Without its object the thread cannot be waited for: let it end at once.
        __atomic_store_n (&mThread.terminate, uint8_t (1), __ATOMIC_SEQ_CST);
        KeSetEvent (&mThread.wakeEvent, IO_NO_INCREMENT, FALSE);
        return false;
    }
    mThread.threadObject = object;
    return true;
}

void KernelThreadBank::threadMain (PVOID context) { static_cast<Thread*> (context)->bank->loop(); }

void KernelThreadBank::loop()
{
    KeSetPriorityThread (KeGetCurrentThread(), kPriority);
    DbgPrint ("%s\n", "KernelThreadBank::Thread::loop");
    while (!__atomic_load_n (&mThread.terminate, __ATOMIC_SEQ_CST))
    {
        KeWaitForSingleObject (&mThread.wakeEvent, Executive, KernelMode, FALSE, nullptr);
        if (__atomic_load_n (&mThread.terminate, __ATOMIC_SEQ_CST))
            break;
        // Cleared before the work starts, so a completion that arrives during this pass signals
        // the event again and gets another pass. Cleared afterwards, its wake could be lost.
        __atomic_store_n (&mThread.wakePending, 0, __ATOMIC_SEQ_CST);
        if (atomicRead (&mStreamBrokenState) < 1)
        {
            if (__atomic_load_n (&mbDisableThreadFunc, __ATOMIC_SEQ_CST))
                DbgPrint ("pBank->mbDisableThreadFunc\n");
            else
                onThreadFunction();
        }
        else
        {
            doHandleStreamBroken();
            // The state stays 1 during the whole repair, which makes queueHandleStreamBroken()
            // turn down further requests until this step returns it to 0.
            int32_t old = InterlockedCompareExchange (reinterpret_cast<volatile LONG*> (&mStreamBrokenState), 0, 1);
            if (old != 1)
            {
                DbgPrint ("cmpxValue is %d after pBank->doHandleStreamBroken\n", old);
                atomicSet (&mStreamBrokenState, 0);
            }
        }
    }
    DbgPrint ("exit KernelThreadBank::Thread::loop()\n");
    // The thread closes its own handle; stop() waits on the referenced object instead, which stays
    // valid after the thread has ended.
    HANDLE h = mThread.threadHandle;
    mThread.threadHandle = nullptr;
    if (h)
        ZwClose (h);
    PsTerminateSystemThread (STATUS_SUCCESS);
}

void KernelThreadBank::wake()
{
    uint8_t expected = 0;
    // The change from 0 to 1 is what signals the event. Three completions before the thread runs
    // may leave a counter at 3 with one signal, and the drain loop then makes three calls.
    if (__atomic_compare_exchange_n (&mThread.wakePending, &expected, uint8_t (1), false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
        KeSetEvent (&mThread.wakeEvent, IO_NO_INCREMENT, FALSE);
}

void KernelThreadBank::setRtsFunc (ServiceRoutine routine)
{
    DbgPrint ("KernelThreadBank::setRtsFunc %p\n", reinterpret_cast<void*> (routine));
    __atomic_store_n (&mPFNServiceFunction, routine, __ATOMIC_RELEASE);
    // The counts are dropped with the old routine, so work counted for the previous streaming mode
    // is not carried into the next one.
    atomicSet (&mBulkInRequests, 0);
    atomicSet (&mBulkOutRequests, 0);
    atomicSet (&mFeedbackTransactions, 0);
    atomicSet (&mKeepAliveTransactions, 0);
}

void KernelThreadBank::queueHandleStreamBroken()
{
    if (!atomicCompareAndSet (&mStreamBrokenState, 0, 1))
    {
        DbgPrint ("KernelThreadBank::queueHandleStreamBroken - already queued or currently processing\n");
        return;
    }
    DbgPrint ("KernelThreadBank::queueHandleStreamBroken - queued\n");
    wake();
}

void KernelThreadBank::stop()
{
    // The flag goes up before the event: a thread woken by the event tests it and leaves the loop
    // instead of sleeping again.
    __atomic_store_n (&mThread.terminate, uint8_t (1), __ATOMIC_SEQ_CST);
    KeSetEvent (&mThread.wakeEvent, IO_NO_INCREMENT, FALSE);
    if (!mThread.threadObject)
        return;
    if (KeGetCurrentIrql() == PASSIVE_LEVEL)
        KeWaitForSingleObject (mThread.threadObject, Executive, KernelMode, FALSE, nullptr);
    ObDereferenceObject (mThread.threadObject);
    // Cleared so that a second stop(), for instance from the destructor, returns without another
    // wait or dereference.
    mThread.threadObject = nullptr;
}

bool KernelThreadBank::drain (volatile int32_t* counter)
{
    if (atomicRead (counter) <= 0)
        return false;
    // One unit is taken before its work is done, so a unit added by that work is seen by the
    // caller's next test and handled in the same pass.
    atomicDec (counter);
    return true;
}

void KernelThreadBank::onThreadFunction()
{
    // Read once: the stream's stop may clear it meanwhile.
    const ServiceRoutine routine = __atomic_load_n (&mPFNServiceFunction, __ATOMIC_ACQUIRE);
    if (routine && mDevice)
    {
        if (!__atomic_load_n (&mNoted, __ATOMIC_RELAXED))
        {
            __atomic_store_n (&mNoted, uint8_t (1), __ATOMIC_RELAXED);
            DbgPrint ("TODO: %s calling mPFNServiceFunction. this is deprectaed source code which needs to be replaced\n",
                      "KernelThreadBank::onThreadFunction");
        }
        routine (mDevice);
    }
    if (!mDevice)
        return;
    while (drain (&mKeepAliveTransactions))
        mDevice->initNextTransactionKeepAlive();
    while (drain (&mFeedbackTransactions))
        mDevice->initNextTransactionFeedback();
    while (drain (&mBulkInRequests))
        mDevice->bulkAudioIn();
    while (drain (&mBulkOutRequests))
        mDevice->bulkAudioOut();
}

void KernelThreadBank::doHandleStreamBroken()
{
    DbgPrint ("KernelThreadBank::doHandleStreamBroken - processing\n");
    QVKernelDevice* kernelDevice = mDevice ? mDevice->kernelDevice() : nullptr;
    KeDispatchLock lock;
    // With no kernel device the lock is refused and the holder stays empty; the later unlock then
    // does nothing.
    KeDispatchLock::lock (&lock, kernelDevice, "KernelThreadBank::threadedHandleStreamBroken");
    DbgPrint ("KernelThreadBank::doHandleStreamBroken - ...locked\n");
    DbgPrint ("******************** ENTER m_cKernelDevice.dispatchHandleStreamBroken()\n");
    if (kernelDevice)
        kernelDevice->dispatchHandleStreamBroken();
    DbgPrint ("******************** EXIT m_cKernelDevice.dispatchHandleStreamBroken()\n");
    if (mDevice)
        mDevice->stcNotify (2);
    // Released here and not left to the destructor, because the tear-down check below reads the
    // result that unlock() stores in the holder.
    KeDispatchLock::unlock (&lock);
    QVKernelDevice::tearDownIfLastFromDeviceThread (lock, kernelDevice);
}
