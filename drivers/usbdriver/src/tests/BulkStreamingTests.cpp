// Bulk audio of the chip family's bulk-streaming devices on the stepped rig: the instrument's input
// units into the capture ring, the client's output in lane-format units to the instrument, and the
// requests in flight per direction.
#include "AJ.h"
#include "BulkAudioRB.h"
#include "QVDevice.h"
#include "QVDeviceFile.h"
#include "QvDriverSM.h"
#include "StreamingFiles.h"
#include "UsbDriverRig.h"

#include "sim_usb/Instrument.h"
#include "sim_usb/KvbBulkInstrument.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/StreamRecords.h"
#include "usbdriver/XSharedMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sim = kernel::sim;

namespace
{
constexpr uint32_t kClient = 7123;
constexpr uint64_t kBlockAddress = 0x7A3000000000ull;

int32_t expectedSample (uint32_t ch, uint64_t n) { return int32_t (uint32_t (TlSim::Usb::testSample (int (ch), n, 24)) << 8); }
// The client ring holds 24-bit samples; the driver takes them to the top of 32 bits.
int32_t clientSample (uint32_t ch, uint64_t n) { return TlSim::Usb::testSample (int (ch), n, 24); }

struct BulkStream : ::testing::Test
{
    UsbDriverRig rig;
    int port = 0;
    QVKernelDevice* kd = nullptr;
    QVDevice* device = nullptr;
    std::shared_ptr<TlSim::Usb::KvbBulkInstrument> kvb;
    std::unique_ptr<uint8_t[]> block;
    PFILE_OBJECT asio = nullptr;
    PFILE_OBJECT driverFile = nullptr;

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
    /** Closes the client's handles and detaches the instrument, as a case's last step. */
    void unplug()
    {
        {
            sim::ScopedProcess p (kClient);
            rig.close (asio);
            rig.close (driverFile);
        }
        asio = driverFile = nullptr;
        sim::closeProcessHandles (kClient);
        sim::withdrawUserRanges (kClient);
        rig.detach (port);
    }
    void plug (uint32_t in, uint32_t out, const char* instrument = "kvbbulk")
    {
        port = rig.attach (instrument);
        kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
        device = kd->device();
        StreamFormat w = device->streamFormat();
        w.rate = 48000;
        w.inChannels = in;
        w.outChannels = out;
        w.inRes = w.outRes = 24;
        device->setChannels (w);
        kd = rig.kernelDevice (port);
        device = kd->device();
        ASSERT_EQ (device->streamFormat().inChannels, in);
        ASSERT_EQ (device->streamFormat().outChannels, out);
        kvb = std::dynamic_pointer_cast<TlSim::Usb::KvbBulkInstrument> (rig.bus().model (port));
        ASSERT_NE (kvb, nullptr);
    }
    NTSTATUS control (PFILE_OBJECT f, ULONG code, void* out, ULONG length)
    {
        sim::ScopedProcess p (kClient);
        ULONG_PTR ignored = 0;
        return rig.deviceControl (f, code, nullptr, 0, out, length, &ignored, 0x7E0000000000ull);
    }
    void startClient()
    {
        {
            sim::ScopedProcess p (kClient);
            ASSERT_EQ (rig.open (port, "", &driverFile), STATUS_SUCCESS);
            ASSERT_EQ (rig.open (port, "\\IO_ASIO", &asio), STATUS_SUCCESS);
        }
        block.reset (new uint8_t[XSharedMemory::kBytes]());
        sim::lendUserRange (kClient, kBlockAddress, XSharedMemory::kBytes, block.get(), [] {});
        StreamInfoRecord r {};
        r.mAttach = 1;
        r.mAddress = kBlockAddress;
        ASSERT_EQ (control (asio, QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT, &r, sizeof r), STATUS_SUCCESS);
        memory().mNotificationThreshold = 64;
        memory().mAttachRequest = 1;
    }
    XSharedMemory& memory() { return *reinterpret_cast<XSharedMemory*> (block.get()); }
    // What the completions and the service pass change under the streaming files' lock, read under
    // it as the driver reads it.
    template <typename Read>
    auto underStreamLock (Read read)
    {
        KIRQL irql;
        KeAcquireSpinLock (device->streamingFiles().spinLock(), &irql);
        const auto value = read();
        KeReleaseSpinLock (device->streamingFiles().spinLock(), irql);
        return value;
    }
    uint64_t totalFrames()
    {
        return underStreamLock ([this] { return device->mTotalFrames; });
    }
    QVDeviceFile* clientFile() const { return static_cast<KeFile*> (asio->FsContext)->mpDeviceFile; }
    AudioSM& capture() { return kd->driverSM()->captureRing(); }
    // Samples of the frames the capture ring still holds that are off the pattern (the oldest 1024
    // are left out: the service thread may be writing over them).
    uint64_t captureOffPattern()
    {
        const AudioSM::Geometry& g = kd->driverSM()->captureGeometry();
        const uint32_t written = capture().mWritePosition;
        const int32_t* s = reinterpret_cast<const int32_t*> (capture().mSamples);
        uint64_t bad = 0;
        for (uint32_t n = written > g.frames - 1024 ? written - (g.frames - 1024) : 0; n < written; ++n)
            for (uint32_t ch = 0; ch < g.channels; ++ch)
                bad += s[size_t (n % g.frames) * g.channels + ch] != expectedSample (ch, n) ? 1 : 0;
        return bad;
    }
};

} // namespace

