// Isochronous streaming on the stepped rig: a first-generation Korrim streams its input into the
// capture ring and the client's output to the instrument; the request limits, the late-input stop and
// its restart, the start/stop watchdog, the frame-difference counter and the completion routines.
#include "KeDispatchLock.h"
#include "QVDevice.h"
#include "QVDeviceFile.h"
#include "QvDriverSM.h"
#include "StreamingFiles.h"
#include "UsbDriverRig.h"
#include "DispatchMutexHold.h"

#include "sim_usb/Instrument.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/XSharedMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim = kernel::sim;

namespace
{
constexpr uint32_t kClient = 7011;

bool waitForLine (const std::string& text, int ms = 30000)
{
    return waitUntil ([&text] { return sim::hasDebugLine (text); }, ms);
}

struct IsocStream : ::testing::Test
{
    UsbDriverRig rig;
    int port = 0;
    QVKernelDevice* kd = nullptr;
    QVDevice* device = nullptr;
    std::shared_ptr<TlSim::Usb::Instrument> instrument;
    std::unique_ptr<uint8_t[]> block;
    static constexpr uint64_t kBlockAddress = 0x7A0000000000ull;
    PFILE_OBJECT asio = nullptr;
    PFILE_OBJECT driverFile = nullptr;
    int released = 0;

    void SetUp() override { ASSERT_EQ (rig.load(), STATUS_SUCCESS); }
    void TearDown() override
    {
        {
            sim::ScopedProcess p (kClient);
            if (asio)
                rig.close (asio);
            if (driverFile)
                rig.close (driverFile);
        }
        sim::closeProcessHandles (kClient);
        sim::withdrawUserRanges (kClient);
        EXPECT_EQ (rig.unload(), 0u);
    }
    uint32_t mIn = 2, mOut = 2, mBits = 16;
    void plug (const char* what = "korrim")
    {
        port = rig.attach (what);
        kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
        device = kd->device();
        setFormat (mIn, mOut, mBits);
        instrument = std::dynamic_pointer_cast<TlSim::Usb::Instrument> (rig.bus().model (port));
        ASSERT_NE (instrument, nullptr);
    }
    // The stream format of the instance: 2 in / 2 out at 16 bits unless asked otherwise.
    void setFormat (uint32_t in, uint32_t out, uint32_t bits)
    {
        StreamFormat w = device->streamFormat();
        w.inChannels = in;
        w.outChannels = out;
        w.inRes = w.outRes = bits;
        device->setChannels (w);
        const StreamFormat& f = device->streamFormat();
        ASSERT_EQ (f.inChannels, in);
        ASSERT_EQ (f.outChannels, out);
        ASSERT_EQ (f.outRes, bits);
    }
    NTSTATUS control (PFILE_OBJECT f, ULONG code, void* out, ULONG length)
    {
        sim::ScopedProcess p (kClient);
        ULONG_PTR ignored = 0;
        return rig.deviceControl (f, code, nullptr, 0, out, length, &ignored, 0x7E0000000000ull);
    }
    // Opens a driver file and "\IO_ASIO" (or another streaming path), lends a block and attaches it:
    // the stream starts.
    void startClient (const char* path = "\\IO_ASIO")
    {
        {
            sim::ScopedProcess p (kClient);
            ASSERT_EQ (rig.open (port, "", &driverFile), STATUS_SUCCESS);
            ASSERT_EQ (rig.open (port, path, &asio), STATUS_SUCCESS);
        }
        block.reset (new uint8_t[XSharedMemory::kBytes]());
        sim::lendUserRange (kClient, kBlockAddress, XSharedMemory::kBytes, block.get(), [this] { ++released; });
        ASSERT_EQ (attachBlock (1), STATUS_SUCCESS);
        memory().mNotificationThreshold = 64;
        memory().mAttachRequest = 1;
    }
    NTSTATUS attachBlock (uint8_t flag)
    {
        StreamInfoRecord r {};
        r.mAttach = flag;
        r.mAddress = kBlockAddress;
        return control (asio, QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT, &r, sizeof r);
    }
    XSharedMemory& memory() { return *reinterpret_cast<XSharedMemory*> (block.get()); }
    // Runs the bus with the device's lock held: a restart that the last returning request queues
    // begins once the bus stands still, so that the bus does not run ahead of the restart's requests.
    void stepBeforeTheRestart (uint64_t frames)
    {
        DispatchMutexHold held (kd, "test");
        rig.bus().stepFrames (frames);
    }
    QVDeviceFile* clientFile() const { return static_cast<KeFile*> (asio->FsContext)->mpDeviceFile; }
    KeFile* driverKeFile() const { return static_cast<KeFile*> (driverFile->FsContext); }
    AudioSM& capture() { return kd->driverSM()->captureRing(); }

    // Writes the output pattern (right-justified 24-bit) for frames [from, from + count).
    void writePattern (uint32_t from, uint32_t count, int bits)
    {
        const AudioSM::Geometry& g = clientFile()->ringGeometry();
        std::vector<int32_t> frames (size_t (count) * g.channels);
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t ch = 0; ch < g.channels; ++ch)
                frames[size_t (i) * g.channels + ch] = TlSim::Usb::testSample (int (ch), from + i, bits) << (24 - bits);
        AudioSM::writeFrames (memory().mAudio, g, frames.data(), count, nullptr);
    }
    // Checks every frame of the capture ring written so far against the instrument's pattern.
    void expectCaptureFollowsPattern (uint32_t bits)
    {
        const AudioSM::Geometry& g = kd->driverSM()->captureGeometry();
        const uint32_t written = capture().mWritePosition;
        ASSERT_GT (written, 0u);
        ASSERT_LE (written, g.frames);
        const int32_t* s = reinterpret_cast<const int32_t*> (capture().mSamples);
        uint32_t bad = 0;
        for (uint32_t n = 0; n < written; ++n)
            for (uint32_t ch = 0; ch < g.channels; ++ch)
                bad += s[size_t (n) * g.channels + ch] != TlSim::Usb::testSample (int (ch), n, int (bits)) << (32 - bits) ? 1 : 0;
        EXPECT_EQ (bad, 0u) << "of " << written << " frames";
    }
};

} // namespace

struct Format
{
    uint32_t in, out, bits;
};
struct IsocStreamFormats : IsocStream, ::testing::WithParamInterface<Format>
{
};

TEST_P (IsocStreamFormats, FirstGenerationStreamsInputToTheRingAndClientOutputToTheInstrument)
{
    mIn = GetParam().in;
    mOut = GetParam().out;
    mBits = GetParam().bits;
    plug();
    const StreamFormat f = device->streamFormat();
    ASSERT_EQ (f.rate, 48000u);
    sim::clearDebugLines();
    startClient();
    ASSERT_TRUE (device->mStreamingStarted);
    EXPECT_TRUE (sim::hasDebugLine ("Streaming: isoc in, isoc out"));
    EXPECT_EQ (device->mStreamingParams.mPendingIn, 9u);
    EXPECT_EQ (device->mStreamingParams.mPendingOut, device->mStreamingParams.mStreamingOMax);

    // Before the client writes: silence and an empty private area.
    rig.bus().stepFrames (40);
    std::vector<uint8_t> packet = instrument->lastOutputPacket();
    ASSERT_GE (packet.size(), 104u);
    EXPECT_EQ (packet[0], 48);
    EXPECT_EQ (packet[1], 255);
    for (size_t i = 6; i < packet.size(); ++i)
        ASSERT_EQ (packet[i], 0) << "byte " << i;
    const uint32_t count = uint32_t (packet[2]) << 24 | uint32_t (packet[3]) << 16 | uint32_t (packet[4]) << 8 | packet[5];
    EXPECT_EQ (count % 48, 0u);
    EXPECT_EQ (packet.size(), 104u + 48u * f.outChannels * (f.outRes / 8));
    EXPECT_EQ (memory().mCapturePosition >= 0, true); // attached at the first input pass

    // The client writes well ahead of the output; every frame reaches the instrument in order.
    const uint32_t start = memory().mAudio.mWritePosition;
    writePattern (start, 8000, int (f.outRes));
    instrument->resetOutputCheck();
    rig.bus().stepFrames (120);
    const auto check = instrument->outputCheck();
    EXPECT_GE (check.verified, 48u * 100) << "silent " << check.silent << " bad " << check.mismatches << " start " << start << " total "
                                          << device->mTotalFrames << " state " << device->streamingFiles().mSlots[0].mFileState << " alt "
                                          << int (instrument->selectedAlternate (0)) << "/" << int (instrument->selectedAlternate (1));
    EXPECT_EQ (check.mismatches, 0u);
    expectCaptureFollowsPattern (f.inRes);
    packet = instrument->lastOutputPacket();
    const uint32_t later = uint32_t (packet[2]) << 24 | uint32_t (packet[3]) << 16 | uint32_t (packet[4]) << 8 | packet[5];
    EXPECT_GT (later, count);

    // A pass wakes the client's audio thread once its threshold of frames is there.
    EXPECT_GT (capture().mWritePosition, uint32_t (memory().mCapturePosition) + 64);
}

