// Streaming control of the device object: start, resume, suspend and stop, the transport choice, the
// streaming flag with its start/stop watchdog, broken streams and hardware failures, and the end of
// a stopped stream once its last request returned.
#include "QVDevice.h"
#include "QVDeviceFile.h"
#include "QVKernelDevice.h"
#include "QvDriverSM.h"
#include "StreamingFiles.h"

#include "usbdriver/DeviceGroups.h"

namespace
{
// Work code that setStreamingStarted queues at the kernel device when the stream has started and
// stopped too often.
constexpr uint8_t kWorkRecovery = 6;

void delayMs (int32_t ms)
{
    LARGE_INTEGER t;
    // A negative time is relative and counts units of 100 ns, so 5 ms becomes -50000. The thread
    // sleeps, so this must not be called at DISPATCH_LEVEL.
    t.QuadPart = -int64_t (ms) * 10'000;
    KeDelayExecutionThread (KernelMode, FALSE, &t);
}
} // namespace

void QVDevice::startStreaming()
{
    DbgPrint ("QVDevice::startStreaming\n");
    if (!isDevicePresent())
    {
        DbgPrint ("...device is not present\n");
        return;
    }
    // A suspended stream is not started here; resumeStreaming brings it back.
    if (mStreamingStarted || mStreamingSuspended)
        return;
    const bool be24 = identity().is (UsbDeviceGroups::kBe24IfDevices[0]);
    if (be24)
        prepareBe24IfStart();
    if (!mPipesPrepared && mpKernelDevice)
    {
        // Done once and then skipped until setChannels clears the flag, so an ordinary stop and
        // start does not send the sample rate again.
        mPipesPrepared = true;
        preparePipeForRate (m_pcInPipeIsoc, 0);
        preparePipeForRate (m_pcOutPipe, 0);
        const uint32_t rate = streamFormat().rate;
        if (be24)
            prepareBe24IfStart();
        else
        {
            DbgPrint ("*** SETFREQ IN :%d\n", int (rate));
            mpKernelDevice->setSampleFrequency (m_pcInPipeIsoc, mBulkInPipe, mInterruptAudioInPipe, rate);
        }
        DbgPrint ("*** SETFREQ OUT :%d\n", int (rate));
        mpKernelDevice->setSampleFrequency (m_pcOutPipe, m_pcBulkOutPipe, mInterruptAudioOutPipe, rate);
    }
    // Has to come before resumeStreaming, because on most devices the status bytes are not written
    // once the stream runs.
    writeDigitalOutChannelStatus();
    configureFramePatterns();
    resumeStreaming();
}

void QVDevice::chooseMixRoutines()
{
    // The two routines belong together: samples copied with the shift by 8 need the clipping
    // finish, while float mode copies them as they are and has no finish routine at all.
    if (isFieldRecorderFloatMode())
    {
        DbgPrint ("QVDevice::resumeStreaming assign mPfnAudioInt32Copy to audioInt32CopySet\n");
        mPfnAudioInt32Copy = &audioInt32CopySet;
        mPfnMixFinish = nullptr;
    }
    else
    {
        mPfnAudioInt32Copy = &audioInt32CopyShift8;
        mPfnMixFinish = &audioInt32ClipShift8;
    }
}

