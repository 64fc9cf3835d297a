#include "AsyncPort.h"

#include "usbdescriptors.h"

#include "zqcore/core.h"

#include <cstring>
#include <initializer_list>

namespace
{
int32_t loadState (const AsyncBlock& b) { return __atomic_load_n (&b.state, __ATOMIC_ACQUIRE); }
void storeState (AsyncBlock& b, int32_t v) { __atomic_store_n (&b.state, v, __ATOMIC_RELEASE); }
// The pending count before the decrement.
int32_t takePending (uint32_t* count) { return int32_t (__atomic_fetch_sub (count, 1u, __ATOMIC_SEQ_CST)); }
int32_t readLength (const AsyncBlock& b) { return int32_t (__atomic_load_n (&b.length, __ATOMIC_ACQUIRE)); }
bool lengthInRange (int32_t length) { return length >= 0 && length <= int32_t (AsyncBlock::kDataBytes); }
bool submitted (NTSTATUS s) { return s == STATUS_SUCCESS || s == STATUS_PENDING; }
} // namespace

AsyncPort::AsyncPort()
{
    KeInitializeDpc (&mcDpcIn, &AsyncPort::dpcInRoutine, this);
    KeInitializeDpc (&mcDpcOut, &AsyncPort::dpcOutRoutine, this);
    KeInitializeEvent (&mcIOZeroEvent, NotificationEvent, FALSE);
    KeInitializeSpinLock (&mLock);
}

AsyncPort::~AsyncPort() { term(); }

// Endpoints and slots --------------------------------------------------------------------------------

void AsyncPort::assignEndpoints (const UsbDeviceId& identity, QVConfigurationDescriptor* configuration)
{
    mpInterface = nullptr;
    mpInPipe = mpOutPipe = nullptr;
    if (!configuration || !identity.isTandemlinkDevice())
        return;
    mpInterface = configuration->findInterface (kVendorInterface);
    if (!mpInterface)
        return;
    mpInPipe = mpInterface->findBulkInPipe();
    if (!mpInPipe)
        mpInPipe = mpInterface->findInterruptInPipe();
    mpOutPipe = mpInterface->findBulkOutPipe (0);
}

void AsyncPort::clearEndpoints()
{
    DbgPrint ("AsyncPort::clearEndpoints\n");
    stopRead (false);
    mpInterface = nullptr;
    mpInPipe = mpOutPipe = nullptr;
}

bool AsyncPort::allocateSlots (CCHAR irpStackSize, PDEVICE_OBJECT lowerDevice)
{
    mpLowerDevice = lowerDevice;
    bool all = true;
    for (BulkRB** slot : { &mpOutRB[0], &mpOutRB[1], &mpInRB[0], &mpInRB[1] })
    {
        if (!*slot)
        {
            *slot = new BulkRB (this, kSlotBytes, irpStackSize);
            if (*slot && !(*slot)->isAllocated())
            {
                (*slot)->release (false);
                *slot = nullptr;
            }
        }
        all = all && *slot;
    }
    return all;
}

// Open and close ------------------------------------------------------------------------------------

