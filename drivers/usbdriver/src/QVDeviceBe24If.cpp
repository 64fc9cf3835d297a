#include "QVDevice.h"
#include "QVKernelDevice.h"

#include "usbdriver/DeviceControlsLayout.h"
#include "usbdriver/DeviceGroups.h"

void QVDevice::prepareBe24IfStart()
{
    if (!mpKernelDevice || !identity().is (UsbDeviceGroups::kBe24IfDevices[0]))
        return;
    namespace L = DeviceControlsLayout;
    const uint8_t* controls = m_cSettings.mDeviceControls;
    if (controls[L::kInSelection] == 2)
    {
        uint8_t source = 2;
        ULONG length = 1;
        mpKernelDevice->deviceRequest (0, 0x20, 1, 1, 0, 0x0500, &source, &length, false, 5);
    }
    const uint32_t rate = streamFormat().rate;
    // A clock taken from the input wants the rate and then 0; otherwise the rate goes twice.
    const uint32_t second = controls[L::kSyncSelection] == 2 ? 0 : rate;
    mpKernelDevice->setSampleFrequency (m_pcInPipeIsoc, mBulkInPipe, mInterruptAudioInPipe, rate);
    mpKernelDevice->setSampleFrequency (m_pcInPipeIsoc, mBulkInPipe, mInterruptAudioInPipe, second);
    mpKernelDevice->setSampleFrequency (m_pcOutPipe, m_pcBulkOutPipe, mInterruptAudioOutPipe, rate);
    mpKernelDevice->setSampleFrequency (m_pcOutPipe, m_pcBulkOutPipe, mInterruptAudioOutPipe, second);
}
