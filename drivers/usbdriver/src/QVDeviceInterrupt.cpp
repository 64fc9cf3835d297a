// Audio over interrupt endpoints: the start, the requests of both directions and their completions,
// the second-generation unit format of the input decode and the output fill.
#include "InterruptAudio.h"
#include "QVDevice.h"
#include "QVKernelDevice.h"
#include "QvDriverSM.h"
#include "StreamingFiles.h"
#include "QVDeviceFile.h"
#include "usbdescriptors.h"

#include "codecs/DmaCodecTable.h"

#include <cstring>
#include <initializer_list>

namespace
{
// Gate for new requests in both directions. Every completion that re-arms goes back through
// interruptAudioIn or interruptAudioOut, so once this turns false the chain of requests runs dry
// by itself.
bool streamOpen (const QVDevice& d) { return d.mStreamingStarted && !d.mStreamingSuspended && !d.hasHardwareFailure(); }
} // namespace

// Works in a fixed order: codecs and frames per block first, then both rings, then the pipe resets
// and counters, and last the started flag and the first requests. Leaving early, for want of a
// pipe or a codec, happens before the flag is set, so no request goes down in that case.
void QVDevice::interruptAudioRun()
{
    DbgPrint ("QVDevice::interruptAudioRun\n");
    applyBulkRate();
    if (!mInterruptAudioInPipe && !mInterruptAudioOutPipe)
    {
        DbgPrint ("QVDevice::interruptAudioRun() - NO PIPES\n");
        return;
    }
    const StreamFormat& f = streamFormat();
    const int32_t ms = int32_t (mStreamingParams.mUSBHeartBeatTimeMS);
    mInterruptIn.setPipe (mInterruptAudioInPipe);
    mInterruptOut.setPipe (mInterruptAudioOutPipe);
    // These stay 0 unless the DMA codecs are in use, so prepare is given a fixed block size only
    // where a codec dictates one.
    int32_t inFramesPerBlock = 0, outFramesPerBlock = 0;
    // Cleared at every start, because a non-null pointer is what later sends blocks down the codec
    // branches of interruptInputRegular and interruptOutProcessRegular.
    mDmaDecoder = nullptr;
    mDmaEncoder = nullptr;
    mInterruptOutLayout = false;
    if (usesDmaInterruptCodecs())
    {
        // The chip family's lane format in 512-byte input units and in the encoder's output pieces.
        selectDmaInputMode();
        // One flag serves both choices: a failed input choice skips the encoder, and a failure of
        // either drops both pointers and ends the start, so a stream never runs with half of its
        // codecs.
        bool ok = true;
        mDmaDecoder = mInterruptAudioInPipe ? chooseDMADecoder (mSelectedDMAInputChannels, ok) : nullptr;
        if (ok && mInterruptAudioOutPipe)
            chooseDMAEncoder (ok);
        if (!ok)
        {
            DbgPrint ("QVDevice::interruptAudioRun no codec for in:%d out:%d\n", int (f.inChannels), int (f.outChannels));
            mDmaDecoder = nullptr;
            mDmaEncoder = nullptr;
            return;
        }
        // The decoder eats 512-byte units, so a packet of 1024 bytes carries two of them and twice
        // the frames. The member is doubled in place, which relies on it holding the single size
        // again at each start.
        if (mInterruptAudioInPipe && mInterruptAudioInPipe->maxPacketSize() == 1024)
            mRtsBulkInFramesPerBlock *= 2;
        // A 964-byte endpoint takes the interrupt layout's piece of 20 frames where the bulk
        // layout has 10. This has to be settled before the MIDI pattern and the output ring below
        // read the value.
        if (mInterruptAudioOutPipe && mInterruptAudioOutPipe->maxPacketSize() == 964)
        {
            mRtsBulkOutFramesPerBlock *= 2;
            DbgPrint ("mRtsBulkOutFramesPerBlock is %d\n", int (mRtsBulkOutFramesPerBlock));
        }
        DbgPrint ("QVDevice::interruptAudioRun mDmaEncoder:%p mDmaDecoder:%p mSelectedDMAInputChannels:%d\n",
                  reinterpret_cast<void*> (mDmaEncoder), reinterpret_cast<void*> (mDmaDecoder), int (mSelectedDMAInputChannels));
        DbgPrint ("QVDevice::interruptAudioRun mRtsBulkInFramesPerBlock:%d mRtsBulkOutFramesPerBlock:%d\n", int (mRtsBulkInFramesPerBlock),
                  int (mRtsBulkOutFramesPerBlock));
        // The control channel started first: its MIDI pacing follows this start's output block.
        if (mAj.sender() == AJ::Sender::None)
            mAj.midiPattern().build (f.rate, mRtsBulkOutFramesPerBlock);
        inFramesPerBlock = int32_t (mRtsBulkInFramesPerBlock);
        outFramesPerBlock = int32_t (mRtsBulkOutFramesPerBlock);
        // The encoder hands this value from call to call through its carry pointer; a new stream
        // must not begin with what the last one left.
        mEncoderCarry = 0;
    }
    mInterruptIn.prepare (int32_t (f.rate), int32_t (f.inChannels), ms, inFramesPerBlock);
    mInterruptOut.prepare (int32_t (f.rate), int32_t (f.outChannels), ms, outFramesPerBlock);
    // The pipes are reset before the first request goes down. The results are only logged, so a
    // failed reset does not stop the start.
    if (mpKernelDevice)
    {
        if (mInterruptAudioInPipe)
            DbgPrint ("QVDevice::interruptAudioRun USB::resetPipe (in) returned %08X\n",
                      unsigned (USB::resetPipe (mInterruptAudioInPipe, mpKernelDevice->lowerDriver())));
        if (mInterruptAudioOutPipe)
            DbgPrint ("QVDevice::interruptAudioRun USB::resetPipe (out) returned %08X\n",
                      unsigned (USB::resetPipe (mInterruptAudioOutPipe, mpKernelDevice->lowerDriver())));
    }
    mInterruptOutCounter = 0;
    mInterruptBadUnits = 0;
    __atomic_store_n (&mStreamingDoneReported, 0, __ATOMIC_SEQ_CST);
    // Must come before the loops below: both request functions return at once while
    // mStreamingStarted is false.
    setStreamingStarted (true, "QVDevice::interruptAudioRun");
    // Four input requests are primed. Each one that completes well asks for one successor, which
    // keeps that number in flight.
    if (mInterruptAudioInPipe)
        for (int i = 0; i < 4; ++i)
            interruptAudioIn();
    // Output is primed with mStreamingOMax requests; interruptOutEvent may later add one beyond
    // that.
    if (mInterruptAudioOutPipe)
        for (uint32_t i = 0; i < mStreamingParams.mStreamingOMax; ++i)
            interruptAudioOut();
}

