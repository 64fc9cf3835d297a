/*
 * Presents a child device to a MIDI driver and shares the parent's USB device with it.
 * onInternalIrp() tests the child's state and submitUrb() sorts the requests: selections and the
 * configuration descriptor are mostly answered from the parsed descriptors, with small numbers as
 * handles. Transfers go through forwardUrb(), which puts the real handles in, borrows an IRP from
 * MidiIrpPool and sends it to the lower driver; poolCompletion() later finishes the caller's
 * request and frees the entry. PnP and power requests are completed here and move the child
 * between its started, powered-down and removed states.
 */
#include "MidiSubDevice.h"

#include "AjDeviceGroups.h"
#include "QVDevice.h"
#include "QVKernelDevice.h"
#include "usbdescriptors.h"

#include "zqcore/core.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace
{
constexpr NTSTATUS kStatusPowerStateInvalid = ntStatus (0xC00002D3);
constexpr NTSTATUS kStatusNoInterface = ntStatus (0xC00002B9);
constexpr int kMaxLinkDepth = 16;

// The status is returned as well as stored, so a dispatch routine can hand back the same value
// that the request carries. The IRP belongs to its sender again after this call and must not be
// touched.
NTSTATUS completeWith (PIRP irp, NTSTATUS status, ULONG_PTR information = 0)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return status;
}

// Pipes of an interface-information record that fit in a block of `length` bytes from `info`.
uint32_t pipesThatFit (const USBD_INTERFACE_INFORMATION* info, const uint8_t* blockStart, uint32_t blockLength)
{
    const auto* pipes = reinterpret_cast<const uint8_t*> (info->Pipes);
    // Measured from the start of the URB, because the length the caller gives counts from there.
    // With 24-byte pipe records and 50 bytes left after the fixed part, two pipes fit. The test
    // that follows keeps the unsigned subtraction from wrapping when the block ends before the
    // pipe array.
    const uint32_t before = uint32_t (pipes - blockStart);
    if (blockLength <= before)
        return 0;
    return (blockLength - before) / uint32_t (sizeof (USBD_PIPE_INFORMATION));
}

USBD_PIPE_HANDLE smallHandle (uint32_t n) { return reinterpret_cast<USBD_PIPE_HANDLE> (uintptr_t (n)); }

void substitute (USBD_PIPE_HANDLE& handle, const uint64_t* table)
{
    const auto value = reinterpret_cast<uintptr_t> (handle);
    // The child hands out 3 + i as pipe handles, and these index the table, which must therefore
    // have 32 entries. A real handle is a pointer far above 32 and passes unchanged.
    if (value < 32)
        handle = reinterpret_cast<USBD_PIPE_HANDLE> (uintptr_t (table[value]));
}

// The gap leaves out 0x1E, the pipe reset, which submitUrb() answers on its own.
bool isVendorOrClass (USHORT f) { return (f >= 0x17 && f <= 0x1C) || f == 0x1F || f == 0x20; }

void replaceHandles (PURB urb, const uint64_t* table, int depth)
{
    // The depth starts at 0, so at most 17 linked URBs are visited. A chain that loops back on
    // itself ends here too, instead of exhausting the kernel stack.
    if (!urb || depth > kMaxLinkDepth)
        return;
    const USHORT f = urb->UrbHeader.Function;
    // submitUrb() answers a direct abort without forwarding it, so on that path this case is met
    // for an abort linked behind a vendor or class request.
    if (f == URB_FUNCTION_ABORT_PIPE)
        substitute (urb->UrbPipeRequest.PipeHandle, table);
    else if (f == URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER)
        substitute (urb->UrbBulkOrInterruptTransfer.PipeHandle, table);
    else if (isVendorOrClass (f))
        replaceHandles (static_cast<PURB> (urb->UrbControlVendorClassRequest.UrbLink), table, depth + 1);
}

