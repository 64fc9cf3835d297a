// The persisted settings of one device: its quirk record, stream settings, device-controls record
// and channel maps, with the registry keys below the service key that hold them.
#pragma once

#include "usbdriver/DeviceControlsLayout.h"
#include "usbdriver/DeviceQuirks.h"
#include "usbdriver/FormatVocabulary.h"
#include "usbdriver/StreamRecords.h"
#include "usbdriver/UsbDeviceId.h"

#include "kernel/Wdm.h"

#include <cstdint>

class DeviceSettings
{
public:
    static constexpr uint32_t kControlsVersion = 2099602;
    static constexpr uint32_t kMaxStreamChannels = 32;
    static constexpr uint32_t kPathChars = 260;
    static constexpr uint32_t kMaxFriendlyName = 32;

    DeviceSettings();

    // Binds the settings to the device and, on the first call, to its keys (creating them and
    // claiming the product's system audio device when none is stored).
    void open (const DeviceDescriptorRecord& descriptor, PCWSTR servicePath, uint64_t uid, const char* friendlyName);
    // The routing tables (32 entries each) may be null.
    void load (uint32_t* routingIn, uint32_t* routingOut);
    void save (const uint32_t* routingIn, const uint32_t* routingOut);
    // The settings' own record when none is given.
    void loadControls (uint8_t* record = nullptr);
    void saveControls (const uint8_t* record = nullptr);
    void setDefaults();
    bool setFriendlyName (const char* name);
    void validate();
    void updateChannelSelections();

    StreamSettings mDeviceSettings;
    DeviceQuirks mQuirks;
    uint8_t mDeviceControls[DeviceControlsLayout::kSize];
    uint64_t mSystemAudioDeviceUid = 0;
    bool mIsSystemAudioDevice = true;
    int32_t mStreamingMode = 2;
    ChannelMaps mMaps;
    uint8_t mInputSelections[kChannelFlags];
    uint8_t mOutputSelections[kChannelFlags];
    UsbDeviceId mIdentity;
    bool mOpened = false;

    StreamFormat& streamFormat() { return mDeviceSettings.channels; }
    const StreamFormat& streamFormat() const { return mDeviceSettings.channels; }
    DeviceOptions& deviceOptions() { return mDeviceSettings.options; }
    PCWSTR parametersKey() const { return mParametersKey; }
    PCWSTR productKey() const { return mProductKey; }
    PCWSTR instanceKey() const { return mInstanceKey; }

private:
    void loadOptions();
    void saveOptions();

    char16_t mParametersKey[kPathChars];
    char16_t mProductKey[kPathChars];
    char16_t mInstanceKey[kPathChars];
};
