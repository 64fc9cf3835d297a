// The output service of isochronous streams: the preparation of each real-time pass, the client mix
// encoded into output transfers (with the link devices' packet header), the refill on completion,
// the level meters and the status-pipe reads.
#include "QVDevice.h"
#include "QVDeviceFile.h"
#include "QVKernelDevice.h"
#include "QvDriverSM.h"
#include "StreamingFiles.h"

#include "usb/SubmitUrb.h"

#include <cstring>

// Produces output audio against one running position, mTotalFrames: a fill method reads the locked
// clients at that position, writes the result to its transfer or packet, and only then adds the
// frames it covered. Most of the mixing goes through mixClientOutput, which gathers 32-bit samples
// in mMixBuffer, takes peaks from them and encodes them. rtsPrepareService gates a pass, letting
// one through per USB frame number unless forced. The completion handlers request further
// transfers before they give up their block. The level requests read mLevels and reset it, while a
// shared attach count switches the metering on and off.
bool QVDevice::rtsPrepareService (StreamingFiles& list, AudioSM** ringOut, bool force)
{
    if (!mStreamingStarted || mStreamingSuspended)
    {
        DbgPrint ("QVDevice::rtsPrepareService streaming not started or suspended\n");
        return false;
    }
    if (hasHardwareFailure())
    {
        DbgPrint ("QVDevice::rtsPrepareService mbDeviceHardwareFailure\n");
        // Unlike the stopped or suspended case above, a hardware failure also removes the service
        // function from the thread bank.
        mThreadBank.setRtsFunc (nullptr);
        return false;
    }
    // A missing kernel device yields the same all-ones value as an unusable frame number, so one
    // test covers both and mpKernelDevice can be dereferenced below.
    mRtsCurrentFrame = mpKernelDevice ? mpKernelDevice->getCurrentFrameNumber() : 0xFFFFFFFF;
    if (mRtsCurrentFrame == 0xFFFFFFFF)
    {
        DbgPrint ("QVDevice::rtsPrepareService mRtsCurrentFrame is -1\n");
        return false;
    }
    // A second pass within the same USB frame does nothing. This exit and the ones above leave
    // *ringOut untouched, so a caller must not read it from them.
    if (mRtsCurrentFrame == mRtsLastFrame && !force)
        return false;
    // Recorded before the ring is checked: a pass that then fails for lack of a ring has still
    // used up this frame number, and a retry within it needs force.
    mRtsLastFrame = mRtsCurrentFrame;
    QvDriverSM* sm = mpKernelDevice->driverSM();
    AudioSM* ring = sm ? &sm->captureRing() : nullptr;
    if (ringOut)
        *ringOut = ring;
    if (!ring)
        return false;
    (void) list;
    dpcCheckAttachClients (nullptr, ring);
    return true;
}

// Fills one transfer of length bytes and returns the new stream position. There are three sources:
// silence without locked clients, the mixer interface, or the plain client mix. The position
// advances by framesOut even for silence or a block without a data buffer, so the clients'
// timeline does not stall.
uint64_t QVDevice::rtsProcessIsocOutDirect (StreamingFiles& list, QVIsocRB* block, uint32_t& framesOut, uint32_t length)
{
    framesOut = 0;
    if (!block)
        return mTotalFrames;
    if (mOuts.frameBytes == 0)
        DbgPrint ("QVDevice::rtsProcessIsocOutDirect numAudioFramesProcessed is 0\n");
    else
        framesOut = length / mOuts.frameBytes; // whole frames only
    if (uint8_t* buffer = block->dataBuffer())
    {
        if (list.lockedCount() == 0)
            std::memset (buffer, 0, length < block->dataBufferSize() ? length : block->dataBufferSize());
        else if (isMixerIfMixer() && !isMixerIfStereoMixMode())
        {
            // Local adapter through which mixMixerIfOutput reaches the locked files. It holds only
            // a reference to the list and lives no longer than this call. Positions are cut to 32
            // bits and so wrap.
            struct Sources : MixerIfSources
            {
                StreamingFiles& files;
                explicit Sources (StreamingFiles& f) : files (f) {}
                uint32_t lockedCount() override { return uint32_t (files.lockedCount()); }
                void copyFirst (int32_t* to, uint64_t position, uint32_t frames, uint32_t) override
                {
                    if (QVDeviceFile* f = files.lockedFile (0))
                        f->dpcRead (to, uint32_t (position), frames, &audioInt32CopySet, nullptr);
                }
                void mixAll (int32_t* to, uint64_t position, uint32_t frames, uint32_t channels) override
                {
                    PCMMixer::mixMixerIfA (files, to, uint32_t (position), frames, channels);
                }
            } sources (list);
            mMixerIfTotalFrames = mTotalFrames;
            mixMixerIfOutput (sources, buffer, framesOut);
        }
        else
            mixClientOutput (list, buffer, framesOut);
    }
    mTotalFrames += framesOut;
    return mTotalFrames;
}

