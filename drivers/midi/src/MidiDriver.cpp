#include "midi/MidiDriver.h"

#include "midi/MidiMiniport.h"
#include "midi/USBMidiAdapter.h"
#include "usbdriver/UsbDeviceId.h"
#include "zqcore/coreinit.h"

namespace MidiDriver
{

namespace
{
PDRIVER_UNLOAD gPortClsUnload = nullptr;

NTSTATUS relationsDone (PDEVICE_OBJECT, PIRP, PVOID context)
{
    KeSetEvent (static_cast<PKEVENT> (context), IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

constexpr char16_t kFirstPort[] = u"ZANDORIX_TANDEMLINK_MIDI_1";
constexpr char16_t kSecondPort[] = u"ZANDORIX_TANDEMLINK_MIDI_2";

// What installing one port came to.
enum class PortResult
{
    installed,
    notMade,
    linkRefused
};

struct PortLink
{
    USBMidiAdapter* adapter;
    ULONG portIndex;
    bool refused;
};

NTSTATUS linkMiniport (PUNKNOWN miniport, PVOID context)
{
    auto* l = static_cast<PortLink*> (context);
    PVOID link = nullptr;
    NTSTATUS status = miniport->QueryInterface (IID_IMidiMiniportLink, &link);
    if (!NT_SUCCESS (status) || !link)
    {
        l->refused = true;
        return NT_SUCCESS (status) ? STATUS_INVALID_PARAMETER : status;
    }
    static_cast<IMidiMiniportLink*> (link)->setAdapter (l->adapter, l->portIndex);
    static_cast<IMidiMiniportLink*> (link)->Release();
    return STATUS_SUCCESS;
}

// Installs one port, its miniport linked to the adapter before the port is registered: a client that
// opens the port as it appears gets a stream on the adapter.
PortResult installAndLink (PDEVICE_OBJECT device, PIRP irp, PCWSTR name, USBMidiAdapter* adapter, ULONG portIndex)
{
    PortLink link { adapter, portIndex, false };
    PUNKNOWN miniport = nullptr;
    installMidiPort (device, irp, name, CLSID_PortDMus, &MidiMiniport::create, &miniport, &linkMiniport, &link);
    if (!miniport)
        return PortResult::notMade;
    miniport->Release();
    return link.refused ? PortResult::linkRefused : PortResult::installed;
}
} // namespace

PDRIVER_UNLOAD savedUnload() { return gPortClsUnload; }

NTSTATUS DriverEntry (PDRIVER_OBJECT driver, PUNICODE_STRING registryPath)
{
    ZqCore::init ("MidiDrv");
    DbgPrint ("LOAD DriverEntry (MIDI) %s built:%s - %s\n", kVersionText, __DATE__, __TIME__);
    NTSTATUS status = PcInitializeAdapterDriver (driver, registryPath, &AddDevice);
    if (NT_SUCCESS (status) && driver && !gPortClsUnload)
    {
        gPortClsUnload = driver->DriverUnload;
        driver->DriverUnload = &DriverUnload;
    }
    return status;
}

void DriverUnload (PDRIVER_OBJECT driver)
{
    DbgPrint ("UNLOAD DriverUnload(MIDI) %s built:%s - %s\n", kVersionText, __DATE__, __TIME__);
    PDRIVER_UNLOAD saved = gPortClsUnload;
    // The next load saves the library's routine anew.
    gPortClsUnload = nullptr;
    if (saved)
        saved (driver);
    Core::term();
}

NTSTATUS AddDevice (PDRIVER_OBJECT driver, PDEVICE_OBJECT physicalDevice)
{
    return PcAddAdapterDevice (driver, physicalDevice, &StartDevice, 2, 0);
}

NTSTATUS StartDevice (PDEVICE_OBJECT device, PIRP irp, PRESOURCELIST)
{
    PDEVICE_OBJECT pdo = KeGetPdoFromFdo (device);
    if (!pdo)
    {
        DbgPrint ("...exit Error StartDevice - pPdo is NULL pFdo:%p Irp:%p\n", static_cast<void*> (device), static_cast<void*> (irp));
        return STATUS_INVALID_PARAMETER;
    }
    USBMidiAdapter* adapter = createMidiPorts (device, pdo, irp);
    if (!adapter)
        return STATUS_INSUFFICIENT_RESOURCES;
    USBMidiAdapter::start (adapter);
    adapter->Release();
    return STATUS_SUCCESS;
}

PDEVICE_OBJECT KeGetPdoFromFdo (PDEVICE_OBJECT device)
{
    if (!device)
        return nullptr;
    PIRP irp = IoAllocateIrp (device->StackSize, FALSE);
    if (!irp)
        return nullptr;
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    irp->IoStatus.Information = 0;
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    IoSetCompletionRoutine (irp, &relationsDone, &done, TRUE, TRUE, TRUE);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
    next->MajorFunction = IRP_MJ_PNP;
    next->MinorFunction = IRP_MN_QUERY_DEVICE_RELATIONS;
    next->Parameters.QueryDeviceRelations.Type = TargetDeviceRelation;
    PDEVICE_OBJECT pdo = nullptr;
    NTSTATUS status = IoCallDriver (device, irp);
    if (status == STATUS_PENDING)
    {
        // The IRP is the lower driver's until it completes.
        KeWaitForSingleObject (&done, Executive, KernelMode, FALSE, nullptr);
        status = irp->IoStatus.Status;
    }
    auto* relations = reinterpret_cast<PDEVICE_RELATIONS> (irp->IoStatus.Information);
    if (status == STATUS_SUCCESS && irp->IoStatus.Status == STATUS_SUCCESS && relations)
    {
        if (relations->Count > 0)
            pdo = relations->Objects[0];
        for (ULONG i = 1; i < relations->Count; ++i)
            ObDereferenceObject (relations->Objects[i]);
        ExFreePool (relations);
    }
    else if (relations)
    {
        // A failed answer that still carries a list: nothing of it is kept.
        for (ULONG i = 0; i < relations->Count; ++i)
            ObDereferenceObject (relations->Objects[i]);
        ExFreePool (relations);
    }
    IoFreeIrp (irp);
    return pdo;
}

USBMidiAdapter* createMidiPorts (PDEVICE_OBJECT device, PDEVICE_OBJECT physicalDevice, PIRP irp)
{
    USBMidiAdapter* adapter = USBMidiAdapter::create (physicalDevice, device);
    if (!adapter)
    {
        // The adapter would have owned the reference on the child.
        ObDereferenceObject (physicalDevice);
        return nullptr;
    }
    if (!USBMidiAdapter::fetchVidPid (adapter))
    {
        // No binding holds the adapter: its first reference goes to the caller, the ports stay silent.
        DbgPrint ("createMidiPorts: not bound to the usb driver, the ports stay silent\n");
    }
    else
    {
        adapter->AddRef();
    }
    const UsbMidiBindRecord& r = adapter->bindRecord();
    const uint16_t vid = r.vendorId, pid = r.productId;

    PortResult first = installAndLink (device, irp, kFirstPort, adapter, 0);
    if (first == PortResult::linkRefused)
    {
        adapter->Release();
        return nullptr;
    }
    if (first == PortResult::installed)
    {
        static constexpr uint16_t kChecked[] = { 4, 8, 6, 10, 22 };
        bool matched = false;
        for (uint16_t p : kChecked)
            if (vid == VENDOR_ZANDORIX && pid == p)
            {
                matched = true;
                break;
            }
        if (!matched && pid == 12)
            DbgPrint ("setFriendlyNames for brenvik\n");
    }
    DbgPrint ("MIDI: check skip port #2 for vessik vid:%d pid:%d\n", int (vid), int (pid));
    if (UsbDeviceId (vid, pid, 0).isTandemlinkDevice())
    {
        DbgPrint ("MIDI: skip port #2 for zandorix tandemlink\n");
        return adapter;
    }
    if (installAndLink (device, irp, kSecondPort, adapter, 1) == PortResult::linkRefused)
    {
        adapter->Release();
        return nullptr;
    }
    return adapter;
}

NTSTATUS installMidiPort (PDEVICE_OBJECT device, PIRP irp, PCWSTR referenceString, const GUID& portClassId, MiniportCreator creator,
                          PUNKNOWN* miniportOut, MiniportPreparer prepare, PVOID prepareContext)
{
    if (miniportOut)
        *miniportOut = nullptr;
    PPORT port = nullptr;
    NTSTATUS status = PcNewPort (&port, portClassId);
    if (!NT_SUCCESS (status))
        return status;
    PUNKNOWN miniport = nullptr;
    if (creator)
    {
        status = creator (&miniport, portClassId, nullptr, NonPagedPool);
    }
    else
    {
        PMINIPORT m = nullptr;
        status = PcNewMiniport (&m, portClassId);
        miniport = m;
    }
    // Clients may open the port once it is registered: the miniport is whole before that.
    if (NT_SUCCESS (status) && miniport && prepare)
        status = prepare (miniport, prepareContext);
    if (NT_SUCCESS (status) && miniport)
    {
        status = port->Init (device, irp, miniport, nullptr, nullptr);
        if (NT_SUCCESS (status))
            status = PcRegisterSubdevice (device, referenceString, port);
    }
    if (miniport && miniportOut)
        miniport->QueryInterface (portcls::IID_IUnknown, reinterpret_cast<PVOID*> (miniportOut));
    if (miniport)
        miniport->Release();
    port->Release();
    return status;
}

} // namespace MidiDriver
