// The kernel device's side of isochronous streaming: the six submissions and their completion
// routines, the work codes that restart, stop or re-plug a stream at PASSIVE_LEVEL, the
// streaming-done code and the repair of a broken stream.
#include "KeDispatchLock.h"
#include "MidiSubDevice.h"
#include "QVDevice.h"
#include "QVIsocRB.h"
#include "QVKernelDevice.h"
#include "usbdescriptors.h"

#include "usbdriver/DeviceGroups.h"

namespace
{
constexpr uint8_t kWorkRestartStream = 3;
constexpr uint8_t kWorkReplug = 4;
constexpr uint8_t kWorkStopAfterHardwareError = 5;
constexpr uint8_t kWorkRecovery = 6;
constexpr uint32_t kStreamingDoneRestart = 7;

// The origin texts stay valid: they are literals.
const char* textOr (const char* s) { return s ? s : ""; }
} // namespace

// Submissions ---------------------------------------------------------------------------------------

namespace
{
bool fillCommon (QVIsocRB* block, UsbPipe* pipe, uint32_t startFrame, uint32_t packets, ULONG flags)
{
    if (!block || !block->urb() || !block->irp() || !block->dataBuffer() || !pipe || !pipe->mPipeHandle)
        return false;
    if (packets == 0 || packets > block->packets())
        return false;
    URB_ISOCH_TRANSFER& t = block->urb()->UrbIsochronousTransfer;
    t.Hdr.Length = USHORT (QVIsocRB::urbBytes (packets));
    t.Hdr.Function = URB_FUNCTION_ISOCH_TRANSFER;
    t.Hdr.Status = 0;
    t.PipeHandle = pipe->mPipeHandle;
    t.TransferFlags = flags;
    t.TransferBuffer = block->dataBuffer();
    t.TransferBufferMDL = nullptr;
    t.UrbLink = nullptr;
    t.StartFrame = startFrame;
    t.NumberOfPackets = packets;
    t.ErrorCount = 0;
    return true;
}
} // namespace

bool QVKernelDevice::submitIsocInZandorix (QVIsocRB* block, uint32_t startFrame, uint32_t packets, UsbPipe* pipe)
{
    if (!m_pcDevice || m_pcDevice->hasHardwareFailure() ||
        !fillCommon (block, pipe, startFrame, packets, USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK))
        return false;
    const uint32_t s = uint32_t (pipe->maxPacketSize()) * pipe->transactions();
    URB_ISOCH_TRANSFER& t = block->urb()->UrbIsochronousTransfer;
    for (uint32_t i = 0; i < packets; ++i)
        t.IsoPacket[i] = USBD_ISO_PACKET_DESCRIPTOR { i * s, s, 0 };
    t.TransferBufferLength = packets * s;
    return sendIsoc (block, &isocReadCompleteZandorix, &m_pcDevice->mStreamingParams.mPendingIn);
}

bool QVKernelDevice::submitIsocIn (QVIsocRB* block, uint32_t startFrame, uint32_t packets, UsbPipe* pipe)
{
    if (!m_pcDevice || m_pcDevice->hasHardwareFailure() ||
        !fillCommon (block, pipe, startFrame, packets, USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK))
        return false;
    const uint32_t s = uint32_t (pipe->maxPacketSize()) * pipe->transactions();
    URB_ISOCH_TRANSFER& t = block->urb()->UrbIsochronousTransfer;
    for (uint32_t i = 0; i < packets; ++i)
        t.IsoPacket[i] = USBD_ISO_PACKET_DESCRIPTOR { i * s, s, 0 };
    t.TransferBufferLength = packets * s;
    return sendIsoc (block, &isocReadCompleteRegular, &m_pcDevice->mStreamingParams.mPendingIn);
}

bool QVKernelDevice::submitFeedbackRequest (QVIsocRB* block, uint32_t startFrame, uint32_t packets, UsbPipe* pipe)
{
    // The block was prepared as a read by the caller.
    if (!m_pcDevice || !fillCommon (block, pipe, startFrame, packets, USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK))
        return false;
    const uint32_t s = uint32_t (pipe->maxPacketSize()) * pipe->transactions();
    URB_ISOCH_TRANSFER& t = block->urb()->UrbIsochronousTransfer;
    for (uint32_t i = 0; i < packets; ++i)
        t.IsoPacket[i] = USBD_ISO_PACKET_DESCRIPTOR { i * s, s, 0 };
    t.TransferBufferLength = packets * s;
    return sendIsoc (block, &isocReadFeedbackComplete, &m_pcDevice->mStreamingParams.mPendingFeedback);
}

