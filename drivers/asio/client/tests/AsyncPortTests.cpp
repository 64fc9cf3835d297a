// The asynchronous vendor port: open and close results, queueing limits, triggers and polling.
#include "TestSupport.h"

using namespace asio_client;
using namespace asio_client::testing;

namespace
{

struct AsyncPortTest : ::testing::Test
{
    TempRegistry registry;
    InstalledDriver fake;
    FakeDevice& dev = fake.driver.add ("\\\\?\\usb#a", 1);
    win32::HANDLE event = reinterpret_cast<win32::HANDLE> (uintptr_t (0x4242));

    struct Done
    {
        uint64_t cookie;
        int code, length;
    };
    static void collect (uint64_t user, uint64_t cookie, int code, int length)
    {
        reinterpret_cast<std::vector<Done>*> (uintptr_t (user))->push_back ({ cookie, code, length });
    }
};

TEST_F (AsyncPortTest, OpenResultsFollowTheDriversStatus)
{
    const struct
    {
        int32_t status;
        int result;
    } cases[] = { { 0, 0 }, { int32_t (0xC0000038), 0 }, { int32_t (0xC000000D), 3 }, { int32_t (0xC0000184), 2 }, { 1, 2 } };
    for (auto& c : cases)
    {
        OpenDevice d (dev, nullptr, false);
        dev.asyncOpenStatus = c.status;
        EXPECT_EQ (d->asyncOpen (event), c.result) << std::hex << c.status;
        EXPECT_EQ (d->asyncState(), c.result == 0 ? 4 : 2);
    }
    OpenDevice d (dev, nullptr, false);
    dev.asyncOpenStatus = 0;
    EXPECT_EQ (d->asyncOpen (event), 0);
    EXPECT_EQ (d->asyncOpen (event), 2);
    EXPECT_EQ (d->asyncArea()->completionEvent, uint64_t (0x4242));
    const auto calls = fake.driver.calls();
    for (auto& c : calls)
        if (c.code == QVIOCTL_VENDOR_ASYNC_OPEN)
        {
            EXPECT_EQ (c.inputLength, 20u);
            EXPECT_EQ (c.outputLength, 20u);
        }
    EXPECT_EQ (d->asyncClose(), 0);
    EXPECT_EQ (d->asyncArea()->portState, 1u);
    EXPECT_EQ (d->asyncState(), 2);
    d->release (true);
    EXPECT_EQ (d->asyncOpen (event), 2); // closed device
}

TEST_F (AsyncPortTest, WritesAreCheckedQueuedAndTriggeredOnce)
{
    OpenDevice d (dev, nullptr, false);
    std::vector<uint8_t> big (8193, 1);
    EXPECT_EQ (d->asyncWrite (big.data(), 8193, 1), 2); // not open yet
    ASSERT_EQ (d->asyncOpen (event), 0);
    EXPECT_EQ (d->asyncWrite (big.data(), 8193, 1), 3);
    EXPECT_EQ (d->asyncWrite (nullptr, 4, 1), 3);
    EXPECT_EQ (d->asyncWrite (nullptr, 0, 1), 1); // an empty block
    for (int i = 1; i < 128; ++i)
        ASSERT_EQ (d->asyncWrite (big.data(), 8192, uint64_t (i)), 1) << i;
    EXPECT_EQ (d->asyncWrite (big.data(), 1, 999), 4);
    EXPECT_EQ (fake.driver.count (QVIOCTL_VENDOR_ASYNC_TRIGGER_OUT), 1u);
    EXPECT_EQ (d->asyncArea()->outTail.inFlight, 128u);
    // The driver finishes the first three in three ways.
    d->asyncArea()->out[0].state = 3;
    d->asyncArea()->out[1].state = 4;
    d->asyncArea()->out[2].state = 5;
    d->asyncArea()->out[3].state = 2;
    std::vector<Done> done;
    EXPECT_TRUE (d->asyncPollWrites (collect, uint64_t (reinterpret_cast<uintptr_t> (&done))));
    ASSERT_EQ (done.size(), 3u);
    EXPECT_EQ (done[0].code, 0);
    EXPECT_EQ (done[0].length, 0);
    EXPECT_EQ (done[1].code, 5);
    EXPECT_EQ (done[2].code, 6);
    EXPECT_EQ (done[2].cookie, 2u);
    EXPECT_EQ (d->asyncArea()->out[0].state, 0);
    // A port the driver stopped queues nothing and reports nothing.
    d->asyncArea()->portState = 2;
    EXPECT_EQ (d->asyncWrite (big.data(), 1, 1), 2);
    EXPECT_FALSE (d->asyncPollWrites (collect, 0));
}

TEST_F (AsyncPortTest, AFailedTriggerUndoesTheBlock)
{
    OpenDevice d (dev, nullptr, false);
    ASSERT_EQ (d->asyncOpen (event), 0);
    dev.triggersFail = true;
    uint8_t b[4] = {};
    EXPECT_EQ (d->asyncWrite (b, 4, 1), 2);
    EXPECT_EQ (d->asyncArea()->out[0].state, 0);
    EXPECT_EQ (d->asyncArea()->outTail.inFlight, 0u);
    EXPECT_EQ (d->asyncArea()->outTail.nextFill, 0u);
    EXPECT_EQ (d->asyncRead (b, 4, 1), 2);
    EXPECT_EQ (d->asyncArea()->in[0].state, 0);
}

TEST_F (AsyncPortTest, AReadCopiesNoMoreThanItAskedForWhateverLengthTheDriverWrote)
{
    OpenDevice d (dev, nullptr, false);
    ASSERT_EQ (d->asyncOpen (event), 0);
    std::vector<uint8_t> small (100 + 16, 0xEE), full (200, 0);
    EXPECT_EQ (d->asyncRead (nullptr, 10, 1), 3);
    EXPECT_EQ (d->asyncRead (small.data(), 0, 1), 3);
    EXPECT_EQ (d->asyncRead (small.data(), 8193, 1), 3);
    ASSERT_EQ (d->asyncRead (small.data(), 100, 7), 1);
    ASSERT_EQ (d->asyncRead (full.data(), 200, 8), 1);
    EXPECT_EQ (fake.driver.count (QVIOCTL_VENDOR_ASYNC_TRIGGER_IN), 1u);
    AsyncBlock& a = d->asyncArea()->in[0];
    EXPECT_EQ (a.length, 100u);
    EXPECT_EQ (a.destination, uint64_t (reinterpret_cast<uintptr_t> (small.data())));
    std::memset (a.data, 0x55, sizeof a.data);
    a.length = 5000; // more than asked for
    a.state = 3;
    AsyncBlock& b = d->asyncArea()->in[1];
    std::memset (b.data, 0x66, 150);
    b.length = 150;
    b.state = 3;
    std::vector<Done> done;
    EXPECT_TRUE (d->asyncPollReads (collect, uint64_t (reinterpret_cast<uintptr_t> (&done))));
    ASSERT_EQ (done.size(), 2u);
    EXPECT_EQ (done[0].cookie, 7u);
    EXPECT_EQ (done[0].length, 100);
    EXPECT_EQ (small[99], 0x55);
    EXPECT_EQ (small[100], 0xEE); // nothing beyond the buffer
    EXPECT_EQ (done[1].length, 150);
    EXPECT_EQ (full[149], 0x66);
    EXPECT_EQ (full[150], 0);
}

} // namespace
