// The routing record every dispatch routine builds on its stack for one request.
#pragma once

#include "kernel/Wdm.h"

class QVKernelDevice;
class KeDispatchLock;
struct DispatchData;

using AfterUnlockRoutine = void (*) (DispatchData* data);

struct DispatchData
{
    PDEVICE_OBJECT mpDeviceObject = nullptr;
    PIRP mpIrp = nullptr;
    QVKernelDevice* mpKernelDevice = nullptr;
    void* mpAudioSubDevice = nullptr; // the child extension for type 0x8003
    void* mpMidiSubDevice = nullptr;  // the child extension for type 0x8004
    KeDispatchLock* volatile mpDispatchLock = nullptr;
    NTSTATUS mStatus = STATUS_SUCCESS;
    AfterUnlockRoutine mpfnAfterUnlock = nullptr;
};

// Gives a device-control request's lock up before the request ends.
void releaseDispatchLockEarly (DispatchData* data);
