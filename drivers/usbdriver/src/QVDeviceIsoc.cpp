// The real-time transfer cycle of isochronous streams: the requests of each kind at their planned USB
// frames, the completion work of input blocks (frame-pattern check, decoding, routing, meters and the
// capture ring), the input and feedback watchdogs, and the scheduling from keep-alive completions.
#include "QVDevice.h"
#include "QVDeviceFile.h"
#include "QVKernelDevice.h"
#include "QvDriverSM.h"
#include "StreamingFiles.h"

#include "usbdriver/DeviceGroups.h"

namespace
{
// Codes handed to queueStreamWork, which takes the restart or re-plug off the real-time path.
constexpr uint8_t kWorkRestartStream = 3;
constexpr uint8_t kWorkReplug = 4;
// Firmware 1.5.1 in the upper three bytes of the firmware version word.
constexpr uint32_t kReplugFixedFirmware = 0x010501;
constexpr uint32_t kStreamingDoneRestart = 7;
// Both the packets of a feedback request and the frames its plan moves by, so one packet is read
// per frame.
constexpr uint32_t kFeedbackPackets = 5;
// At eight packets to a frame these cover 5 frames, the step by which requestIOKeepAlive moves its
// plan.
constexpr uint32_t kKeepAlivePackets = 40;

// Does not look at hardware failure; the callers that must also stop on one test it themselves.
bool streamBlocked (const QVDevice& d) { return !d.mStreamingStarted || d.mStreamingSuspended; }

// The streaming files' spin lock alone, where no client file is read: the planned frames are kept
// under it, as the output takes them with the clients' audio under the files' lock.
class ScheduleLock
{
public:
    // Raises to DISPATCH_LEVEL and keeps the old level for the destructor. A spin lock is not
    // recursive, so this must not be made where a StreamingFilesLocker on the same device is still
    // in scope.
    explicit ScheduleLock (QVDevice& d) : mpLock (d.streamingFiles().spinLock()) { KeAcquireSpinLock (mpLock, &mOldIrql); }
    ~ScheduleLock() { KeReleaseSpinLock (mpLock, mOldIrql); }
    // A copy would release the lock a second time.
    ScheduleLock (const ScheduleLock&) = delete;
    ScheduleLock& operator= (const ScheduleLock&) = delete;

private:
    KSPIN_LOCK* mpLock;
    KIRQL mOldIrql = PASSIVE_LEVEL;
};

// A request that did not go down gives its frame back, unless another request has been planned
// after it meanwhile.
void unplanFrame (QVDevice& d, uint32_t& next, uint32_t startFrame, uint32_t step)
{
    ScheduleLock lock (d);
    // With a start of 1000 and a step of 4, a plan of 1004 goes back to 1000. A plan of 1008 means
    // that someone else already owns 1004, and it stays.
    if (next == startFrame + step)
        next = startFrame;
}
} // namespace

// Requests -------------------------------------------------------------------------------------------

void QVDevice::requestIsocIn()
{
    if (streamBlocked (*this))
        return;
    if (!m_pcInPipeIsoc)
    {
        DbgPrint ("requestIsocIn m_pcInPipeIsoc is NULL\n");
        return;
    }
    uint32_t startFrame = 0;
    QVIsocRB* block = nullptr;
    {
        // The start and the completions' re-arm both plan here: the next frame moves before the request
        // goes down.
        ScheduleLock lock (*this);
        startFrame = mNextInFrame;
        // The plan moves on even if no block can be claimed below, so that frame is passed over
        // and the next request aims one heart beat later.
        mNextInFrame += mStreamingParams.mUSBHeartBeatTimeMS;
        block = mIsocInRing.claimAndPrepareRead (startFrame, mStreamingParams.mUSBHeartBeatFrames);
    }
    // A submitted block is the completion's: the kernel device marks it submitted as it goes down.
    if (!block)
        DbgPrint ("QVDevice::requestIsocIn() no free-irp found\n");
    else if (!mpKernelDevice || !mpKernelDevice->submitIsocIn (block, startFrame, mStreamingParams.mUSBHeartBeatFrames, m_pcInPipeIsoc))
        block->unuse();
}

