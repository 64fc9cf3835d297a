// Bulk audio of the chip family's bulk-streaming devices: the 8 + 8 request slots, the start with
// 7 requests in flight per direction, the completions and the service pass that decodes input units
// as they arrive and encodes output units into the queued requests.
#include "BulkAudioRB.h"
#include "QVDevice.h"
#include "QVDeviceFile.h"
#include "QVKernelDevice.h"
#include "QvDriverSM.h"
#include "StreamingFiles.h"
#include "usbdescriptors.h"

#include "codecs/DmaCodecTable.h"

#include <cstring>

namespace
{
BulkClaimHook gBulkClaimHookForTests = nullptr;
BulkClaimHook gBulkClaimedHookForTests = nullptr;

void callClaimedHook (QVDevice* device, bool input)
{
    if (BulkClaimHook hook = __atomic_load_n (&gBulkClaimedHookForTests, __ATOMIC_ACQUIRE))
        hook (device, input);
}

// The streaming files' spin lock on its own, at any level. The slots' claims and sequences, their
// completion marks and the last output position change under it; the service pass holds it (through
// its StreamingFilesLocker) while it reads them. The isochronous requests' planned frames are kept
// under it too.
class SlotLock
{
public:
    explicit SlotLock (QVDevice& device) : mpLock (device.streamingFiles().spinLock()) { KeAcquireSpinLock (mpLock, &mIrql); }
    ~SlotLock() { KeReleaseSpinLock (mpLock, mIrql); }
    SlotLock (const SlotLock&) = delete;
    SlotLock& operator= (const SlotLock&) = delete;

private:
    KSPIN_LOCK* mpLock;
    KIRQL mIrql = PASSIVE_LEVEL;
};

// A slot whose request went nowhere (or failed) no longer counts as pending.
void clearSequences (QVDevice& device, BulkAudioRB& slot, bool output)
{
    SlotLock lock (device);
    slot.mSequence = 0;
    if (output)
        slot.mOutputSequence = 0;
}

void delayMs (int32_t ms)
{
    LARGE_INTEGER t;
    t.QuadPart = -int64_t (ms) * 10'000;
    KeDelayExecutionThread (KernelMode, FALSE, &t);
}

bool streamOpen (const QVDevice& d) { return d.mStreamingStarted && !d.mStreamingSuspended && !d.hasHardwareFailure(); }

// The slot with the smallest nonzero sequence among `count`, null when none is pending.
BulkAudioRB* oldestPending (BulkAudioRB* slots, int count)
{
    BulkAudioRB* best = nullptr;
    for (int i = 0; i < count; ++i)
        if (slots[i].mSequence != 0 && slots[i].data() && (!best || slots[i].mSequence < best->mSequence))
            best = &slots[i];
    return best;
}

struct StateHook
{
    alignas (16) uint8_t area[kDmaStateAreaBytes] = {};
    bool saved = false;
    void save()
    {
        if (!saved && DmaCodecTable.dmaSaveHook)
            DmaCodecTable.dmaSaveHook (area);
        saved = true;
    }
    ~StateHook()
    {
        if (saved && DmaCodecTable.dmaRestoreHook)
            DmaCodecTable.dmaRestoreHook (area);
    }
};
} // namespace

void setBulkClaimHookForTests (BulkClaimHook hook) { __atomic_store_n (&gBulkClaimHookForTests, hook, __ATOMIC_RELEASE); }
void setBulkClaimedHookForTests (BulkClaimHook hook) { __atomic_store_n (&gBulkClaimedHookForTests, hook, __ATOMIC_RELEASE); }

bool QVDevice::bindBulkAudioSlots (CCHAR irpStackSize)
{
    bool ok = true;
    for (int i = 0; i < kBulkAudioSlots; ++i)
    {
        BulkAudioRB* pairs[2][2] = { { &mBulkInSlots[i], nullptr }, { &mBulkOutSlots[i], nullptr } };
        UsbPipe* pipes[2] = { mBulkInPipe, m_pcBulkOutPipe };
        for (int k = 0; k < 2; ++k)
        {
            BulkAudioRB& slot = *pairs[k][0];
            slot.setDevice (this);
            if (!pipes[k])
                continue;
            // A new configuration may bring other pipes: an idle slot is bound afresh.
            if (slot.irp() && slot.pipe() != pipes[k] && slot.useCount() == 0)
                slot.free();
            if (!slot.irp())
                ok = slot.bind (irpStackSize, pipes[k]) && ok;
        }
    }
    if (!ok)
        DbgPrint ("ALERT QVDevice::bindBulkAudioSlots failed\n");
    return ok;
}