NTSTATUS poolCompletion (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* e = static_cast<MidiIrpPool::Entry*> (context);
    PIRP incoming = e->incoming;
    // The caller's request is completed while the entry is still marked in use. If its owner
    // submits the next transfer from its own completion routine, that transfer takes another
    // entry, and the clearing of incoming below cannot wipe it out.
    if (e->inUse && incoming)
    {
        if (irp->Cancel && irp->PendingReturned)
            completeWith (incoming, STATUS_CANCELLED);
        else
            completeWith (incoming, irp->IoStatus.Status, irp->IoStatus.Information);
    }
    const bool cancelled = irp->Cancel != FALSE;
    // Copied before inUse is released: from that moment forwardUrb() may claim the entry and fill
    // in new values.
    QVKernelDevice* kd = e->kernelDevice;
    MidiIrpPool* pool = e->pool;
    e->incoming = nullptr;
    __atomic_store_n (&e->inUse, uint8_t (0), __ATOMIC_RELEASE);
    // Signalled after the entry is free, because cancelAll() waits for this event before it goes
    // on to the next entry.
    if (cancelled)
        KeSetEvent (&pool->event, IO_NO_INCREMENT, FALSE);
    // Balances the ioIncrement() in forwardUrb().
    if (kd)
        kd->ioDecrement();
    // Stops the I/O manager from processing the IRP any further: it belongs to the pool and is
    // used again for a later transfer.
    return STATUS_MORE_PROCESSING_REQUIRED;
}
} // namespace

// ZqSubDevice ------------------------------------------------------------------------------------------

void ZqSubDevice::initExtension (ZqSubDevice* child, uint64_t size, PDEVICE_OBJECT device, QVKernelDevice* kernelDevice,
                                 PowerDownRoutine powerDown)
{
    child->mHeader.mExtensionSize = size;
    child->mHeader.mpDeviceObject = device;
    child->mHeader.mpKernelDevice = kernelDevice;
    // This reference is dropped in term(). The flags below start at zero, so requests are refused
    // until a PnP start or a switch to D0 marks the child as started.
    ObReferenceObject (device);
    child->mpfnPowerDown = powerDown;
    child->mStarted = child->mPoweredDown = child->mSurpriseRemoved = 0;
}

void ZqSubDevice::term()
{
    if (KeGetCurrentIrql() > PASSIVE_LEVEL)
    {
        DbgPrint ("ASSERT ZqSubDevice::term() IRQL is %d\n", int (KeGetCurrentIrql()));
        return;
    }
    // Kept in a local because the fields are cleared first. The child lives in the device's
    // extension, so after IoDeleteDevice() its memory may be gone and no member may be used.
    PDEVICE_OBJECT device = mHeader.mpDeviceObject;
    mHeader.mExtensionSize = 0;
    mHeader.mpDeviceObject = nullptr;
    // A request to the child is routed by this pointer before it takes the kernel device's lock: it
    // finds the owner, or none (and its refusal), never a torn value.
    __atomic_store_n (&mHeader.mpKernelDevice, static_cast<QVKernelDevice*> (nullptr), __ATOMIC_RELEASE);
    if (!device)
        return;
    ObDereferenceObject (device);
    IoDeleteDevice (device);
}

NTSTATUS ZqSubDevice::onPowerIrp (PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation (irp);
    // Power requests not handled in the switch are completed with the status they arrived with.
    NTSTATUS status = irp->IoStatus.Status;
    switch (stack->MinorFunction)
    {
        case IRP_MN_WAIT_WAKE:
        case IRP_MN_POWER_SEQUENCE: status = STATUS_NOT_SUPPORTED; break;
        case IRP_MN_SET_POWER:
            if (stack->Parameters.Power.Type == DevicePowerState)
            {
                // D0 starts the child; D1, D2 and D3 are treated alike, as a power-down that is
                // reported as D3. A system power request changes nothing here and just succeeds.
                if (stack->Parameters.Power.State.DeviceState == PowerDeviceD0)
                    markStarted();
                else
                {
                    // Runs before the new state is reported, so pending transfers are cancelled
                    // first.
                    if (mpfnPowerDown)
                        mpfnPowerDown (this);
                    POWER_STATE d3;
                    d3.DeviceState = PowerDeviceD3;
                    PoSetPowerState (mHeader.mpDeviceObject, DevicePowerState, d3);
                }
            }
            status = STATUS_SUCCESS;
            break;
        case IRP_MN_QUERY_POWER: status = STATUS_SUCCESS; break;
        default: break;
    }
    // Must come before the completion, since the IRP may not be used after it.
    PoStartNextPowerIrp (irp);
    irp->IoStatus.Status = status;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return status;
}

PWSTR ZqSubDevice::makeIdString (const char* text)
{
    const size_t length = text ? strnlen (text, 255) : 0;
    // Room for the text, its terminator and four more zero bytes, which also ends a list of
    // strings as the hardware ID queries expect. "ID01" takes 14 bytes: 8 of text and 6 of zeros.
    // Text beyond 255 characters is cut off.
    const size_t bytes = (length + 1) * sizeof (WCHAR) + 4;
    auto* out = static_cast<PWSTR> (ExAllocatePoolWithTag (PagedPool, bytes, 0x5A715364));
    if (!out)
        return nullptr;
    std::memset (out, 0, bytes);
    for (size_t i = 0; i < length; ++i)
        out[i] = WCHAR (uint8_t (text[i]));
    return out;
}