void QVDevice::resumeStreaming()
{
    DbgPrint ("QVDevice::resumeStreaming iip:%p iop:%p bip:%p bop:%p intip:%p intop:%p\n", static_cast<void*> (m_pcInPipeIsoc),
              static_cast<void*> (m_pcOutPipe), static_cast<void*> (mBulkInPipe), static_cast<void*> (m_pcBulkOutPipe),
              static_cast<void*> (mInterruptAudioInPipe), static_cast<void*> (mInterruptAudioOutPipe));
    DbgPrint ("mStreamStartLoopCount is :%d\n", int (mStreamStartLoopCount));
    chooseMixRoutines();

    const UsbDeviceId id = identity();
    const uint16_t bcd = mDeviceDescriptor.bcdDevice;
    // Only the two Tandemlink kinds are tied to a device release, 3 and 1. Any other device is
    // compared with its own number and passes.
    const uint16_t expected = id.isTandemlink1Device() ? 3 : id.isTandemlink2Device() ? 1 : bcd;
    if (bcd != expected)
    {
        DbgPrint ("---unsupported bcd device: %04X, expected:%04X\n", unsigned (bcd), unsigned (expected));
        return;
    }
    QvDriverSM* sm = mpKernelDevice ? mpKernelDevice->driverSM() : nullptr;
    if (!sm)
        return;

    mpKernelDevice->registerStreamingDoneWork (0, "");
    for (int32_t& level : mLevels)
        level = 0;
    // The counter gets the address of mStreamingOMax, not its value, which is set further down.
    mFrameDiffCounter.bind (&mStreamingParams.mStreamingOMax, streamFormat().rate);
    MixerModel::resetChannels (mWorkMatrix);
    // streamRunning needs this clear as well as the started flag set, so it is cleared before a
    // transport starts.
    mStreamingSuspended = false;
    // Without the input buffer or the mix buffer the start ends here, before any request is sent.
    if (!mpDMAAudioInBuffer)
    {
        DbgPrint ("mpDMAAudioInBuffer is NULL\n");
        return;
    }
    if (!mMixBuffer)
    {
        DbgPrint ("mpPrivateDataInBuffer is NULL\n");
        return;
    }

    // Files that streamed before are attached again at the next pass.
    {
        DbgPrint ("%s\n", "StreamingFiles::prepareResumeStreaming");
        for (int32_t i = 0; i < StreamingFiles::kSlots; ++i)
        {
            StreamingFiles::Slot& slot = mStreamingFiles.mSlots[i];
            QVDeviceFile* f = slot.mpFile;
            if (!f)
            {
                if (slot.mFileState != StreamingFiles::kFileState_Free)
                    DbgPrint ("ERROR: %s unexpected file state:%d at pos:%d\n", "StreamingFiles::prepareResumeStreaming",
                              int (slot.mFileState), int (i));
                continue;
            }
            DbgPrint ("%s found file to check\n", "StreamingFiles::prepareResumeStreaming");
            KIRQL irql;
            KeAcquireSpinLock (mStreamingFiles.spinLock(), &irql);
            // The slot was read without the lock, so it is compared again under it. A file that
            // changed in between is left alone.
            if (slot.mpFile != f)
                DbgPrint ("ERROR: %s unexpected file change at pos:%d\n", "StreamingFiles::prepareResumeStreaming", int (i));
            else
            {
                if (slot.mFileState != StreamingFiles::kFileState_Ready && slot.mFileState != StreamingFiles::kFileState_Attached)
                    DbgPrint ("ERROR: %s unexpected file state:%d at pos:%d\n", "StreamingFiles::prepareResumeStreaming",
                              int (slot.mFileState), int (i));
                if (f->lockedMemory())
                {
                    // Only a file whose memory is still locked is made ready, and it is
                    // synchronized before the new state is stored.
                    f->setSynchronized();
                    __atomic_store_n (&slot.mFileState, int32_t (StreamingFiles::kFileState_Ready), __ATOMIC_SEQ_CST);
                }
                else
                    DbgPrint ("ERROR: %s pFile->m_pLockedMem is null\n", "StreamingFiles::prepareResumeStreaming");
            }
            KeReleaseSpinLock (mStreamingFiles.spinLock(), irql);
        }
    }

    StreamingParams& p = mStreamingParams;
    // A request from before this point may still complete later. lastCompletion allows for that by
    // never counting below zero.
    p.mPendingIn = p.mPendingOut = p.mPendingKeepAlive = p.mPendingFeedback = 0;
    // Must come before the performance mode is read, since its length and count set the heartbeat
    // and the number of output requests.
    m_cSettings.mDeviceSettings.clamp();
    const PerformanceMode& mode = m_cSettings.mDeviceSettings.mPerformanceMode;
    p.mIsHighSpeed = m_cSettings.mQuirks.highSpeed ? 1 : 0;
    p.mUSBHeartBeatTimeMS = mode.mLength;
    // High speed has 8 microframes in each millisecond: a length of 4 gives 32 frames there and 4
    // on a full-speed bus.
    p.mUSBHeartBeatFrames = mode.mLength * (p.mIsHighSpeed ? 8 : 1);
    p.mStreamingOMax = mode.mCount;

    mTotalFrames = 0;
    mRtsLastFrame = 0xFFFFFFFF;
    mBulkLastOutSequence = mBulkLastOutFrame = 0;
    const StreamFormat& f = streamFormat();
    mInputPrivateBytes = id.isTandemlink1Device() ? 2 : id.isTandemlink2Device() ? 4 : 0;
    sm->captureGeometry() = AudioSM::init (sm->captureRing(), f.inChannels, 0, f.rate, mInputPrivateBytes);
    mOutputFrameCount = 0;
    for (uint8_t& b : mPrivateOut)
        b = 0;
    mRtLogged = 0;
    mThreadBank.resetNotes();
    mStreamingFiles.resetNotes();

    stcNotify (1, f.rate);
    __atomic_store_n (&mStartPhase, uint8_t (1), __ATOMIC_RELAXED);
    // A starting value of 44100 / 10 for the time the transport is being started. The real one is
    // computed at the end.
    mRtsBulkTiming = 4410;
    mFramePattern.mpDevice = this;
    mIsocInRing.reset();
    mIsocOutRing.reset();
    mFeedbackRing.reset();
    mKeepAliveRing.reset();

    if (id.isTandemlink1Device())
    {
        DbgPrint ("Tandemlink: config:%d freq:%d in:%d/%d out:%d/%d\n", int (f.uConfiguration), int (f.rate), int (f.inChannels),
                  int (f.inRes), int (f.outChannels), int (f.outRes));
        // The sample width goes to each interface on its own, followed by the channel maps, all
        // before the first audio request.
        if (m_pcInInterface && mpKernelDevice)
            mpKernelDevice->deviceRequest (QVKernelDevice::kRequestOut, QVKernelDevice::kRequestVendor, QVKernelDevice::kToInterface, 0,
                                           uint16_t (f.inRes), m_pcInInterface->interfaceNumber(), nullptr, nullptr, false, 3);
        if (m_pcOutInterface && mpKernelDevice)
            mpKernelDevice->deviceRequest (QVKernelDevice::kRequestOut, QVKernelDevice::kRequestVendor, QVKernelDevice::kToInterface, 0,
                                           uint16_t (f.outRes), m_pcOutInterface->interfaceNumber(), nullptr, nullptr, false, 3);
        writeChannelMapsToDevice();
    }

    // The control channel, then the transport by the pipes present, in this order.
    mAj.streamingStarted();
    mIsocInAndOut = 0;
    const bool interruptIn = mInterruptAudioInPipe != nullptr, interruptOut = mInterruptAudioOutPipe != nullptr;
    // The order of the tests decides for devices with several pipes. Interrupt input comes first
    // and can run beside isochronous output; plain bulk audio is used only when no isochronous or
    // interrupt pipe is there.
    if (interruptIn && m_pcOutPipe)
    {
        DbgPrint ("Streaming: interrupt in, isoc out\n");
        interruptAudioRun();
        isocAudioRun (false);
    }
    else if (interruptIn || interruptOut)
    {
        DbgPrint ("Streaming: interrupt audio\n");
        interruptAudioRun();
    }
    else if (m_pcInPipeIsoc && m_pcBulkOutPipe)
    {
        DbgPrint ("Streaming: isoc in, bulk out\n");
        // Bulk audio starts first, and isocAudioRun relies on that: it keeps the next keep-alive
        // frame if such requests are already pending.
        bulkAudioRun();
        isocAudioRun (false);
    }
    else if (m_pcInPipeIsoc && m_pcOutPipe)
    {
        DbgPrint ("Streaming: isoc in, isoc out\n");
        mIsocInAndOut = 1;
        isocAudioRun (false);
    }
    else if (m_pcInPipeIsoc)
    {
        DbgPrint ("Streaming: isoc in\n");
        isocAudioRun (false);
        // isocAudioRun can return without starting, for example when no frame number is available.
        // The service routine is installed only for a stream that did start.
        if (mStreamingStarted)
            mThreadBank.setRtsFunc (&QVDevice::rtsServiceIsocIn);
    }
    else if (m_pcOutPipe && mBulkInPipe)
    {
        DbgPrint ("Streaming: isoc out, bulk in\n");
        bulkAudioRun();
        isocAudioRun (false);
    }
    else if (m_pcOutPipe)
    {
        DbgPrint ("Streaming: isoc out\n");
        // The only case that passes true, which selects the output requests made for a stream
        // without input.
        isocAudioRun (true);
    }
    else if (mBulkInPipe || m_pcBulkOutPipe)
    {
        DbgPrint ("Streaming: bulk audio\n");
        bulkAudioRun();
        if (mStreamingStarted)
            mThreadBank.setRtsFunc (&QVDevice::rtsServiceBulkOutBulkIn);
    }
    // Output blocks per second: 48000 at 10 frames per block gives 4800. A block size of 0 counts
    // as 10, which avoids a division by zero.
    mRtsBulkTiming = streamFormat().rate / (mRtsBulkOutFramesPerBlock ? mRtsBulkOutFramesPerBlock : 10);
}

