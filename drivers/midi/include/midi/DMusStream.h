// A DirectMusic stream (IMXF) of a MIDI port: a render stream queues the port's events and feeds
// their bytes to its USB-MIDI encoder; a capture stream collects the bytes the USB driver delivers
// and turns them into events for its sink when the port asks.
#pragma once

#include "midi/MidiByteRing.h"
#include "midi/UsbMidiCoding.h"
#include "portcls/PortCls.h"
#include "zqcore/coreallocated.h"

#include <atomic>

class USBMidiAdapter;

// What a stream needs of the miniport that made it: a reference, and the count of its streams.
class MidiStreamOwner
{
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // The stream of this kind (capture or render) has ended.
    virtual void streamEnded (bool capture) = 0;

protected:
    ~MidiStreamOwner() = default;
};

// The render stream's output queue and its retry timer.
struct StreamDPCData
{
    PDMUS_KERNEL_EVENT mHead = nullptr;
    PDMUS_KERNEL_EVENT mTail = nullptr;
    // The event sent only in part, and the offset of its first unsent byte.
    PDMUS_KERNEL_EVENT mPartial = nullptr;
    ULONG mPartialOffset = 0;
    volatile LONG mOutProcessingLock = 0;
    std::atomic<BOOLEAN> mbIsInTerminate { FALSE }; // read by the sender while a state change sets it
    KSPIN_LOCK mLock = 0;
    KTIMER mTimer;
    KDPC mDpc;

    // The next event to send (the partial one first), with the offset to start at.
    static PDMUS_KERNEL_EVENT get (StreamDPCData* out, ULONG* offset);
    // Cancels the retry and gives every queued event back; waits for a running sender to finish.
    static void term (StreamDPCData* out, IAllocatorMXF* allocator);
    bool hasQueued();
};

class DMusStream final : public IMXF, public MidiCaptureTarget, public Core::Allocated
{
public:
    // A new stream with no reference yet (the caller takes the first). Every object given is
    // referenced; `adapter` may be null.
    static NTSTATUS create (MidiStreamOwner* owner, USBMidiAdapter* adapter, ULONG portIndex, bool capture, IAllocatorMXF* allocator,
                            IPortDMus* port, IMasterClock* clock, DMusStream** stream);

    // IUnknown
    NTSTATUS QueryInterface (const GUID& iid, PVOID* object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // IMXF
    NTSTATUS SetState (KSSTATE state) override;
    NTSTATUS PutMessage (PDMUS_KERNEL_EVENT event) override;
    NTSTATUS ConnectOutput (IMXF* sink) override;
    NTSTATUS DisconnectOutput (IMXF* sink) override;

    static void onUSBDataArrived (DMusStream* stream, const UCHAR* bytes, ULONG count);
    static bool sendEvent (DMusStream* stream, ULONG count, USHORT channelGroup, UCHAR b0, UCHAR b1, UCHAR b2);
    static void put (StreamDPCData* out, PDMUS_KERNEL_EVENT event, IAllocatorMXF* allocator);
    static void processOutputEvents (DMusStream* stream);

    // Runs once per sending pass, after its last look at the queue and before the processing flag is
    // let go (tests); nullptr removes it.
    using SenderHook = void (*) (DMusStream* stream);
    static void setBeforeSenderReleaseHookForTesting (SenderHook hook);

    static bool on_AJ_MIDI_SEND_MSG (ZqMidiMsgData* msg);
    static uint32_t on_AJ_MIDI_GET_FREE (ZqMidiMsgData* msg);

    ULONG portIndex() const { return mPortIndex; }
    bool isCapture() const { return mCapture; }
    KSSTATE state() const { return mKSSTATE; }
    PSERVICEGROUP serviceGroup() const { return mServiceGroup; }
    // Read access to the input queue, for diagnosis.
    MidiByteRing* inputQueue() { return mInQueue; }

    // MidiCaptureTarget
    MidiParserState& parserState() override { return mParser; }
    uint32_t readInput (uint8_t* destination, uint32_t wanted) override;
    bool sendEvent (uint32_t count, uint16_t channelGroup, uint8_t b0, uint8_t b1, uint8_t b2) override;

private:
    DMusStream (MidiByteRing* ring, MidiStreamOwner* owner, USBMidiAdapter* adapter, ULONG portIndex, bool capture,
                IAllocatorMXF* allocator, IPortDMus* port, IMasterClock* clock);
    ~DMusStream() = default;
    void teardown();
    void stopRunning();
    void startRunning();
    static void timerDpc (PKDPC dpc, PVOID context, PVOID, PVOID);
    // One pass over the queue while the USB driver has room; true when the retry timer was armed.
    static bool sendQueued (DMusStream* stream);

    static std::atomic<SenderHook> sBeforeSenderRelease;

    volatile LONG mRefs = 0;
    StreamDPCData mOut;
    std::atomic<KSSTATE> mKSSTATE { KSSTATE_STOP }; // read by the sender and the capture path
    MidiStreamOwner* mOwner;
    USBMidiAdapter* mAdapter;
    ULONG mPortIndex;
    bool mCapture;
    IAllocatorMXF* mpAllocatorMXF;
    IMXF* mpSinkMXF;
    IMasterClock* mClock;
    IPortDMus* mPort;
    PSERVICEGROUP mServiceGroup = nullptr;
    MidiByteRing* mInQueue;
    MidiParserState mParser {};
    bool mRegistered = false;
    ZqMidiMsgData mEncoder {};
};
