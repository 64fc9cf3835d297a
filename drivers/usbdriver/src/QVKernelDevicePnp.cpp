// Plug and Play of the kernel device: start, stop, removal and the queries it answers itself.
#include "KeDispatchLock.h"
#include "AudioSubDevice.h"
#include "MidiSubDevice.h"
#include "QVDevice.h"
#include "QVKernelDevice.h"

#include "zqcore/keregistry.h"

NTSTATUS QVKernelDevice::passDown (PIRP irp)
{
    IoCopyCurrentIrpStackLocationToNext (irp);
    NTSTATUS s = IoCallDriver (m_pLowerDriver, irp);
    ioDecrement();
    return s;
}

NTSTATUS QVKernelDevice::skipDown (PIRP irp)
{
    IoSkipCurrentIrpStackLocation (irp);
    NTSTATUS s = IoCallDriver (m_pLowerDriver, irp);
    ioDecrement();
    return s;
}

NTSTATUS QVKernelDevice::complete (PIRP irp, NTSTATUS status)
{
    irp->IoStatus.Status = status;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    ioDecrement();
    return status;
}

NTSTATUS QVKernelDevice::ProcessPnPIRP (DispatchData* data)
{
    PIRP irp = data->mpIrp;
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation (irp);
    ioIncrement();
    switch (stack->MinorFunction)
    {
        case IRP_MN_START_DEVICE:
        {
            forwardAndWait (irp, true);
            mDevicePowerState = PowerDeviceD0;
            return complete (irp, startDevice());
        }
        case IRP_MN_QUERY_REMOVE_DEVICE:
            if (!started())
                return skipDown (irp);
            // No wait here: the stop event is never reset, so a wait on it would wait for nothing.
            // Removal itself waits for the outstanding requests (the final tear-down runs after the last).
            m_bRemovePending = 1;
            return passDown (irp);
        case IRP_MN_REMOVE_DEVICE: DbgPrint ("**IRP_MN_REMOVE_DEVICE**\n"); return removeDevice (data);
        case IRP_MN_CANCEL_REMOVE_DEVICE:
            if (!started())
                return skipDown (irp);
            m_bRemovePending = 0;
            return passDown (irp);
        case IRP_MN_STOP_DEVICE:
            DbgPrint ("IRP_MN_STOP_DEVICE\n");
            m_bStopPending = 1;
            if (m_pcDevice)
            {
                m_pcDevice->stopStream ("IRP_MN_STOP_DEVICE");
                m_pcDevice->threadBank().stop();
            }
            threadSleep (500);
            stopDevice();
            return passDown (irp);
        case IRP_MN_QUERY_STOP_DEVICE:
            if (!started())
                return skipDown (irp);
            // The base reference, the dispatch lock and this request: a started device refuses.
            if (ioCount() > 2)
                return complete (irp, STATUS_UNSUCCESSFUL);
            m_bStopPending = 1;
            return passDown (irp);
        case IRP_MN_CANCEL_STOP_DEVICE:
            if (!started())
                return skipDown (irp);
            m_bStopPending = 0;
            return passDown (irp);
        case IRP_MN_QUERY_DEVICE_RELATIONS: return queryDeviceRelations (irp);
        case IRP_MN_QUERY_CAPABILITIES:
        {
            forwardAndWait (irp, true);
            if (PDEVICE_CAPABILITIES caps = stack->Parameters.DeviceCapabilities.Capabilities)
            {
                caps->SurpriseRemovalOK = 1;
                caps->Removable = 1;
            }
            return complete (irp, STATUS_SUCCESS);
        }
        case IRP_MN_QUERY_RESOURCE_REQUIREMENTS: return skipDown (irp);
        case IRP_MN_SURPRISE_REMOVAL:
        {
            DbgPrint ("IRP_MN_SURPRISE_REMOVAL\n");
            m_bSurpriseRemovalCalled = 1;
            surpriseRemovalPreparation();
            forwardAndWait (irp, true);
            NTSTATUS s = complete (irp, STATUS_SUCCESS);
            DbgPrint ("SURPRISE_REMOVE exit status:%08X\n", 0u);
            return s;
        }
        default: return passDown (irp);
    }
}

