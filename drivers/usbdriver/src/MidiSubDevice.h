// The child device objects of the kernel device. ZqSubDevice is the state every child shares; the
// MidiSubDevice is the child the MIDI driver binds to, which also looks like a USB device holding only
// the instrument's MIDI function: it synthesises that function's configuration and selection answers
// and forwards transfers to the real device with its own small handles replaced.
#pragma once

#include "KeDeviceExtension.h"

#include "kernel/Wdm.h"
#include "usb/Usb.h"

#include <cstdint>

class QVDevice;
class QVInterfaceDescriptor;
class QVKernelDevice;

struct ZqSubDevice
{
    using PowerDownRoutine = void (*) (ZqSubDevice* child);

    KeDeviceExtension mHeader;
    uint8_t mStarted;
    uint8_t mPoweredDown;
    uint8_t mSurpriseRemoved;
    PowerDownRoutine mpfnPowerDown;

    // Fills the header, references the device object, stores the routine, clears the flags.
    static void initExtension (ZqSubDevice* child, uint64_t size, PDEVICE_OBJECT device, QVKernelDevice* kernelDevice,
                               PowerDownRoutine powerDown);
    void markStarted() { mStarted = 1, mPoweredDown = 0; }
    void markPoweredDown() { mStarted = 0, mPoweredDown = 1; }
    void markStopped() { mStarted = 0, mPoweredDown = 0; }
    // Deletes the child device object (PASSIVE_LEVEL).
    void term();
    NTSTATUS onPowerIrp (PIRP irp);
    // The text as a zeroed wide string from paged pool with 4 bytes to spare (also a valid multi-string).
    static PWSTR makeIdString (const char* text);
};

class MidiSubDevice : public ZqSubDevice
{
public:
    static constexpr ULONG kBindCode = 1;
    static constexpr uint32_t kPoolEntries = 512;
    static constexpr int kMaxSelectPipes = 10;

    static MidiSubDevice* create (QVKernelDevice* kernelDevice);
    // The device's MIDI interface, or the MIDI streaming interface after it when that one is audio control.
    static QVInterfaceDescriptor* midiInterfaceUsed (QVDevice& device);

    NTSTATUS onInternalIrp (PIRP irp);
    NTSTATUS doProcessPnPIrp (PIRP irp);
    static void powerDown (ZqSubDevice* child);
    void pauseRequests();
    void resumeRequests();
    void termChild();
    NTSTATUS forwardUrb (PURB urb, PIRP irp, PDEVICE_OBJECT lowerDevice);

    const char* hardwareId() const { return mHardwareId; }
    PDEVICE_OBJECT deviceObject() const { return mHeader.mpDeviceObject; }
    QVKernelDevice* kernelDevice() const { return mHeader.mpKernelDevice; }

    uint8_t mPauseRequests;
    KSPIN_LOCK mForwardLock;
    char mHardwareId[256];
    char mDescription[256];

private:
    NTSTATUS submitUrb (PIRP irp);
    NTSTATUS selectConfiguration (PURB urb);
    NTSTATUS selectInterface (PURB urb, PIRP irp);
    NTSTATUS configurationDescriptor (PURB urb, PIRP irp);
    void buildHardwareId();
};

// The request pool of the forwarded transfers (one per kernel device).
struct MidiIrpPool
{
    struct Entry
    {
        volatile uint8_t inUse;
        PIRP irp;
        PIRP incoming;
        QVKernelDevice* kernelDevice;
        MidiIrpPool* pool;
        uint8_t returnedPending;
    };
    uint32_t count;
    KEVENT event;
    Entry* entries;

    static MidiIrpPool* create (uint32_t count, CCHAR stackSize);
    // Cancels every request in use and waits for each (PASSIVE_LEVEL).
    void cancelAll();
    static void destroy (MidiIrpPool* pool);
};
