// Available frames and the ring skip, the bounded buffer-switch passes, the audio thread's
// registration and wakes, the driver-ring checks, and the notices a device posts.
#include "TestSupport.h"

#include "win32/Sync.h"

#include <chrono>
#include <thread>

using namespace asio_client;
using namespace asio_client::testing;

namespace
{

struct AudioThreadTest : ::testing::Test
{
    TempRegistry registry;
    InstalledDriver fake;
    FakeDevice& dev = fake.driver.add ("\\\\?\\usb#vid_1935&pid_000c#1", 5);
    RecordingOwner owner;

    void setWritePosition (uint32_t base, int32_t offset = 0)
    {
        dev.block->mAudio.mWritePosition = base;
        dev.block->mAudio.mWriteOffset = offset;
    }
};

TEST_F (AudioThreadTest, AvailableFramesIsZeroUntilTheDriverSetsTheReadPosition)
{
    OpenDevice d (dev);
    ASSERT_TRUE (d->start (&owner, false));
    setWritePosition (5000);
    EXPECT_EQ (d->clientBlock()->readPosition, 0xFFFFFFFFu);
    EXPECT_EQ (d->availableFrames(), 0u);
    d->apcBufferswitch();
    EXPECT_EQ (owner.switchCount.load(), 0);
    // The write position is the sum of the base and the offset, modulo 2^32.
    d->clientBlock()->readPosition = 0xFFFFFF00u;
    setWritePosition (0x80, 0x40);
    EXPECT_EQ (d->availableFrames(), 0x1C0u);
    d->stopStreaming();
}

TEST_F (AudioThreadTest, FallingBehindByMoreThanARingSkipsOneRingAndKeepsOutputAligned)
{
    OpenDevice d (dev);
    ASSERT_TRUE (d->start (&owner, false));
    const uint32_t ring = dev.block->mAudio.mFrames;
    ASSERT_GT (ring, 0u);
    ClientBlock* cb = d->clientBlock();
    cb->readPosition = 1000;
    cb->ring.mWritePosition = 777;
    setWritePosition (1000 + ring + 10);
    EXPECT_EQ (d->availableFrames(), 10u);
    EXPECT_EQ (cb->readPosition, 1000 + ring);
    EXPECT_EQ (cb->ring.mWritePosition, 777 + ring);
    // Exactly a ring behind is not beyond it.
    cb->readPosition = 0;
    setWritePosition (ring);
    EXPECT_EQ (d->availableFrames(), ring);
    EXPECT_EQ (cb->readPosition, 0u);
    d->stopStreaming();
}

TEST_F (AudioThreadTest, AWakeRunsAtMostThreePasses)
{
    OpenDevice d (dev);
    ASSERT_TRUE (d->start (&owner, false));
    d->clientBlock()->readPosition = 0;
    setWritePosition (1000);
    owner.consume = true; // the owner takes all it is offered
    d->apcBufferswitch();
    EXPECT_EQ (owner.switches, std::vector<uint32_t> ({ 1000 }));
    owner.switches.clear();
    owner.consume = false; // a host that never catches up
    setWritePosition (2000);
    d->apcBufferswitch();
    EXPECT_EQ (owner.switches, std::vector<uint32_t> ({ 1000, 1000, 1000 }));
    owner.switches.clear();
    // Fewer than notifySize frames: no pass.
    d->clientBlock()->readPosition = 1900;
    d->apcBufferswitch();
    EXPECT_TRUE (owner.switches.empty());
    d->stopStreaming();
}

TEST_F (AudioThreadTest, TheAudioThreadRegistersItsOwnHandleAndRunsOnTheDriversEvent)
{
    uint64_t thread = 0, event = 0;
    std::vector<std::pair<uint64_t, uint64_t>> registrations;
    fake.driver.intercept = [&] (const Call& c, void*) -> std::optional<bool>
    {
        if (c.code == QVIOCTL_REGISTER_THREADED_CLIENT_AUDIO)
        {
            QvThreadRegistration r;
            std::memcpy (&r, c.record.data(), 16);
            EXPECT_TRUE (c.streaming);
            registrations.push_back ({ r.mThread, r.mEvent });
            if (r.mThread)
            {
                thread = r.mThread;
                event = r.mEvent;
            }
        }
        return std::nullopt;
    };
    OpenDevice d (dev);
    ASSERT_TRUE (d->start (&owner, false));
    ASSERT_NE (event, 0u);
    EXPECT_NE (thread, 0u);
    d->clientBlock()->readPosition = 0;
    setWritePosition (256);
    win32::SetEvent (reinterpret_cast<win32::HANDLE> (uintptr_t (event)));
    for (int i = 0; i < 200 && owner.switchCount.load() == 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_EQ (owner.switchCount.load(), 1);
    d->stopStreaming();
    fake.driver.intercept = nullptr;
    ASSERT_GE (registrations.size(), 2u);
    EXPECT_EQ (registrations.back(), (std::pair<uint64_t, uint64_t> (0, 0)));
}

TEST_F (AudioThreadTest, ADriverRingThatIsNoRingIsNotRead)
{
    struct Case
    {
        const char* name;
        uint32_t frames, channels, audioBytesPerFrame, bytesPerFrame;
    } cases[] = {
        { "no frames", 0, 2, 8, 8 },
        { "over 0x4000 frames", 0x4001, 2, 8, 8 },
        { "over 32 channels", 1024, 33, 132, 132 },
        { "frame size not the channels", 1024, 2, 12, 12 },
        { "bytes per frame not audio plus extra", 1024, 2, 8, 10 },
        { "frames beyond the sample area", 0x4000, 32, 128, 128 },
    };
    OpenDevice d (dev);
    ASSERT_TRUE (d->start (&owner, false));
    BufferBlock input;
    input.allocate (0, 2, 256, true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AudioSM& r = dev.block->mAudio;
        AudioSM::init (r, 2, 0, 48000, 0);
        for (uint32_t i = 0; i < 512; ++i)
            reinterpret_cast<int32_t*> (r.mSamples)[i] = 0x1000 + int32_t (i);
        r.mFrames = c.frames;
        r.mChannels = c.channels;
        r.mAudioBytesPerFrame = c.audioBytesPerFrame;
        r.mBytesPerFrame = c.bytesPerFrame;
        d->clientBlock()->readPosition = 0;
        setWritePosition (300);
        AudioSM::Geometry g;
        EXPECT_FALSE (d->driverGeometry (g));
        EXPECT_EQ (d->availableFrames(), 0u);
        transferInputGeneric (d.device, &input, 0, nullptr, nullptr);
        EXPECT_EQ (input.half[0][0], 0);
        EXPECT_EQ (input.half[0][256], 0);
        EXPECT_EQ (d->clientBlock()->readPosition, 256u); // the ring still advances
    }
    d->stopStreaming();
}

// Notices land on a window of this thread; the test takes them from the queue.
struct NoticeTest : AudioThreadTest
{
    win32::HWND window = nullptr;
    void SetUp() override
    {
        win32::WNDCLASSA wc {};
        wc.lpfnWndProc = win32::DefWindowProcA;
        wc.lpszClassName = "ClientNoticeTestWindow";
        win32::RegisterClassA (&wc);
        window = win32::CreateWindowExA (0, "ClientNoticeTestWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE (window, nullptr);
        takeMessages();
    }
    void TearDown() override
    {
        win32::DestroyWindow (window);
        win32::UnregisterClassA ("ClientNoticeTestWindow", nullptr);
    }
};

TEST_F (NoticeTest, NotificationBitsBecomeTheirMessages)
{
    struct Case
    {
        const char* name;
        uint32_t bits, value;
        bool streaming;
        std::vector<std::pair<win32::UINT, win32::WPARAM>> expected;
    } cases[] = {
        { "repaired and channel map while streaming", 2 | 0x4000, 0, true, { { win32::WM_USER + 1, 0 } } },
        { "repaired and channel map while stopped", 2 | 0x4000, 0, false, { { win32::WM_USER + 5, 0x4000 } } },
        { "settings while streaming", 8, 0, true, { { win32::WM_USER + 4, 0 } } },
        { "rate at the current rate", 1, 48000, true, {} },
        { "rate at another rate", 1, 44100, true, { { win32::WM_USER + 2, 44100 } } },
        { "rate while stopped", 1, 44100, false, {} },
        { "rate, map and name",
          1 | 0x4000 | 0x8000,
          96000,
          true,
          { { win32::WM_USER + 2, 96000 }, { win32::WM_USER + 5, 0x4000 }, { win32::WM_USER + 5, 0x8000 } } },
        { "bits not acted on", 4 | 16 | 0x1000 | 0x2000, 0, true, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OpenDevice d (dev, window);
        d->setStreamFormat (owner.format);
        if (c.streaming)
        {
            ASSERT_TRUE (d->start (&owner, false));
        }
        const int32_t before = d->refCount();
        dev.notification = (uint64_t (c.value) << 32) | c.bits;
        d->onNotification();
        EXPECT_EQ (dev.notification, 0u); // fetched and cleared
        const auto messages = takeMessages();
        ASSERT_EQ (messages.size(), c.expected.size());
        for (size_t i = 0; i < messages.size(); ++i)
        {
            EXPECT_EQ (messages[i].message, c.expected[i].first);
            EXPECT_EQ (messages[i].wParam, c.expected[i].second);
            EXPECT_EQ (messages[i].lParam, win32::LPARAM (reinterpret_cast<intptr_t> (d.device)));
        }
        // Each posted message holds a reference until the receiver drops it.
        EXPECT_EQ (d->refCount(), before + int32_t (messages.size()));
        for (size_t i = 0; i < messages.size(); ++i)
            d->QVObject::release();
        d->stopStreaming();
    }
}

TEST_F (NoticeTest, APostThatFailsDropsItsReferenceAtOnce)
{
    OpenDevice d (dev, window);
    win32::DestroyWindow (window);
    const int32_t before = d->refCount();
    dev.notification = 0x8000;
    d->onNotification();
    EXPECT_EQ (d->refCount(), before);
    window = nullptr;
}

TEST_F (NoticeTest, TheNotificationThreadDeliversWhatTheDriverSignals)
{
    uint64_t event = 0;
    fake.driver.intercept = [&] (const Call& c, void*) -> std::optional<bool>
    {
        if (c.code == QVIOCTL_REGISTER_THREADED_CLIENT_NOTIFICATION)
        {
            QvThreadRegistration r;
            std::memcpy (&r, c.record.data(), 16);
            EXPECT_FALSE (c.streaming);
            if (r.mEvent)
                event = r.mEvent;
        }
        return std::nullopt;
    };
    {
        OpenDevice d (dev, window);
        ASSERT_NE (event, 0u);
        dev.notification = 0x8000;
        win32::SetEvent (reinterpret_cast<win32::HANDLE> (uintptr_t (event)));
        std::vector<win32::MSG> messages;
        for (int i = 0; i < 200 && messages.empty(); ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            messages = takeMessages();
        }
        ASSERT_EQ (messages.size(), 1u);
        EXPECT_EQ (messages[0].message, win32::WM_USER + 5);
        EXPECT_EQ (messages[0].wParam, 0x8000u);
        d->QVObject::release();
    }
    fake.driver.intercept = nullptr;
    // Registered on open and unregistered at close, both from the notification thread.
    size_t reg = 0, unreg = 0;
    for (auto& c : fake.driver.calls())
        if (c.code == QVIOCTL_REGISTER_THREADED_CLIENT_NOTIFICATION)
        {
            QvThreadRegistration r;
            std::memcpy (&r, c.record.data(), 16);
            (r.mThread ? reg : unreg) += 1;
        }
    EXPECT_EQ (reg, 1u);
    EXPECT_EQ (unreg, 1u);
}

} // namespace