bool QVDevice::suspendStreaming()
{
    // False tells the caller that there was nothing to suspend and so nothing to resume.
    if (!mStreamingStarted || mStreamingSuspended)
        return false;
    // The waits below put the thread to sleep and need passive level.
    if (KeGetCurrentIrql() > PASSIVE_LEVEL)
    {
        DbgPrint ("QVDevice::suspendStreaming() - invalid IRQ Level %d", int (KeGetCurrentIrql()));
        return false;
    }
    // Set before the started flag is cleared, so there is no moment at which startStreaming finds
    // both clear and starts the stream again.
    mStreamingSuspended = true;
    setStreamingStarted (false, "QVDevice::suspendStreaming");
    mThreadBank.setRtsFunc (nullptr);
    stopAudioRequests();
    mAj.stop();
    // The cancelled requests complete on their own; the suspension waits for each of them.
    while (mIsocInRing.anyInFlight() || mIsocOutRing.anyInFlight() || mFeedbackRing.anyInFlight() || mKeepAliveRing.anyInFlight() ||
           mInterruptIn.anyInUse() || mInterruptOut.anyInUse() || bulkAudioInFlight (true) || bulkAudioInFlight (false))
        delayMs (5);
    delayMs (50);
    return true;
}

void QVDevice::stopStream (bool full, const char* origin)
{
    DbgPrint ("QVDevice::stopStream called from %s\n", origin ? origin : "");
    mThreadBank.setRtsFunc (nullptr);
    setStreamingStarted (false, "QVDevice::stopStream");
    // The short form only clears the service routine and the flag, so it can be used at raised
    // IRQL. irqlOnStreamBroken depends on this.
    if (!full)
        return;
    // Ending the requests involves sleeping, so above passive level the call stops here with the
    // flag already cleared.
    if (KeGetCurrentIrql() > PASSIVE_LEVEL)
    {
        DbgPrint ("QVDevice::stopStreaming() - invalid IRQ Level %d", int (KeGetCurrentIrql()));
        return;
    }
    stopAudioRequests();
    mAj.stop();
}