// Mixes and encodes frames in pieces that fit mMixBuffer. It reads at mTotalFrames but does not
// advance it; the caller must do so afterwards, since adding first would skip audio.
void QVDevice::mixClientOutput (StreamingFiles& list, uint8_t* destination, uint32_t frames)
{
    const uint32_t channels = mOuts.mSWChannels;
    const uint32_t deviceChannels = mOuts.deviceChannels;
    const uint32_t frameBytes = mOuts.frameBytes;
    // Frames of 4-byte samples that fit the buffer: 4096 bytes and 8 channels would give 1024 / 8
    // = 128. Zero channels gives 0, which avoids the division and ends in the silent exit below.
    // framesPerChunk can only lower the result.
    uint32_t chunkFrames = channels ? (kMixerIfBufferBytes / 4) / channels : 0;
    if (mOuts.framesPerChunk && mOuts.framesPerChunk < chunkFrames)
        chunkFrames = mOuts.framesPerChunk;
    // The first 32 entries of mLevels belong to the inputs, the next 32 to the outputs.
    int32_t* outputPeaks = mLevels + 32;
    const bool metering = __atomic_load_n (&mLevelMeteringOn, __ATOMIC_RELAXED) > 0;
    QVDeviceFile* first = list.lockedFile (0);
    if (!first || !mMixBuffer || chunkFrames == 0)
    {
        if (!first)
            DbgPrint ("!pcFile\n");
        std::memset (destination, 0, size_t (frames) * frameBytes);
        rtsProcessVirtualWdmIO (frames);
        return;
    }
    if (!mIsoOutEncoder)
        return; // a missing encoder leaves the output as it is
    uint32_t done = 0;
    while (done < frames)
    {
        const uint32_t n = frames - done < chunkFrames ? frames - done : chunkFrames;
        // mTotalFrames stays fixed during the loop, so done supplies the offset of each piece. The
        // sum is cut to 32 bits and wraps.
        const uint32_t position = uint32_t (mTotalFrames + done);
        // A single client needs no summing and is read straight into the mix buffer, with
        // audioInt32CopySet as the fallback when no copy routine is set.
        if (list.lockedCount() >= 2)
            PCMMixer::mix (list, mPfnMixFinish, mMixBuffer, position, n, channels, mpSoloFile);
        else
            first->dpcRead (mMixBuffer, position, n, mPfnAudioInt32Copy ? mPfnAudioInt32Copy : &audioInt32CopySet, list.assignedMemory());
        // Peaks have to be taken here, while the samples are still 32-bit integers; after the
        // encoder they are in the device's format.
        if (metering)
            updatePeaks (mMixBuffer, channels < 32 ? channels : 32, n, outputPeaks);
        IsoConvertCall call;
        call.destination = destination;
        call.source = mMixBuffer;
        // The encoder counts samples, not frames, and by device channels rather than software
        // channels: 64 frames on 10 device channels make 640.
        call.count = uint64_t (n) * deviceChannels;
        mIsoOutEncoder (&call);
        destination += size_t (n) * frameBytes;
        done += n;
    }
    rtsProcessVirtualWdmIO (frames);
}