uint32_t QVDevice::applyBulkRate()
{
    if (!mpKernelDevice)
        return 0;
    mpKernelDevice->setSampleFrequency (mBulkInPipe, mBulkInPipe, mInterruptAudioInPipe, streamFormat().rate);
    return mpKernelDevice->readClockFrequency (mBulkInPipe, mBulkInPipe, mInterruptAudioInPipe);
}

void QVDevice::bulkAudioRun()
{
    applyBulkRate();
    if (!mBulkInPipe && !m_pcBulkOutPipe)
        return;
    selectDmaInputMode();
    // The control channel started first: its MIDI pacing follows this start's output block.
    if (mAj.sender() == AJ::Sender::None)
        mAj.midiPattern().build (streamFormat().rate, mRtsBulkOutFramesPerBlock);
    __atomic_store_n (&mStreamingDoneReported, 0, __ATOMIC_SEQ_CST);
    setStreamingStarted (true, "QVDevice::bulkAudioRun");
    bool ok = true;
    mDmaDecoder = mBulkInPipe ? chooseDMADecoder (mSelectedDMAInputChannels, ok) : nullptr;
    if (m_pcBulkOutPipe)
        chooseDMAEncoder (ok);
    if (!ok)
    {
        DbgPrint ("QVDevice::bulkAudioRun no codec for in:%d out:%d\n", int (streamFormat().inChannels), int (streamFormat().outChannels));
        setStreamingStarted (false, "QVDevice::bulkAudioRun");
        return;
    }
    mEncoderCarry = 0;
    if (mDmaEncoder)
        mDmaEncoder (nullptr);
    mBulkInSequence = mBulkOutSequence = 1;
    mBulkLastControlByte = 0;
    mBulkInDecodedUnits = mBulkOutEncodedUnits = 0;
    for (int i = 0; i < kBulkAudioSlots; ++i)
    {
        if (mBulkInPipe)
            mBulkInSlots[i].armIn();
        if (m_pcBulkOutPipe)
            mBulkOutSlots[i].armOut();
    }
    startBulkTransfers();
}

void QVDevice::startBulkTransfers()
{
    if (mpKernelDevice)
    {
        if (mBulkInPipe && mBulkInPipe->mPipeHandle)
            USB::resetPipe (mBulkInPipe, mpKernelDevice->lowerDriver());
        if (m_pcBulkOutPipe && m_pcBulkOutPipe->mPipeHandle)
            USB::resetPipe (m_pcBulkOutPipe, mpKernelDevice->lowerDriver());
    }
    DbgPrint ("m_pcOutPipeKeepAlive is %p\n", static_cast<void*> (m_pcOutPipeKeepAlive));
    if (m_pcOutPipeKeepAlive && m_pcOutPipeKeepAlive->mPipeHandle && mpKernelDevice)
    {
        const uint32_t now = mpKernelDevice->getCurrentFrameNumber();
        if (now != 0xFFFFFFFF)
        {
            // The keep-alive passes of a run beside this one plan under the same lock.
            SlotLock lock (*this);
            mNextKeepAliveFrame = now + 4;
        }
        for (int i = 0; i < 9; ++i)
            requestIOKeepAlive();
    }
    for (int i = 0; i < kBulkAudioInFlight; ++i)
    {
        if (mBulkInPipe)
            bulkAudioIn();
        if (m_pcBulkOutPipe)
            bulkAudioOut();
    }
}

bool QVDevice::bulkAudioSubmit (BulkAudioRB& slot, bool input)
{
    IoSetCompletionRoutine (slot.irp(), input ? &QVDevice::bulkAudioInCompletion : &QVDevice::bulkAudioOutCompletion, &slot, TRUE, TRUE,
                            TRUE);
    const NTSTATUS s = IoCallDriver (mpKernelDevice->lowerDriver(), slot.irp());
    if (s == STATUS_SUCCESS || s == STATUS_PENDING)
        return true;
    DbgPrint ("QVDevice::%s IoCallDriver returned %08X\n", input ? "bulkAudioIn()" : "bulkAudioOut()", unsigned (s));
    return false;
}