// MidiSubDevice ------------------------------------------------------------------------------------------

QVInterfaceDescriptor* MidiSubDevice::midiInterfaceUsed (QVDevice& device)
{
    QVInterfaceDescriptor* f = device.mVendorInterface;
    // With an audio control interface the MIDI data sits on the interface with the next number:
    // control on 2 means streaming on 3. If that one is absent or of another kind the result is
    // null. Otherwise the vendor interface itself is used, which may be null as well.
    if (f && f->isAudioControl())
    {
        QVConfigurationDescriptor* c = f->configuration();
        QVInterfaceDescriptor* next = c ? c->findInterface (uint32_t (f->interfaceNumber()) + 1) : nullptr;
        return next && next->isMidiStreaming() ? next : nullptr;
    }
    return f;
}

MidiSubDevice* MidiSubDevice::create (QVKernelDevice* kd)
{
    // buildHardwareId() dereferences the kernel device and its device without a test of its own,
    // so both are required here.
    if (!kd || !kd->driverObject() || !kd->device())
        return nullptr;
    PDEVICE_OBJECT device = nullptr;
    const NTSTATUS s = IoCreateDevice (kd->driverObject(), ULONG (sizeof (MidiSubDevice)), nullptr, kMidiSubDeviceType, 0, FALSE, &device);
    if (!NT_SUCCESS (s) || !device)
        return nullptr;
    std::memset (device->DeviceExtension, 0, sizeof (MidiSubDevice));
    // The object is built inside the device extension, so it has no memory of its own to free; it
    // goes with the device object in term().
    auto* child = new (device->DeviceExtension) MidiSubDevice();
    // Must precede buildHardwareId(), which reaches the device through the owner set here.
    initExtension (child, sizeof (MidiSubDevice), device, kd, &MidiSubDevice::powerDown);
    child->mPauseRequests = 0;
    KeInitializeSpinLock (&child->mForwardLock);
    child->buildHardwareId();
    std::snprintf (child->mDescription, sizeof child->mDescription, "%s", "Midi Device");
    // Cleared last, when the child is fully set up, because the I/O manager refuses opens and
    // attachments while the flag is set.
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    return child;
}

void MidiSubDevice::buildHardwareId()
{
    QVDevice& d = *kernelDevice()->device();
    const UsbDeviceId id = d.identity();
    int n = std::snprintf (mHardwareId, sizeof mHardwareId, "USB\\VID_%04X&PID_%04X", unsigned (id.idVendor), unsigned (id.idProduct));
    const uint32_t number = d.mVendorInterface ? d.mVendorInterface->interfaceNumber() : 0;
    const bool regular = d.usesAjRegularMidiInterface();
    // Interface 0 without a bulk channel and without the regular MIDI interface keeps the plain
    // ID. Interface 2 appends "&MI_02", or "&MIDI_02" in the regular case.
    if (number != 0 || id.hasAjBulkChannel() || regular)
        std::snprintf (mHardwareId + n, sizeof mHardwareId - size_t (n), "&MI%s_%02X", regular ? "DI" : "", unsigned (number));
}

void MidiSubDevice::termChild() { term(); }

void MidiSubDevice::powerDown (ZqSubDevice* child)
{
    child->markPoweredDown();
    // The owner is null once term() has run.
    if (QVKernelDevice* kd = child->mHeader.mpKernelDevice)
        kd->cancelMidiIrps();
}

void MidiSubDevice::pauseRequests()
{
    // Set before the cancel, so a transfer submitted while the old ones are being cancelled meets
    // the flag in forwardUrb().
    mPauseRequests = 1;
    if (kernelDevice())
        kernelDevice()->cancelMidiIrps();
}

void MidiSubDevice::resumeRequests() { mPauseRequests = 0; }

