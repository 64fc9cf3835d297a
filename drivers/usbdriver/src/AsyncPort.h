// The asynchronous vendor port: one client exchanges blocks of up to 8192 bytes with the instrument's
// vendor data interface through two rings in memory it lends (AsyncPort_SM). The client hands blocks
// over and triggers only when its pending count was zero; the service steps move them through two
// transfer slots per direction and write each result back, setting the client's event.
#pragma once

#include "BulkRB.h"

#include "usbdriver/AsyncPortSM.h"
#include "usbdriver/UsbDeviceId.h"

#include "kernel/Wdm.h"

class QVConfigurationDescriptor;
class QVInterfaceDescriptor;
class UsbPipe;

class AsyncPort
{
public:
    static constexpr uint16_t kSlotBytes = 8192;
    static constexpr uint32_t kVendorInterface = 4;
    static constexpr int64_t kStopWaitMs = 1000;
    static constexpr int64_t kStopWaitSliceMs = 100;
    static constexpr NTSTATUS kStatusDeviceAlreadyAttached = NTSTATUS (0xC0000038);

    AsyncPort();
    ~AsyncPort();
    AsyncPort (const AsyncPort&) = delete;
    AsyncPort& operator= (const AsyncPort&) = delete;

    // Interface 4 and its pipes for a link device; none for the others.
    void assignEndpoints (const UsbDeviceId& identity, QVConfigurationDescriptor* configuration);
    void clearEndpoints();
    // Creates the slots that do not exist yet; false when one could not be made.
    bool allocateSlots (CCHAR irpStackSize, PDEVICE_OBJECT lowerDevice);

    // The request outcomes: open answers in the record's status.
    void ioctlOpen (AsyncPortConnectData& record, PFILE_OBJECT file, KPROCESSOR_MODE mode);
    NTSTATUS ioctlClose (PFILE_OBJECT file);
    NTSTATUS onTriggerOut (PFILE_OBJECT file);
    NTSTATUS onTriggerIn (PFILE_OBJECT file);
    void onDriverFileClosed (PFILE_OBJECT file);
    // Closes the port; reconfiguring marks it closed by a format change of the running stream.
    NTSTATUS stopRead (bool reconfiguring);
    void term();

    // The service steps; each call holds one count of the outstanding operations, which it drops.
    void dpcOut();
    void dpcIn();

    // State for tests and diagnostics.
    bool isOpen() const { return mpPluginFileObject != nullptr; }
    PFILE_OBJECT owner() const { return mpPluginFileObject; }
    int32_t ioCount() { return atomicRead (&mIOCount); }
    UsbPipe* inPipe() const { return mpInPipe; }
    UsbPipe* outPipe() const { return mpOutPipe; }
    BulkRB* outSlot (int i) const { return mpOutRB[i & 1]; }
    BulkRB* inSlot (int i) const { return mpInRB[i & 1]; }

private:
    enum Direction
    {
        kOut = 0,
        kIn = 1
    };

    bool lockSharedMemory (uint64_t userAddress, KPROCESSOR_MODE mode);
    void freeSharedMemory();
    void resetRings (AsyncPort_SM& memory);
    void ioInc();
    // Drops one count; the last sets the zero event (logged with the slot that dropped it, when given).
    void ioDec (const void* slot = nullptr);
    void setClientEvent();
    // Runs the service step of a direction, or folds the request into the run that is active.
    void run (Direction direction);
    // One pass over the ring; true to go on with another block.
    void passOut();
    void passIn();
    NTSTATUS trigger (PFILE_OBJECT file, Direction direction);

    static NTSTATUS outAsyncCompletionRoutine (PDEVICE_OBJECT device, PIRP irp, PVOID context);
    static NTSTATUS inAsyncCompletionRoutine (PDEVICE_OBJECT device, PIRP irp, PVOID context);
    static void dpcOutRoutine (PKDPC dpc, PVOID context, PVOID, PVOID);
    static void dpcInRoutine (PKDPC dpc, PVOID context, PVOID, PVOID);

    KDPC mcDpcIn;
    KDPC mcDpcOut;
    QVInterfaceDescriptor* mpInterface = nullptr;
    UsbPipe* mpInPipe = nullptr;
    UsbPipe* mpOutPipe = nullptr;
    PFILE_OBJECT mpPluginFileObject = nullptr;
    AsyncPort_SM* mpSharedMemory = nullptr;
    PMDL mpSharedMemoryMDL = nullptr;
    PKEVENT mpSyncEvent = nullptr;
    PDEVICE_OBJECT mpLowerDevice = nullptr;
    BulkRB* mpOutRB[2] = {};
    BulkRB* mpInRB[2] = {};
    KEVENT mcIOZeroEvent;
    volatile int32_t mIOCount = 0;
    KSPIN_LOCK mLock = 0;
    volatile int32_t mRun[2] = {}; // requests of a direction's service step: 0 idle, else one run active
};