// Unlike requestIsocIn, this moves the plan only once a block is claimed, and takes the step back
// if the request does not go down.
void QVDevice::requestIsocInZandorix()
{
    if (streamBlocked (*this) || hasHardwareFailure())
        return;
    if (!m_pcInPipeIsoc || !m_pcInPipeIsoc->mPipeHandle)
    {
        DbgPrint ("requestIsocInZandorix InPipe or Handle is NULL\n");
        return;
    }
    // Tandemlink2 devices get a packet per microframe, eight to each 1 ms frame: a heart beat of 4
    // ms makes 32 packets there and 4 elsewhere. The plan still counts in frames and moves by 4 in
    // both cases.
    const uint32_t packets = mStreamingParams.mUSBHeartBeatTimeMS * (identity().isTandemlink2Device() ? 8 : 1);
    uint32_t startFrame = 0;
    QVIsocRB* block = nullptr;
    {
        ScheduleLock lock (*this);
        startFrame = mNextInFrame;
        block = mIsocInRing.claimAndPrepareRead (startFrame, packets);
        if (block)
            mNextInFrame += mStreamingParams.mUSBHeartBeatTimeMS;
    }
    if (!block)
    {
        DbgPrint ("QVDevice::requestIsocInZandorix() no free-irp found\n");
        return;
    }
    if (!mpKernelDevice || !mpKernelDevice->submitIsocInZandorix (block, startFrame, packets, m_pcInPipeIsoc))
    {
        block->unuse();
        unplanFrame (*this, mNextInFrame, startFrame, mStreamingParams.mUSBHeartBeatTimeMS);
    }
}

namespace
{
// The packet descriptors of an output block: lengths given, offsets their running sums.
uint32_t layOutPackets (QVIsocRB* block, const uint32_t* lengths, uint32_t packets)
{
    // Packets lie back to back: lengths of 288, 294 and 288 give offsets 0, 288 and 582, and the
    // sum 870 is returned.
    uint32_t offset = 0;
    USBD_ISO_PACKET_DESCRIPTOR* d = block->packetDescriptors();
    for (uint32_t i = 0; i < packets; ++i)
    {
        d[i].Offset = offset;
        d[i].Length = lengths[i];
        // Blocks are reused, so the status of the last transfer is wiped.
        d[i].Status = 0;
        offset += lengths[i];
    }
    return offset;
}
} // namespace

// Plans the frame and takes the audio under the files' lock, then lays out the descriptors and
// submits without it. False means blocked, without a pipe, at the limit or refused by the kernel
// device.
bool QVDevice::requestIsocOut()
{
    if (streamBlocked (*this))
        return false;
    if (!m_pcOutPipe)
    {
        DbgPrint ("requestIsocOut m_pcOutPipe is NULL\n");
        return false;
    }
    // A count equal to mStreamingOMax still passes, so one request beyond the maximum may be
    // pending.
    if (__atomic_load_n (&mStreamingParams.mPendingOut, __ATOMIC_SEQ_CST) > mStreamingParams.mStreamingOMax)
        return false;
    uint32_t startFrame = 0;
    uint32_t packets = 0;
    uint32_t lengths[QVIsocRB::kPacketsFullSpeed * 8];
    QVIsocRB* block = nullptr;
    {
        // The start and the completions' re-arm both come here: the frame, the pattern's frames and
        // the packets' audio are taken, and the next frame planned, in one step before the request
        // goes down.
        StreamingFilesLocker locker (this);
        StreamingFiles& list = *locker.files();
        startFrame = mNextOutFrame;
        // Moved before the claim, so a missing block costs this frame and does not hold up the
        // schedule.
        mNextOutFrame += mStreamingParams.mUSBHeartBeatTimeMS;
        block = mIsocOutRing.claim (startFrame);
        if (block)
        {
            // Never more packets than the block has descriptors; lengths and frames are sized for
            // eight packets per full-speed packet and are indexed by this count.
            packets = mStreamingParams.mUSBHeartBeatFrames;
            if (packets > block->packets())
                packets = block->packets();
            uint32_t frames[QVIsocRB::kPacketsFullSpeed * 8];
            const bool link1 = identity().isTandemlink1Device();
            const uint32_t header = link1 ? kLinkOutHeaderBytes : 0;
            const uint32_t frameBytes = mFramePattern.mOutputFrameBytes;
            uint32_t total = 0;
            for (uint32_t i = 0; i < packets; ++i)
            {
                // Asked once per packet and in order, as the frame count may differ from packet to
                // packet to follow the pattern that the feedback adjusts.
                frames[i] = mFramePattern.nextOutputFrames();
                // A packet never leaves its slot of the block's buffer.
                if (frameBytes && header + frames[i] * frameBytes > QVIsocRB::kPacketSlot)
                    frames[i] = (QVIsocRB::kPacketSlot - header) / frameBytes;
                // Audio bytes alone. The link header is added further down, after each packet is
                // filled, so total does not contain it.
                lengths[i] = frames[i] * frameBytes;
                total += lengths[i];
            }
            if (link1)
            {
                uint8_t* packet = block->dataBuffer();
                for (uint32_t i = 0; i < packets; ++i)
                {
                    packet[0] = uint8_t (frames[i]);
                    // Added before the header is written, so the four bytes hold the running count
                    // including this packet, high byte first: 256 frames before and 44 in this
                    // packet make 300, sent as 00 00 01 2C.
                    mOutputFrameCount += frames[i];
                    packet[2] = uint8_t (mOutputFrameCount >> 24);
                    packet[3] = uint8_t (mOutputFrameCount >> 16);
                    packet[4] = uint8_t (mOutputFrameCount >> 8);
                    packet[5] = uint8_t (mOutputFrameCount);
                    fillZandorixIsocOutPacket (list, packet);
                    lengths[i] += kLinkOutHeaderBytes;
                    // The step is the length with its header, so the next packet starts where this
                    // one ends. That matches the running offsets layOutPackets computes from the
                    // same lengths.
                    packet += lengths[i];
                }
            }
            else
            {
                uint32_t framesOut = 0;
                rtsProcessIsocOutDirect (list, block, framesOut, total);
            }
        }
    }
    if (!block)
    {
        DbgPrint ("QVDevice::requestIsocOut() no free-irp found\n");
        // Lack of a free block is not reported as a failure; the planned frame is simply left
        // without output.
        return true;
    }
    layOutPackets (block, lengths, packets);
    // Submitted with the lock released: the completion of a request the bus fails at once runs
    // inside the call, and asks for the next output under the same lock.
    if (!mpKernelDevice || !mpKernelDevice->submitIsocOut (block, startFrame, packets, lengths, m_pcOutPipe))
    {
        // A request that was refused has no completion to release its block, so it is released
        // here and the frame goes back to the plan.
        block->unuse();
        unplanFrame (*this, mNextOutFrame, startFrame, mStreamingParams.mUSBHeartBeatTimeMS);
        return false;
    }
    return true;
}