void QVDevice::stopAudioRequests()
{
    setStreamingStarted (false, "QVDevice::stopAudioRequests");
    stopInterruptAudio (KeGetCurrentIrql() == PASSIVE_LEVEL);
    stopBulkAudio (KeGetCurrentIrql() == PASSIVE_LEVEL);
    QVIsocRBRing* rings[] = { &mIsocInRing, &mIsocOutRing, &mFeedbackRing, &mKeepAliveRing };
    // The requests still at the bus are cancelled: their completions only give the blocks back.
    for (QVIsocRBRing* ring : rings)
        for (int32_t i = 0; i < ring->count(); ++i)
        {
            QVIsocRB& b = ring->block (i);
            // Only a block whose request was really submitted has something to cancel. Others in
            // flight are still counted by the wait below.
            if (b.isAllocated() && b.isInFlight() && b.submitted())
                IoCancelIrp (b.irp());
        }
    // Waits for at most 100 rounds of 10 ms, about one second, and then returns even if requests
    // are pending. suspendStreaming goes on waiting without a limit.
    for (int32_t round = 0; round < 100; ++round)
    {
        int32_t used = 0;
        for (QVIsocRBRing* ring : rings)
            used += ring->countInFlight();
        DbgPrint ("QVDevice::stopAudioRequests countUsed:%d\n", int (used));
        if (used == 0)
            break;
        DbgPrint ("...pending isoc countUsed:%d\n", int (used));
        delayMs (10);
    }
}

void QVDevice::setStreamingStarted (bool on, const char* origin)
{
    mStreamingStarted = on;
    // Counts calls, not real changes. An isochronous start and a full stop add three: one from
    // isocAudioRun, one from stopStream and one from stopAudioRequests. Keep this in mind when
    // changing the limit.
    const uint32_t count = __atomic_add_fetch (&mStreamStartLoopCount, 1u, __ATOMIC_SEQ_CST);
    DbgPrint ("QVDevice::setStreamingStarted to %d from %s. Count:%d\n", int (on), origin ? origin : "", int (count));
    if (!on && count > kMaxStartStopChanges)
    {
        // Starting again from 0 keeps the following stops from queueing the recovery again at
        // once.
        __atomic_store_n (&mStreamStartLoopCount, 0u, __ATOMIC_SEQ_CST);
        if (mpKernelDevice)
            mpKernelDevice->queueStreamWork (kWorkRecovery, "QVDevice::setStreamingStarted 0");
    }
}