// Seven requests stay in flight per direction: every input completion sends the next one, and the
// eighth slot is never taken while seven are out.
TEST_F (BulkStream, SevenRequestsInFlightPerDirection)
{
    plug (8, 8);
    sim::clearDebugLines();
    startClient();
    ASSERT_TRUE (device->mStreamingStarted);
    EXPECT_TRUE (sim::hasDebugLine ("Streaming: bulk audio"));
    EXPECT_EQ (device->bulkAudioInFlight (true), 7);
    EXPECT_EQ (device->bulkAudioInFlight (false), 7);
    int maxIn = 0, maxOut = 0, minIn = 8;
    for (int ms = 0; ms < 400; ++ms)
    {
        rig.bus().stepFrames (1);
        maxIn = std::max (maxIn, device->bulkAudioInFlight (true));
        minIn = std::min (minIn, device->bulkAudioInFlight (true));
        maxOut = std::max (maxOut, device->bulkAudioInFlight (false));
    }
    EXPECT_EQ (maxIn, 7);
    EXPECT_GE (minIn, 6); // only between a completion and its next request
    EXPECT_EQ (maxOut, 7);
    // 400 ms of input: 48000 / 8 units per second, each decoded once.
    EXPECT_GE (kvb->bulkUnitsIn(), 6000u * 390 / 1000);
    const uint64_t decoded = underStreamLock ([this] { return device->mBulkInDecodedUnits; });
    EXPECT_LE (decoded, kvb->bulkUnitsIn());
    EXPECT_GE (decoded + 2 * BulkAudioRB::kUnits, kvb->bulkUnitsIn());
    // The last client's close stops the stream: every request is cancelled and given back.
    {
        sim::ScopedProcess p (kClient);
        rig.close (asio);
        asio = nullptr;
    }
    rig.bus().stepFrames (5);
    EXPECT_FALSE (device->mStreamingStarted);
    // A service thread that was sending the next request as the stop came may hold its slot a moment
    // longer, but gives it back unsent: none stays out.
    EXPECT_TRUE (waitUntil ([&] { return device->bulkAudioInFlight (true) == 0 && device->bulkAudioInFlight (false) == 0; }))
        << device->bulkAudioInFlight (true) << " input and " << device->bulkAudioInFlight (false) << " output requests out";
}

namespace
{
// Holds the first bulk request of one direction that reaches the seam between the driver's stream
// check and its slot claim, until released; the other direction's requests pass.
struct BulkClaimHold
{
    static inline std::mutex mutex;
    static inline std::condition_variable changed;
    static inline bool input = false;
    static inline bool armed = false, held = false, released = false;

    explicit BulkClaimHold (bool direction)
    {
        std::lock_guard<std::mutex> lock (mutex);
        input = direction;
        armed = true;
        held = released = false;
        setBulkClaimHookForTests (&hook);
    }
    ~BulkClaimHold()
    {
        release();
        setBulkClaimHookForTests (nullptr);
    }
    BulkClaimHold (const BulkClaimHold&) = delete;
    BulkClaimHold& operator= (const BulkClaimHold&) = delete;

    static bool isHeld()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return held;
    }
    static void release()
    {
        std::lock_guard<std::mutex> lock (mutex);
        armed = false;
        released = true;
        changed.notify_all();
    }
    static void hook (QVDevice*, bool direction)
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (!armed || direction != input)
            return;
        armed = false;
        held = true;
        changed.wait (lock, [] { return released; });
    }
};

struct BulkStopRace : BulkStream, ::testing::WithParamInterface<bool>
{
};
} // namespace