// Output for streams where the capture ring is driven by the output itself. It follows
// requestIsocOut but works in bytes, writes no link headers and advances the ring by the frames
// sent.
bool QVDevice::requestIsocOut_Only()
{
    if (streamBlocked (*this))
        return false;
    if (!m_pcOutPipe)
    {
        DbgPrint ("requestIsocOut_Only m_pcOutPipe is NULL\n");
        return false;
    }
    if (__atomic_load_n (&mStreamingParams.mPendingOut, __ATOMIC_SEQ_CST) > mStreamingParams.mStreamingOMax)
        return false;
    uint32_t startFrame = 0;
    uint32_t packets = 0;
    uint32_t lengths[QVIsocRB::kPacketsFullSpeed * 8];
    QVIsocRB* block = nullptr;
    {
        // As the output with input: frame, pattern and audio in one step before the request goes down.
        StreamingFilesLocker locker (this);
        startFrame = mNextOutFrame;
        mNextOutFrame += mStreamingParams.mUSBHeartBeatTimeMS;
        block = mIsocOutRing.claim (startFrame);
        if (block)
        {
            packets = mStreamingParams.mUSBHeartBeatFrames;
            if (packets > block->packets())
                packets = block->packets();
            uint32_t total = 0;
            for (uint32_t i = 0; i < packets; ++i)
            {
                lengths[i] = mFramePattern.nextOutputBytes();
                // An oversized packet is cut to whole frames: with a slot of 1024 bytes and frames
                // of 12 bytes it becomes 85 * 12 = 1020. A frame size of 0 gives an empty packet
                // and avoids the division.
                if (lengths[i] > QVIsocRB::kPacketSlot)
                    lengths[i] = mFramePattern.mOutputFrameBytes
                                     ? QVIsocRB::kPacketSlot / mFramePattern.mOutputFrameBytes * mFramePattern.mOutputFrameBytes
                                     : 0;
                total += lengths[i];
            }
            uint32_t framesOut = 0;
            rtsProcessIsocOutDirect (*locker.files(), block, framesOut, total);
            // Only frames really taken from the clients move the ring, so a request without audio
            // leaves the capture position alone.
            if (framesOut > 0)
            {
                QvDriverSM* sm = mpKernelDevice ? mpKernelDevice->driverSM() : nullptr;
                if (sm)
                {
                    // The capture ring moves on with the output: its clients are paced by it.
                    AudioSM::writeFrames (sm->captureRing(), sm->captureGeometry(), nullptr, framesOut, nullptr);
                    // Follows the write, so that clients are checked against the new ring
                    // position; the files' lock is still held, as the list requires.
                    dpcCheckClientNotification (*locker.files(), sm->captureRing());
                }
            }
        }
    }
    if (!block)
    {
        DbgPrint ("QVDevice::requestIsocOut_Only() no free-irp found\n");
        return true;
    }
    layOutPackets (block, lengths, packets);
    if (!mpKernelDevice || !mpKernelDevice->submitIsocOutOnly (block, startFrame, packets, lengths, m_pcOutPipe))
    {
        block->unuse();
        unplanFrame (*this, mNextOutFrame, startFrame, mStreamingParams.mUSBHeartBeatTimeMS);
        return false;
    }
    return true;
}

