// A stand-in for the USB driver's MIDI child device: a physical device object that answers the MIDI
// driver's bind request, offers the data-path and control call functions with two output queues,
// and sends notifications and input in every form the USB driver uses.
#pragma once

#include "kernel/Wdm.h"
#include "usbdriver/UsbMidiBindRecord.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace midi_test
{

class FakeMidiChild
{
public:
    enum class DeviceState
    {
        Started,
        NotStarted,         // answers STATUS_POWER_STATE_INVALID
        NotStartedBadState, // answers STATUS_INVALID_DEVICE_STATE
        Removed             // answers STATUS_DEVICE_REMOVED
    };

    FakeMidiChild (uint16_t vendorId = 0x2A1B, uint16_t productId = 8);
    ~FakeMidiChild();
    FakeMidiChild (const FakeMidiChild&) = delete;
    FakeMidiChild& operator= (const FakeMidiChild&) = delete;

    // The child's device object, with one more reference for the caller (the MIDI driver's lower device).
    PDEVICE_OBJECT referencedDevice();
    PDEVICE_OBJECT device() const { return mPdo; }
    // The kernel device the bind answers at offset 80.
    PDEVICE_OBJECT kernelDevice() const { return mKernelDevice; }

    void setDeviceState (DeviceState state);
    void setMidiInterface (uint32_t interfaceNumber, uint32_t alternateSetting, uint32_t inEndpoint, uint32_t outEndpoint);

    // While set, a bind request is left pending until completePendedBind ends it with `status`.
    void setPendBind (bool on) { mPendBind = on; }
    bool hasPendedBind() const;
    void completePendedBind (NTSTATUS status);

    bool bound() const;
    UsbMidiBindRecord boundRecord() const;
    int bindRequests() const { return mBindRequests; }
    int outstandingRequests() const { return mOutstanding; }
    NTSTATUS lastBindStatus() const { return mLastBindStatus; }

    // Output queues (port 0 and 1): the room left, and the most one call takes (partial takes).
    void setRoom (int port, uint32_t room);
    void setTakeLimit (int port, uint32_t limit);
    // While the channel is stopped a send answers the whole count and keeps nothing.
    void setChannelRunning (bool running);
    std::vector<uint8_t> taken (int port) const;
    void clearTaken();
    int dataCalls() const;
    // Runs at the start of every data-path call (a test can hold a sender there).
    void setDataCallHook (std::function<void (uint32_t code)> hook);

    // Plug and Play as the USB driver's child answers it: the target relation names the child, REMOVE
    // is the child's removal. While `answer` is false the target relation is refused.
    void setAnswersTargetRelation (bool answer) { mAnswerTarget = answer; }
    int pnpRemoves() const { return mPnpRemoves; }

    int startRequests() const { return mStarts; }
    int stopRequests() const { return mStops; }

    // Notification `code` to the bound MIDI driver; remove() is the child's removal (code 1, then unbound).
    void notify (uint32_t code);
    void remove();

    // Input as the USB driver's completion handling delivers it (at DISPATCH_LEVEL).
    void sendIn1 (uint8_t byte);
    void sendIn4 (const uint8_t (&bytes)[4]);
    void sendDual (const uint8_t (&bytes)[8]);
    void sendCounted (const std::vector<uint8_t>& bytes);
    void sendPackets (const std::vector<uint8_t>& bytes);

private:
    static NTSTATUS dispatchInternal (PDEVICE_OBJECT device, PIRP irp);
    static NTSTATUS dispatchPnp (PDEVICE_OBJECT device, PIRP irp);
    static NTSTATUS dispatchPower (PDEVICE_OBJECT device, PIRP irp);
    static uint32_t dataCall (void* context, uint32_t code, uint32_t argument, void* pointer);
    static uint32_t controlCall (void* context, uint32_t code, uint32_t argument, void* pointer);
    NTSTATUS bind (UsbMidiBindRecord* record);
    UsbMidiBindRecord copy() const;

    DRIVER_OBJECT mDriver {};
    PDEVICE_OBJECT mPdo = nullptr;
    PDEVICE_OBJECT mKernelDevice = nullptr;
    uint16_t mVendorId, mProductId;
    uint32_t mInterface[4] = { 1, 0, 0x81, 0x01 };
    DeviceState mState = DeviceState::Started;
    bool mPendBind = false;
    PIRP mPended = nullptr;

    mutable std::mutex mMutex;
    bool mBound = false;
    UsbMidiBindRecord mCopy {};
    int mBindRequests = 0;
    int mOutstanding = 0;
    NTSTATUS mLastBindStatus = STATUS_SUCCESS;
    uint32_t mRoom[2] = { 4096, 4096 };
    uint32_t mTakeLimit[2] = { UINT32_MAX, UINT32_MAX };
    bool mChannelRunning = true;
    std::vector<uint8_t> mTaken[2];
    int mDataCalls = 0;
    int mStarts = 0;
    int mStops = 0;
    std::function<void (uint32_t)> mHook;
    bool mAnswerTarget = true;
    int mPnpRemoves = 0;
};

} // namespace midi_test