NTSTATUS MidiSubDevice::onInternalIrp (PIRP irp)
{
    static const char* const kName = "MidiSubDevice::onInternalIrp";
    QVKernelDevice* kd = kernelDevice();
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation (irp);
    // Removal is tested first because it outranks the other states: a child that was started when
    // the device vanished still answers as removed.
    if (mSurpriseRemoved)
    {
        DbgPrint ("ALERT %s ...SubDevice is in surprise removal state\n", kName);
        return completeWith (irp, STATUS_DEVICE_REMOVED);
    }
    if (!mStarted)
    {
        // Tells a child that was powered down from one that has not been started, so the caller
        // gets a different status for each.
        if (mPoweredDown)
        {
            DbgPrint ("ALERT %s ...STATUS_POWER_STATE_INVALID\n", kName);
            return completeWith (irp, kStatusPowerStateInvalid);
        }
        DbgPrint ("ALERT %s ...STATUS_INVALID_DEVICE_STATE\n", kName);
        return completeWith (irp, STATUS_INVALID_DEVICE_STATE);
    }
    switch (stack->Parameters.DeviceIoControl.IoControlCode)
    {
        case kBindCode: return completeWith (irp, kd->bindMidi (irp->UserBuffer));
        case IOCTL_INTERNAL_USB_SUBMIT_URB: return submitUrb (irp);
        // Answered without a real reset, which would also hit the audio side of the same USB
        // device.
        case IOCTL_INTERNAL_USB_RESET_PORT: return completeWith (irp, STATUS_SUCCESS);
        case IOCTL_INTERNAL_USB_GET_PORT_STATUS:
        {
            auto* status = static_cast<ULONG*> (stack->Parameters.Others.Argument1);
            if (!status)
                return completeWith (irp, STATUS_INVALID_PARAMETER);
            auto* child = static_cast<MidiSubDevice*> (kd->midiSubDevice());
            if (child != this)
                DbgPrint ("ALERT inf %s : this != m_pKernelDevice->m_pMidiDeviceSubDev\n", kName);
            if (!child)
            {
                *status = 0;
                return completeWith (irp, STATUS_NO_SUCH_DEVICE);
            }
            *status = child->mStarted ? 3 : 2;
            return completeWith (irp, STATUS_SUCCESS);
        }
        default: return completeWith (irp, STATUS_INVALID_PARAMETER);
    }
}

NTSTATUS MidiSubDevice::submitUrb (PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation (irp);
    auto* urb = static_cast<PURB> (stack->Parameters.Others.Argument1);
    // The header must be complete before Function can be read; the handlers check the larger sizes
    // of their own URB types.
    if (!urb || urb->UrbHeader.Length < sizeof (URB_HEADER))
        return completeWith (irp, STATUS_INVALID_PARAMETER);
    QVKernelDevice* kd = kernelDevice();
    switch (urb->UrbHeader.Function)
    {
        case URB_FUNCTION_SELECT_CONFIGURATION: return completeWith (irp, selectConfiguration (urb));
        case URB_FUNCTION_SELECT_INTERFACE: return selectInterface (urb, irp);
        case URB_FUNCTION_ABORT_PIPE:
        case URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL: urb->UrbHeader.Status = 0; return completeWith (irp, STATUS_SUCCESS);
        case URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE: return configurationDescriptor (urb, irp);
        case URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER: return forwardUrb (urb, irp, kd->lowerDriver());
        default:
            if (isVendorOrClass (urb->UrbHeader.Function))
                return forwardUrb (urb, irp, kd->lowerDriver());
            return completeWith (irp, STATUS_INVALID_PARAMETER);
    }
}