void QVDevice::isocAudioRun (bool outputOnly)
{
    DbgPrint ("%s\n", "QVDevice::isocAudioRun");
    const uint32_t current = mpKernelDevice ? mpKernelDevice->getCurrentFrameNumber() : 0xFFFFFFFF;
    // This value stands for no frame number. The stream is then not marked as started and no
    // request is sent.
    if (current == 0xFFFFFFFF)
    {
        DbgPrint ("Error: QVDevice::isocAudioRun uCurrentFrame == 0xFFFFFFFF\n");
        return;
    }
    {
        // The first frames are planned under the lock of the re-arms and keep-alive passes, which
        // beside bulk audio already run.
        KIRQL irql;
        KeAcquireSpinLock (mStreamingFiles.spinLock(), &irql);
        // The first transfers are planned four frames ahead, so at frame 1000 they start with
        // 1004.
        mNextInFrame = mNextOutFrame = mNextFeedbackFrame = current + 4;
        // Beside bulk audio the keep-alive requests already run: their next frame stays.
        if (__atomic_load_n (&mStreamingParams.mPendingKeepAlive, __ATOMIC_SEQ_CST) == 0)
            mNextKeepAliveFrame = current + 4;
        KeReleaseSpinLock (mStreamingFiles.spinLock(), irql);
    }
    if (!m_pcInPipeIsoc && !m_pcOutPipe)
    {
        DbgPrint ("Error: QVDevice::isocAudioRun no pipes\n");
        return;
    }
    // Cleared before the first request goes out, so that the end of this stream can be reported
    // once more.
    __atomic_store_n (&mStreamingDoneReported, 0, __ATOMIC_SEQ_CST);
    setStreamingStarted (true, "QVDevice::isocAudioRun");
    mIsocInNumErrors = 0;
    __atomic_store_n (&mFeedbackErrors, 0, __ATOMIC_RELAXED);
    mFeedbackSizeErrors = 0;
    for (int32_t i = 0; i < 9; ++i)
        requestIOFeedback();
    if (m_pcInPipeIsoc)
        for (int32_t i = 0; i < 9; ++i)
        {
            if (identity().isTandemlinkDevice())
                requestIsocInZandorix();
            else
                requestIsocIn();
        }
    // The number of output requests comes from the performance mode, while feedback and input
    // always start with nine.
    if (m_pcOutPipe)
        for (uint32_t i = 0; i < mStreamingParams.mStreamingOMax; ++i)
        {
            if (outputOnly)
                requestIsocOut_Only();
            else
                requestIsocOut();
        }
}

void QVDevice::irqlOnStreamBroken (const char* origin)
{
    DbgPrint ("%s from %s\n", "QVDevice::irqlOnStreamBroken", origin ? origin : "");
    if (KeGetCurrentIrql() < DISPATCH_LEVEL)
        DbgPrint ("%s - IRQ Level %d. expected DISPATCH_LEVEL\n", "QVDevice::irqlOnStreamBroken", int (KeGetCurrentIrql()));
    // The short stop, because this is called at DISPATCH_LEVEL, where waiting is not allowed. The
    // thread bank handles the rest.
    stopStream (false, "QVDevice::irqlOnStreamBroken");
    mThreadBank.queueHandleStreamBroken();
}

void QVDevice::onFramepatternLocked()
{
    DbgPrint ("QVDevice::onFramepatternLocked\n");
    // A locked frame pattern counts as a good start, so the start and stop watchdog only adds up
    // changes made since the last lock.
    __atomic_store_n (&mStreamStartLoopCount, 0u, __ATOMIC_SEQ_CST);
    mStreamBrokenCount = 0;
}