INSTANTIATE_TEST_SUITE_P (Korrim, IsocStreamFormats, ::testing::Values (Format { 2, 2, 16 }, Format { 8, 8, 16 }, Format { 2, 2, 24 }),
                          [] (const ::testing::TestParamInfo<Format>& i) {
                              return std::to_string (i.param.in) + "x" + std::to_string (i.param.out) + "_" + std::to_string (i.param.bits);
                          });

TEST_F (IsocStream, RequestLimitsOfOutputAndInput)
{
    plug();
    startClient();
    ASSERT_TRUE (device->mStreamingStarted);
    sim::ScopedIrql dpc (DISPATCH_LEVEL);
    // Three output requests pending: a fourth still goes, a fifth is refused.
    ASSERT_EQ (device->mStreamingParams.mStreamingOMax, 3u);
    ASSERT_EQ (device->mStreamingParams.mPendingOut, 3u);
    EXPECT_TRUE (device->requestIsocOut());
    EXPECT_EQ (device->mStreamingParams.mPendingOut, 4u);
    EXPECT_FALSE (device->requestIsocOut());
    EXPECT_EQ (device->mStreamingParams.mPendingOut, 4u);

    // No free input block: the regular request still advances its frame, the link one does not.
    QVIsocRB* spare = device->mIsocInRing.claim (0);
    ASSERT_NE (spare, nullptr); // the tenth block
    const uint32_t next = device->mNextInFrame;
    device->requestIsocInZandorix();
    EXPECT_EQ (device->mNextInFrame, next);
    device->requestIsocIn();
    EXPECT_EQ (device->mNextInFrame, next + device->mStreamingParams.mUSBHeartBeatTimeMS);
    spare->unuse();
}

TEST_F (IsocStream, LateInputStopsAndTheLastCompletionRestartsTheStream)
{
    plug();
    startClient();
    rig.bus().stepFrames (30);
    sim::clearDebugLines();
    {
        sim::ScopedIrql dpc (DISPATCH_LEVEL);
        device->mNextInFrame = rig.bus().frame(); // equal to the current frame: late
        device->initNextTransactionInZandorix();
    }
    EXPECT_TRUE (sim::hasDebugLine ("initNextTransactionIn to late"));
    EXPECT_FALSE (device->mStreamingStarted);
    EXPECT_EQ (kd->streamingDoneCode(), 7u);
    // The requests still out complete as ignored; the last one queues the restart.
    stepBeforeTheRestart (40);
    EXPECT_TRUE (sim::hasDebugLine ("ignore ISOC-RB"));
    EXPECT_EQ (sim::countDebugLines ("calling m_cKernelDevice.onStreamingDone()"), 1u);
    ASSERT_TRUE (waitForLine ("DO_WORK_RESTART_STREAM done"));
    EXPECT_TRUE (device->mStreamingStarted);
    EXPECT_EQ (kd->streamingDoneCode(), 0u);
    EXPECT_TRUE (sim::hasDebugLine ("QVDevice::stcNotify what:1 value:48000"));
    // Streaming again: the client, told to synchronise, is attached anew and the input flows.
    const uint32_t before = capture().mWritePosition;
    rig.bus().stepFrames (30);
    EXPECT_GT (capture().mWritePosition, before);
    EXPECT_GE (memory().mCapturePosition, 0);
}

TEST_F (IsocStream, ALateOutputRequestFailsAtOnceWithoutTakingTheStreamLockTwice)
{
    plug();
    startClient();
    rig.bus().stepFrames (30);
    ASSERT_TRUE (device->mStreamingStarted);
    const uint64_t mark = sim::bugCheckMark();
    const uint64_t lateBefore = rig.bus().stats (port).lateIsoRequests;
    {
        // The bus fails a request for a frame that has passed within the call: its completion, which
        // asks for the next output at once, runs before the request returns.
        sim::ScopedIrql dpc (DISPATCH_LEVEL);
        device->mNextOutFrame = rig.bus().frame();
        device->requestIsocOut();
    }
    EXPECT_GT (rig.bus().stats (port).lateIsoRequests, lateBefore);
    const auto checks = sim::bugChecksSince (mark);
    EXPECT_TRUE (checks.empty()) << sim::describeBugChecks (checks);
    // The output goes on.
    const uint64_t outBefore = rig.bus().stats (port).isoPacketsOut;
    rig.bus().stepFrames (30);
    EXPECT_GT (rig.bus().stats (port).isoPacketsOut, outBefore);
    EXPECT_TRUE (sim::bugChecksSince (mark).empty()) << sim::describeBugChecks (sim::bugChecksSince (mark));
}

namespace
{
// Stands in the bus driver's place for internal requests while it lives and notes the start frame of
// each request of the watched ring as it goes down. While the second of them goes down, the bus runs
// on a thread of its own, as the bus thread does beside the stream's start, until a completion has
// asked for more (at most 20 frames); only then does the call return.
struct BusRunsWhileTheStartSends
{
    static inline PDRIVER_DISPATCH sBus = nullptr;
    static inline QVIsocRBRing* sRing = nullptr;
    static inline usb::UsbBus* sUsb = nullptr;
    static inline std::mutex sMutex;
    static inline std::vector<uint32_t> sFrames;

    PDRIVER_OBJECT driver;
    BusRunsWhileTheStartSends (PDEVICE_OBJECT lower, QVIsocRBRing& ring, usb::UsbBus& bus) : driver (lower->DriverObject)
    {
        sRing = &ring;
        sUsb = &bus;
        sFrames.clear();
        sBus = driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL];
        driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = &dispatch;
    }
    ~BusRunsWhileTheStartSends()
    {
        driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = sBus;
        sRing = nullptr;
    }
    BusRunsWhileTheStartSends (const BusRunsWhileTheStartSends&) = delete;
    BusRunsWhileTheStartSends& operator= (const BusRunsWhileTheStartSends&) = delete;

    static std::vector<uint32_t> frames()
    {
        std::lock_guard<std::mutex> lock (sMutex);
        return sFrames;
    }

    static NTSTATUS dispatch (PDEVICE_OBJECT device, PIRP irp)
    {
        size_t sent = 0;
        if (QVIsocRBRing* ring = sRing)
            for (int32_t i = 0; i < ring->count(); ++i)
                if (ring->block (i).irp() == irp)
                {
                    std::lock_guard<std::mutex> lock (sMutex);
                    sFrames.push_back (ring->block (i).urb()->UrbIsochronousTransfer.StartFrame);
                    sent = sFrames.size();
                }
        const NTSTATUS status = sBus (device, irp);
        if (sent == 2)
        {
            std::thread bus (
                []
                {
                    for (int i = 0; i < 20 && frames().size() <= 2; ++i)
                        sUsb->stepFrames (1);
                });
            bus.join();
        }
        return status;
    }
};
} // namespace

// The stream's start and the completions' re-arm plan the output frames in turn: a completion that
// comes back while the start sends its requests asks for the frames after the last one planned, so
// that no frame is asked for twice and none is left out.
TEST_F (IsocStream, AnOutputCompletionDuringTheStartAsksForTheFramesAfterTheLastPlanned)
{
    plug();
    {
        BusRunsWhileTheStartSends bus (kd->lowerDriver(), device->mIsocOutRing, rig.bus());
        startClient();
    }
    ASSERT_TRUE (device->mStreamingStarted);
    std::vector<uint32_t> frames = BusRunsWhileTheStartSends::frames();
    ASSERT_GT (frames.size(), 3u) << "no completion asked for output while the start sent its requests";
    std::sort (frames.begin(), frames.end());
    std::string planned;
    for (uint32_t f : frames)
        planned += " " + std::to_string (f);
    const uint32_t step = device->mStreamingParams.mUSBHeartBeatTimeMS;
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ (frames[i] - frames[i - 1], step) << "output requests for frames" << planned;
    // The output goes on from there, a packet in every frame.
    const uint64_t late = rig.bus().stats (port).lateIsoRequests;
    const uint64_t before = instrument->outputPackets();
    rig.bus().stepFrames (30);
    EXPECT_EQ (rig.bus().stats (port).lateIsoRequests, late);
    EXPECT_EQ (instrument->outputPackets() - before, 30u);
}

namespace
{
// Stands in the bus driver's place for internal requests while it lives: passes each one down and,
// when the bus failed a request of the watched ring at once (its completion has run inside the call),
// claims that block again, as the next request on another processor would the moment the completion
// released it. A requester that releases the block a second time takes it from under that claim;
// one that marks it submitted after the call marks that claim's block.
struct ReclaimBehindTheBus
{
    static inline PDRIVER_DISPATCH sBus = nullptr;
    static inline QVIsocRBRing* sRing = nullptr;
    static inline QVIsocRB* sReclaimed = nullptr;
    static inline int sFailedAtOnce = 0;