void AsyncPort::ioctlOpen (AsyncPortConnectData& record, PFILE_OBJECT file, KPROCESSOR_MODE mode)
{
    DbgPrint ("AsyncPort::ioctlOpen:%p pData:%p length:%d\n", static_cast<void*> (file),
              reinterpret_cast<void*> (uintptr_t (record.address)), int (uint32_t (record.size)));
    if (mpPluginFileObject)
    {
        if (mpPluginFileObject == file)
        {
            DbgPrint ("AsyncPort::ioctlOpen already opened\n");
            record.status = STATUS_SUCCESS;
        }
        else
        {
            DbgPrint ("AsyncPort::ioctlOpen owned by another client\n");
            record.status = kStatusDeviceAlreadyAttached;
        }
        return;
    }
    if (!record.address)
    {
        DbgPrint ("AsyncPort::ioctlOpen cAsyncPortConnectData.cSharedMemoryPointer.ptr is NULL\n");
        record.status = STATUS_INVALID_PARAMETER;
        return;
    }
    if (record.size != AsyncPort_SM::kBytes)
    {
        DbgPrint ("AsyncPort::ioctlOpen cAsyncPortConnectData.cSharedMemorySize._qw(%d) != sizeof(AsyncPort_SM)(%d)\n", int (record.size),
                  int (AsyncPort_SM::kBytes));
        record.status = STATUS_INVALID_PARAMETER;
        return;
    }
    if (!mpOutPipe || !mpInPipe || !mpOutPipe->mPipeHandle || !mpInPipe->mPipeHandle)
    {
        DbgPrint ("AsyncPort::ioctlOpen pipes or handles not valid\n");
        freeSharedMemory();
        record.status = STATUS_INVALID_DEVICE_STATE;
        return;
    }
    if (!mpOutRB[0] || !mpOutRB[1] || !mpInRB[0] || !mpInRB[1])
    {
        DbgPrint ("AsyncPort::ioctlOpen no IRPs allocated\n");
        freeSharedMemory();
        record.status = STATUS_INVALID_DEVICE_STATE;
        return;
    }
    if (!lockSharedMemory (record.address, mode))
    {
        freeSharedMemory();
        record.status = STATUS_INVALID_PARAMETER;
        return;
    }
    KeClearEvent (&mcIOZeroEvent);
    // The open port's count; operations a timed-out close left behind keep theirs.
    atomicInc (&mIOCount);
    mpPluginFileObject = file;
    DbgPrint ("mpPluginFileObject is %p\n", static_cast<void*> (file));
    record.status = STATUS_SUCCESS;
}

bool AsyncPort::lockSharedMemory (uint64_t userAddress, KPROCESSOR_MODE mode)
{
    DbgPrint ("AsyncPort::lockSharedMemory\n");
    PMDL mdl = IoAllocateMdl (reinterpret_cast<PVOID> (uintptr_t (userAddress)), AsyncPort_SM::kBytes, FALSE, FALSE, nullptr);
    DbgPrint ("AsyncPort::lockSharedMemory mpSharedMemoryMDL:%p length:%d\n", static_cast<void*> (mdl), int (AsyncPort_SM::kBytes));
    if (!mdl)
        return false;
    try
    {
        MmProbeAndLockPages (mdl, mode, IoModifyAccess);
        DbgPrint ("AsyncPort::lockSharedMemory lock success\n");
    }
    catch (const kernel::NtException& e)
    {
        DbgPrint ("AsyncPort::lockSharedMemory lock exception %08X\n", unsigned (e.status));
        IoFreeMdl (mdl);
        return false;
    }
    auto* memory = static_cast<AsyncPort_SM*> (MmGetSystemAddressForMdlSafe (mdl, HighPagePriority));
    DbgPrint ("AsyncPort::lockSharedMemory mpSharedMemory :%p\n", static_cast<void*> (memory));
    if (!memory)
    {
        MmUnlockPages (mdl);
        IoFreeMdl (mdl);
        return false;
    }
    resetRings (*memory);
    __atomic_store_n (&memory->mNotify, 0, __ATOMIC_SEQ_CST);
    mpSharedMemoryMDL = mdl;
    KIRQL irql;
    KeAcquireSpinLock (&mLock, &irql);
    mpSharedMemory = memory;
    KeReleaseSpinLock (&mLock, irql);

    const uint64_t handle = memory->completionEvent;
    DbgPrint ("AsyncPort::lockSharedMemory CONVERT SYNC HANDLE : %p\n", reinterpret_cast<void*> (uintptr_t (handle)));
    if (handle)
    {
        PVOID event = nullptr;
        if (!NT_SUCCESS (ObReferenceObjectByHandle (reinterpret_cast<HANDLE> (uintptr_t (handle)), EVENT_MODIFY_STATE, *ExEventObjectType,
                                                    mode, &event, nullptr)))
            event = nullptr;
        DbgPrint ("AsyncPort::lockSharedMemory KeRetainObjectByHandle returned eventptr:%p\n", event);
        mpSyncEvent = static_cast<PKEVENT> (event);
    }
    return mpSharedMemory && mpSharedMemoryMDL && mpSyncEvent;
}

void AsyncPort::resetRings (AsyncPort_SM& memory)
{
    for (uint32_t i = 0; i < AsyncPort_SM::kBlocks; ++i)
        for (AsyncBlock* b : { &memory.out[i], &memory.in[i] })
        {
            b->length = 0;
            b->state = kAsyncBlockFree;
            b->cookie = 0;
            b->destination = 0;
        }
    memory.outTail = {};
    memory.inTail = {};
}

