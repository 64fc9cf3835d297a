// The simulated host controller and root hub.
#include "usb/UsbBus.h"

#include "kernel/Simulation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

// pdoPnp compares this with the requested interface type before it fills in the function table. A
// query for another type leaves the request's status as it came.
const GUID USB_BUS_INTERFACE_USBDI_GUID = { 0xB1A96A13, 0x3DE0, 0x4574, { 0x9B, 0x01, 0xC0, 0x8F, 0xEA, 0xB3, 0x18, 0xD6 } };

namespace usb
{

namespace
{

// Budget of one servePipe call on a bulk pipe, shared by the requests it gets to. With 512-byte
// packets that is at most 8192 bytes per microframe, with 64-byte packets 1024 bytes per frame.
constexpr int kBulkTransactionsPerUnit = 16;

// An endpoint opened by selectInterface. The object's address is the PipeHandle the driver
// receives, so a port holds its pipes by unique_ptr: the vector may grow without changing a
// handle. Bus state here is guarded by Impl::mutex.
struct Pipe
{
    uint8_t address = 0;
    uint8_t type = 0;
    uint16_t maxPacket = 0;
    // At least 1, which keeps the polling period in servePipe from being zero. A full-speed
    // interrupt pipe counts it in frames, a high-speed one uses it as an exponent.
    uint8_t interval = 1;
    uint8_t interfaceNumber = 0;
    // Checked when a transfer is submitted, not when queued ones are served. Pipe resets,
    // clear-stall requests and a port reset lift it.
    bool halted = false;
    // The frame after the last one covered by the latest accepted isochronous request. ASAP
    // requests start here, so a driver that keeps several queued gets them back to back.
    uint32_t nextAsapFrame = 0;
    // Served from the front, in order of submission; a request stays at the front across frames
    // until it is finished or taken out.
    std::deque<PIRP> queue;
};

// Endpoint 0 stands for every endpoint of the port. Checks for control-request faults pass 0 and
// so match only entries stored with 0.
struct FaultEntry
{
    Fault fault;
    uint8_t endpoint;
};

struct PdoExtension;

// What Fault::corruptInPackets does to the bytes of an IN transaction.
void garble (uint8_t* bytes, size_t n)
{
    // The XOR value runs from 0x5A to 0x99 and repeats every 64 bytes. It is never zero, so each
    // byte changes: a 0x00 at index 0 becomes 0x5A, at index 1 0x5B.
    for (size_t i = 0; i < n; ++i)
        bytes[i] ^= uint8_t (0x5A + i % 0x40);
}

} // namespace

// State shared by driver calls, the clock and the cycle workers. Requests taken off a queue under
// the mutex are gathered in a done list and completed after it is released, because a completion
// routine may submit again and pdoInternal takes the same non-recursive mutex. Device models are
// called with the mutex held, so a model must not call back into bus methods that lock it.
struct UsbBus::Impl
{
    struct Port
    {
        int number = 0;
        std::shared_ptr<UsbDeviceModel> model;
        std::string serial;
        PDEVICE_OBJECT pdo = nullptr;
        std::string instanceId;
        // Goes false at the start of an unplug or cycle, while the port is still listed. Requests
        // the driver sends during its removal then fail as device gone, and serve skips the port.
        bool connected = false;
        bool cycling = false; // a cycle was accepted and its re-enumeration has not run yet
        // The model's bytes for the selected configuration, against which selectInterface looks up
        // interfaces. Empty means unconfigured, and select-interface requests are refused.
        std::vector<uint8_t> config;
        std::vector<std::unique_ptr<Pipe>> pipes;
        std::vector<FaultEntry> faults;
        // Control requests parked by Fault::holdControlRequests. They have a cancel routine like
        // queued transfers and leave by release, cancellation, detach or cycle.
        std::deque<PIRP> heldControl;
        Stats stats;
    };

    // Guards the port map and what hangs off it: pipes, queues, faults and counters. Not held
    // while requests complete or while the PnP manager or the listener is called.
    mutable std::mutex mutex;
    std::map<int, std::unique_ptr<Port>> ports;
    PDRIVER_OBJECT busDriver = nullptr;
    PDRIVER_OBJECT functionDriver = nullptr;
    Listener* listener = nullptr;
    // Microframes since the bus was created. Only step advances it; being atomic, it can be read
    // for the frame number without the mutex.
    std::atomic<uint64_t> now { 0 };
    std::mutex stepMutex; // one frame service at a time
    std::thread clockThread;
    std::atomic<bool> running { false };
    // One thread per accepted port cycle. Finished threads stay here until detach or the
    // destructor joins them.
    std::vector<std::thread> workers;
    std::mutex workerMutex;