// Gives back a status and leaves the completion to submitUrb(), unlike the other handlers, which
// may forward the request and so complete it themselves. No selection is sent to the device; the
// answer comes from the configuration already selected.
NTSTATUS MidiSubDevice::selectConfiguration (PURB urb)
{
    QVDevice& d = *kernelDevice()->device();
    if (urb->UrbHeader.Length < offsetof (URB_SELECT_CONFIGURATION, Interface.Pipes))
        return STATUS_INVALID_PARAMETER;
    USBD_INTERFACE_INFORMATION& info = urb->UrbSelectConfiguration.Interface;
    QVConfigurationDescriptor* c = d.mpSelectedConfiguration;
    QVInterfaceDescriptor* f = c ? c->findInterface (info.InterfaceNumber) : nullptr;
    if (!f)
        return STATUS_INVALID_PARAMETER;
    uint32_t pipes = info.NumberOfPipes;
    if (pipes > uint32_t (kMaxSelectPipes))
        pipes = kMaxSelectPipes;
    // Three limits apply: the count the caller asks for, kMaxSelectPipes and the room in the URB.
    // A caller that asks for 4 pipes but supplies room for 2 gets 2, and NumberOfPipes tells it
    // so.
    const uint32_t fit = pipesThatFit (&info, reinterpret_cast<const uint8_t*> (urb), urb->UrbHeader.Length);
    if (pipes > fit)
        pipes = fit;
    // 1 for the configuration, 2 for the interface and 3 upwards for the pipes. The pipe numbers
    // are the ones that substitute() later turns into real handles.
    urb->UrbSelectConfiguration.ConfigurationHandle = reinterpret_cast<USBD_CONFIGURATION_HANDLE> (uintptr_t (1));
    info.Class = f->interfaceClass();
    info.SubClass = f->interfaceSubClass();
    info.Protocol = f->protocol();
    info.InterfaceHandle = reinterpret_cast<USBD_INTERFACE_HANDLE> (uintptr_t (2));
    info.NumberOfPipes = pipes;
    for (uint32_t i = 0; i < pipes; ++i)
    {
        UsbPipe* pipe = f->pipeAt (int32_t (i));
        // The caller may ask for more pipes than the interface has; such a record keeps its old
        // contents.
        if (!pipe)
            continue;
        USBD_PIPE_INFORMATION& p = info.Pipes[i];
        p.MaximumPacketSize = pipe->maxPacketSize();
        p.EndpointAddress = pipe->endpointAddress();
        p.Interval = pipe->interval();
        // The low two bits of the endpoint attributes hold the transfer type, with the same values
        // as USBD_PIPE_TYPE: 2 is bulk and 3 is interrupt.
        p.PipeType = USBD_PIPE_TYPE (pipe->attributes() & 3);
        p.PipeHandle = smallHandle (3 + i);
    }
    return STATUS_SUCCESS;
}

NTSTATUS MidiSubDevice::selectInterface (PURB urb, PIRP irp)
{
    QVDevice& d = *kernelDevice()->device();
    if (urb->UrbHeader.Length < offsetof (URB_SELECT_INTERFACE, Interface.Pipes))
        return completeWith (irp, STATUS_INVALID_PARAMETER);
    USBD_INTERFACE_INFORMATION& info = urb->UrbSelectInterface.Interface;
    QVConfigurationDescriptor* c = d.mpSelectedConfiguration;
    QVInterfaceDescriptor* f = c ? c->findInterface (info.InterfaceNumber) : nullptr;
    // An interface with isochronous alternates is refused, so the MIDI driver cannot switch the
    // setting that audio streaming depends on.
    if (f && (f->hasIsocInAlternate() || f->hasIsocOutAlternate()))
        return completeWith (irp, kStatusNoInterface);
    // Any other interface that is not MIDI streaming, or is not found, goes to the lower driver; a
    // MIDI streaming one is answered from its descriptor.
    if (!f || !f->isMidiStreaming())
        return forwardUrb (urb, irp, kernelDevice()->lowerDriver());
    info.Class = f->interfaceClass();
    info.SubClass = f->interfaceSubClass();
    info.Protocol = f->protocol();
    info.Reserved = 0;
    info.InterfaceHandle = reinterpret_cast<USBD_INTERFACE_HANDLE> (uintptr_t (2));
    const uint32_t endpoints = f->numEndpoints();
    // Stricter than the configuration path: if one endpoint does not fit, the request fails
    // instead of returning a shorter list.
    if (pipesThatFit (&info, reinterpret_cast<const uint8_t*> (urb), urb->UrbHeader.Length) < endpoints)
        return completeWith (irp, STATUS_INVALID_PARAMETER);
    info.NumberOfPipes = endpoints;
    for (uint32_t i = 0; i < endpoints; ++i)
    {
        UsbPipe* pipe = f->pipeAt (int32_t (i));
        if (!pipe)
            continue;
        USBD_PIPE_INFORMATION& p = info.Pipes[i];
        p.MaximumPacketSize = pipe->maxPacketSize();
        p.EndpointAddress = pipe->endpointAddress();
        p.Interval = pipe->interval();
        p.PipeHandle = smallHandle (3 + i);
        p.PipeType = pipe->isIsocAudioIn() || pipe->isIsocAudioOut() ? UsbdPipeTypeIsochronous
                     : pipe->type() == UsbPipe::kBulk                ? UsbdPipeTypeBulk
                     : pipe->type() == UsbPipe::kInterrupt           ? UsbdPipeTypeInterrupt
                                                                     : UsbdPipeTypeControl;
    }
    return completeWith (irp, STATUS_SUCCESS);
}