// A request being sent as the last client closes: its sender passed the stream check before the
// stop and claims its slot after the stop cancelled what was out. The slot goes back unsent, so no
// request stays out. Input requests are sent by the input completions (here on a thread stepping
// the bus), output requests by the service thread.
TEST_P (BulkStopRace, ARequestClaimedAfterTheStopGoesBackUnsent)
{
    const bool input = GetParam();
    plug (8, 8);
    startClient();
    ASSERT_TRUE (device->mStreamingStarted);
    // The start sent seven requests each way and nothing has completed: no sender is at work, so the
    // next request sent is the held one.
    ASSERT_EQ (device->bulkAudioInFlight (input), 7);
    BulkClaimHold hold (input);
    auto nextSequence = [&] { return underStreamLock ([&] { return input ? device->mBulkInSequence : device->mBulkOutSequence; }); };
    const uint32_t sequence = nextSequence();
    std::thread sender;
    if (input)
    {
        // A microframe at a time: once a completion is held the bus moves no further, so a request it
        // sends stays out.
        sender = std::thread (
            [this]
            {
                for (int i = 0; i < 8 * 1000 && !BulkClaimHold::isHeld(); ++i)
                    rig.bus().step (1);
            });
    }
    else
    {
        // An output completion counts a request for the service thread and wakes it.
        for (int i = 0; i < 1000 && !BulkClaimHold::isHeld(); ++i)
        {
            rig.bus().stepFrames (1);
            waitUntil ([this] { return BulkClaimHold::isHeld() || device->threadBank().bulkOutRequests() == 0; });
        }
    }
    const bool held = waitUntil ([] { return BulkClaimHold::isHeld(); });
    EXPECT_TRUE (held) << "no request reached the claim";
    if (held)
    {
        // The last client's close stops the stream and cancels every request out.
        sim::ScopedProcess p (kClient);
        rig.close (asio);
        asio = nullptr;
    }
    EXPECT_FALSE (device->mStreamingStarted);
    EXPECT_EQ (device->bulkAudioInFlight (input), 0);
    BulkClaimHold::release();
    if (sender.joinable())
        sender.join();
    // The held sender claims a slot (its sequence is taken) and gives it back.
    EXPECT_TRUE (waitUntil (
        [&] { return nextSequence() == sequence + 1 && device->bulkAudioInFlight (true) == 0 && device->bulkAudioInFlight (false) == 0; },
        5000))
        << device->bulkAudioInFlight (true) << " input and " << device->bulkAudioInFlight (false) << " output requests out";
}

INSTANTIATE_TEST_SUITE_P (Directions, BulkStopRace, ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& i) { return i.param ? "Input" : "Output"; });

namespace
{
// Holds the start's second input request once its slot is claimed, until released; every other
// request passes.
struct StartClaimHold
{
    static inline std::mutex mutex;
    static inline std::condition_variable changed;
    static inline int inputClaims = 0;
    static inline bool held = false, released = false;

    StartClaimHold()
    {
        std::lock_guard<std::mutex> lock (mutex);
        inputClaims = 0;
        held = released = false;
        setBulkClaimedHookForTests (&hook);
    }
    ~StartClaimHold()
    {
        release();
        setBulkClaimedHookForTests (nullptr);
    }
    StartClaimHold (const StartClaimHold&) = delete;
    StartClaimHold& operator= (const StartClaimHold&) = delete;

    static bool isHeld()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return held;
    }
    static int claims()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return inputClaims;
    }
    static void release()
    {
        std::lock_guard<std::mutex> lock (mutex);
        released = true;
        changed.notify_all();
    }
    static void hook (QVDevice*, bool input)
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (!input || ++inputClaims != 2)
            return;
        held = true;
        changed.wait (lock, [] { return released; });
    }
};
} // namespace