    Port* portOf (PDEVICE_OBJECT pdo);
    bool hasFault (Port& p, Fault f, uint8_t endpoint) const
    {
        return std::any_of (p.faults.begin(), p.faults.end(),
                            [&] (const FaultEntry& e) { return e.fault == f && (e.endpoint == endpoint || e.endpoint == 0); });
    }
    // Removes the first matching entry only, so a fault injected twice takes effect twice.
    void takeFault (Port& p, Fault f, uint8_t endpoint)
    {
        auto it = std::find_if (p.faults.begin(), p.faults.end(),
                                [&] (const FaultEntry& e) { return e.fault == f && (e.endpoint == endpoint || e.endpoint == 0); });
        if (it != p.faults.end())
            p.faults.erase (it);
    }
    // Compares addresses and does not dereference the handle, so a driver may pass garbage here
    // and just gets null.
    Pipe* findPipe (Port& p, void* handle)
    {
        for (auto& pipe : p.pipes)
            if (pipe.get() == handle)
                return pipe.get();
        return nullptr;
    }
    NTSTATUS urb (Port& p, PIRP irp, PURB urb, std::vector<PIRP>& done);
    NTSTATUS selectConfiguration (Port& p, URB_SELECT_CONFIGURATION& u, std::vector<PIRP>& done);
    NTSTATUS selectInterface (Port& p, USBD_INTERFACE_INFORMATION* info, size_t room, std::vector<PIRP>& done);
    void abortQueue (std::deque<PIRP>& q, USBD_STATUS status, NTSTATUS ntStatus, std::vector<PIRP>& done);
    NTSTATUS queueTransfer (Port& p, std::deque<PIRP>& q, PIRP irp);
    void serve (uint64_t microframe, std::vector<PIRP>& done);
    void servePipe (Port& p, Pipe& pipe, uint64_t microframe, std::vector<PIRP>& done);
    int attachLocked (std::shared_ptr<UsbDeviceModel> model, const std::string& serial, int wantedPort);
    void startAttached (int port);
    void cyclePort (int port);
};

namespace
{

// Holds the port's number, not a pointer to it, since a port can be erased while its device object
// is still referenced. Users look the number up under the mutex and must cope with finding
// nothing.
struct PdoExtension
{
    UsbBus::Impl* bus;
    int port;
};

// The direct pointer wins over the MDL. Null comes back when neither is given or the mapping
// fails; callers accept that only for a transfer of zero length.
void* transferBuffer (PVOID buffer, PMDL mdl)
{
    if (buffer)
        return buffer;
    return mdl ? MmGetSystemAddressForMdlSafe (mdl, NormalPagePriority) : nullptr;
}

// Completion routines run at DISPATCH_LEVEL, as they do under a real host controller. Call this
// without the bus mutex. The list is emptied at the end so that step can reuse it for the next
// microframe.
void completeAll (std::vector<PIRP>& done)
{
    if (done.empty())
        return;
    KIRQL old;
    KeRaiseIrql (DISPATCH_LEVEL, &old);
    for (PIRP irp : done)
        IoCompleteRequest (irp, IO_NO_INCREMENT);
    KeLowerIrql (old);
    done.clear();
}

// Drivers read the URB status as well as the IRP status, and may free the URB in their completion
// routine, so both are written before the request is completed.
void setResult (PIRP irp, PURB urb, USBD_STATUS usbd, NTSTATUS status)
{
    urb->UrbHeader.Status = usbd;
    irp->IoStatus.Status = status;
}

// Several USB errors share one NTSTATUS: a stall and a halted pipe both become
// STATUS_UNSUCCESSFUL. A driver that must tell them apart has to read the URB's own status.
NTSTATUS ntFromUsbd (USBD_STATUS s)
{
    if (USBD_SUCCESS (s))
        return STATUS_SUCCESS;
    if (s == USBD_STATUS_CANCELED)
        return STATUS_CANCELLED;
    if (s == USBD_STATUS_DEVICE_GONE)
        return STATUS_DEVICE_NOT_CONNECTED;
    if (s == USBD_STATUS_INVALID_PARAMETER || s == USBD_STATUS_INVALID_PIPE_HANDLE || s == USBD_STATUS_INVALID_URB_FUNCTION ||
        s == USBD_STATUS_BUFFER_TOO_SMALL)
        return STATUS_INVALID_PARAMETER;
    return STATUS_UNSUCCESSFUL;
}

PURB urbOf (PIRP irp) { return static_cast<PURB> (IoGetCurrentIrpStackLocation (irp)->Parameters.Others.Argument1); }

// Entered with the system cancel spin lock held, which is released before the bus mutex is taken.
// The request may sit in a pipe queue, among the held control requests or, if abortQueue or
// servePipe has already dropped it, nowhere; removal copes with each case. Whoever dropped it
// failed to claim it, so completing it here happens exactly once.
void cancelTransfer (PDEVICE_OBJECT device, PIRP irp)
{
    IoReleaseCancelSpinLock (irp->CancelIrql);
    auto* ext = static_cast<PdoExtension*> (device->DeviceExtension);
    {
        std::lock_guard<std::mutex> lock (ext->bus->mutex);
        auto it = ext->bus->ports.find (ext->port);
        if (it != ext->bus->ports.end())
        {
            auto& p = *it->second;
            auto drop = [irp] (std::deque<PIRP>& q) { q.erase (std::remove (q.begin(), q.end(), irp), q.end()); };
            drop (p.heldControl);
            for (auto& pipe : p.pipes)
                drop (pipe->queue);
        }
    }
    setResult (irp, urbOf (irp), USBD_STATUS_CANCELED, STATUS_CANCELLED);
    irp->IoStatus.Information = 0;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
}

// Takes a queued request out of the stack's hands; false when a cancel routine owns it now.
bool claim (PIRP irp) { return IoSetCancelRoutine (irp, nullptr) != nullptr; }

// Finds a configuration by its bConfigurationValue (byte 5), which need not equal its index: value
// 1 is commonly found at index 0. Byte 17 of the device descriptor is the number of
// configurations; with a descriptor too short to hold it, just index 0 is tried.
std::vector<uint8_t> modelConfiguration (UsbDeviceModel& m, uint8_t value)
{
    std::vector<uint8_t> dev = m.deviceDescriptor();
    int count = dev.size() >= 18 ? dev[17] : 1;
    for (int i = 0; i < count; ++i)
    {
        std::vector<uint8_t> c = m.configurationDescriptor (uint8_t (i));
        if (c.size() >= 9 && c[5] == value)
            return c;
    }
    return {};
}

// Bus interface functions.
void busReference (PVOID) {}
// Reference and dereference count nothing, so holding the interface does not keep the device
// extension behind BusContext alive. A driver must stop calling through the table before its
// device goes away.
void busDereference (PVOID) {}
void busVersion (PVOID, USBD_VERSION_INFORMATION* v, ULONG* caps)
{
    if (v)
        *v = USBD_VERSION_INFORMATION { 0x600, 0x200 };
    if (caps)
        *caps = 0;
}
NTSTATUS busTime (PVOID context, ULONG* frame)
{
    auto* ext = static_cast<PdoExtension*> (context);
    // Eight microframes make a frame for devices of either speed: a clock of 8005 reports frame
    // 1000. No lock is needed for the atomic read.
    if (frame)
        *frame = ULONG (ext->bus->now.load() / 8);
    return STATUS_SUCCESS;
}
NTSTATUS busSubmitIsoOut (PVOID, PURB) { return STATUS_NOT_SUPPORTED; }
NTSTATUS busInformation (PVOID, ULONG, PVOID, ULONG*, ULONG* actual)
{
    if (actual)
        *actual = 0;
    return STATUS_NOT_SUPPORTED;
}
BOOLEAN busHighSpeed (PVOID context)
{
    auto* ext = static_cast<PdoExtension*> (context);
    // Takes the bus mutex, so it cannot be called from a device model's callbacks. A port that has
    // gone reports false.
    std::lock_guard<std::mutex> lock (ext->bus->mutex);
    auto it = ext->bus->ports.find (ext->port);
    return it != ext->bus->ports.end() && it->second->model->highSpeed();
}

// Two terminators are written, so the same buffer serves as a single string and as the
// double-terminated list that hardware IDs require. For "AB" that is (2 + 2) * 2 = 8 bytes. The
// receiver of the query frees it.
PWSTR poolString (const std::u16string& s)
{
    auto* p = static_cast<PWSTR> (ExAllocatePoolWithTag (PagedPool, (s.size() + 2) * 2, poolTag ("UsbI")));
    if (p)
    {
        std::memcpy (p, s.data(), s.size() * 2);
        p[s.size()] = 0;
        p[s.size() + 1] = 0;
    }
    return p;
}

// The physical device is the bottom of its stack, so requests are completed here and not passed
// on. A minor function without an answer is completed with the status it arrived with, as PnP
// requires of bus drivers.
NTSTATUS pdoPnp (PDEVICE_OBJECT device, PIRP irp)
{
    auto* ext = static_cast<PdoExtension*> (device->DeviceExtension);
    PIO_STACK_LOCATION s = IoGetCurrentIrpStackLocation (irp);
    NTSTATUS status = irp->IoStatus.Status;
    switch (s->MinorFunction)
    {
        // Start, stop and removal need no work at this level: the port's state changes in attach,
        // detach and cyclePort, which also delete the device object once removal is over.
        case IRP_MN_START_DEVICE:
        case IRP_MN_QUERY_STOP_DEVICE:
        case IRP_MN_STOP_DEVICE:
        case IRP_MN_CANCEL_STOP_DEVICE:
        case IRP_MN_QUERY_REMOVE_DEVICE:
        case IRP_MN_CANCEL_REMOVE_DEVICE:
        case IRP_MN_REMOVE_DEVICE:
        case IRP_MN_SURPRISE_REMOVAL: status = STATUS_SUCCESS; break;
        case IRP_MN_QUERY_CAPABILITIES:
        {
            PDEVICE_CAPABILITIES c = s->Parameters.DeviceCapabilities.Capabilities;
            if (c)
            {
                c->Removable = 1;
                c->SurpriseRemovalOK = 1;
                c->Address = ULONG (ext->port);
                c->DeviceState[PowerSystemWorking] = PowerDeviceD0;
                for (int i = PowerSystemSleeping1; i <= PowerSystemShutdown; ++i)
                    c->DeviceState[i] = PowerDeviceD3;
            }
            status = STATUS_SUCCESS;
            break;
        }
        case IRP_MN_QUERY_INTERFACE:
        {
            const GUID* type = s->Parameters.QueryInterface.InterfaceType;
            auto* out = reinterpret_cast<USB_BUS_INTERFACE_USBDI_V1*> (s->Parameters.QueryInterface.Interface);
            USHORT version = s->Parameters.QueryInterface.Version;
            USHORT size = s->Parameters.QueryInterface.Size;
            if (type && *type == USB_BUS_INTERFACE_USBDI_GUID && out)
            {
                // The version 0 table is the leading part of version 1. A driver asking for
                // version 0 needs room for that part alone, and the copy below writes only as many
                // bytes, so its shorter structure is not overrun.
                size_t need =
                    version >= USB_BUSIF_USBDI_VERSION_1 ? sizeof (USB_BUS_INTERFACE_USBDI_V1) : sizeof (USB_BUS_INTERFACE_USBDI_V0);
                if (size < need)
                {
                    status = STATUS_INVALID_PARAMETER;
                    break;
                }
                USB_BUS_INTERFACE_USBDI_V1 bi {};
                bi.Size = USHORT (need);
                bi.Version = version >= 1 ? 1 : 0;
                bi.BusContext = ext;
                bi.InterfaceReference = busReference;
                bi.InterfaceDereference = busDereference;
                bi.GetUSBDIVersion = busVersion;
                bi.QueryBusTime = busTime;
                bi.SubmitIsoOutUrb = busSubmitIsoOut;
                bi.QueryBusInformation = busInformation;
                bi.IsDeviceHighSpeed = busHighSpeed;
                std::memcpy (out, &bi, need);
                status = STATUS_SUCCESS;
            }
            break;
        }
        case IRP_MN_QUERY_ID:
        {
            std::string id;
            {
                // The lock covers just the copy of the string. A port that is gone leaves id
                // empty, so text stays empty and the status unchanged.
                std::lock_guard<std::mutex> lock (ext->bus->mutex);
                auto it = ext->bus->ports.find (ext->port);
                if (it != ext->bus->ports.end())
                    id = it->second->instanceId;
            }
            // The last backslash splits the id: USB\VID_1234&PID_0001\7 gives the device id
            // USB\VID_1234&PID_0001 and the instance id 7.
            std::string deviceId = id.substr (0, id.rfind ('\\'));
            std::string text;
            switch (s->Parameters.QueryId.IdType)
            {
                case BusQueryDeviceID:
                case BusQueryHardwareIDs: text = deviceId; break;
                case BusQueryInstanceID: text = id.substr (id.rfind ('\\') + 1); break;
                default: break;
            }
            if (!text.empty())
            {
                irp->IoStatus.Information = ULONG_PTR (poolString (kernel::sim::toUtf16 (text)));
                status = irp->IoStatus.Information ? STATUS_SUCCESS : STATUS_INSUFFICIENT_RESOURCES;
            }
            break;
        }
        case IRP_MN_QUERY_DEVICE_RELATIONS:
            if (s->Parameters.QueryDeviceRelations.Type == TargetDeviceRelation)
            {
                auto* r = static_cast<PDEVICE_RELATIONS> (ExAllocatePoolWithTag (PagedPool, sizeof (DEVICE_RELATIONS), poolTag ("UsbR")));
                if (r)
                {
                    r->Count = 1;
                    r->Objects[0] = device;
                    // Objects in a relations list carry a reference that the receiver drops;
                    // without this one the device's count would fall too low.
                    ObReferenceObject (device);
                    irp->IoStatus.Information = ULONG_PTR (r);
                    status = STATUS_SUCCESS;
                }
                else
                {
                    status = STATUS_INSUFFICIENT_RESOURCES;
                }
            }
            break;
        default: break;
    }
    irp->IoStatus.Status = status;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return status;
}

NTSTATUS pdoPower (PDEVICE_OBJECT, PIRP irp)
{
    // Must come before completion, since the request can no longer be touched after it.
    PoStartNextPowerIrp (irp);
    irp->IoStatus.Status = STATUS_SUCCESS;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return STATUS_SUCCESS;
}

NTSTATUS pdoCreateClose (PDEVICE_OBJECT, PIRP irp)
{
    irp->IoStatus.Status = STATUS_SUCCESS;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return STATUS_SUCCESS;
}

// Handles the function driver's requests in two stages: under the bus mutex it decides the
// outcome, and after releasing it completes requests and starts a cycle. Completing under the lock
// would deadlock as soon as a completion routine submitted again.
NTSTATUS pdoInternal (PDEVICE_OBJECT device, PIRP irp)
{
    auto* ext = static_cast<PdoExtension*> (device->DeviceExtension);
    UsbBus::Impl& bus = *ext->bus;
    PIO_STACK_LOCATION s = IoGetCurrentIrpStackLocation (irp);
    ULONG code = s->Parameters.DeviceIoControl.IoControlCode;
    std::vector<PIRP> done;
    NTSTATUS status = STATUS_INVALID_DEVICE_REQUEST;
    bool pending = false;
    bool cycle = false;
    {
        std::unique_lock<std::mutex> lock (bus.mutex);
        auto it = bus.ports.find (ext->port);
        UsbBus::Impl::Port* port = it == bus.ports.end() ? nullptr : it->second.get();
        // After a cycle the same port number belongs to a new device object. Comparing the
        // pointers keeps a request sent to the old one from reaching the new enumeration.
        if (!port || port->pdo != device)
        {
            status = STATUS_NO_SUCH_DEVICE;
        }
        else if (code == IOCTL_INTERNAL_USB_SUBMIT_URB)
        {
            auto* u = static_cast<PURB> (s->Parameters.Others.Argument1);
            if (!u)
            {
                status = STATUS_INVALID_PARAMETER;
            }
            else if (!port->connected)
            {
                u->UrbHeader.Status = USBD_STATUS_DEVICE_GONE;
                status = STATUS_DEVICE_NOT_CONNECTED;
            }
            else
            {
                port->stats.urbs++;
                status = bus.urb (*port, irp, u, done);
                pending = status == STATUS_PENDING;
            }
        }
        else if (code == IOCTL_INTERNAL_USB_GET_PORT_STATUS)
        {
            auto* out = static_cast<ULONG*> (s->Parameters.Others.Argument1);
            if (out)
                *out = port->connected ? (USBD_PORT_ENABLED | USBD_PORT_CONNECTED) : 0;
            status = out ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
        }
        else if (code == IOCTL_INTERNAL_USB_RESET_PORT)
        {
            port->stats.portResets++;
            // Port reset lifts the halts but keeps the configuration, the pipes and their queued
            // transfers.
            for (auto& pipe : port->pipes)
                pipe->halted = false;
            status = port->connected ? STATUS_SUCCESS : STATUS_DEVICE_NOT_CONNECTED;
        }
        else if (code == IOCTL_INTERNAL_USB_CYCLE_PORT)
        {
            // One re-enumeration at a time: a port already being cycled is no longer connected.
            port->stats.portCycles++;
            // A refused cycle still counts in portCycles, but starts no worker.
            cycle = port->connected && !port->cycling;
            port->cycling = port->cycling || cycle;
            status = cycle ? STATUS_SUCCESS : STATUS_DEVICE_NOT_CONNECTED;
        }
    }
    // Transfers this request aborted are completed before the request itself, so a driver waiting
    // for its abort sees them come back first. Those already being cancelled complete on their
    // own.
    completeAll (done);
    // From the moment the mutex was released the clock thread may have completed a pending
    // request, so irp must not be touched here.
    if (pending)
        return STATUS_PENDING;
    if (cycle)
    {
        // Re-enumeration runs the PnP manager's removal and arrival: not inside the driver's call.
        std::lock_guard<std::mutex> wl (bus.workerMutex);
        // The number is copied into the thread because cyclePort deletes this device object, and
        // ext with it.
        int port = ext->port;
        bus.workers.emplace_back ([&bus, port] { bus.cyclePort (port); });
    }
    irp->IoStatus.Status = status;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return status;
}

NTSTATUS busEntry (PDRIVER_OBJECT d, PUNICODE_STRING)
{
    d->MajorFunction[IRP_MJ_CREATE] = pdoCreateClose;
    d->MajorFunction[IRP_MJ_CLOSE] = pdoCreateClose;
    d->MajorFunction[IRP_MJ_CLEANUP] = pdoCreateClose;
    d->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = pdoInternal;
    d->MajorFunction[IRP_MJ_PNP] = pdoPnp;
    d->MajorFunction[IRP_MJ_POWER] = pdoPower;
    return STATUS_SUCCESS;
}

} // namespace

// Request blocks ----------------------------------------------------------------------------------
void UsbBus::Impl::abortQueue (std::deque<PIRP>& q, USBD_STATUS usbd, NTSTATUS nt, std::vector<PIRP>& done)
{
    // Needs the bus mutex, and the caller must complete what lands in done after releasing it. The
    // statuses are the caller's choice: releaseHeldControlRequests uses this with success.
    for (PIRP irp : q)
    {
        if (!claim (irp))
            continue; // its cancel routine completes it
        setResult (irp, urbOf (irp), usbd, nt);
        done.push_back (irp);
    }
    // Also drops the requests that could not be claimed. Their cancel routine then finds nothing
    // to remove and simply completes them.
    q.clear();
}

NTSTATUS UsbBus::Impl::queueTransfer (Port&, std::deque<PIRP>& q, PIRP irp)
{
    IoMarkIrpPending (irp);
    irp->Tail.Overlay.DriverContext[1] = nullptr; // progress: packets or bytes done
    // The routine is set first and Cancel checked after, so a cancellation at any moment is
    // noticed. If claim succeeds, no cancel routine ran and the caller finishes the request. If it
    // fails, the routine is already waiting for the bus mutex; the request is queued as usual and
    // the routine takes it out again.
    IoSetCancelRoutine (irp, cancelTransfer);
    if (irp->Cancel && claim (irp))
    {
        // Cancelled before it was queued: the caller completes it.
        urbOf (irp)->UrbHeader.Status = USBD_STATUS_CANCELED;
        return STATUS_CANCELLED;
    }
    q.push_back (irp);
    return STATUS_PENDING;
}

NTSTATUS UsbBus::Impl::selectInterface (Port& p, USBD_INTERFACE_INFORMATION* info, size_t room, std::vector<PIRP>& done)
{
    // room is the number of bytes from info to the end of the request block. Length must cover at
    // least an entry without pipes and stay within room, which also lets selectConfiguration
    // advance by it without leaving the block.
    if (room < interfaceInformationSize (0) || info->Length < interfaceInformationSize (0) || info->Length > room)
        return STATUS_INVALID_PARAMETER;
    auto* config = reinterpret_cast<const USB_CONFIGURATION_DESCRIPTOR*> (p.config.data());
    const USB_INTERFACE_DESCRIPTOR* d = findInterface (config, p.config.size(), config, info->InterfaceNumber, info->AlternateSetting, -1);
    if (!d)
        return STATUS_INVALID_PARAMETER;
    const USB_ENDPOINT_DESCRIPTOR* eps[32];
    size_t n = interfaceEndpoints (config, p.config.size(), d, eps, 32);
    // The entry must have space for each pipe about to be written. This and the checks above come
    // before the old pipes are dropped, so a refused request leaves the interface as it was.
    if (info->Length < interfaceInformationSize (ULONG (n)))
        return STATUS_BUFFER_TOO_SMALL;
    // The interface's old pipes go.
    for (auto it = p.pipes.begin(); it != p.pipes.end();)
    {
        if ((*it)->interfaceNumber == info->InterfaceNumber)
        {
            abortQueue ((*it)->queue, USBD_STATUS_CANCELED, STATUS_CANCELLED, done);
            it = p.pipes.erase (it);
        }
        else
        {
            ++it;
        }
    }
    info->Class = d->bInterfaceClass;
    info->SubClass = d->bInterfaceSubClass;
    info->Protocol = d->bInterfaceProtocol;
    // An opaque nonzero value, for example 0x1002 for interface 2.
    info->InterfaceHandle = reinterpret_cast<USBD_INTERFACE_HANDLE> (uintptr_t (0x1000 + d->bInterfaceNumber));
    info->NumberOfPipes = ULONG (n);
    for (size_t i = 0; i < n; ++i)
    {
        auto pipe = std::make_unique<Pipe>();
        pipe->address = eps[i]->bEndpointAddress;
        // The low two bits of bmAttributes are the transfer type; an isochronous endpoint's
        // synchronisation and usage bits above them are dropped.
        pipe->type = eps[i]->bmAttributes & 3;
        uint16_t w;
        // Descriptor fields may lie at odd addresses, so the 16-bit value is copied bytewise.
        std::memcpy (&w, &eps[i]->wMaxPacketSize, 2);
        pipe->maxPacket = w;
        pipe->interval = eps[i]->bInterval ? eps[i]->bInterval : 1;
        pipe->interfaceNumber = d->bInterfaceNumber;
        USBD_PIPE_INFORMATION& pi = info->Pipes[i];
        pi.MaximumPacketSize = w;
        pi.EndpointAddress = pipe->address;
        pi.Interval = pipe->interval;
        pi.PipeType = USBD_PIPE_TYPE (pipe->type);
        // Taken before the move below, which hands over ownership but leaves the Pipe at the same
        // address.
        pi.PipeHandle = pipe.get();
        // A limit the driver filled in is kept; zero gets 64 KB.
        if (pi.MaximumTransferSize == 0)
            pi.MaximumTransferSize = 0x10000;
        p.pipes.push_back (std::move (pipe));
    }
    p.model->interfaceSelected (d->bInterfaceNumber, d->bAlternateSetting);
    return STATUS_SUCCESS;
}

NTSTATUS UsbBus::Impl::selectConfiguration (Port& p, URB_SELECT_CONFIGURATION& u, std::vector<PIRP>& done)
{
    // Choosing a configuration ends the previous one: queued transfers come back as cancelled, and
    // the old pipe handles are no longer recognised.
    for (auto& pipe : p.pipes)
        abortQueue (pipe->queue, USBD_STATUS_CANCELED, STATUS_CANCELLED, done);
    p.pipes.clear();
    // A null descriptor means unconfigure. The model is told so with configuration value 0.
    if (!u.ConfigurationDescriptor)
    {
        p.config.clear();
        u.ConfigurationHandle = nullptr;
        p.model->configurationSelected (0);
        return STATUS_SUCCESS;
    }
    // Only the configuration value is read from the driver's descriptor. The bytes used from here
    // on come from the model, so a driver passing a trimmed copy still gets the real endpoints.
    std::vector<uint8_t> c = modelConfiguration (*p.model, u.ConfigurationDescriptor->bConfigurationValue);
    if (c.empty())
        return STATUS_INVALID_PARAMETER;
    p.config = c;
    p.model->configurationSelected (c[5]);
    size_t end = u.Hdr.Length;
    if (end < offsetof (URB_SELECT_CONFIGURATION, Interface))
        return STATUS_INVALID_PARAMETER;
    // Interface entries lie one after another inside the request block and are filled in place,
    // which is how pipe handles get back to the driver.
    size_t at = offsetof (URB_SELECT_CONFIGURATION, Interface);
    while (at + interfaceInformationSize (0) <= end)
    {
        auto* info = reinterpret_cast<USBD_INTERFACE_INFORMATION*> (reinterpret_cast<char*> (&u) + at);
        if (info->Length == 0)
            break; // the padding of a request block whose interfaces have no pipes
        NTSTATUS s = selectInterface (p, info, end - at, done);
        if (!NT_SUCCESS (s))
            return s;
        // selectInterface has accepted this Length, so the step is greater than zero and ends
        // inside the block.
        at += info->Length;
    }
    u.ConfigurationHandle = &p;
    return STATUS_SUCCESS;
}

NTSTATUS UsbBus::Impl::urb (Port& p, PIRP irp, PURB u, std::vector<PIRP>& done)
{
    URB_HEADER& h = u->UrbHeader;
    // Writes the URB status and derives the matching NTSTATUS, so that the two agree. Paths that
    // queue the request return STATUS_PENDING instead.
    auto result = [&] (USBD_STATUS s)
    {
        h.Status = s;
        return ntFromUsbd (s);
    };
    switch (h.Function)
    {
        case URB_FUNCTION_SELECT_CONFIGURATION:
        {
            if (h.Length < offsetof (URB_SELECT_CONFIGURATION, Interface))
                return result (USBD_STATUS_INVALID_PARAMETER);
            NTSTATUS s = selectConfiguration (p, u->UrbSelectConfiguration, done);
            return result (NT_SUCCESS (s) ? USBD_STATUS_SUCCESS : USBD_STATUS_INVALID_PARAMETER);
        }
        case URB_FUNCTION_SELECT_INTERFACE:
        {
            if (p.config.empty() || h.Length < offsetof (URB_SELECT_INTERFACE, Interface))
                return result (USBD_STATUS_INVALID_PARAMETER);
            // The interface entry may use what the header's Length leaves after the fixed part.
            NTSTATUS s = selectInterface (p, &u->UrbSelectInterface.Interface, h.Length - offsetof (URB_SELECT_INTERFACE, Interface), done);
            return result (NT_SUCCESS (s) ? USBD_STATUS_SUCCESS : USBD_STATUS_INVALID_PARAMETER);
        }
        case URB_FUNCTION_ABORT_PIPE:
        case URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL:
        case URB_FUNCTION_SYNC_RESET_PIPE:
        case URB_FUNCTION_SYNC_CLEAR_STALL:
        {
            if (h.Length < sizeof (URB_PIPE_REQUEST))
                return result (USBD_STATUS_INVALID_PARAMETER);
            Pipe* pipe = findPipe (p, u->UrbPipeRequest.PipeHandle);
            if (!pipe)
                return result (USBD_STATUS_INVALID_PIPE_HANDLE);
            // Aborting empties the queue but keeps the pipe open and its halt as it is. The three
            // reset and clear-stall functions lift the halt and leave the queue alone.
            if (h.Function == URB_FUNCTION_ABORT_PIPE)
                abortQueue (pipe->queue, USBD_STATUS_CANCELED, STATUS_CANCELLED, done);
            else
                pipe->halted = false;
            return result (USBD_STATUS_SUCCESS);
        }
        case URB_FUNCTION_GET_CURRENT_FRAME_NUMBER:
            if (h.Length < sizeof (URB_FRAME_NUMBER))
                return result (USBD_STATUS_INVALID_PARAMETER);
            u->UrbGetCurrentFrameNumber.FrameNumber = ULONG (now.load() / 8);
            return result (USBD_STATUS_SUCCESS);
        case URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE:
        {
            if (h.Length < sizeof (URB_CONTROL_DESCRIPTOR_REQUEST))
                return result (USBD_STATUS_INVALID_PARAMETER);
            auto& r = u->UrbControlDescriptorRequest;
            std::vector<uint8_t> d;
            if (r.DescriptorType == USB_DEVICE_DESCRIPTOR_TYPE)
                d = p.model->deviceDescriptor();
            else if (r.DescriptorType == USB_CONFIGURATION_DESCRIPTOR_TYPE)
                d = p.model->configurationDescriptor (r.Index);
            else if (r.DescriptorType == USB_STRING_DESCRIPTOR_TYPE)
                d = p.model->stringDescriptor (r.Index, r.LanguageId);
            void* buffer = transferBuffer (r.TransferBuffer, r.TransferBufferMDL);
            // An unknown descriptor type, or one the model does not have, leaves d empty and is
            // answered with a stall, as a device would.
            if (d.empty() || (!buffer && r.TransferBufferLength))
                return result (d.empty() ? USBD_STATUS_STALL_PID : USBD_STATUS_INVALID_PARAMETER);
            // Cuts the descriptor to the driver's buffer and reports the length copied. A driver
            // can ask for 9 bytes of a 32-byte configuration, read wTotalLength from them and ask
            // again for 32.
            r.TransferBufferLength = ULONG (std::min<size_t> (d.size(), r.TransferBufferLength));
            std::memcpy (buffer, d.data(), r.TransferBufferLength);
            return result (USBD_STATUS_SUCCESS);
        }
        case URB_FUNCTION_VENDOR_DEVICE:
        case URB_FUNCTION_VENDOR_INTERFACE:
        case URB_FUNCTION_VENDOR_ENDPOINT:
        case URB_FUNCTION_VENDOR_OTHER:
        case URB_FUNCTION_CLASS_DEVICE:
        case URB_FUNCTION_CLASS_INTERFACE:
        case URB_FUNCTION_CLASS_ENDPOINT:
        case URB_FUNCTION_CLASS_OTHER:
        {
            if (h.Length < sizeof (URB_CONTROL_VENDOR_OR_CLASS_REQUEST))
                return result (USBD_STATUS_INVALID_PARAMETER);
            auto& r = u->UrbControlVendorClassRequest;
            bool vendor = h.Function == URB_FUNCTION_VENDOR_DEVICE || h.Function == URB_FUNCTION_VENDOR_INTERFACE ||
                          h.Function == URB_FUNCTION_VENDOR_ENDPOINT || h.Function == URB_FUNCTION_VENDOR_OTHER;
            uint8_t recipient =
                h.Function == URB_FUNCTION_VENDOR_DEVICE || h.Function == URB_FUNCTION_CLASS_DEVICE         ? kRecipientDevice
                : h.Function == URB_FUNCTION_VENDOR_INTERFACE || h.Function == URB_FUNCTION_CLASS_INTERFACE ? kRecipientInterface
                : h.Function == URB_FUNCTION_VENDOR_ENDPOINT || h.Function == URB_FUNCTION_CLASS_ENDPOINT   ? kRecipientEndpoint
                                                                                                            : kRecipientOther;
            bool in = r.TransferFlags & USBD_TRANSFER_DIRECTION_IN;
            void* buffer = transferBuffer (r.TransferBuffer, r.TransferBufferMDL);
            // wLength in the setup packet has 16 bits, so longer transfers cannot be expressed.
            if ((!buffer && r.TransferBufferLength) || r.TransferBufferLength > 0xFFFF)
                return result (USBD_STATUS_INVALID_PARAMETER);
            ++p.stats.controlRequests;
            // Holding takes precedence over halting. A held request does not reach the model, not
            // even when it is released later.
            if (hasFault (p, Fault::holdControlRequests, 0))
            {
                NTSTATUS s = queueTransfer (p, p.heldControl, irp);
                return s == STATUS_PENDING ? s : result (USBD_STATUS_CANCELED);
            }
            if (hasFault (p, Fault::haltControlRequests, 0))
                return result (USBD_STATUS_HALTED);
            // Builds bmRequestType from its three parts: a vendor IN request to an interface is
            // 0x80 | 0x40 | 1 = 0xC1, a class OUT request to an interface 0x20 | 1 = 0x21.
            SetupPacket setup { uint8_t ((in ? kDirectionIn : 0) | (vendor ? kRequestTypeVendor : kRequestTypeClass) | recipient),
                                r.Request, r.Value, r.Index, uint16_t (r.TransferBufferLength) };
            // Never a null buffer for the model, also for a request without data.
            std::vector<uint8_t> data (std::max<size_t> (1, r.TransferBufferLength));
            if (!in && r.TransferBufferLength)
                std::memcpy (data.data(), buffer, r.TransferBufferLength);
            std::optional<size_t> answer = p.model->controlRequest (setup, data.data());
            if (!answer)
                return result (USBD_STATUS_STALL_PID);
            if (in)
            {
                // Bounds the copy even if the model claims more than was asked. The driver sees
                // the real length: 10 bytes answered to a request for 64 are reported as 10.
                size_t n = std::min<size_t> (*answer, r.TransferBufferLength);
                if (n)
                    std::memcpy (buffer, data.data(), n);
                r.TransferBufferLength = ULONG (n);
                if (hasFault (p, Fault::overlongControlIn, 0))
                    r.TransferBufferLength = ULONG (n + 1);
            }
            return result (USBD_STATUS_SUCCESS);
        }
        case URB_FUNCTION_CLEAR_FEATURE_TO_DEVICE:
            if (h.Length < sizeof (URB_CONTROL_FEATURE_REQUEST))
                return result (USBD_STATUS_INVALID_PARAMETER);
            ++p.stats.clearFeatures;
            // Stands for the device recovering: one injected halt is lifted, so control requests
            // work again unless another was injected.
            takeFault (p, Fault::haltControlRequests, 0);
            return result (USBD_STATUS_SUCCESS);
        case URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER:
        case URB_FUNCTION_ISOCH_TRANSFER:
        {
            bool iso = h.Function == URB_FUNCTION_ISOCH_TRANSFER;
            size_t minimum = iso ? isoUrbSize (0) : sizeof (URB_BULK_OR_INTERRUPT_TRANSFER);
            if (h.Length < minimum)
                return result (USBD_STATUS_INVALID_PARAMETER);
            auto& t = u->UrbBulkOrInterruptTransfer; // same leading layout for both
            Pipe* pipe = findPipe (p, t.PipeHandle);
            if (!pipe)
                return result (USBD_STATUS_INVALID_PIPE_HANDLE);
            // The request function must fit the endpoint type, because servePipe chooses the URB
            // layout by the pipe's type alone.
            if ((pipe->type == USB_ENDPOINT_TYPE_ISOCHRONOUS) != iso)
                return result (USBD_STATUS_INVALID_PARAMETER);
            if (!transferBuffer (t.TransferBuffer, t.TransferBufferMDL) && t.TransferBufferLength)
                return result (USBD_STATUS_INVALID_PARAMETER);
            if (pipe->halted)
                return result (USBD_STATUS_HALTED);
            // The fault is used up by this transfer but the halt it causes remains. Later
            // transfers fail as halted until the driver resets the pipe or clears the stall.
            if (hasFault (p, Fault::stallEndpoint, pipe->address))
            {
                takeFault (p, Fault::stallEndpoint, pipe->address);
                pipe->halted = true;
                return result (USBD_STATUS_STALL_PID);
            }
            if (iso)
            {
                auto& x = u->UrbIsochronousTransfer;
                if (x.NumberOfPackets == 0 || h.Length < isoUrbSize (x.NumberOfPackets))
                    return result (USBD_STATUS_INVALID_PARAMETER);
                for (ULONG i = 0; i < x.NumberOfPackets; ++i)
                {
                    const auto& pk = x.IsoPacket[i];
                    // An IN packet's room runs up to the next packet's offset, or to the buffer's
                    // end for the last: offsets 0, 192 and 384 in 576 bytes give 192 each. Offsets
                    // that go backwards wrap to a huge unsigned length and fail the check below.
                    // servePipe relies on this and does not check again.
                    ULONG length = pipe->address & USB_ENDPOINT_DIRECTION_IN
                                       ? (i + 1 < x.NumberOfPackets ? x.IsoPacket[i + 1].Offset : x.TransferBufferLength) - pk.Offset
                                       : pk.Length;
                    if (pk.Offset > x.TransferBufferLength || length > x.TransferBufferLength - pk.Offset)
                        return result (USBD_STATUS_INVALID_PARAMETER);
                }
                uint32_t current = uint32_t (now.load() / 8);
                if (x.TransferFlags & USBD_START_ISO_TRANSFER_ASAP)
                {
                    // The next frame at the earliest, or straight after the requests already
                    // queued. At frame 100 with nextAsapFrame 108 it starts at 108; after a pause,
                    // with nextAsapFrame 50, at 101.
                    x.StartFrame = std::max (current + 1, pipe->nextAsapFrame);
                }
                else if (int32_t (x.StartFrame - current) <= 0)
                {
                    // Too late: the frames it names have passed.
                    p.stats.lateIsoRequests++;
                    for (ULONG i = 0; i < x.NumberOfPackets; ++i)
                        x.IsoPacket[i].Status = USBD_STATUS_NOT_ACCESSED;
                    x.ErrorCount = x.NumberOfPackets;
                    return result (USBD_STATUS_BAD_START_FRAME);
                }
                bool hs = p.model->highSpeed();
                // Packets take a microframe each at high speed, so the frames are rounded up: 20
                // packets occupy (20 + 7) / 8 = 3 frames. At full speed each packet takes a whole
                // frame.
                pipe->nextAsapFrame = x.StartFrame + (hs ? (x.NumberOfPackets + 7) / 8 : x.NumberOfPackets);
                x.ErrorCount = 0;
            }
            h.Status = USBD_STATUS_PENDING;
            irp->Tail.Overlay.DriverContext[2] = reinterpret_cast<PVOID> (uintptr_t (now.load())); // submitted in
            NTSTATUS s = queueTransfer (p, pipe->queue, irp);
            // The request was cancelled before it could be queued and has no cancel routine any
            // more, so pdoInternal completes it.
            if (s != STATUS_PENDING)
                return result (USBD_STATUS_CANCELED);
            return s;
        }
        default: return result (USBD_STATUS_INVALID_URB_FUNCTION);
    }
}

// Frame service -------------------------------------------------------------------------------------
void UsbBus::Impl::servePipe (Port& p, Pipe& pipe, uint64_t microframe, std::vector<PIRP>& done)
{
    bool hs = p.model->highSpeed();
    bool in = pipe.address & USB_ENDPOINT_DIRECTION_IN;
    // The device's own time unit, microframes at high speed and frames at full speed: microframe
    // 800 is unit 800 or unit 100.
    uint64_t unit = hs ? microframe : microframe / 8;
    if (pipe.type == USB_ENDPOINT_TYPE_INTERRUPT)
    {
        // High speed polls every 2^(interval - 1) microframes: interval 4 means every 8, or once
        // per millisecond. Full speed takes the interval as frames. Between polls the queue is
        // left alone.
        uint64_t period = hs ? (1ull << std::min (15, pipe.interval - 1)) : pipe.interval;
        if (unit % period)
            return;
    }
    int transactions = pipe.type == USB_ENDPOINT_TYPE_BULK ? kBulkTransactionsPerUnit : 1;
    while (!pipe.queue.empty())
    {
        PIRP irp = pipe.queue.front();
        PURB u = urbOf (irp);
        // What earlier units achieved, kept in the IRP itself: packets for isochronous requests,
        // bytes for the others. queueTransfer starts it at zero.
        auto progress = reinterpret_cast<uintptr_t> (irp->Tail.Overlay.DriverContext[1]);
        bool finished = false;
        if (pipe.type == USB_ENDPOINT_TYPE_ISOCHRONOUS)
        {
            auto& x = u->UrbIsochronousTransfer;
            auto* buffer = static_cast<uint8_t*> (transferBuffer (x.TransferBuffer, x.TransferBufferMDL));
            // Each packet has one unit of its own. With StartFrame 100, packet 3 is due in unit
            // 803 at high speed and in unit 103 at full speed.
            uint64_t due = hs ? uint64_t (x.StartFrame) * 8 + progress : uint64_t (x.StartFrame) + progress;
            // The front request is still ahead of the clock, and those behind it wait their turn.
            if (due > unit)
                return;
            auto& pk = x.IsoPacket[progress];
            // The packet's unit passed while an earlier request was at the front. It moves no data
            // and counts as an error, but progress still advances so that the request comes to an
            // end.
            if (due < unit)
            {
                pk.Status = USBD_STATUS_NOT_ACCESSED;
                pk.Length = 0;
                x.ErrorCount++;
            }
            else if (in)
            {
                ULONG room = (progress + 1 < x.NumberOfPackets ? x.IsoPacket[progress + 1].Offset : x.TransferBufferLength) - pk.Offset;
                // One transaction moves at most one packet, even if the driver spaced its offsets
                // wider: a gap of 1024 with a maximum packet of 192 leaves room for 192.
                room = std::min<ULONG> (room, pipe.maxPacket);
                std::optional<size_t> n;
                if (!hasFault (p, Fault::dropInPackets, pipe.address))
                    n = p.model->in (pipe.address, unit, buffer + pk.Offset, room);
                // No data, whether from the model or from the drop fault, is an empty packet with
                // success, not an error: isochronous transfers have no handshake. Drivers have to
                // look at Length.
                pk.Length = ULONG (n ? std::min<size_t> (*n, room) : 0);
                pk.Status = USBD_STATUS_SUCCESS;
                // A corrupted isochronous IN packet arrives whole and successful, its bytes garbled (a link
                // device's frame count and header with them).
                if (hasFault (p, Fault::corruptInPackets, pipe.address))
                    garble (buffer + pk.Offset, pk.Length);
                p.stats.isoPacketsIn++;
            }
            else
            {
                p.model->isochronousOutSubmitted (pipe.address, reinterpret_cast<uintptr_t> (irp->Tail.Overlay.DriverContext[2]));
                // The answer is ignored because isochronous data is not retried; a packet the
                // model turns down is lost.
                p.model->out (pipe.address, unit, buffer + pk.Offset, std::min<ULONG> (pk.Length, pipe.maxPacket));
                pk.Status = USBD_STATUS_SUCCESS;
                p.stats.isoPacketsOut++;
            }
            progress++;
            irp->Tail.Overlay.DriverContext[1] = reinterpret_cast<PVOID> (progress);
            if (progress < x.NumberOfPackets)
                return; // one packet per unit
            finished = true;
            // The request fails as a whole only when each of its packets did. With some errors it
            // succeeds, and the driver finds them in ErrorCount and the packet statuses.
            USBD_STATUS s = x.ErrorCount == x.NumberOfPackets ? USBD_STATUS_ISOCH_REQUEST_FAILED : USBD_STATUS_SUCCESS;
            x.Hdr.Status = s;
            irp->IoStatus.Status = ntFromUsbd (s);
        }
        else
        {
            auto& t = u->UrbBulkOrInterruptTransfer;
            auto* buffer = static_cast<uint8_t*> (transferBuffer (t.TransferBuffer, t.TransferBufferMDL));
            size_t doneBytes = progress;
            bool stop = false;
            while (transactions > 0 && !stop)
            {
                --transactions;
                // A full packet or the rest of the buffer: 1000 bytes in 512-byte packets go as
                // 512 and 488.
                size_t chunk = std::min<size_t> (pipe.maxPacket, t.TransferBufferLength - doneBytes);
                if (in)
                {
                    std::optional<size_t> n;
                    // With the drop fault the model is not asked, so its data stays with it, and
                    // the empty answer takes the NAK path below.
                    if (!hasFault (p, Fault::dropInPackets, pipe.address))
                        n = p.model->in (pipe.address, unit, buffer + doneBytes, chunk);
                    if (!n)
                    {
                        stop = true; // NAK: nothing this unit
                        break;
                    }
                    size_t got = std::min (*n, chunk);
                    // A corrupted bulk or interrupt IN transaction arrives with its bytes garbled.
                    if (hasFault (p, Fault::corruptInPackets, pipe.address))
                        garble (buffer + doneBytes, got);
                    doneBytes += got;
                    (pipe.type == USB_ENDPOINT_TYPE_BULK ? p.stats.bulkIn : p.stats.interruptIn)++;
                    // A packet shorter than the maximum ends an IN transfer, as does a full
                    // buffer. With 512-byte packets and a 2048-byte buffer, 512 bytes followed by
                    // 100 finish it at 612.
                    if (got < pipe.maxPacket || doneBytes == t.TransferBufferLength)
                        finished = true;
                }
                else
                {
                    if (!p.model->out (pipe.address, unit, buffer + doneBytes, chunk))
                    {
                        stop = true;
                        break;
                    }
                    doneBytes += chunk;
                    p.stats.bulkOut++;
                    if (doneBytes == t.TransferBufferLength)
                        finished = true;
                }
                if (finished)
                    break;
            }
            irp->Tail.Overlay.DriverContext[1] = reinterpret_cast<PVOID> (uintptr_t (doneBytes));
            // After a NAK or a spent budget the request keeps its place at the front and resumes
            // at the saved byte in a later unit.
            if (!finished)
                return;
            t.TransferBufferLength = ULONG (doneBytes);
            t.Hdr.Status = USBD_STATUS_SUCCESS;
            irp->IoStatus.Status = STATUS_SUCCESS;
        }
        pipe.queue.pop_front();
        // When claiming fails a cancel routine is under way; it completes the request.
        if (claim (irp))
            done.push_back (irp);
        // A finished bulk request leaves the rest of the budget to the next one in the same unit.
        // A finished isochronous request loops too, and the due check decides whether the next has
        // to wait.
        if (pipe.type != USB_ENDPOINT_TYPE_ISOCHRONOUS && transactions <= 0)
            return;
        if (pipe.type == USB_ENDPOINT_TYPE_INTERRUPT)
            return;
    }
}

void UsbBus::Impl::serve (uint64_t microframe, std::vector<PIRP>& done)
{
    // Held for the whole microframe, so pipes cannot appear or vanish while they are being walked.
    // What finishes goes into done for step to complete later.
    std::lock_guard<std::mutex> lock (mutex);
    for (auto& [number, port] : ports)
    {
        if (!port->connected)
            continue;
        bool hs = port->model->highSpeed();
        // Full-speed devices see every eighth microframe only, so their frame number rises by one
        // per call.
        if (!hs && microframe % 8)
            continue;
        // The model learns the new time before its endpoints are asked for data in that unit.
        port->model->frameStarted (hs ? microframe : microframe / 8);
        for (auto& pipe : port->pipes)
            servePipe (*port, *pipe, microframe, done);
    }
}

UsbBus::Impl::Port* UsbBus::Impl::portOf (PDEVICE_OBJECT pdo)
{
    for (auto& [n, p] : ports)
        if (p->pdo == pdo)
            return p.get();
    return nullptr;
}

// The caller holds the bus mutex. A wanted number of 0 takes the lowest free one, so with ports 1
// and 3 in use the device gets 2; cyclePort passes the old number to keep it. Returns -1 if no
// device object can be created. Starting the device is left to startAttached, which must run
// without the mutex.
int UsbBus::Impl::attachLocked (std::shared_ptr<UsbDeviceModel> model, const std::string& serial, int wanted)
{
    int number = wanted;
    if (number <= 0)
        for (number = 1; ports.count (number); ++number)
        {
        }
    PDEVICE_OBJECT pdo = nullptr;
    if (!NT_SUCCESS (IoCreateDevice (busDriver, sizeof (PdoExtension), nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &pdo)))
        return -1;
    auto* ext = static_cast<PdoExtension*> (pdo->DeviceExtension);
    // The extension has to be filled in before the initializing flag is cleared, because from then
    // on other drivers may attach and send requests.
    ext->bus = this;
    ext->port = number;
    pdo->Flags &= ~DO_DEVICE_INITIALIZING;
    auto port = std::make_unique<Port>();
    port->number = number;
    port->model = std::move (model);
    port->serial = serial;
    port->pdo = pdo;
    port->connected = true;
    std::vector<uint8_t> d = port->model->deviceDescriptor();
    // Vendor and product id are little-endian at bytes 8 and 10: bytes 34 12 give 0x1234. A
    // descriptor shorter than 18 bytes gives zero for both.
    unsigned vid = d.size() >= 18 ? unsigned (d[8] | d[9] << 8) : 0, pid = d.size() >= 18 ? unsigned (d[10] | d[11] << 8) : 0;
    char id[64];
    std::snprintf (id, sizeof id, "USB\\VID_%04X&PID_%04X\\", vid, pid);
    // With a serial the identity follows the device to whatever port it is plugged into; without
    // one it depends on the port number. Either way a cycle yields the same id again.
    port->instanceId = std::string (id) + (serial.empty() ? std::to_string (number) : serial);
    ports[number] = std::move (port);
    return number;
}

// Copies what it needs under the mutex and starts the device without it, since starting sends PnP
// and USB requests that lock it themselves.
void UsbBus::Impl::startAttached (int number)
{
    PDEVICE_OBJECT pdo;
    std::string instanceId;
    {
        std::lock_guard<std::mutex> lock (mutex);
        auto it = ports.find (number);
        if (it == ports.end())
            return;
        pdo = it->second->pdo;
        instanceId = it->second->instanceId;
    }
    if (functionDriver)
    {
        NTSTATUS s = kernel::sim::startDevice (functionDriver, pdo, instanceId);
        if (!NT_SUCCESS (s))
            DbgPrint ("usb: port %d: the function driver did not start the device (0x%08X)\n", number, unsigned (s));
    }
    // The listener hears of the arrival whether or not a function driver was set or managed to
    // start the device.
    if (listener)
        listener->deviceArrived (number, pdo, instanceId);
}

// Runs on a worker thread: takes the device away as an unplug would, then attaches the same model
// under the same number. The new Port starts afresh, with no configuration, pipes, injected faults
// or counts. The worker is joined by detach and the destructor, so neither may run on it.
void UsbBus::Impl::cyclePort (int number)
{
    std::shared_ptr<UsbDeviceModel> model;
    std::string serial;
    {
        std::lock_guard<std::mutex> lock (mutex);
        auto it = ports.find (number);
        if (it == ports.end())
            return;
        // The shared pointer keeps the model alive while the port that held it is erased.
        model = it->second->model;
        serial = it->second->serial;
    }
    // Same device, new enumeration.
    std::vector<PIRP> done;
    PDEVICE_OBJECT pdo;
    {
        std::lock_guard<std::mutex> lock (mutex);
        Port& p = *ports[number];
        // Cleared under the same lock that empties the queues, so no transfer can be queued after
        // the abort.
        p.connected = false;
        for (auto& pipe : p.pipes)
            abortQueue (pipe->queue, USBD_STATUS_DEVICE_GONE, STATUS_DEVICE_NOT_CONNECTED, done);
        abortQueue (p.heldControl, USBD_STATUS_DEVICE_GONE, STATUS_DEVICE_NOT_CONNECTED, done);
        pdo = p.pdo;
    }
    // Outstanding requests go back before removal begins, so a driver that waits for its transfers
    // while being removed is not stuck.
    completeAll (done);
    kernel::sim::surpriseRemoveDevice (pdo);
    if (listener)
        listener->deviceLeft (number, pdo);
    {
        std::lock_guard<std::mutex> lock (mutex);
        // The port leaves the map before its device is deleted. referencePhysicalDevice depends on
        // this order to hand out live devices only.
        ports.erase (number);
    }
    IoDeleteDevice (pdo);
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (attachLocked (model, serial, number) < 0)
            return;
    }
    startAttached (number);
}