// Asks for kFeedbackPackets packets at the planned frame. The plan moves only when a block is
// claimed, and is not taken back if the submission fails.
void QVDevice::requestIOFeedback()
{
    if (streamBlocked (*this) || hasHardwareFailure() || !mFeedbackPipe)
        return;
    uint32_t startFrame = 0;
    QVIsocRB* block = nullptr;
    {
        ScheduleLock lock (*this);
        startFrame = mNextFeedbackFrame;
        block = mFeedbackRing.claimAndPrepareRead (startFrame, kFeedbackPackets);
        if (block)
            mNextFeedbackFrame += kFeedbackPackets;
    }
    if (!block)
    {
        DbgPrint ("QVDevice::requestIOFeedback() no free-irp found\n");
        return;
    }
    if (!mpKernelDevice || !mpKernelDevice->submitFeedbackRequest (block, startFrame, kFeedbackPackets, mFeedbackPipe))
    {
        DbgPrint ("QVDevice::requestIOFeedback() pcRB:%p failed\n", static_cast<void*> (block));
        block->unuse();
    }
}

void QVDevice::requestIOKeepAlive()
{
    if (streamBlocked (*this) || hasHardwareFailure() || !m_pcOutPipeKeepAlive)
        return;
    uint32_t startFrame = 0;
    QVIsocRB* block = nullptr;
    {
        ScheduleLock lock (*this);
        startFrame = mNextKeepAliveFrame;
        block = mKeepAliveRing.claim (startFrame);
        // 40 packets at eight to a frame fill exactly these 5 frames, so requests follow each
        // other without a gap.
        if (block)
            mNextKeepAliveFrame += 5;
    }
    if (!block)
    {
        DbgPrint ("QVDevice::requestIOKeepAlive() no free-irp found\n");
        return;
    }
    // Limited to the descriptors the block has.
    const uint32_t packets = kKeepAlivePackets < block->packets() ? kKeepAlivePackets : block->packets();
    if (!mpKernelDevice || !mpKernelDevice->submitKeepAlive (block, startFrame, packets, m_pcOutPipeKeepAlive))
        block->unuse();
}

// Input completion ----------------------------------------------------------------------------------

namespace
{
// Whether the frame planned in `next` has come; `planned` is that frame, read under the schedule's lock.
bool lateFor (QVDevice& d, const uint32_t& next, uint32_t& current, uint32_t& planned)
{
    {
        // The lock covers only the read of the plan; asking for the current frame needs no
        // protection and happens outside.
        ScheduleLock lock (d);
        planned = next;
    }
    QVKernelDevice* kd = d.kernelDevice();
    // 0xFFFFFFFF stands for an unknown frame number. The function then answers "not late", and
    // callers must look at current before they send anything.
    current = kd ? kd->getCurrentFrameNumber() : 0xFFFFFFFF;
    // The signed difference keeps working when the frame number wraps: a current frame of
    // 0xFFFFFFFE against a plan of 2 gives -4, still in time. A current frame equal to the plan
    // gives 0 and already counts as late.
    return current != 0xFFFFFFFF && int32_t (current - planned) >= 0;
}
} // namespace

// Re-arms the input if its planned frame is still ahead. If that frame has come, the stream is
// stopped and a restart registered instead, since the bus can no longer serve the request on time.
void QVDevice::initNextTransactionInRegular()
{
    if (streamBlocked (*this) || hasHardwareFailure())
        return;
    uint32_t current = 0, planned = 0;
    if (!lateFor (*this, mNextInFrame, current, planned))
    {
        // Without a valid frame number nothing is sent, as there is no telling whether the planned
        // frame is still ahead.
        if (current != 0xFFFFFFFF)
            requestIsocIn();
        return;
    }
    DbgPrint ("initNextTransactionIn to late current:%d diff:%d NTF:%d lostFrames:%d\n", int (current), int (current - planned),
              int (planned), int (current - planned + 2));
    {
        ScheduleLock lock (*this);
        mNextInFrame += 4;
    }
    stopStream (false, "initNextTransactionInRegular");
    // The pointer needs no test here: lateFor answers true only with a valid frame number, and it
    // gets one only from an existing kernel device.
    mpKernelDevice->registerStreamingDoneWork (kStreamingDoneRestart, "initNextTransactionInRegular");
}

// The same decision for link devices; it differs only in re-arming through requestIsocInZandorix.
void QVDevice::initNextTransactionInZandorix()
{
    if (streamBlocked (*this) || hasHardwareFailure())
        return;
    uint32_t current = 0, planned = 0;
    if (!lateFor (*this, mNextInFrame, current, planned))
    {
        if (current != 0xFFFFFFFF)
            requestIsocInZandorix();
        return;
    }
    DbgPrint ("initNextTransactionIn to late current:%d diff:%d NTF:%d lostFrames:%d\n", int (current), int (current - planned),
              int (planned), int (current - planned + 2));
    {
        ScheduleLock lock (*this);
        mNextInFrame += 4;
    }
    stopStream (false, "initNextTransactionInZandorix");
    mpKernelDevice->registerStreamingDoneWork (kStreamingDoneRestart, "initNextTransactionInZandorix");
}

