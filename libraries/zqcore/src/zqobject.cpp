#include "zqcore/zqobject.h"

#include <cstring>

namespace Core
{

void mutexInit (KMUTEX* m) { KeInitializeMutex (m, 0); }

void mutexTerm (KMUTEX*) {}

void mutexAcquire (KMUTEX* m)
{
    for (;;)
    {
        NTSTATUS s = KeWaitForSingleObject (m, Executive, KernelMode, FALSE, nullptr);
        if (s == STATUS_SUCCESS)
            return;
        DbgPrint ("ERROR %s unexpected status:%d\n", "Core::mutexAcquire", s);
    }
}

bool mutexTryAcquire (KMUTEX* m)
{
    LARGE_INTEGER zero {};
    return KeWaitForSingleObject (m, Executive, KernelMode, FALSE, &zero) == STATUS_SUCCESS;
}

LONG mutexRelease (KMUTEX* m) { return KeReleaseMutex (m, FALSE); }

int32_t waitStatusToCode (NTSTATUS status)
{
    switch (status)
    {
        case STATUS_SUCCESS: return kOk;
        case STATUS_USER_APC: return kErrUserApc;
        case STATUS_ALERTED: return kErrAlerted;
        case STATUS_TIMEOUT: return kErrTimeout;
        default: return kErrWaitFailed;
    }
}

int32_t semaphoreInit (KSEMAPHORE* sem, int32_t count)
{
    if (!sem || count < 0)
        return kErrArgument;
    KeInitializeSemaphore (sem, count, 0x7fffffff);
    return kOk;
}

void semaphoreTerm (KSEMAPHORE*) {}

void semaphoreClear (KSEMAPHORE* sem)
{
    if (sem)
        std::memset (static_cast<void*> (sem), 0, sizeof *sem);
}

int32_t eventInit (Event* event, bool manualReset, bool signalled)
{
    if (!event)
        return kErrArgument;
    event->mManualReset = manualReset ? 1 : 0;
    KeInitializeEvent (&event->mEvent, manualReset ? NotificationEvent : SynchronizationEvent, signalled);
    return kOk;
}

void eventTerm (Event*) {}

int32_t eventWait (Event* event, int32_t milliseconds)
{
    if (!event || milliseconds < -1)
        return kErrArgument;
    LARGE_INTEGER timeout;
    timeout.QuadPart = -int64_t (milliseconds) * 10'000;
    NTSTATUS s = KeWaitForSingleObject (&event->mEvent, Executive, KernelMode, FALSE, milliseconds == -1 ? nullptr : &timeout);
    switch (s)
    {
        case STATUS_SUCCESS: return kOk;
        case STATUS_ALERTED: return kErrAlerted;
        case STATUS_TIMEOUT: return kErrTimeout;
        default: return kErrWaitFailed;
    }
}

int32_t eventSet (Event* event)
{
    if (!event)
        return kErrArgument;
    KeSetEvent (&event->mEvent, 0, FALSE);
    return kOk;
}

int32_t eventReset (Event* event)
{
    if (!event)
        return kErrArgument;
    if (!event->mManualReset)
        return kErrState;
    KeClearEvent (&event->mEvent);
    return kOk;
}

// An alerted wait does not own the semaphore, so the lock waits again rather than let the caller in.
namespace
{
void acquireFully (KSEMAPHORE* sem)
{
    while (semaphoreAcquire (sem, -1) != kOk)
    {
    }
}
} // namespace

void ReadWriteLock::init()
{
    semaphoreInit (&mA, 1);
    semaphoreInit (&mB, 1);
    mReaders = 0;
}

void ReadWriteLock::term() {}

void ReadWriteLock::readLock()
{
    acquireFully (&mA);
    if (++mReaders == 1)
        acquireFully (&mB);
    semaphoreRelease (&mA, 0, false);
}

void ReadWriteLock::readUnlock()
{
    acquireFully (&mA);
    if (--mReaders == 0)
        semaphoreRelease (&mB, 0, false);
    semaphoreRelease (&mA, 0, false);
}

void ReadWriteLock::writeLock() { acquireFully (&mB); }

void ReadWriteLock::writeUnlock() { semaphoreRelease (&mB, 0, false); }

KIRQL getCurrentIrql() { return KeGetCurrentIrql(); }

} // namespace Core

int32_t semaphoreTryAcquire (KSEMAPHORE* sem)
{
    if (!sem)
        return Core::kErrArgument;
    LARGE_INTEGER zero {};
    return Core::waitStatusToCode (KeWaitForSingleObject (sem, Executive, KernelMode, TRUE, &zero));
}

int32_t semaphoreAcquire (KSEMAPHORE* sem, int32_t milliseconds)
{
    if (!sem)
        return Core::kErrArgument;
    if (milliseconds == 0)
        return semaphoreTryAcquire (sem);
    if (KeGetCurrentIrql() >= DISPATCH_LEVEL)
    {
        DbgPrint ("ALERT %s called in DPC\n", "semaphoreAcquire");
        int32_t r = semaphoreTryAcquire (sem);
        if (r != Core::kOk)
            DbgPrint ("ERROR %s called in DPC, try failed\n", "semaphoreAcquire");
        return r;
    }
    LARGE_INTEGER timeout;
    timeout.QuadPart = -int64_t (milliseconds) * 10'000;
    return Core::waitStatusToCode (KeWaitForSingleObject (sem, Executive, KernelMode, TRUE, milliseconds < 0 ? nullptr : &timeout));
}

int32_t semaphoreRelease (KSEMAPHORE* sem, KPRIORITY priorityIncrement, bool wait)
{
    if (!sem)
        return Core::kErrArgument;
    KeReleaseSemaphore (sem, priorityIncrement, 1, wait ? TRUE : FALSE);
    return Core::kOk;
}