    PDRIVER_OBJECT driver;
    ReclaimBehindTheBus (PDEVICE_OBJECT lower, QVIsocRBRing& ring) : driver (lower->DriverObject)
    {
        sRing = &ring;
        sReclaimed = nullptr;
        sFailedAtOnce = 0;
        sBus = driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL];
        driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = &dispatch;
    }
    ~ReclaimBehindTheBus()
    {
        driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = sBus;
        sRing = nullptr;
    }
    ReclaimBehindTheBus (const ReclaimBehindTheBus&) = delete;
    ReclaimBehindTheBus& operator= (const ReclaimBehindTheBus&) = delete;

    static NTSTATUS dispatch (PDEVICE_OBJECT device, PIRP irp)
    {
        const NTSTATUS status = sBus (device, irp);
        QVIsocRBRing* ring = sRing;
        if (status != STATUS_PENDING && ring)
            for (int32_t i = 0; i < ring->count(); ++i)
                if (ring->block (i).irp() == irp)
                {
                    ++sFailedAtOnce;
                    if (ring->block (i).claim (0))
                        sReclaimed = &ring->block (i);
                }
        return status;
    }
};

enum class Submission
{
    linkInput,
    regularInput,
    feedback,
    keepAlive,
    output,
    outputOnly
};

struct IsocImmediateFailure : IsocStream, ::testing::WithParamInterface<Submission>
{
};
} // namespace

// A request the bus fails within the call (its frame has passed) has run its completion, which
// released the block, before the submission returns: the requester must not release it again, nor
// mark it submitted, as another claim may hold it by then.
TEST_P (IsocImmediateFailure, TheBlockIsReleasedOnceAndThePendingCountComesBack)
{
    const Submission kind = GetParam();
    const bool input = kind == Submission::linkInput || kind == Submission::regularInput;
    const bool output = kind == Submission::output || kind == Submission::outputOnly;
    // The class-compliant interface reads regular input; without input channels it streams its output
    // pipe alone, with output-only requests.
    if (kind == Submission::outputOnly)
        mIn = 0;
    plug (kind == Submission::regularInput || kind == Submission::outputOnly ? "uac1" : "korrim");
    if (kind == Submission::outputOnly)
    {
        ASSERT_EQ (device->m_pcInPipeIsoc, nullptr);
    }
    sim::clearDebugLines();
    startClient();
    if (output)
    {
        ASSERT_TRUE (sim::hasDebugLine (kind == Submission::output ? "Streaming: isoc in, isoc out" : "Streaming: isoc out"));
    }
    rig.bus().stepFrames (30);
    ASSERT_TRUE (device->mStreamingStarted);
    // Keep-alive and feedback completions schedule the service thread: it stays counted, not run.
    if (!input && !output)
        device->threadBank().disableThreadFunction();
    QVIsocRBRing& ring = input                          ? device->mIsocInRing
                         : output                       ? device->mIsocOutRing
                         : kind == Submission::feedback ? device->mFeedbackRing
                                                        : device->mKeepAliveRing;
    volatile uint32_t& pending = input                          ? device->mStreamingParams.mPendingIn
                                 : output                       ? device->mStreamingParams.mPendingOut
                                 : kind == Submission::feedback ? device->mStreamingParams.mPendingFeedback
                                                                : device->mStreamingParams.mPendingKeepAlive;
    // With the output's limit of requests out, the failed one's completion asks for no further one.
    if (output)
    {
        ASSERT_EQ (pending, device->mStreamingParams.mStreamingOMax);
    }
    const uint64_t mark = sim::bugCheckMark();
    const uint64_t lateBefore = rig.bus().stats (port).lateIsoRequests;
    const int32_t scheduledBefore = device->threadBank().keepAliveTransactions();
    const uint32_t pendingBefore = pending;
    sim::clearDebugLines();
    {
        ReclaimBehindTheBus behind (kd->lowerDriver(), ring);
        sim::ScopedIrql dpc (DISPATCH_LEVEL);
        const uint32_t now = rig.bus().frame(); // a start frame equal to the current one is late
        switch (kind)
        {
            case Submission::linkInput:
                device->mNextInFrame = now;
                device->requestIsocInZandorix();
                break;
            case Submission::regularInput:
                device->mNextInFrame = now;
                device->requestIsocIn();
                break;
            case Submission::feedback:
                // The first generation has no feedback pipe: its input pipe stands in for one request.
                device->mFeedbackPipe = device->m_pcInPipeIsoc;
                ring.bindPipe (device->mFeedbackPipe);
                device->mNextFeedbackFrame = now;
                device->requestIOFeedback();
                device->mFeedbackPipe = nullptr;
                break;
            case Submission::keepAlive:
                device->m_pcOutPipeKeepAlive = device->m_pcOutPipe;
                ring.bindPipe (device->m_pcOutPipeKeepAlive);
                device->mNextKeepAliveFrame = now;
                device->requestIOKeepAlive();
                device->m_pcOutPipeKeepAlive = nullptr;
                break;
            case Submission::output:
                device->mNextOutFrame = now;
                EXPECT_TRUE (device->requestIsocOut());
                break;
            case Submission::outputOnly:
                device->mNextOutFrame = now;
                EXPECT_TRUE (device->requestIsocOut_Only());
                break;
        }
    }
    EXPECT_EQ (rig.bus().stats (port).lateIsoRequests, lateBefore + 1);
    EXPECT_EQ (ReclaimBehindTheBus::sFailedAtOnce, 1);
    QVIsocRB* reclaimed = ReclaimBehindTheBus::sReclaimed;
    ASSERT_NE (reclaimed, nullptr) << "the completion did not release the block";
    EXPECT_EQ (reclaimed->useCount(), 1) << "the requester released the block a second time";
    EXPECT_FALSE (reclaimed->submitted()) << "the requester marked another claim's block submitted";
    EXPECT_NE (ring.oldestSubmitted(), reclaimed);
    reclaimed->unuse();
    EXPECT_EQ (pending, pendingBefore);
    const auto checks = sim::bugChecksSince (mark);
    EXPECT_TRUE (checks.empty()) << sim::describeBugChecks (checks);

    switch (kind)
    {
        case Submission::linkInput:
        case Submission::regularInput:
        {
            // The failed input stops the stream; the last request to return restarts it.
            EXPECT_TRUE (sim::hasDebugLine (kind == Submission::linkInput ? "isocReadCompleteZandorix STOPPING due to URBStatus"
                                                                          : "isocReadCompleteRegular STOPPING due to URBStatus"));
            EXPECT_EQ (kd->streamingDoneCode(), 7u);
            stepBeforeTheRestart (40);
            ASSERT_TRUE (waitForLine ("DO_WORK_RESTART_STREAM done"));
            ASSERT_TRUE (device->mStreamingStarted);
            const uint32_t before = capture().mWritePosition;
            rig.bus().stepFrames (30);
            EXPECT_GT (capture().mWritePosition, before);
            break;
        }
        case Submission::feedback:
            // A failed feedback request is a hardware failure that stops the stream.
            EXPECT_TRUE (device->hasHardwareFailure());
            EXPECT_FALSE (device->mStreamingStarted);
            EXPECT_TRUE (waitForLine ("WORK_STOP_STREAM_AFTER_HW_ERROR"));
            break;
        case Submission::keepAlive:
        case Submission::output:
        case Submission::outputOnly:
        {
            // Any failure but a cancel schedules the keep-alive's service; the stream goes on.
            if (kind == Submission::keepAlive)
            {
                EXPECT_EQ (device->threadBank().keepAliveTransactions(), scheduledBefore + 1);
            }
            ASSERT_TRUE (device->mStreamingStarted);
            const uint64_t outBefore = rig.bus().stats (port).isoPacketsOut;
            rig.bus().stepFrames (30);
            EXPECT_GT (rig.bus().stats (port).isoPacketsOut, outBefore);
            EXPECT_TRUE (device->mStreamingStarted);
            break;
        }
    }
    EXPECT_TRUE (sim::bugChecksSince (mark).empty()) << sim::describeBugChecks (sim::bugChecksSince (mark));
}

std::string submissionName (const ::testing::TestParamInfo<Submission>& i)
{
    const char* names[] = { "LinkInput", "RegularInput", "Feedback", "KeepAlive", "Output", "OutputOnly" };
    return names[int (i.param)];
}

INSTANTIATE_TEST_SUITE_P (Submissions, IsocImmediateFailure,
                          ::testing::Values (Submission::linkInput, Submission::regularInput, Submission::feedback, Submission::keepAlive,
                                             Submission::output, Submission::outputOnly),
                          submissionName);

TEST_F (IsocStream, StartStopChangesQueueRecoveryOnlyPastTheLimit)
{
    plug();
    struct Case
    {
        int changes;
        size_t recoveries;
    };
    for (const Case c : { Case { 200, 0 }, Case { 201, 1 } })
    {
        sim::clearDebugLines();
        device->mStreamStartLoopCount = 0;
        for (int i = 1; i <= c.changes; ++i)
            device->setStreamingStarted (i % 2 == 0, "test");
        if (c.recoveries)
        {
            ASSERT_TRUE (waitForLine ("WORK_INIT_RECOVERY done")) << c.changes;
            EXPECT_LT (device->mStreamStartLoopCount, 10u); // counted again from 0 by the recovery's own start
        }
        // A recovery the changes queued has run once the work thread has run every code queued.
        ASSERT_TRUE (waitUntil ([this] { return kd->workThread().idle(); })) << c.changes;
        EXPECT_EQ (sim::countDebugLines ("...init recovery"), c.recoveries) << c.changes;
    }
}