NTSTATUS MidiSubDevice::configurationDescriptor (PURB urb, PIRP irp)
{
    QVKernelDevice* kd = kernelDevice();
    QVDevice& d = *kd->device();
    URB_CONTROL_DESCRIPTOR_REQUEST& r = urb->UrbControlDescriptorRequest;
    if (urb->UrbHeader.Length < sizeof (URB_CONTROL_DESCRIPTOR_REQUEST))
        return completeWith (irp, STATUS_INVALID_PARAMETER);
    QVConfigurationDescriptor* c = d.mpSelectedConfiguration;
    QVInterfaceDescriptor* used = midiInterfaceUsed (d);
    // A reduced descriptor is built when the MIDI interface is known and the buffer can hold the
    // 9-byte header. Other descriptor types, devices in the full-descriptor group and shorter
    // buffers go to the device itself.
    if (r.DescriptorType != USB_CONFIGURATION_DESCRIPTOR_TYPE || d.identity().is (UsbDeviceGroups::kFullDescriptorMidiIf) ||
        !d.mVendorInterface || !c || !c->header() || !used || !r.TransferBuffer || r.TransferBufferLength < 9)
        return forwardUrb (urb, irp, kd->lowerDriver());
    // The audio control interface, when there is one, goes before the MIDI interface, and the
    // interface count at offset 4 becomes 2 instead of 1.
    QVInterfaceDescriptor* parts[2] = { used, nullptr };
    if (d.mVendorInterface->isAudioControl())
        parts[0] = d.mVendorInterface, parts[1] = used;
    uint32_t total = 9;
    for (QVInterfaceDescriptor* f : parts)
        if (f)
            total += f->blockLength();
    auto* out = static_cast<uint8_t*> (r.TransferBuffer);
    const uint8_t* real = c->header();
    out[0] = 9;
    out[1] = USB_CONFIGURATION_DESCRIPTOR_TYPE;
    // The total is stored low byte first: 300 bytes are written as 0x2C, 0x01.
    out[2] = uint8_t (total);
    out[3] = uint8_t (total >> 8);
    out[4] = parts[1] ? 2 : 1;
    // Configuration value, string index, attributes and power are taken over from the real
    // descriptor.
    out[5] = real[5];
    out[6] = real[6];
    out[7] = real[7];
    out[8] = real[8];
    uint32_t length = 9;
    // A buffer too small for the whole gets the header alone, with the full total in it. With a
    // 40-byte interface block a 9-byte request returns 9 bytes that announce 49, and the caller
    // can ask again with enough room.
    if (r.TransferBufferLength >= total)
        for (QVInterfaceDescriptor* f : parts)
            if (f && f->descriptorBytes())
            {
                std::memcpy (out + length, f->descriptorBytes(), f->blockLength());
                length += f->blockLength();
            }
    r.TransferBufferLength = length;
    return completeWith (irp, STATUS_SUCCESS);
}

NTSTATUS MidiSubDevice::forwardUrb (PURB urb, PIRP irp, PDEVICE_OBJECT lowerDevice)
{
    QVKernelDevice* kd = kernelDevice();
    if (!mStarted || !lowerDevice)
        return completeWith (irp, STATUS_NO_SUCH_DEVICE);
    // While paused, a caller above PASSIVE_LEVEL cannot sleep and is told the device is busy; one
    // at PASSIVE_LEVEL is held back for a second and then goes on.
    if (mPauseRequests)
    {
        if (KeGetCurrentIrql() > PASSIVE_LEVEL)
            return completeWith (irp, STATUS_DEVICE_BUSY);
        threadSleep (1000);
    }
    replaceHandles (urb, kd->handleTable(), 0);

    KIRQL irql;
    // Two submitters could otherwise claim the same entry between the test of inUse and its
    // setting.
    KeAcquireSpinLock (&mForwardLock, &irql);
    MidiIrpPool* pool = kd->mIrpPool;
    if (!kd->canAcceptIoRequests() || !pool)
    {
        KeReleaseSpinLock (&mForwardLock, irql);
        return completeWith (irp, STATUS_NO_SUCH_DEVICE);
    }
    // Counts the transfer as outstanding on the kernel device until poolCompletion() runs, or
    // until the exit below when no entry is free.
    kd->ioIncrement();
    MidiIrpPool::Entry* entry = nullptr;
    for (uint32_t i = 0; i < pool->count && !entry; ++i)
    {
        MidiIrpPool::Entry& e = pool->entries[i];
        // An entry may have no IRP, because its allocation failed or cancelAll() gave it up.
        if (!e.inUse && e.irp)
        {
            e.inUse = 1;
            entry = &e;
        }
    }
    if (!entry)
    {
        KeReleaseSpinLock (&mForwardLock, irql);
        kd->ioDecrement();
        return completeWith (irp, STATUS_INSUFFICIENT_RESOURCES);
    }
    PIRP request = entry->irp;
    // Resets the IRP after its previous use; the stack location and the completion routine must be
    // set again afterwards.
    IoReuseIrp (request, STATUS_SUCCESS);
    entry->incoming = irp;
    entry->kernelDevice = kd;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (request);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    next->Parameters.Others.Argument1 = urb;
    // Called on success, error and cancel alike, since each outcome has to finish the caller's
    // request and free the entry.
    IoSetCompletionRoutine (request, &poolCompletion, entry, TRUE, TRUE, TRUE);
    // Must precede IoCallDriver(): the lower driver may finish at once, and the caller's request
    // would then be completed before this routine returns STATUS_PENDING.
    IoMarkIrpPending (irp);
    // Released before the call down. The completion can run inside it, and an owner that submits
    // its next transfer from there would come back for this same spin lock.
    KeReleaseSpinLock (&mForwardLock, irql);
    IoCallDriver (lowerDevice, request);
    return STATUS_PENDING;
}

