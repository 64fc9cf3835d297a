/*
 * Plays the USB side of the MIDI binding in memory. Requests sent to the device object reach the
 * static dispatch functions through the driver's table, and these find the fake again through the
 * device extension. A successful bind fills in the caller's record with the two call functions and
 * keeps a copy; from then on output arrives through dataCall and control through controlCall,
 * while input and notifications leave through the callbacks in the copy. mMutex guards the binding
 * and the queues and is released before a callback or the hook runs, so these may call back in.
 */
#include "support/FakeMidiChild.h"

#include "kernel/Simulation.h"

#include <algorithm>
#include <cstring>

namespace midi_test
{

namespace
{
constexpr NTSTATUS kStatusDeviceRemoved = ntStatus (0xC00002B6);
constexpr NTSTATUS kStatusPowerStateInvalid = ntStatus (0xC00002D3);

// The extension holds just a pointer back to the fake, stored by the constructor in both devices,
// so a request to either one finds the same object.
FakeMidiChild* childOf (PDEVICE_OBJECT device) { return *static_cast<FakeMidiChild**> (device->DeviceExtension); }
} // namespace

FakeMidiChild::FakeMidiChild (uint16_t vendorId, uint16_t productId) : mVendorId (vendorId), mProductId (productId)
{
    mDriver.MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = &FakeMidiChild::dispatchInternal;
    mDriver.MajorFunction[IRP_MJ_PNP] = &FakeMidiChild::dispatchPnp;
    mDriver.MajorFunction[IRP_MJ_POWER] = &FakeMidiChild::dispatchPower;
    IoCreateDevice (&mDriver, sizeof (FakeMidiChild*), nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &mPdo);
    *static_cast<FakeMidiChild**> (mPdo->DeviceExtension) = this;
    // A WDM driver cannot attach to a device while this flag is set, and code outside DriverEntry
    // has to clear it itself.
    mPdo->Flags &= ~DO_DEVICE_INITIALIZING;
    IoCreateDevice (&mDriver, sizeof (FakeMidiChild*), nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &mKernelDevice);
    *static_cast<FakeMidiChild**> (mKernelDevice->DeviceExtension) = this;
}

FakeMidiChild::~FakeMidiChild()
{
    IoDeleteDevice (mKernelDevice);
    IoDeleteDevice (mPdo);
}

PDEVICE_OBJECT FakeMidiChild::referencedDevice()
{
    ObReferenceObject (mPdo);
    return mPdo;
}

// bind is what reads the state, so a change affects the next bind request and leaves an existing
// binding as it is.
void FakeMidiChild::setDeviceState (DeviceState state) { mState = state; }

void FakeMidiChild::setMidiInterface (uint32_t interfaceNumber, uint32_t alternateSetting, uint32_t inEndpoint, uint32_t outEndpoint)
{
    mInterface[0] = interfaceNumber;
    mInterface[1] = alternateSetting;
    mInterface[2] = inEndpoint;
    mInterface[3] = outEndpoint;
}

NTSTATUS FakeMidiChild::dispatchInternal (PDEVICE_OBJECT device, PIRP irp)
{
    FakeMidiChild* self = childOf (device);
    PIO_STACK_LOCATION loc = IoGetCurrentIrpStackLocation (irp);
    NTSTATUS status = STATUS_INVALID_DEVICE_REQUEST;
    // Tested before the control code, so while this is on any internal control request is held,
    // not just a bind.
    if (self->mPendBind)
    {
        // Marked before it is stored, because another thread may complete the request as soon as
        // mPended shows it.
        IoMarkIrpPending (irp);
        std::lock_guard<std::mutex> lock (self->mMutex);
        self->mPended = irp;
        return STATUS_PENDING;
    }
    if (loc->Parameters.DeviceIoControl.IoControlCode == QV_MIDI_BIND_IOCTL)
        status = self->bind (static_cast<UsbMidiBindRecord*> (irp->UserBuffer));
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = 0;
    // Completion may free the request, so the return value comes from the local variable and not
    // from the IRP.
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return status;
}

NTSTATUS FakeMidiChild::dispatchPnp (PDEVICE_OBJECT device, PIRP irp)
{
    FakeMidiChild* self = childOf (device);
    PIO_STACK_LOCATION loc = IoGetCurrentIrpStackLocation (irp);
    // Starts from the status already in the request, so minor codes not handled below, and
    // relation queries not answered, go back unchanged.
    NTSTATUS status = irp->IoStatus.Status;
    switch (loc->MinorFunction)
    {
        case IRP_MN_START_DEVICE: status = STATUS_SUCCESS; break;
        case IRP_MN_QUERY_DEVICE_RELATIONS:
            if (loc->Parameters.QueryDeviceRelations.Type == TargetDeviceRelation && self->mAnswerTarget && device == self->mPdo)
            {
                auto* list =
                    static_cast<PDEVICE_RELATIONS> (ExAllocatePoolWithTag (PagedPool, sizeof (DEVICE_RELATIONS), poolTag ("TRel")));
                if (!list)
                {
                    status = STATUS_INSUFFICIENT_RESOURCES;
                    break;
                }
                ObReferenceObject (device);
                list->Count = 1;
                list->Objects[0] = device;
                irp->IoStatus.Information = reinterpret_cast<ULONG_PTR> (list);
                status = STATUS_SUCCESS;
            }
            break;
        case IRP_MN_REMOVE_DEVICE:
            ++self->mPnpRemoves;
            // A child that is no longer bound gets no second notification, though the counter
            // above still rises.
            if (self->bound())
                self->remove();
            status = STATUS_SUCCESS;
            break;
        case IRP_MN_SURPRISE_REMOVAL:
        case IRP_MN_QUERY_REMOVE_DEVICE:
        case IRP_MN_CANCEL_REMOVE_DEVICE:
        case IRP_MN_QUERY_STOP_DEVICE:
        case IRP_MN_CANCEL_STOP_DEVICE:
        case IRP_MN_STOP_DEVICE: status = STATUS_SUCCESS; break;
        default: break;
    }
    irp->IoStatus.Status = status;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return status;
}

NTSTATUS FakeMidiChild::dispatchPower (PDEVICE_OBJECT, PIRP irp)
{
    PoStartNextPowerIrp (irp);
    irp->IoStatus.Status = STATUS_SUCCESS;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return STATUS_SUCCESS;
}

NTSTATUS FakeMidiChild::bind (UsbMidiBindRecord* record)
{
    std::lock_guard<std::mutex> lock (mMutex);
    ++mBindRequests;
    NTSTATUS status = STATUS_SUCCESS;
    if (!record || !record->context || !record->notify || record->version != QV_INTERFACE_VERSION)
        status = STATUS_INVALID_PARAMETER;
    else if (mState == DeviceState::Removed)
        status = kStatusDeviceRemoved;
    else if (mState == DeviceState::NotStarted)
        status = kStatusPowerStateInvalid;
    else if (mState == DeviceState::NotStartedBadState)
        status = STATUS_INVALID_DEVICE_STATE;
    else if (mBound)
        status = STATUS_UNSUCCESSFUL;
    mLastBindStatus = status;
    if (status != STATUS_SUCCESS)
        return status;
    // Given back by a stop or by remove, whichever ends the binding, so the count is 1 while bound
    // and 0 otherwise.
    ++mOutstanding;
    // The answer goes through `self`, while the copy kept below is taken from `record`, so the
    // copy includes these fields when `self` points at the record itself.
    UsbMidiBindRecord* out = record->self;
    out->usbContext = this;
    out->usbDeviceObject = mKernelDevice;
    out->dataCall = &FakeMidiChild::dataCall;
    out->controlCall = &FakeMidiChild::controlCall;
    out->vendorId = mVendorId;
    out->productId = mProductId;
    out->interfaceNumber = mInterface[0];
    out->alternateSetting = mInterface[1];
    out->inEndpoint = mInterface[2];
    out->outEndpoint = mInterface[3];
    std::memcpy (&mCopy, record, sizeof (mCopy));
    mBound = true;
    return STATUS_SUCCESS;
}

bool FakeMidiChild::hasPendedBind() const
{
    std::lock_guard<std::mutex> lock (mMutex);
    return mPended != nullptr;
}

// Ends the held request without running bind, so even STATUS_SUCCESS leaves the fake unbound. The
// pointer is taken out under the lock, so a second call finds nothing and returns.
void FakeMidiChild::completePendedBind (NTSTATUS status)
{
    PIRP irp;
    {
        std::lock_guard<std::mutex> lock (mMutex);
        irp = mPended;
        mPended = nullptr;
    }
    if (!irp)
        return;
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = 0;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
}

bool FakeMidiChild::bound() const
{
    std::lock_guard<std::mutex> lock (mMutex);
    return mBound;
}

UsbMidiBindRecord FakeMidiChild::boundRecord() const { return copy(); }

// After an unbind the copy is all zero, which turns notify and the send functions into no-ops
// through their null checks.
UsbMidiBindRecord FakeMidiChild::copy() const
{
    std::lock_guard<std::mutex> lock (mMutex);
    return mCopy;
}

void FakeMidiChild::setRoom (int port, uint32_t room)
{
    std::lock_guard<std::mutex> lock (mMutex);
    mRoom[port & 1] = room;
}

void FakeMidiChild::setTakeLimit (int port, uint32_t limit)
{
    std::lock_guard<std::mutex> lock (mMutex);
    mTakeLimit[port & 1] = limit;
}

void FakeMidiChild::setChannelRunning (bool running)
{
    std::lock_guard<std::mutex> lock (mMutex);
    mChannelRunning = running;
}

std::vector<uint8_t> FakeMidiChild::taken (int port) const
{
    std::lock_guard<std::mutex> lock (mMutex);
    return mTaken[port & 1];
}

void FakeMidiChild::clearTaken()
{
    std::lock_guard<std::mutex> lock (mMutex);
    mTaken[0].clear();
    mTaken[1].clear();
}

int FakeMidiChild::dataCalls() const
{
    std::lock_guard<std::mutex> lock (mMutex);
    return mDataCalls;
}

void FakeMidiChild::setDataCallHook (std::function<void (uint32_t)> hook)
{
    std::lock_guard<std::mutex> lock (mMutex);
    mHook = std::move (hook);
}

uint32_t FakeMidiChild::dataCall (void* context, uint32_t code, uint32_t argument, void* pointer)
{
    auto* self = static_cast<FakeMidiChild*> (context);
    std::function<void (uint32_t)> hook;
    {
        std::lock_guard<std::mutex> lock (self->mMutex);
        ++self->mDataCalls;
        hook = self->mHook;
    }
    if (hook)
        hook (code);
    std::lock_guard<std::mutex> lock (self->mMutex);
    // Checked after the hook, so if the binding ends while a hook holds the sender, the call takes
    // nothing.
    if (!self->mBound)
        return 0;
    if (code == QV_MIDI_DATA_SEND_PORT0 || code == QV_MIDI_DATA_SEND_PORT1)
    {
        const int port = code == QV_MIDI_DATA_SEND_PORT0 ? 0 : 1;
        if (!self->mChannelRunning)
            return argument;
        if (!pointer)
            return 0;
        // The smallest of the three wins: 10 bytes with room 6 and limit 4 take 4 and leave room
        // 2, so a retry with the other 6 takes 2. clearTaken does not give room back; setRoom
        // does.
        const uint32_t n = std::min ({ argument, self->mRoom[port], self->mTakeLimit[port] });
        const auto* bytes = static_cast<const uint8_t*> (pointer);
        self->mTaken[port].insert (self->mTaken[port].end(), bytes, bytes + n);
        self->mRoom[port] -= n;
        return n;
    }
    if (code == QV_MIDI_DATA_GET_FREE)
        return argument <= 1 ? self->mRoom[argument] : 0;
    return 0;
}

uint32_t FakeMidiChild::controlCall (void* context, uint32_t code, uint32_t, void* pointer)
{
    auto* self = static_cast<FakeMidiChild*> (context);
    if (KeGetCurrentIrql() >= DISPATCH_LEVEL)
        DbgPrint ("ALERT: %s called at DPC level\n", "QVKernelDevice::_MIDICallFunction_Std");
    UsbMidiBindRecord record;
    {
        std::lock_guard<std::mutex> lock (self->mMutex);
        if (!self->mBound)
            return 0;
        record = self->mCopy;
        if (code == QV_MIDI_CONTROL_STOP)
        {
            ++self->mStops;
            self->mBound = false;
            std::memset (&self->mCopy, 0, sizeof (self->mCopy));
            --self->mOutstanding;
            return 1;
        }
        if (code == QV_MIDI_CONTROL_START)
            ++self->mStarts;
    }
    if (code == QV_MIDI_CONTROL_START)
    {
        // The started notification arrives before the call returns, and only when the caller
        // passed the context it bound with; the answer is 1 either way.
        if (pointer == record.context && record.notify)
            record.notify (record.context, QV_MIDI_NOTIFY_STARTED, 0);
        return 1;
    }
    return code == 3 ? 1 : 0;
}

void FakeMidiChild::notify (uint32_t code)
{
    UsbMidiBindRecord r = copy();
    if (r.notify)
        r.notify (r.context, code, 0);
}

void FakeMidiChild::remove()
{
    DbgPrint ("FakeMidiChild - REMOVE MIDI\n");
    // Changed before the notification, so that a bind attempted from inside it is refused.
    mState = DeviceState::Removed;
    notify (QV_MIDI_NOTIFY_REMOVED);
    std::lock_guard<std::mutex> lock (mMutex);
    // The notified driver may already have sent a stop, which lowers the count itself; testing
    // mBound again keeps it from dropping twice.
    if (mBound)
        --mOutstanding;
    mBound = false;
    std::memset (&mCopy, 0, sizeof (mCopy));
}

void FakeMidiChild::sendIn1 (uint8_t byte)
{
    UsbMidiBindRecord r = copy();
    // At this level the receiver may not block or touch pageable memory. The byte lives in this
    // function's parameter, so the pointer is good only until the call returns.
    kernel::sim::ScopedIrql irql (DISPATCH_LEVEL);
    if (r.onMidiIn1)
        r.onMidiIn1 (r.context, &byte);
}

void FakeMidiChild::sendIn4 (const uint8_t (&bytes)[4])
{
    UsbMidiBindRecord r = copy();
    kernel::sim::ScopedIrql irql (DISPATCH_LEVEL);
    if (r.onMidiIn4)
        r.onMidiIn4 (r.context, bytes);
}

void FakeMidiChild::sendDual (const uint8_t (&bytes)[8])
{
    UsbMidiBindRecord r = copy();
    kernel::sim::ScopedIrql irql (DISPATCH_LEVEL);
    if (r.onMidiInDual)
        r.onMidiInDual (r.context, bytes);
}

void FakeMidiChild::sendCounted (const std::vector<uint8_t>& bytes)
{
    UsbMidiBindRecord r = copy();
    kernel::sim::ScopedIrql irql (DISPATCH_LEVEL);
    if (r.onMidiInCounted)
        r.onMidiInCounted (r.context, bytes.data(), uint32_t (bytes.size()));
}

// The length goes through unrounded, so a vector whose size is not a multiple of four reaches the
// receiver with its partial packet.
void FakeMidiChild::sendPackets (const std::vector<uint8_t>& bytes)
{
    UsbMidiBindRecord r = copy();
    kernel::sim::ScopedIrql irql (DISPATCH_LEVEL);
    if (r.onMidiInPackets)
        r.onMidiInPackets (r.context, bytes.data(), uint32_t (bytes.size()));
}

} // namespace midi_test
