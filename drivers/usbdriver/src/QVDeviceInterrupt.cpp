// Audio over interrupt endpoints: the start, the requests of both directions and their completions,
// the second-generation unit format of the input decode and the output fill.
#include "InterruptAudio.h"
#include "QVDevice.h"
#include "QVKernelDevice.h"
#include "QvDriverSM.h"
#include "StreamingFiles.h"
#include "usbdescriptors.h"

#include <cstring>

namespace
{
bool streamOpen (const QVDevice& d) { return d.mStreamingStarted && !d.mStreamingSuspended && !d.hasHardwareFailure(); }
} // namespace

void QVDevice::interruptAudioRun()
{
    DbgPrint ("QVDevice::interruptAudioRun\n");
    if (!mInterruptAudioInPipe && !mInterruptAudioOutPipe)
    {
        DbgPrint ("QVDevice::interruptAudioRun() - NO PIPES\n");
        return;
    }
    const StreamFormat& f = streamFormat();
    const int32_t ms = int32_t (mStreamingParams.mUSBHeartBeatTimeMS);
    mInterruptIn.setPipe (mInterruptAudioInPipe);
    mInterruptOut.setPipe (mInterruptAudioOutPipe);
    mInterruptIn.prepare (int32_t (f.rate), int32_t (f.inChannels), ms, 0);
    mInterruptOut.prepare (int32_t (f.rate), int32_t (f.outChannels), ms, 0);
    if (mpKernelDevice)
    {
        if (mInterruptAudioInPipe)
            DbgPrint ("QVDevice::interruptAudioRun USB::resetPipe (in) returned %08X\n",
                      unsigned (USB::resetPipe (mInterruptAudioInPipe, mpKernelDevice->lowerDriver())));
        if (mInterruptAudioOutPipe)
            DbgPrint ("QVDevice::interruptAudioRun USB::resetPipe (out) returned %08X\n",
                      unsigned (USB::resetPipe (mInterruptAudioOutPipe, mpKernelDevice->lowerDriver())));
    }
    mInterruptOutCounter = 0;
    mInterruptBadUnits = 0;
    __atomic_store_n (&mStreamingDoneReported, 0, __ATOMIC_SEQ_CST);
    setStreamingStarted (true, "QVDevice::interruptAudioRun");
    if (mInterruptAudioInPipe)
        for (int i = 0; i < 4; ++i)
            interruptAudioIn();
    if (mInterruptAudioOutPipe)
        for (uint32_t i = 0; i < mStreamingParams.mStreamingOMax; ++i)
            interruptAudioOut();
}

void QVDevice::interruptAudioIn()
{
    if (!streamOpen (*this) || !mpKernelDevice)
        return;
    AudioInterruptRB* b = mInterruptIn.next (int32_t (mStreamingParams.mUSBHeartBeatTimeMS));
    if (!b)
    {
        DbgPrint ("QVDevice::interruptAudioIn() no free-irp found\n");
        return;
    }
    IoSetCompletionRoutine (b->irp(), &QVDevice::interruptAudioInCompletion, b, TRUE, TRUE, TRUE);
    __atomic_add_fetch (&mStreamingParams.mPendingIn, 1u, __ATOMIC_SEQ_CST);
    const NTSTATUS s = IoCallDriver (mpKernelDevice->lowerDriver(), b->irp());
    if (s != STATUS_SUCCESS && s != STATUS_PENDING)
        DbgPrint ("QVDevice::interruptAudioIn IoCallDriver returned %08X\n", unsigned (s));
}

