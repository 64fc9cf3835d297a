// The driver's front door: entry, unload and the seven dispatch routines.
#pragma once

#include "kernel/Wdm.h"

namespace UsbDriver
{
constexpr const char* kVersionText = "2.9.96.2";
constexpr const char* kServiceName = "ZANDORIX_TANDEMLINK_USB";

NTSTATUS DriverEntry (PDRIVER_OBJECT driver, PUNICODE_STRING registryPath);
void DriverUnload (PDRIVER_OBJECT driver);

NTSTATUS Dispatch_AddKernelDevice (PDRIVER_OBJECT driver, PDEVICE_OBJECT physicalDevice);
NTSTATUS Dispatch_Create (PDEVICE_OBJECT device, PIRP irp);
NTSTATUS Dispatch_Close (PDEVICE_OBJECT device, PIRP irp);
NTSTATUS Dispatch_IOCTL (PDEVICE_OBJECT device, PIRP irp);
NTSTATUS Dispatch_SysControl (PDEVICE_OBJECT device, PIRP irp);
NTSTATUS Dispatch_ProcessPnPIrp (PDEVICE_OBJECT device, PIRP irp);
NTSTATUS Dispatch_ProcessPowerIrp (PDEVICE_OBJECT device, PIRP irp);
NTSTATUS Dispatch_InternalDeviceControl (PDEVICE_OBJECT device, PIRP irp);
} // namespace UsbDriver
