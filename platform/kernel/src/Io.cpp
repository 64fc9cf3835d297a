// I/O request packets, driver and device objects, device interfaces, power and the Plug and Play manager.
#include "Internal.h"
#include "win32/AsciiCase.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace
{

constexpr ULONG kIrpTag = 0x20707249;    // "Irp "
constexpr ULONG kDeviceTag = 0x20766544; // "Dev "
constexpr ULONG kBufferTag = 0x66427249; // "IrBf"

OBJECT_TYPE gDeviceType { "Device" };

std::atomic<int> gLiveIrps { 0 };
std::atomic<int> gLiveDevices { 0 };
KSPIN_LOCK gCancelLock = 0;

struct BuiltRequest
{
    PVOID output;
    ULONG outputLength;
    bool buffered;
};

struct IoState
{
    std::mutex mutex;
    std::map<PIRP, BuiltRequest> built;
    struct Interface
    {
        kernel::sim::DeviceInterface info;
        std::u16string symbolicLink;
        std::string reference; // opens of the interface name their file "\<reference>..."
        bool enabled = false;
    };
    std::vector<Interface> interfaces;
    std::map<int, kernel::sim::DeviceInterfaceListener> listeners;
    int nextListener = 1;
    std::map<PDEVICE_OBJECT, std::string> instanceIds;
    std::map<PDEVICE_OBJECT, uint32_t> devInsts;
    uint32_t nextDevInst = 1;
    std::map<int, int> invalidated;
    std::map<PDEVICE_OBJECT, DEVICE_POWER_STATE> power;

    static IoState& get()
    {
        static IoState s;
        return s;
    }
};

void toLowerInPlace (std::string& s) { s = win32::asciiLower (std::move (s)); }

void notifyInterface (const kernel::sim::DeviceInterface& which, bool arrived)
{
    std::vector<kernel::sim::DeviceInterfaceListener> listeners;
    {
        IoState& s = IoState::get();
        std::lock_guard<std::mutex> lock (s.mutex);
        for (auto& [id, l] : s.listeners)
            listeners.push_back (l);
    }
    for (auto& l : listeners)
        l (which, arrived);
}

// Guards every device's AttachedDevice and attachedTo: a stack is walked, and its top referenced,
// under it, so that a device detached and deleted on another thread is never reached half-way.
std::mutex gStackMutex;

// Guards every driver's list of its devices (DeviceObject and each device's NextDevice): drivers make
// and delete devices on any thread.
std::mutex gDeviceListMutex;

PDEVICE_OBJECT topOfStack (PDEVICE_OBJECT device)
{
    while (device && device->AttachedDevice)
        device = device->AttachedDevice;
    return device;
}

} // namespace

// IRPs ----------------------------------------------------------------------------------------------
USHORT IoSizeOfIrp (CCHAR stackSize) { return USHORT (sizeof (IRP) + sizeof (IO_STACK_LOCATION) * (stackSize + 1)); }

void IoInitializeIrp (PIRP irp, USHORT packetSize, CCHAR stackSize)
{
    // A packet being reused may still be cancelled on another thread, which writes its cancel flag and
    // routine atomically: those two are cleared atomically, the rest of the packet by memset.
    auto* bytes = reinterpret_cast<unsigned char*> (irp);
    constexpr size_t cancelAt = offsetof (IRP, Cancel);
    constexpr size_t routineAt = offsetof (IRP, CancelRoutine);
    static_assert (cancelAt + sizeof (IRP::Cancel) <= routineAt);
    if (packetSize < sizeof (IRP))
        std::memset (irp, 0, packetSize);
    else
    {
        std::memset (bytes, 0, cancelAt);
        irp->Cancel = FALSE;
        std::memset (bytes + cancelAt + sizeof (IRP::Cancel), 0, routineAt - cancelAt - sizeof (IRP::Cancel));
        __atomic_store_n (reinterpret_cast<void* volatile*> (&irp->CancelRoutine), nullptr, __ATOMIC_SEQ_CST);
        std::memset (bytes + routineAt + sizeof (IRP::CancelRoutine), 0, packetSize - routineAt - sizeof (IRP::CancelRoutine));
    }
    irp->Size = packetSize;
    irp->StackCount = stackSize;
    irp->CurrentLocation = CHAR (stackSize + 1);
    // The locations follow the packet; one more at the top stands for the packet's owner.
    irp->stack = reinterpret_cast<IO_STACK_LOCATION*> (irp + 1);
    irp->Tail.Overlay.CurrentStackLocation = irp->stack + stackSize;
    InitializeListHead (&irp->Tail.Overlay.ListEntry);
}

PIRP IoAllocateIrp (CCHAR stackSize, BOOLEAN)
{
    if (stackSize < 1)
        stackSize = 1;
    USHORT size = IoSizeOfIrp (stackSize);
    auto* irp = static_cast<PIRP> (ExAllocatePoolWithTag (NonPagedPool, size, kIrpTag));
    if (!irp)
        return nullptr;
    IoInitializeIrp (irp, size, stackSize);
    irp->allocatedByIo = true;
    gLiveIrps.fetch_add (1);
    return irp;
}