void QVDevice::interruptAudioIn()
{
    if (!streamOpen (*this) || !mpKernelDevice)
        return;
    AudioInterruptRB* b = mInterruptIn.next (int32_t (mStreamingParams.mUSBHeartBeatTimeMS));
    if (!b)
    {
        DbgPrint ("QVDevice::interruptAudioIn() no free-irp found\n");
        return;
    }
    // The three TRUE values ask for the completion on success, error and cancel alike, so the
    // block is handed back there whatever the outcome.
    IoSetCompletionRoutine (b->irp(), &QVDevice::interruptAudioInCompletion, b, TRUE, TRUE, TRUE);
    // Counted before the call, since the completion can run before IoCallDriver returns and would
    // otherwise report a request that had not been counted yet.
    __atomic_add_fetch (&mStreamingParams.mPendingIn, 1u, __ATOMIC_SEQ_CST);
    const NTSTATUS s = IoCallDriver (mpKernelDevice->lowerDriver(), b->irp());
    // A failure is only logged. The block is not given back here, because the completion routine
    // does that for failed requests too, and a second unuse could free a block already taken
    // again.
    if (s != STATUS_SUCCESS && s != STATUS_PENDING)
        DbgPrint ("QVDevice::interruptAudioIn IoCallDriver returned %08X\n", unsigned (s));
}

