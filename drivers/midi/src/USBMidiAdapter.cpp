/*
 * Connects the MIDI streams to the USB driver below through a bind record that both sides fill in.
 * fetchVidPid sends the record down with the callbacks in it and gets back the driver's entry
 * points, after which start can announce the adapter. Incoming data arrives through the onMidiIn
 * callbacks, is brought into 4-byte USB MIDI packets where needed, and goes to the capture streams
 * registered for its cable. Outgoing calls pass through callUSBDriver_Dpc and callUSBDriver_Std. A
 * removal notice or termination ends the connection, and mStreamLock guards the stream tables.
 */
#include "midi/USBMidiAdapter.h"

#include "midi/DMusStream.h"
#include "zqcore/zqobject.h"

#include <cstring>

namespace
{

// This only writes a log line; the caller carries on at whatever IRQL it was called.
void alertIfRaised (const char* function)
{
    if (Core::getCurrentIrql() >= DISPATCH_LEVEL)
        DbgPrint ("ALERT: %s called at DPC level\n", function);
}

USBMidiAdapter* fromContext (void* context) { return static_cast<USBMidiAdapter*> (context); }

} // namespace

// USBMidiAdapterBase -------------------------------------------------------------------------------

LONG USBMidiAdapterBase::AddRef() { return InterlockedIncrement (&mRefs); }

LONG USBMidiAdapterBase::Release()
{
    // The thread that takes the count to zero tears the object down. term runs before the delete
    // because it calls the derived class's hook, which needs the whole object.
    LONG n = InterlockedDecrement (&mRefs);
    if (n == 0)
    {
        term();
        delete this;
    }
    return n;
}

void USBMidiAdapterBase::term()
{
    DbgPrint ("USBMidiAdapterBase::term :%p\n", static_cast<void*> (this));
    // term can run directly and again from the last Release; the flag makes the second run stop
    // here, so nothing is released twice.
    if (mTerminated)
        return;
    mTerminated = TRUE;
    // The hook comes first, while the lower device and the IRP are still held.
    if (mTerminate)
        mTerminate (this);
    if (mLowerDevice)
    {
        ObDereferenceObject (mLowerDevice);
        mLowerDevice = nullptr;
    }
    if (mIrp)
    {
        IoFreeIrp (mIrp);
        mIrp = nullptr;
    }
}

// USBMidiAdapter -----------------------------------------------------------------------------------

USBMidiAdapter::USBMidiAdapter (PDEVICE_OBJECT lowerDevice, PDEVICE_OBJECT ownDevice) : mOwnDevice (ownDevice)
{
    // No reference is taken here, yet term drops one, so the caller hands over its own reference
    // to lowerDevice.
    mLowerDevice = lowerDevice;
    mTerminate = &USBMidiAdapter::onTerminate;
    KeInitializeSpinLock (&mStreamLock);
    KeInitializeEvent (&mBindDone, NotificationEvent, FALSE);
    std::memset (&mBindRecord, 0, sizeof (mBindRecord));
}

USBMidiAdapter* USBMidiAdapter::create (PDEVICE_OBJECT lowerDevice, PDEVICE_OBJECT ownDevice)
{
    return new USBMidiAdapter (lowerDevice, ownDevice);
}

// Allocates the IRP on first use and keeps it until term frees it. Returns false without a lower
// device or when the allocation fails.
bool USBMidiAdapter::ensureIrp()
{
    if (mIrp)
        return true;
    if (!mLowerDevice)
        return false;
    // The IRP gets as many stack locations as the lower device asks for. This driver has none of
    // its own in it, which is why fetchVidPid fills in the next location.
    mIrp = IoAllocateIrp (mLowerDevice->StackSize, FALSE);
    return mIrp != nullptr;
}