void IoFreeIrp (PIRP irp)
{
    if (!irp)
        return;
    if (!irp->allocatedByIo)
    {
        kernel::detail::bugCheck ("MULTIPLE_IRP_COMPLETE_REQUESTS IoFreeIrp of %p, which is not an allocated packet",
                                  static_cast<void*> (irp));
        return;
    }
    irp->allocatedByIo = false;
    gLiveIrps.fetch_sub (1);
    ExFreePoolWithTag (irp, kIrpTag);
}

void IoReuseIrp (PIRP irp, NTSTATUS status)
{
    bool allocated = irp->allocatedByIo;
    IoInitializeIrp (irp, irp->Size, irp->StackCount);
    irp->allocatedByIo = allocated;
    irp->IoStatus.Status = status;
}

PIRP IoBuildDeviceIoControlRequest (ULONG code, PDEVICE_OBJECT device, PVOID input, ULONG inputLength, PVOID output, ULONG outputLength,
                                    BOOLEAN internal, PKEVENT event, PIO_STATUS_BLOCK ioStatus)
{
    if (!device)
        return nullptr;
    CCHAR stackSize;
    {
        std::lock_guard<std::mutex> stack (gStackMutex);
        stackSize = topOfStack (device)->StackSize;
    }
    PIRP irp = IoAllocateIrp (stackSize, FALSE);
    if (!irp)
        return nullptr;
    bool buffered = (code & 3) == METHOD_BUFFERED && (inputLength || outputLength);
    if (buffered)
    {
        ULONG size = std::max (inputLength, outputLength);
        void* buffer = ExAllocatePoolWithTag (NonPagedPool, size, kBufferTag);
        if (!buffer)
        {
            IoFreeIrp (irp);
            return nullptr;
        }
        std::memset (buffer, 0, size);
        if (input && inputLength)
            std::memcpy (buffer, input, inputLength);
        irp->AssociatedIrp.SystemBuffer = buffer;
    }
    irp->UserBuffer = output;
    irp->UserEvent = event;
    irp->UserIosb = ioStatus;
    irp->RequestorMode = KernelMode;
    irp->buildFreesOnCompletion = true;
    irp->IoStatus.Status = STATUS_SUCCESS;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
    next->MajorFunction = internal ? IRP_MJ_INTERNAL_DEVICE_CONTROL : IRP_MJ_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = code;
    next->Parameters.DeviceIoControl.InputBufferLength = inputLength;
    next->Parameters.DeviceIoControl.OutputBufferLength = outputLength;
    next->Parameters.DeviceIoControl.Type3InputBuffer = buffered ? nullptr : input;
    IoState& s = IoState::get();
    std::lock_guard<std::mutex> lock (s.mutex);
    s.built[irp] = BuiltRequest { output, outputLength, buffered };
    return irp;
}

NTSTATUS IofCallDriver (PDEVICE_OBJECT device, PIRP irp)
{
    if (!device || !irp)
    {
        kernel::detail::bugCheck ("INVALID_PARAMETER IofCallDriver(%p, %p)", static_cast<void*> (device), static_cast<void*> (irp));
        return STATUS_INVALID_PARAMETER;
    }
    if (KeGetCurrentIrql() > DISPATCH_LEVEL)
        kernel::detail::bugCheck ("IRQL_NOT_LESS_OR_EQUAL IofCallDriver at IRQL %u", KeGetCurrentIrql());
    irp->completedToOwner = false;
    irp->CurrentLocation--;
    if (irp->CurrentLocation <= 0)
    {
        kernel::detail::bugCheck ("NO_MORE_IRP_STACK_LOCATIONS IofCallDriver(%p, %p)", static_cast<void*> (device),
                                  static_cast<void*> (irp));
        irp->CurrentLocation++;
        return STATUS_INVALID_PARAMETER;
    }
    irp->Tail.Overlay.CurrentStackLocation--;
    PIO_STACK_LOCATION loc = irp->Tail.Overlay.CurrentStackLocation;
    loc->DeviceObject = device;
    PDRIVER_DISPATCH dispatch = device->DriverObject ? device->DriverObject->MajorFunction[loc->MajorFunction] : nullptr;
    if (!dispatch)
    {
        irp->IoStatus.Status = STATUS_INVALID_DEVICE_REQUEST;
        irp->IoStatus.Information = 0;
        IofCompleteRequest (irp, IO_NO_INCREMENT);
        return STATUS_INVALID_DEVICE_REQUEST;
    }
    KIRQL before = KeGetCurrentIrql();
    NTSTATUS status = dispatch (device, irp);
    if (KeGetCurrentIrql() != before)
        kernel::detail::bugCheck ("IRQL_UNEXPECTED_VALUE dispatch of major %u returned at IRQL %u (entered at %u)", loc->MajorFunction,
                                  KeGetCurrentIrql(), before);
    return status;
}