// Fills one packet whose byte 0 the caller has already set to the frame count. Byte 1 receives the
// index of the first nonzero private byte, or stays 255 when there is none.
void QVDevice::fillZandorixIsocOutPacket (StreamingFiles& list, uint8_t* packet)
{
    const uint32_t frames = packet[0];
    packet[1] = 255;
    if (list.lockedCount() > 0)
        mixClientOutput (list, packet + kLinkOutHeaderBytes, frames);
    else
        std::memset (packet + kLinkOutHeaderBytes, 0, size_t (frames) * mOuts.frameBytes); // silence, not stale audio
    // The private area: the side data (2 bytes a frame) that the designated client wrote beside these
    // frames, taken from its staging area and cleared there so that it goes out once; without such a
    // client the driver's own area, zero unless something writes it.
    const uint32_t scan = 2 * frames < kLinkOutPrivateBytes ? 2 * frames : kLinkOutPrivateBytes;
    uint8_t* privateArea = packet + 6;
    if (XSharedMemory* designated = list.lockedCount() > 0 ? list.assignedMemory() : nullptr)
    {
        std::memcpy (privateArea, designated->mStaging, scan);
        std::memset (privateArea + scan, 0, kLinkOutPrivateBytes - scan);
        std::memset (designated->mStaging, 0, scan);
    }
    else
        std::memcpy (privateArea, mPrivateOut, kLinkOutPrivateBytes);
    // Private bytes 0, 0, 7 put 2 in packet[1]. Only the part belonging to this packet's frames is
    // searched, even when the whole driver area was copied.
    for (uint32_t i = 0; i < scan; ++i)
        if (privateArea[i])
        {
            packet[1] = uint8_t (i);
            break;
        }
    mTotalFrames += frames;
}

// Works like the isochronous variant, with byte 0 as input and byte 1 as marker, but the private
// area starts at byte 4, carries 4 bytes a frame and has no driver-owned fallback. Without locked
// clients the marker stays 255 and the position still advances.
void QVDevice::fillZandorixInterruptOutPacket (StreamingFiles& list, uint8_t* packet)
{
    const uint32_t frames = packet[0];
    packet[1] = 255;
    packet[4] = 0;
    uint8_t* privateArea = packet + 4;
    if (list.lockedCount() == 0)
    {
        std::memset (privateArea, 0, kLink2OutPrivateBytes);
        mTotalFrames += frames;
        return;
    }
    mixClientOutput (list, packet + AudioInterruptRB::kUnitHeaderBytes, frames);
    // The side data (4 bytes a frame) that the designated client wrote beside these frames, as the
    // first generation's packet takes it: the engine's latency marker rides here.
    const uint32_t scan = 4 * frames < kLink2OutPrivateBytes ? 4 * frames : kLink2OutPrivateBytes;
    if (XSharedMemory* designated = list.assignedMemory())
    {
        std::memcpy (privateArea, designated->mStaging, scan);
        std::memset (privateArea + scan, 0, kLink2OutPrivateBytes - scan);
        std::memset (designated->mStaging, 0, scan);
    }
    else
        std::memset (privateArea, 0, kLink2OutPrivateBytes);
    for (uint32_t i = 0; i < scan; ++i)
        if (privateArea[i])
        {
            packet[1] = uint8_t (i);
            break;
        }
    mTotalFrames += frames;
}

