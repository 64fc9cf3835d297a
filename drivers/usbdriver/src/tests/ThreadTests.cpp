// The service thread bank and the work thread, on the rig's kernel device where they need one.
#include "KeDispatchLock.h"
#include "KernelThreadBank.h"
#include "QVDevice.h"
#include "UsbDriverRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace sim = kernel::sim;

namespace
{
struct Threads : ::testing::Test
{
    UsbDriverRig rig;
    int port = 0;
    QVKernelDevice* kd = nullptr;
    void SetUp() override
    {
        ASSERT_EQ (rig.load(), STATUS_SUCCESS);
        port = rig.attach ("korrim");
        kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
        ASSERT_NE (kd->device(), nullptr);
    }
    void TearDown() override { EXPECT_EQ (rig.unload(), 0u); }
};
} // namespace

TEST_F (Threads, BankRunsAtPriority24)
{
    PVOID thread = kd->device()->threadBank().threadObject();
    ASSERT_NE (thread, nullptr);
    for (int i = 0; i < 2000 && sim::recordedPriority (static_cast<PKTHREAD> (thread)) != 24; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_EQ (sim::recordedPriority (static_cast<PKTHREAD> (thread)), 24);
    EXPECT_TRUE (sim::hasDebugLine ("KernelThreadBank::Thread::loop"));
}

TEST_F (Threads, StreamRepairIsSingleFlightAndRunsUnderTheDispatchLock)
{
    KernelThreadBank& bank = kd->device()->threadBank();
    // Holding the lock keeps the first repair in progress on the bank thread.
    KeDispatchLock holder;
    KeDispatchLock::lock (&holder, kd, "test holder");
    bank.queueHandleStreamBroken();
    EXPECT_TRUE (sim::hasDebugLine ("KernelThreadBank::queueHandleStreamBroken - queued"));
    for (int i = 0; i < 2000 && !sim::hasDebugLine ("KernelThreadBank::doHandleStreamBroken - processing"); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    bank.queueHandleStreamBroken();
    EXPECT_EQ (sim::countDebugLines ("already queued or currently processing"), 1u);
    EXPECT_FALSE (sim::hasDebugLine ("ENTER m_cKernelDevice.dispatchHandleStreamBroken()"));
    KeDispatchLock::unlock (&holder);
    for (int i = 0; i < 2000 && !sim::hasDebugLine ("EXIT m_cKernelDevice.dispatchHandleStreamBroken()"); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_TRUE (sim::hasDebugLine ("locked by:test holder"));
    EXPECT_TRUE (sim::hasDebugLine ("EXIT m_cKernelDevice.dispatchHandleStreamBroken()"));
}

TEST (ThreadBank, CountersAndWakesWithoutAThread)
{
    sim::clearDebugLines();
    KernelThreadBank bank;
    ASSERT_TRUE (bank.init (nullptr, false));
    bank.addBulkOutRequest();
    bank.addBulkOutRequest();
    bank.addFeedbackTransaction();
    bank.addKeepAliveTransaction();
    bank.addBulkInRequest();
    EXPECT_EQ (bank.bulkOutRequests(), 2);
    bank.setRtsFunc (nullptr); // pending work is discarded
    EXPECT_EQ (bank.bulkOutRequests() + bank.bulkInRequests() + bank.feedbackTransactions() + bank.keepAliveTransactions(), 0);
    bank.queueHandleStreamBroken();
    bank.queueHandleStreamBroken();
    EXPECT_EQ (sim::countDebugLines ("KernelThreadBank::queueHandleStreamBroken - queued"), 1u);
    EXPECT_EQ (sim::countDebugLines ("KernelThreadBank::queueHandleStreamBroken - already queued or currently processing"), 1u);
    {
        sim::ScopedIrql dispatch (DISPATCH_LEVEL);
        EXPECT_FALSE (bank.init (nullptr, false));
    }
    EXPECT_TRUE (sim::hasDebugLine ("***** Invalid IRQ Level in bool KernelThreadBank::init"));
}

TEST_F (Threads, WorkQueueHolds256CodesAndRefusesAfterTerminate)
{
    KernelThread& work = kd->workThread();
    ASSERT_EQ (work.state(), KernelThread::running);
    int blocked = sim::blockedThreadCount();
    // The first code is taken at once and waits for the lock we hold; the queue then fills.
    KeDispatchLock holder;
    KeDispatchLock::lock (&holder, kd, "test holder");
    ASSERT_TRUE (work.queueCmd (0, "test"));
    sim::waitForBlockedThreads (blocked); // the work thread may already be counted as waiting
    for (int i = 0; i < 2000 && !sim::hasDebugLine ("(QVKernelDevice::onThreadWork) - Mutex appears to be locked by:test holder"); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    int accepted = 0;
    for (int i = 0; i < 257; ++i)
        accepted += work.queueCmd (0, "test") ? 1 : 0;
    EXPECT_EQ (accepted, 256);
    KeDispatchLock::unlock (&holder);

    work.terminate();
    EXPECT_TRUE (sim::hasDebugLine ("Thread terminate requested"));
    EXPECT_TRUE (sim::hasDebugLine ("thread terminated"));
    EXPECT_EQ (work.state(), KernelThread::none);
    sim::clearDebugLines();
    EXPECT_FALSE (work.queueCmd (3, "after terminate"));
    EXPECT_TRUE (sim::hasDebugLine ("KernelThread::queueCmd cmd:3 from:after terminate"));
    EXPECT_TRUE (sim::hasDebugLine ("KernelThread::queueCmd(char iCode:3) - atomicRead(&mState) != THREAD_STATE_RUNNING"));
}

namespace
{
std::atomic<int> gServiceCalls { 0 };
std::atomic<bool> gReleaseService { false };
void countingService (QVDevice*)
{
    ++gServiceCalls;
    while (!gReleaseService)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}
} // namespace

TEST_F (Threads, WakesWhileTheBankIsBusyCoalesceIntoOnePass)
{
    KernelThreadBank& bank = kd->device()->threadBank();
    gServiceCalls = 0;
    gReleaseService = false;
    bank.setRtsFunc (countingService);
    bank.wake();
    for (int i = 0; i < 5000 && gServiceCalls == 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    ASSERT_EQ (gServiceCalls, 1);
    for (int i = 0; i < 5; ++i)
        bank.wake(); // the first of these is remembered, the rest fold into it
    gReleaseService = true;
    for (int i = 0; i < 5000 && gServiceCalls < 2; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (gServiceCalls, 2);
    bank.setRtsFunc (nullptr);
}