void IofCompleteRequest (PIRP irp, CCHAR)
{
    if (irp->CurrentLocation > irp->StackCount + 1 || irp->completedToOwner)
    {
        kernel::detail::bugCheck ("MULTIPLE_IRP_COMPLETE_REQUESTS IoCompleteRequest of %p", static_cast<void*> (irp));
        return;
    }
    if (irp->IoStatus.Status == STATUS_PENDING)
        kernel::detail::bugCheck ("MULTIPLE_IRP_COMPLETE_REQUESTS IoCompleteRequest of %p with STATUS_PENDING", static_cast<void*> (irp));
    if (__atomic_load_n (&irp->CancelRoutine, __ATOMIC_SEQ_CST))
        kernel::detail::bugCheck ("CANCEL_STATE_IN_COMPLETED_IRP IoCompleteRequest of %p with a cancel routine set",
                                  static_cast<void*> (irp));
    while (irp->CurrentLocation <= irp->StackCount)
    {
        PIO_STACK_LOCATION loc = irp->Tail.Overlay.CurrentStackLocation;
        irp->PendingReturned = (loc->Control & SL_PENDING_RETURNED) ? TRUE : FALSE;
        PIO_COMPLETION_ROUTINE routine = loc->CompletionRoutine;
        PVOID context = loc->Context;
        UCHAR control = loc->Control;
        loc->CompletionRoutine = nullptr;
        loc->Control = 0;
        irp->CurrentLocation++;
        irp->Tail.Overlay.CurrentStackLocation++;
        PDEVICE_OBJECT caller = irp->CurrentLocation <= irp->StackCount ? irp->Tail.Overlay.CurrentStackLocation->DeviceObject : nullptr;
        NTSTATUS status = irp->IoStatus.Status;
        bool invoke =
            routine && ((NT_SUCCESS (status) && (control & SL_INVOKE_ON_SUCCESS)) ||
                        (!NT_SUCCESS (status) && (control & SL_INVOKE_ON_ERROR)) || (irp->Cancel && (control & SL_INVOKE_ON_CANCEL)));
        if (invoke)
        {
            if (routine (caller, irp, context) == STATUS_MORE_PROCESSING_REQUIRED)
                return;
        }
        else if (irp->PendingReturned && irp->CurrentLocation <= irp->StackCount)
        {
            IoMarkIrpPending (irp);
        }
    }
    irp->completedToOwner = true;
    // The owner's part: a request built by the I/O manager delivers its results and goes.
    BuiltRequest built {};
    bool wasBuilt = false;
    if (irp->buildFreesOnCompletion)
    {
        IoState& s = IoState::get();
        std::lock_guard<std::mutex> lock (s.mutex);
        auto it = s.built.find (irp);
        if (it != s.built.end())
        {
            built = it->second;
            wasBuilt = true;
            s.built.erase (it);
        }
    }
    if (wasBuilt && built.buffered)
    {
        if (NT_SUCCESS (irp->IoStatus.Status) && built.output && built.outputLength)
        {
            size_t n = std::min<size_t> (irp->IoStatus.Information, built.outputLength);
            std::memcpy (built.output, irp->AssociatedIrp.SystemBuffer, n);
        }
        if (irp->AssociatedIrp.SystemBuffer)
            ExFreePoolWithTag (irp->AssociatedIrp.SystemBuffer, kBufferTag);
        irp->AssociatedIrp.SystemBuffer = nullptr;
    }
    if (irp->UserIosb)
        *irp->UserIosb = irp->IoStatus;
    PKEVENT event = irp->UserEvent;
    if (wasBuilt)
        IoFreeIrp (irp);
    if (event)
        KeSetEvent (event, IO_NO_INCREMENT, FALSE);
}

void IoAcquireCancelSpinLock (PKIRQL irql) { KeAcquireSpinLock (&gCancelLock, irql); }
void IoReleaseCancelSpinLock (KIRQL irql) { KeReleaseSpinLock (&gCancelLock, irql); }

PDRIVER_CANCEL IoSetCancelRoutine (PIRP irp, PDRIVER_CANCEL routine)
{
    return reinterpret_cast<PDRIVER_CANCEL> (
        __atomic_exchange_n (reinterpret_cast<void* volatile*> (&irp->CancelRoutine), reinterpret_cast<void*> (routine), __ATOMIC_SEQ_CST));
}

BOOLEAN IoCancelIrp (PIRP irp)
{
    KIRQL irql;
    IoAcquireCancelSpinLock (&irql);
    irp->Cancel = TRUE;
    PDRIVER_CANCEL routine = IoSetCancelRoutine (irp, nullptr);
    if (!routine)
    {
        IoReleaseCancelSpinLock (irql);
        return FALSE;
    }
    irp->CancelIrql = irql;
    // The cancel routine releases the cancel spin lock.
    PIO_STACK_LOCATION loc = irp->Tail.Overlay.CurrentStackLocation;
    routine (irp->CurrentLocation <= irp->StackCount ? loc->DeviceObject : nullptr, irp);
    return TRUE;
}