// The start sends its seven input requests while the first ones complete, and each completion sends
// the next: every request takes a sequence of its own, in the order the slots were claimed, so the
// service takes the requests in the order they were sent.
TEST_F (BulkStream, TheStartAndTheCompletionsGiveEachRequestItsOwnSequence)
{
    plug (8, 8);
    StartClaimHold hold;
    std::thread start ([this] { startClient(); });
    const bool held = waitUntil ([] { return StartClaimHold::isHeld(); });
    EXPECT_TRUE (held) << "the start sent no second input request";
    // The first request completes while the start holds its second slot; its completion claims the
    // next slot on this thread.
    for (int frame = 0; held && frame < 1000 && StartClaimHold::claims() < 3; ++frame)
        rig.bus().stepFrames (1);
    EXPECT_EQ (StartClaimHold::claims(), 3);
    StartClaimHold::release();
    start.join();
    ASSERT_TRUE (device->mStreamingStarted);

    std::vector<uint32_t> sequences = underStreamLock (
        [this]
        {
            std::vector<uint32_t> pending;
            for (const BulkAudioRB& slot : device->mBulkInSlots)
                if (slot.useCount() > 0)
                    pending.push_back (slot.mSequence);
            return pending;
        });
    const uint32_t next = underStreamLock ([this] { return device->mBulkInSequence; });
    std::sort (sequences.begin(), sequences.end());
    std::vector<uint32_t> expected;
    for (uint32_t s = 2; s < next; ++s)
        expected.push_back (s);
    EXPECT_EQ (sequences, expected) << "next sequence " << next;
    EXPECT_EQ (next, 9u);
}

// Input: every captured sample is the instrument's pattern, frames contiguous from the stream's
// start, whether the service or the completion decoded the unit.
TEST_F (BulkStream, CaptureIsBitExact)
{
    plug (8, 8);
    startClient();
    ASSERT_TRUE (device->mStreamingStarted);
    rig.bus().stepFrames (1000);
    EXPECT_GE (capture().mWritePosition, 47000u);
    EXPECT_EQ (captureOffPattern(), 0u);
}

// Steps the bus a frame at a time, letting the service thread (woken by the keep-alive and output
// completions) take the work counted for it before the clock moves on; the bound only ends a step
// whose work never gets taken.
void stepPaced (UsbDriverRig& rig, QVDevice* device, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        rig.bus().stepFrames (1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while ((device->threadBank().keepAliveTransactions() > 0 || device->threadBank().bulkOutRequests() > 0) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for (std::chrono::microseconds (50));
    }
}

// Output: the client's pattern reaches the instrument bit-exact in lane-format units, frames
// contiguous; the requests sent before the client was attached carry silence.
TEST_F (BulkStream, OutputIsBitExact)
{
    plug (8, 8);
    startClient();
    ASSERT_TRUE (device->mStreamingStarted);
    const AudioSM::Geometry& g = clientFile()->ringGeometry();
    std::vector<int32_t> chunk (size_t (256) * g.channels);
    for (int ms = 0; ms < 1500; ++ms)
    {
        // The client keeps 8192 frames ahead of the driver's output position.
        const uint64_t target = totalFrames() + 8192;
        for (uint32_t at = memory().mAudio.mWritePosition + uint32_t (memory().mAudio.mWriteOffset); at < target; at += 256)
        {
            for (uint32_t i = 0; i < 256; ++i)
                for (uint32_t ch = 0; ch < g.channels; ++ch)
                    chunk[size_t (i) * g.channels + ch] = clientSample (ch, at + i);
            AudioSM::writeFrames (memory().mAudio, g, chunk.data(), 256, nullptr);
        }
        // Each frame's next requests are sent, their units taken from the ring, before the clock moves on.
        stepPaced (rig, device, 1);
    }
    const TlSim::Usb::AudioCheck check = kvb->bulkOutputCheck();
    EXPECT_GE (kvb->bulkUnitsOut(), 256u * 10);
    EXPECT_GE (check.verified, 48000u / 2) << "silent " << check.silent << " bad " << check.badSamples;
    EXPECT_EQ (check.badSamples, 0u);
    EXPECT_EQ (check.countBreaks, 0u);
}

// Where the MIDI bytes go: the request after the last completed one is being taken from the moment
// that one completed; the bytes start 4 ms of units ahead of that point (4800 units per second) and
// fill at least 5 ms of units, up to 8 ms while bytes keep coming, across the end of a request into
// the next one. Units outside the window keep 0xFD.
TEST_F (BulkStream, MidiWindowFollowsTheUnitTheDeviceTakes)
{
    plug (8, 8);
    struct Case
    {
        int32_t msAhead;
        uint32_t sequence; // of the first unit written (the last completed request is 5)
        uint32_t first;
    };
    const Case cases[] = {
        { 0, 6, 19 },   // 4 ms of units ahead
        { -3, 6, 19 },  // a completion stamped after the pass's frame counts as now
        { 50, 7, 3 },   // (54 × 4800 / 1000) = 259 units: the next request's unit 3
        { 49, 6, 254 }, // 254: the window runs on into request 7
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.msAhead);
        for (int i = 0; i < 3; ++i)
        {
            BulkAudioRB& slot = device->mBulkOutSlots[i];
            if (!slot.irp())
            {
                ASSERT_TRUE (slot.bind (4, device->m_pcBulkOutPipe));
            }
            slot.armOut();
            uint8_t last = 0;
            ASSERT_TRUE (slot.prepareOut (uint32_t (5 + i), device->mAj.controlFifo(), last));
        }
        device->mAj.midiPattern().build (3000, 8); // every unit may carry a byte
        device->mAj.midiOut1().reset();
        std::vector<uint8_t> bytes (100);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t (i + 1);
        ASSERT_EQ (device->mAj.midiOut1().write (bytes.data(), int32_t (bytes.size())), 100);
        device->mRtsBulkTiming = 4800;
        device->mBulkLastOutSequence = 5;
        device->mBulkLastOutFrame = 1000;
        device->mRtsCurrentFrame = uint32_t (1000 + c.msAhead);
        device->rtsProcessBulkOutMIDI();

        // Bytes run on while they keep coming: 38 units (8 ms) from the first.
        std::vector<uint8_t> got;
        uint32_t firstSequence = 0, firstUnit = 0, units = 0;
        for (uint32_t seq = 5; seq <= 7; ++seq)
        {
            const uint8_t* data = device->mBulkOutSlots[seq - 5].data();
            for (uint32_t u = 0; u < BulkAudioRB::kUnits; ++u)
            {
                const uint8_t b = data[size_t (u) * BulkAudioRB::kUnitBytes + BulkAudioRB::kMidiByte];
                if (b == BulkAudioRB::kNoMidi)
                    continue;
                if (got.empty())
                {
                    firstSequence = seq;
                    firstUnit = u;
                }
                got.push_back (b);
                ++units;
            }
        }
        EXPECT_EQ (firstSequence, c.sequence);
        EXPECT_EQ (firstUnit, c.first);
        ASSERT_EQ (units, 38u);
        EXPECT_EQ (got, std::vector<uint8_t> (bytes.begin(), bytes.begin() + 38));
        EXPECT_EQ (device->mAj.midiOut1().count(), 62);
        // A second pass in the same millisecond finds its window filled: no unit is written twice.
        device->rtsProcessBulkOutMIDI();
        EXPECT_EQ (device->mAj.midiOut1().count(), 62);
        for (int i = 0; i < 3; ++i)
        {
            device->mBulkOutSlots[i].mSequence = device->mBulkOutSlots[i].mOutputSequence = 0;
            device->mBulkOutSlots[i].unuse();
        }
    }
    // Before any request completed there is no position to go by: nothing is taken.
    device->mBulkLastOutSequence = 0;
    device->rtsProcessBulkOutMIDI();
    EXPECT_EQ (device->mAj.midiOut1().count(), 62);
}