void QVDevice::onIsocInComplete (QVIsocRB* block)
{
    if (!block || streamBlocked (*this) || hasHardwareFailure() || !m_pcInPipeIsoc)
        return;
    if (QvDriverSM* sm = mpKernelDevice ? mpKernelDevice->driverSM() : nullptr)
    {
        // Under the lock that the input-only service holds while it reads the blocks still in flight.
        StreamingFilesLocker locker (this);
        // The block's data enters the ring before clients are notified and before waiting ones are
        // attached, so both steps see the position after this block.
        rtsProcessIsocInWithRB (sm->captureRing(), block);
        dpcCheckClientNotification (*locker.files(), sm->captureRing());
        dpcCheckAttachClients (nullptr, &sm->captureRing());
    }
    // Outside the locker's scope on purpose: this takes the same spin lock through ScheduleLock
    // and would deadlock inside it.
    initNextTransactionInRegular();
}

// The link counterpart of onIsocInComplete, with the same order and the same need to release the
// lock before the next request is planned.
void QVDevice::onIsocInCompleteZandorix (QVIsocRB* block)
{
    if (!block || streamBlocked (*this) || hasHardwareFailure() || !m_pcInPipeIsoc)
        return;
    if (QvDriverSM* sm = mpKernelDevice ? mpKernelDevice->driverSM() : nullptr)
    {
        StreamingFilesLocker locker (this);
        rtsProcessIsocInWithRBZandorix (sm->captureRing(), block);
        dpcCheckClientNotification (*locker.files(), sm->captureRing());
        dpcCheckAttachClients (nullptr, &sm->captureRing());
    }
    initNextTransactionInZandorix();
}

namespace
{
// The packet list of packets [first, first + count) of a block, bounded by the block's own packets;
// offsets count from the first of them.
uint32_t packetList (QVIsocRB* block, IsocPacketView* views, IsocInputBlock& list, uint32_t first, uint32_t count)
{
    const URB_ISOCH_TRANSFER& t = block->urb()->UrbIsochronousTransfer;
    const uint32_t all = t.NumberOfPackets < block->packets() ? t.NumberOfPackets : block->packets();
    // Clamped first, so that all - from below cannot wrap when everything has been processed
    // already; n is then 0.
    const uint32_t from = first < all ? first : all;
    const uint32_t n = count < all - from ? count : all - from;
    // Offsets are made relative to the first packet taken. If the block's offsets are 0, 512 and
    // 1024 and the list starts at packet 1, the base is 512 and the views begin at 0 and 512.
    const uint32_t base = n ? t.IsoPacket[from].Offset : 0;
    // The bytes from the base to the end of the buffer. A base beyond the buffer gives 0, which
    // empties every view below.
    const uint32_t size = base < block->dataBufferSize() ? block->dataBufferSize() - base : 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const USBD_ISO_PACKET_DESCRIPTOR& d = t.IsoPacket[from + i];
        // An offset before the base cannot be expressed in the view, so it is set to size, which
        // the next test turns into an empty packet.
        views[i] = IsocPacketView { d.Offset >= base ? d.Offset - base : size, d.Length, int32_t (d.Status) };
        // A packet that claims bytes beyond its slot is cut to it.
        if (views[i].offset >= size)
            views[i].length = 0, views[i].offset = 0;
        else if (views[i].length > size - views[i].offset)
            views[i].length = size - views[i].offset;
    }
    list.data = block->dataBuffer() + (size ? base : 0);
    list.packets = n;
    list.packet = views;
    return n;
}

// What the input-only service has not taken of a completed block.
uint32_t packetList (QVIsocRB* block, IsocPacketView* views, IsocInputBlock& list)
{
    // Starts at mProcessedPackets, so packets the service has read in flight are not delivered
    // again by the completion. The count is the largest a block can have and is cut to the real
    // number.
    return packetList (block, views, list, block->mProcessedPackets, QVIsocRB::kPacketsFullSpeed * 8);
}
} // namespace

// The views live on this stack frame and list only points to them, so the list must be used up
// before returning.
void QVDevice::rtsProcessIsocInWithRB (AudioSM& sm, QVIsocRB* block)
{
    if (!block->urb())
    {
        DbgPrint ("QVDevice::rtsProcessIsocInWithRB: pUrb is NULL\n");
        return;
    }
    IsocPacketView views[QVIsocRB::kPacketsFullSpeed * 8];
    IsocInputBlock list {};
    packetList (block, views, list);
    rtsIsocInputRegular (sm, list);
    // Takes the block out of those oldestSubmitted offers to the input-only service.
    block->setSubmitted (false);
}

void QVDevice::rtsProcessIsocInWithRBZandorix (AudioSM& sm, QVIsocRB* block)
{
    if (!block->urb())
    {
        DbgPrint ("QVDevice::rtsProcessIsocInWithRBZandorix: pUrb is NULL\n");
        return;
    }
    IsocPacketView views[QVIsocRB::kPacketsFullSpeed * 8];
    IsocInputBlock list {};
    packetList (block, views, list);
    rtsIsocInputZandorix (sm, list);
    block->setSubmitted (false);
}