bool QVKernelDevice::submitKeepAlive (QVIsocRB* block, uint32_t startFrame, uint32_t packets, UsbPipe* pipe)
{
    if (!m_pcDevice || m_pcDevice->hasHardwareFailure() || !fillCommon (block, pipe, startFrame, packets, 0))
        return false;
    URB_ISOCH_TRANSFER& t = block->urb()->UrbIsochronousTransfer;
    for (uint32_t i = 0; i < packets; ++i)
        t.IsoPacket[i] = USBD_ISO_PACKET_DESCRIPTOR { 4 * i, 4, 0 };
    t.TransferBufferLength = 4 * packets;
    return sendIsoc (block, &isocWriteCompleteKeepAlive, &m_pcDevice->mStreamingParams.mPendingKeepAlive);
}

namespace
{
bool layOutOutput (QVIsocRB* block, uint32_t packets, const uint32_t* lengths)
{
    URB_ISOCH_TRANSFER& t = block->urb()->UrbIsochronousTransfer;
    uint64_t offset = 0;
    for (uint32_t i = 0; i < packets; ++i)
    {
        // Each packet stays inside its slot of the block's buffer.
        if (lengths[i] > QVIsocRB::kPacketSlot || offset + lengths[i] > block->dataBufferSize())
            return false;
        t.IsoPacket[i] = USBD_ISO_PACKET_DESCRIPTOR { ULONG (offset), lengths[i], 0 };
        offset += lengths[i];
    }
    t.TransferBufferLength = ULONG (offset);
    return true;
}
} // namespace

bool QVKernelDevice::submitIsocOut (QVIsocRB* block, uint32_t startFrame, uint32_t packets, const uint32_t* lengths, UsbPipe* pipe)
{
    if (!m_pcDevice || m_pcDevice->hasHardwareFailure() || !lengths || !fillCommon (block, pipe, startFrame, packets, 0) ||
        !layOutOutput (block, packets, lengths))
        return false;
    return sendIsoc (block, &isocWriteComplete_CallbackBased, &m_pcDevice->mStreamingParams.mPendingOut);
}

bool QVKernelDevice::submitIsocOutOnly (QVIsocRB* block, uint32_t startFrame, uint32_t packets, const uint32_t* lengths, UsbPipe* pipe)
{
    if (!m_pcDevice || m_pcDevice->hasHardwareFailure() || !lengths || !fillCommon (block, pipe, startFrame, packets, 0) ||
        !layOutOutput (block, packets, lengths))
        return false;
    return sendIsoc (block, &isocWriteComplete_Pure, &m_pcDevice->mStreamingParams.mPendingOut);
}

bool QVKernelDevice::sendIsoc (QVIsocRB* block, PIO_COMPLETION_ROUTINE routine, volatile uint32_t* pending)
{
    PIRP irp = block->irp();
    IoReuseIrp (irp, STATUS_SUCCESS);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    next->Parameters.Others.Argument1 = block->urb();
    block->setDevice (this);
    IoSetCompletionRoutine (irp, routine, block, TRUE, TRUE, TRUE);
    // Marked before it goes down: the block may be released, and claimed again elsewhere, before the
    // call returns, so nothing touches it after the call.
    block->setSubmitted (true);
    __atomic_add_fetch (pending, 1u, __ATOMIC_SEQ_CST);
    // Pending or not, the request went down: one the bus fails at once (a frame that has passed, a
    // device that is gone) has run its completion routine, which released the block, inside the call.
    IoCallDriver (m_pLowerDriver, irp);
    return true;
}

// Completions ---------------------------------------------------------------------------------------

namespace
{
// The block and its device of a completion; null when either is missing.
QVDevice* deviceOf (QVIsocRB* block) { return block && block->device() ? block->device()->device() : nullptr; }

bool isUnrecoverable (NTSTATUS s)
{
    return s == STATUS_INVALID_PARAMETER || s == STATUS_NO_SUCH_DEVICE || s == STATUS_DEVICE_NOT_CONNECTED;
}
} // namespace