// UsbBus ----------------------------------------------------------------------------------------------
UsbBus::UsbBus() : impl (std::make_unique<Impl>()) { kernel::sim::loadDriver ("usbhub", busEntry, &impl->busDriver); }

UsbBus::~UsbBus()
{
    // The order matters: first the clock, so nothing is served any more, then the cycle workers,
    // which could still attach a port, then the remaining ports. The bus driver goes last because
    // the device objects belong to it.
    stopRealTime();
    {
        std::lock_guard<std::mutex> wl (impl->workerMutex);
        for (auto& t : impl->workers)
            if (t.joinable())
                t.join();
        impl->workers.clear();
    }
    // ports() returns a copy of the numbers, so detach can erase from the map during the loop.
    for (int port : ports())
        detach (port);
    kernel::sim::unloadDriver (impl->busDriver);
}

// Stored without a lock and read whenever a device is attached or re-enumerated, so set it before
// plugging devices in. Devices already attached are not started by it.
void UsbBus::setFunctionDriver (PDRIVER_OBJECT d) { impl->functionDriver = d; }
// The pointer is not owned. The listener must outlive its use, which includes the detaches made by
// the bus destructor, or be reset to null first.
void UsbBus::setListener (Listener* l) { impl->listener = l; }

// Returns -1 for a null model or when no device object could be created. The device is started on
// the calling thread before this returns; if its driver fails to start, the port stays attached
// and its number is still returned.
int UsbBus::attach (std::shared_ptr<UsbDeviceModel> model, const std::string& serial)
{
    if (!model)
        return -1;
    int number;
    {
        std::lock_guard<std::mutex> lock (impl->mutex);
        number = impl->attachLocked (std::move (model), serial, 0);
    }
    if (number > 0)
        impl->startAttached (number);
    return number;
}

