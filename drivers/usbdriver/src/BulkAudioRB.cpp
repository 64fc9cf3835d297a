#include "BulkAudioRB.h"

#include "usbdescriptors.h"

#include "zqcore/core.h"

#include <cstring>

namespace
{
void putU32 (uint8_t* at, uint32_t v) { std::memcpy (at, &v, 4); }
// A marker of a request in flight: the device may be filling its unit meanwhile. It writes a unit's
// markers last, so a changed marker also shows the unit's audio before it.
uint32_t getMarker (const uint8_t* at) { return __atomic_load_n (reinterpret_cast<const uint32_t*> (at), __ATOMIC_ACQUIRE); }
} // namespace

bool BulkAudioRB::bind (CCHAR irpStackSize, UsbPipe* pipe)
{
    if (!pipe || mpIrp)
        return false;
    mpPipe = pipe;
    mpIrp = IoAllocateIrp (irpStackSize, FALSE);
    mpBlock = nullptr;
    mpData = nullptr;
    return mpPipe && mpIrp;
}

void BulkAudioRB::fillUrb (ULONG flags, ULONG length)
{
    IoReuseIrp (mpIrp, STATUS_SUCCESS);
    mpIrp->Cancel = FALSE;
    mpIrp->IoStatus.Information = 0;
    std::memset (mpBlock, 0, kUrbBytes);
    URB_BULK_OR_INTERRUPT_TRANSFER& t = urb()->UrbBulkOrInterruptTransfer;
    t.Hdr.Length = USHORT (kUrbBytes);
    t.Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
    t.PipeHandle = mpPipe ? mpPipe->mPipeHandle : nullptr;
    t.TransferFlags = flags;
    t.TransferBufferLength = length;
    t.TransferBuffer = length ? mpData : nullptr;
    t.TransferBufferMDL = nullptr;
    t.UrbLink = nullptr;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (mpIrp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    next->Parameters.Others.Argument1 = urb();
}

void BulkAudioRB::arm (bool output)
{
    if (useCount() != 0)
    {
        mpData = nullptr;
        return;
    }
    mSequence = 0;
    if (output)
        mOutputSequence = 0;
    if (!mpBlock)
        mpBlock = mMemory.allocate (kBlockBytes);
    mpData = nullptr;
    if (!mpBlock || !mpIrp)
        return;
    std::memset (mpBlock, 0, kBlockBytes);
    mpData = static_cast<uint8_t*> (mpBlock) + kUrbBytes;
    fillUrb (0, 0);
}

bool BulkAudioRB::claim (uint32_t sequence, bool output)
{
    if (__atomic_fetch_add (&mUseCount, 1, __ATOMIC_SEQ_CST) != 0 || !mpData || !mpIrp || mSequence != 0 ||
        (output && mOutputSequence != 0))
    {
        __atomic_fetch_sub (&mUseCount, 1, __ATOMIC_SEQ_CST);
        return false;
    }
    mCompleted = 0;
    mSequenceCopy = sequence;
    mProcessedUnits = 0;
    return true;
}

bool BulkAudioRB::prepareIn (uint32_t sequence)
{
    if (!claim (sequence, false))
        return false;
    fillUrb (USBD_TRANSFER_DIRECTION_IN, kDataBytes);
    writeInputMarkers (mpData);
    mSequence = sequence;
    return true;
}

bool BulkAudioRB::prepareOut (uint32_t sequence, ByteFifo& fifo, uint8_t& lastByte)
{
    if (!claim (sequence, true))
        return false;
    mOutputFillPosition = 0;
    fillUrb (0, kDataBytes);
    writeOutputUnitBytes (mpData, fifo, lastByte);
    mSequence = sequence;
    mOutputSequence = sequence;
    return true;
}

void BulkAudioRB::unuse()
{
    int32_t now = __atomic_load_n (&mUseCount, __ATOMIC_SEQ_CST);
    while (now > 0 && !__atomic_compare_exchange_n (&mUseCount, &now, now - 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
    }
}

void BulkAudioRB::cancel()
{
    if (useCount() > 0 && mpIrp)
        if (!IoCancelIrp (mpIrp))
            threadSleep (10);
}

void BulkAudioRB::free()
{
    cancel();
    if (mpIrp)
        IoFreeIrp (mpIrp);
    mpIrp = nullptr;
    mpPipe = nullptr;
    mpBlock = nullptr;
    mpData = nullptr;
    mMemory.free();
}

uint32_t BulkAudioRB::transferred() const { return mpBlock ? uint32_t (urb()->UrbBulkOrInterruptTransfer.TransferBufferLength) : 0; }

void BulkAudioRB::writeInputMarkers (uint8_t* data)
{
    for (uint32_t u = 0; u < kUnits; ++u)
    {
        putU32 (data + u * kUnitBytes + kMarkerA, kMarkerAValue);
        putU32 (data + u * kUnitBytes + kMarkerB, kMarkerBValue);
    }
}

void BulkAudioRB::writeOutputUnitBytes (uint8_t* data, ByteFifo& fifo, uint8_t& lastByte)
{
    for (uint32_t u = 0; u < kUnits; ++u)
    {
        uint8_t byte;
        if (fifo.read (&byte, 1) == 1)
            lastByte = uint8_t (byte | kControlBits);
        data[u * kUnitBytes + kMidiByte] = kNoMidi;
        data[u * kUnitBytes + kControlByte] = uint8_t (lastByte | kControlBits);
    }
}

uint32_t BulkAudioRB::receivedUnits (const uint8_t* data, uint32_t processed)
{
    if (!data)
        return 0;
    for (uint32_t u = kUnits; u > processed; --u)
    {
        const uint8_t* unit = data + (u - 1) * kUnitBytes;
        if (getMarker (unit + kMarkerA) != kMarkerAValue || getMarker (unit + kMarkerB) != kMarkerBValue)
            return u;
    }
    return processed;
}

uint32_t BulkAudioRB::takeUnits (uint32_t available, uint32_t limit, uint32_t& first)
{
    if (available > kUnits)
        available = kUnits;
    uint32_t at = __atomic_load_n (&mProcessedUnits, __ATOMIC_SEQ_CST);
    for (;;)
    {
        if (at >= available)
        {
            first = at;
            return 0;
        }
        const uint32_t n = available - at < limit ? available - at : limit;
        if (__atomic_compare_exchange_n (&mProcessedUnits, &at, at + n, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
        {
            first = at;
            return n;
        }
    }
}

uint8_t dmaInputModeByte (uint8_t read, uint32_t inputChannels, bool blockFormatDevice, uint32_t& mode)
{
    uint8_t byte = read;
    if (inputChannels > 16)
    {
        byte = uint8_t (byte & ~0x20);
        mode = 32;
    }
    else
    {
        byte = uint8_t (byte | 0x20);
        mode = 16;
    }
    if (blockFormatDevice)
        byte = uint8_t (byte | 0x20);
    return uint8_t (byte | 0x10);
}