TEST_F (IsocStream, UnsupportedReleaseNeverStreams)
{
    plug ("korrim,bcd=2");
    sim::clearDebugLines();
    startClient();
    EXPECT_TRUE (sim::hasDebugLine ("---unsupported bcd device: 0002, expected:0003"));
    EXPECT_FALSE (device->mStreamingStarted);
    EXPECT_EQ (device->mStreamingParams.mPendingIn, 0u);
    rig.bus().stepFrames (10);
    EXPECT_EQ (instrument->inputPackets(), 0u);
}

TEST_F (IsocStream, WorkCodesStopOrAskTheDeviceToReplug)
{
    plug();
    startClient();
    struct Case
    {
        uint8_t code;
        const char* line;
        bool streams;
    };
    const Case cases[] = {
        { 5, "WORK_STOP_STREAM_AFTER_HW_ERROR", false },
        { 3, "DO_WORK_RESTART_STREAM done", true },
        { 4, "RESET REQUEST TO DEVICE", false },
    };
    for (const Case& c : cases)
    {
        sim::clearDebugLines();
        ASSERT_TRUE (kd->workThread().queueCmd (c.code, "test"));
        ASSERT_TRUE (waitForLine (c.line)) << int (c.code);
        ASSERT_TRUE (waitUntil ([this] { return kd->workThread().idle(); })) << int (c.code);
        EXPECT_EQ (device->mStreamingStarted, c.streams) << int (c.code);
    }
}

TEST_F (IsocStream, ReplugWorkSendsTheRequestCodeOfTheDevice)
{
    struct Case
    {
        const char* instrument;
        uint8_t request;
    };
    const Case cases[] = { { "uac1", 'r' }, { "uac1,id=3C71:0C02", 'R' }, { "uac1,id=2B72:0299", 'r' } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.instrument);
        plug (c.instrument);
        sim::clearDebugLines();
        ASSERT_TRUE (kd->workThread().queueCmd (4, "test"));
        ASSERT_TRUE (waitForLine ("RESET REQUEST TO DEVICE"));
        EXPECT_TRUE (waitUntil ([this] { return !instrument->replugRequests().empty(); }));
        EXPECT_EQ (instrument->replugRequests(), (std::vector<uint8_t> { c.request }));
        ASSERT_TRUE (rig.detach (port));
    }
}

TEST (FrameDiffCounter, RestartsAfterOneSecondAtALimitOrHalfASecondBeyond)
{
    struct Case
    {
        const char* what;
        int64_t settle; // the value held after each pass
        int passes;     // passes until a restart (0: never within 10000)
    };
    const Case cases[] = {
        { "expected", -30, 0 },
        { "between the limits", -40, 0 },
        { "at the low limit", -50, 4800 },
        { "below the low limit", -60, 2400 },
        { "at the high limit", -20, 4800 },
        { "above the high limit", -10, 2400 },
    };
    for (const Case& c : cases)
    {
        FrameDiffCounter counter;
        const uint32_t outMax = 3;
        counter.bind (&outMax, 48000);
        int restartAt = 0;
        for (int pass = 1; pass <= 10000 && !restartAt; ++pass)
        {
            // Input brings the value to settle + 10 before each output of 10 frames.
            counter.mValue = c.settle + 10;
            if (counter.on_Output (10))
                restartAt = pass;
            if (pass == 1)
            {
                EXPECT_EQ (counter.mExpected, -30) << c.what;
                EXPECT_EQ (counter.mLowLimit, -50) << c.what;
                EXPECT_EQ (counter.mHighLimit, -20) << c.what;
            }
        }
        EXPECT_EQ (restartAt, c.passes) << c.what;
    }
}

TEST_F (IsocStream, CompletionsOfStoppedStreamsFeedbackAndKeepAlive)
{
    plug();
    startClient();
    rig.bus().stepFrames (10);
    sim::clearDebugLines();
    // An input request cancelled while the stream runs stops it and registers the restart.
    QVIsocRB* inFlight = nullptr;
    for (int32_t i = 0; i < device->mIsocInRing.count() && !inFlight; ++i)
        if (device->mIsocInRing.block (i).isInFlight() && device->mIsocInRing.block (i).submitted())
            inFlight = &device->mIsocInRing.block (i);
    ASSERT_NE (inFlight, nullptr);
    IoCancelIrp (inFlight->irp());
    EXPECT_TRUE (sim::hasDebugLine ("isocReadCompleteZandorix STOPPING due to URBStatus"));
    EXPECT_EQ (kd->streamingDoneCode(), 7u);
    // One cancelled after the stop only logs.
    QVIsocRB* second = nullptr;
    for (int32_t i = 0; i < device->mIsocInRing.count() && !second; ++i)
        if (device->mIsocInRing.block (i).isInFlight() && device->mIsocInRing.block (i).submitted())
            second = &device->mIsocInRing.block (i);
    ASSERT_NE (second, nullptr);
    sim::clearDebugLines();
    IoCancelIrp (second->irp());
    EXPECT_TRUE (sim::hasDebugLine ("isocReadCompleteZandorix ignore ISOC-RB started:0"));
    EXPECT_FALSE (sim::hasDebugLine ("STOPPING"));
    // The rest come back and the stream restarts before the device goes.
    stepBeforeTheRestart (40);
    EXPECT_TRUE (waitForLine ("DO_WORK_RESTART_STREAM done"));
}

TEST_F (IsocStream, FeedbackOfFourBytesCountsAnErrorAndIsUsedAndACancelledKeepAliveSchedulesNothing)
{
    plug();
    startClient();
    ASSERT_TRUE (device->mStreamingStarted);
    // The service thread leaves the counted passes alone from here on, and the repair below waits for
    // the device's lock: neither reads the feedback pipe the test puts in place while it is there.
    device->threadBank().disableThreadFunction();
    {
        DispatchMutexHold held (kd, "test");
        sim::ScopedIrql dpc (DISPATCH_LEVEL);
        device->mFeedbackPipe = device->m_pcInPipeIsoc; // a full-speed feedback pipe: one value per packet
        QVIsocRB& b = device->mFeedbackRing.block (0);
        ASSERT_TRUE (b.claim (0));
        b.setDevice (kd);
        URB_ISOCH_TRANSFER& t = b.urb()->UrbIsochronousTransfer;
        t.NumberOfPackets = 1;
        t.IsoPacket[0] = USBD_ISO_PACKET_DESCRIPTOR { 0, 4, 0 };
        b.dataBuffer()[0] = 47;
        const uint32_t at = device->mFramePattern.mInputPosition;
        const int32_t errors = __atomic_load_n (&device->mFeedbackErrors, __ATOMIC_SEQ_CST);
        __atomic_add_fetch (&device->mStreamingParams.mPendingFeedback, 1u, __ATOMIC_SEQ_CST);
        b.irp()->IoStatus.Status = STATUS_SUCCESS;
        EXPECT_EQ (QVKernelDevice::isocReadFeedbackComplete (nullptr, b.irp(), &b), STATUS_MORE_PROCESSING_REQUIRED);
        EXPECT_EQ (__atomic_load_n (&device->mFeedbackErrors, __ATOMIC_SEQ_CST), errors + 1);
        EXPECT_EQ (device->mFramePattern.mWorking[at], 47u);
        EXPECT_EQ (b.useCount(), 0);

        struct Case
        {
            NTSTATUS status;
            int scheduled;
        };
        for (const Case c : { Case { STATUS_CANCELLED, 0 }, Case { STATUS_SUCCESS, 1 } })
        {
            QVIsocRB& k = device->mKeepAliveRing.block (0);
            ASSERT_TRUE (k.claim (0));
            k.setDevice (kd);
            const int32_t before = device->threadBank().keepAliveTransactions();
            __atomic_add_fetch (&device->mStreamingParams.mPendingKeepAlive, 1u, __ATOMIC_SEQ_CST);
            k.irp()->IoStatus.Status = c.status;
            QVKernelDevice::isocWriteCompleteKeepAlive (nullptr, k.irp(), &k);
            EXPECT_EQ (device->threadBank().keepAliveTransactions() - before, c.scheduled) << std::hex << c.status;
            EXPECT_EQ (k.useCount(), 0);
        }

        // Past 40 feedback errors the stream is broken.
        struct Limit
        {
            int32_t errors;
            bool broken;
        };
        for (const Limit l : { Limit { 40, false }, Limit { 41, true } })
        {
            sim::clearDebugLines();
            __atomic_store_n (&device->mFeedbackErrors, l.errors, __ATOMIC_SEQ_CST);
            const uint32_t value = 48;
            device->onFeedbackRead (&b, &value, 1);
            EXPECT_EQ (sim::hasDebugLine ("isocReadCompleteFeedback-ISOC_FEEDBACK_MAX_ERR"), l.broken) << l.errors;
        }
        device->mFeedbackPipe = nullptr;
    }
    // The repair runs on the service thread; the device goes only after it.
    EXPECT_TRUE (waitForLine ("EXIT m_cKernelDevice.dispatchHandleStreamBroken()"));
}