// Returns true only when a filled request was accepted by the lower driver; interruptOutEvent uses
// that to decide whether to send a second one.
bool QVDevice::interruptAudioOut()
{
    if (!streamOpen (*this) || !mpKernelDevice)
        return false;
    // The comparison lets one request beyond the maximum through: with mStreamingOMax at 4, a
    // count of 4 still passes and becomes 5, and 5 is refused.
    if (__atomic_load_n (&mStreamingParams.mPendingOut, __ATOMIC_SEQ_CST) > mStreamingParams.mStreamingOMax)
    {
        DbgPrint ("QVDevice::interruptAudioOut() - max out packets reached\n");
        return false;
    }
    AudioInterruptRB* b = mInterruptOut.next (int32_t (mStreamingParams.mUSBHeartBeatTimeMS));
    if (!b)
    {
        DbgPrint ("QVDevice::interruptAudioOut() no free-irp found\n");
        return false;
    }
    {
        // The inner scope holds the files' lock for the filling alone. It must end before
        // IoCallDriver, because a completion that runs inside the call comes back here and takes
        // the same lock.
        StreamingFilesLocker locker (this);
        if (identity().isTandemlink2Device())
            interruptOutProcess_Zandorix (*locker.files(), b);
        else if (!interruptOutProcessRegular (*locker.files(), b))
        {
            // The block was never submitted, so no completion will return it: it is released here,
            // and the pending count has not been touched yet.
            irqlOnStreamBroken ("mFrameDiffCounter.on_Output");
            b->unuse();
            return false;
        }
    }
    IoSetCompletionRoutine (b->irp(), &QVDevice::interruptAudioOutCompletion, b, TRUE, TRUE, TRUE);
    __atomic_add_fetch (&mStreamingParams.mPendingOut, 1u, __ATOMIC_SEQ_CST);
    const NTSTATUS s = IoCallDriver (mpKernelDevice->lowerDriver(), b->irp());
    if (s != STATUS_SUCCESS && s != STATUS_PENDING)
    {
        DbgPrint ("QVDevice::interruptAudioOut IoCallDriver returned %08X\n", unsigned (s));
        return false;
    }
    return true;
}

// Fills the request with whole units, each with its own header and up to kMaxFramesPerUnit frames.
// Runs under the files' lock taken by interruptAudioOut.
void QVDevice::interruptOutProcess_Zandorix (StreamingFiles& files, AudioInterruptRB* block)
{
    const uint32_t unitBytes = uint32_t (block->expectedEndpointBytes());
    const uint32_t units = InterruptUnits::outputUnits (block->requestBytes(), block->expectedEndpointBytes());
    uint8_t* data = block->data();
    // The request carries the units filled, no more.
    block->urb()->UrbBulkOrInterruptTransfer.TransferBufferLength = ULONG (units * unitBytes);
    for (uint32_t u = 0; u < units; ++u)
    {
        uint8_t* unit = data + size_t (u) * unitBytes;
        // Headers are written for one unit at a time, and the returned counter feeds the next
        // call. As it lives in a member, the numbering runs on across units and requests until the
        // next start sets it to 0.
        mInterruptOutCounter = InterruptUnits::writeOutputHeaders (unit, 1, unitBytes, mInterruptOutCounter);
        const uint32_t frames = InterruptUnits::kMaxFramesPerUnit;
        // Header and audio together must fit the unit, or the fill would run into the next one.
        // The product is formed in 64 bits so that a large frame size cannot wrap and pass the
        // test.
        if (uint64_t (frames) * mOuts.frameBytes + AudioInterruptRB::kUnitHeaderBytes <= unitBytes)
        {
            // With no client the audio area is cleared first, since the block is reused and may
            // still hold sound from an earlier request.
            if (files.lockedCount() == 0)
                std::memset (unit + AudioInterruptRB::kUnitHeaderBytes, 0, unitBytes - AudioInterruptRB::kUnitHeaderBytes);
            fillZandorixInterruptOutPacket (files, unit);
        }
        else
        {
            // Silence from byte 4 on, which leaves the first four header bytes in place. The test
            // on unitBytes keeps the unsigned subtraction from wrapping for units shorter than
            // four bytes.
            std::memset (unit + 4, 0, unitBytes > 4 ? unitBytes - 4 : 0);
            mTotalFrames += frames;
        }
    }
}

namespace
{
// What one encoder call writes: 20 frames in the interrupt layout, 10 in the bulk layout.
constexpr uint32_t kInterruptPieceBytes = 964, kBulkPieceBytes = 480;
} // namespace