// A MIDI client's bytes reach the instrument in order, none lost or doubled, while the audio stays
// bit-exact: in the output units when the device's endpoint 4 is its isochronous keep-alive (which
// also paces the service), else in the channel's own packets on the bulk endpoint 4.
TEST_F (BulkStream, MidiReachesTheInstrumentInOrder)
{
    struct Case
    {
        const char* instrument;
        bool inUnits;
    };
    for (const Case& c : { Case { "kvbbulk,keepalive=iso", true }, Case { "kvbbulk", false } })
    {
        SCOPED_TRACE (c.instrument);
        plug (8, 8, c.instrument);
        startClient();
        ASSERT_TRUE (device->mStreamingStarted);
        EXPECT_EQ (device->m_pcOutPipeKeepAlive != nullptr, c.inUnits);
        EXPECT_EQ (device->mAj.sender() == AJ::Sender::None, c.inUnits);
        EXPECT_EQ (device->bulkOutputCarriesMidi(), c.inUnits);

        std::vector<uint8_t> sent;
        for (int i = 0; i < 400; ++i)
            sent.push_back (uint8_t (i % 3 == 0 ? 0x90 | (i % 16) : i % 0x7F));
        std::vector<uint8_t> received;
        size_t written = 0;
        for (int ms = 0; ms < 4000 && received.size() < sent.size(); ++ms)
        {
            // Bursts of 40 bytes every 50 ms, as a sequencer sends them.
            if (ms % 50 == 0 && written < sent.size())
            {
                const int32_t n = device->mAj.writeMidi1 (sent.data() + written, 40);
                ASSERT_EQ (n, 40);
                written += size_t (n);
            }
            stepPaced (rig, device, 1);
            const std::vector<uint8_t> more = kvb->takeMidiReceived();
            received.insert (received.end(), more.begin(), more.end());
        }
        EXPECT_EQ (received, sent);
        EXPECT_GT (kvb->keepAlivePackets(), 0u);
        EXPECT_EQ (kvb->bulkOutputCheck().badSamples, 0u);

        unplug();
    }
}