TEST (UpdatePeaks, MagnitudesSaturateAtTheMostNegativeSample)
{
    const int32_t samples[] = { INT32_MIN, 5, -7, 3 };
    int32_t peaks[2] = { 0, 0 };
    QVDevice::updatePeaks (samples, 2, 2, peaks);
    EXPECT_EQ (peaks[0], INT32_MAX);
    EXPECT_EQ (peaks[1], 5);
}

TEST_F (IsocStream, LinkInputPastFortyErrorsIsRepairedAndClientsAreTold)
{
    plug();
    startClient();
    rig.bus().stepFrames (20);
    struct Case
    {
        int32_t before;
        bool broken;
    };
    for (const Case c : { Case { 39, false }, Case { 40, true } })
    {
        sim::clearDebugLines();
        driverKeFile()->mNotificationCode = 0;
        // One packet without its frames: one more error.
        uint8_t data[QVIsocRB::kPacketSlot] = {};
        IsocPacketView view { 0, 0, 0 };
        IsocInputBlock list { data, 1, &view };
        {
            sim::ScopedIrql dpc (DISPATCH_LEVEL);
            device->mIsocInNumErrors = c.before;
            device->rtsIsocInputZandorix (capture(), list);
        }
        EXPECT_EQ (device->mIsocInNumErrors, c.before + 1);
        EXPECT_EQ (device->mStreamingStarted, !c.broken) << c.before + 1;
        if (!c.broken)
            continue;
        EXPECT_TRUE (sim::hasDebugLine ("rtsIsocInputZandorix ISOC mIsocInNumErrors:41 > MAX:40"));
        // The repair reconfigures the device, takes the clients off the stream and tells them.
        ASSERT_TRUE (waitForLine ("EXIT m_cKernelDevice.dispatchHandleStreamBroken()"));
        ASSERT_TRUE (waitUntil ([this] { return !device->threadBank().streamBrokenQueued(); })); // the clients told
        EXPECT_TRUE (sim::hasDebugLine ("configureDevice returned 00000000"));
        EXPECT_TRUE (sim::hasDebugLine ("QVDevice::stcNotify what:2"));
        EXPECT_NE (driverKeFile()->mNotificationCode & 2, 0u);
        EXPECT_EQ (device->streamingFiles().fileCount(), 0);
        EXPECT_NE (clientFile()->lockedMemory(), nullptr); // kept until its own detach
    }
    // The client re-attaches and streams from a clean start.
    rig.bus().stepFrames (10); // the stopped requests come back
    ASSERT_EQ (attachBlock (0), STATUS_SUCCESS);
    EXPECT_EQ (clientFile()->lockedMemory(), nullptr);
    sim::withdrawUserRange (kClient, kBlockAddress);
    std::memset (block.get(), 0, XSharedMemory::kBytes);
    sim::lendUserRange (kClient, kBlockAddress, XSharedMemory::kBytes, block.get(), [this] { ++released; });
    ASSERT_EQ (attachBlock (1), STATUS_SUCCESS);
    memory().mNotificationThreshold = 64;
    memory().mAttachRequest = 1;
    ASSERT_TRUE (device->mStreamingStarted);
    rig.bus().stepFrames (30);
    EXPECT_EQ (device->streamingFiles().mSlots[0].mFileState, StreamingFiles::kFileState_Attached);
    EXPECT_GE (memory().mCapturePosition, 0);
}

TEST_F (IsocStream, WithoutAClientALinkPacketCarriesSilenceAndAnEmptyPrivateArea)
{
    plug();
    StreamingFiles none;
    none.init();
    std::vector<uint8_t> packet (104 + 48 * 4, 0xAA);
    packet[0] = 48;
    device->fillZandorixIsocOutPacket (none, packet.data());
    EXPECT_EQ (packet[0], 48);
    EXPECT_EQ (packet[1], 255);
    for (size_t i = 6; i < packet.size(); ++i)
        ASSERT_EQ (packet[i], 0) << "byte " << i;
}

// The single-instance client's side data goes out in the private area of the packets that carry its
// frames, once; an "\IO_ASIO" client's side data does not.
TEST_F (IsocStream, TheSingleInstanceClientsSideDataReachesTheInstrumentOnce)
{
    for (const char* path : { "\\IO_SINGLE_INSTANCE", "\\IO_ASIO" })
    {
        SCOPED_TRACE (path);
        const bool designated = std::string (path) == "\\IO_SINGLE_INSTANCE";
        plug();
        startClient (path);
        ASSERT_TRUE (device->mStreamingStarted);
        rig.bus().stepFrames (40);
        const uint64_t before = instrument->signal().markers;
        // A marker beside one frame well ahead of the output, silence beside the others.
        const AudioSM::Geometry& g = clientFile()->ringGeometry();
        ASSERT_EQ (g.extraBytes, 2u);
        const uint32_t start = memory().mAudio.mWritePosition;
        // The output reads the ring at its own frame count; the marker lies 10 ms beyond it.
        const uint32_t marker = uint32_t (device->mTotalFrames) - start + 480;
        const uint32_t count = marker + 480;
        std::vector<int32_t> frames (size_t (count) * g.channels, 0);
        std::vector<uint8_t> side (size_t (count) * 2, 0);
        side[2 * marker] = 0xEC;
        side[2 * marker + 1] = 0x40;
        AudioSM::writeFrames (memory().mAudio, g, frames.data(), count, side.data());
        rig.bus().stepFrames (80);
        EXPECT_EQ (instrument->signal().markers - before, designated ? 1u : 0u);
        EXPECT_EQ (instrument->audioCheck().headerErrors, 0u);
        {
            sim::ScopedProcess p (kClient);
            rig.close (asio);
            rig.close (driverFile);
            asio = driverFile = nullptr;
        }
        sim::withdrawUserRange (kClient, kBlockAddress);
        ASSERT_TRUE (rig.detach (port));
    }
}

TEST_F (IsocStream, SurpriseRemovalMidStreamCompletesEveryRequest)
{
    plug();
    const size_t irpsBefore = sim::liveIrpCount();
    startClient();
    rig.bus().stepFrames (20);
    ASSERT_TRUE (device->mStreamingStarted);
    ASSERT_TRUE (rig.detach (port));
    // Nothing waits at the bus any more; the client's next call fails.
    EXPECT_EQ (rig.bus().ports().size(), 0u);
    uint32_t ignored = 0;
    EXPECT_LT (control (asio, QVIOCTL_READ_LEVELINFO, &ignored, 0), 0);
    {
        sim::ScopedProcess p (kClient);
        rig.close (asio);
        rig.close (driverFile);
        asio = driverFile = nullptr;
    }
    EXPECT_LE (sim::liveIrpCount(), irpsBefore);
    sim::withdrawUserRange (kClient, kBlockAddress);
    // A new instrument streams.
    port = rig.attach ("korrim");
    QVKernelDevice* again = rig.waitForNewKernelDevice (port, nullptr);
    ASSERT_NE (again, nullptr);
    kd = again;
    device = kd->device();
    setFormat (2, 2, 16);
    startClient();
    rig.bus().stepFrames (20);
    EXPECT_TRUE (device->mStreamingStarted);
    EXPECT_GT (capture().mWritePosition, 0u);
}

TEST_F (IsocStream, LevelMetersFollowTheAttachmentsAndReadsClearThem)
{
    plug();
    startClient();
    uint8_t levels[64] = {};
    ULONG_PTR information = 0;
    sim::ScopedProcess p (kClient);
    // Without an attachment nothing is metered.
    rig.bus().stepFrames (20);
    ASSERT_EQ (rig.deviceControl (asio, QVIOCTL_READ_LEVELINFO, nullptr, 0, levels, 64, &information), STATUS_SUCCESS);
    EXPECT_EQ (information, 64u);
    EXPECT_EQ (levels[1], 0);
    ASSERT_EQ (rig.deviceControl (asio, QVIOCTL_LEVELINFOEX_ATTACH, nullptr, 0, nullptr, 0, &information), STATUS_SUCCESS);
    rig.bus().stepFrames (20);
    ASSERT_EQ (rig.deviceControl (asio, QVIOCTL_READ_LEVELINFO, nullptr, 0, levels, 64, &information), STATUS_SUCCESS);
    EXPECT_GE (levels[1], 0x08); // channel 1 of the pattern: 1 in the top bits of 16
    EXPECT_LT (levels[1], 0x10);
    ASSERT_EQ (rig.deviceControl (asio, QVIOCTL_READ_LEVELINFO, nullptr, 0, levels, 64, &information), STATUS_SUCCESS);
    EXPECT_EQ (levels[1], 0); // the read cleared them
    // The full record: 32-bit peaks, inputs first.
    std::vector<uint8_t> ex (320);
    rig.bus().stepFrames (5);
    ASSERT_EQ (rig.deviceControl (asio, QVIOCTL_READ_LEVELINFO_EXTENDED1, nullptr, 0, ex.data(), 320, &information), STATUS_SUCCESS);
    EXPECT_EQ (information, 320u);
    int32_t peak1 = 0;
    std::memcpy (&peak1, ex.data() + 4, 4);
    EXPECT_GE (peak1, 0x08000000);
    // A second detach of one attachment gives back nothing more; closing gives back the rest.
    ASSERT_EQ (rig.deviceControl (asio, QVIOCTL_LEVELINFOEX_DETACH, nullptr, 0, nullptr, 0, &information), STATUS_SUCCESS);
    ASSERT_EQ (rig.deviceControl (asio, QVIOCTL_LEVELINFOEX_DETACH, nullptr, 0, nullptr, 0, &information), STATUS_SUCCESS);
    EXPECT_EQ (device->mLevelMeteringOn, 0);
    ASSERT_EQ (rig.deviceControl (driverFile, QVIOCTL_LEVELINFOEX_ATTACH, nullptr, 0, nullptr, 0, &information), STATUS_SUCCESS);
    EXPECT_EQ (device->mLevelMeteringOn, 1);
    rig.close (driverFile);
    driverFile = nullptr;
    EXPECT_EQ (device->mLevelMeteringOn, 0);
}