bool QVDevice::usesDmaInterruptCodecs() const { return identity().usesHighSpeedInterruptAudio (isUsb2Device() ? 1 : 0) != 0; }

// Writes two bytes, at and at + 1, so the caller must have checked that both lie within the piece.
// The return value is the index of the second byte, not the one after it.
uint32_t QVDevice::writeControlTail (uint8_t* piece, uint32_t at)
{
    // One MIDI byte where the pacing pattern grants one and ring 1 has it, else 0xFD; then 0xFD.
    uint8_t byte = 0xFD;
    // The pattern is asked for its slot even when the ring is empty; readByte is reached only when
    // a slot is granted and a byte is waiting.
    if (mAj.sender() == AJ::Sender::None && mAj.midiPattern().nextSlot() && mAj.midiOut1().count() > 0)
        byte = mAj.midiOut1().readByte();
    piece[at] = byte;
    piece[at + 1] = 0xFD;
    return at + 1;
}

// Picks one of four ways to fill the request: silence without clients, silence for an endpoint too
// small, encoded pieces, or plain mixing. Every way moves mTotalFrames by the frames it reports,
// so the clients' position keeps pace with the bus even in silence.
bool QVDevice::interruptOutProcessRegular (StreamingFiles& files, AudioInterruptRB* block)
{
    uint8_t* data = block->data();
    const uint32_t requestBytes =
        uint32_t (block->requestBytes()) < AudioInterruptRB::kDataBytes ? uint32_t (block->requestBytes()) : AudioInterruptRB::kDataBytes;
    uint32_t frames = 0;
    if (files.lockedCount() == 0)
    {
        // Silence; the tails say "no byte" (a zero there would be a MIDI byte to the device).
        std::memset (data, 0, requestBytes);
        const uint32_t pieceBytes = uint32_t (block->expectedEndpointBytes());
        // The tail positions are those writeControlTail fills in the encoded case. With pieces of
        // 964 bytes the second piece starts at 964, and its tails lie at 1396, 1397, 1878 and
        // 1879.
        if (mDmaEncoder && mInterruptOutLayout && pieceBytes >= kInterruptPieceBytes)
            for (uint32_t at = 0; at + pieceBytes <= requestBytes; at += pieceBytes)
                for (uint32_t tail : { 432u, 433u, 914u, 915u })
                    data[at + tail] = 0xFD;
        frames = uint32_t (block->samplesPerTransfer());
        mTotalFrames += frames;
    }
    else if (mDmaEncoder && mMixBuffer &&
             uint32_t (block->expectedEndpointBytes()) < (mInterruptOutLayout ? kInterruptPieceBytes : kBulkPieceBytes))
    {
        // The encoder would write past its piece: silence instead.
        if (!(mRtLogged & 2))
            DbgPrint ("QVDevice::interruptOutProcessRegular endpoint of %d bytes too small for the encoder\n",
                      int (block->expectedEndpointBytes()));
        // Remembers that the message was printed, so this path does not log on every request.
        mRtLogged = uint8_t (mRtLogged | 2);
        std::memset (data, 0, requestBytes);
        frames = uint32_t (block->samplesPerTransfer());
        mTotalFrames += frames;
    }
    else if (mDmaEncoder && mMixBuffer)
    {
        // Piece by piece of the endpoint's size: the encoder's frames, then the control tail.
        const uint32_t pieceBytes = uint32_t (block->expectedEndpointBytes());
        const uint32_t perPiece = mRtsBulkOutFramesPerBlock;
        const uint32_t channels = mOuts.mSWChannels;
        const bool metering = __atomic_load_n (&mLevelMeteringOn, __ATOMIC_RELAXED) > 0;
        const bool interruptTail = mInterruptOutLayout;
        QVDeviceFile* first = files.lockedFile (0);
        // The hooks stand around the whole loop, so the state is saved and restored once per
        // request and not once per piece. Every path out of the loop must reach the restore below.
        alignas (16) uint8_t state[kDmaStateAreaBytes] = {};
        if (DmaCodecTable.dmaSaveHook)
            DmaCodecTable.dmaSaveHook (state);
        // A piece size of 0 would never advance, hence the test. Only whole pieces are encoded: a
        // request of 2000 bytes with pieces of 964 gives two, at 0 and 964, as a third would end
        // at 2892.
        for (uint32_t at = 0; pieceBytes && channels && at + pieceBytes <= requestBytes; at += pieceBytes)
        {
            // Two or more files are mixed; a single one is read straight into the mix buffer,
            // which spares the mixing pass. Both ways leave 32-bit samples there for the meters
            // and the encoder.
            if (files.lockedCount() >= 2)
                PCMMixer::mix (files, mPfnMixFinish, mMixBuffer, uint32_t (mTotalFrames), perPiece, channels, mpSoloFile);
            else if (!first)
                std::memset (mMixBuffer, 0, size_t (perPiece) * channels * 4);
            else
                first->dpcRead (mMixBuffer, uint32_t (mTotalFrames), perPiece, mPfnAudioInt32Copy ? mPfnAudioInt32Copy : &audioInt32CopySet,
                                files.assignedMemory());
            // Output levels start at entry 32 because the input meters in rtsDeliverInput use the
            // first 32 entries; the cap on channels keeps them within their own part.
            if (metering)
                updatePeaks (mMixBuffer, channels < 32 ? channels : 32, perPiece, mLevels + 32);
            DmaCodecCall call;
            call.source = mMixBuffer;
            call.destination = data + at;
            call.carry = &mEncoderCarry;
            mDmaEncoder (&call);
            // The highest tail byte is 914 + 1 = 915, so the piece needs at least 916 bytes. The
            // tails come after the encoder, whose output covers the whole piece and would
            // overwrite them.
            if (interruptTail && pieceBytes >= 916)
            {
                writeControlTail (data + at, 432);
                writeControlTail (data + at, 914);
            }
            // Moved on inside the loop, because the next piece is read from the clients at this
            // position.
            mTotalFrames += perPiece;
            frames += perPiece;
        }
        if (DmaCodecTable.dmaRestoreHook)
            DmaCodecTable.dmaRestoreHook (state);
    }
    else
    {
        // A frame size of 0 gives 0 frames and so also avoids the division below. Otherwise the
        // count is cut to what the request holds: 96 frames of 12 bytes need 1152 bytes, so a
        // request of 1000 bytes gets 83.
        frames = mOuts.frameBytes ? uint32_t (block->samplesPerTransfer()) : 0;
        if (uint64_t (frames) * mOuts.frameBytes > requestBytes)
            frames = requestBytes / mOuts.frameBytes;
        mixClientOutput (files, data, frames);
        mTotalFrames += frames;
    }
    rtsProcessVirtualWdmIO (frames);
    // The counter's verdict is inverted: true from on_Output becomes false here, upon which
    // interruptAudioOut declares the stream broken and drops the block.
    return !mFrameDiffCounter.on_Output (frames);
}