// The mixed transports: one direction isochronous, the other in bulk units. Both directions stay
// bit-exact: the capture follows the instrument's pattern frame after frame, the instrument receives
// the client's pattern.
TEST_F (BulkStream, MixedTransportsStreamBothWays)
{
    // The pipes each direction has: 'i' isochronous, 'b' bulk, 'n' interrupt.
    struct Case
    {
        const char* instrument;
        const char* line;
        char in, out;
    };
    const Case cases[] = {
        { "kvbbulk,in=iso", "Streaming: isoc in, bulk out", 'i', 'b' },
        { "kvbbulk,out=iso,keepalive=iso", "Streaming: isoc out, bulk in", 'b', 'i' },
        { "kvbbulk,in=int,out=iso,keepalive=iso", "Streaming: interrupt in, isoc out", 'n', 'i' },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.instrument);
        sim::clearDebugLines();
        plug (8, 8, c.instrument);
        startClient();
        ASSERT_TRUE (device->mStreamingStarted);
        EXPECT_TRUE (sim::hasDebugLine (c.line));
        EXPECT_EQ (device->m_pcInPipeIsoc != nullptr, c.in == 'i');
        EXPECT_EQ (device->mBulkInPipe != nullptr, c.in == 'b');
        EXPECT_EQ (device->mInterruptAudioInPipe != nullptr, c.in == 'n');
        EXPECT_EQ (device->m_pcOutPipe != nullptr, c.out == 'i');
        EXPECT_EQ (device->m_pcBulkOutPipe != nullptr, c.out == 'b');
        EXPECT_EQ (device->mInterruptAudioOutPipe, nullptr);

        const AudioSM::Geometry& g = clientFile()->ringGeometry();
        std::vector<int32_t> chunk (size_t (256) * g.channels);
        for (int ms = 0; ms < 1500; ++ms)
        {
            const uint64_t target = totalFrames() + 8192;
            for (uint32_t at = memory().mAudio.mWritePosition + uint32_t (memory().mAudio.mWriteOffset); at < target; at += 256)
            {
                for (uint32_t i = 0; i < 256; ++i)
                    for (uint32_t ch = 0; ch < g.channels; ++ch)
                        chunk[size_t (i) * g.channels + ch] = clientSample (ch, at + i);
                AudioSM::writeFrames (memory().mAudio, g, chunk.data(), 256, nullptr);
            }
            stepPaced (rig, device, 1);
        }
        // One start: the keep-alive requests of the bulk direction keep their frames beside the
        // isochronous one, so nothing restarts the stream.
        EXPECT_EQ (sim::countDebugLines ("DO_WORK_RESTART_STREAM init"), 0u);
        EXPECT_EQ (sim::countDebugLines ("MUST RESTART"), 0u);
        EXPECT_GE (capture().mWritePosition, 48000u * 14 / 10);
        EXPECT_EQ (captureOffPattern(), 0u);
        const TlSim::Usb::AudioCheck check = kvb->bulkOutputCheck();
        EXPECT_GE (check.verified, 48000u / 2) << "silent " << check.silent << " bad " << check.badSamples;
        EXPECT_EQ (check.badSamples, 0u);
        EXPECT_EQ (check.countBreaks, 0u);

        unplug();
    }
}

namespace
{
// Stands in the bus driver's place for internal requests while it lives. Until the start sends its
// first isochronous request, the keep-alive requests come back at once, failed: the start's own ones
// have all come back before its isochronous half plans its first frames, while the service thread's
// keep-alive passes plan and send again and again beside it. Each bulk request of the start waits,
// once down, until the service thread has sent two more; it waits on a relaxed count, which orders the
// two threads in time but not their memory, as two processors would.
struct KeepAlivePassesBesideTheStart
{
    static inline PDRIVER_DISPATCH sBus = nullptr;
    static inline QVDevice* sDevice = nullptr;
    static inline std::thread::id sStart;
    static inline std::atomic<bool> sFailing { false };
    static inline std::atomic<uint32_t> sServiceSends { 0 };