bool UsbBus::detach (int number)
{
    {
        // A cycle of this port may be under way on a worker.
        std::lock_guard<std::mutex> wl (impl->workerMutex);
        // Waits for the cycles of every port, so the port found below is not halfway through one.
        // A thread cannot join itself, so detach must not be called from listener callbacks that a
        // cycle runs.
        for (auto& t : impl->workers)
            if (t.joinable())
                t.join();
        impl->workers.clear();
    }
    std::vector<PIRP> done;
    PDEVICE_OBJECT pdo;
    {
        std::lock_guard<std::mutex> lock (impl->mutex);
        auto it = impl->ports.find (number);
        // An unknown port or one already being removed gives false, so removal and deletion happen
        // once.
        if (it == impl->ports.end() || !it->second->connected)
            return false;
        Impl::Port& p = *it->second;
        p.connected = false;
        for (auto& pipe : p.pipes)
            impl->abortQueue (pipe->queue, USBD_STATUS_DEVICE_GONE, STATUS_DEVICE_NOT_CONNECTED, done);
        impl->abortQueue (p.heldControl, USBD_STATUS_DEVICE_GONE, STATUS_DEVICE_NOT_CONNECTED, done);
        pdo = p.pdo;
    }
    // Same order as in cyclePort: return the requests, remove the driver, tell the listener, drop
    // the port, delete the device.
    completeAll (done);
    kernel::sim::surpriseRemoveDevice (pdo);
    if (impl->listener)
        impl->listener->deviceLeft (number, pdo);
    {
        std::lock_guard<std::mutex> lock (impl->mutex);
        impl->ports.erase (number);
    }
    IoDeleteDevice (pdo);
    return true;
}