struct IsocStreamUac1 : IsocStream, ::testing::WithParamInterface<uint32_t>
{
};

// A class-compliant interface: regular input requests, packet sizes from the rate's pattern, the
// output sized by the frames the input brought.
TEST_P (IsocStreamUac1, TenSimulatedSecondsInAndOut)
{
    const uint32_t rate = GetParam();
    plug ("uac1");
    StreamFormat w = device->streamFormat();
    w.rate = rate;
    device->setChannels (w);
    ASSERT_EQ (device->streamFormat().rate, rate);
    const StreamFormat f = device->streamFormat();
    startClient();
    ASSERT_TRUE (device->mStreamingStarted);
    EXPECT_TRUE (sim::hasDebugLine ("Streaming: isoc in, isoc out"));
    EXPECT_EQ (instrument->endpointRate (TlSim::Usb::kAudioInEndpoint), rate);

    // Ten simulated seconds once attached; the client keeps its output ahead of the device's reads.
    rig.bus().stepFrames (10);
    ASSERT_GE (memory().mCapturePosition, 0);
    uint32_t written = memory().mAudio.mWritePosition;
    uint64_t capturedBad = 0, checked = 0;
    int64_t expected = -1;
    const AudioSM::Geometry& g = kd->driverSM()->captureGeometry();
    uint32_t read = 0;
    instrument->resetOutputCheck();
    for (int step = 0; step < 1000; ++step)
    {
        if (written < uint32_t (device->mTotalFrames) + 2048)
        {
            writePattern (written, 4096, int (f.outRes));
            written += 4096;
        }
        rig.bus().stepFrames (10);
        const uint32_t now = capture().mWritePosition;
        const int32_t* s = reinterpret_cast<const int32_t*> (capture().mSamples);
        const uint32_t mask = (1u << (f.inRes - 5)) - 1;
        for (; read < now; ++read)
        {
            const int32_t* frame = s + size_t (read % g.frames) * g.channels;
            const uint32_t counter = uint32_t (frame[0] >> (32 - f.inRes)) & mask;
            if (expected >= 0 && counter != uint32_t (expected))
                ++capturedBad;
            expected = (counter + 1) & mask;
            for (uint32_t ch = 0; ch < g.channels; ++ch)
                capturedBad += frame[ch] != TlSim::Usb::testSample (int (ch), counter, int (f.inRes)) << (32 - f.inRes) ? 1 : 0;
            ++checked;
        }
    }
    EXPECT_GE (checked, uint64_t (rate) * 10 - rate / 100);
    EXPECT_EQ (capturedBad, 0u);
    const TlSim::Usb::AudioCheck c = instrument->audioCheck();
    EXPECT_GE (c.verified, uint64_t (rate) * 9)
        << "packets " << c.packets << " frames " << c.frames << " silent " << c.silent << " bad " << c.badSamples << " out "
        << device->mTotalFrames << " late " << rig.bus().stats (port).lateIsoRequests;
    EXPECT_EQ (c.badSamples, 0u);
    EXPECT_EQ (c.breaks, 0u);
    // The output packets carry the frames the input pattern gives: at 44.1 kHz ten packets hold 441.
    if (rate == 44100)
    {
        uint32_t sum = 0;
        for (uint32_t i = 0; i < 10; ++i)
        {
            const uint32_t n = device->mFramePattern.nextOutputFrames();
            EXPECT_TRUE (n == 44 || n == 45) << n;
            sum += n;
        }
        EXPECT_EQ (sum, 441u);
        const size_t last = instrument->lastOutputPacket().size();
        EXPECT_TRUE (last == 44 * 4 || last == 45 * 4) << last;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, IsocStreamUac1, ::testing::Values (44100u, 48000u, 88200u, 96000u));

// The error limit of the regular input, per identity: the count before one more bad packet, and what
// that packet does.
enum class OnErrors
{
    nothing,
    repair, // the stream is declared broken and repaired
    replug  // hardware failure, and the device is asked to re-plug itself
};
struct InputErrorLimit
{
    const char* instrument;
    int32_t before;
    OnErrors outcome;
};
struct IsocStreamInputErrors : IsocStream, ::testing::WithParamInterface<InputErrorLimit>
{
};

TEST_P (IsocStreamInputErrors, RegularInputPastItsLimit)
{
    const InputErrorLimit c = GetParam();
    plug (c.instrument);
    startClient();
    ASSERT_TRUE (device->mStreamingStarted);
    rig.bus().stepFrames (20);
    ASSERT_TRUE (device->mStreamingStarted);
    sim::clearDebugLines();
    uint8_t data[QVIsocRB::kPacketSlot] = {};
    IsocPacketView view { 0, 0, 0 }; // a packet without its frames: one more error
    IsocInputBlock list { data, 1, &view };
    {
        sim::ScopedIrql dpc (DISPATCH_LEVEL);
        device->mIsocInNumErrors = c.before;
        device->rtsIsocInputRegular (capture(), list);
    }
    EXPECT_EQ (device->mIsocInNumErrors, c.before + 1);
    EXPECT_EQ (device->mStreamingStarted, c.outcome == OnErrors::nothing);
    switch (c.outcome)
    {
        case OnErrors::nothing:
            EXPECT_FALSE (sim::hasDebugLine ("QVDevice::rtsIsocInputRegular"));
            EXPECT_FALSE (device->hasHardwareFailure());
            break;
        case OnErrors::repair:
            EXPECT_TRUE (sim::hasDebugLine ("QVDevice::irqlOnStreamBroken from QVDevice::rtsIsocInput"));
            EXPECT_TRUE (waitForLine ("EXIT m_cKernelDevice.dispatchHandleStreamBroken()"));
            EXPECT_FALSE (device->hasHardwareFailure());
            EXPECT_FALSE (sim::hasDebugLine ("RESET REQUEST TO DEVICE"));
            break;
        case OnErrors::replug:
            EXPECT_EQ (device->hardwareFailureStatus(), STATUS_DEVICE_DATA_ERROR);
            EXPECT_FALSE (sim::hasDebugLine ("QVDevice::irqlOnStreamBroken"));
            EXPECT_TRUE (waitForLine ("RESET REQUEST TO DEVICE"));
            EXPECT_TRUE (waitUntil ([this] { return !instrument->replugRequests().empty(); }));
            EXPECT_EQ (instrument->replugRequests(), (std::vector<uint8_t> { 'r' }));
            break;
    }
    if (c.outcome != OnErrors::replug)
    {
        EXPECT_TRUE (instrument->replugRequests().empty());
    }
}

// 2B72:0281 is of the chip family with a digital input, 2B72:0328 without one; 2B72:0299 is the
// product that is re-plugged with release 0x0100 (the interface's own) before firmware 1.5.1.
INSTANTIATE_TEST_SUITE_P (Identities, IsocStreamInputErrors,
                          ::testing::Values (InputErrorLimit { "uac1", 320, OnErrors::nothing },
                                             InputErrorLimit { "uac1,id=2B72:0281", 39, OnErrors::nothing },
                                             InputErrorLimit { "uac1,id=2B72:0281", 40, OnErrors::repair },
                                             InputErrorLimit { "uac1,id=2B72:0328", 40, OnErrors::nothing },
                                             InputErrorLimit { "uac1,id=2B72:0328", 319, OnErrors::nothing },
                                             InputErrorLimit { "uac1,id=2B72:0328", 320, OnErrors::repair },
                                             InputErrorLimit { "uac1,id=2B72:0299,firmware=1.5.0", 39, OnErrors::nothing },
                                             InputErrorLimit { "uac1,id=2B72:0299,firmware=1.5.0", 40, OnErrors::replug },
                                             InputErrorLimit { "uac1,id=2B72:0299,firmware=1.5.1", 40, OnErrors::repair },
                                             InputErrorLimit { "uac1,id=2B72:0299,bcd=101,firmware=1.5.0", 40, OnErrors::repair }),
                          [] (const ::testing::TestParamInfo<InputErrorLimit>& i)
                          {
                              std::string name;
                              for (const char* p = i.param.instrument; *p; ++p)
                                  name += std::isalnum (uint8_t (*p)) ? *p : '_';
                              return name + "_from" + std::to_string (i.param.before);
                          });

TEST_F (IsocStream, TheEndOfAStoppedStreamIsReportedOnce)
{
    plug();
    startClient();
    rig.bus().stepFrames (10);
    sim::clearDebugLines();
    kd->registerStreamingDoneWork (7, "test");
    device->stopStream (false, "test");
    {
        // Two completions of different kinds that both find every counter at 0 afterwards. The restart
        // the first reports waits for the device's lock: it counts its own requests only once the
        // counters are back.
        DispatchMutexHold held (kd, "test");
        QVDevice::StreamingParams& p = device->mStreamingParams;
        const auto set = [] (volatile uint32_t& counter, uint32_t value) { __atomic_store_n (&counter, value, __ATOMIC_SEQ_CST); };
        const uint32_t in = __atomic_load_n (&p.mPendingIn, __ATOMIC_SEQ_CST), out = __atomic_load_n (&p.mPendingOut, __ATOMIC_SEQ_CST);
        set (p.mPendingIn, 1);
        set (p.mPendingOut, 1);
        set (p.mPendingOut, 0); // the other completion's decrement, before either looks
        device->onCompletedInput();
        set (p.mPendingOut, 1);
        device->onCompletedOutput();
        EXPECT_EQ (sim::countDebugLines ("calling m_cKernelDevice.onStreamingDone()"), 1u);
        set (p.mPendingIn, in);
        set (p.mPendingOut, out);
    }
    ASSERT_TRUE (waitForLine ("DO_WORK_RESTART_STREAM done"));
    EXPECT_EQ (sim::countDebugLines ("DO_WORK_RESTART_STREAM init"), 1u);
}

// A device streaming output alone: output-only requests refilled on completion; the capture ring's
// position moves with the output so that clients stay paced.
TEST_F (IsocStream, OutputAloneUsesOutputOnlyRequests)
{
    plug ("uac1");
    device->m_pcInPipeIsoc = nullptr;
    sim::clearDebugLines();
    startClient();
    ASSERT_TRUE (device->mStreamingStarted);
    EXPECT_TRUE (sim::hasDebugLine ("Streaming: isoc out"));
    EXPECT_EQ (device->mStreamingParams.mPendingIn, 0u);
    EXPECT_EQ (device->mStreamingParams.mPendingOut, device->mStreamingParams.mStreamingOMax);
    rig.bus().stepFrames (10);
    const uint32_t before = capture().mWritePosition;
    rig.bus().stepFrames (30);
    const uint32_t perMs = device->streamFormat().rate / 1000;
    EXPECT_GE (capture().mWritePosition - before, 27u * perMs); // within a request of 30 ms
    EXPECT_GE (instrument->outputPackets(), 30u);
    EXPECT_LE (device->mStreamingParams.mPendingOut, device->mStreamingParams.mStreamingOMax + 1);
}

// A feedback pattern that locks during the start with more than 20 errors behind it restarts the
// stream; at 20 it only clears the count.
TEST_F (IsocStream, FeedbackLockDuringTheStartPhase)
{
    plug();
    startClient();
    ASSERT_TRUE (device->mStreamingStarted);
    UsbPipe highSpeedFeedback (nullptr);
    highSpeedFeedback.mInterval = 4;
    struct Case
    {
        int32_t errors;
        bool restart;
    };
    for (const Case c : { Case { 20, false }, Case { 21, true } })
    {
        sim::clearDebugLines();
        {
            // A restart waits for the device's lock: it reads the pipes and starts the phase anew only
            // once the case has looked.
            DispatchMutexHold held (kd, "test");
            device->configureFramePatterns();
            __atomic_store_n (&device->mStartPhase, uint8_t (1), __ATOMIC_SEQ_CST);
            __atomic_store_n (&device->mFeedbackErrors, c.errors, __ATOMIC_SEQ_CST);
            {
                sim::ScopedIrql dpc (DISPATCH_LEVEL);
                device->mFeedbackPipe = &highSpeedFeedback;
                QVIsocRB& b = device->mFeedbackRing.block (0);
                // One value per millisecond: the pattern comes round and locks.
                const uint32_t perPattern = device->mFramePattern.mPatternLength / 8;
                for (uint32_t i = 0; i < perPattern; ++i)
                {
                    const uint32_t value = 48;
                    device->onFeedbackRead (&b, &value, 1);
                }
                device->mFeedbackPipe = nullptr;
            }
            EXPECT_EQ (__atomic_load_n (&device->mStartPhase, __ATOMIC_SEQ_CST), 0) << c.errors;
            EXPECT_EQ (__atomic_load_n (&device->mFeedbackErrors, __ATOMIC_SEQ_CST), 0) << c.errors;
            EXPECT_EQ (sim::hasDebugLine ("out of sync during start"), c.restart) << c.errors;
        }
        if (c.restart)
        {
            EXPECT_TRUE (waitForLine ("DO_WORK_RESTART_STREAM done"));
        }
    }
}

namespace
{
// A device thread's request: waits for the dispatch lock, then hands a due tear-down to a thread of
// its own, as the service threads do.
struct DeviceThreadRequest
{
    QVKernelDevice* kd = nullptr;
    KEVENT done;
    static void body (PVOID context)
    {
        auto* self = static_cast<DeviceThreadRequest*> (context);
        QVKernelDevice* kd = self->kd;
        KeDispatchLock lock;
        KeDispatchLock::lock (&lock, kd, "DeviceThreadRequest");
        KeDispatchLock::unlock (&lock);
        QVKernelDevice::tearDownIfLastFromDeviceThread (lock, kd);
        KeSetEvent (&self->done, IO_NO_INCREMENT, FALSE);
        PsTerminateSystemThread (STATUS_SUCCESS);
    }
};
} // namespace

TEST (IsocStreamTearDown, UnloadWaitsForATearDownADeviceThreadStarted)
{
    // A removal that a device thread's request outlives leaves the tear-down to that thread, which
    // starts one of its own; the unload right after it must neither free the driver nor the device
    // below under it. The test holds the lock without a count, so the request is the last to release.
    UsbDriverRig rig;
    ASSERT_EQ (rig.load(), STATUS_SUCCESS);
    const int port = rig.attach ("korrim");
    QVKernelDevice* kd = rig.kernelDevice (port);
    ASSERT_NE (kd, nullptr);
    sim::waitForPnpWork(); // the removal below takes the manager's lock: its thread must not wait for ours
    sim::clearDebugLines();
    DispatchMutexHold held (kd, "test");
    DeviceThreadRequest request;
    request.kd = kd;
    KeInitializeEvent (&request.done, NotificationEvent, FALSE);
    HANDLE h = nullptr;
    ASSERT_TRUE (NT_SUCCESS (PsCreateSystemThread (&h, THREAD_ALL_ACCESS, nullptr, nullptr, nullptr, DeviceThreadRequest::body, &request)));
    ZwClose (h);
    const bool requestWaits = waitForLine ("(DeviceThreadRequest) - Mutex appears to be locked", 30000);
    // The instrument leaves while the request waits; the removal nests in the lock this thread holds.
    if (requestWaits)
    {
        EXPECT_TRUE (rig.detach (port));
    }
    EXPECT_EQ (kd->ioCount(), 1); // only the request's
    EXPECT_FALSE (sim::hasDebugLine ("MainThread:"));
    held.release();
    KeWaitForSingleObject (&request.done, Executive, KernelMode, FALSE, nullptr);
    ASSERT_TRUE (requestWaits);
    EXPECT_EQ (rig.unload(), 0u);
    EXPECT_TRUE (sim::hasDebugLine ("MainThread:"));
    EXPECT_FALSE (sim::hasDebugLine ("cannot start the tear-down thread"));
    EXPECT_TRUE (sim::bugChecks().empty());
}

struct Reattach
{
    bool repair;     // the stream is repaired (notification 2) instead of restarted (notification 1)
    int framesAfter; // frames the bus runs between the notification and the client's detach
};
struct IsocStreamReattach : IsocStream, ::testing::WithParamInterface<Reattach>
{
    // Stops the stream the way the case asks and waits for the notification.
    void breakStream()
    {
        sim::clearDebugLines();
        if (GetParam().repair)
        {
            // The repair of the round before has logged its end but may still be finishing: a break
            // declared before it is over is taken as that one's.
            ASSERT_TRUE (waitUntil ([this] { return !device->threadBank().streamBrokenQueued(); }));
            uint8_t data[QVIsocRB::kPacketSlot] = {};
            IsocPacketView view { 0, 0, 0 };
            IsocInputBlock list { data, 1, &view };
            sim::ScopedIrql dpc (DISPATCH_LEVEL);
            device->mIsocInNumErrors = 40;
            device->rtsIsocInputZandorix (capture(), list);
        }
        else
        {
            {
                sim::ScopedIrql dpc (DISPATCH_LEVEL);
                device->mNextInFrame = rig.bus().frame(); // late: the stream stops and restarts
                device->initNextTransactionInZandorix();
            }
            stepBeforeTheRestart (40);
        }
        ASSERT_TRUE (waitForLine (GetParam().repair ? "QVDevice::stcNotify what:2" : "QVDevice::stcNotify what:1 value:48000"))
            << (sim::hasDebugLine ("queueHandleStreamBroken - already queued or currently processing")
                    ? "the break was dropped: the last repair was still running"
                    : "");
        ASSERT_TRUE (waitForLine (GetParam().repair ? "EXIT m_cKernelDevice.dispatchHandleStreamBroken()" : "DO_WORK_RESTART_STREAM done"));
    }
};

TEST_P (IsocStreamReattach, TheSameClientFileAttachedAgainStreamsItsOutput)
{
    plug();
    startClient();
    rig.bus().stepFrames (30);
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        breakStream();
        rig.bus().stepFrames (GetParam().framesAfter);
        // The client detaches its block and attaches it again on the same file, as its own
        // start does: the ring laid out anew and the attach request raised after the attach.
        ASSERT_EQ (attachBlock (0), STATUS_SUCCESS);
        const StreamFormat f = device->streamFormat();
        AudioSM::init (memory().mAudio, f.outChannels, 0, f.rate, 2);
        memory().mCapturePosition = -1;
        memory().mAttachRequest = 0;
        ASSERT_EQ (attachBlock (1), STATUS_SUCCESS);
        memory().mNotificationThreshold = 64;
        memory().mAttachRequest = 1;
        rig.bus().stepFrames (40);
        ASSERT_TRUE (device->mStreamingStarted);
        ASSERT_GE (memory().mCapturePosition, 0);
        const uint32_t start = memory().mAudio.mWritePosition;
        writePattern (start, 8000, 16);
        instrument->resetOutputCheck();
        const uint32_t before = capture().mWritePosition;
        rig.bus().stepFrames (120);
        const auto check = instrument->outputCheck();
        EXPECT_GE (check.verified, 48u * 100) << "silent " << check.silent << " start " << start << " total " << device->mTotalFrames;
        EXPECT_EQ (check.mismatches, 0u);
        EXPECT_GT (capture().mWritePosition, before);
    }
}