bool QVDevice::interruptAudioOut()
{
    if (!streamOpen (*this) || !mpKernelDevice)
        return false;
    if (__atomic_load_n (&mStreamingParams.mPendingOut, __ATOMIC_SEQ_CST) > mStreamingParams.mStreamingOMax)
    {
        DbgPrint ("QVDevice::interruptAudioOut() - max out packets reached\n");
        return false;
    }
    AudioInterruptRB* b = mInterruptOut.next (int32_t (mStreamingParams.mUSBHeartBeatTimeMS));
    if (!b)
    {
        DbgPrint ("QVDevice::interruptAudioOut() no free-irp found\n");
        return false;
    }
    {
        StreamingFilesLocker locker (this);
        if (identity().isTandemlink2Device())
            interruptOutProcess_Zandorix (*locker.files(), b);
        else
            std::memset (b->data(), 0,
                         size_t (b->requestBytes()) < AudioInterruptRB::kDataBytes ? size_t (b->requestBytes())
                                                                                   : AudioInterruptRB::kDataBytes);
    }
    IoSetCompletionRoutine (b->irp(), &QVDevice::interruptAudioOutCompletion, b, TRUE, TRUE, TRUE);
    __atomic_add_fetch (&mStreamingParams.mPendingOut, 1u, __ATOMIC_SEQ_CST);
    const NTSTATUS s = IoCallDriver (mpKernelDevice->lowerDriver(), b->irp());
    if (s != STATUS_SUCCESS && s != STATUS_PENDING)
    {
        DbgPrint ("QVDevice::interruptAudioOut IoCallDriver returned %08X\n", unsigned (s));
        return false;
    }
    return true;
}

void QVDevice::interruptOutProcess_Zandorix (StreamingFiles& files, AudioInterruptRB* block)
{
    const uint32_t unitBytes = uint32_t (block->expectedEndpointBytes());
    const uint32_t units = InterruptUnits::outputUnits (block->requestBytes(), block->expectedEndpointBytes());
    uint8_t* data = block->data();
    // The request carries the units filled, no more.
    block->urb()->UrbBulkOrInterruptTransfer.TransferBufferLength = ULONG (units * unitBytes);
    for (uint32_t u = 0; u < units; ++u)
    {
        uint8_t* unit = data + size_t (u) * unitBytes;
        mInterruptOutCounter = InterruptUnits::writeOutputHeaders (unit, 1, unitBytes, mInterruptOutCounter);
        const uint32_t frames = InterruptUnits::kMaxFramesPerUnit;
        if (files.lockedCount() > 0 && uint64_t (frames) * mOuts.frameBytes + AudioInterruptRB::kUnitHeaderBytes <= unitBytes)
            mixClientOutput (files, unit + AudioInterruptRB::kUnitHeaderBytes, frames);
        else
            std::memset (unit + AudioInterruptRB::kUnitHeaderBytes, 0, unitBytes - AudioInterruptRB::kUnitHeaderBytes);
        mTotalFrames += frames;
    }
}

NTSTATUS QVDevice::interruptAudioInCompletion (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* b = static_cast<AudioInterruptRB*> (context);
    QVDevice* d = b->device();
    if (KeGetCurrentIrql() != DISPATCH_LEVEL)
        DbgPrint ("ERROR %s unexpected non DPC level :%d\n", "QVDevice::interruptAudioInCompletion", int (KeGetCurrentIrql()));
    const NTSTATUS status = irp->IoStatus.Status;
    if (!NT_SUCCESS (status) || irp->Cancel)
        DbgPrint ("QVDevice::interruptAudioInCompletion status:%08X cancel:%d\n", unsigned (status), int (irp->Cancel));
    if (d)
    {
        if (irp->Cancel || !b->urb() || status == STATUS_DEVICE_NOT_CONNECTED || status == STATUS_CANCELLED)
            DbgPrint ("QVDevice::pAudioInterruptRB No urb or invalid status\n");
        else
            d->interruptInpEvent (b, status);
        d->onCompletedInput();
    }
    b->unuse();
    return STATUS_MORE_PROCESSING_REQUIRED;
}