void AsyncPort::freeSharedMemory()
{
    DbgPrint ("AsyncPort::freeSharedMemory\n");
    KIRQL irql;
    KeAcquireSpinLock (&mLock, &irql);
    AsyncPort_SM* memory = mpSharedMemory;
    PKEVENT event = mpSyncEvent;
    if (event && memory)
    {
        DbgPrint ("AsyncPort::freeSharedMemory TRIGGER SYNC\n");
        int32_t open = 0;
        __atomic_compare_exchange_n (&memory->mNotify, &open, 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
        KeSetEvent (event, 0, FALSE);
    }
    // Service steps and completions look at the memory only under the lock: from here on they find none.
    mpSharedMemory = nullptr;
    mpSyncEvent = nullptr;
    KeReleaseSpinLock (&mLock, irql);
    if (event)
    {
        DbgPrint ("AsyncPort::freeSharedMemory RELEASE EVENT POINTER\n");
        ObDereferenceObject (event);
    }
    if (PMDL mdl = mpSharedMemoryMDL)
    {
        DbgPrint ("AsyncPort::freeSharedMemory UNLOCK MDL\n");
        mpSharedMemoryMDL = nullptr;
        MmUnlockPages (mdl);
        IoFreeMdl (mdl);
    }
}

NTSTATUS AsyncPort::ioctlClose (PFILE_OBJECT file)
{
    DbgPrint ("AsyncPort::ioctlClose:%p\n", static_cast<void*> (file));
    if (!mpPluginFileObject || file != mpPluginFileObject)
        return STATUS_INVALID_PARAMETER;
    onDriverFileClosed (file);
    return STATUS_SUCCESS;
}

void AsyncPort::onDriverFileClosed (PFILE_OBJECT file)
{
    DbgPrint ("AsyncPort::onDriverFileClosed :%p\n", static_cast<void*> (file));
    if (file && file == mpPluginFileObject)
    {
        DbgPrint ("AsyncPort file closed\n");
        stopRead (false);
    }
}

NTSTATUS AsyncPort::stopRead (bool reconfiguring)
{
    DbgPrint ("AsyncPort::stopRead\n");
    if (!mpPluginFileObject)
        return STATUS_SUCCESS;
    {
        KIRQL irql;
        KeAcquireSpinLock (&mLock, &irql);
        if (AsyncPort_SM* memory = mpSharedMemory)
        {
            int32_t open = 0;
            __atomic_compare_exchange_n (&memory->mNotify, &open, reconfiguring ? 2 : 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
        }
        KeReleaseSpinLock (&mLock, irql);
    }
    const KIRQL level = KeGetCurrentIrql();
    if (level > PASSIVE_LEVEL)
    {
        DbgPrint ("ERROR: AsyncPort::stopRead() - invalid IRQ Level %d\n", int (level));
        return STATUS_DEVICE_CONFIGURATION_ERROR;
    }
    auto cancelSlots = [this]
    {
        for (BulkRB* slot : { mpInRB[0], mpInRB[1], mpOutRB[0], mpOutRB[1] })
            if (slot)
                slot->cancel();
    };
    cancelSlots();
    ioDec();
    DbgPrint ("AsyncPort::stopRead wait for mcIOZeroEvent\n");
    // In slices, cancelling again: a step that was submitting as the flag was set may have sent one
    // more transfer after the first cancel.
    NTSTATUS wait = STATUS_TIMEOUT;
    for (int64_t waited = 0; waited < kStopWaitMs && wait == STATUS_TIMEOUT; waited += kStopWaitSliceMs)
    {
        if (waited)
            cancelSlots();
        LARGE_INTEGER timeout;
        timeout.QuadPart = -kStopWaitSliceMs * 10000;
        wait = KeWaitForSingleObject (&mcIOZeroEvent, Executive, KernelMode, FALSE, &timeout);
    }
    DbgPrint ("AsyncPort::stopRead...wait status is :%d\n", int (wait));
    freeSharedMemory();
    mpPluginFileObject = nullptr;
    return STATUS_SUCCESS;
}

void AsyncPort::term()
{
    DbgPrint ("AsyncPort::term\n");
    stopRead (false);
    // A service step queued before the close may still be on its way out.
    if (KeGetCurrentIrql() == PASSIVE_LEVEL)
        KeFlushQueuedDpcs();
    for (BulkRB** slot : { &mpOutRB[0], &mpOutRB[1], &mpInRB[0], &mpInRB[1] })
        if (BulkRB* s = *slot)
        {
            *slot = nullptr;
            s->release (true);
        }
}

// Triggers and service steps ---------------------------------------------------------------------------

void AsyncPort::ioInc() { atomicInc (&mIOCount); }

void AsyncPort::ioDec (const void* slot)
{
    if (atomicDec (&mIOCount) != 0)
        return;
    if (slot)
        DbgPrint ("AsyncPort(%p) ASYNC_IO_DEC reached 0\n", slot);
    else
        DbgPrint ("ASYNC_IO_DEC reached 0\n");
    KeSetEvent (&mcIOZeroEvent, 0, FALSE);
}

NTSTATUS AsyncPort::trigger (PFILE_OBJECT file, Direction direction)
{
    ioInc();
    if (!mpPluginFileObject || file != mpPluginFileObject || !mpSharedMemory || !mpLowerDevice)
    {
        ioDec();
        return STATUS_INVALID_DEVICE_STATE;
    }
    uint32_t* pending = direction == kOut ? &mpSharedMemory->outTail.inFlight : &mpSharedMemory->inTail.inFlight;
    if (__atomic_load_n (pending, __ATOMIC_SEQ_CST) != 0)
    {
        ioInc();
        if (!KeInsertQueueDpc (direction == kOut ? &mcDpcOut : &mcDpcIn, nullptr, nullptr))
        {
            DbgPrint (direction == kOut ? "AsyncPort::onTriggerOut - KeInsertQueueDpc failed ( already running )\n"
                                        : "AsyncPort::onTriggerIn - KeInsertQueueDpc failed ( already running )\n");
            ioDec();
        }
    }
    ioDec();
    return STATUS_SUCCESS;
}

NTSTATUS AsyncPort::onTriggerOut (PFILE_OBJECT file) { return trigger (file, kOut); }
NTSTATUS AsyncPort::onTriggerIn (PFILE_OBJECT file) { return trigger (file, kIn); }

void AsyncPort::dpcOutRoutine (PKDPC, PVOID context, PVOID, PVOID) { static_cast<AsyncPort*> (context)->dpcOut(); }
void AsyncPort::dpcInRoutine (PKDPC, PVOID context, PVOID, PVOID) { static_cast<AsyncPort*> (context)->dpcIn(); }

void AsyncPort::dpcOut() { run (kOut); }
void AsyncPort::dpcIn() { run (kIn); }

void AsyncPort::run (Direction direction)
{
    // A request while a run of the same direction is active (also from inside its own submission) is
    // folded into it: the active run makes one more pass.
    volatile int32_t* requests = &mRun[direction];
    if (atomicInc (requests) != 1)
    {
        ioDec();
        return;
    }
    for (;;)
    {
        if (direction == kOut)
            passOut();
        else
            passIn();
        if (atomicCompareAndSet (requests, 1, 0))
            break;
        atomicSet (requests, 1);
    }
    ioDec();
}

void AsyncPort::setClientEvent()
{
    if (mpSyncEvent)
        KeSetEvent (mpSyncEvent, 0, FALSE);
}

void AsyncPort::passOut()
{
    KIRQL irql;
    KeAcquireSpinLock (&mLock, &irql);
    {
        AsyncPort_SM* memory = mpSharedMemory;
        if (!memory || !mpOutPipe || !mpOutPipe->mPipeHandle || memory->isNotify())
        {
            DbgPrint ("AsyncPort::dpcOut mpSharedMemory:%p mpOutPipe:%p mpOutPipe->m_hHandle:%p mpSharedMemory->isNotify:%d\n",
                      static_cast<void*> (memory), static_cast<void*> (mpOutPipe), mpOutPipe ? mpOutPipe->mPipeHandle : nullptr,
                      memory ? int (memory->mNotify) : 0);
            KeReleaseSpinLock (&mLock, irql);
            return;
        }
    }
    for (;;)
    {
        AsyncPort_SM* memory = mpSharedMemory;
        if (!memory || memory->isNotify())
            break;
        AsyncOutTail& tail = memory->outTail;
        const uint32_t index = tail.nextProcess % AsyncPort_SM::kBlocks;
        AsyncBlock& block = memory->out[index];
        if (loadState (block) != kAsyncBlockReady)
            break;
        const int32_t length = readLength (block);
        PIRP irp = nullptr;
        if (lengthInRange (length))
        {
            BulkRB* slot = mpOutRB[0] && mpOutRB[0]->use (int32_t (index))   ? mpOutRB[0]
                           : mpOutRB[1] && mpOutRB[1]->use (int32_t (index)) ? mpOutRB[1]
                                                                             : nullptr;
            if (!slot)
                break;
            irp = slot->prepareWrite (uint32_t (length), mpOutPipe->mPipeHandle);
            if (!irp)
            {
                slot->unuse();
                DbgPrint ("AsyncPort::dpcOut pRB->prepareWrite return NULL\n");
                break;
            }
            std::memcpy (slot->data(), block.data, size_t (length));
            ioInc();
            IoSetCompletionRoutine (irp, &AsyncPort::outAsyncCompletionRoutine, slot, TRUE, TRUE, TRUE);
            storeState (block, kAsyncBlockTransmitting);
        }
        else
        {
            // Not sent: fails at once.
            storeState (block, kAsyncBlockFailed);
            setClientEvent();
        }
        tail.nextProcess = AsyncPort_SM::advanceIndex (index);
        const int32_t before = takePending (&tail.inFlight);
        if (irp)
        {
            // The lower device may complete the transfer, and so run its completion, before it returns.
            KeReleaseSpinLock (&mLock, irql);
            const NTSTATUS s = IoCallDriver (mpLowerDevice, irp);
            KeAcquireSpinLock (&mLock, &irql);
            if (!submitted (s))
            {
                DbgPrint ("AsyncPort::dpcOut IoCallDriver returned:%08X\n", unsigned (s));
                if (mpSharedMemory && loadState (mpSharedMemory->out[index]) == kAsyncBlockTransmitting)
                {
                    DbgPrint ("AsyncPort::dpcOut pBlock->mStatus == ASYNC_STATUS_TRANSMITTING after error\n");
                    storeState (mpSharedMemory->out[index], kAsyncBlockFailed);
                }
                break;
            }
        }
        if (before <= 1)
            break;
    }
    KeReleaseSpinLock (&mLock, irql);
}

void AsyncPort::passIn()
{
    KIRQL irql;
    KeAcquireSpinLock (&mLock, &irql);
    if (!mpSharedMemory || !mpInPipe || !mpInPipe->mPipeHandle || mpSharedMemory->isNotify())
    {
        KeReleaseSpinLock (&mLock, irql);
        return;
    }
    for (;;)
    {
        AsyncPort_SM* memory = mpSharedMemory;
        if (!memory || memory->isNotify())
            break;
        AsyncInTail& tail = memory->inTail;
        const uint32_t index = tail.nextProcess % AsyncPort_SM::kBlocks;
        AsyncBlock& block = memory->in[index];
        if (loadState (block) != kAsyncBlockReady)
            break;
        // The client's room, read once; outside 0..8192 the block fails without a transfer.
        const int32_t length = readLength (block);
        PIRP irp = nullptr;
        if (lengthInRange (length))
        {
            BulkRB* slot = mpInRB[0] && mpInRB[0]->use (int32_t (index))   ? mpInRB[0]
                           : mpInRB[1] && mpInRB[1]->use (int32_t (index)) ? mpInRB[1]
                                                                           : nullptr;
            if (!slot)
                break;
            irp = slot->prepareRead (uint32_t (length), mpInPipe->mPipeHandle);
            if (!irp)
            {
                slot->unuse();
                DbgPrint ("AsyncPort::dpcIn pRB->prepareRead return NULL\n");
                break;
            }
            ioInc();
            IoSetCompletionRoutine (irp, &AsyncPort::inAsyncCompletionRoutine, slot, TRUE, TRUE, TRUE);
            storeState (block, kAsyncBlockTransmitting);
        }
        else
        {
            storeState (block, kAsyncBlockFailed);
            setClientEvent();
        }
        tail.nextProcess = AsyncPort_SM::advanceIndex (index);
        const int32_t before = takePending (&tail.inFlight);
        if (irp)
        {
            KeReleaseSpinLock (&mLock, irql);
            const NTSTATUS s = IoCallDriver (mpLowerDevice, irp);
            KeAcquireSpinLock (&mLock, &irql);
            if (!submitted (s))
            {
                DbgPrint ("AsyncPort::dpcIn IoCallDriver returned:%08X\n", unsigned (s));
                if (mpSharedMemory && loadState (mpSharedMemory->in[index]) == kAsyncBlockTransmitting)
                    storeState (mpSharedMemory->in[index], kAsyncBlockFailed);
                break;
            }
        }
        if (before <= 1)
            break;
    }
    KeReleaseSpinLock (&mLock, irql);
}

// Completions -------------------------------------------------------------------------------------------

NTSTATUS AsyncPort::outAsyncCompletionRoutine (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* slot = static_cast<BulkRB*> (context);
    auto* port = static_cast<AsyncPort*> (slot->owner());
    const bool cancelled = irp->Cancel != FALSE;
    int32_t code = kAsyncBlockDone;
    if (cancelled)
    {
        DbgPrint ("AsyncPort::outAsyncCompletionRoutine irp(%p) canceled\n", static_cast<void*> (irp));
        code = kAsyncBlockCancelled;
    }
    if (!NT_SUCCESS (irp->IoStatus.Status))
        code = kAsyncBlockFailed;

    const int32_t index = slot->index();
    KIRQL irql;
    KeAcquireSpinLock (&port->mLock, &irql);
    if (AsyncPort_SM* memory = port->mpSharedMemory; memory && index >= 0 && index < int32_t (AsyncPort_SM::kBlocks))
    {
        if (code != kAsyncBlockDone)
            DbgPrint ("AsyncPort::outAsyncCompletionRoutine notify %d completed with code %d. Length:%d\n", int (index), int (code),
                      int (slot->transferred()));
        storeState (memory->out[index], code);
        port->setClientEvent();
    }
    KeReleaseSpinLock (&port->mLock, irql);

    // The slot is free before the next blocks are taken, so a full ring drains on completions alone.
    slot->unuse();
    if (!cancelled)
    {
        port->ioInc();
        port->dpcOut();
    }
    port->ioDec();
    return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS AsyncPort::inAsyncCompletionRoutine (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* slot = static_cast<BulkRB*> (context);
    auto* port = static_cast<AsyncPort*> (slot->owner());
    const bool cancelled = irp->Cancel != FALSE;
    int32_t code = kAsyncBlockDone;
    if (!NT_SUCCESS (irp->IoStatus.Status))
    {
        DbgPrint ("AsyncPort(%p)::...inAsyncCompletionRoutine error status:%08X\n", static_cast<void*> (slot),
                  unsigned (irp->IoStatus.Status));
        code = kAsyncBlockFailed;
    }
    if (cancelled)
        code = kAsyncBlockCancelled;

    const int32_t index = slot->index();
    KIRQL irql;
    KeAcquireSpinLock (&port->mLock, &irql);
    if (AsyncPort_SM* memory = port->mpSharedMemory; memory && index >= 0 && index < int32_t (AsyncPort_SM::kBlocks))
    {
        AsyncBlock& block = memory->in[index];
        // The client's room may have changed since the transfer was sent: bounded again.
        const int32_t room = readLength (block);
        uint32_t received = slot->transferred();
        if (received > slot->maximumLength())
            received = slot->maximumLength();
        if (!lengthInRange (room))
            received = 0;
        else if (received > uint32_t (room))
            received = uint32_t (room);
        __atomic_store_n (&block.length, received, __ATOMIC_RELEASE);
        std::memcpy (block.data, slot->data(), received);
        if (code != kAsyncBlockDone)
            DbgPrint ("AsyncPort(%p)::inAsyncCompletionRoutine notify %d completed with code %d readLength:%d\n", static_cast<void*> (slot),
                      int (index), int (code), int (received));
        storeState (block, code);
        port->setClientEvent();
    }
    KeReleaseSpinLock (&port->mLock, irql);

    slot->unuse();
    if (!cancelled)
    {
        port->ioInc();
        port->dpcIn();
    }
    port->ioDec (slot);
    return STATUS_MORE_PROCESSING_REQUIRED;
}
