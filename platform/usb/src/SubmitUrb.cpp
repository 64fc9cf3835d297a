// Synchronous request-block submission.
#include "usb/SubmitUrb.h"

namespace
{
// A wait of `ms` milliseconds (negative: without limit) at PASSIVE_LEVEL.
NTSTATUS waitMs (PKEVENT event, int32_t ms)
{
    LARGE_INTEGER timeout;
    timeout.QuadPart = -int64_t (ms) * 10'000;
    return KeWaitForSingleObject (event, Executive, KernelMode, FALSE, ms < 0 ? nullptr : &timeout);
}
} // namespace

NTSTATUS USB::submitUrbAndWait (PURB urb, PDEVICE_OBJECT lowerDevice)
{
    if (KeGetCurrentIrql() > PASSIVE_LEVEL)
        return STATUS_INVALID_LEVEL;
    if (!urb || !lowerDevice)
        return STATUS_INVALID_PARAMETER;
    IO_STATUS_BLOCK iosb;
    iosb.Status = STATUS_SUCCESS;
    iosb.Information = 0;
    KEVENT event;
    KeInitializeEvent (&event, NotificationEvent, FALSE);
    PIRP irp = IoBuildDeviceIoControlRequest (IOCTL_INTERNAL_USB_SUBMIT_URB, lowerDevice, nullptr, 0, nullptr, 0, TRUE, &event, &iosb);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    IoGetNextIrpStackLocation (irp)->Parameters.Others.Argument1 = urb;
    NTSTATUS status = IoCallDriver (lowerDevice, irp);
    if (status != STATUS_PENDING)
        return status;
    status = waitMs (&event, 1000);
    if (status == STATUS_TIMEOUT)
        status = waitMs (&event, 1000);
    if (status == STATUS_TIMEOUT || status == STATUS_ALERTED || status == STATUS_USER_APC)
    {
        IoCancelIrp (irp);
        // The request must be complete before the status block and event on this stack go away.
        waitMs (&event, -1);
    }
    // The request's own final status: a failed transfer is not reported as success.
    return iosb.Status;
}