std::vector<int> UsbBus::ports() const
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    std::vector<int> out;
    for (auto& [n, p] : impl->ports)
        out.push_back (n);
    return out;
}

// Takes no reference, so the pointer is good only while the caller knows the port stays attached.
// Otherwise use referencePhysicalDevice.
PDEVICE_OBJECT UsbBus::physicalDevice (int port) const
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    auto it = impl->ports.find (port);
    return it == impl->ports.end() ? nullptr : it->second->pdo;
}

PDEVICE_OBJECT UsbBus::referencePhysicalDevice (int port) const
{
    // A port leaves the list before its device is deleted, so a listed port's device is still alive.
    std::lock_guard<std::mutex> lock (impl->mutex);
    auto it = impl->ports.find (port);
    if (it == impl->ports.end())
        return nullptr;
    ObReferenceObject (it->second->pdo);
    return it->second->pdo;
}

std::shared_ptr<UsbDeviceModel> UsbBus::model (int port) const
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    auto it = impl->ports.find (port);
    return it == impl->ports.end() ? nullptr : it->second->model;
}

void UsbBus::step (uint64_t microframes)
{
    // Keeps manual steps and the clock thread from interleaving. It is held while requests
    // complete, so a completion routine must not call step.
    std::lock_guard<std::mutex> stepLock (impl->stepMutex);
    std::vector<PIRP> done;
    for (uint64_t i = 0; i < microframes; ++i)
    {
        // fetch_add returns the old value, so the first microframe served is 1 and the clock
        // already shows the microframe being served.
        uint64_t m = impl->now.fetch_add (1) + 1;
        impl->serve (m, done);
        // Completing after each microframe lets a driver resubmit from its completion routine and
        // be served in the next microframe of the same call.
        completeAll (done);
    }
}

