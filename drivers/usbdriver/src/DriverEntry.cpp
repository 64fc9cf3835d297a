#include "DriverEntry.h"

#include "DispatchData.h"
#include "AudioSubDevice.h"
#include "MidiSubDevice.h"
#include "KeDispatchLock.h"
#include "QVKernelDevice.h"

#include "codecs/DmaCodecTable.h"
#include "zqcore/coreinit.h"
#include "zqcore/keregistry.h"

namespace
{
constexpr size_t kServiceKeyBytes = 2048;
WCHAR gServiceKeyPath[kServiceKeyBytes / sizeof (WCHAR)];

const char16_t kServiceKey[] = u"\\REGISTRY\\Machine\\System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB";
const char16_t kParametersKey[] = u"\\REGISTRY\\Machine\\System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB\\Parameters";
const char16_t kMmeKey[] = u"\\REGISTRY\\Machine\\System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB\\Parameters\\MME";

void route (PDEVICE_OBJECT device, PIRP irp, DispatchData& d)
{
    d.mpDeviceObject = device;
    d.mpIrp = irp;
    if (!device || !device->DeviceExtension)
        return;
    auto* header = static_cast<KeDeviceExtension*> (device->DeviceExtension);
    // A child's owner is read before its lock is taken, while the child may be ending on another
    // thread: it ends by clearing the owner with a release store.
    auto owner = [header] { return __atomic_load_n (&header->mpKernelDevice, __ATOMIC_ACQUIRE); };
    switch (device->DeviceType)
    {
        case kKernelDeviceType: d.mpKernelDevice = static_cast<QVKernelDevice*> (device->DeviceExtension); break;
        case kAudioSubDeviceType:
            d.mpKernelDevice = owner();
            d.mpAudioSubDevice = header;
            break;
        case kMidiSubDeviceType:
            d.mpKernelDevice = owner();
            d.mpMidiSubDevice = header;
            break;
        default: break;
    }
}

enum class Routine
{
    create,
    close,
    ioctl,
    sysControl
};

// Create, close, device control and system control: the lock is held around the handler and the
// request is completed here.
NTSTATUS dispatchLocked (PDEVICE_OBJECT device, PIRP irp, Routine routine, const char* name)
{
    DispatchData d;
    route (device, irp, d);
    irp->IoStatus.Information = 0;
    KeDispatchLock lock;
    KeDispatchLock::lock (&lock, d.mpKernelDevice, name);
    if (routine == Routine::ioctl)
        d.mpDispatchLock = &lock;
    NTSTATUS status;
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation (irp);
    const NTSTATUS childStatus = routine == Routine::sysControl                            ? STATUS_NOT_SUPPORTED
                                 : routine == Routine::create || routine == Routine::close ? STATUS_SUCCESS
                                                                                           : STATUS_INVALID_PARAMETER;
    if (d.mpAudioSubDevice)
    {
        DbgPrint ("%s for AudioSubDevice\n", name);
        status = childStatus;
    }
    else if (d.mpMidiSubDevice)
    {
        DbgPrint ("%s for MidiSubDevice\n", name);
        status = childStatus;
    }
    else if (QVKernelDevice* kd = d.mpKernelDevice)
    {
        switch (routine)
        {
            case Routine::create: status = kd->onCreate (stack); break;
            case Routine::close: status = kd->onClose (stack); break;
            case Routine::ioctl: status = kd->onDeviceControl (&d); break;
            default: status = kd->onSysControl (&d); break;
        }
    }
    else
    {
        DbgPrint ("ALERT %s with unknown device\n", name);
        status = STATUS_INVALID_PARAMETER;
    }
    if (!NT_SUCCESS (status) && routine == Routine::ioctl)
        irp->IoStatus.Information = 0; // a refused request returns no data
    irp->IoStatus.Status = status;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    KeDispatchLock::unlock (&lock);
    QVKernelDevice::tearDownIfLast (lock, d.mpKernelDevice);
    return status;
}

NTSTATUS refuseWithoutKernelDevice (PIRP irp)
{
    irp->IoStatus.Status = STATUS_INVALID_PARAMETER;
    irp->IoStatus.Information = 0;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return STATUS_INVALID_PARAMETER;
}

} // namespace

PCWSTR serviceKeyPath() { return gServiceKeyPath; }

