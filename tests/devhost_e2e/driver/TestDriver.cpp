// A small function driver for the device host's tests: it attaches to an instrument on the simulated
// bus, reads its descriptors and name, selects the audio configuration, keeps two audio input
// requests in flight (isochronous on first-generation instruments, interrupt on second-generation
// ones), checks the running sample count, and serves a few device-control requests: echo, statistics,
// driver memory mapped into the caller, and an event of the caller's that it sets on every completion.
#include "TestDriverControl.h"

#include "kernel/Wdm.h"
#include "usb/SubmitUrb.h"
#include "usb/Usb.h"

#include <cstdio>
#include <cstring>

namespace
{

// The first three parts come from the shared header, but the last eight bytes are written out here
// and again in the tests that enumerate the class. Both copies must stay equal or the tests find
// no device.
const GUID kInterfaceClass = {
    testdriver::kGuidData1, testdriver::kGuidData2, testdriver::kGuidData3, { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 }
};
constexpr ULONG kTag = poolTag ("TDrv");
// audioDone tells the requests apart by comparing with irps[0] and takes any other for index 1, so
// a larger number needs a different lookup there.
constexpr int kRequests = 2;
constexpr ULONG kPackets = 8; // per request: 8 frames (gen 1) or 8 microframes (gen 2)
// Packet p of a request starts at p * 1024, so eight slots make a buffer of 8192 bytes.
constexpr ULONG kSlot = 1024; // bytes per gen-1 packet slot
constexpr int kMaxFiles = 16;

// What one open file holds. It is made on create and sits in Extension::files until cleanup or
// device removal takes it out; fields that were not requested stay null, and releaseFile skips
// them.
struct FileContext
{
    PFILE_OBJECT file;
    // Holds a reference taken from the caller's handle, so the event outlives that handle until it
    // is replaced or the file is released.
    PKEVENT event;
    // Nonpaged memory, because audioDone writes the frame counter into it from the completion
    // path. It is set last, after mdl and userAddress.
    PVOID block;
    PMDL mdl;
    PVOID userAddress;
};

// The state of one attached instrument. addDevice zeroes it, so null pointers and false flags mean
// "not done yet", and the start path uses them to decide which steps remain after a stop.
struct Extension
{
    PDEVICE_OBJECT self;
    PDEVICE_OBJECT pdo;
    PDEVICE_OBJECT lower;
    UNICODE_STRING link;
    bool linkValid;
    bool started;
    bool removed;
    USB_BUS_INTERFACE_USBDI_V1 bus;
    bool highSpeed;
    USHORT productId;
    UCHAR configurationValue;
    UCHAR name[32];
    // The select-configuration request, kept until removal. While it is set, another start does
    // not configure the instrument again.
    PURB select;
    USBD_PIPE_HANDLE inPipe;
    USHORT inMaxPacket;
    int inChannels;
    int inBytes;
    PIRP irps[kRequests];
    PURB urbs[kRequests];
    UCHAR* buffers[kRequests];
    // Requests not yet retired. A resubmission leaves the number alone; the request that brings it
    // to 0 sets idle.
    volatile LONG inFlight;
    volatile LONG stopping;
    KEVENT idle;
    // Guards the files table and the block and event pointers that audioDone follows, since a
    // completion may come while a file is being opened, changed or closed.
    KSPIN_LOCK lock;
    FileContext* files[kMaxFiles];
    testdriver::Stats stats;
    uint64_t expected; // next frame counter
    PMDL lentLock;     // a caller's memory held locked across requests
};

// Does nothing when no memory is locked, so removal and repeated unlock requests may call it
// freely. The pages must be unlocked before the MDL that describes them is freed.
void unlockLent (Extension* x)
{
    if (!x->lentLock)
        return;
    MmUnlockPages (x->lentLock);
    IoFreeMdl (x->lentLock);
    x->lentLock = nullptr;
}

// Shared by all devices of the driver and therefore still readable after one is removed. The text
// is not null-terminated; gPnpLogLength says how much of it counts.
char gPnpLog[4096];
size_t gPnpLogLength = 0;
KSPIN_LOCK gLogLock = 0;

void logPnp (const char* text)
{
    DbgPrint ("testdriver: %s\n", text);
    KIRQL irql;
    KeAcquireSpinLock (&gLogLock, &irql);
    size_t n = std::strlen (text);
    // A line that does not fit together with its newline is dropped whole, so the log keeps its
    // oldest entries and holds no partial line.
    if (gPnpLogLength + n + 1 < sizeof gPnpLog)
    {
        std::memcpy (gPnpLog + gPnpLogLength, text, n);
        gPnpLog[gPnpLogLength + n] = '\n';
        gPnpLogLength += n + 1;
    }
    KeReleaseSpinLock (&gLogLock, irql);
}

// Returning STATUS_MORE_PROCESSING_REQUIRED stops the completion here, so the waiting code owns
// the request again and may read its status, complete it or free it.
NTSTATUS signalDone (PDEVICE_OBJECT, PIRP, PVOID context)
{
    KeSetEvent (static_cast<PKEVENT> (context), IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Sends the current request down and waits for it; the caller completes it afterwards.
NTSTATUS forwardAndWait (Extension* x, PIRP irp)
{
    // The event lives on this stack frame, so the function must not return before the completion
    // routine has run.
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    // The stack location is copied, not skipped, because the completion routine set below needs a
    // location of its own.
    IoCopyCurrentIrpStackLocationToNext (irp);
    IoSetCompletionRoutine (irp, signalDone, &done, TRUE, TRUE, TRUE);
    if (IoCallDriver (x->lower, irp) == STATUS_PENDING)
        KeWaitForSingleObject (&done, Executive, KernelMode, FALSE, nullptr);
    // The result is taken from the request, as the value returned by IoCallDriver may have been
    // just STATUS_PENDING.
    return irp->IoStatus.Status;
}

// Returns the status it was given, so that dispatch routines need not read it from a request that
// no longer belongs to them after IoCompleteRequest.
NTSTATUS complete (PIRP irp, NTSTATUS status, ULONG_PTR information = 0)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return status;
}

// On entry *length is the room in the buffer, on return the number of bytes received. A short
// descriptor can still be a success, so callers check both the status and the length.
NTSTATUS readDescriptor (Extension* x, UCHAR type, UCHAR index, void* buffer, ULONG* length)
{
    URB urb {};
    auto& d = urb.UrbControlDescriptorRequest;
    d.Hdr.Length = sizeof (d);
    d.Hdr.Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
    d.DescriptorType = type;
    d.Index = index;
    d.LanguageId = 0x0409;
    d.TransferBuffer = buffer;
    d.TransferBufferLength = *length;
    NTSTATUS s = USB::submitUrbAndWait (&urb, x->lower);
    *length = d.TransferBufferLength;
    return s;
}

NTSTATUS queryBusInterface (Extension* x)
{
    // This request is the driver's own: signalDone keeps it from being completed further, and it
    // is freed here once its status has been read.
    PIRP irp = IoAllocateIrp (x->lower->StackSize, FALSE);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    // PnP requests start out as not supported, so one that no lower driver handles comes back as a
    // failure instead of an apparent success with an empty interface.
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
    next->MajorFunction = IRP_MJ_PNP;
    next->MinorFunction = IRP_MN_QUERY_INTERFACE;
    next->Parameters.QueryInterface.InterfaceType = &USB_BUS_INTERFACE_USBDI_GUID;
    next->Parameters.QueryInterface.Size = sizeof (USB_BUS_INTERFACE_USBDI_V1);
    next->Parameters.QueryInterface.Version = USB_BUSIF_USBDI_VERSION_1;
    next->Parameters.QueryInterface.Interface = reinterpret_cast<PINTERFACE> (&x->bus);
    IoSetCompletionRoutine (irp, signalDone, &done, TRUE, TRUE, TRUE);
    if (IoCallDriver (x->lower, irp) == STATUS_PENDING)
        KeWaitForSingleObject (&done, Executive, KernelMode, FALSE, nullptr);
    NTSTATUS s = irp->IoStatus.Status;
    IoFreeIrp (irp);
    return s;
}

// Real-time path: decode one request's audio, wake the clients, send it again.
void decode (Extension* x, PURB urb)
{
    // Checks one sample of the frame's first channel: its top five bits must be 0 and the rest
    // must match the running counter. With 16 bits, low is 11 and the mask 0x7FF, so frame 2048 is
    // expected to carry 0 again. The counter moves on by one whatever the sample held, so after a
    // lost frame the following ones go on counting as errors.
    auto count = [x] (int32_t sample, int bits)
    {
        int low = bits - 5;
        uint32_t mask = (1u << low) - 1;
        if ((uint32_t (sample) & mask) != (x->expected & mask) || (uint32_t (sample) >> low & 0x1F) != 0)
            x->stats.sampleErrors++;
        x->expected++;
        x->stats.frames++;
    };
    if (!x->highSpeed)
    {
        auto& t = urb->UrbIsochronousTransfer;
        for (ULONG i = 0; i < t.NumberOfPackets; ++i)
        {
            const USBD_ISO_PACKET_DESCRIPTOR& p = t.IsoPacket[i];
            // Failed packets and those shorter than the 6 bytes in front of the audio carry
            // nothing to check.
            if (!USBD_SUCCESS (p.Status) || p.Length < 6)
                continue;
            const UCHAR* b = static_cast<UCHAR*> (t.TransferBuffer) + p.Offset;
            // Eight 16-bit channels make 16 bytes a frame, so a packet announcing 6 frames must
            // hold at least 6 + 96 = 102 bytes.
            ULONG frameBytes = ULONG (x->inChannels * x->inBytes);
            ULONG n = b[0];
            if (frameBytes == 0 || 6 + n * frameBytes > p.Length)
                continue; // a packet that does not hold what it announces is skipped
            x->stats.packets++;
            for (ULONG f = 0; f < n; ++f)
            {
                const UCHAR* s = b + 6 + f * frameBytes;
                // Samples are little-endian here. Three-byte ones are shifted up by 8 and back
                // down to extend the sign: FF FF FF becomes 0xFFFFFF00 and then -1.
                int32_t v = x->inBytes == 2 ? int16_t (s[0] | s[1] << 8) : int32_t (uint32_t (s[0] | s[1] << 8 | s[2] << 16) << 8) >> 8;
                count (v, 8 * x->inBytes);
            }
        }
    }
    else
    {
        auto& t = urb->UrbBulkOrInterruptTransfer;
        ULONG unit = x->inMaxPacket;
        // Walks over whole units, leaving out a partial one at the end. The test of unit keeps a
        // packet size of 0 from looping forever.
        for (ULONG at = 0; unit && at + unit <= t.TransferBufferLength; at += unit)
        {
            const UCHAR* b = static_cast<UCHAR*> (t.TransferBuffer) + at;
            ULONG n = b[0];
            if (n > 7)
                continue; // more frames than a unit holds
            x->stats.packets++;
            for (ULONG f = 0; f < n; ++f)
            {
                // Frames follow a 32-byte head, each with 4 bytes a channel, and the samples are
                // big-endian, unlike those of the isochronous path.
                const UCHAR* s = b + 32 + f * ULONG (x->inChannels) * 4;
                count (int32_t (uint32_t (s[0]) << 24 | uint32_t (s[1]) << 16 | uint32_t (s[2]) << 8 | s[3]), 32);
            }
        }
    }
}

// Declared ahead because audioDone and submit call each other.
void submit (Extension* x, int i);

// Completion of an audio request. It checks the audio first, then updates and wakes the open
// files, so a woken client finds the new frame count, and finally sends the request again or
// retires it. The request stays the driver's own, hence the return value.
NTSTATUS audioDone (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* x = static_cast<Extension*> (context);
    int i = irp == x->irps[0] ? 0 : 1;
    x->stats.completions++;
    if (NT_SUCCESS (irp->IoStatus.Status))
        decode (x, x->urbs[i]);
    // This form does not raise the IRQL: it is meant for code already at dispatch level, as
    // completion routines may be.
    KeAcquireSpinLockAtDpcLevel (&x->lock);
    for (FileContext* f : x->files)
    {
        if (!f)
            continue;
        // The running frame count goes to byte 8 of the mapped block; the first four bytes hold
        // the magic number.
        if (f->block)
            std::memcpy (static_cast<UCHAR*> (f->block) + 8, &x->stats.frames, 8);
        if (f->event)
            KeSetEvent (f->event, IO_NO_INCREMENT, FALSE);
    }
    KeReleaseSpinLockFromDpcLevel (&x->lock);
    // A request that failed, or that came back after stopping was set, is not sent again. The last
    // one retired sets idle, which stopStreaming waits for before it frees anything.
    if (!x->stopping && NT_SUCCESS (irp->IoStatus.Status))
    {
        submit (x, i);
    }
    else if (InterlockedDecrement (&x->inFlight) == 0)
    {
        KeSetEvent (&x->idle, IO_NO_INCREMENT, FALSE);
    }
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Sends request i from the start. The IRP and the URB are both rebuilt, since the previous round
// left its status and lengths in them.
void submit (Extension* x, int i)
{
    PIRP irp = x->irps[i];
    PURB urb = x->urbs[i];
    // Has to come before the stack location is filled in, because reusing the request clears its
    // locations.
    IoReuseIrp (irp, STATUS_SUCCESS);
    if (!x->highSpeed)
    {
        auto& t = urb->UrbIsochronousTransfer;
        // The size includes the packet descriptors behind the structure, so lengths and statuses
        // of the last round are cleared as well.
        std::memset (&t, 0, isoUrbSize (kPackets));
        t.Hdr.Length = USHORT (isoUrbSize (kPackets));
        t.Hdr.Function = URB_FUNCTION_ISOCH_TRANSFER;
        t.PipeHandle = x->inPipe;
        t.TransferFlags = USBD_TRANSFER_DIRECTION_IN | USBD_START_ISO_TRANSFER_ASAP;
        t.TransferBuffer = x->buffers[i];
        t.TransferBufferLength = kPackets * kSlot;
        t.NumberOfPackets = kPackets;
        for (ULONG p = 0; p < kPackets; ++p)
            t.IsoPacket[p].Offset = p * kSlot;
    }
    else
    {
        auto& t = urb->UrbBulkOrInterruptTransfer;
        std::memset (&t, 0, sizeof t);
        t.Hdr.Length = sizeof t;
        t.Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
        t.PipeHandle = x->inPipe;
        // A transfer shorter than the buffer is accepted; decode goes by the length reported back,
        // not by the size asked for.
        t.TransferFlags = USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK;
        t.TransferBuffer = x->buffers[i];
        t.TransferBufferLength = kPackets * x->inMaxPacket;
    }
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    next->Parameters.Others.Argument1 = urb;
    IoSetCompletionRoutine (irp, audioDone, x, TRUE, TRUE, TRUE);
    // The result is not needed, as audioDone also runs for failures. Nothing may touch the request
    // after this call: it may already have completed and been sent again.
    IoCallDriver (x->lower, irp);
}

NTSTATUS startStreaming (Extension* x)
{
    ULONG bytes = x->highSpeed ? kPackets * x->inMaxPacket : kPackets * kSlot;
    for (int i = 0; i < kRequests; ++i)
    {
        x->irps[i] = IoAllocateIrp (CCHAR (x->lower->StackSize + 1), FALSE);
        x->urbs[i] = static_cast<PURB> (ExAllocatePoolWithTag (NonPagedPool, isoUrbSize (kPackets), kTag));
        x->buffers[i] = static_cast<UCHAR*> (ExAllocatePoolWithTag (NonPagedPool, bytes, kTag));
        if (!x->irps[i] || !x->urbs[i] || !x->buffers[i])
            return STATUS_INSUFFICIENT_RESOURCES;
    }
    // These three must be set before the first submit, since a request can complete, and even
    // retire, before submit returns.
    x->stopping = 0;
    x->inFlight = kRequests;
    KeClearEvent (&x->idle);
    for (int i = 0; i < kRequests; ++i)
        submit (x, i);
    x->stats.streaming = 1;
    return STATUS_SUCCESS;
}

// Does nothing unless streaming is on, so a surprise removal followed by the final removal
// releases the requests once.
void stopStreaming (Extension* x)
{
    if (!x->stats.streaming)
        return;
    // Set before the abort: requests that the abort returns must find the flag, or audioDone would
    // send them again and idle would not come.
    InterlockedExchange (&x->stopping, 1);
    URB abort {};
    abort.UrbPipeRequest.Hdr.Length = sizeof (URB_PIPE_REQUEST);
    abort.UrbPipeRequest.Hdr.Function = URB_FUNCTION_ABORT_PIPE;
    abort.UrbPipeRequest.PipeHandle = x->inPipe;
    USB::submitUrbAndWait (&abort, x->lower);
    // Every request must be back before its packet and buffers go.
    KeWaitForSingleObject (&x->idle, Executive, KernelMode, FALSE, nullptr);
    for (int i = 0; i < kRequests; ++i)
    {
        IoFreeIrp (x->irps[i]);
        ExFreePoolWithTag (x->urbs[i], kTag);
        ExFreePoolWithTag (x->buffers[i], kTag);
        x->irps[i] = nullptr;
    }
    x->stats.streaming = 0;
}

// Reads the device and configuration descriptors, selects the audio interfaces, notes the input
// pipe and its sample layout, and fetches the name. It needs the bus interface from
// queryBusInterface, which tells the speed that the rest depends on.
NTSTATUS configure (Extension* x)
{
    USB_DEVICE_DESCRIPTOR device {};
    ULONG length = sizeof device;
    NTSTATUS s = readDescriptor (x, USB_DEVICE_DESCRIPTOR_TYPE, 0, &device, &length);
    // A successful but short read is turned into a configuration error, because the missing fields
    // would otherwise be read as zeros.
    if (!NT_SUCCESS (s) || length < sizeof device)
        return NT_SUCCESS (s) ? STATUS_DEVICE_CONFIGURATION_ERROR : s;
    x->productId = device.idProduct;
    x->highSpeed = x->bus.IsDeviceHighSpeed && x->bus.IsDeviceHighSpeed (x->bus.BusContext);
    x->stats.highSpeed = x->highSpeed;
    x->stats.productId = x->productId;
    UCHAR index = x->highSpeed ? 0 : 1;
    // The configuration is read with a generous first length, then once more whole.
    ULONG total = 1033;
    auto* config = static_cast<UCHAR*> (ExAllocatePoolWithTag (NonPagedPool, 4096, kTag));
    if (!config)
        return STATUS_INSUFFICIENT_RESOURCES;
    s = readDescriptor (x, USB_CONFIGURATION_DESCRIPTOR_TYPE, index, config, &total);
    auto* c = reinterpret_cast<USB_CONFIGURATION_DESCRIPTOR*> (config);
    if (NT_SUCCESS (s) && total >= sizeof (*c))
    {
        USHORT want;
        std::memcpy (&want, &c->wTotalLength, 2);
        // A descriptor of 1500 bytes, for example, is read again whole, as the first read stopped
        // at 1033. One that claims more than the 4096-byte buffer is not read again, and the
        // search below works with the bytes already received.
        if (want > total && want <= 4096)
        {
            total = want;
            s = readDescriptor (x, USB_CONFIGURATION_DESCRIPTOR_TYPE, index, config, &total);
        }
    }
    if (!NT_SUCCESS (s) || total < sizeof (*c))
    {
        ExFreePoolWithTag (config, kTag);
        return NT_SUCCESS (s) ? STATUS_DEVICE_CONFIGURATION_ERROR : s;
    }
    x->configurationValue = c->bConfigurationValue;
    x->stats.configurationValue = c->bConfigurationValue;
    UCHAR inInterface = x->highSpeed ? 1 : 0, outInterface = x->highSpeed ? 2 : 1;
    UCHAR alternate = x->highSpeed ? 1 : 6;
    // The entry with a null descriptor ends the list.
    USBD_INTERFACE_LIST_ENTRY list[3] = {
        { const_cast<USB_INTERFACE_DESCRIPTOR*> (usb::findInterface (c, total, c, inInterface, alternate, -1)), nullptr },
        { const_cast<USB_INTERFACE_DESCRIPTOR*> (usb::findInterface (c, total, c, outInterface, alternate, -1)), nullptr },
        { nullptr, nullptr }
    };
    if (!list[0].InterfaceDescriptor || !list[1].InterfaceDescriptor)
    {
        ExFreePoolWithTag (config, kTag);
        return STATUS_DEVICE_CONFIGURATION_ERROR;
    }
    x->select = usb::createConfigurationRequest (c, list, nullptr);
    s = x->select ? USB::submitUrbAndWait (x->select, x->lower) : STATUS_INSUFFICIENT_RESOURCES;
    // The pipe information is filled in by the select request, so it is looked at after that has
    // succeeded. An interface with any other number of pipes is refused.
    if (NT_SUCCESS (s) && list[0].Interface->NumberOfPipes == 1)
    {
        const USBD_PIPE_INFORMATION& pipe = list[0].Interface->Pipes[0];
        x->inPipe = pipe.PipeHandle;
        x->inMaxPacket = pipe.MaximumPacketSize;
        if (x->highSpeed)
        {
            // A unit has a 32-byte head and room for 7 frames of 4-byte samples, which is 28 bytes
            // a channel: a packet size of 256 gives (256 - 32) / 28 = 8 channels.
            x->inChannels = (pipe.MaximumPacketSize - 32) / 28;
            x->inBytes = 4;
        }
        else
        {
            x->inChannels = 8; // alternate 6: eight 16-bit channels
            x->inBytes = 2;
        }
    }
    else if (NT_SUCCESS (s))
    {
        s = STATUS_DEVICE_CONFIGURATION_ERROR;
    }
    ExFreePoolWithTag (config, kTag);
    if (!NT_SUCCESS (s))
        return s;
    // The instrument's name by vendor request.
    URB v {};
    auto& r = v.UrbControlVendorClassRequest;
    r.Hdr.Length = sizeof (r);
    r.Hdr.Function = URB_FUNCTION_VENDOR_DEVICE;
    r.TransferFlags = USBD_TRANSFER_DIRECTION_IN;
    r.Request = 1;
    // The name lands directly in the statistics, so a kStats request returns it without another
    // transfer.
    r.TransferBuffer = x->stats.name;
    r.TransferBufferLength = sizeof x->stats.name;
    return USB::submitUrbAndWait (&v, x->lower);
}

// The caller must have taken f out of the files table first, so that no completion can still reach
// it. The user mapping goes before the MDL, and the MDL before the memory it describes.
void releaseFile (Extension* x, FileContext* f)
{
    if (f->userAddress)
        MmUnmapLockedPages (f->userAddress, f->mdl);
    if (f->mdl)
        IoFreeMdl (f->mdl);
    if (f->block)
        ExFreePoolWithTag (f->block, kTag);
    if (f->event)
        ObDereferenceObject (f->event);
    ExFreePoolWithTag (f, kTag);
    (void) x;
}

// Empties the file's slot under the lock and hands its context to the caller, who must release it.
// Returns null when the slot has already been emptied, as removal does.
FileContext* takeFile (Extension* x, PFILE_OBJECT file)
{
    FileContext* found = nullptr;
    KIRQL irql;
    KeAcquireSpinLock (&x->lock, &irql);
    for (FileContext*& f : x->files)
        if (f && f->file == file)
        {
            found = f;
            f = nullptr;
        }
    KeReleaseSpinLock (&x->lock, irql);
    return found;
}

void releaseAllFiles (Extension* x)
{
    // The pointers move to a local array so that the unmapping and freeing happen after the spin
    // lock is dropped. A cleanup that arrives later finds no entry and frees nothing twice.
    FileContext* all[kMaxFiles];
    KIRQL irql;
    KeAcquireSpinLock (&x->lock, &irql);
    for (int i = 0; i < kMaxFiles; ++i)
    {
        all[i] = x->files[i];
        x->files[i] = nullptr;
    }
    KeReleaseSpinLock (&x->lock, irql);
    for (FileContext* f : all)
        if (f)
            releaseFile (x, f);
}

// The link's buffer was allocated by IoRegisterDeviceInterface and is freed here. linkValid keeps
// the second of two removal requests from freeing it again.
void disableInterface (Extension* x)
{
    if (x->linkValid)
    {
        IoSetDeviceInterfaceState (&x->link, FALSE);
        ExFreePool (x->link.Buffer);
        x->linkValid = false;
    }
}

NTSTATUS dispatchPnp (PDEVICE_OBJECT device, PIRP irp)
{
    auto* x = static_cast<Extension*> (device->DeviceExtension);
    UCHAR minor = IoGetCurrentIrpStackLocation (irp)->MinorFunction;
    char text[32];
    std::snprintf (text, sizeof text, "pnp %u", minor);
    logPnp (text);
    switch (minor)
    {
        case IRP_MN_START_DEVICE:
        {
            // The lower drivers must have started the device before any request can be sent to it,
            // so this comes first.
            NTSTATUS s = forwardAndWait (x, irp);
            if (NT_SUCCESS (s))
                s = queryBusInterface (x);
            // The steps after this one are skipped when their result survives from an earlier
            // start: after a stop the configuration and the interface are still there, and
            // streaming alone is set up anew.
            if (NT_SUCCESS (s) && !x->select)
                s = configure (x);
            if (NT_SUCCESS (s) && !x->stats.streaming)
                s = startStreaming (x);
            if (NT_SUCCESS (s) && !x->linkValid)
            {
                s = IoRegisterDeviceInterface (x->pdo, &kInterfaceClass, nullptr, &x->link);
                if (NT_SUCCESS (s))
                {
                    x->linkValid = true;
                    IoSetDeviceInterfaceState (&x->link, TRUE);
                }
            }
            x->started = NT_SUCCESS (s);
            return complete (irp, s);
        }
        case IRP_MN_SURPRISE_REMOVAL:
        case IRP_MN_STOP_DEVICE:
            stopStreaming (x);
            // A plain stop leaves the interface enabled, while a surprise removal withdraws it at
            // once. Open files are kept in both cases until cleanup or the final removal.
            if (minor == IRP_MN_SURPRISE_REMOVAL)
                disableInterface (x);
            irp->IoStatus.Status = STATUS_SUCCESS;
            IoSkipCurrentIrpStackLocation (irp);
            return IoCallDriver (x->lower, irp);
        case IRP_MN_REMOVE_DEVICE:
        {
            // Streaming ends first, because completions use the files table released below. This
            // also covers a removal that no surprise removal came before.
            stopStreaming (x);
            disableInterface (x);
            releaseAllFiles (x);
            unlockLent (x);
            if (x->select)
                ExFreePool (x->select);
            x->select = nullptr;
            x->removed = true;
            irp->IoStatus.Status = STATUS_SUCCESS;
            IoSkipCurrentIrpStackLocation (irp);
            // The lower drivers handle the removal before this device detaches from them. The
            // extension belongs to the device object, so x must not be used once that is deleted.
            NTSTATUS s = IoCallDriver (x->lower, irp);
            IoDetachDevice (x->lower);
            IoDeleteDevice (device);
            return s;
        }
        case IRP_MN_QUERY_REMOVE_DEVICE:
        case IRP_MN_QUERY_STOP_DEVICE:
        case IRP_MN_CANCEL_REMOVE_DEVICE:
        case IRP_MN_CANCEL_STOP_DEVICE: irp->IoStatus.Status = STATUS_SUCCESS; [[fallthrough]];
        // Other requests go down with their status untouched, so the sender can tell whether any
        // driver handled them.
        default: IoSkipCurrentIrpStackLocation (irp); return IoCallDriver (x->lower, irp);
    }
}

NTSTATUS dispatchPower (PDEVICE_OBJECT device, PIRP irp)
{
    auto* x = static_cast<Extension*> (device->DeviceExtension);
    PIO_STACK_LOCATION s = IoGetCurrentIrpStackLocation (irp);
    if (s->MinorFunction == IRP_MN_SET_POWER && s->Parameters.Power.Type == SystemPowerState)
    {
        char text[32];
        std::snprintf (text, sizeof text, "power S%d", int (s->Parameters.Power.State.SystemState));
        logPnp (text);
        POWER_STATE d;
        // The working state maps to D0 and every other system state to D3. PoSetPowerState just
        // reports this; streaming is not touched here.
        d.DeviceState = s->Parameters.Power.State.SystemState == PowerSystemWorking ? PowerDeviceD0 : PowerDeviceD3;
        PoSetPowerState (device, DevicePowerState, d);
    }
    // Has to be called while the current stack location is still this driver's, hence before the
    // skip.
    PoStartNextPowerIrp (irp);
    IoSkipCurrentIrpStackLocation (irp);
    return PoCallDriver (x->lower, irp);
}

NTSTATUS dispatchCreateClose (PDEVICE_OBJECT device, PIRP irp)
{
    auto* x = static_cast<Extension*> (device->DeviceExtension);
    PIO_STACK_LOCATION s = IoGetCurrentIrpStackLocation (irp);
    if (s->MajorFunction == IRP_MJ_CREATE)
    {
        if (x->removed || !x->started)
            return complete (irp, STATUS_DELETE_PENDING);
        // Allocated before the lock is taken, so the spin lock covers just the search for a slot.
        auto* f = static_cast<FileContext*> (ExAllocatePoolWithTag (NonPagedPool, sizeof (FileContext), kTag));
        if (!f)
            return complete (irp, STATUS_INSUFFICIENT_RESOURCES);
        *f = FileContext { s->FileObject, nullptr, nullptr, nullptr, nullptr };
        KIRQL irql;
        KeAcquireSpinLock (&x->lock, &irql);
        bool placed = false;
        for (FileContext*& slot : x->files)
            if (!slot && !placed)
            {
                slot = f;
                placed = true;
            }
        KeReleaseSpinLock (&x->lock, irql);
        // With 16 slots, a 17th file open at the same time ends here and its context is freed
        // again.
        if (!placed)
        {
            ExFreePoolWithTag (f, kTag);
            return complete (irp, STATUS_TOO_MANY_OPENED_FILES);
        }
        s->FileObject->FsContext = f;
        return complete (irp, STATUS_SUCCESS);
    }
    // The file's resources go at cleanup, when its last handle is closed; the close request that
    // follows has nothing left to do and just succeeds.
    if (s->MajorFunction == IRP_MJ_CLEANUP)
        if (FileContext* f = takeFile (x, s->FileObject))
        {
            releaseFile (x, f);
            logPnp ("cleanup");
        }
    return complete (irp, STATUS_SUCCESS);
}

FileContext* fileOf (Extension* x, PFILE_OBJECT file)
{
    for (FileContext* f : x->files)
        if (f && f->file == file)
            return f;
    return nullptr;
}

// Input and output share the system buffer, so handlers copy what they need from it before writing
// an answer. The information value of the completion is the number of bytes that go back to the
// caller.
NTSTATUS dispatchControl (PDEVICE_OBJECT device, PIRP irp)
{
    auto* x = static_cast<Extension*> (device->DeviceExtension);
    PIO_STACK_LOCATION s = IoGetCurrentIrpStackLocation (irp);
    ULONG in = s->Parameters.DeviceIoControl.InputBufferLength, out = s->Parameters.DeviceIoControl.OutputBufferLength;
    auto* buffer = static_cast<UCHAR*> (irp->AssociatedIrp.SystemBuffer);
    if (x->removed)
        return complete (irp, STATUS_DEVICE_NOT_CONNECTED);
    FileContext* file = fileOf (x, s->FileObject);
    switch (s->Parameters.DeviceIoControl.IoControlCode)
    {
        case testdriver::kEcho:
        {
            if (in == 0)
                return complete (irp, STATUS_INVALID_PARAMETER);
            // Works on the shorter of the two lengths. The bytes are inverted in place, so 1, 2, 3
            // come back as FE, FD, FC and an answer cannot be mistaken for the untouched input.
            ULONG n = in < out ? in : out;
            for (ULONG i = 0; i < n; ++i)
                buffer[i] = UCHAR (~buffer[i]);
            return complete (irp, STATUS_SUCCESS, n);
        }
        case testdriver::kStats:
            if (out < sizeof (testdriver::Stats))
                return complete (irp, STATUS_BUFFER_TOO_SMALL);
            std::memcpy (buffer, &x->stats, sizeof x->stats);
            return complete (irp, STATUS_SUCCESS, sizeof x->stats);
        case testdriver::kMapMemory:
        {
            if (out < sizeof (testdriver::MapAnswer) || !file)
                return complete (irp, STATUS_BUFFER_TOO_SMALL);
            // The first request creates and maps the block; later ones on the same file get the
            // same address back.
            if (!file->block)
            {
                PVOID block = ExAllocatePoolWithTag (NonPagedPool, testdriver::kMemorySize, kTag);
                if (!block)
                    return complete (irp, STATUS_INSUFFICIENT_RESOURCES);
                std::memset (block, 0, testdriver::kMemorySize);
                uint32_t magic = testdriver::kMemoryMagic;
                std::memcpy (block, &magic, 4);
                PMDL mdl = IoAllocateMdl (block, testdriver::kMemorySize, FALSE, FALSE, nullptr);
                if (!mdl)
                {
                    ExFreePoolWithTag (block, kTag);
                    return complete (irp, STATUS_INSUFFICIENT_RESOURCES);
                }
                MmBuildMdlForNonPagedPool (mdl);
                PVOID user = MmMapLockedPagesSpecifyCache (mdl, UserMode, MmCached, nullptr, FALSE, NormalPagePriority);
                if (!user)
                {
                    // A failed mapping is a failure, not an answer with a null address.
                    IoFreeMdl (mdl);
                    ExFreePoolWithTag (block, kTag);
                    return complete (irp, STATUS_INSUFFICIENT_RESOURCES);
                }
                file->mdl = mdl;
                file->userAddress = user;
                // The block pointer is published last and under the lock, since from then on
                // audioDone writes the frame counter into it.
                KIRQL irql;
                KeAcquireSpinLock (&x->lock, &irql);
                file->block = block;
                KeReleaseSpinLock (&x->lock, irql);
            }
            testdriver::MapAnswer a { uint64_t (reinterpret_cast<uintptr_t> (file->userAddress)), testdriver::kMemorySize };
            std::memcpy (buffer, &a, sizeof a);
            return complete (irp, STATUS_SUCCESS, sizeof a);
        }
        case testdriver::kSetEvent:
        {
            if (in != 8 || !file)
                return complete (irp, STATUS_INVALID_PARAMETER);
            uint64_t value;
            std::memcpy (&value, buffer, 8);
            PVOID object = nullptr;
            // The handle means something just in the calling process, so it is resolved here,
            // during the caller's own request. The reference is what the completion path uses
            // afterwards.
            NTSTATUS st = ObReferenceObjectByHandle (reinterpret_cast<HANDLE> (uintptr_t (value)), EVENT_MODIFY_STATE, *ExEventObjectType,
                                                     irp->RequestorMode, &object, nullptr);
            if (!NT_SUCCESS (st))
                return complete (irp, st);
            KIRQL irql;
            KeAcquireSpinLock (&x->lock, &irql);
            // Swapped under the lock, so once it is released no completion can reach the old event
            // and its reference can be dropped.
            PKEVENT old = file->event;
            file->event = static_cast<PKEVENT> (object);
            KeReleaseSpinLock (&x->lock, irql);
            if (old)
                ObDereferenceObject (old);
            return complete (irp, STATUS_SUCCESS);
        }
        case testdriver::kSignal:
            if (!file || !file->event)
                return complete (irp, STATUS_INVALID_DEVICE_STATE);
            KeSetEvent (file->event, IO_NO_INCREMENT, FALSE);
            return complete (irp, STATUS_SUCCESS);
        case testdriver::kBoostThread:
        {
            if (in != 8 || out < 4)
                return complete (irp, STATUS_INVALID_PARAMETER);
            uint64_t value;
            std::memcpy (&value, buffer, 8);
            PVOID thread = nullptr;
            NTSTATUS st = ObReferenceObjectByHandle (reinterpret_cast<HANDLE> (uintptr_t (value)), THREAD_ALL_ACCESS, *PsThreadType,
                                                     irp->RequestorMode, &thread, nullptr);
            if (!NT_SUCCESS (st))
                return complete (irp, st);
            int32_t old = KeSetPriorityThread (static_cast<PKTHREAD> (thread), HIGH_PRIORITY);
            // The reference was needed for the priority change alone, so the thread is not kept.
            ObDereferenceObject (thread);
            std::memcpy (buffer, &old, 4);
            return complete (irp, STATUS_SUCCESS, 4);
        }
        case testdriver::kPnpLog:
        {
            KIRQL irql;
            KeAcquireSpinLock (&gLogLock, &irql);
            // A smaller output buffer receives the beginning of the log, with no sign that more
            // follows.
            ULONG n = ULONG (gPnpLogLength < out ? gPnpLogLength : out);
            if (n > 0) // without an output buffer there is none to copy into
                std::memcpy (buffer, gPnpLog, n);
            KeReleaseSpinLock (&gLogLock, irql);
            return complete (irp, STATUS_SUCCESS, n);
        }
        case testdriver::kLockLent:
        {
            testdriver::LockRequest r;
            if (in != sizeof r)
                return complete (irp, STATUS_INVALID_PARAMETER);
            std::memcpy (&r, buffer, sizeof r);
            PMDL mdl = IoAllocateMdl (reinterpret_cast<PVOID> (uintptr_t (r.address)), r.size, FALSE, FALSE, nullptr);
            if (!mdl)
                return complete (irp, STATUS_INSUFFICIENT_RESOURCES);
            try
            {
                // Raises an exception when the range is not valid memory of the caller; its status
                // becomes the answer, and the MDL, which locked nothing, is freed.
                MmProbeAndLockPages (mdl, irp->RequestorMode, IoModifyAccess);
            }
            catch (const kernel::NtException& e)
            {
                IoFreeMdl (mdl);
                return complete (irp, e.status);
            }
            // The earlier lock is given up after the new one has succeeded, so a refused request
            // leaves the held memory readable. The lock belongs to the device and not to the file,
            // so closing the file does not end it.
            unlockLent (x);
            x->lentLock = mdl;
            return complete (irp, STATUS_SUCCESS);
        }
        case testdriver::kReadLocked:
        {
            if (!x->lentLock)
                return complete (irp, STATUS_INVALID_DEVICE_STATE);
            // The system address does not depend on the current process, so another client can
            // read the memory even after the lender has ended.
            auto* at = static_cast<UCHAR*> (MmGetSystemAddressForMdlSafe (x->lentLock, NormalPagePriority));
            if (!at)
                return complete (irp, STATUS_INSUFFICIENT_RESOURCES);
            // Clipped to the locked size: with 64 bytes locked, asking for 1 returns 1 and asking
            // for 100 returns 64.
            ULONG n = out < MmGetMdlByteCount (x->lentLock) ? out : MmGetMdlByteCount (x->lentLock);
            if (n)
                std::memcpy (buffer, at, n);
            return complete (irp, STATUS_SUCCESS, n);
        }
        case testdriver::kUnlockLent: unlockLent (x); return complete (irp, STATUS_SUCCESS);
        default: return complete (irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

// Only builds the device object and attaches it; the USB work waits for the start request, since
// the instrument cannot be used before then.
NTSTATUS addDevice (PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo)
{
    PDEVICE_OBJECT fdo;
    NTSTATUS s = IoCreateDevice (driver, sizeof (Extension), nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &fdo);
    if (!NT_SUCCESS (s))
        return s;
    auto* x = static_cast<Extension*> (fdo->DeviceExtension);
    std::memset (x, 0, sizeof *x);
    x->self = fdo;
    x->pdo = pdo;
    // Starts out set because no request is in flight yet; startStreaming clears it.
    KeInitializeEvent (&x->idle, NotificationEvent, TRUE);
    KeInitializeSpinLock (&x->lock);
    x->lower = IoAttachDeviceToDeviceStack (fdo, pdo);
    fdo->Flags |= DO_BUFFERED_IO;
    // Cleared once the extension is ready and the device is attached, as the I/O manager lets
    // nobody open the device while the flag is set.
    fdo->Flags &= ~DO_DEVICE_INITIALIZING;
    logPnp ("add device");
    return STATUS_SUCCESS;
}

void unload (PDRIVER_OBJECT) { logPnp ("unload"); }

} // namespace

NTSTATUS DevhostTestDriverEntry (PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    KeInitializeSpinLock (&gLogLock);
    // Each load of the driver begins with an empty log. Resetting the length is enough, because
    // readers copy no further than that.
    gPnpLogLength = 0;
    driver->MajorFunction[IRP_MJ_CREATE] = dispatchCreateClose;
    driver->MajorFunction[IRP_MJ_CLOSE] = dispatchCreateClose;
    driver->MajorFunction[IRP_MJ_CLEANUP] = dispatchCreateClose;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = dispatchControl;
    driver->MajorFunction[IRP_MJ_PNP] = dispatchPnp;
    driver->MajorFunction[IRP_MJ_POWER] = dispatchPower;
    driver->DriverExtension->AddDevice = addDevice;
    driver->DriverUnload = unload;
    return STATUS_SUCCESS;
}
