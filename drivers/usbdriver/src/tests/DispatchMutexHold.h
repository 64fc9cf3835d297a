// Holds a kernel device's dispatch mutex as a request would, but without an outstanding count of its
// own: of the requests that wait for it, the order of their releases alone decides which one is the
// last, so a test can make a chosen request release the last count.
#pragma once

#include "QVKernelDevice.h"

class DispatchMutexHold
{
public:
    DispatchMutexHold (QVKernelDevice* kernelDevice, const char* who) : mpKernelDevice (kernelDevice)
    {
        KeWaitForSingleObject (&mpKernelDevice->mDispatch.mMutex, Executive, KernelMode, FALSE, nullptr);
        __atomic_store_n (&mpKernelDevice->mDispatch.mpszLockedBy, who, __ATOMIC_SEQ_CST);
    }
    ~DispatchMutexHold() { release(); }
    DispatchMutexHold (const DispatchMutexHold&) = delete;
    DispatchMutexHold& operator= (const DispatchMutexHold&) = delete;

    void release()
    {
        if (!mpKernelDevice)
            return;
        __atomic_store_n (&mpKernelDevice->mDispatch.mpszLockedBy, static_cast<const char*> (nullptr), __ATOMIC_SEQ_CST);
        KeReleaseMutex (&mpKernelDevice->mDispatch.mMutex, FALSE);
        mpKernelDevice = nullptr;
    }

private:
    QVKernelDevice* mpKernelDevice;
};