    PDRIVER_OBJECT driver;
    KeepAlivePassesBesideTheStart (PDEVICE_OBJECT lower, QVDevice* device) : driver (lower->DriverObject)
    {
        sDevice = device;
        sStart = std::this_thread::get_id();
        sFailing = true;
        sServiceSends = 0;
        sBus = driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL];
        driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = &dispatch;
    }
    ~KeepAlivePassesBesideTheStart()
    {
        driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = sBus;
        sDevice = nullptr;
    }
    KeepAlivePassesBesideTheStart (const KeepAlivePassesBesideTheStart&) = delete;
    KeepAlivePassesBesideTheStart& operator= (const KeepAlivePassesBesideTheStart&) = delete;

    static bool ofRing (QVIsocRBRing& ring, PIRP irp)
    {
        for (int32_t i = 0; i < ring.count(); ++i)
            if (ring.block (i).irp() == irp)
                return true;
        return false;
    }
    static bool ofSlots (BulkAudioRB* slots, PIRP irp)
    {
        for (int i = 0; i < QVDevice::kBulkAudioSlots; ++i)
            if (slots[i].irp() == irp)
                return true;
        return false;
    }

    static NTSTATUS dispatch (PDEVICE_OBJECT device, PIRP irp)
    {
        QVDevice* d = sDevice;
        const bool fromStart = std::this_thread::get_id() == sStart;
        if (d && sFailing && ofRing (d->mKeepAliveRing, irp))
        {
            if (!fromStart)
                sServiceSends.fetch_add (1, std::memory_order_relaxed);
            irp->IoStatus.Status = STATUS_UNSUCCESSFUL;
            IoCompleteRequest (irp, IO_NO_INCREMENT);
            return STATUS_UNSUCCESSFUL;
        }
        if (d && fromStart && sFailing && (ofRing (d->mIsocInRing, irp) || ofRing (d->mIsocOutRing, irp) || ofRing (d->mFeedbackRing, irp)))
            sFailing = false;
        const NTSTATUS status = sBus (device, irp);
        if (d && fromStart && sFailing && (ofSlots (d->mBulkInSlots, irp) || ofSlots (d->mBulkOutSlots, irp)))
        {
            const uint32_t seen = sServiceSends.load (std::memory_order_relaxed);
            EXPECT_TRUE (tltest::waitUntil ([&] { return sServiceSends.load (std::memory_order_relaxed) >= seen + 2; }, 10000))
                << "no keep-alive pass of the service thread beside the start";
        }
        return status;
    }
};
} // namespace

// The isochronous half of a mixed start plans its first frames while the keep-alive requests of its
// bulk half already run. Here all of them have come back, so it plans the keep-alive frame anew while
// the service thread's keep-alive passes plan it too: both under the streaming files' lock, which the
// thread sanitizer holds them to. The stream runs on with keep-alive requests in flight, its input on
// the instrument's pattern.
TEST_F (BulkStream, TheIsochronousStartPlansItsFramesBesideTheKeepAlivePasses)
{
    plug (8, 8, "kvbbulk,out=iso,keepalive=iso");
    {
        KeepAlivePassesBesideTheStart bus (kd->lowerDriver(), device);
        startClient();
        ASSERT_FALSE (KeepAlivePassesBesideTheStart::sFailing) << "the start sent no isochronous request";
        EXPECT_GT (KeepAlivePassesBesideTheStart::sServiceSends.load(), 0u);
        ASSERT_TRUE (device->mStreamingStarted);
        EXPECT_TRUE (sim::hasDebugLine ("Streaming: isoc out, bulk in"));

        // The passes that planned beside the start have sent keep-alive requests to the bus again.
        EXPECT_TRUE (waitUntil ([this] { return __atomic_load_n (&device->mStreamingParams.mPendingKeepAlive, __ATOMIC_SEQ_CST) > 0; }));
        stepPaced (rig, device, 500);
        EXPECT_GE (capture().mWritePosition, 48000u / 4);
        EXPECT_EQ (captureOffPattern(), 0u);

        // The service thread ends with the device, before the bus driver has its dispatch back.
        unplug();
    }
}