INSTANTIATE_TEST_SUITE_P (Korrim, IsocStreamReattach,
                          ::testing::Values (Reattach { false, 0 }, Reattach { false, 10 }, Reattach { true, 0 }, Reattach { true, 10 }),
                          [] (const ::testing::TestParamInfo<Reattach>& i) {
                              return std::string (i.param.repair ? "Repaired" : "Restarted") + "After" +
                                     std::to_string (i.param.framesAfter);
                          });

namespace
{
// A client that keeps its output a lead ahead of its capture position, as the streaming clients do:
// it reads what the capture ring holds (its capture position moves to the ring's write position) and
// writes the output pattern until the ring runs the lead ahead; `next` counts the pattern's frames.
struct LeadClient
{
    XSharedMemory& memory;
    const AudioSM& capture;
    AudioSM::Geometry ring;
    uint32_t next = 0;

    uint32_t fill (uint32_t lead = 2048)
    {
        const int32_t position = __atomic_load_n (&memory.mCapturePosition, __ATOMIC_ACQUIRE);
        if (position >= 0)
            __atomic_store_n (&memory.mCapturePosition, int32_t (__atomic_load_n (&capture.mWritePosition, __ATOMIC_ACQUIRE)),
                              __ATOMIC_RELEASE);
        const uint32_t count = XSharedMemory::outputFramesWanted (memory, ring, lead);
        std::vector<int32_t> frames (size_t (count) * ring.channels);
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t ch = 0; ch < ring.channels; ++ch)
                frames[size_t (i) * ring.channels + ch] = TlSim::Usb::testSample (int (ch), next + i, 16) << 8;
        const uint32_t taken = XSharedMemory::writeOutput (memory, ring, frames.data(), count);
        next += taken;
        return taken;
    }
};
} // namespace