// Logs failed packets, then requests output until no more is accepted. A packet error does not
// stop the refill. The block is released last and on every path, including a stopped stream, or it
// would remain in use.
void QVDevice::onIsocOutComplete (QVIsocRB* block)
{
    if (block && mStreamingStarted && !mStreamingSuspended && !hasHardwareFailure())
    {
        if (const URB* urb = block->urb())
        {
            const URB_ISOCH_TRANSFER& t = urb->UrbIsochronousTransfer;
            // The smaller of the two counts keeps the index inside both the URB's packet list and
            // the block's own.
            const uint32_t n = t.NumberOfPackets < block->packets() ? t.NumberOfPackets : block->packets();
            for (uint32_t i = 0; i < n; ++i)
                if (t.IsoPacket[i].Status != 0)
                    DbgPrint ("IsocOut packet %d of %d error with status:%08X urbstat:%08X off:%d len:%d\n", int (i), int (n),
                              unsigned (t.IsoPacket[i].Status), unsigned (t.Hdr.Status), int (t.IsoPacket[i].Offset),
                              int (t.IsoPacket[i].Length));
        }
        // The work happens in the condition; the loop ends only when requestIsocOut returns false.
        while (requestIsocOut())
        {
        }
    }
    if (block)
        block->unuse();
}

void QVDevice::refillIsocOut (QVIsocRB* block)
{
    if (block && mStreamingStarted && !mStreamingSuspended && !hasHardwareFailure())
        while (requestIsocOut_Only())
        {
        }
    if (block)
        block->unuse();
}

// Raises running maxima over interleaved samples: frame 2, channel 1 of 4 is index 9. Nothing here
// lowers a peak; the readers below reset them.
void QVDevice::updatePeaks (const int32_t* samples, uint32_t channels, uint32_t frames, int32_t* peaks)
{
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
        {
            const int32_t s = samples[size_t (f) * channels + c];
            // |INT_MIN| does not fit: it saturates.
            const int32_t magnitude = s >= 0 ? s : s == INT32_MIN ? INT32_MAX : -s;
            if (magnitude > peaks[c])
                peaks[c] = magnitude;
        }
}

// Returns the top byte of each peak, so 0x40000000 reads as 64 and full scale as 127. The peaks
// are cleared even for a null buffer, and the reset is shared by all readers.
void QVDevice::readLevelInfo (uint8_t* buffer)
{
    if (buffer)
        for (uint32_t i = 0; i < 64; ++i)
            buffer[i] = uint8_t (uint32_t (__atomic_load_n (&mLevels[i], __ATOMIC_RELAXED)) >> 24);
    for (int32_t& level : mLevels)
        __atomic_store_n (&level, 0, __ATOMIC_RELAXED);
}

// Returns the 64 peaks at full 32-bit width, 256 bytes in all, and resets them like the short
// form.
void QVDevice::readLevelInfoEx (uint8_t* buffer)
{
    if (buffer)
    {
        int32_t copy[64];
        for (uint32_t i = 0; i < 64; ++i)
            copy[i] = __atomic_load_n (&mLevels[i], __ATOMIC_RELAXED);
        if (identity().isTandemlink1Device())
        {
            int32_t packed[64] = {};
            uint8_t inFlags[kChannelFlags] = {}, outFlags[kChannelFlags] = {};
            activeChannelsFromMaps (m_cSettings.mMaps, inFlags, outFlags, identity());
            uint32_t nextIn = 0, nextOut = 32;
            // Spreads consecutive meters to the positions of the active channels. With inputs 0
            // and 2 active, copy[0] goes to slot 0 and copy[1] to slot 2, while slot 1 stays zero.
            // Outputs do the same from 32 up.
            for (uint32_t j = 0; j < 16 && j < kChannelFlags; ++j)
            {
                if (inFlags[j])
                    packed[j] = copy[nextIn++];
                if (outFlags[j])
                    packed[32 + j] = copy[nextOut++];
            }
            std::memcpy (buffer, packed, sizeof packed);
        }
        else
            std::memcpy (buffer, copy, sizeof copy);
    }
    for (int32_t& level : mLevels)
        __atomic_store_n (&level, 0, __ATOMIC_RELAXED);
}

