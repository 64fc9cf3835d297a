/*
 * Takes and gives back a kernel device's dispatch lock through a holder. lock() fills the holder
 * and then acquires; unlock() releases and empties it, so a second unlock, such as the
 * destructor's, finds nothing to do.
 */
#include "KeDispatchLock.h"

#include "DispatchData.h"
#include "QVKernelDevice.h"

#include "zqcore/core.h"

void KeDispatchLock::lock (KeDispatchLock* holder, QVKernelDevice* kernelDevice, const char* caller)
{
    if (!holder)
        return;
    if (!kernelDevice)
    {
        DbgPrint ("ERROR %s - pKDEV is NULL\n", "KeDispatchLock::lock");
        return;
    }
    if (holder->mpKernelDevice)
    {
        DbgPrint ("ERROR %s - already locked by:%s, called by:%s\n", "KeDispatchLock::lock", holder->mpszCaller, caller);
        return;
    }
    KIRQL irql = KeGetCurrentIrql();
    if (irql > PASSIVE_LEVEL)
    {
        DbgPrint ("ASSERT %s - IRQ Level is:%d caller:%s\n", "KeDispatchLock::lock", int (irql), caller);
        return;
    }
    holder->mpKernelDevice = kernelDevice;
    holder->mpszCaller = caller;
    holder->mbReleasedLast = false;
    kernelDevice->mDispatch._acquire (caller);
}

void KeDispatchLock::unlock (KeDispatchLock* holder)
{
    if (!holder || !holder->mpKernelDevice)
        return;
    // A result of zero is kept in the holder, where releasedLast() can still read it after the
    // other fields are cleared.
    holder->mbReleasedLast = holder->mpKernelDevice->mDispatch._release (holder->mpszCaller) == 0;
    holder->mpKernelDevice = nullptr;
    holder->mpszCaller = nullptr;
}

void releaseDispatchLockEarly (DispatchData* data)
{
    if (!data)
        return;
    // The exchange hands the holder to one caller; later calls find null and leave the lock alone.
    auto* holder =
        static_cast<KeDispatchLock*> (atomicExchangePointer (reinterpret_cast<void* volatile*> (&data->mpDispatchLock), nullptr));
    if (holder)
        KeDispatchLock::unlock (holder);
}
