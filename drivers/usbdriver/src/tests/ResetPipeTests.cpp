#include "usbdescriptors.h"

#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<USHORT> gFunctions;
std::vector<USBD_PIPE_HANDLE> gHandles;
NTSTATUS gResetStatus = STATUS_SUCCESS;

NTSTATUS internalControl (PDEVICE_OBJECT, PIRP irp)
{
    auto* urb = static_cast<PURB> (IoGetCurrentIrpStackLocation (irp)->Parameters.Others.Argument1);
    gFunctions.push_back (urb->UrbHeader.Function);
    gHandles.push_back (urb->UrbPipeRequest.PipeHandle);
    EXPECT_EQ (urb->UrbHeader.Length, 40);
    NTSTATUS status = urb->UrbHeader.Function == URB_FUNCTION_ABORT_PIPE ? STATUS_UNSUCCESSFUL : gResetStatus;
    irp->IoStatus.Status = status;
    IoCompleteRequest (irp, 0);
    return status;
}

NTSTATUS entry (PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = internalControl;
    return STATUS_SUCCESS;
}
} // namespace

TEST (ResetPipe, AbortsThenResetsAndReturnsTheResetStatus)
{
    gFunctions.clear();
    gHandles.clear();
    gResetStatus = STATUS_SUCCESS;
    PDRIVER_OBJECT driver = nullptr;
    ASSERT_EQ (kernel::sim::loadDriver ("TlResetPipeTest", entry, &driver), STATUS_SUCCESS);
    PDEVICE_OBJECT lower = nullptr;
    ASSERT_EQ (IoCreateDevice (driver, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &lower), STATUS_SUCCESS);

    UsbPipe pipe (nullptr);
    EXPECT_EQ (USB::resetPipe (&pipe, lower), 0); // no handle yet
    EXPECT_EQ (USB::resetPipe (nullptr, lower), 0);
    pipe.mPipeHandle = reinterpret_cast<USBD_PIPE_HANDLE> (0x1234);
    EXPECT_EQ (USB::resetPipe (&pipe, nullptr), 0);
    EXPECT_TRUE (gFunctions.empty());

    const uint64_t mark = kernel::sim::poolMark();
    gResetStatus = STATUS_DEVICE_NOT_CONNECTED;
    EXPECT_EQ (USB::resetPipe (&pipe, lower), STATUS_DEVICE_NOT_CONNECTED);
    EXPECT_EQ (gFunctions, (std::vector<USHORT> { URB_FUNCTION_ABORT_PIPE, URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL }));
    EXPECT_EQ (gHandles, (std::vector<USBD_PIPE_HANDLE> (2, pipe.mPipeHandle)));
    gResetStatus = STATUS_SUCCESS;
    EXPECT_EQ (USB::resetPipe (&pipe, lower), STATUS_SUCCESS);
    EXPECT_TRUE (kernel::sim::poolLiveBlocks (mark).empty());

    gFunctions.clear();
    {
        kernel::sim::ScopedPoolFailure failure (0, 1);
        EXPECT_EQ (USB::resetPipe (&pipe, lower), STATUS_INSUFFICIENT_RESOURCES);
    }
    EXPECT_TRUE (gFunctions.empty());
    {
        kernel::sim::ScopedIrql dispatch (DISPATCH_LEVEL);
        EXPECT_EQ (USB::resetPipe (&pipe, lower), STATUS_INVALID_LEVEL);
    }
    IoDeleteDevice (lower);
    kernel::sim::unloadDriver (driver);
}