uint64_t UsbBus::microframe() const { return impl->now.load(); }

UsbBus::CatchUp UsbBus::catchUp (std::chrono::nanoseconds late)
{
    constexpr int64_t kMostFrames = 50;
    // Whole milliseconds missed, with an early wake-up counting as none: 3.7 ms late gives 3, so 4
    // frames are served including the one that was due.
    const int64_t behind = late.count() > 0 ? late / std::chrono::milliseconds (1) : 0;
    // At 50.9 ms late behind is 50, so 51 frames are served on the old grid. At 51 ms the count
    // stays 51 but the grid restarts at the wake-up, and the rest of the lost time is given up.
    if (behind <= kMostFrames)
        return { uint64_t (1 + behind), false };
    return { uint64_t (1 + kMostFrames), true };
}

void UsbBus::startRealTime()
{
    // The exchange lets one caller start the thread; further calls do nothing while it runs.
    if (impl->running.exchange (true))
        return;
    impl->clockThread = std::thread (
        [this]
        {
            auto next = std::chrono::steady_clock::now();
            while (impl->running.load())
            {
                next += std::chrono::milliseconds (1);
                // Sleeping until an absolute time keeps the time spent in step from adding up as
                // drift.
                std::this_thread::sleep_until (next);
                const auto now = std::chrono::steady_clock::now();
                const CatchUp c = catchUp (now - next);
                // On its grid the clock skips the ticks it is about to serve: due at 10 ms and
                // woken at 13.7 ms it serves 4 frames, moves next to 13 ms and sleeps until 14 ms.
                if (c.fromWakeUp)
                    next = now;
                else
                    next += std::chrono::milliseconds (int64_t (c.frames) - 1);
                step (c.frames * 8);
            }
        });
}

