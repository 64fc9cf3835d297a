/*
 * Hands itself to a QVDeviceManager as its StreamingOwner, so the manager's questions and notices
 * come back to the private overrides below. Those give fixed answers or do nothing, while the
 * public streaming calls refuse or report an idle driver. Only init, getDeviceManager and
 * getChannels do real work, and the latter two depend on init having succeeded.
 */
#pragma once
// A driver object that only runs the device manager (listing, arrivals, removals, opening and
// selecting a device) and refuses to create buffers; scripted drivers in tests build on it.
#include "driver/StreamingDriverIfc.h"

#include "asio_client/QVDeviceManager.h"
#include "asio_client/StreamingOwner.h"

// StreamingOwner is a private base, so outside code cannot treat this object as one; init makes
// that conversion itself.
class DeviceManagerDriver : public StreamingDriverIfc, private asio_client::StreamingOwner
{
public:
    DeviceManagerDriver() = default;
    ~DeviceManagerDriver() override;

    ASIOBool init (void* systemHandle) override;
    asio_client::QVDeviceManager* getDeviceManager() override { return manager.get(); }
    ASIOError getChannels (int32_t* numInputs, int32_t* numOutputs) override;
    ASIOError setSampleRate (ASIOSampleRate) override { return ASE_NotPresent; }
    ASIOError getBufferSize (int32_t*, int32_t*, int32_t*, int32_t*) override { return ASE_NotPresent; }
    bool hasBuffers() override { return false; }
    bool isRunning() override { return false; }
    ASIOError createBuffers (ASIOBufferInfo*, int32_t, int32_t, const Callbacks&) override { return ASE_InvalidMode; }
    bool getSideStreams (SideStream[2], SideStream[2]) override { return false; }
    ASIOError start() override { return ASE_NotPresent; }
    // Stopping and disposing succeed because there is never anything to undo, so a caller's
    // teardown sequence sees no error.
    ASIOError stop() override { return ASE_OK; }
    ASIOError disposeBuffers() override { return ASE_OK; }
    uint64_t bufferTimeNs() override { return 0; }

private:
    uint32_t getStreamingBufferSize() override { return 128; }
    const StreamFormat& getStreamFormat() override { return format; }
    asio_common::AsioRegistry* settingsRegistry() override { return nullptr; }
    bool converterBufferSwitch (asio_client::QVWinDevice*) override { return false; }
    void bufferSwitch (asio_client::QVWinDevice*, uint32_t) override {}
    void onCurrentDeviceChanged (int) override {}
    void onDeviceSwitched() override {}
    void onDeviceAdded() override {}
    void onDeviceRemoved() override {}
    void onDeviceSettingsNotice() override {}
    void onBufferSizeSettingsChanged() override {}
    void onSampleRateChanged (asio_client::QVWinDevice*, int) override {}
    void requestReset (bool) override {}

    // Null until init succeeds, and null again after an init that found no window.
    std::unique_ptr<asio_client::QVDeviceManager> manager;
    // getStreamFormat returns a reference to this member, so it must outlive any use the manager
    // makes of it.
    StreamFormat format {};
};