NTSTATUS USBMidiAdapter::bindCompletion (PDEVICE_OBJECT, PIRP, PVOID context)
{
    // The IRP stays with the MIDI driver, to be reused.
    KeSetEvent (static_cast<PKEVENT> (context), IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Sends the bind record to the lower driver and waits if the request pends. The fields set here
// are this side's half; dataCall, controlCall, usbContext and usbDeviceObject stay zero unless the
// lower driver writes them into the same buffer.
bool USBMidiAdapter::fetchVidPid (USBMidiAdapter* a)
{
    if (!a || !a->ensureIrp())
        return false;
    UsbMidiBindRecord& r = a->mBindRecord;
    std::memset (&r, 0, sizeof (r));
    // A non-null self also marks the record as bound: the removal callback tests it before it
    // undoes anything.
    r.self = &r;
    r.context = a;
    r.notify = &USBMidiAdapter::StaticUSBDriverCallback_nodpc;
    r.version = QV_INTERFACE_VERSION;
    r.onMidiInDual = &USBMidiAdapter::onMidiInDual;
    r.onMidiIn4 = &USBMidiAdapter::onMidiIn4;
    r.onMidiIn1 = &USBMidiAdapter::onMidiIn1;
    r.onMidiInCounted = &USBMidiAdapter::onMidiInCounted;
    r.onMidiInPackets = &USBMidiAdapter::onMidiInPackets;

    PIRP irp = a->mIrp;
    // The IRP may have been through an earlier bind, so its state is reset before the fields and
    // the completion routine are set again.
    IoReuseIrp (irp, STATUS_SUCCESS);
    irp->IoStatus.Information = 0;
    irp->UserBuffer = &r;
    irp->Cancel = FALSE;
    // A notification event stays signalled until cleared. Without this, a second bind would find
    // the signal of the first and stop waiting too early.
    KeClearEvent (&a->mBindDone);
    // The three TRUE values ask for the routine on success, error and cancel, so the wait below
    // ends whatever the outcome.
    IoSetCompletionRoutine (irp, &USBMidiAdapter::bindCompletion, &a->mBindDone, TRUE, TRUE, TRUE);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = QV_MIDI_BIND_IOCTL;
    next->Parameters.DeviceIoControl.InputBufferLength = sizeof (UsbMidiBindRecord);
    next->Parameters.DeviceIoControl.OutputBufferLength = sizeof (UsbMidiBindRecord);

    NTSTATUS status = IofCallDriver (a->mLowerDevice, irp);
    if (status == STATUS_PENDING)
    {
        // The lower driver still owns the IRP: it may be neither reused nor freed before it completes.
        KeWaitForSingleObject (&a->mBindDone, Executive, KernelMode, FALSE, nullptr);
        DbgPrint ("USBMidiAdapter::fetchVidPid - bind request was pended (status %08X)\n", irp->IoStatus.Status);
    }
    const bool bound = status == STATUS_SUCCESS;
    if (!bound)
    {
        // A refused bind leaves nothing to call.
        DbgPrint ("USBMidiAdapter::fetchVidPid - bind failed :%08X\n", status);
        std::memset (&r, 0, sizeof (r));
        return false;
    }
    // This reference keeps the USB device object alive while bound. It is dropped by the removal
    // callback or by onTerminate, and whichever runs first clears the pointer.
    if (r.usbDeviceObject)
        ObReferenceObject (r.usbDeviceObject);
    return true;
}

bool USBMidiAdapter::start (USBMidiAdapter* a)
{
    if (!a || !a->ensureIrp())
        return false;
    if (!a->isBound())
    {
        DbgPrint ("USBMidiAdapter::start - not bound to the usb driver, staying detached\n");
        return false;
    }
    // The driver is told to start before mAttached is raised; the removal callback works in the
    // opposite order and lowers the flag before it sends the stop.
    callUSBDriver_Std (a, QV_MIDI_CONTROL_START, 0, a);
    __atomic_store_n (&a->mAttached, TRUE, __ATOMIC_SEQ_CST);
    return true;
}

// Calls the driver's data entry point. Returns 0 when the adapter is null or the record holds no
// entry point or context, which a caller can't tell from a 0 returned by the driver.
ULONG USBMidiAdapter::callUSBDriver_Dpc (USBMidiAdapter* a, ULONG code, ULONG argument, PVOID pointer)
{
    if (!a)
    {
        DbgPrint ("%s this is NULL\n", "USBMidiAdapter::callUSBDriver_Dpc");
        return 0;
    }
    UsbMidiCallFunction f = a->mBindRecord.dataCall;
    void* context = a->mBindRecord.usbContext;
    if (!f || !context)
        return 0;
    return f (context, code, argument, pointer);
}

// Works like callUSBDriver_Dpc but goes through controlCall, the entry used here for the start and
// stop codes.
ULONG USBMidiAdapter::callUSBDriver_Std (USBMidiAdapter* a, ULONG code, ULONG argument, PVOID pointer)
{
    if (!a)
    {
        DbgPrint ("%s this is NULL\n", "USBMidiAdapter::callUSBDriver_Std");
        return 0;
    }
    UsbMidiCallFunction f = a->mBindRecord.controlCall;
    void* context = a->mBindRecord.usbContext;
    if (!f || !context)
        return 0;
    return f (context, code, argument, pointer);
}

void USBMidiAdapter::StaticUSBDriverCallback_nodpc (void* context, uint32_t code, uint32_t argument)
{
    alertIfRaised ("USBMidiAdapter::StaticUSBDriverCallback_nodpc");
    if (!context)
        return;
    USBDriverCallback_nodpc (fromContext (context), code, argument);
}

void USBMidiAdapter::USBDriverCallback_nodpc (USBMidiAdapter* a, ULONG code, ULONG)
{
    alertIfRaised ("USBMidiAdapter::USBDriverCallback_nodpc");
    if (!a)
        return;
    // Other notification codes are ignored; the third parameter is not used.
    if (code != QV_MIDI_NOTIFY_REMOVED)
        return;
    if (!a->mBindRecord.self)
    {
        // Not bound (or detached already): the binding's reference is gone.
        DbgPrint ("USBMidiAdapter::USBDriverCallback_nodpc - detach of an unbound adapter ignored\n");
        return;
    }
    // Detach: the binding's reference goes last.
    __atomic_store_n (&a->mAttached, FALSE, __ATOMIC_SEQ_CST);
    // The stop has to go out before the memset, since callUSBDriver_Std takes the entry point and
    // context from the record. Clearing the record also resets self, so a repeated removal notice
    // returns early and does not release the adapter twice.
    callUSBDriver_Std (a, QV_MIDI_CONTROL_STOP, 0, a);
    if (a->mBindRecord.usbDeviceObject)
        ObDereferenceObject (a->mBindRecord.usbDeviceObject);
    std::memset (&a->mBindRecord, 0, sizeof (a->mBindRecord));
    a->Release();
}

// Runs from term as the mTerminate hook. After a removal the record is all zero, so there is no
// device to dereference and the call below returns 0 without reaching the driver.
void USBMidiAdapter::onTerminate (USBMidiAdapterBase* base)
{
    auto* a = static_cast<USBMidiAdapter*> (base);
    alertIfRaised ("USBMidiAdapter::onTerminate");
    if (a->mBindRecord.usbDeviceObject)
    {
        ObDereferenceObject (a->mBindRecord.usbDeviceObject);
        a->mBindRecord.usbDeviceObject = nullptr;
    }
    callUSBDriver_Std (a, QV_MIDI_CONTROL_STOP, 0, a);
}

// Stream tables ------------------------------------------------------------------------------------

void USBMidiAdapter::registerStream (USBMidiAdapter* a, DMusStream* stream)
{
    if (!a || !stream)
        return;
    const ULONG cable = stream->portIndex();
    if (cable >= kMidiCables)
        return;
    DMusStream** slots = stream->isCapture() ? a->mCapture[cable] : a->mRender[cable];
    KIRQL old;
    KeAcquireSpinLock (&a->mStreamLock, &old);
    // The stream takes the first empty slot of its cable and direction. If all slots are taken it
    // is not entered and mNumStreams stays as it was.
    for (ULONG i = 0; i < kStreamsPerCable; ++i)
    {
        if (!slots[i])
        {
            slots[i] = stream;
            InterlockedIncrement (&a->mNumStreams);
            break;
        }
    }
    KeReleaseSpinLock (&a->mStreamLock, old);
}

void USBMidiAdapter::unregisterStream (USBMidiAdapter* a, DMusStream* stream)
{
    if (!a || !stream)
        return;
    const ULONG cable = stream->portIndex();
    if (cable >= kMidiCables)
        return;
    DMusStream** slots = stream->isCapture() ? a->mCapture[cable] : a->mRender[cable];
    KIRQL old;
    KeAcquireSpinLock (&a->mStreamLock, &old);
    for (ULONG i = 0; i < kStreamsPerCable; ++i)
    {
        // The counter falls only when the stream is found, so a second call, or a call for a
        // stream that never got a slot, changes nothing.
        if (slots[i] == stream)
        {
            slots[i] = nullptr;
            InterlockedDecrement (&a->mNumStreams);
            break;
        }
    }
    KeReleaseSpinLock (&a->mStreamLock, old);
}

void USBMidiAdapter::deliverToStreams (USBMidiAdapter* a, ULONG cable, const UCHAR* bytes, ULONG count)
{
    if (!a || !bytes || count == 0 || cable >= kMidiCables)
        return;
    // The table lock is held while the streams take the bytes: a stream leaves the table (under the
    // same lock) before it is torn down, so no delivery can reach a stream that is going away.
    KIRQL old;
    // The spin lock raises the IRQL to DISPATCH_LEVEL, so onUSBDataArrived must not block here. It
    // must not register or unregister a stream either, because that would wait for this same lock.
    KeAcquireSpinLock (&a->mStreamLock, &old);
    for (ULONG i = 0; i < kStreamsPerCable; ++i)
    {
        if (DMusStream* s = a->mCapture[cable][i])
            DMusStream::onUSBDataArrived (s, bytes, count);
    }
    KeReleaseSpinLock (&a->mStreamLock, old);
}

// Incoming data ------------------------------------------------------------------------------------

// Raw bytes enter the capture queue as single-byte packets (CIN 0xF) of their cable.
void USBMidiAdapter::deliverBytes (ULONG cable, const uint8_t* bytes, ULONG count)
{
    // Packets are gathered on the stack, 16 at a time, to take the table lock less often. Twenty
    // raw bytes become one delivery of 64 bytes and one of 16.
    constexpr ULONG kChunk = 16;
    UCHAR packets[kChunk * 4];
    ULONG n = 0;
    for (ULONG i = 0; i < count; ++i)
    {
        // The high half of the first byte is the cable, the low half the CIN: cable 1 gives 0x1F.
        packets[n * 4] = UCHAR ((cable << 4) | 0x0F);
        packets[n * 4 + 1] = bytes[i];
        packets[n * 4 + 2] = 0;
        packets[n * 4 + 3] = 0;
        if (++n == kChunk)
        {
            deliverToStreams (this, cable, packets, n * 4);
            n = 0;
        }
    }
    if (n)
        deliverToStreams (this, cable, packets, n * 4);
}

namespace
{
// The bytes of a fixed-size form that are not empty places.
ULONG packFixed (const uint8_t* bytes, ULONG n, uint8_t* out)
{
    // 0xFD marks an empty place, so { 0x90, 0x3C, 0x40, 0xFD } yields three bytes. A result of 0
    // means there is nothing to deliver.
    ULONG k = 0;
    for (ULONG i = 0; i < n; ++i)
        if (bytes[i] != 0xFD)
            out[k++] = bytes[i];
    return k;
}
} // namespace

// Takes eight bytes in a fixed form: the first four belong to cable 0, the last four to cable 1.
// Either half may be empty.
void USBMidiAdapter::onMidiInDual (void* context, const uint8_t* bytes)
{
    if (!context || !bytes)
        return;
    uint8_t b[4];
    if (ULONG n = packFixed (bytes, 4, b))
        fromContext (context)->deliverBytes (0, b, n);
    if (ULONG n = packFixed (bytes + 4, 4, b))
        fromContext (context)->deliverBytes (1, b, n);
}

void USBMidiAdapter::onMidiIn4 (void* context, const uint8_t* bytes)
{
    if (!context || !bytes)
        return;
    uint8_t b[4];
    if (ULONG n = packFixed (bytes, 4, b))
        fromContext (context)->deliverBytes (0, b, n);
}

void USBMidiAdapter::onMidiIn1 (void* context, const uint8_t* bytes)
{
    if (!context || !bytes || bytes[0] == 0xFD)
        return;
    fromContext (context)->deliverBytes (0, bytes, 1);
}

void USBMidiAdapter::onMidiInCounted (void* context, const uint8_t* bytes, uint32_t count)
{
    if (!context || !bytes || count == 0)
        return;
    fromContext (context)->deliverBytes (0, bytes, count);
}

// The data is already in packets, so it is passed on without a copy. Neighbouring packets of the
// same cable go out as one run.
void USBMidiAdapter::onMidiInPackets (void* context, const uint8_t* bytes, uint32_t count)
{
    if (!context || !bytes)
        return;
    USBMidiAdapter* a = fromContext (context);
    // Bytes after the last whole packet are left out: a count of 14 is treated as 12.
    const ULONG whole = count & ~3u;
    ULONG runStart = 0;
    for (ULONG i = 0; i < whole; i += 4)
    {
        const ULONG cable = bytes[i] >> 4;
        // A change of cable ends the run. With packets for cables 0, 0 and 1, the third one (i =
        // 8) sends the first 8 bytes to cable 0, and the code after the loop sends the last 4 to
        // cable 1.
        if (i > runStart && cable != ULONG (bytes[runStart] >> 4))
        {
            deliverToStreams (a, bytes[runStart] >> 4, bytes + runStart, i - runStart);
            runStart = i;
        }
    }
    if (whole > runStart)
        deliverToStreams (a, bytes[runStart] >> 4, bytes + runStart, whole - runStart);
}