NTSTATUS QVKernelDevice::queryDeviceRelations (PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation (irp);
    if (mDriverSetupActive)
    {
        DbgPrint ("IRP_MN_QUERY_DEVICE_RELATIONS Setup:%d\n", int (mDriverSetupActive));
        if (registryGetLong (serviceKeyPath(), u"DRIVERSETUP_REENUM", 0))
        {
            registrySetLong (serviceKeyPath(), u"DRIVERSETUP_REENUM", 0);
            mDriverSetupActive = 0;
        }
    }
    if (stack->Parameters.QueryDeviceRelations.Type != BusRelations)
        return passDown (irp);
    if (mDriverSetupActive)
    {
        DbgPrint ("...No Subdevices - mDriverSetupActive is true\n");
        return passDown (irp);
    }
    // The MIDI child first, then the system audio slots.
    PDEVICE_OBJECT children[1 + 16];
    ULONG count = 0;
    // A device on its way out reports no children: none may start on it now.
    if (!canAcceptIoRequests())
        return passDown (irp);
    if (auto* midi = static_cast<MidiSubDevice*> (m_pMidiDeviceSubDev))
        children[count++] = midi->deviceObject();
    else
        DbgPrint ("...No MIDI\n");
    for (void* slot : mpAudioSubDevices)
        if (auto* audio = static_cast<AudioSubDevice*> (slot))
            children[count++] = audio->deviceObject();
    if (!count)
        return passDown (irp);
    const size_t bytes = sizeof (DEVICE_RELATIONS) + (count - 1) * sizeof (PDEVICE_OBJECT);
    auto* relations = static_cast<PDEVICE_RELATIONS> (ExAllocatePoolWithTag (PagedPool, bytes, 0x5A715364));
    if (!relations)
        return complete (irp, STATUS_INSUFFICIENT_RESOURCES);
    relations->Count = count;
    for (ULONG i = 0; i < count; ++i)
    {
        relations->Objects[i] = children[i];
        ObReferenceObject (children[i]);
    }
    // A list a lower driver leaves behind is replaced by ours.
    irp->IoStatus.Information = 0;
    forwardAndWait (irp, true);
    if (auto* left = reinterpret_cast<PDEVICE_RELATIONS> (irp->IoStatus.Information); left && left != relations)
    {
        for (ULONG i = 0; i < left->Count; ++i)
            ObDereferenceObject (left->Objects[i]);
        ExFreePool (left);
    }
    irp->IoStatus.Information = reinterpret_cast<ULONG_PTR> (relations);
    return complete (irp, STATUS_SUCCESS);
}

NTSTATUS QVKernelDevice::startDevice()
{
    if (m_bRemoved || mDevicePowerState != PowerDeviceD0)
        return STATUS_INVALID_DEVICE_STATE;
    if (KeGetCurrentIrql() > PASSIVE_LEVEL)
        return STATUS_INVALID_LEVEL;
    // Only the start hands the descriptor to the device: that loads its stored settings. Later reads
    // (presence checks, stream repair) must not replace the format the configured pipes carry.
    NTSTATUS result = readDeviceDescriptor();
    if (NT_SUCCESS (result) && m_pcDevice)
        m_pcDevice->setDeviceDescriptor (&mDeviceDescriptor, sizeof mDeviceDescriptor);
    queryControllerInterface();
    if (m_bHighSpeed && m_pcDevice)
        m_pcDevice->setHighSpeedBus (true);
    if (m_pcDevice)
    {
        if (m_pcDevice->quirks().requiresHighSpeed && !m_bHighSpeed)
            m_pcDevice->onHardwareDeviceFailure (STATUS_NOT_SUPPORTED);
        m_pcDevice->readFirmwareVersion();
        if (m_pLowerDriver)
            m_pcDevice->allocateIsocRings (CCHAR (m_pLowerDriver->StackSize + 1));
    }
    if (mFirmwareUpdaterOpen == 1)
    {
        __atomic_store_n (&m_bStarted, uint8_t (1), __ATOMIC_RELEASE);
        return STATUS_SUCCESS;
    }
    if (NT_SUCCESS (result))
    {
        result = readDescriptors();
        if (NT_SUCCESS (result))
        {
            m_pcDevice->applyConfigurationFixups();
            m_pcDevice->clearFormats();
            m_pcDevice->buildFormatTable();
            result = configureDevice (false);
        }
    }
    if (NT_SUCCESS (result))
    {
        __atomic_store_n (&m_bStarted, uint8_t (1), __ATOMIC_RELEASE);
        // Only the interface that keeps its rate in a register takes the start code; it needs a pause.
        if (m_pcDevice->writeRateRegister (129))
            threadSleep (5000);
        createChildren();
    }
    return result;
}

NTSTATUS QVKernelDevice::stopDevice()
{
    if (started())
        unconfigureDevice();
    __atomic_store_n (&m_bStarted, uint8_t (0), __ATOMIC_RELEASE);
    m_bStopPending = 0;
    return STATUS_SUCCESS;
}

void QVKernelDevice::surpriseRemovalPreparation()
{
    if (m_pcDevice)
        m_pcDevice->stopStream ("surpriseRemovalPreparation");
    stopDevice();
    enableDeviceInterface (false, true);
}

NTSTATUS QVKernelDevice::removeDevice (DispatchData* data)
{
    PIRP irp = data->mpIrp;
    DbgPrint ("IRP_MN_REMOVE_DEVICE\n");
    if (m_bRemoved)
    {
        // The device stays attached until its last request is done; a second removal in that time
        // must not give up the base reference again.
        DbgPrint ("ALERT %s called for a removed device\n", "QVKernelDevice::removeDevice");
        return complete (irp, STATUS_SUCCESS);
    }
    m_bRemoving = 1;
    if (m_pcDevice)
        m_pcDevice->deviceUnplugged();
    stopDevice();
    termChildren();
    ioDecrement(); // the base reference
    m_bRemoved = 1;
    IoCopyCurrentIrpStackLocationToNext (irp);
    irp->IoStatus.Status = STATUS_SUCCESS;
    IoCallDriver (m_pLowerDriver, irp);
    // The tear-down frees the device, so it must wait for every outstanding request: it runs in
    // whichever request releases the last count, this one when nothing else is outstanding, or
    // the last close of a client file.
    atomicSet (&mTearDownDue, 1);
    ioDecrement(); // this request
    return STATUS_SUCCESS;
}