// Decodes one completed block into mpDMAAudioInBuffer and delivers it. The returned frame count
// feeds mFrameDiffCounter, the counterpart of on_Output on the output side; with no channels or no
// usable decoder it is 0.
uint32_t QVDevice::interruptInputRegular (AudioSM& ring, AudioInterruptRB* block)
{
    uint32_t received = block->transferred();
    if (received > AudioInterruptRB::kDataBytes)
        received = AudioInterruptRB::kDataBytes;
    const uint32_t channels = mIns.mSWChannels;
    if (channels == 0)
        return 0;
    uint64_t samples = 0;
    if (mDmaDecoder)
    {
        // Whole 512-byte units, no more than the decode buffer holds.
        const uint32_t perUnit = uint32_t (mDmaDecoder (nullptr));
        const uint32_t room = perUnit ? uint32_t (kMixerIfBufferBytes / 4 / perUnit) : 0;
        uint32_t units = received / 512;
        if (units > room)
            units = room;
        alignas (16) uint8_t state[kDmaStateAreaBytes] = {};
        if (units && DmaCodecTable.dmaSaveHook)
            DmaCodecTable.dmaSaveHook (state);
        for (uint32_t u = 0; u < units; ++u)
        {
            DmaCodecCall call;
            call.source = block->data() + size_t (u) * 512;
            call.destination = mpDMAAudioInBuffer + samples;
            const int32_t n = mDmaDecoder (&call);
            // A negative result counts as no samples, so the next unit is written at the same
            // place in the buffer.
            samples += n > 0 ? uint64_t (n) : 0;
        }
        if (units && DmaCodecTable.dmaRestoreHook)
            DmaCodecTable.dmaRestoreHook (state);
    }
    else if (mIsoInDecoder && mIns.frameBytes)
    {
        // No decoder makes more host samples than device bytes.
        uint32_t bytes = received < kMixerIfBufferBytes / 4 ? received : kMixerIfBufferBytes / 4;
        // Cut to whole frames, so a torn last frame is not decoded: 1000 bytes with frames of 12
        // bytes become 996.
        bytes -= bytes % mIns.frameBytes;
        IsoConvertCall call;
        call.destination = mpDMAAudioInBuffer;
        call.source = block->data();
        call.count = bytes;
        const int64_t n = mIsoInDecoder (&call);
        samples = n > 0 ? uint64_t (n) : 0;
    }
    const uint32_t frames = uint32_t (samples / channels);
    rtsDeliverInput (ring, mpDMAAudioInBuffer, frames, nullptr);
    return frames;
}

