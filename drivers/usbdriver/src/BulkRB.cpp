#include "BulkRB.h"

#include "zqcore/core.h"

#include <cstring>

namespace
{
constexpr ULONG kTagBulkRB = 0x42526251; // "QbRB"
}

BulkRB::BulkRB (void* owner, uint16_t maximumLength, CCHAR irpStackSize)
    : mpOwner (owner), mBlockSize (uint32_t (maximumLength) + kUrbBytes), mMaximumLength (maximumLength)
{
    mpIrp = IoAllocateIrp (irpStackSize, FALSE);
    mpBlock = ExAllocatePoolWithTag (NonPagedPool, mBlockSize, kTagBulkRB);
    if (mpBlock)
    {
        std::memset (mpBlock, 0, mBlockSize);
        mpData = static_cast<uint8_t*> (mpBlock) + kUrbBytes;
    }
}

BulkRB::~BulkRB()
{
    if (mpIrp)
        IoFreeIrp (mpIrp);
    if (mpBlock)
        ExFreePoolWithTag (mpBlock, kTagBulkRB);
    mpIrp = nullptr;
    mpBlock = nullptr;
    mpData = nullptr;
}

bool BulkRB::use (int32_t index)
{
    if (atomicInc (&mUseCount) != 1)
    {
        atomicDec (&mUseCount);
        return false;
    }
    mIndex = index;
    return true;
}

void BulkRB::unuse()
{
    if (atomicRead (&mUseCount) < 1)
        return;
    if (atomicDec (&mUseCount) != 0)
        return;
    mIdleMark = 0;
    if (mDeleteWhenIdle)
        delete this;
}

int32_t BulkRB::release (bool deleteWhenIdle)
{
    mDeleteWhenIdle = deleteWhenIdle ? 1 : 0;
    if (const int32_t count = atomicRead (&mUseCount))
        return count;
    mIdleMark = 0;
    delete this;
    return 0;
}

PIRP BulkRB::prepare (uint32_t length, USBD_PIPE_HANDLE pipe, ULONG flags)
{
    if (!mpIrp || !mpBlock || !mpData)
        return nullptr;
    IoReuseIrp (mpIrp, STATUS_SUCCESS);
    mpIrp->Cancel = FALSE;
    mpIrp->IoStatus.Status = STATUS_SUCCESS;
    mpIrp->IoStatus.Information = 0;
    std::memset (mpBlock, 0, kUrbBytes);
    URB_BULK_OR_INTERRUPT_TRANSFER& t = urb()->UrbBulkOrInterruptTransfer;
    t.Hdr.Length = USHORT (kUrbBytes);
    t.Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
    t.PipeHandle = pipe;
    t.TransferFlags = flags;
    t.TransferBufferLength = length;
    t.TransferBuffer = mpData;
    t.TransferBufferMDL = nullptr;
    t.UrbLink = nullptr;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (mpIrp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    next->Parameters.Others.Argument1 = urb();
    return mpIrp;
}

PIRP BulkRB::prepareRead (uint32_t maximum, USBD_PIPE_HANDLE pipe)
{
    return prepare (maximum < mMaximumLength ? maximum : mMaximumLength, pipe, USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK);
}

PIRP BulkRB::prepareWrite (uint32_t length, USBD_PIPE_HANDLE pipe)
{
    // Callers keep the length within the slot; a longer one is cut rather than overrun the block.
    return prepare (length < mMaximumLength ? length : mMaximumLength, pipe, 0);
}

void BulkRB::cancel()
{
    if (atomicRead (&mUseCount) > 0 && mpIrp && mpBlock)
        if (!IoCancelIrp (mpIrp))
            threadSleep (10);
}

uint32_t BulkRB::transferred() const { return mpBlock ? uint32_t (urb()->UrbBulkOrInterruptTransfer.TransferBufferLength) : 0; }