// Devices -------------------------------------------------------------------------------------------
NTSTATUS IoCreateDevice (PDRIVER_OBJECT driver, ULONG extensionSize, PUNICODE_STRING, DEVICE_TYPE type, ULONG characteristics, BOOLEAN,
                         PDEVICE_OBJECT* device)
{
    if (!driver || !device)
        return STATUS_INVALID_PARAMETER;
    size_t size = sizeof (DEVICE_OBJECT) + extensionSize;
    auto* d = static_cast<PDEVICE_OBJECT> (ExAllocatePoolWithTag (NonPagedPool, size, kDeviceTag));
    if (!d)
        return STATUS_INSUFFICIENT_RESOURCES;
    std::memset (d, 0, size);
    d->Size = USHORT (sizeof (DEVICE_OBJECT));
    d->DriverObject = driver;
    d->DeviceType = type;
    d->Characteristics = characteristics;
    d->Flags = DO_DEVICE_INITIALIZING;
    d->StackSize = 1;
    d->DeviceExtension = extensionSize ? static_cast<void*> (d + 1) : nullptr;
    {
        std::lock_guard<std::mutex> list (gDeviceListMutex);
        d->NextDevice = driver->DeviceObject;
        driver->DeviceObject = d;
    }
    gLiveDevices++;
    kernel::detail::registerObject (d, &gDeviceType, 1,
                                    [] (void* b)
                                    {
                                        gLiveDevices--;
                                        ExFreePoolWithTag (b, kDeviceTag);
                                    });
    *device = d;
    return STATUS_SUCCESS;
}

void IoDeleteDevice (PDEVICE_OBJECT device)
{
    // Atomic, as the Plug and Play manager's thread reads it of a device whose invalidation it holds.
    if (!device || __atomic_exchange_n (&device->deletePending, true, __ATOMIC_SEQ_CST))
        return;
    bool attachedAbove;
    {
        std::lock_guard<std::mutex> stack (gStackMutex);
        attachedAbove = device->AttachedDevice != nullptr;
    }
    if (attachedAbove)
        DbgPrint ("*** IoDeleteDevice(%p) with a device still attached above it\n", static_cast<void*> (device));
    PDRIVER_OBJECT driver = device->DriverObject;
    {
        std::lock_guard<std::mutex> list (gDeviceListMutex);
        for (PDEVICE_OBJECT* p = &driver->DeviceObject; *p; p = &(*p)->NextDevice)
            if (*p == device)
            {
                *p = device->NextDevice;
                break;
            }
    }
    {
        IoState& s = IoState::get();
        std::lock_guard<std::mutex> lock (s.mutex);
        s.instanceIds.erase (device);
        s.devInsts.erase (device);
        s.power.erase (device);
    }
    ObfDereferenceObject (device);
}

PDEVICE_OBJECT IoAttachDeviceToDeviceStack (PDEVICE_OBJECT source, PDEVICE_OBJECT target)
{
    std::lock_guard<std::mutex> stack (gStackMutex);
    PDEVICE_OBJECT top = topOfStack (target);
    if (!source || !top)
        return nullptr;
    top->AttachedDevice = source;
    source->attachedTo = top;
    source->StackSize = CHAR (top->StackSize + 1);
    return top;
}

void IoDetachDevice (PDEVICE_OBJECT target)
{
    std::lock_guard<std::mutex> stack (gStackMutex);
    if (!target || !target->AttachedDevice)
        return;
    target->AttachedDevice->attachedTo = nullptr;
    target->AttachedDevice = nullptr;
}

PDEVICE_OBJECT IoGetAttachedDeviceReference (PDEVICE_OBJECT device)
{
    std::lock_guard<std::mutex> stack (gStackMutex);
    PDEVICE_OBJECT top = topOfStack (device);
    if (top)
        ObfReferenceObject (top);
    return top;
}

void IoInvalidateDeviceRelations (PDEVICE_OBJECT device, DEVICE_RELATION_TYPE type)
{
    {
        IoState& s = IoState::get();
        std::lock_guard<std::mutex> lock (s.mutex);
        s.invalidated[type]++;
    }
    if (type == BusRelations && device)
        kernel::detail::queueBusRelations (device);
}