void QVDevice::bulkAudioIn()
{
    if (!streamOpen (*this) || !mBulkInPipe || !mBulkInPipe->mPipeHandle || !mpKernelDevice)
    {
        DbgPrint ("QVDevice::bulkAudioIn() StreamingSuspended:%d bStreamingStarted:%d pipe:%p handle:%p DeviceHardwareFailure:%d\n",
                  int (mStreamingSuspended), int (mStreamingStarted), static_cast<void*> (mBulkInPipe),
                  mBulkInPipe ? static_cast<void*> (mBulkInPipe->mPipeHandle) : nullptr, int (hasHardwareFailure()));
        return;
    }
    if (bulkAudioInFlight (true) >= kBulkAudioInFlight)
        return;
    if (BulkClaimHook hook = __atomic_load_n (&gBulkClaimHookForTests, __ATOMIC_ACQUIRE))
        hook (this, true);
    // The start and the completions send requests at once: a slot is claimed and takes its sequence
    // in one step.
    BulkAudioRB* claimed = nullptr;
    {
        SlotLock lock (*this);
        for (BulkAudioRB& slot : mBulkInSlots)
            if (slot.prepareIn (mBulkInSequence))
            {
                ++mBulkInSequence;
                claimed = &slot;
                break;
            }
    }
    if (!claimed)
    {
        DbgPrint ("QVDevice::bulkAudioIn() no free-irp found\n");
        return;
    }
    callClaimedHook (this, true);
    // A stop that came since the check above cancelled what was in flight then, not this slot: it
    // goes back unsent. A request the lower driver refused never completes: the slot is given back
    // now.
    if (!streamOpen (*this) || !bulkAudioSubmit (*claimed, true))
    {
        clearSequences (*this, *claimed, false);
        claimed->unuse();
    }
}

void QVDevice::bulkAudioOut()
{
    if (!streamOpen (*this) || !m_pcBulkOutPipe || !m_pcBulkOutPipe->mPipeHandle || !mpKernelDevice)
    {
        DbgPrint ("QVDevice::bulkAudioOut() StreamingSuspended:%d bStreamingStarted:%d pipe:%p handle:%p DeviceHardwareFailure:%d\n",
                  int (mStreamingSuspended), int (mStreamingStarted), static_cast<void*> (m_pcBulkOutPipe),
                  m_pcBulkOutPipe ? static_cast<void*> (m_pcBulkOutPipe->mPipeHandle) : nullptr, int (hasHardwareFailure()));
        return;
    }
    if (bulkAudioInFlight (false) >= kBulkAudioInFlight)
        return;
    if (BulkClaimHook hook = __atomic_load_n (&gBulkClaimHookForTests, __ATOMIC_ACQUIRE))
        hook (this, false);
    // The start and the service thread send requests at once (and read the control FIFO for them).
    BulkAudioRB* claimed = nullptr;
    {
        SlotLock lock (*this);
        for (BulkAudioRB& slot : mBulkOutSlots)
            if (slot.prepareOut (mBulkOutSequence, mAj.controlFifo(), mBulkLastControlByte))
            {
                ++mBulkOutSequence;
                claimed = &slot;
                break;
            }
    }
    if (!claimed)
    {
        DbgPrint ("QVDevice::bulkAudioOut() no free-irp found\n");
        return;
    }
    callClaimedHook (this, false);
    // The request goes down whole: its units are encoded before it is sent.
    {
        StreamingFilesLocker locker (this);
        dpcProcessBulkOut (*locker.files(), claimed);
    }
    // As for the input: a stop since the check above leaves this slot unsent.
    if (!streamOpen (*this) || !bulkAudioSubmit (*claimed, false))
    {
        clearSequences (*this, *claimed, true);
        claimed->unuse();
    }
}

int32_t QVDevice::bulkAudioInFlight (bool input) const
{
    const BulkAudioRB* slots = input ? mBulkInSlots : mBulkOutSlots;
    int32_t n = 0;
    for (int i = 0; i < kBulkAudioSlots; ++i)
        n += slots[i].useCount() > 0 ? 1 : 0;
    return n;
}