NTSTATUS MidiSubDevice::doProcessPnPIrp (PIRP irp)
{
    QVKernelDevice* kd = kernelDevice();
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation (irp);
    const UCHAR minor = stack->MinorFunction;
    NTSTATUS status = STATUS_SUCCESS;
    // Starts from the value in the request, so queries that are not answered here keep what was
    // already stored.
    ULONG_PTR information = irp->IoStatus.Information;
    switch (minor)
    {
        case IRP_MN_START_DEVICE:
            // The pool is created before the child is marked as started, so it is ready when
            // transfers are let in. forwardUrb() refuses transfers when there is no pool.
            if (kd->device() && !kd->device()->identity().hasAjBulkChannel())
                kd->createMidiIrpPool (kPoolEntries);
            markStarted();
            break;
        case IRP_MN_REMOVE_DEVICE:
            DbgPrint ("...REMOVE MIDI\n");
            kd->notifyMidiDetach();
            // Stopped before the cancel, so new transfers are turned away while the pending ones
            // are called back, and the pool is freed last. The device object stays; termChild()
            // deletes it.
            markStopped();
            kd->cancelMidiIrps();
            kd->freeMidiIrpPool();
            break;
        case IRP_MN_STOP_DEVICE: markStopped(); break;
        case IRP_MN_QUERY_DEVICE_RELATIONS:
            // The child names itself as the target device; other relation types keep their status.
            if (stack->Parameters.QueryDeviceRelations.Type != TargetDeviceRelation)
            {
                status = irp->IoStatus.Status;
                break;
            }
            else
            {
                auto* relations = static_cast<PDEVICE_RELATIONS> (ExAllocatePoolWithTag (PagedPool, sizeof (DEVICE_RELATIONS), 0x5A715364));
                if (!relations)
                {
                    status = STATUS_INSUFFICIENT_RESOURCES;
                    break;
                }
                relations->Count = 1;
                relations->Objects[0] = deviceObject();
                // The receiver of the list drops this reference and frees the list, so both pass
                // to it with the request.
                ObReferenceObject (deviceObject());
                information = reinterpret_cast<ULONG_PTR> (relations);
            }
            break;
        case IRP_MN_QUERY_CAPABILITIES:
            // Allows installation without dialogs and removal without a warning to the user.
            if (PDEVICE_CAPABILITIES caps = stack->Parameters.DeviceCapabilities.Capabilities)
                caps->SilentInstall = 1, caps->SurpriseRemovalOK = 1;
            else
                status = STATUS_NOT_SUPPORTED;
            break;
        case IRP_MN_QUERY_DEVICE_TEXT:
        {
            const DEVICE_TEXT_TYPE type = stack->Parameters.QueryDeviceText.DeviceTextType;
            if (type == DeviceTextDescription || type == DeviceTextLocationInformation)
            {
                // The string is handed over in Information, and the PnP manager frees it.
                PWSTR text = makeIdString (mDescription);
                status = text ? STATUS_SUCCESS : STATUS_INSUFFICIENT_RESOURCES;
                information = reinterpret_cast<ULONG_PTR> (text);
            }
            else
                status = irp->IoStatus.Status;
            break;
        }
        case IRP_MN_QUERY_ID:
        {
            const BUS_QUERY_ID_TYPE type = stack->Parameters.QueryId.IdType;
            // The instance ID is a constant, while device, hardware and compatible IDs share the
            // one text made by buildHardwareId(). Other ID types leave the status untouched.
            const char* text = type == BusQueryInstanceID                                                                 ? "ID01"
                               : type == BusQueryDeviceID || type == BusQueryHardwareIDs || type == BusQueryCompatibleIDs ? mHardwareId
                                                                                                                          : nullptr;
            if (!text)
            {
                status = irp->IoStatus.Status;
                break;
            }
            PWSTR id = makeIdString (text);
            status = id ? STATUS_SUCCESS : STATUS_INSUFFICIENT_RESOURCES;
            information = reinterpret_cast<ULONG_PTR> (id);
            break;
        }
        case IRP_MN_QUERY_BUS_INFORMATION:
        case IRP_MN_QUERY_LEGACY_BUS_INFORMATION: status = STATUS_NOT_SUPPORTED; break;
        case IRP_MN_SURPRISE_REMOVAL:
            kd->cancelMidiIrps();
            mSurpriseRemoved = 1;
            break;
        case IRP_MN_QUERY_INTERFACE:
        case IRP_MN_QUERY_RESOURCES:
        case IRP_MN_QUERY_RESOURCE_REQUIREMENTS:
        // A query the child does not answer goes back with its original status, as PnP expects, so
        // a failure already stored there is not turned into a success.
        case 14: status = irp->IoStatus.Status; break;
        default:
            // Minor codes up to 24 without a case of their own, such as the query before a
            // removal, succeed; higher ones keep their status.
            if (minor > 24)
                status = irp->IoStatus.Status;
            break;
    }
    return completeWith (irp, status, information);
}