// Device interfaces ----------------------------------------------------------------------------------
NTSTATUS IoRegisterDeviceInterface (PDEVICE_OBJECT pdo, const GUID* interfaceClass, PUNICODE_STRING reference,
                                    PUNICODE_STRING symbolicLinkName)
{
    if (!pdo || !interfaceClass || !symbolicLinkName)
        return STATUS_INVALID_PARAMETER;
    IoState& s = IoState::get();
    std::unique_lock<std::mutex> lock (s.mutex);
    auto id = s.instanceIds.find (pdo);
    if (id == s.instanceIds.end())
        return STATUS_INVALID_DEVICE_REQUEST; // not a device the PnP manager knows
    std::string body = id->second;
    for (char& c : body)
        if (c == '\\')
            c = '#';
    toLowerInPlace (body);
    std::string path = "\\\\?\\" + body + "#" + kernel::sim::guidText (*interfaceClass);
    if (reference && reference->Length)
        path += "\\" + kernel::sim::toUtf8 (reference->Buffer, reference->Length / 2);
    auto existing =
        std::find_if (s.interfaces.begin(), s.interfaces.end(), [&] (const IoState::Interface& i) { return i.info.path == path; });
    if (existing == s.interfaces.end())
    {
        IoState::Interface i;
        i.info.path = path;
        i.info.interfaceClass = *interfaceClass;
        i.info.physicalDevice = pdo;
        i.info.instanceId = id->second;
        i.info.devInst = s.devInsts[pdo];
        i.symbolicLink = kernel::sim::toUtf16 (path);
        if (reference && reference->Length)
            i.reference = kernel::sim::toUtf8 (reference->Buffer, reference->Length / 2);
        s.interfaces.push_back (i);
        existing = s.interfaces.end() - 1;
    }
    size_t bytes = existing->symbolicLink.size() * 2;
    auto* buffer = static_cast<PWSTR> (ExAllocatePoolWithTag (PagedPool, bytes + 2, 0x6B6E6C53)); // "Slnk"
    if (!buffer)
        return STATUS_INSUFFICIENT_RESOURCES;
    std::memcpy (buffer, existing->symbolicLink.data(), bytes);
    buffer[bytes / 2] = 0;
    symbolicLinkName->Buffer = buffer;
    symbolicLinkName->Length = USHORT (bytes);
    symbolicLinkName->MaximumLength = USHORT (bytes + 2);
    return STATUS_SUCCESS;
}

NTSTATUS IoSetDeviceInterfaceState (PUNICODE_STRING symbolicLinkName, BOOLEAN enable)
{
    if (!symbolicLinkName || !symbolicLinkName->Buffer)
        return STATUS_INVALID_PARAMETER;
    std::u16string link (symbolicLinkName->Buffer, symbolicLinkName->Length / 2);
    kernel::sim::DeviceInterface info;
    {
        IoState& s = IoState::get();
        std::lock_guard<std::mutex> lock (s.mutex);
        auto it =
            std::find_if (s.interfaces.begin(), s.interfaces.end(), [&] (const IoState::Interface& i) { return i.symbolicLink == link; });
        if (it == s.interfaces.end())
            return STATUS_OBJECT_NAME_NOT_FOUND;
        if (bool (enable) == it->enabled)
            return STATUS_SUCCESS;
        it->enabled = enable;
        info = it->info;
        if (!enable)
            s.interfaces.erase (it);
    }
    notifyInterface (info, enable);
    return STATUS_SUCCESS;
}

// Power -------------------------------------------------------------------------------------------
void PoStartNextPowerIrp (PIRP) {}
NTSTATUS PoCallDriver (PDEVICE_OBJECT device, PIRP irp) { return IofCallDriver (device, irp); }

POWER_STATE PoSetPowerState (PDEVICE_OBJECT device, POWER_STATE_TYPE type, POWER_STATE state)
{
    IoState& s = IoState::get();
    std::lock_guard<std::mutex> lock (s.mutex);
    POWER_STATE old {};
    if (type == DevicePowerState)
    {
        auto it = s.power.find (device);
        old.DeviceState = it == s.power.end() ? PowerDeviceUnspecified : it->second;
        s.power[device] = state.DeviceState;
    }
    return old;
}

namespace
{
struct PowerRequest
{
    PREQUEST_POWER_COMPLETE completion;
    PVOID context;
    PDEVICE_OBJECT device;
    UCHAR minor;
    POWER_STATE state;
};

NTSTATUS powerRequestDone (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    std::unique_ptr<PowerRequest> r (static_cast<PowerRequest*> (context));
    IO_STATUS_BLOCK iosb = irp->IoStatus;
    if (r->completion)
        r->completion (r->device, r->minor, r->state, r->context, &iosb);
    ObfDereferenceObject (irp->Tail.Overlay.DriverContext[0]);
    IoFreeIrp (irp);
    return STATUS_MORE_PROCESSING_REQUIRED;
}
} // namespace