// The client is woken after it attached its block again but before the driver attached it (a wake
// left from the stream before): what it would write there is not where the driver reads, because the
// attach moves the ring's write position to the capture position. It writes nothing, and once
// attached fills its lead on the ring's positions, so the output reaches the instrument.
TEST_P (IsocStreamReattach, AWakeBeforeTheAttachWritesNothingAndTheLeadIsFilledFromTheAttach)
{
    plug();
    startClient();
    const StreamFormat f = device->streamFormat();
    LeadClient client { memory(), capture(), clientFile()->ringGeometry() };
    for (int i = 0; i < 30; ++i)
    {
        rig.bus().stepFrames (2);
        client.fill();
    }
    breakStream();
    rig.bus().stepFrames (GetParam().framesAfter);

    ASSERT_EQ (attachBlock (0), STATUS_SUCCESS);
    client.ring = AudioSM::init (memory().mAudio, f.outChannels, 0, f.rate, 2);
    memory().mCapturePosition = -1;
    memory().mAttachRequest = 0;
    ASSERT_EQ (attachBlock (1), STATUS_SUCCESS);
    memory().mNotificationThreshold = 64;
    memory().mAttachRequest = 1;
    ASSERT_TRUE (device->mStreamingStarted);

    EXPECT_EQ (client.fill(), 0u);
    EXPECT_EQ (memory().mAudio.mWritePosition, 0u);

    rig.bus().stepFrames (20);
    ASSERT_GE (memory().mCapturePosition, 0);
    EXPECT_EQ (memory().mAudio.mWritePosition, uint32_t (memory().mCapturePosition));
    EXPECT_GT (client.fill(), 2000u);
    // The requests already at the bus when the client filled its ring carry silence; from then on
    // every frame the driver reads is written.
    for (int i = 0; i < 10; ++i)
    {
        rig.bus().stepFrames (2);
        client.fill();
    }
    instrument->resetOutputCheck();
    memory().mStats[0] = 0;
    for (int i = 0; i < 60; ++i)
    {
        rig.bus().stepFrames (2);
        client.fill();
    }
    const auto check = instrument->outputCheck();
    EXPECT_GE (check.verified, 48u * 110) << "silent " << check.silent << " total " << device->mTotalFrames;
    EXPECT_EQ (check.silent, 0u);
    EXPECT_EQ (check.mismatches, 0u);
    EXPECT_EQ (memory().mStats[0], 0u) << "frames the driver found unwritten";
}

// Input alone: the service routine reads the packets of the blocks still at the bus once their frames
// have passed, and the completion delivers only what the service left, so the capture holds every
// frame once, in order.
TEST_F (IsocStream, InputAloneIsReadFromTheBlocksBeforeTheyComplete)
{
    mOut = 0;
    plug ("uac1");
    device->settings().mDeviceSettings.mPerformanceMode.mLength = 4;
    sim::clearDebugLines();
    startClient();
    ASSERT_TRUE (device->mStreamingStarted);
    EXPECT_TRUE (sim::hasDebugLine ("Streaming: isoc in"));
    EXPECT_FALSE (sim::hasDebugLine ("Streaming: isoc in, isoc out"));
    EXPECT_EQ (device->threadBank().rtsFunc(), &QVDevice::rtsServiceIsocIn);
    ASSERT_EQ (device->mStreamingParams.mUSBHeartBeatTimeMS, 4u);

    QVIsocRB* first = device->mIsocInRing.oldestSubmitted();
    ASSERT_NE (first, nullptr);
    ASSERT_EQ (first->packets() >= 4, true);
    // Three of the block's four frames passed: the service takes the first, as the current frame and
    // the one before may still be in transfer.
    while (int32_t (rig.bus().frame() - (first->startFrame() + 2)) < 0)
        rig.bus().stepFrames (1);
    ASSERT_EQ (capture().mWritePosition, 0u) << "no input request has completed yet";
    QVDevice::rtsServiceIsocIn (device);
    EXPECT_EQ (first->mProcessedPackets, 1u);
    EXPECT_GE (capture().mWritePosition, 44u);
    EXPECT_LE (capture().mWritePosition, 45u);
    EXPECT_TRUE (sim::hasDebugLine ("FIXME: QVDevice::rtsServiceIsocIn remove this implementation"));

    // A pass at every frame, with the completions in between.
    for (int i = 0; i < 150; ++i)
    {
        rig.bus().stepFrames (1);
        if (i % 3)
            QVDevice::rtsServiceIsocIn (device);
    }
    EXPECT_GE (capture().mWritePosition, 44u * 140);
    expectCaptureFollowsPattern (16);
    EXPECT_EQ (sim::countDebugLines ("FIXME: QVDevice::rtsServiceIsocIn remove this implementation"), 1u);
}
