// The device object (streaming engine) of one kernel device: its identity and stored settings, its
// configurations, the routing records, the WM8776 register cache and the service thread bank.
// Streaming and the client paths join it as they are built.
#pragma once

#include "ChannelRouting.h"
#include "DeviceSettings.h"
#include "KernelThreadBank.h"
#include "usbdescriptors.h"

#include "usbdriver/DeviceQuirks.h"
#include "usbdriver/StreamRecords.h"

#include "zqcore/coreallocated.h"
#include "zqcore/keutil.h"

#include "kernel/Wdm.h"

class QVKernelDevice;

class QVDevice : public Core::Allocated
{
public:
    static constexpr int32_t kCodecRegisters = 24;
    static constexpr uint32_t kDeviceStringBytes = 256;
    static constexpr uint32_t kDeviceNameBytes = 32;

    // The request record of the codec register commands.
    struct WM8776Request
    {
        uint16_t codec;
        uint16_t reg;
        uint16_t value;
    };

    QVDevice (void* driverSM, PCWSTR serviceKeyPath, QVKernelDevice* kernelDevice, bool setupActive);
    virtual ~QVDevice();
    QVDevice (const QVDevice&) = delete;
    QVDevice& operator= (const QVDevice&) = delete;

    QVKernelDevice* kernelDevice() const { return mpKernelDevice; }
    KernelThreadBank& threadBank() { return mThreadBank; }

    // The 18-byte device descriptor as read: parsed, then the identity data and the stored settings.
    void setDeviceDescriptor (const void* descriptor, uint32_t length);
    void loadDeviceSettings (const void* descriptor, uint32_t length);
    void setHighSpeedBus (bool highSpeed);
    bool highSpeedBus() const { return mbHighSpeedBus; }
    void onHardwareDeviceFailure (NTSTATUS status);
    bool hasHardwareFailure() const { return mHardwareFailure != STATUS_SUCCESS; }
    void stopStream (const char* origin);
    void deviceUnplugged();
    void stcNotify (uint32_t code);

    // Set-up reads.
    bool addConfigurationDescriptor (const void* data, uint32_t length);
    // Rewrites the configurations read for the devices that describe themselves wrongly.
    void applyConfigurationFixups();
    uint32_t readFirmwareVersion();
    static uint32_t firmwareVersionWord (const uint8_t reply[3]);
    QVConfigurationDescriptor* configurationAt (uint32_t index);
    int32_t configurationCount() const { return mConfigurations.count(); }
    ObjectList& configurations() { return mConfigurations; }
    char* deviceString (int32_t which) { return mDeviceStrings[which < 0 || which > 2 ? 0 : which]; }
    uint64_t uid() const { return mUid; }
    const char* deviceName() const { return mDeviceName; }
    uint32_t firmwareVersion() const { return mFirmwareVersion; }

    // Sets the pipe's transfer size for the rate (0: the current rate); true in every case.
    bool preparePipeForRate (UsbPipe* pipe, uint32_t rate);
    static uint32_t samplesPerTransfer (uint32_t rate);

    // WM8776 codec chips.
    NTSTATUS WM8776Get (WM8776Request& request);
    NTSTATUS WM8776Set (WM8776Request& request);
    void WM8776SetDefault (uint32_t codec, uint32_t reg, uint32_t value);
    // The status of the vendor request, STATUS_INVALID_PARAMETER for a bad codec, register or value.
    NTSTATUS WM8776Write (uint32_t codec, uint32_t reg, uint32_t value, bool reapplyInput);
    void loadCodecRegisters();

    // Accessors.
    const StreamFormat& streamFormat() const { return m_cSettings.streamFormat(); }
    DeviceSettings& settings() { return m_cSettings; }
    DeviceOptions& deviceOptions() { return m_cSettings.deviceOptions(); }
    DeviceQuirks& quirks() { return m_cSettings.mQuirks; }
    UsbDeviceId identity() const { return m_cSettings.mIdentity; }
    const DeviceDescriptorRecord& deviceDescriptor() const { return mDeviceDescriptor; }
    bool isUsb2Device() const { return m_cSettings.mQuirks.highSpeed != 0; }
    uint32_t streamingMode() const { return identity().isKvb20IntDevice() ? uint32_t (m_cSettings.mStreamingMode) : 0; }
    uint8_t cpldByte() const { return mCpldByte; }
    void readStreamState (StreamSettings& record);
    void channelMaps (ChannelMaps& out) const { out = m_cSettings.mMaps; }
    ChannelRouting& routingIn() { return mRoutingIn; }
    ChannelRouting& routingOut() { return mRoutingOut; }

    // Steps of the service thread bank.
    void initNextTransactionKeepAlive() {}
    void initNextTransactionFeedback() {}
    void bulkAudioIn() {}
    void bulkAudioOut() {}

private:
    struct CodecRecord
    {
        int32_t value[kCodecRegisters];
        uint8_t loaded[kCodecRegisters];
    };
    bool codecIndexValid (uint32_t codec) const;
    PCWSTR codecKey (uint32_t codec) const;

    QVKernelDevice* mpKernelDevice;
    KernelThreadBank mThreadBank;
    CodecRecord mCodecRegisters[2] = {};
    DeviceDescriptorRecord mDeviceDescriptor {};
    bool mbHighSpeedBus = false;
    NTSTATUS mHardwareFailure = STATUS_SUCCESS;
    ObjectList mConfigurations;
    QVConfigurationDescriptor* mBuiltinConfiguration = nullptr;
    uint32_t mFirmwareVersion = 0;
    char mFirmwareText[16] = {};
    uint64_t mUid = 0;
    char mDeviceName[kDeviceNameBytes] = {};
    char mDeviceStrings[3][kDeviceStringBytes] = {};
    bool mFirstDescriptorRead = true;
    bool mDriverSetupActive = false;
    uint8_t mCpldByte = 0;
    ChannelRouting mRoutingIn;
    ChannelRouting mRoutingOut;
    DeviceSettings m_cSettings;
};
