// What a device and the device manager need of the object that streams with them (the driver object
// of the ASIO driver or of the engine build): buffer size, format, settings key, buffer switches and
// the hooks of device changes.
#pragma once

#include "usbdriver/StreamRecords.h"

#include <cstdint>

namespace asio_common
{
class AsioRegistry;
}

namespace asio_client
{

class QVWinDevice;

class StreamingOwner
{
public:
    virtual ~StreamingOwner() = default;

    // Frames per buffer switch (the device clamps to 32..4096).
    virtual uint32_t getStreamingBufferSize() = 0;
    virtual const StreamFormat& getStreamFormat() = 0;
    // The settings key of the "Last_<rate>" and "CURRENT_DEV_*" values; may be null.
    virtual asio_common::AsioRegistry* settingsRegistry() = 0;

    // Audio thread: true when the rate-converter path served this wake.
    virtual bool converterBufferSwitch (QVWinDevice* device) = 0;
    // Audio thread: runs as many host buffer switches as frames allows.
    virtual void bufferSwitch (QVWinDevice* device, uint32_t frames) = 0;

    // Device manager hooks (message thread).
    virtual void onCurrentDeviceChanged (int resetRequest) = 0;
    virtual void onDeviceSwitched() = 0;
    virtual void onDeviceAdded() = 0;
    virtual void onDeviceRemoved() = 0;
    virtual void onDeviceSettingsNotice() = 0;
    virtual void onBufferSizeSettingsChanged() = 0;
    virtual void onSampleRateChanged (QVWinDevice* device, int rate) = 0;
    virtual void requestReset (bool now) = 0;
    // The host-facing start after a device switch.
    virtual int start() = 0;
};

// Callbacks of the engine's owner of the device manager.
class DeviceManagerClient
{
public:
    virtual void deviceArrived (QVWinDevice* device) = 0;
    virtual void deviceRemoved (QVWinDevice* device) = 0;
    virtual void deviceReset (QVWinDevice* device) = 0;
    virtual void deviceNotification (QVWinDevice* device, int code) = 0;
    virtual ~DeviceManagerClient() = default;
};

} // namespace asio_client