namespace
{
// Decodes the packets' audio (from `skip` bytes into each) into the input buffer; returns frames.
uint32_t decodePackets (IsoConverter decoder, IsocInputBlock& list, uint32_t skip, int32_t* out, uint32_t outSamples, uint32_t channels)
{
    if (!decoder || channels == 0)
        return 0;
    // Counts samples over all packets, so the audio is packed without gaps even when packets are
    // skipped.
    uint64_t written = 0;
    for (uint32_t i = 0; i < list.packets; ++i)
    {
        const IsocPacketView& p = list.packet[i];
        // An empty packet or one reaching past the block is skipped and the rest still decoded,
        // whereas a full buffer ends the loop. The bound adds skip to the length, so the length is
        // taken as audio without the header.
        if (p.length == 0 || p.offset + skip + p.length > list.packets * kIsocPacketSlot)
            continue;
        // Never more than the buffer holds: no decoder makes more host samples than device bytes.
        if (written + uint64_t (p.length) > outSamples)
            break;
        IsoConvertCall call;
        call.destination = out + written;
        call.source = list.data + p.offset + skip;
        call.count = p.length;
        const int64_t n = decoder (&call);
        written += n > 0 ? uint64_t (n) : 0;
    }
    return uint32_t (written / channels);
}
} // namespace

uint32_t QVDevice::rtsIsocInputRegular (AudioSM& sm, IsocInputBlock& list)
{
    // The pattern check gets the error count so far and returns the new one, so errors add up
    // across blocks. It runs before the decoding and does not hold it back.
    mIsocInNumErrors = mFramePattern.isocReadCompleteRegular (list, mIsocInNumErrors);
    uint32_t frames = 0;
    if (mIsoInDecoder)
    {
        frames = decodePackets (mIsoInDecoder, list, 0, mpDMAAudioInBuffer, kMixerIfBufferBytes / 4, mIns.mSWChannels);
        rtsDeliverInput (sm, mpDMAAudioInBuffer, frames, nullptr);
    }
    const UsbDeviceId id = identity();
    const bool replugProduct = id.is (UsbDeviceGroups::kReplugFirmwareIf);
    // Audio is already delivered at this point; what follows only judges the error count. For
    // products outside these two groups, errors never stop the stream here.
    if (uint32_t (mIsocInNumErrors) <= kMaxInputErrors || !(id.isKvbDevice() || replugProduct))
        return frames;
    // Devices without a digital input are judged by a limit of their own.
    if (id.hasNoDigitalInput() && uint32_t (mIsocInNumErrors) <= kMaxInputErrorsNoDigital)
        return frames;
    stopStream (false, "QVDevice::rtsIsocInputRegular");
    // Release 0x0100 before firmware 1.5.1 does not recover from a repair: the device re-plugs itself.
    if (replugProduct && id.bcdDevice == 0x0100 && (mFirmwareVersion >> 8) < kReplugFixedFirmware)
    {
        // A version word of 0x01050012 shifts to 0x010500 and comes here, while 0x01050100 shifts
        // to 0x010501 and does not. The re-plug takes the place of the repair, so this branch
        // returns before irqlOnStreamBroken.
        onHardwareDeviceFailure (STATUS_DEVICE_DATA_ERROR);
        if (mpKernelDevice)
            mpKernelDevice->queueStreamWork (kWorkReplug, "rtsIsocInputRegular");
        return frames;
    }
    irqlOnStreamBroken ("QVDevice::rtsIsocInput");
    return frames;
}

// As the regular input, but the decoder skips the link header at the front of each packet, and the
// error limit applies without regard to the product.
uint32_t QVDevice::rtsIsocInputZandorix (AudioSM& sm, IsocInputBlock& list)
{
    mFramePattern.isocReadCompleteZandorix1 (list, mIsocInNumErrors);
    uint32_t frames = 0;
    if (mIsoInDecoder)
    {
        frames = decodePackets (mIsoInDecoder, list, QVFramePatternObserver::kLinkHeaderBytes, mpDMAAudioInBuffer, kMixerIfBufferBytes / 4,
                                mIns.mSWChannels);
        rtsDeliverInput (sm, mpDMAAudioInBuffer, frames, nullptr);
    }
    if (uint32_t (mIsocInNumErrors) > kMaxInputErrors)
    {
        DbgPrint ("rtsIsocInputZandorix ISOC mIsocInNumErrors:%d > MAX:%d\n", int (mIsocInNumErrors), int (kMaxInputErrors));
        stopStream (false, "QVDevice::rtsIsocInputZandorix");
        // The stream does not repair itself: it is declared broken, repaired and its clients told.
        irqlOnStreamBroken ("QVDevice::rtsIsocInputZandorix");
    }
    return frames;
}

