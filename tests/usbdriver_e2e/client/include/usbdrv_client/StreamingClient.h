// A streaming client of the USB driver, as a client process speaks to it through the device calls.
#pragma once

#include "usbdriver/AudioSM.h"
#include "usbdriver/XSharedMemory.h"
#include "win32/Device.h"

#include <cstdint>
#include <string>

namespace usbdrv_client
{

class StreamingClient
{
public:
    StreamingClient() = default;
    ~StreamingClient() { close(); }
    StreamingClient (const StreamingClient&) = delete;
    StreamingClient& operator= (const StreamingClient&) = delete;

    // Opens the interface's driver file and "\IO_ASIO" handle and maps the driver block.
    bool open (const std::string& interfacePath);
    // Lays out its ring for the device's stream, lends its block, attaches it (code 12), registers its
    // audio thread and event (code 57) and asks to be attached at the next period.
    bool attach (int32_t bufferFrames);
    bool detach();
    // Frames of the capture ring since this client's capture position (at most `maxFrames`), which it
    // then advances.
    uint32_t readCapture (int32_t* dst, uint32_t maxFrames);
    // Frames for the device output, written at the client ring's write position once the driver has
    // attached the block; returns the frames taken (0 before the attach).
    uint32_t writeOutput (const int32_t* src, uint32_t frames);
    // The frames to write for the output ring to run `lead` frames ahead of this client's capture
    // position; 0 until attached.
    uint32_t outputFramesWanted (uint32_t lead) const;
    // The driver file's pending notification (code in the low half, value in the high half), then 0.
    uint64_t takeNotification();
    // Waits for the driver's wake of the audio thread.
    bool waitForAudio (int ms);
    void close();

    XSharedMemory* block() const { return mBlock; }
    const QvDriverSMBlock* driverBlock() const { return mDriverBlock; }
    const AudioSM::Geometry& outputGeometry() const { return mOutput; }
    win32::HANDLE asioHandle() const { return mAsio; }
    // The status of the last failed step.
    win32::NTSTATUS lastStatus() const { return mStatus; }
    // Capture frames this client lost by falling a whole ring behind the driver.
    uint64_t overrunFrames() const { return mOverrunFrames; }

private:
    bool fail();
    win32::HANDLE mDriverFile = win32::INVALID_HANDLE_VALUE;
    win32::HANDLE mAsio = win32::INVALID_HANDLE_VALUE;
    win32::HANDLE mThread = nullptr;
    win32::HANDLE mEvent = nullptr;
    const QvDriverSMBlock* mDriverBlock = nullptr;
    XSharedMemory* mBlock = nullptr;
    AudioSM::Geometry mOutput;
    AudioSM::Geometry mCapture;
    win32::NTSTATUS mStatus = 0;
    uint64_t mOverrunFrames = 0;
};

} // namespace usbdrv_client