// Once this returns the clock thread has ended and serves nothing more. It joins that thread, so
// it must not be called from a completion routine the clock runs. The count is kept, and a later
// start goes on from it.
void UsbBus::stopRealTime()
{
    if (!impl->running.exchange (false))
        return;
    if (impl->clockThread.joinable())
        impl->clockThread.join();
}

bool UsbBus::realTime() const { return impl->running.load(); }

// Faults add up and stay until cleared, except that a stall is used up by the transfer it hits and
// a control halt by a clear-feature request. An unknown port is ignored.
void UsbBus::injectFault (int port, Fault fault, uint8_t endpoint)
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    auto it = impl->ports.find (port);
    if (it != impl->ports.end())
        it->second->faults.push_back (FaultEntry { fault, endpoint });
}

// Removes the injected entries, not their effects: a pipe that stalled stays halted, and requests
// already held stay pending until releaseHeldControlRequests.
void UsbBus::clearFaults (int port)
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    auto it = impl->ports.find (port);
    if (it != impl->ports.end())
        it->second->faults.clear();
}

void UsbBus::releaseHeldControlRequests (int port)
{
    std::vector<PIRP> done;
    {
        std::lock_guard<std::mutex> lock (impl->mutex);
        auto it = impl->ports.find (port);
        if (it == impl->ports.end())
            return;
        Impl::Port& p = *it->second;
        // The fault goes under the same lock that empties the held queue, so a request arriving
        // meanwhile is handled normally instead of being parked again.
        p.faults.erase (
            std::remove_if (p.faults.begin(), p.faults.end(), [] (const FaultEntry& e) { return e.fault == Fault::holdControlRequests; }),
            p.faults.end());
        impl->abortQueue (p.heldControl, USBD_STATUS_SUCCESS, STATUS_SUCCESS, done);
    }
    completeAll (done);
}

// A copy taken under the mutex. An unknown port gives zeros, and after a cycle the counts start
// over.
UsbBus::Stats UsbBus::stats (int port) const
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    auto it = impl->ports.find (port);
    return it == impl->ports.end() ? Stats {} : it->second->stats;
}

} // namespace usb