void QVDevice::readLevelInfoExtended (uint8_t* buffer)
{
    // Picks the one of the two buffers that extendedLevelIndex does not name: index 0 reads buffer
    // 1, index 1 reads buffer 0. Nothing is reset.
    if (buffer)
        std::memcpy (buffer, mMixerIfData.extendedLevels[(1 - mMixerIfData.extendedLevelIndex) & 1], 64);
}

void QVDevice::attachLevelInfoEx() { __atomic_add_fetch (&mLevelMeteringOn, 1, __ATOMIC_SEQ_CST); }

void QVDevice::detachLevelInfoEx()
{
    int32_t now = __atomic_load_n (&mLevelMeteringOn, __ATOMIC_SEQ_CST);
    // Decrements only while the count is positive, so a surplus detach cannot push it below zero.
    // A failed exchange reloads now and the test runs again.
    while (now > 0 && !__atomic_compare_exchange_n (&mLevelMeteringOn, &now, now - 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
    }
}

// Writes a 4-byte status followed by one byte read from the status pipe. The status is preset to
// invalid so that the early return still leaves a defined answer.
void QVDevice::readHidReport (uint8_t* record)
{
    const NTSTATUS invalid = STATUS_INVALID_PARAMETER;
    std::memcpy (record, &invalid, 4);
    if (!mStatusPipe || !mpKernelDevice)
        return;
    URB urb {};
    auto& t = urb.UrbBulkOrInterruptTransfer;
    t.Hdr.Length = USHORT (sizeof (URB_BULK_OR_INTERRUPT_TRANSFER));
    t.Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
    t.PipeHandle = mStatusPipe->mPipeHandle;
    t.TransferFlags = USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK;
    t.TransferBufferLength = 1;
    t.TransferBuffer = record + 4;
    // The URB is on the stack, so the submission must be finished with it before this returns.
    const NTSTATUS s = USB::submitUrbAndWait (&urb, mpKernelDevice->lowerDriver());
    std::memcpy (record, &s, 4);
}

// Level, status and presence requests of the device-control interface.
NTSTATUS QVKernelDevice::onLevelRequest (uint32_t n, KeFile* file, void* system, PIRP irp)
{
    auto* bytes = static_cast<uint8_t*> (system);
    switch (n)
    {
        case 47:
            m_pcDevice->readHidReport (bytes);
            // The request itself succeeds even if the pipe read failed; the caller finds that
            // result in the record's first four bytes.
            irp->IoStatus.Information = 8;
            return STATUS_SUCCESS;
        case 51:
            m_pcDevice->readLevelInfo (bytes);
            irp->IoStatus.Information = 64;
            return STATUS_SUCCESS;
        case 59:
            // Counted per handle as well as per device, so that releaseLevelAttachments knows what
            // this handle still owes.
            ++file->mLevelInfoAttachCount;
            m_pcDevice->attachLevelInfoEx();
            return STATUS_SUCCESS;
        case 60:
            // A handle gives back only what it took.
            if (file->mLevelInfoAttachCount > 0)
            {
                --file->mLevelInfoAttachCount;
                m_pcDevice->detachLevelInfoEx();
            }
            return STATUS_SUCCESS;
        case 61:
            m_pcDevice->readLevelInfoEx (bytes);
            irp->IoStatus.Information = 256;
            return STATUS_SUCCESS;
        case 62:
            m_pcDevice->readLevelInfoEx (bytes);
            // The extended levels follow the 256 bytes of peaks: 256 + 64 = 320.
            m_pcDevice->readLevelInfoExtended (bytes + 256);
            irp->IoStatus.Information = 320;
            return STATUS_SUCCESS;
        default: return STATUS_NOT_IMPLEMENTED;
    }
}

// Returns the attachments a handle still holds, which would otherwise keep metering on. The count
// ends at zero, so a repeated call does nothing.
void QVKernelDevice::releaseLevelAttachments (KeFile* file)
{
    if (!file || !m_pcDevice)
        return;
    for (; file->mLevelInfoAttachCount > 0; --file->mLevelInfoAttachCount)
        m_pcDevice->detachLevelInfoEx();
}