namespace UsbDriver
{

NTSTATUS DriverEntry (PDRIVER_OBJECT driver, PUNICODE_STRING registryPath)
{
    DbgPrint ("***** UsbDriver (USB) %s built:%s - %s\n", kVersionText, __DATE__, __TIME__);
    ZqCore::init ("UsbDriver");
    Core::memZero (gServiceKeyPath, sizeof gServiceKeyPath);
    QVKernelDevice::driverLoaded();
    driver->DriverUnload = DriverUnload;
    driver->DriverExtension->AddDevice = Dispatch_AddKernelDevice;
    driver->MajorFunction[IRP_MJ_CREATE] = Dispatch_Create;
    driver->MajorFunction[IRP_MJ_CLOSE] = Dispatch_Close;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = Dispatch_IOCTL;
    driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = Dispatch_InternalDeviceControl;
    driver->MajorFunction[IRP_MJ_SYSTEM_CONTROL] = Dispatch_SysControl;
    driver->MajorFunction[IRP_MJ_POWER] = Dispatch_ProcessPowerIrp;
    driver->MajorFunction[IRP_MJ_PNP] = Dispatch_ProcessPnPIrp;
    if (registryPath && registryPath->Buffer)
    {
        // The buffer keeps its terminator: a longer path is cut to 1023 characters.
        size_t bytes = registryPath->Length;
        if (bytes > kServiceKeyBytes - sizeof (WCHAR))
        {
            DbgPrint ("DriverEntry: service key path of %u bytes cut to %u\n", unsigned (bytes), unsigned (kServiceKeyBytes - 2));
            bytes = kServiceKeyBytes - sizeof (WCHAR);
        }
        Core::memCopy (gServiceKeyPath, registryPath->Buffer, bytes & ~size_t (1));
    }
    initDMACodecTable (0);
    if (registryGetLong (gServiceKeyPath, u"DRIVERSETUPACTIVE", 0))
        registryDeleteTree (kParametersKey);
    registrySetLong (kServiceKey, u"Check", 0);
    registrySetLong (kParametersKey, u"Check", 0);
    registrySetLong (kMmeKey, u"Check", 0);
    return STATUS_SUCCESS;
}

void DriverUnload (PDRIVER_OBJECT)
{
    DbgPrint ("UNLOAD (USB) %s built:%s - %s\n", kVersionText, __DATE__, __TIME__);
    // A device thread may have handed the last tear-down to a thread of its own.
    QVKernelDevice::waitForTearDowns();
    Core::term();
}

NTSTATUS Dispatch_AddKernelDevice (PDRIVER_OBJECT driver, PDEVICE_OBJECT physicalDevice)
{
    return QVKernelDevice::addDevice (driver, physicalDevice);
}

NTSTATUS Dispatch_Create (PDEVICE_OBJECT device, PIRP irp) { return dispatchLocked (device, irp, Routine::create, "Dispatch_Create"); }
NTSTATUS Dispatch_Close (PDEVICE_OBJECT device, PIRP irp) { return dispatchLocked (device, irp, Routine::close, "Dispatch_Close"); }
NTSTATUS Dispatch_IOCTL (PDEVICE_OBJECT device, PIRP irp) { return dispatchLocked (device, irp, Routine::ioctl, "Dispatch_IOCTL"); }
NTSTATUS Dispatch_SysControl (PDEVICE_OBJECT device, PIRP irp)
{
    return dispatchLocked (device, irp, Routine::sysControl, "Dispatch_SysControl");
}

namespace
{
enum class Action
{
    internal,
    pnp,
    power
};

NTSTATUS dispatchAction (PDEVICE_OBJECT device, PIRP irp, Action action)
{
    DispatchData d;
    route (device, irp, d);
    if (!d.mpKernelDevice)
    {
        if (action == Action::pnp)
            DbgPrint ("ERROR: %s !cData.mpKernelDevice\n", "Dispatch_ProcessPnPIrp");
        return refuseWithoutKernelDevice (irp);
    }
    static const char* const kLockNames[] = { "Dispatch_InternalDeviceControl::action::internal", "Dispatch_ProcessPnPIrp::action::pnp",
                                              "Dispatch_ProcessPowerIrp::action::power" };
    QVKernelDevice* kd = d.mpKernelDevice;
    KeDispatchLock lock;
    KeDispatchLock::lock (&lock, kd, kLockNames[int (action)]);
    if (auto* midi = static_cast<MidiSubDevice*> (d.mpMidiSubDevice))
    {
        kd->ioIncrement();
        d.mStatus = action == Action::internal ? midi->onInternalIrp (irp)
                    : action == Action::pnp    ? midi->doProcessPnPIrp (irp)
                                               : midi->onPowerIrp (irp);
        kd->ioDecrement();
    }
    else if (auto* audio = static_cast<AudioSubDevice*> (d.mpAudioSubDevice))
    {
        kd->ioIncrement();
        d.mStatus = action == Action::internal ? audio->onInternalIrp (irp)
                    : action == Action::pnp    ? ZqWdmSubDevice::doProcessPnPIrp (audio, irp)
                                               : audio->onPowerIrp (irp);
        kd->ioDecrement();
    }
    else if (action == Action::internal)
        d.mStatus = kd->onInternalIrp (&d);
    else if (action == Action::pnp)
        d.mStatus = kd->ProcessPnPIRP (&d);
    else
        d.mStatus = kd->processPowerIrp (&d);
    KeDispatchLock::unlock (&lock);
    if (d.mpfnAfterUnlock)
        d.mpfnAfterUnlock (&d);
    QVKernelDevice::tearDownIfLast (lock, kd);
    return d.mStatus;
}
} // namespace

NTSTATUS Dispatch_InternalDeviceControl (PDEVICE_OBJECT device, PIRP irp) { return dispatchAction (device, irp, Action::internal); }
NTSTATUS Dispatch_ProcessPnPIrp (PDEVICE_OBJECT device, PIRP irp) { return dispatchAction (device, irp, Action::pnp); }
NTSTATUS Dispatch_ProcessPowerIrp (PDEVICE_OBJECT device, PIRP irp) { return dispatchAction (device, irp, Action::power); }

} // namespace UsbDriver