// The request pool ---------------------------------------------------------------------------------------

MidiIrpPool* MidiIrpPool::create (uint32_t count, CCHAR stackSize)
{
    // Either both blocks exist or null is returned. stackSize must cover the lower driver's stack,
    // because the IRPs are sent straight to it.
    auto* pool = static_cast<MidiIrpPool*> (Core::memAlloc (sizeof (MidiIrpPool)));
    if (!pool)
        return nullptr;
    pool->count = 0;
    KeInitializeEvent (&pool->event, NotificationEvent, FALSE);
    pool->entries = static_cast<Entry*> (Core::memAlloc (sizeof (Entry) * count));
    if (!pool->entries)
    {
        Core::memFree (pool);
        return nullptr;
    }
    std::memset (pool->entries, 0, sizeof (Entry) * count);
    pool->count = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        pool->entries[i].pool = pool;
        // A failed allocation leaves a null IRP and the pool works with fewer entries, since
        // forwardUrb() passes over such an entry.
        pool->entries[i].irp = IoAllocateIrp (stackSize, FALSE);
    }
    return pool;
}

void MidiIrpPool::cancelAll()
{
    // The wait below may block, which is not allowed at raised IRQL.
    if (KeGetCurrentIrql() > PASSIVE_LEVEL)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        Entry& e = entries[i];
        if (!__atomic_load_n (&e.inUse, __ATOMIC_ACQUIRE) || !e.irp)
            continue;
        // Cleared before the cancel: the completion may run inside IoCancelIrp(), and clearing
        // afterwards would erase its signal and leave the wait hanging.
        KeClearEvent (&event);
        if (IoCancelIrp (e.irp))
        {
            // A true result means a cancel routine was called, so poolCompletion() will see the
            // cancel flag and set the event. The flag is then reset for the next use of the IRP.
            KeWaitForSingleObject (&event, Executive, KernelMode, FALSE, nullptr);
            e.irp->Cancel = FALSE;
        }
        else if (__atomic_load_n (&e.inUse, __ATOMIC_ACQUIRE))
            e.irp = nullptr; // its request stays with the lower driver; the entry is not used again
    }
}

void MidiIrpPool::destroy (MidiIrpPool* pool)
{
    if (!pool)
        return;
    // Runs first so that cancelled transfers have left their entries; an IRP whose entry is still
    // in use is not freed here.
    pool->cancelAll();
    for (uint32_t i = 0; i < pool->count; ++i)
        if (pool->entries[i].irp && !pool->entries[i].inUse)
            IoFreeIrp (pool->entries[i].irp);
    Core::memFree (pool->entries);
    Core::memFree (pool);
}