NTSTATUS PoRequestPowerIrp (PDEVICE_OBJECT device, UCHAR minor, POWER_STATE state, PREQUEST_POWER_COMPLETE completion, PVOID context,
                            PIRP* irpOut)
{
    if (!device || (minor != IRP_MN_SET_POWER && minor != IRP_MN_QUERY_POWER))
        return STATUS_INVALID_PARAMETER_2;
    PDEVICE_OBJECT top = IoGetAttachedDeviceReference (device);
    PIRP irp = IoAllocateIrp (CCHAR (top->StackSize + 1), FALSE);
    if (!irp)
    {
        ObfDereferenceObject (top);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    irp->Tail.Overlay.DriverContext[0] = top;
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
    next->MajorFunction = IRP_MJ_POWER;
    next->MinorFunction = minor;
    next->Parameters.Power.Type = DevicePowerState;
    next->Parameters.Power.State = state;
    IoSetCompletionRoutine (irp, powerRequestDone, new PowerRequest { completion, context, device, minor, state }, TRUE, TRUE, TRUE);
    if (irpOut)
        *irpOut = irp;
    IofCallDriver (top, irp);
    return STATUS_PENDING;
}

// Simulation: interfaces, files and the Plug and Play manager ----------------------------------------
namespace kernel::sim
{

std::string guidText (const GUID& g)
{
    char text[40];
    std::snprintf (text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3, g.Data4[0],
                   g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

bool parseGuid (const std::string& text, GUID* guid)
{
    unsigned a, b, c, d[8];
    char end = 0;
    if (text.size() != 38 ||
        std::sscanf (text.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x%c", &a, &b, &c, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6],
                     &d[7], &end) != 12 ||
        end != '}')
        return false;
    guid->Data1 = a;
    guid->Data2 = USHORT (b);
    guid->Data3 = USHORT (c);
    for (int i = 0; i < 8; ++i)
        guid->Data4[i] = UCHAR (d[i]);
    return true;
}

std::vector<DeviceInterface> enabledDeviceInterfaces()
{
    IoState& s = IoState::get();
    std::lock_guard<std::mutex> lock (s.mutex);
    std::vector<DeviceInterface> out;
    for (auto& i : s.interfaces)
        if (i.enabled)
            out.push_back (i.info);
    return out;
}

std::vector<DeviceInterface> enabledDeviceInterfaces (const GUID& interfaceClass)
{
    std::vector<DeviceInterface> all = enabledDeviceInterfaces(), out;
    for (auto& i : all)
        if (i.interfaceClass == interfaceClass)
            out.push_back (i);
    return out;
}

int addDeviceInterfaceListener (DeviceInterfaceListener listener)
{
    IoState& s = IoState::get();
    std::lock_guard<std::mutex> lock (s.mutex);
    int id = s.nextListener++;
    s.listeners[id] = std::move (listener);
    return id;
}

void removeDeviceInterfaceListener (int id)
{
    IoState& s = IoState::get();
    std::lock_guard<std::mutex> lock (s.mutex);
    s.listeners.erase (id);
}

PDEVICE_OBJECT findInterfaceDevice (const std::string& path, std::string* remainder)
{
    std::string wanted = path;
    toLowerInPlace (wanted);
    IoState& s = IoState::get();
    std::lock_guard<std::mutex> lock (s.mutex);
    for (auto& i : s.interfaces)
    {
        if (!i.enabled)
            continue;
        std::string p = i.info.path;
        toLowerInPlace (p);
        if (wanted.compare (0, p.size(), p) == 0 && (wanted.size() == p.size() || wanted[p.size()] == '\\'))
        {
            if (remainder)
                *remainder = (i.reference.empty() ? std::string() : "\\" + i.reference) + path.substr (p.size());
            return i.info.physicalDevice;
        }
    }
    return nullptr;
}

namespace
{

struct FileBody
{
    FILE_OBJECT file;
    std::u16string name;
};

NTSTATUS sendFileRequest (PFILE_OBJECT file, UCHAR major, KPROCESSOR_MODE mode)
{
    PDEVICE_OBJECT top = IoGetAttachedDeviceReference (file->DeviceObject);
    PIRP irp = IoAllocateIrp (top->StackSize, FALSE);
    if (!irp)
    {
        ObfDereferenceObject (top);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    irp->UserEvent = &done;
    irp->RequestorMode = mode;
    irp->Tail.Overlay.OriginalFileObject = file;
    irp->IoStatus.Status = STATUS_SUCCESS;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
    next->MajorFunction = major;
    next->FileObject = file;
    NTSTATUS status = IofCallDriver (top, irp);
    if (status == STATUS_PENDING)
    {
        KeWaitForSingleObject (&done, Executive, KernelMode, FALSE, nullptr);
    }
    status = irp->IoStatus.Status;
    IoFreeIrp (irp);
    ObfDereferenceObject (top);
    return status;
}

} // namespace

NTSTATUS createFile (PDEVICE_OBJECT device, const std::string& fileName, KPROCESSOR_MODE mode, PFILE_OBJECT* file)
{
    if (!device || !file)
        return STATUS_INVALID_PARAMETER;
    auto* body = new FileBody {};
    body->name = toUtf16 (fileName);
    body->file.Size = USHORT (sizeof (FILE_OBJECT));
    body->file.DeviceObject = device;
    body->file.FileName.Buffer = body->name.empty() ? nullptr : body->name.data();
    body->file.FileName.Length = USHORT (body->name.size() * 2);
    body->file.FileName.MaximumLength = USHORT (body->name.size() * 2);
    ObfReferenceObject (device);
    NTSTATUS status = sendFileRequest (&body->file, IRP_MJ_CREATE, mode);
    if (!NT_SUCCESS (status))
    {
        ObfDereferenceObject (device);
        delete body;
        return status;
    }
    *file = &body->file;
    return status;
}

void closeFile (PFILE_OBJECT file)
{
    if (!file)
        return;
    sendFileRequest (file, IRP_MJ_CLEANUP, KernelMode);
    sendFileRequest (file, IRP_MJ_CLOSE, KernelMode);
    ObfDereferenceObject (file->DeviceObject);
    delete reinterpret_cast<FileBody*> (file);
}

NTSTATUS deviceControl (PFILE_OBJECT file, ULONG code, const void* input, ULONG inputLength, void* output, ULONG outputLength,
                        ULONG_PTR* information, KPROCESSOR_MODE mode, uint64_t userBuffer)
{
    if (information)
        *information = 0;
    if (!file)
        return STATUS_INVALID_HANDLE;
    PDEVICE_OBJECT top = IoGetAttachedDeviceReference (file->DeviceObject);
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb {};
    PIRP irp = IoBuildDeviceIoControlRequest (code, top, const_cast<void*> (input), inputLength, output, outputLength, FALSE, &done, &iosb);
    if (!irp)
    {
        ObfDereferenceObject (top);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    irp->RequestorMode = mode;
    irp->Tail.Overlay.OriginalFileObject = file;
    IoGetNextIrpStackLocation (irp)->FileObject = file;
    // For the request's duration the caller's output buffer is user memory a driver may probe and lock.
    bool lent = mode == UserMode && output && outputLength;
    const uint64_t userAddress = userBuffer ? userBuffer : uint64_t (reinterpret_cast<uintptr_t> (output));
    if (lent)
    {
        irp->UserBuffer = reinterpret_cast<PVOID> (uintptr_t (userAddress));
        registerUserRange (userAddress, output, outputLength);
    }
    NTSTATUS status = IofCallDriver (top, irp);
    if (status == STATUS_PENDING)
        KeWaitForSingleObject (&done, Executive, KernelMode, FALSE, nullptr);
    status = iosb.Status;
    if (lent)
        unregisterUserRange (userAddress);
    if (information)
        *information = NT_SUCCESS (status) ? std::min<ULONG_PTR> (iosb.Information, outputLength) : 0;
    ObfDereferenceObject (top);
    return status;
}

// Plug and Play manager ------------------------------------------------------------------------------
namespace
{

struct DriverBody
{
    DRIVER_OBJECT driver;
    DRIVER_EXTENSION extension;
    std::u16string name;
    std::u16string registryPath;
};

NTSTATUS sendIrpWait (PDEVICE_OBJECT physicalDevice, UCHAR major, UCHAR minor, IO_STACK_LOCATION* parameters, ULONG_PTR* information,
                      NTSTATUS initial)
{
    PDEVICE_OBJECT top = IoGetAttachedDeviceReference (physicalDevice);
    if (!top)
        return STATUS_NO_SUCH_DEVICE;
    PIRP irp = IoAllocateIrp (top->StackSize, FALSE);
    if (!irp)
    {
        ObfDereferenceObject (top);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    irp->UserEvent = &done;
    irp->IoStatus.Status = initial;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
    if (parameters)
        next->Parameters = parameters->Parameters;
    next->MajorFunction = major;
    next->MinorFunction = minor;
    NTSTATUS status = IofCallDriver (top, irp);
    if (status == STATUS_PENDING)
        KeWaitForSingleObject (&done, Executive, KernelMode, FALSE, nullptr);
    status = irp->IoStatus.Status;
    if (information)
        *information = irp->IoStatus.Information;
    IoFreeIrp (irp);
    ObfDereferenceObject (top);
    return status;
}

} // namespace

NTSTATUS sendPnp (PDEVICE_OBJECT physicalDevice, UCHAR minor, IO_STACK_LOCATION* parameters, ULONG_PTR* information)
{
    return sendIrpWait (physicalDevice, IRP_MJ_PNP, minor, parameters, information, STATUS_NOT_SUPPORTED);
}

NTSTATUS loadDriver (const std::string& serviceName, PDRIVER_INITIALIZE entry, PDRIVER_OBJECT* driver)
{
    if (!entry || !driver)
        return STATUS_INVALID_PARAMETER;
    auto* body = new DriverBody {};
    body->name = toUtf16 ("\\Driver\\" + serviceName);
    body->registryPath = toUtf16 ("\\REGISTRY\\MACHINE\\SYSTEM\\CurrentControlSet\\Services\\" + serviceName);
    body->driver.Size = USHORT (sizeof (DRIVER_OBJECT));
    body->driver.DriverExtension = &body->extension;
    body->extension.DriverObject = &body->driver;
    body->driver.DriverName = UNICODE_STRING { USHORT (body->name.size() * 2), USHORT (body->name.size() * 2), body->name.data() };
    UNICODE_STRING path { USHORT (body->registryPath.size() * 2), USHORT (body->registryPath.size() * 2), body->registryPath.data() };
    NTSTATUS status = entry (&body->driver, &path);
    if (!NT_SUCCESS (status))
    {
        delete body;
        return status;
    }
    *driver = &body->driver;
    return status;
}

void unloadDriver (PDRIVER_OBJECT driver)
{
    if (!driver)
        return;
    bool devicesLeft;
    {
        std::lock_guard<std::mutex> list (gDeviceListMutex);
        devicesLeft = driver->DeviceObject != nullptr;
    }
    if (devicesLeft)
        DbgPrint ("*** driver unload with devices still present\n");
    if (driver->DriverUnload)
        driver->DriverUnload (driver);
    delete reinterpret_cast<DriverBody*> (driver);
}

NTSTATUS startDevice (PDRIVER_OBJECT functionDriver, PDEVICE_OBJECT pdo, const std::string& instanceId)
{
    if (!functionDriver || !pdo)
        return STATUS_INVALID_PARAMETER;
    {
        IoState& s = IoState::get();
        std::lock_guard<std::mutex> lock (s.mutex);
        s.instanceIds[pdo] = instanceId;
        s.devInsts[pdo] = s.nextDevInst++;
    }
    pdo->Flags &= ~DO_DEVICE_INITIALIZING;
    if (functionDriver->DriverExtension && functionDriver->DriverExtension->AddDevice)
    {
        NTSTATUS status = functionDriver->DriverExtension->AddDevice (functionDriver, pdo);
        if (!NT_SUCCESS (status))
            return status;
    }
    NTSTATUS status = sendPnp (pdo, IRP_MN_START_DEVICE);
    if (!NT_SUCCESS (status))
    {
        sendPnp (pdo, IRP_MN_REMOVE_DEVICE);
        return status;
    }
    return setSystemPower (pdo, PowerSystemWorking);
}

NTSTATUS stopDevice (PDEVICE_OBJECT pdo)
{
    NTSTATUS status = sendPnp (pdo, IRP_MN_QUERY_STOP_DEVICE);
    if (!NT_SUCCESS (status))
    {
        sendPnp (pdo, IRP_MN_CANCEL_STOP_DEVICE);
        return status;
    }
    return sendPnp (pdo, IRP_MN_STOP_DEVICE);
}

NTSTATUS restartDevice (PDEVICE_OBJECT pdo) { return sendPnp (pdo, IRP_MN_START_DEVICE); }

NTSTATUS removeDevice (PDEVICE_OBJECT pdo)
{
    NTSTATUS status = sendPnp (pdo, IRP_MN_QUERY_REMOVE_DEVICE);
    if (!NT_SUCCESS (status))
    {
        sendPnp (pdo, IRP_MN_CANCEL_REMOVE_DEVICE);
        return status;
    }
    // The children go before their parent.
    kernel::detail::removeChildren (pdo, false);
    return sendPnp (pdo, IRP_MN_REMOVE_DEVICE);
}

void surpriseRemoveDevice (PDEVICE_OBJECT pdo)
{
    kernel::detail::removeChildren (pdo, true);
    sendPnp (pdo, IRP_MN_SURPRISE_REMOVAL);
    sendPnp (pdo, IRP_MN_REMOVE_DEVICE);
}

NTSTATUS setSystemPower (PDEVICE_OBJECT pdo, SYSTEM_POWER_STATE state)
{
    IO_STACK_LOCATION p {};
    p.Parameters.Power.Type = SystemPowerState;
    p.Parameters.Power.State.SystemState = state;
    p.Parameters.Power.ShutdownType = state == PowerSystemWorking ? PowerActionNone : PowerActionSleep;
    return sendIrpWait (pdo, IRP_MJ_POWER, IRP_MN_SET_POWER, &p, nullptr, STATUS_SUCCESS);
}

int invalidatedRelations (DEVICE_RELATION_TYPE type)
{
    IoState& s = IoState::get();
    std::lock_guard<std::mutex> lock (s.mutex);
    return s.invalidated[type];
}

DEVICE_POWER_STATE reportedDevicePower (PDEVICE_OBJECT device)
{
    IoState& s = IoState::get();
    std::lock_guard<std::mutex> lock (s.mutex);
    auto it = s.power.find (device);
    return it == s.power.end() ? PowerDeviceUnspecified : it->second;
}

int liveIrpCount() { return gLiveIrps.load(); }

int liveDeviceObjectCount() { return gLiveDevices.load(); }

std::vector<PDEVICE_OBJECT> driverDevices (PDRIVER_OBJECT driver)
{
    std::vector<PDEVICE_OBJECT> devices;
    if (!driver)
        return devices;
    std::lock_guard<std::mutex> list (gDeviceListMutex);
    for (PDEVICE_OBJECT d = driver->DeviceObject; d; d = d->NextDevice)
        devices.push_back (d);
    return devices;
}

void visitAttachedDevice (PDEVICE_OBJECT device, const std::function<void (PDEVICE_OBJECT above)>& visit)
{
    std::lock_guard<std::mutex> stack (gStackMutex);
    visit (device ? device->AttachedDevice : nullptr);
}

} // namespace kernel::sim
