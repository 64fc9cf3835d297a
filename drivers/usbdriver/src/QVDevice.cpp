#include "QVDevice.h"

#include "zqcore/core.h"

QVDevice::QVDevice (void*, PCWSTR, QVKernelDevice* kernelDevice, bool) : mpKernelDevice (kernelDevice) { mThreadBank.init (this, true); }

QVDevice::~QVDevice() { mThreadBank.stop(); }

void QVDevice::setDeviceDescriptor (const void* descriptor, uint32_t length)
{
    if (descriptor)
        Core::memCopy (mDeviceDescriptor, descriptor, length < sizeof mDeviceDescriptor ? length : sizeof mDeviceDescriptor);
}

void QVDevice::onHardwareDeviceFailure (NTSTATUS status)
{
    DbgPrint ("QVDevice::onHardwareDeviceFailure status:%08X\n", unsigned (status));
    mHardwareFailure = status == STATUS_SUCCESS ? STATUS_UNSUCCESSFUL : status;
}

void QVDevice::stopStream (const char* origin) { DbgPrint ("QVDevice::stopStream from:%s\n", origin ? origin : ""); }

void QVDevice::deviceUnplugged() { stopStream ("QVDevice::deviceUnplugged"); }

void QVDevice::stcNotify (uint32_t) {}
