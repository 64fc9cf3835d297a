// The device object (streaming engine) of one kernel device. For now it holds its service thread
// bank; streaming, configuration and the client paths join it as they are built.
#pragma once

#include "KernelThreadBank.h"

#include "zqcore/coreallocated.h"

#include "kernel/Wdm.h"

class QVKernelDevice;

class QVDevice : public Core::Allocated
{
public:
    QVDevice (void* driverSM, PCWSTR serviceKeyPath, QVKernelDevice* kernelDevice, bool setupActive);
    ~QVDevice();
    QVDevice (const QVDevice&) = delete;
    QVDevice& operator= (const QVDevice&) = delete;

    QVKernelDevice* kernelDevice() const { return mpKernelDevice; }
    KernelThreadBank& threadBank() { return mThreadBank; }

    void setDeviceDescriptor (const void* descriptor, uint32_t length);
    void setHighSpeedBus (bool highSpeed) { mbHighSpeedBus = highSpeed; }
    bool highSpeedBus() const { return mbHighSpeedBus; }
    void onHardwareDeviceFailure (NTSTATUS status);
    bool hasHardwareFailure() const { return mHardwareFailure != STATUS_SUCCESS; }
    void stopStream (const char* origin);
    void deviceUnplugged();
    void stcNotify (uint32_t code);

    // Steps of the service thread bank.
    void initNextTransactionKeepAlive() {}
    void initNextTransactionFeedback() {}
    void bulkAudioIn() {}
    void bulkAudioOut() {}

private:
    QVKernelDevice* mpKernelDevice;
    KernelThreadBank mThreadBank;
    uint8_t mDeviceDescriptor[18] = {};
    bool mbHighSpeedBus = false;
    NTSTATUS mHardwareFailure = STATUS_SUCCESS;
};