// Keeps the order of event, onCompletedInput and unuse. The event sends the next request while
// this block is still in use, so the ring needs a spare block beyond those in flight. The returned
// status stops the I/O manager from finishing an IRP that belongs to the block.
NTSTATUS QVDevice::interruptAudioInCompletion (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* b = static_cast<AudioInterruptRB*> (context);
    QVDevice* d = b->device();
    if (KeGetCurrentIrql() != DISPATCH_LEVEL)
        DbgPrint ("ERROR %s unexpected non DPC level :%d\n", "QVDevice::interruptAudioInCompletion", int (KeGetCurrentIrql()));
    const NTSTATUS status = irp->IoStatus.Status;
    if (!NT_SUCCESS (status) || irp->Cancel)
        DbgPrint ("QVDevice::interruptAudioInCompletion status:%08X cancel:%d\n", unsigned (status), int (irp->Cancel));
    if (d)
    {
        // A cancelled request or a device that is gone ends the chain quietly. Other failures go
        // on to interruptInpEvent, which reports the stream as broken.
        if (irp->Cancel || !b->urb() || status == STATUS_DEVICE_NOT_CONNECTED || status == STATUS_CANCELLED)
            DbgPrint ("QVDevice::pAudioInterruptRB No urb or invalid status\n");
        else
            d->interruptInpEvent (b, status);
        d->onCompletedInput();
    }
    b->unuse();
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Delivers the block, wakes the clients and re-arms, in that order. The early returns send no new
// request, so a failed block also takes its place out of the queue.
void QVDevice::interruptInpEvent (AudioInterruptRB* block, NTSTATUS status)
{
    if (!NT_SUCCESS (status))
    {
        DbgPrint ("QVDevice::interruptInpEvent IRP status is:%08X\n", unsigned (status));
        if (mStreamingStarted)
            irqlOnStreamBroken ("QVDevice::interruptInpEvent");
        return;
    }
    QvDriverSM* sm = mpKernelDevice ? mpKernelDevice->driverSM() : nullptr;
    if (!sm || !(mIsoInDecoder || mDmaDecoder) || !mpDMAAudioInBuffer || !mpInterruptSideBuffer)
    {
        DbgPrint ("QVDevice::interruptInpEvent mIsoInDecoder:%p pAudioSMIn:%p\n", reinterpret_cast<void*> (mIsoInDecoder),
                  sm ? static_cast<void*> (&sm->captureRing()) : nullptr);
        return;
    }
    AudioSM& ring = sm->captureRing();
    if (identity().isTandemlink2Device())
    {
        // Units come from the bytes received, each count checked against its room.
        const uint32_t channels = mIns.mSWChannels;
        uint32_t received = block->transferred();
        if (received > AudioInterruptRB::kDataBytes)
            received = AudioInterruptRB::kDataBytes;
        // Two limits bound the frames of a block: samples of 4 bytes across all channels in the
        // decode buffer, and 4 bytes per frame in the side buffer. The smaller one goes to
        // walkInput; 0 channels give a limit of 0.
        const uint32_t byBuffer = channels ? (kMixerIfBufferBytes / 4) / channels : 0;
        const uint32_t bySide = kInterruptSideBytes / 4;
        int32_t* out = mpDMAAudioInBuffer;
        uint8_t* side = mpInterruptSideBuffer;
        const IsoConverter decoder = mIsoInDecoder;
        // The lambda runs for the units walkInput passes on. It moves out and side forward
        // together, so that frame i of the audio and entry i of the side data belong to each
        // other.
        const InterruptUnits::InputTotals t = InterruptUnits::walkInput (block->data(), received, uint32_t (block->expectedEndpointBytes()),
                                                                         channels, byBuffer < bySide ? byBuffer : bySide,
                                                                         [&] (const uint8_t* unit, uint32_t n)
                                                                         {
                                                                             IsoConvertCall call;
                                                                             call.destination = out;
                                                                             call.source = unit + AudioInterruptRB::kUnitHeaderBytes;
                                                                             // The count is in bytes, at 4 bytes per sample: 8
                                                                             // frames of 2 channels make 64.
                                                                             call.count = uint64_t (n) * channels * 4;
                                                                             decoder (&call);
                                                                             out += size_t (n) * channels;
                                                                             std::memcpy (side, unit + 4, size_t (n) * 4);
                                                                             side += size_t (n) * 4;
                                                                         });
        if (t.badUnits)
            mInterruptBadUnits += t.badUnits;
        rtsDeliverInput (ring, mpDMAAudioInBuffer, t.frames, mpInterruptSideBuffer);
    }
    else
        mFrameDiffCounter.onInput (interruptInputRegular (ring, block));
    {
        // Clients are told after the ring has taken the new frames. The scope ends before the next
        // request, since a completion inside that call would want the same lock.
        StreamingFilesLocker locker (this);
        dpcCheckClientNotification (*locker.files(), ring);
        dpcCheckAttachClients (nullptr, &ring);
    }
    interruptAudioIn();
}

NTSTATUS QVDevice::interruptAudioOutCompletion (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* b = static_cast<AudioInterruptRB*> (context);
    QVDevice* d = b->device();
    if (KeGetCurrentIrql() != DISPATCH_LEVEL)
        DbgPrint ("ERROR %s unexpected non DPC level :%d\n", "QVDevice::interruptAudioOutCompletion", int (KeGetCurrentIrql()));
    const NTSTATUS status = irp->IoStatus.Status;
    if (irp->Cancel)
        DbgPrint ("...QVDevice::interruptAudioOutCompletion STATUS_CANCELED\n");
    else if (!NT_SUCCESS (status))
        DbgPrint ("%s Irp-Status:%08X Urb-Status:%08X UsbdFlags:%08X TransfBuffLen:%d\n", "QVDevice::interruptAudioOutCompletion",
                  unsigned (status), unsigned (b->urb()->UrbHeader.Status), unsigned (b->transferFlags()), int (b->transferred()));
    if (d)
    {
        // The same filter as on the input: after a cancel or a disconnect nothing is sent again,
        // while the count and the block are still settled below.
        if (!irp->Cancel && status != STATUS_DEVICE_NOT_CONNECTED && status != STATUS_CANCELLED)
            d->interruptOutEvent (status);
        d->onCompletedOutput();
    }
    b->unuse();
    return STATUS_MORE_PROCESSING_REQUIRED;
}

void QVDevice::interruptOutEvent (NTSTATUS status)
{
    if (!NT_SUCCESS (status))
    {
        if (mStreamingStarted)
            irqlOnStreamBroken ("QVDevice::interruptOutEvent");
        return;
    }
    // A second request goes out only if the first went down and the count is still within the
    // maximum. With a maximum of 4, a count of 4 after the first sends another and a count of 5
    // does not, so a queue that ran low fills up again by one per completion.
    if (interruptAudioOut() && __atomic_load_n (&mStreamingParams.mPendingOut, __ATOMIC_SEQ_CST) <= mStreamingParams.mStreamingOMax)
    {
        DbgPrint ("QVDevice::interruptOutEvent() - send one more irp\n");
        interruptAudioOut();
    }
}

// Treats both directions alike; the flag only chooses between stopping the rings and merely
// cancelling their requests.
void QVDevice::stopInterruptAudio (bool wait)
{
    if (wait)
    {
        mInterruptIn.stop();
        mInterruptOut.stop();
    }
    else
    {
        mInterruptIn.cancelAll();
        mInterruptOut.cancelAll();
    }
}