NTSTATUS QVDevice::bulkAudioInCompletion (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* slot = static_cast<BulkAudioRB*> (context);
    QVDevice* d = slot->device();
    // Once the slot is given back another sender may claim it and set its IRP up afresh: what the
    // re-arm goes by is read first.
    const NTSTATUS status = irp->IoStatus.Status;
    const bool cancelled = irp->Cancel != FALSE;
    if (d)
    {
        if (!cancelled && slot->data() && status != STATUS_DEVICE_NOT_CONNECTED && status != STATUS_CANCELLED)
            d->bulkInpEvent (slot, status);
        else
            clearSequences (*d, *slot, false);
        d->onCompletedInput();
    }
    slot->unuse();
    if (d && !cancelled && NT_SUCCESS (status))
        d->bulkAudioIn();
    return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS QVDevice::bulkAudioOutCompletion (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* slot = static_cast<BulkAudioRB*> (context);
    QVDevice* d = slot->device();
    // As for the input: read before the slot is given back.
    const NTSTATUS status = irp->IoStatus.Status;
    const bool cancelled = irp->Cancel != FALSE;
    if (d)
    {
        if (!cancelled && slot->data() && status != STATUS_DEVICE_NOT_CONNECTED && status != STATUS_CANCELLED)
            d->bulkOutEvent (slot, status);
        else
            clearSequences (*d, *slot, true);
    }
    slot->unuse();
    // The service thread sends the next request once the slot is free again.
    if (d && !cancelled && NT_SUCCESS (status))
    {
        d->mThreadBank.addBulkOutRequest();
        d->mThreadBank.wake();
    }
    return STATUS_MORE_PROCESSING_REQUIRED;
}

uint32_t QVDevice::decodeBulkUnits (AudioSM& ring, BulkAudioRB& slot, uint32_t available)
{
    if (!mDmaDecoder || !mpDMAAudioInBuffer || mIns.mSWChannels == 0)
    {
        // Nothing can be decoded: the units count as taken so they are not looked at again.
        uint32_t first = 0;
        return slot.takeUnits (available, BulkAudioRB::kUnits, first);
    }
    StateHook state;
    uint32_t total = 0;
    for (;;)
    {
        uint32_t first = 0;
        const uint32_t n = slot.takeUnits (available, kBulkDecodeChunk, first);
        if (n == 0)
            break;
        state.save();
        int32_t* out = mpDMAAudioInBuffer;
        uint32_t samples = 0;
        for (uint32_t u = first; u < first + n; ++u)
        {
            DmaCodecCall call;
            call.source = slot.data() + size_t (u) * BulkAudioRB::kUnitBytes;
            call.destination = out + samples;
            samples += uint32_t (mDmaDecoder (&call));
        }
        rtsDeliverInput (ring, mpDMAAudioInBuffer, samples / mIns.mSWChannels, nullptr);
        total += n;
    }
    mBulkInDecodedUnits += total;
    return total;
}

void QVDevice::bulkInpEvent (BulkAudioRB* slot, NTSTATUS status)
{
    if (!NT_SUCCESS (status))
    {
        DbgPrint ("QVDevice::bulkInpEvent IRP status is:%08X len:%d\n", unsigned (status), int (slot->transferred()));
        clearSequences (*this, *slot, false);
        if (mStreamingStarted)
            irqlOnStreamBroken ("QVDevice::bulkInpEvent");
        return;
    }
    // Marked under the lock the service pass reads the marks under.
    auto markCompleted = [slot]
    {
        slot->mCompleted = 1;
        slot->mSequence = 0;
    };
    QvDriverSM* sm = mpKernelDevice ? mpKernelDevice->driverSM() : nullptr;
    if (sm)
    {
        AudioSM& ring = sm->captureRing();
        uint32_t received = slot->transferred();
        if (received > BulkAudioRB::kDataBytes)
            received = BulkAudioRB::kDataBytes;
        // Units the service has not taken yet, each once; the lock keeps the two decoders (and the
        // ring's order) apart.
        StreamingFilesLocker locker (this);
        decodeBulkUnits (ring, *slot, received / BulkAudioRB::kUnitBytes);
        dpcCheckClientNotification (*locker.files(), ring);
        dpcCheckAttachClients (nullptr, &ring);
        markCompleted();
        return;
    }
    SlotLock lock (*this);
    markCompleted();
}

void QVDevice::bulkOutEvent (BulkAudioRB* slot, NTSTATUS status)
{
    if (!NT_SUCCESS (status))
    {
        clearSequences (*this, *slot, true);
        if (mStreamingStarted)
            irqlOnStreamBroken ("QVDevice::bulkOutEvent");
        return;
    }
    const uint32_t frame = mpKernelDevice ? mpKernelDevice->getCurrentFrameNumber() : 0;
    // The service pass reads the sequence and the frame of one completion, under the same lock.
    SlotLock lock (*this);
    mBulkLastOutSequence = slot->mSequence;
    mBulkLastOutFrame = frame;
    slot->mSequence = slot->mOutputSequence = 0;
    slot->mCompleted = 1;
}

void QVDevice::stopBulkAudio (bool wait)
{
    for (int i = 0; i < kBulkAudioSlots; ++i)
    {
        mBulkInSlots[i].cancel();
        mBulkOutSlots[i].cancel();
    }
    if (!wait || KeGetCurrentIrql() != PASSIVE_LEVEL)
        return;
    for (int round = 0; round < 5000 && (bulkAudioInFlight (true) || bulkAudioInFlight (false)); ++round)
        delayMs (1);
}

uint32_t QVDevice::rtsProcessBulkIn (AudioSM& ring)
{
    uint32_t total = 0;
    for (int guard = 0; guard < kBulkAudioSlots; ++guard)
    {
        BulkAudioRB* slot = oldestPending (mBulkInSlots, kBulkAudioSlots);
        if (!slot)
        {
            if (total == 0)
                DbgPrint ("QVDevice::rtsProcessBulkIn() pAudioBulkIRP is NULL\n");
            break;
        }
        const bool complete = slot->mCompleted != 0;
        uint32_t available = complete ? BulkAudioRB::kUnits : BulkAudioRB::receivedUnits (slot->data(), slot->mProcessedUnits);
        if (complete)
        {
            uint32_t received = slot->transferred();
            available = (received > BulkAudioRB::kDataBytes ? BulkAudioRB::kDataBytes : received) / BulkAudioRB::kUnitBytes;
        }
        total += decodeBulkUnits (ring, *slot, available);
        if (!complete)
            break;
        slot->mSequence = 0;
    }
    return total;
}

uint32_t QVDevice::dpcProcessBulkOut (StreamingFiles& list, BulkAudioRB* slot)
{
    if (mRtsBulkOutFramesPerBlock == 0)
    {
        DbgPrint ("ALERT mRtsBulkOutFramesPerBlock==0\n");
        mRtsBulkOutFramesPerBlock = 10;
    }
    if (bulkOutputCarriesMidi())
    {
        if (mpKernelDevice)
            mRtsCurrentFrame = mpKernelDevice->getCurrentFrameNumber();
        if (mRtsCurrentFrame != 0xFFFFFFFF)
            rtsProcessBulkOutMIDI();
    }
    if (!slot || !slot->data() || !mDmaEncoder)
        return 0;
    const uint32_t frames = mRtsBulkOutFramesPerBlock;
    const uint32_t channels = mOuts.mSWChannels;
    const bool metering = __atomic_load_n (&mLevelMeteringOn, __ATOMIC_RELAXED) > 0;
    QVDeviceFile* first = list.lockedFile (0);
    StateHook state;
    uint32_t encoded = 0;
    for (uint32_t u = slot->mProcessedUnits; u < BulkAudioRB::kUnits; ++u)
    {
        state.save();
        if (!first || !mMixBuffer || channels == 0)
            std::memset (mMixBuffer, 0, size_t (frames) * (channels ? channels : 1) * 4);
        else if (list.lockedCount() >= 2)
            PCMMixer::mix (list, mPfnMixFinish, mMixBuffer, uint32_t (mTotalFrames), frames, channels, mpSoloFile);
        else
            first->dpcRead (mMixBuffer, uint32_t (mTotalFrames), frames, mPfnAudioInt32Copy ? mPfnAudioInt32Copy : &audioInt32CopySet,
                            list.assignedMemory());
        if (metering && channels)
            updatePeaks (mMixBuffer, channels < 32 ? channels : 32, frames, mLevels + 32);
        DmaCodecCall call;
        call.source = mMixBuffer;
        call.destination = slot->data() + size_t (u) * BulkAudioRB::kUnitBytes;
        call.carry = &mEncoderCarry;
        mDmaEncoder (&call);
        mTotalFrames += frames;
        ++encoded;
    }
    slot->mProcessedUnits = BulkAudioRB::kUnits;
    mBulkOutEncodedUnits += encoded;
    rtsProcessVirtualWdmIO (encoded * frames);
    return encoded;
}

void QVDevice::rtsServiceBulkOutBulkIn (QVDevice* self)
{
    if (!self)
    {
        DbgPrint ("rtsServiceBulkOutBulkIn - pContext is NULL\n");
        return;
    }
    StreamingFilesLocker locker (self);
    AudioSM* ring = nullptr;
    if (!self->rtsPrepareService (*locker.files(), &ring, true) || !ring)
    {
        DbgPrint ("rtsServiceBulkOutBulkIn - self->rtsPrepareService(&pAudioSMIn) failed\n");
        return;
    }
    if (self->bulkOutputCarriesMidi())
        self->rtsProcessBulkOutMIDI();
    if (self->rtsProcessBulkIn (*ring) > 0)
        self->dpcCheckClientNotification (*locker.files(), *ring);
}

bool QVDevice::bulkOutputCarriesMidi() const
{
    // Ring 1 has one reader: the units carry MIDI only while the channel sends none itself.
    return m_pcBulkOutPipe && mAj.sender() == AJ::Sender::None;
}

void QVDevice::rtsProcessBulkOutMIDI()
{
    // The device takes the units of the request after the last completed one from the moment that one
    // completed, at the timing value's units per second; bytes go a little ahead of that point.
    if (mBulkLastOutSequence == 0)
        return;
    int32_t msAhead = int32_t (mRtsCurrentFrame - mBulkLastOutFrame);
    if (msAhead < 0)
    {
        DbgPrint ("rtsProcessBulkOutMIDI iUSBFramesAhead < 0 (%d)\n", int (msAhead));
        msAhead = 0;
    }
    const uint64_t timing = mRtsBulkTiming;
    const uint64_t blocksAhead = (uint64_t (msAhead) + 4) * timing / 1000;
    uint32_t sequence = mBulkLastOutSequence + 1 + uint32_t (blocksAhead / BulkAudioRB::kUnits);
    uint32_t first = uint32_t (blocksAhead % BulkAudioRB::kUnits);
    int64_t minimum = int64_t (first + timing * 5 / 1000), maximum = int64_t (first + timing * 8 / 1000);
    for (int round = 0; round < kBulkAudioSlots; ++round)
    {
        BulkAudioRB* slot = nullptr;
        for (BulkAudioRB& s : mBulkOutSlots)
            if (s.mOutputSequence == sequence && s.data() && s.useCount() > 0)
                slot = &s;
        if (!slot)
            return;
        uint32_t position = slot->mOutputFillPosition > first ? slot->mOutputFillPosition : first;
        bool more = true;
        while (position < BulkAudioRB::kUnits && (int64_t (position) < minimum || (int64_t (position) < maximum && more)))
        {
            uint8_t byte = BulkAudioRB::kNoMidi;
            more = false;
            if (mAj.midiPattern().nextSlot() && mAj.midiOut1().count() > 0)
            {
                byte = mAj.midiOut1().readByte();
                more = true;
            }
            // The lower device may be reading the request's earlier units meanwhile.
            __atomic_store_n (slot->data() + size_t (position) * BulkAudioRB::kUnitBytes + BulkAudioRB::kMidiByte, byte, __ATOMIC_RELAXED);
            ++position;
        }
        slot->mOutputFillPosition = position;
        if (int64_t (position) >= minimum)
            return;
        // The window goes on in the next request.
        if (minimum < int64_t (BulkAudioRB::kUnits))
        {
            DbgPrint ("ASSERT processedBlock:%d blockMin:%d\n", int (position), int (minimum));
            minimum = maximum = 0;
        }
        else
        {
            minimum -= BulkAudioRB::kUnits;
            maximum -= BulkAudioRB::kUnits;
        }
        first = 0;
        ++sequence;
    }
}