// Reads packets from blocks that are still submitted, oldest first, as far as the bus has passed
// them. It returns the frames gained; without a frame number it reads nothing.
uint32_t QVDevice::rtsProcessIsocIn (AudioSM& sm)
{
    const uint32_t current = mpKernelDevice ? mpKernelDevice->getCurrentFrameNumber() : 0xFFFFFFFF;
    if (current == 0xFFFFFFFF)
        return 0;
    const bool link = identity().isTandemlinkDevice();
    uint32_t frames = 0;
    // Each block is taken once at most: one that is read to its end leaves the submitted ones.
    for (int32_t round = 0; round < mIsocInRing.count(); ++round)
    {
        QVIsocRB* block = mIsocInRing.oldestSubmitted();
        if (!block)
        {
            DbgPrint ("QVDevice::rtsProcessIsocIn: no isoc to process\n");
            break;
        }
        if (!block->urb())
        {
            DbgPrint ("QVDevice::rtsProcessIsocIn: pUrb is NULL\n");
            break;
        }
        const URB_ISOCH_TRANSFER& t = block->urb()->UrbIsochronousTransfer;
        const uint32_t packets = t.NumberOfPackets < block->packets() ? t.NumberOfPackets : block->packets();
        const bool micro = block->microframePackets();
        // The first frame not read yet. Microframe packets count eight to a frame, so a block
        // starting at 1000 with 16 packets processed continues at 1002.
        const uint32_t next = block->startFrame() + (micro ? block->mProcessedPackets / 8 : block->mProcessedPackets);
        // The frame before the current one may still be at the bus; the completion takes the rest.
        const int32_t possible = int32_t (current - next - 1);
        // With the next frame at 1002 and the current one at 1005, two frames are ready: 1002 and
        // 1003, while 1004 is left alone. The signed value also covers a block whose start lies
        // ahead.
        if (possible <= 0)
            break;
        // Turns frames into packets: two frames are 16 microframe packets.
        const uint32_t want = micro ? uint32_t (possible) * 8 : uint32_t (possible);
        IsocPacketView views[QVIsocRB::kPacketsFullSpeed * 8];
        IsocInputBlock list {};
        const uint32_t n = packetList (block, views, list, block->mProcessedPackets, want);
        if (n)
            frames += link ? rtsIsocInputZandorix (sm, list) : rtsIsocInputRegular (sm, list);
        // Moved on even if the decoder made no audio of the packets, so they are not read twice;
        // the completion begins its list here.
        block->mProcessedPackets += n;
        // The processing above may have stopped the stream because of errors, so this is tested
        // again. A block with packets left stays submitted for the next round or its completion.
        if (streamBlocked (*this) || block->mProcessedPackets < packets)
            break;
        block->setSubmitted (false); // read to its end
    }
    return frames;
}

void QVDevice::rtsServiceIsocIn (QVDevice* self)
{
    if (!self)
        return;
    if (!(self->mRtLogged & 2))
    {
        self->mRtLogged |= 2;
        DbgPrint ("FIXME: %s remove this implementation\n", "QVDevice::rtsServiceIsocIn");
    }
    // Held over the whole read. The completion takes the same lock, so the two cannot take the
    // same packets of a block.
    StreamingFilesLocker locker (self);
    AudioSM* ring = nullptr;
    if (!self->rtsPrepareService (*locker.files(), &ring, false) || !ring)
        return;
    // Clients are checked only if the ring has moved.
    if (self->rtsProcessIsocIn (*ring) > 0)
        self->dpcCheckClientNotification (*locker.files(), *ring);
}

// Last step of the input paths: routing, meters, then the capture ring. Routing works in place on
// the caller's buffer, so the meters and the ring both get the routed channels.
void QVDevice::rtsDeliverInput (AudioSM& sm, int32_t* frames, uint32_t count, const uint8_t* privateData)
{
    if (count == 0 || !frames)
        return;
    const uint32_t channels = mIns.mSWChannels;
    if (mRoutingIn.mode != ChannelRouting::kNone)
    {
        mRoutingIn.channels = channels;
        mRoutingIn.samples = frames;
        mRoutingIn.frames = count;
        mRoutingIn.apply();
    }
    // Input levels fill the first 32 entries, with the output levels behind them, hence the cap.
    if (__atomic_load_n (&mLevelMeteringOn, __ATOMIC_RELAXED) > 0)
        updatePeaks (frames, channels < 32 ? channels : 32, count, mLevels);
    QvDriverSM* dsm = mpKernelDevice ? mpKernelDevice->driverSM() : nullptr;
    // The geometry belongs to the driver's own capture ring, so any other ring passed in is not
    // written with it.
    if (dsm && &dsm->captureRing() == &sm)
        AudioSM::writeFrames (sm, dsm->captureGeometry(), frames, count, privateData);
}

// Feedback and keep-alive ----------------------------------------------------------------------------

