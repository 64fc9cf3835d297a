// The MIDI driver's side of the link to the USB driver's MIDI child: the bind record, the call
// functions, the notification and data functions, the running streams per cable and the reference
// count that keeps the link alive while ports and streams use it.
#pragma once

#include "kernel/Wdm.h"
#include "usbdriver/UsbMidiBindRecord.h"
#include "zqcore/coreallocated.h"

class DMusStream;

constexpr ULONG kMidiCables = 16;
constexpr ULONG kStreamsPerCable = 16;

class USBMidiAdapterBase
{
public:
    using TerminateCallback = void (*) (USBMidiAdapterBase* adapter);

    LONG AddRef();
    LONG Release();
    LONG referenceCount() const { return __atomic_load_n (&mRefs, __ATOMIC_SEQ_CST); }

    // Runs once: the terminate callback, then the lower device's reference and the IRP go.
    void term();

protected:
    USBMidiAdapterBase() = default;
    virtual ~USBMidiAdapterBase() = default;

    PDEVICE_OBJECT mLowerDevice = nullptr;
    TerminateCallback mTerminate = nullptr;
    PIRP mIrp = nullptr;
    volatile LONG mRefs = 1;
    BOOLEAN mTerminated = FALSE;
};

class USBMidiAdapter final : public USBMidiAdapterBase, public Core::Allocated
{
public:
    // A new adapter with one reference (the binding's); it takes over the caller's reference on
    // `lowerDevice`. Null when the pool is exhausted.
    static USBMidiAdapter* create (PDEVICE_OBJECT lowerDevice, PDEVICE_OBJECT ownDevice);

    // The bind request; true when the USB driver accepted the record.
    static bool fetchVidPid (USBMidiAdapter* adapter);
    // Control call 1; true when the adapter is now attached. An unbound adapter stays detached.
    static bool start (USBMidiAdapter* adapter);

    static ULONG callUSBDriver_Dpc (USBMidiAdapter* adapter, ULONG code, ULONG argument, PVOID pointer);
    static ULONG callUSBDriver_Std (USBMidiAdapter* adapter, ULONG code, ULONG argument, PVOID pointer);

    static void StaticUSBDriverCallback_nodpc (void* context, uint32_t code, uint32_t argument);
    static void USBDriverCallback_nodpc (USBMidiAdapter* adapter, ULONG code, ULONG argument);

    static void onMidiInDual (void* context, const uint8_t* bytes);
    static void onMidiIn4 (void* context, const uint8_t* bytes);
    static void onMidiIn1 (void* context, const uint8_t* bytes);
    static void onMidiInCounted (void* context, const uint8_t* bytes, uint32_t count);
    static void onMidiInPackets (void* context, const uint8_t* bytes, uint32_t count);

    static void registerStream (USBMidiAdapter* adapter, DMusStream* stream);
    static void unregisterStream (USBMidiAdapter* adapter, DMusStream* stream);
    // Hands the bytes to every stream in the cable's capture slots.
    static void deliverToStreams (USBMidiAdapter* adapter, ULONG cable, const UCHAR* bytes, ULONG count);

    bool isAttached() const { return __atomic_load_n (&mAttached, __ATOMIC_SEQ_CST) != 0; }
    bool isBound() const { return mBindRecord.dataCall && mBindRecord.usbContext; }
    const UsbMidiBindRecord& bindRecord() const { return mBindRecord; }
    LONG registeredStreams() const { return __atomic_load_n (&mNumStreams, __ATOMIC_SEQ_CST); }
    PDEVICE_OBJECT ownDevice() const { return mOwnDevice; }

private:
    USBMidiAdapter (PDEVICE_OBJECT lowerDevice, PDEVICE_OBJECT ownDevice);
    ~USBMidiAdapter() override = default;

    static void onTerminate (USBMidiAdapterBase* base);
    static NTSTATUS bindCompletion (PDEVICE_OBJECT device, PIRP irp, PVOID context);
    bool ensureIrp();
    void deliverBytes (ULONG cable, const uint8_t* bytes, ULONG count);

    DMusStream* mCapture[kMidiCables][kStreamsPerCable] = {};
    DMusStream* mRender[kMidiCables][kStreamsPerCable] = {};
    KSPIN_LOCK mStreamLock = 0;
    KEVENT mBindDone;
    volatile LONG mNumStreams = 0;
    volatile BOOLEAN mAttached = FALSE;
    PDEVICE_OBJECT mOwnDevice = nullptr;
    UsbMidiBindRecord mBindRecord {};
};