NTSTATUS QVKernelDevice::isocReadCompleteZandorix (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    readComplete (irp, static_cast<QVIsocRB*> (context), true);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS QVKernelDevice::isocReadCompleteRegular (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    readComplete (irp, static_cast<QVIsocRB*> (context), false);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

void QVKernelDevice::readComplete (PIRP irp, QVIsocRB* block, bool link)
{
    const char* name = link ? "QVKernelDevice::isocReadCompleteZandorix" : "QVKernelDevice::isocReadCompleteRegular";
    QVDevice* d = deviceOf (block);
    QVKernelDevice* kd = block ? block->device() : nullptr;
    if (!d || !kd)
    {
        if (block)
            block->unuse();
        return;
    }
    const NTSTATUS status = irp->IoStatus.Status;
    const URB_ISOCH_TRANSFER& t = block->urb()->UrbIsochronousTransfer;
    if (!d->mStreamingStarted || d->hasHardwareFailure() || d->mStreamingSuspended)
    {
        DbgPrint ("%s ignore ISOC-RB started:%d hw-error:%d suspended:%d\n", name, int (d->mStreamingStarted),
                  int (d->hasHardwareFailure()), int (d->mStreamingSuspended));
        block->unuse();
    }
    else if (status < 0)
    {
        if (isUnrecoverable (status))
        {
            DbgPrint ("%s unrecoverable Unsuccess Status:%08X Cancel:%d URBStat:%08X URBFlags:%08X on frame:%9d\n", name, unsigned (status),
                      int (irp->Cancel), unsigned (t.Hdr.Status), unsigned (t.TransferFlags), int (t.StartFrame));
            d->onHardwareDeviceFailure (status);
            block->unuse();
            d->stopStream (false, name);
            kd->queueStreamWork (kWorkStopAfterHardwareError, name);
        }
        else
        {
            DbgPrint ("%s STOPPING due to URBStatus:%08X\n", name, unsigned (t.Hdr.Status));
            d->stopStream (false, "QVKernelDevice::isocReadCompleteRegular-2");
            kd->registerStreamingDoneWork (kStreamingDoneRestart, name);
            block->unuse();
        }
    }
    else
    {
        NTSTATUS error = STATUS_SUCCESS;
        const uint32_t n = t.NumberOfPackets < block->packets() ? t.NumberOfPackets : block->packets();
        for (uint32_t i = 0; i < n; ++i)
        {
            const int32_t ps = int32_t (t.IsoPacket[i].Status);
            if (ps == STATUS_ACCESS_VIOLATION)
            {
                DbgPrint ("%s abort due to packet error: STATUS_ACCESS_VIOLATION(%08x)\n", name, unsigned (ps));
                error = STATUS_ACCESS_VIOLATION;
                break;
            }
            if (ps < 0)
                DbgPrint ("%s invalid packet arrived status:%08X offset:%d len:%d\n", name, unsigned (ps), int (t.IsoPacket[i].Offset),
                          int (t.IsoPacket[i].Length));
        }
        if (error != STATUS_SUCCESS)
            d->onHardwareDeviceFailure (error);
        else if (link)
            d->onIsocInCompleteZandorix (block);
        else
            d->onIsocInComplete (block);
        block->unuse();
    }
    d->onCompletedInput();
}

NTSTATUS QVKernelDevice::isocReadFeedbackComplete (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* block = static_cast<QVIsocRB*> (context);
    QVDevice* d = deviceOf (block);
    if (!d)
    {
        if (block)
            block->unuse();
        return STATUS_MORE_PROCESSING_REQUIRED;
    }
    QVKernelDevice* kd = block->device();
    const NTSTATUS status = irp->IoStatus.Status;
    if (!d->mStreamingStarted)
    {
        DbgPrint ("QVKernelDevice::isocReadFeedbackComplete !m_bStreamingStarted\n");
        block->unuse();
    }
    else if (status < 0)
    {
        d->onHardwareDeviceFailure (status);
        block->unuse();
        d->stopStream (false, "QVKernelDevice::isocReadFeedbackComplete");
        kd->queueStreamWork (kWorkStopAfterHardwareError, "QVKernelDevice::isocReadFeedbackComplete");
    }
    else
    {
        const URB_ISOCH_TRANSFER& t = block->urb()->UrbIsochronousTransfer;
        uint32_t values[40] = {};
        const uint32_t n = t.NumberOfPackets < 40 ? (t.NumberOfPackets < block->packets() ? t.NumberOfPackets : block->packets()) : 40;
        NTSTATUS remembered = STATUS_SUCCESS;
        for (uint32_t i = 0; i < n; ++i)
        {
            const USBD_ISO_PACKET_DESCRIPTOR& p = t.IsoPacket[i];
            if (p.Offset + 4 <= block->dataBufferSize())
            {
                const uint8_t* at = block->dataBuffer() + p.Offset;
                values[i] = uint32_t (at[0]) | uint32_t (at[1]) << 8 | uint32_t (at[2]) << 16 | uint32_t (at[3]) << 24;
            }
            if (p.Length != 3)
                __atomic_add_fetch (&d->mFeedbackErrors, 1, __ATOMIC_SEQ_CST);
            if (int32_t (p.Status) < 0)
            {
                values[i] &= ~0xFFu;
                if (int32_t (p.Status) == STATUS_ACCESS_VIOLATION || int32_t (p.Status) == STATUS_END_OF_FILE)
                    remembered = NTSTATUS (p.Status);
            }
        }
        if (remembered != STATUS_SUCCESS)
            d->onHardwareDeviceFailure (remembered);
        else
        {
            d->onFeedbackRead (block, values, n);
            d->threadBank().wake();
        }
        block->unuse();
    }
    d->onCompletedFeedback();
    return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS QVKernelDevice::isocWriteCompleteKeepAlive (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* block = static_cast<QVIsocRB*> (context);
    QVDevice* d = deviceOf (block);
    if (!d)
    {
        if (block)
            block->unuse();
        return STATUS_MORE_PROCESSING_REQUIRED;
    }
    const NTSTATUS status = irp->IoStatus.Status;
    if (status == STATUS_DEVICE_NOT_CONNECTED || status == STATUS_INVALID_PARAMETER)
    {
        d->onHardwareDeviceFailure (status);
        block->unuse();
    }
    else if (d->mStreamingStarted)
    {
        if (status != STATUS_CANCELLED)
            d->scheduleService (block);
        block->unuse();
    }
    else
    {
        DbgPrint ("QVKernelDevice::isocWriteCompleteKeepAlive !m_bStreamingStarted\n");
        block->unuse();
    }
    d->onCompletedKeepAlive();
    return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS QVKernelDevice::isocWriteComplete_CallbackBased (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    writeComplete (irp, static_cast<QVIsocRB*> (context), false);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS QVKernelDevice::isocWriteComplete_Pure (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    writeComplete (irp, static_cast<QVIsocRB*> (context), true);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

void QVKernelDevice::writeComplete (PIRP irp, QVIsocRB* block, bool pure)
{
    QVDevice* d = deviceOf (block);
    if (!d)
    {
        if (block)
            block->unuse();
        return;
    }
    const NTSTATUS status = irp->IoStatus.Status;
    if (pure && status < 0)
        DbgPrint ("%s Unsuccess status/cancel", "QVKernelDevice::isocWriteComplete_Pure");
    if (status == STATUS_DEVICE_NOT_CONNECTED || status == STATUS_INVALID_PARAMETER)
    {
        d->onHardwareDeviceFailure (status);
        block->unuse();
    }
    else if (d->mStreamingStarted)
    {
        if (status == STATUS_CANCELLED)
            block->unuse();
        else if (pure)
            d->refillIsocOut (block);
        else
            d->onIsocOutComplete (block);
    }
    else
    {
        DbgPrint (pure ? "QVKernelDevice::isocWriteComplete_Pure !m_bStreamingStarted\n"
                       : "QVKernelDevice::isocWriteComplete_CallbackBased !m_bStreamingStarted\n");
        block->unuse();
    }
    d->onCompletedOutput();
}

// Work codes ----------------------------------------------------------------------------------------

void QVKernelDevice::onStreamWork (uint8_t code)
{
    QVDevice* d = m_pcDevice;
    if (!d || d->firmwareUpdateMode() || !canAcceptIoRequests())
        return;
    switch (code)
    {
        case kWorkRestartStream:
            if (d->hasHardwareFailure())
                break;
            DbgPrint ("DO_WORK_RESTART_STREAM init\n");
            d->stopStream (true, "DO_WORK_RESTART_STREAM");
            if (!d->isDevicePresent())
            {
                if (d->identity().isKvbDevice())
                    resetAndConfigure();
                else
                    cyclePort();
            }
            restartAudioPipes();
            d->startStreaming();
            DbgPrint ("DO_WORK_RESTART_STREAM done\n");
            break;
        case kWorkReplug:
        {
            d->stopStream (true, "WORK_CALL_REPLUG");
            DbgPrint ("RESET REQUEST TO DEVICE\n");
            const uint8_t request = d->identity().isIn (UsbDeviceGroups::kUpperReplugDevices) ? 'R' : 'r';
            deviceRequest (kRequestOut, kRequestVendor, kToDevice, request, 0, 0, nullptr, nullptr, false, 3, true);
            break;
        }
        case kWorkStopAfterHardwareError:
            DbgPrint ("WORK_STOP_STREAM_AFTER_HW_ERROR\n");
            d->stopStream (true, "WORK_STOP_STREAM_AFTER_HW_ERROR");
            break;
        case kWorkRecovery:
            DbgPrint ("...init recovery\n");
            d->stopStream (true, "WORK_INIT_RECOVERY");
            d->settings().setDefaults();
            d->saveSettings();
            unconfigureDevice();
            configureDevice (false);
            d->startStreaming();
            DbgPrint ("WORK_INIT_RECOVERY done\n");
            break;
        default: break;
    }
}

void QVKernelDevice::restartAudioPipes()
{
    // A halted audio pipe (a stall) is cleared before the stream starts again.
    QVDevice* d = m_pcDevice;
    UsbPipe* pipes[] = { d->m_pcInPipeIsoc, d->m_pcOutPipe, d->mFeedbackPipe };
    for (UsbPipe* p : pipes)
        if (p && p->mPipeHandle)
            USB::resetPipe (p, m_pLowerDriver);
}

bool QVKernelDevice::queueStreamWork (uint8_t code, const char* origin)
{
    if (!canAcceptIoRequests())
    {
        DbgPrint ("QVKernelDevice::queueStreamWork drops work %d from %s\n", int (code), textOr (origin));
        return false;
    }
    return mWorkThread.queueCmd (code, origin);
}

void QVKernelDevice::registerStreamingDoneWork (uint32_t code, const char* origin)
{
    if (code && mStreamingDoneCode)
    {
        DbgPrint ("ERROR: QVKernelDevice::registerStreamingDoneWork already contains mStreamingDoneCode:%d from :s\n",
                  int (mStreamingDoneCode));
        mStreamingDoneCode = code;
        mpszStreamingDoneFrom = textOr (origin);
        DbgPrint ("....new is mStreamingDoneCode:%d from :s\n", int (code));
        return;
    }
    mStreamingDoneCode = code;
    mpszStreamingDoneFrom = textOr (origin);
}

void QVKernelDevice::onStreamingDone()
{
    if (!mStreamingDoneCode)
    {
        DbgPrint ("QVKernelDevice::onStreamingDone\n");
        return;
    }
    DbgPrint ("QVKernelDevice::onStreamingDone mStreamingDoneCode:%d from :%s\n", int (mStreamingDoneCode), textOr (mpszStreamingDoneFrom));
    if (mStreamingDoneCode == kStreamingDoneRestart)
        queueStreamWork (kWorkRestartStream, textOr (mpszStreamingDoneFrom));
}

void QVKernelDevice::dispatchHandleStreamBroken()
{
    KeDispatchLock lock;
    KeDispatchLock::lock (&lock, this, "QVKernelDevice::dispatchHandleStreamBroken");
    DbgPrint ("QVKernelDevice::handleStreamBroken\n");
    QVDevice* d = m_pcDevice;
    if (!d)
    {
        KeDispatchLock::unlock (&lock);
        return;
    }
    if (m_bSurpriseRemovalCalled)
    {
        DbgPrint ("...m_bSurpriseRemovalCalled");
        KeDispatchLock::unlock (&lock);
        return;
    }
    d->stopStream (true, "QVKernelDevice::dispatchHandleStreamBroken");
    const NTSTATUS read = readDeviceDescriptor();
    if (!NT_SUCCESS (read))
    {
        DbgPrint ("%s - device seems to be gone\n", "QVKernelDevice::dispatchHandleStreamBroken");
        if (d->identity().isKvbDevice() && d->hardwareFailureStatus() != STATUS_NO_SUCH_DEVICE)
            resetAndConfigure();
        else
            d->onHardwareDeviceFailure (read);
        KeDispatchLock::unlock (&lock);
        return;
    }
    ++d->mStreamBrokenCount;
    if (d->identity().isKvbDevice() && d->mStreamBrokenCount > 10)
    {
        d->mStreamBrokenCount = 0;
        queueStreamWork (kWorkReplug, "dispatchHandleStreamBroken");
        KeDispatchLock::unlock (&lock);
        return;
    }
    unconfigureDevice();
    const NTSTATUS s = configureDevice (false);
    DbgPrint ("configureDevice returned %08X\n", unsigned (s));
    d->detachAllFromStreamExcept (audioSubDeviceFile());
    resumeAudioSubDevices();
    KeDispatchLock::unlock (&lock);
}

// While the channels are reconfigured the MIDI child's forwarded requests wait or are refused, and the
// pooled ones are given back.
void QVKernelDevice::blockMidiRequests()
{
    if (auto* child = static_cast<MidiSubDevice*> (m_pMidiDeviceSubDev))
        child->pauseRequests();
}

void QVKernelDevice::unblockMidiRequests()
{
    if (auto* child = static_cast<MidiSubDevice*> (m_pMidiDeviceSubDev))
        child->resumeRequests();
}

NTSTATUS QVKernelDevice::restartDevice()
{
    stopDevice();
    return startDevice();
}