void QVDevice::onFeedbackRead (QVIsocRB* block, const uint32_t* values, uint32_t count)
{
    if (streamBlocked (*this) || hasHardwareFailure() || !block || !values)
        return;
    if (mFeedbackPipe)
    {
        // Room for 40 values of 4 bytes; n below is cut to 40 to match.
        uint8_t entries[4 * 40];
        const uint32_t n = count < 40 ? count : 40;
        // Splits each value low byte first, whatever the host's order: 0x000C0000 becomes 00 00 0C
        // 00.
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t b = 0; b < 4; ++b)
                entries[4 * i + b] = uint8_t (values[i] >> (8 * b));
        const bool highSpeed = mFeedbackPipe->interval() == 4;
        bool locked = false;
        {
            // The pattern the output requests take their frames from.
            ScheduleLock lock (*this);
            // An endpoint interval of 4 selects the high-speed reading of the entries. The result
            // tells whether the pattern has locked on to the device's rate.
            locked = highSpeed ? mFramePattern.onFeedbackHighSpeed (entries, n) : mFramePattern.onFeedback (entries, n);
        }
        if (locked && highSpeed)
        {
            // Read before the count is cleared below: a lock reached only after too many errors
            // during the start queues a restart of the stream.
            const int32_t errors = __atomic_load_n (&mFeedbackErrors, __ATOMIC_RELAXED);
            if (errors > kMaxFeedbackErrorsAtStart && __atomic_load_n (&mStartPhase, __ATOMIC_RELAXED))
            {
                DbgPrint ("out of sync during start %d errors\n", int (errors));
                if (mpKernelDevice)
                    mpKernelDevice->queueStreamWork (kWorkRestartStream, "isocReadCompleteFeedback");
            }
            // The first high-speed lock ends the start phase, so the stricter check above applies
            // only once per start phase.
            __atomic_store_n (&mStartPhase, uint8_t (0), __ATOMIC_RELAXED);
        }
        // Clearing on each lock makes the limit below count only errors since the last one.
        if (locked)
            __atomic_store_n (&mFeedbackErrors, 0, __ATOMIC_RELAXED);
    }
    if (__atomic_load_n (&mFeedbackErrors, __ATOMIC_RELAXED) <= kMaxFeedbackErrors)
    {
        mThreadBank.addFeedbackTransaction();
    }
    else
        irqlOnStreamBroken ("isocReadCompleteFeedback-ISOC_FEEDBACK_MAX_ERR");
}

void QVDevice::scheduleService (QVIsocRB*)
{
    if (streamBlocked (*this) || hasHardwareFailure())
        return;
    // Recorded before the wake, so the thread finds the transaction when it runs.
    mThreadBank.addKeepAliveTransaction();
    mThreadBank.wake();
}

// Acts as the feedback watchdog: it re-arms in time, and when late it moves the plan and queues a
// restart. Unlike the input it does not stop the stream here itself.
void QVDevice::initNextTransactionFeedback()
{
    if (streamBlocked (*this) || hasHardwareFailure())
        return;
    uint32_t current = 0, planned = 0;
    if (!lateFor (*this, mNextFeedbackFrame, current, planned))
    {
        if (current != 0xFFFFFFFF)
            requestIOFeedback();
        return;
    }
    DbgPrint ("ISOC FEEDBACK CALLBACK to late current:%d diff:%d NTF:%d lostFrames:%d\n", int (current), int (current - planned),
              int (planned), int (current - planned + 2));
    {
        ScheduleLock lock (*this);
        // Set from the current frame and not from the stale plan: at frame 2000 the next request
        // aims at 2004, however long the delay was.
        mNextFeedbackFrame = current + 4;
    }
    mpKernelDevice->queueStreamWork (kWorkRestartStream, "initNextTransactionFeedback");
}

// The same watchdog for keep-alive requests. The kernel device is known to exist on the late path,
// because lateFor got a frame number from it.
void QVDevice::initNextTransactionKeepAlive()
{
    if (streamBlocked (*this) || hasHardwareFailure())
        return;
    uint32_t current = 0, planned = 0;
    if (!lateFor (*this, mNextKeepAliveFrame, current, planned))
    {
        if (current != 0xFFFFFFFF)
            requestIOKeepAlive();
        return;
    }
    DbgPrint ("initNextTransactionKeepAlive CALLBACK to late current:%d diff:%d NTF:%d lostFrames:%d\n", int (current),
              int (current - planned), int (planned), int (current - planned + 2));
    {
        ScheduleLock lock (*this);
        mNextKeepAliveFrame = current + 4;
    }
    mpKernelDevice->queueStreamWork (kWorkRestartStream, "initNextTransactionKeepAlive");
}

void QVDevice::rtsProcessVirtualWdmIO (uint32_t frames)
{
    // A sanity check on the caller's count: 16384 frames pass silently and 16385 are reported. The
    // count itself is not changed.
    if (frames > 0x4000)
        DbgPrint ("Error: QVDevice::rtsProcessVirtualWdmIO called with %d frames.\n", int (frames));
}
