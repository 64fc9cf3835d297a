/*
 * Runs a system thread that reads one-byte codes from a fifo and passes them to the kernel device.
 * mState ties the sides together: create() waits for it to leave starting, queueCmd() refuses
 * codes unless it is running, and terminate() changes it and waits for none. loop() tests the
 * state before each read, so codes still queued when termination is requested are not run.
 */
#include "KernelThread.h"

#include "QVKernelDevice.h"

#include "zqcore/core.h"

void KernelThread::threadMain (PVOID context) { static_cast<KernelThread*> (context)->loop(); }

bool KernelThread::create (QVKernelDevice* kernelDevice)
{
    if (KeGetCurrentIrql() > PASSIVE_LEVEL)
        return false;
    __atomic_store_n (&mThreadHandle, HANDLE (nullptr), __ATOMIC_SEQ_CST);
    atomicSet (&mState, none);
    mKernelDevice = kernelDevice;
    mCommands.clear();
    KeInitializeEvent (&mEvent, NotificationEvent, FALSE);
    // Set before the thread exists: loop() stores running as soon as it starts, and a later store
    // of starting would overwrite that and keep the wait below going for ever.
    atomicSet (&mState, starting);
    HANDLE handle = nullptr;
    if (!NT_SUCCESS (PsCreateSystemThread (&handle, THREAD_ALL_ACCESS, nullptr, nullptr, nullptr, threadMain, this)))
    {
        atomicSet (&mState, none);
        return false;
    }
    // The thread may already be running: queueCmd reads the handle on other threads.
    __atomic_store_n (&mThreadHandle, handle, __ATOMIC_SEQ_CST);
    PVOID object = nullptr;
    if (NT_SUCCESS (ObReferenceObjectByHandle (handle, THREAD_ALL_ACCESS, *PsThreadType, KernelMode, &object, nullptr)))
        mThreadObject = object;
    while (atomicRead (&mState) == starting)
    {
        DbgPrint ("wait for thread main...\n");
        threadSleep (100);
    }
    DbgPrint ("thread entered state:%d\n", atomicRead (&mState));
    return true;
}

void KernelThread::loop()
{
    atomicSet (&mState, running);
    while (atomicRead (&mState) == running)
    {
        uint8_t code = 0;
        if (mCommands.read (&code, 1) == 1)
        {
            mKernelDevice->onThreadWork (code);
            // Counted after the work has returned, so idle() stays false while the last code is
            // still being handled.
            __atomic_add_fetch (&mRun, 1u, __ATOMIC_SEQ_CST);
            continue;
        }
        NTSTATUS s = KeWaitForSingleObject (&mEvent, Executive, UserMode, FALSE, nullptr);
        if (s != STATUS_SUCCESS)
        {
            DbgPrint ("KERNELTHREAD was alerted or something like that. terminating");
            atomicSet (&mState, terminateRequested);
            break;
        }
        // Cleared before the fifo is read again. A code written after the empty read has set the
        // event, and the next turn of the loop finds it; clearing after the read could lose that
        // wake.
        KeClearEvent (&mEvent);
    }
    // The exchange also makes queueCmd() see a null handle from here on.
    HANDLE h = __atomic_exchange_n (&mThreadHandle, HANDLE (nullptr), __ATOMIC_SEQ_CST);
    if (h)
        ZwClose (h);
    atomicSet (&mState, none);
    PsTerminateSystemThread (STATUS_SUCCESS);
}

bool KernelThread::queueCmd (uint8_t code, const char* from)
{
    DbgPrint ("KernelThread::queueCmd cmd:%d from:%s\n", int (code), from ? from : "");
    if (atomicRead (&mState) != running)
    {
        DbgPrint ("KernelThread::queueCmd(char iCode:%d) - atomicRead(&mState) != THREAD_STATE_RUNNING\n", int (code));
        return false;
    }
    if (!__atomic_load_n (&mThreadHandle, __ATOMIC_SEQ_CST))
    {
        DbgPrint ("KernelThread::queueCmd(char iCode:%d) - m_hThread is NULL\n", int (code));
        return false;
    }
    // Counted before the write: the thread may run the code at once.
    __atomic_add_fetch (&mQueued, 1u, __ATOMIC_SEQ_CST);
    if (mCommands.write (&code, 1) != 1)
    {
        __atomic_sub_fetch (&mQueued, 1u, __ATOMIC_SEQ_CST);
        return false;
    }
    KeSetEvent (&mEvent, IO_NO_INCREMENT, FALSE);
    return true;
}

void KernelThread::terminate()
{
    if (!mThreadObject)
        return;
    // The state changes before the event is set: a thread woken by the event must see the request,
    // or it would clear the event and wait again for ever.
    bool requested = atomicCompareAndSet (&mState, running, terminateRequested);
    KeSetEvent (&mEvent, IO_NO_INCREMENT, FALSE);
    if (requested)
    {
        DbgPrint ("Thread terminate requested\n");
        while (atomicRead (&mState) != none)
        {
            DbgPrint ("wait for thread termination...\n");
            threadSleep (100);
        }
        DbgPrint ("thread terminated\n");
    }
    // The state becomes none shortly before the thread ends, so the wait on the thread object
    // covers its last steps too.
    if (KeGetCurrentIrql() == PASSIVE_LEVEL)
        KeWaitForSingleObject (mThreadObject, Executive, KernelMode, FALSE, nullptr);
    ObDereferenceObject (mThreadObject);
    mThreadObject = nullptr;
}
