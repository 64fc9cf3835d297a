#include "midi/DMusStream.h"

#include "midi/USBMidiAdapter.h"
#include "zqcore/core.h"

#include <atomic>
#include <new>

namespace
{
constexpr ULONG kMinimumRoom = 1024;
constexpr LONGLONG kRetryDue = -200000; // 20 ms, relative
constexpr LONG kTermWaits = 10;
constexpr ULONG kTermWaitMs = 50;

const BYTE* eventBytes (const DMUS_KERNEL_EVENT& e) { return eventDataIsInline (e) ? e.uData.abData : e.uData.pbData; }
} // namespace

std::atomic<DMusStream::SenderHook> DMusStream::sBeforeSenderRelease { nullptr };

// StreamDPCData ------------------------------------------------------------------------------------

bool StreamDPCData::hasQueued()
{
    KIRQL old;
    KeAcquireSpinLock (&mLock, &old);
    const bool any = mHead != nullptr;
    KeReleaseSpinLock (&mLock, old);
    return any;
}

PDMUS_KERNEL_EVENT StreamDPCData::get (StreamDPCData* out, ULONG* offset)
{
    *offset = 0;
    if (out->mPartial)
    {
        DbgPrint ("StreamDPCData::get: found partial processes event\n");
        PDMUS_KERNEL_EVENT e = out->mPartial;
        *offset = out->mPartialOffset;
        out->mPartial = nullptr;
        out->mPartialOffset = 0;
        return e;
    }
    KIRQL old;
    KeAcquireSpinLock (&out->mLock, &old);
    PDMUS_KERNEL_EVENT e = out->mHead;
    if (e)
    {
        out->mHead = e->pNextEvt;
        if (!out->mHead)
            out->mTail = nullptr;
        e->pNextEvt = nullptr;
    }
    KeReleaseSpinLock (&out->mLock, old);
    return e;
}

void StreamDPCData::term (StreamDPCData* out, IAllocatorMXF* allocator)
{
    if (out->mbIsInTerminate)
        return;
    out->mbIsInTerminate = TRUE;
    KeCancelTimer (&out->mTimer);
    KeFlushQueuedDpcs();

    // A sender that holds the flag is finishing its pass (it stops at the terminate flag); wait
    // for it rather than take the queue from under it.
    LONG counter = kTermWaits;
    while (InterlockedCompareExchange (&out->mOutProcessingLock, 1, 0) != 0)
    {
        if (counter >= 0)
            DbgPrint ("StreamDPCData::term() - waiting for mOutProcessingLock :%d\n", counter);
        --counter;
        threadSleep (kTermWaitMs);
    }
    // That sender may have armed the timer before it saw the flag.
    KeCancelTimer (&out->mTimer);
    KeFlushQueuedDpcs();

    KIRQL old;
    KeAcquireSpinLock (&out->mLock, &old);
    PDMUS_KERNEL_EVENT chain = out->mHead;
    out->mHead = nullptr;
    out->mTail = nullptr;
    KeReleaseSpinLock (&out->mLock, old);
    PDMUS_KERNEL_EVENT partial = out->mPartial;
    out->mPartial = nullptr;
    out->mPartialOffset = 0;
    ULONG dropped = partial ? 1 : 0;
    for (PDMUS_KERNEL_EVENT e = chain; e; e = e->pNextEvt)
        ++dropped;
    if (dropped)
        DbgPrint ("StreamDPCData::term() - dropped %u queued events\n", unsigned (dropped));
    if (allocator)
    {
        if (chain)
            allocator->PutMessage (chain);
        if (partial)
        {
            partial->pNextEvt = nullptr;
            allocator->PutMessage (partial);
        }
    }
    out->mbIsInTerminate = FALSE;
    InterlockedExchange (&out->mOutProcessingLock, 0);
}

// Construction and references ----------------------------------------------------------------------