void QVDevice::interruptInpEvent (AudioInterruptRB* block, NTSTATUS status)
{
    if (!NT_SUCCESS (status))
    {
        DbgPrint ("QVDevice::interruptInpEvent IRP status is:%08X\n", unsigned (status));
        if (mStreamingStarted)
            irqlOnStreamBroken ("QVDevice::interruptInpEvent");
        return;
    }
    QvDriverSM* sm = mpKernelDevice ? mpKernelDevice->driverSM() : nullptr;
    if (!sm || !mIsoInDecoder || !mpDMAAudioInBuffer || !mpInterruptSideBuffer)
    {
        DbgPrint ("QVDevice::interruptInpEvent mIsoInDecoder:%p pAudioSMIn:%p\n", reinterpret_cast<void*> (mIsoInDecoder),
                  sm ? static_cast<void*> (&sm->captureRing()) : nullptr);
        return;
    }
    AudioSM& ring = sm->captureRing();
    if (identity().isTandemlink2Device())
    {
        // Units come from the bytes received, each count checked against its room.
        const uint32_t channels = mIns.mSWChannels;
        uint32_t received = block->transferred();
        if (received > AudioInterruptRB::kDataBytes)
            received = AudioInterruptRB::kDataBytes;
        const uint32_t byBuffer = channels ? (kMixerIfBufferBytes / 4) / channels : 0;
        const uint32_t bySide = kInterruptSideBytes / 4;
        int32_t* out = mpDMAAudioInBuffer;
        uint8_t* side = mpInterruptSideBuffer;
        const IsoConverter decoder = mIsoInDecoder;
        const InterruptUnits::InputTotals t = InterruptUnits::walkInput (block->data(), received, uint32_t (block->expectedEndpointBytes()),
                                                                         channels, byBuffer < bySide ? byBuffer : bySide,
                                                                         [&] (const uint8_t* unit, uint32_t n)
                                                                         {
                                                                             IsoConvertCall call;
                                                                             call.destination = out;
                                                                             call.source = unit + AudioInterruptRB::kUnitHeaderBytes;
                                                                             call.count = uint64_t (n) * channels * 4;
                                                                             decoder (&call);
                                                                             out += size_t (n) * channels;
                                                                             std::memcpy (side, unit + 4, size_t (n) * 4);
                                                                             side += size_t (n) * 4;
                                                                         });
        if (t.badUnits)
            mInterruptBadUnits += t.badUnits;
        rtsDeliverInput (ring, mpDMAAudioInBuffer, t.frames, mpInterruptSideBuffer);
    }
    {
        StreamingFilesLocker locker (this);
        dpcCheckClientNotification (*locker.files(), ring);
        dpcCheckAttachClients (nullptr, &ring);
    }
    interruptAudioIn();
}

NTSTATUS QVDevice::interruptAudioOutCompletion (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* b = static_cast<AudioInterruptRB*> (context);
    QVDevice* d = b->device();
    if (KeGetCurrentIrql() != DISPATCH_LEVEL)
        DbgPrint ("ERROR %s unexpected non DPC level :%d\n", "QVDevice::interruptAudioOutCompletion", int (KeGetCurrentIrql()));
    const NTSTATUS status = irp->IoStatus.Status;
    if (irp->Cancel)
        DbgPrint ("...QVDevice::interruptAudioOutCompletion STATUS_CANCELED\n");
    else if (!NT_SUCCESS (status))
        DbgPrint ("%s Irp-Status:%08X Urb-Status:%08X UsbdFlags:%08X TransfBuffLen:%d\n", "QVDevice::interruptAudioOutCompletion",
                  unsigned (status), unsigned (b->urb()->UrbHeader.Status), unsigned (b->transferFlags()), int (b->transferred()));
    if (d)
    {
        if (!irp->Cancel && status != STATUS_DEVICE_NOT_CONNECTED && status != STATUS_CANCELLED)
            d->interruptOutEvent (status);
        d->onCompletedOutput();
    }
    b->unuse();
    return STATUS_MORE_PROCESSING_REQUIRED;
}

void QVDevice::interruptOutEvent (NTSTATUS status)
{
    if (!NT_SUCCESS (status))
    {
        if (mStreamingStarted)
            irqlOnStreamBroken ("QVDevice::interruptOutEvent");
        return;
    }
    if (interruptAudioOut() && __atomic_load_n (&mStreamingParams.mPendingOut, __ATOMIC_SEQ_CST) <= mStreamingParams.mStreamingOMax)
    {
        DbgPrint ("QVDevice::interruptOutEvent() - send one more irp\n");
        interruptAudioOut();
    }
}

void QVDevice::stopInterruptAudio (bool wait)
{
    if (wait)
    {
        mInterruptIn.stop();
        mInterruptOut.stop();
    }
    else
    {
        mInterruptIn.cancelAll();
        mInterruptOut.cancelAll();
    }
}