namespace
{
// Takes one request back; true when it was the last request of any kind.
bool lastCompletion (volatile uint32_t* counter, const QVDevice::StreamingParams& p, volatile int32_t* reported)
{
    // A failed exchange loads the current count into now, so the loop tries again with the fresh
    // value.
    uint32_t now = __atomic_load_n (counter, __ATOMIC_SEQ_CST);
    // Never below zero: a completion of a request counted before a resume cleared the counters.
    while (now > 0 && !__atomic_compare_exchange_n (counter, &now, now - 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
    }
    // now holds the count before the decrement: 1 means this call brought it to 0. A count that
    // was already 0 also ends here and reports nothing.
    if (now != 1)
        return false;
    if (__atomic_load_n (&p.mPendingIn, __ATOMIC_SEQ_CST) || __atomic_load_n (&p.mPendingOut, __ATOMIC_SEQ_CST) ||
        __atomic_load_n (&p.mPendingKeepAlive, __ATOMIC_SEQ_CST) || __atomic_load_n (&p.mPendingFeedback, __ATOMIC_SEQ_CST))
        return false;
    // Two completions on two processors can both see all counters at 0: only one reports.
    int32_t expected = 0;
    // The exchange from 0 to 1 succeeds for one caller only. isocAudioRun sets the mark back to 0.
    return __atomic_compare_exchange_n (reported, &expected, 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}
} // namespace

void QVDevice::onCompletedInput()
{
    // lastCompletion stands first so that the request is counted off even without a kernel device.
    // The same holds for the three functions below.
    if (lastCompletion (&mStreamingParams.mPendingIn, mStreamingParams, &mStreamingDoneReported) && mpKernelDevice)
    {
        DbgPrint ("QVDevice::onCompletedInput : calling m_cKernelDevice.onStreamingDone(); \n");
        mpKernelDevice->onStreamingDone();
    }
}

void QVDevice::onCompletedOutput()
{
    if (lastCompletion (&mStreamingParams.mPendingOut, mStreamingParams, &mStreamingDoneReported) && mpKernelDevice)
    {
        DbgPrint ("QVDevice::onCompletedOutput : calling m_cKernelDevice.onStreamingDone(); \n");
        mpKernelDevice->onStreamingDone();
    }
}

void QVDevice::onCompletedKeepAlive()
{
    if (lastCompletion (&mStreamingParams.mPendingKeepAlive, mStreamingParams, &mStreamingDoneReported) && mpKernelDevice)
    {
        DbgPrint ("QVDevice::onCompletedKeepAlive : calling m_cKernelDevice.onStreamingDone(); \n");
        mpKernelDevice->onStreamingDone();
    }
}

void QVDevice::onCompletedFeedback()
{
    if (lastCompletion (&mStreamingParams.mPendingFeedback, mStreamingParams, &mStreamingDoneReported) && mpKernelDevice)
    {
        DbgPrint ("QVDevice::onCompletedFeedback : calling m_cKernelDevice.onStreamingDone(); \n");
        mpKernelDevice->onStreamingDone();
    }
}

bool QVDevice::isDevicePresent()
{
    // Only this status answers without asking the device. After any other recorded failure the
    // descriptor is still queried.
    if (hasHardwareFailure() && hardwareFailureStatus() == STATUS_NO_SUCH_DEVICE)
    {
        DbgPrint ("QVDevice::isDevicePresent mDeviceHardwareFailureStatus==STATUS_NO_SUCH_DEVICE\n");
        return false;
    }
    if (!mpKernelDevice)
        return false;
    // Any other result counts as present, even a failed query, since it does not say that the
    // device is gone.
    if (mpKernelDevice->queryDeviceDescriptor() != STATUS_NO_SUCH_DEVICE)
        return true;
    onHardwareDeviceFailure (STATUS_NO_SUCH_DEVICE);
    DbgPrint ("QVDevice::isDevicePresent USB Device seems to be gone\n");
    return false;
}

void QVDevice::checkDeviceConnected()
{
    if (hasHardwareFailure() || !mpKernelDevice)
        return;
    const NTSTATUS s = mpKernelDevice->queryDeviceDescriptor();
    // Stricter than isDevicePresent: every status but STATUS_SUCCESS is taken as a hardware
    // failure. Once a failure is known, no further query is made.
    if (s != STATUS_SUCCESS)
    {
        DbgPrint ("QVDevice::checkDeviceConnected - readDeviceDescriptor ntStatus:%08X\n", unsigned (s));
        onHardwareDeviceFailure (s);
    }
}

// Both flags are needed, because setChannels can mark a stream as suspended before its started
// flag is cleared.
bool QVDevice::OwnStreamHooks::streamRunning() { return mpDevice->mStreamingStarted && !mpDevice->mStreamingSuspended; }

bool QVDevice::OwnStreamHooks::suspendStreaming (const char*) { return mpDevice->suspendStreaming(); }

void QVDevice::OwnStreamHooks::resumeStreaming (const char*) { mpDevice->resumeStreaming(); }

void QVDevice::OwnStreamHooks::irqlOnStreamBroken (const char* origin) { mpDevice->irqlOnStreamBroken (origin); }
