// Power of the kernel device: device and system set-power requests, the power-down, and the
// return to D0 after which the port is cycled so that the device is enumerated afresh.
#include "QVDevice.h"
#include "QVKernelDevice.h"

NTSTATUS QVKernelDevice::processPowerIrp (DispatchData* data)
{
    PIRP irp = data->mpIrp;
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation (irp);
    ioIncrement();
    auto passOn = [&]
    {
        IoCopyCurrentIrpStackLocationToNext (irp);
        PoStartNextPowerIrp (irp);
        NTSTATUS s = PoCallDriver (m_pLowerDriver, irp);
        ioDecrement();
        return s;
    };
    if (stack->MinorFunction != IRP_MN_SET_POWER)
        return passOn();

    if (stack->Parameters.Power.Type == DevicePowerState)
    {
        bool toD0 = PwrSetDevicePowerState (uint32_t (stack->Parameters.Power.State.DeviceState));
        IoCopyCurrentIrpStackLocationToNext (irp);
        if (toD0)
            IoSetCompletionRoutine (irp, PwrPowerIrp_CompletionToD0, this, TRUE, TRUE, TRUE);
        else
            ioIncrement(); // held while the device is in a low-power state
        PoStartNextPowerIrp (irp);
        NTSTATUS s = PoCallDriver (m_pLowerDriver, irp);
        DbgPrint ("PoCallDriver(m_pLowerDriver, pIrp) returned 0x%08X\n", unsigned (s));
        ioDecrement();
        return s;
    }

    POWER_STATE wanted;
    wanted.DeviceState = stack->Parameters.Power.State.SystemState == PowerSystemWorking ? PowerDeviceD0 : PowerDeviceD3;
    if (uint32_t (wanted.DeviceState) == mDevicePowerState)
        return passOn();
    atomicExchangePointer (reinterpret_cast<void* volatile*> (&mpPendingSystemPowerIrp), irp);
    ioIncrement();
    // The system request is marked pending first: the device request may complete it at once.
    IoMarkIrpPending (irp);
    NTSTATUS s = PoRequestPowerIrp (mpPhysicalDeviceObject, IRP_MN_SET_POWER, wanted, onSystemPowerIrpDone, this, nullptr);
    if (!NT_SUCCESS (s))
    {
        atomicExchangePointer (reinterpret_cast<void* volatile*> (&mpPendingSystemPowerIrp), nullptr);
        IoGetCurrentIrpStackLocation (irp)->Control &= UCHAR (~SL_PENDING_RETURNED);
        ioDecrement();
        return passOn();
    }
    ioDecrement();
    return s;
}

void QVKernelDevice::onSystemPowerIrpDone (PDEVICE_OBJECT, UCHAR, POWER_STATE, PVOID context, PIO_STATUS_BLOCK ioStatus)
{
    auto* self = static_cast<QVKernelDevice*> (context);
    auto* pending = static_cast<PIRP> (atomicExchangePointer (reinterpret_cast<void* volatile*> (&self->mpPendingSystemPowerIrp), nullptr));
    if (pending)
    {
        pending->IoStatus.Status = ioStatus ? ioStatus->Status : STATUS_UNSUCCESSFUL;
        PoStartNextPowerIrp (pending);
        pending->IoStatus.Information = 0;
        IoCompleteRequest (pending, IO_NO_INCREMENT);
    }
    self->ioDecrement();
}

bool QVKernelDevice::PwrSetDevicePowerState (uint32_t state)
{
    mDevicePowerState = state;
    if (state == PowerDeviceD3)
    {
        if (m_pcDevice)
            m_pcDevice->stopStream ("QVKernelDevice::PwrSetDevicePowerState");
        m_bPowerDown = 1;
    }
    if (state != PowerDeviceD0)
    {
        POWER_STATE p;
        p.DeviceState = DEVICE_POWER_STATE (state);
        PoSetPowerState (mHeader.mpDeviceObject, DevicePowerState, p);
    }
    return state == PowerDeviceD0;
}

NTSTATUS QVKernelDevice::PwrPowerIrp_CompletionToD0 (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* self = static_cast<QVKernelDevice*> (context);
    DbgPrint ("QVKernelDevice::PwrPowerIrp_CompletionToD0\n");
    if (irp->PendingReturned)
        IoMarkIrpPending (irp);
    self->mDevicePowerState = PowerDeviceD0;
    irp->IoStatus.Status = STATUS_SUCCESS;
    // Up to DISPATCH_LEVEL here: the port cycle needs a wait, so the work thread sends it.
    self->mWorkThread.queueCmd (kWorkCyclePortAfterD0, "QVKernelDevice::PwrPowerIrp_CompletionToD0");
    self->ioDecrement();
    return STATUS_SUCCESS;
}