// The stream start sets the current rate on the bulk input endpoint, else on the interrupt input
// endpoint, and reads the clock back there, after the start's rate requests; an isochronous input
// (with bulk output) takes no such requests.
TEST_F (BulkStream, StartSetsAndReadsTheRateOnTheInputPipe)
{
    using Rate = TlSim::Usb::KvbBulkInstrument::RateRequest;
    const struct Case
    {
        const char* instrument;
        bool requests;
    } cases[] = {
        { "kvbbulk", true },
        { "kvbbulk,keepalive=iso,in=int,out=int", true },
        { "kvbbulk,in=iso", false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.instrument);
        plug (8, 8, c.instrument);
        const size_t before = kvb->rateRequests().size();
        startClient();
        ASSERT_TRUE (device->mStreamingStarted);
        const std::vector<Rate> log = kvb->rateRequests();
        std::vector<Rate> reads, sets;
        for (size_t i = before; i < log.size(); ++i)
            (log[i].set ? sets : reads).push_back (log[i]);
        if (!c.requests)
            EXPECT_TRUE (reads.empty());
        else
        {
            ASSERT_EQ (reads.size(), 1u);
            EXPECT_EQ (reads[0].endpoint, TlSim::Usb::kAudioInEndpoint);
            ASSERT_GE (log.size(), before + 2);
            const Rate& set = log[log.size() - 2];
            EXPECT_TRUE (set.set);
            EXPECT_EQ (set.endpoint, TlSim::Usb::kAudioInEndpoint);
            EXPECT_EQ (set.rate, 48000u);
            EXPECT_FALSE (log.back().set);
        }
        unplug();
    }
}

// The chip family's lane format over interrupt endpoints: 512-byte input units in packets of up to
// 1024 bytes (16 frames per block), 964-byte output pieces of 20 frames whose two tails carry the MIDI
// channel's bytes. Both directions stay bit-exact, the MIDI arrives in order and the frame difference
// counter never finds the stream broken.
TEST_F (BulkStream, InterruptLaneFormatStreamsBothWaysWithMidi)
{
    sim::clearDebugLines();
    plug (8, 8, "kvbbulk,keepalive=iso,in=int,out=int");
    startClient();
    ASSERT_TRUE (device->mStreamingStarted);
    EXPECT_TRUE (sim::hasDebugLine ("Streaming: interrupt audio"));
    ASSERT_NE (device->mInterruptAudioInPipe, nullptr);
    ASSERT_NE (device->mInterruptAudioOutPipe, nullptr);
    EXPECT_EQ (device->mBulkInPipe, nullptr);
    EXPECT_EQ (device->m_pcBulkOutPipe, nullptr);
    EXPECT_EQ (device->mRtsBulkInFramesPerBlock, 16u);
    EXPECT_EQ (device->mRtsBulkOutFramesPerBlock, 20u);
    EXPECT_TRUE (device->mInterruptOutLayout);

    std::vector<uint8_t> sent;
    for (int i = 0; i < 200; ++i)
        sent.push_back (uint8_t (i % 4 == 0 ? 0xB0 | (i % 16) : (i * 7) % 0x7F));
    std::vector<uint8_t> received;
    size_t written = 0;
    const AudioSM::Geometry& g = clientFile()->ringGeometry();
    std::vector<int32_t> chunk (size_t (256) * g.channels);
    for (int ms = 0; ms < 1500; ++ms)
    {
        const uint64_t target = totalFrames() + 4096;
        for (uint32_t at = memory().mAudio.mWritePosition + uint32_t (memory().mAudio.mWriteOffset); at < target; at += 256)
        {
            for (uint32_t i = 0; i < 256; ++i)
                for (uint32_t ch = 0; ch < g.channels; ++ch)
                    chunk[size_t (i) * g.channels + ch] = clientSample (ch, at + i);
            AudioSM::writeFrames (memory().mAudio, g, chunk.data(), 256, nullptr);
        }
        if (ms % 50 == 0 && written < sent.size())
        {
            ASSERT_EQ (device->mAj.writeMidi1 (sent.data() + written, 20), 20);
            written += 20;
        }
        stepPaced (rig, device, 1);
        const std::vector<uint8_t> more = kvb->takeMidiReceived();
        received.insert (received.end(), more.begin(), more.end());
    }
    EXPECT_EQ (sim::countDebugLines ("MUST RESTART"), 0u);
    EXPECT_EQ (sim::countDebugLines ("DO_WORK_RESTART_STREAM init"), 0u);
    EXPECT_GE (capture().mWritePosition, 48000u * 14 / 10);
    EXPECT_EQ (captureOffPattern(), 0u);
    const TlSim::Usb::AudioCheck check = kvb->bulkOutputCheck();
    EXPECT_GE (check.verified, 48000u) << "silent " << check.silent << " bad " << check.badSamples;
    EXPECT_EQ (check.badSamples, 0u);
    EXPECT_EQ (check.countBreaks, 0u);
    EXPECT_EQ (received, sent);
}