NTSTATUS DMusStream::create (MidiStreamOwner* owner, USBMidiAdapter* adapter, ULONG portIndex, bool capture, IAllocatorMXF* allocator,
                             IPortDMus* port, IMasterClock* clock, DMusStream** stream)
{
    if (!stream)
        return STATUS_INVALID_PARAMETER;
    *stream = nullptr;
    auto* ring = new MidiByteRing;
    if (!ring)
        return STATUS_INSUFFICIENT_RESOURCES;
    auto* s = new DMusStream (ring, owner, adapter, portIndex, capture, allocator, port, clock);
    if (!s)
    {
        delete ring;
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    *stream = s;
    return STATUS_SUCCESS;
}

DMusStream::DMusStream (MidiByteRing* ring, MidiStreamOwner* owner, USBMidiAdapter* adapter, ULONG portIndex, bool capture,
                        IAllocatorMXF* allocator, IPortDMus* port, IMasterClock* clock)
    : mOwner (owner),
      mAdapter (adapter),
      mPortIndex (portIndex),
      mCapture (capture),
      mpAllocatorMXF (allocator),
      mpSinkMXF (allocator),
      mClock (clock),
      mPort (port),
      mInQueue (ring)
{
    mInQueue->reset();
    setupMidiMsgData (&mEncoder, portIndex, adapter, this, &DMusStream::on_AJ_MIDI_SEND_MSG, &DMusStream::on_AJ_MIDI_GET_FREE);
    if (mOwner)
        mOwner->AddRef();
    if (mPort)
        mPort->AddRef();
    if (mAdapter)
        mAdapter->AddRef();
    if (mpAllocatorMXF)
        mpAllocatorMXF->AddRef();
    if (mClock)
        mClock->AddRef();
    resetMidiParser (&mParser);

    KeInitializeDpc (&mOut.mDpc, &DMusStream::timerDpc, this);
    KeInitializeTimer (&mOut.mTimer);
    KeInitializeSpinLock (&mOut.mLock);

    if (NT_SUCCESS (PcNewServiceGroup (&mServiceGroup, nullptr)) && mServiceGroup && mPort)
        mPort->RegisterServiceGroup (mServiceGroup);
}

NTSTATUS DMusStream::QueryInterface (const GUID& iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (iid == portcls::IID_IUnknown || iid == IID_IMXF)
    {
        *object = static_cast<IMXF*> (this);
        AddRef();
        return STATUS_SUCCESS;
    }
    *object = nullptr;
    return STATUS_INVALID_PARAMETER;
}

ULONG DMusStream::AddRef() { return ULONG (InterlockedIncrement (&mRefs)); }

ULONG DMusStream::Release()
{
    LONG n = InterlockedDecrement (&mRefs);
    if (n == 0)
    {
        teardown();
        delete this;
    }
    return ULONG (n);
}

void DMusStream::teardown()
{
    if (mRegistered)
    {
        mRegistered = false;
        USBMidiAdapter::unregisterStream (mAdapter, this);
    }
    StreamDPCData::term (&mOut, mpAllocatorMXF);
    if (mOwner)
    {
        mOwner->streamEnded (mCapture);
        mOwner->Release();
    }
    if (mAdapter)
        mAdapter->Release();
    if (mpAllocatorMXF)
        mpAllocatorMXF->Release();
    if (mClock)
        mClock->Release();
    if (mServiceGroup)
        mServiceGroup->Release();
    if (mPort)
        mPort->Release();
    delete mInQueue;
    mInQueue = nullptr;
}

// State --------------------------------------------------------------------------------------------

void DMusStream::stopRunning()
{
    StreamDPCData::term (&mOut, mpAllocatorMXF);
    if (mRegistered)
    {
        mRegistered = false;
        USBMidiAdapter::unregisterStream (mAdapter, this);
    }
}

void DMusStream::startRunning()
{
    if (!mRegistered)
    {
        mRegistered = true;
        USBMidiAdapter::registerStream (mAdapter, this);
    }
}

NTSTATUS DMusStream::SetState (KSSTATE state)
{
    if (state == mKSSTATE)
        return STATUS_SUCCESS;
    switch (state)
    {
        case KSSTATE_STOP:
        case KSSTATE_ACQUIRE:
        case KSSTATE_PAUSE:
            mKSSTATE = state;
            stopRunning();
            break;
        case KSSTATE_RUN:
            mKSSTATE = state;
            mInQueue->reset();
            resetMidiParser (&mParser);
            startRunning();
            break;
        default:
            stopRunning();
            mKSSTATE = state;
            break;
    }
    return STATUS_SUCCESS;
}

// Events -------------------------------------------------------------------------------------------

NTSTATUS DMusStream::PutMessage (PDMUS_KERNEL_EVENT event)
{
    if (mCapture)
    {
        if (mpAllocatorMXF)
        {
            // A capture stream is not handed events; one that comes goes back unread.
            if (event)
                mpAllocatorMXF->PutMessage (event);
            readCapturePackets (this);
        }
        return STATUS_SUCCESS;
    }
    if (!event)
        return STATUS_SUCCESS;
    if (!mOut.mbIsInTerminate && mAdapter)
    {
        put (&mOut, event, mpAllocatorMXF);
        processOutputEvents (this);
    }
    else if (mpAllocatorMXF)
    {
        mpAllocatorMXF->PutMessage (event);
    }
    return STATUS_SUCCESS;
}

void DMusStream::put (StreamDPCData* out, PDMUS_KERNEL_EVENT event, IAllocatorMXF* allocator)
{
    while (event)
    {
        PDMUS_KERNEL_EVENT next = event->pNextEvt;
        event->pNextEvt = nullptr;
        if (event->usFlags & DMUS_KEF_PACKAGE_EVENT)
        {
            DbgPrint ("DMusStream::put - PackageEvent\n");
            put (out, event->uData.pPackageEvt, allocator);
            event->uData.pPackageEvt = nullptr;
            if (next)
                DbgPrint ("DMusStream::put - FIXME PackageEvent with pDMKEvt->pNextEvt \n");
            if (allocator)
                allocator->PutMessage (event);
        }
        else
        {
            KIRQL old;
            KeAcquireSpinLock (&out->mLock, &old);
            if (out->mTail)
                out->mTail->pNextEvt = event;
            else
                out->mHead = event;
            out->mTail = event;
            KeReleaseSpinLock (&out->mLock, old);
        }
        event = next;
    }
}

void DMusStream::processOutputEvents (DMusStream* s)
{
    StreamDPCData& out = s->mOut;
    if (s->mKSSTATE != KSSTATE_RUN)
    {
        DbgPrint ("%s: KSSTATE_RUN != mKSSTATE\n", "DMusStream::processOutputEvents");
        return;
    }
    if (out.mbIsInTerminate)
    {
        DbgPrint ("%s: mOut.mbIsInTerminate\n", "DMusStream::processOutputEvents");
        return;
    }
    // A put that finds the flag taken leaves its event to the holder; so after the flag is let go the
    // queue is looked at again, and a sender that got it since takes over.
    for (;;)
    {
        if (InterlockedCompareExchange (&out.mOutProcessingLock, 1, 0) != 0)
            return;
        const bool armed = sendQueued (s);
        if (auto hook = sBeforeSenderRelease.load())
            hook (s);
        if (InterlockedCompareExchange (&out.mOutProcessingLock, 0, 1) != 1)
            DbgPrint ("DMusStream::processOutputEvents InterlockedCompareExchange returned unexpected result\n");
        if (armed || out.mbIsInTerminate || s->mKSSTATE != KSSTATE_RUN || !out.hasQueued())
            return;
    }
}

bool DMusStream::sendQueued (DMusStream* s)
{
    StreamDPCData& out = s->mOut;
    while (!out.mbIsInTerminate && midiFreeSpace (&s->mEncoder) >= kMinimumRoom)
    {
        ULONG offset = 0;
        PDMUS_KERNEL_EVENT e = StreamDPCData::get (&out, &offset);
        if (!e)
            break;
        const BYTE* data = eventBytes (*e);
        if ((e->usFlags & DMUS_KEF_PACKAGE_EVENT) || (!data && e->cbEvent))
        {
            // Packages are unpacked when queued; one here has no bytes to send.
            DbgPrint ("DMusStream::processOutputEvents - ERROR found PACKAGE_EVT(pEvent)\n");
            s->mpAllocatorMXF->PutMessage (e);
            continue;
        }
        const ULONG remaining = offset < e->cbEvent ? e->cbEvent - offset : 0;
        const ULONG consumed = onMidiMsg (&s->mEncoder, data + offset, remaining);
        if (consumed < remaining)
        {
            DbgPrint ("DMusStream::processOutputEvents ERROR message %d bytes written:%d\n", int (remaining), int (consumed));
            // The event keeps its data; only the offset of its first unsent byte moves.
            out.mPartial = e;
            out.mPartialOffset = offset + consumed;
            break;
        }
        e->pNextEvt = nullptr;
        s->mpAllocatorMXF->PutMessage (e);
    }

    if (!out.mbIsInTerminate && out.hasQueued())
    {
        LARGE_INTEGER due;
        due.QuadPart = kRetryDue;
        KeSetTimer (&out.mTimer, due, &out.mDpc);
        return true;
    }
    return false;
}

void DMusStream::setBeforeSenderReleaseHookForTesting (SenderHook hook) { sBeforeSenderRelease.store (hook); }

void DMusStream::timerDpc (PKDPC, PVOID context, PVOID, PVOID) { processOutputEvents (static_cast<DMusStream*> (context)); }

// Capture ------------------------------------------------------------------------------------------

void DMusStream::onUSBDataArrived (DMusStream* s, const UCHAR* bytes, ULONG count)
{
    if (!s || !bytes || !s->mCapture || s->mKSSTATE != KSSTATE_RUN || !s->mpAllocatorMXF)
        return;
    if (s->mInQueue->write (bytes, count) < count)
        DbgPrint ("DMusStream::onUSBDataArrived - InQueue overrun\n");
    if (s->mPort && s->mServiceGroup)
        s->mPort->Notify (s->mServiceGroup);
}

uint32_t DMusStream::readInput (uint8_t* destination, uint32_t wanted) { return mInQueue->read (destination, wanted); }

bool DMusStream::sendEvent (uint32_t count, uint16_t channelGroup, uint8_t b0, uint8_t b1, uint8_t b2)
{
    return sendEvent (this, count, channelGroup, b0, b1, b2);
}

bool DMusStream::sendEvent (DMusStream* s, ULONG count, USHORT channelGroup, UCHAR b0, UCHAR b1, UCHAR b2)
{
    if (!s || !s->mpAllocatorMXF || !s->mpSinkMXF)
        return false;
    PDMUS_KERNEL_EVENT e = nullptr;
    NTSTATUS status = s->mpAllocatorMXF->GetMessage (&e);
    if (!NT_SUCCESS (status))
    {
        DbgPrint ("mpAllocatorMXF->GetMessage returned %08X\n", status);
        return false;
    }
    if (!e)
    {
        DbgPrint ("DMusStream::sendEvent(%d bytes) - no free event\n", int (count));
        return false;
    }
    REFERENCE_TIME now = 0;
    if (s->mClock)
        s->mClock->GetTime (&now);
    e->ullPresTime100ns = now;
    e->cbEvent = USHORT (count);
    e->usChannelGroup = channelGroup;
    e->usFlags = 0;
    e->pNextEvt = nullptr;
    e->uData.abData[0] = b0;
    e->uData.abData[1] = b1;
    e->uData.abData[2] = b2;
    e->uData.abData[3] = 0;
    status = s->mpSinkMXF->PutMessage (e);
    if (!NT_SUCCESS (status))
    {
        DbgPrint ("mpSinkMXF->PutMessage returned %08X\n", status);
        // The sink did not take it.
        s->mpAllocatorMXF->PutMessage (e);
        return false;
    }
    return true;
}

NTSTATUS DMusStream::ConnectOutput (IMXF* sink)
{
    if (!mCapture || !sink || mpSinkMXF != mpAllocatorMXF)
        return STATUS_UNSUCCESSFUL;
    mpSinkMXF = sink;
    return STATUS_SUCCESS;
}

NTSTATUS DMusStream::DisconnectOutput (IMXF* sink)
{
    if (!mCapture || (sink && sink != mpSinkMXF))
        return STATUS_UNSUCCESSFUL;
    mpSinkMXF = mpAllocatorMXF;
    return STATUS_SUCCESS;
}

// Requests of the encoder --------------------------------------------------------------------------

bool DMusStream::on_AJ_MIDI_SEND_MSG (ZqMidiMsgData* msg)
{
    if (!msg)
    {
        DbgPrint ("DMusStream::on_AJ_MIDI_SEND_MSG - pZqMidiMsgData is NULL\n");
        return true;
    }
    USBMidiAdapter* a = msg->header.adapter;
    if (!a)
    {
        DbgPrint ("DMusStream::on_AJ_MIDI_SEND_MSG - pUSBMidiAdapter is NULL\n");
        return true;
    }
    if (!a->isAttached())
    {
        DbgPrint ("DMusStream::on_AJ_MIDI_SEND_MSG - pUSBMidiAdapter is detached from usb driver\n");
        return true;
    }
    DMusStream* s = msg->header.stream;
    if (!s)
    {
        DbgPrint ("DMusStream::on_AJ_MIDI_SEND_MSG - pDMusStream is NULL\n");
        return true;
    }
    ULONG code;
    if (s->mPortIndex == 0)
        code = QV_MIDI_DATA_SEND_PORT0;
    else if (s->mPortIndex == 1)
        code = QV_MIDI_DATA_SEND_PORT1;
    else
    {
        DbgPrint ("DMusStream::on_AJ_MIDI_SEND_MSG- index out of range :%d\n", int (s->mPortIndex));
        return false;
    }
    // A packet goes whole or not at all: half a packet taken would be sent again on the retry.
    if (USBMidiAdapter::callUSBDriver_Dpc (a, QV_MIDI_DATA_GET_FREE, s->mPortIndex, nullptr) < msg->header.length)
        return false;
    return USBMidiAdapter::callUSBDriver_Dpc (a, code, msg->header.length, msg->header.packet) == msg->header.length;
}

uint32_t DMusStream::on_AJ_MIDI_GET_FREE (ZqMidiMsgData* msg)
{
    if (!msg)
    {
        DbgPrint ("DMusStream::on_AJ_MIDI_GET_FREE - pZqMidiMsgData is NULL\n");
        return kMidiDefaultFree;
    }
    USBMidiAdapter* a = msg->header.adapter;
    if (!a)
    {
        DbgPrint ("DMusStream::on_AJ_MIDI_GET_FREE - pUSBMidiAdapter is NULL\n");
        return kMidiDefaultFree;
    }
    if (!a->isAttached())
    {
        DbgPrint ("DMusStream::on_AJ_MIDI_GET_FREE - pUSBMidiAdapter is detached from usb driver\n");
        return kMidiDefaultFree;
    }
    DMusStream* s = msg->header.stream;
    if (!s)
    {
        DbgPrint ("DMusStream::on_AJ_MIDI_GET_FREE - pDMusStream is NULL\n");
        return kMidiDefaultFree;
    }
    return USBMidiAdapter::callUSBDriver_Dpc (a, QV_MIDI_DATA_GET_FREE, s->mPortIndex, nullptr);
}
