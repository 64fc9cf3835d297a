#include "UserTestSupport.h"

#include "zqcore/userruntime.h"
#include "zqcore/userthread.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace
{

// A thread object that lives in the test: the running thread's release never deletes it.
struct OwnedThread : Core::ZqThread
{
    OwnedThread() { setReleaseHook (Core::neverDelete); }
};

// Records what the owner executed: (sender, sequence) pairs.
struct Recorder : Object
{
    std::mutex m;
    std::vector<std::pair<int, int>> seen;
    int64_t handleMessage (uint64_t code, ZqRoutine, uint64_t value) override
    {
        std::lock_guard<std::mutex> lock (m);
        seen.emplace_back (int (code), int (value));
        return int64_t (code * 1000 + value);
    }
};

std::atomic<int> gLoopResult { -1 };

int64_t ownerRunsLoop (void*, Core::ZqThread* self)
{
    gLoopResult = self->runMessageLoop (nullptr, nullptr, nullptr, nullptr, nullptr, -1) ? 1 : 0;
    return gLoopResult;
}

// waitForExit answers false once the thread has ended, so the tests also wait on the identifier.
void joinThread (Core::ZqThread& t)
{
    t.waitForExit (nullptr);
    while (t.isRunning())
        std::this_thread::yield();
}

// Starts a thread running its message loop and waits until it accepts messages.
void startLoop (OwnedThread& t)
{
    gLoopResult = -1;
    ASSERT_TRUE (t.create (nullptr, ownerRunsLoop, true));
    while (!t.isMessaging())
        std::this_thread::yield();
}

void stopLoop (OwnedThread& t)
{
    t.quitMessageLoop();
    joinThread (t);
    EXPECT_EQ (gLoopResult, 1);
}

} // namespace

TEST (UserThreads, TwoProducersKeepTheirOwnOrder)
{
    OwnedThread owner;
    Recorder recorder;
    recorder.setReleaseHook (Core::neverDelete);
    startLoop (owner);
    auto produce = [&] (int sender)
    {
        for (int i = 0; i < 1000; ++i)
            while (!owner.postTo (&recorder, uint64_t (sender), nullptr, uint64_t (i)))
                std::this_thread::yield();
    };
    std::thread a (produce, 1), b (produce, 2);
    a.join();
    b.join();
    // A synchronous send behind all posts returns once everything before it ran.
    EXPECT_EQ (owner.sendTo (&recorder, 3, nullptr, 0), 3000);
    stopLoop (owner);
    ASSERT_EQ (recorder.seen.size(), 2001u);
    int next[3] = { 0, 0, 0 };
    for (auto [sender, sequence] : recorder.seen)
    {
        if (sender == 3)
            continue;
        EXPECT_EQ (sequence, next[sender]);
        next[sender] = sequence + 1;
    }
    EXPECT_EQ (next[1], 1000);
    EXPECT_EQ (next[2], 1000);
    EXPECT_EQ (recorder.refCount(), 0); // every message gave its target back
}

TEST (UserThreads, ProcessMessagesHonoursMaximumAndZeroWait)
{
    // Processing happens on the owner: here the test thread owns a thread object of its own.
    struct Self : Core::ZqThread
    {
        int64_t run (void*) override
        {
            static auto count = [] (uint64_t, ZqRoutine, uint64_t) -> int64_t { return 0; };
            enableMessaging();
            for (int i = 0; i < 5; ++i)
                post (count, 0, nullptr, 0);
            int first = processMessages (3, 0);
            int second = processMessages (0, 0);
            int empty = processMessages (0, 0);
            counts = first * 100 + second * 10 + empty;
            return 0;
        }
        int64_t counts = 0;
    } self;
    self.setReleaseHook (Core::neverDelete);
    ASSERT_TRUE (self.create (nullptr, nullptr, false));
    joinThread (self); // the counts were stored before the identifier was cleared
    EXPECT_EQ (self.counts, 320);
}

TEST (UserThreads, SendRunsInlineOnTheOwnerWaitsElsewhereAndRefusesWithoutMessaging)
{
    OwnedThread owner;
    Recorder recorder;
    recorder.setReleaseHook (Core::neverDelete);
    EXPECT_EQ (owner.sendTo (&recorder, 1, nullptr, 2), -1); // messaging off: -1 at once
    EXPECT_FALSE (owner.postTo (&recorder, 1, nullptr, 2));
    Core::ZqThread::Message m;
    EXPECT_EQ (owner.queueMessage (&m), Core::kErrState);
    EXPECT_EQ (owner.queueMessage (nullptr), Core::kErrArgument);
    EXPECT_EQ (recorder.refCount(), 0);

    startLoop (owner);
    EXPECT_EQ (owner.sendTo (&recorder, 4, nullptr, 5), 4005);
    EXPECT_EQ (owner.call ([] (uint64_t v) -> int64_t { return int64_t (v) * 2; }, 21), 42);
    EXPECT_EQ (owner.call (nullptr, 21), 0);
    // From the owner itself the message runs inline (a queued one would wait for itself forever).
    static OwnedThread* target;
    target = &owner;
    EXPECT_EQ (
        owner.call ([] (uint64_t) -> int64_t { return target->call ([] (uint64_t v) -> int64_t { return int64_t (v) + 1; }, 9); }, 0), 10);
    stopLoop (owner);
    EXPECT_EQ (owner.messageState(), 0);
}

TEST (UserThreads, MessagesQueuedWhenTheLoopEndsAreCancelledAndLaterOnesRefused)
{
    OwnedThread owner;
    static std::atomic<bool> ran { false }, idle { false };
    ran = idle = false;
    // The sender sends while the loop is in its idle callback, which ends the loop once the message
    // waits in the queue: that message is cancelled (it never runs), not refused.
    auto body = [] (void*, Core::ZqThread* self) -> int64_t
    {
        return self->runMessageLoop (
                   nullptr, nullptr,
                   [] (Core::ZqThread* thread, void*, int64_t) -> int64_t
                   {
                       idle = true;
                       while (!thread->hasQueuedMessages())
                           std::this_thread::yield();
                       return -1;
                   },
                   nullptr, nullptr, 0)
                   ? 1
                   : 0;
    };
    ASSERT_TRUE (owner.create (nullptr, body, true));
    while (!idle)
        std::this_thread::yield();
    auto work = [] (uint64_t) -> int64_t
    {
        ran = true;
        return 5;
    };
    int64_t result = 0;
    std::thread sender ([&] { result = owner.call (work, 0); });
    sender.join(); // returns: the queued message was cancelled, never left waiting
    EXPECT_EQ (result, -1);
    EXPECT_FALSE (ran);
    while (owner.isRunning()) // the loop may have ended before the send returned
        std::this_thread::yield();
    EXPECT_EQ (owner.threadState(), 2u);
    EXPECT_EQ (owner.messageState(), 0);
    // With the loop ended a message is refused at once, and does not run either.
    EXPECT_EQ (owner.call (work, 0), -1);
    EXPECT_FALSE (ran);
}

TEST (UserThreads, IdleCallbackEndingTheLoopAndPerWakeCallbacks)
{
    OwnedThread owner;
    static int idleCalls, wakeCalls;
    idleCalls = wakeCalls = 0;
    auto body = [] (void*, Core::ZqThread* self) -> int64_t
    {
        bool ok = self->runMessageLoop (
            nullptr, nullptr, [] (Core::ZqThread*, void*, int64_t) -> int64_t { return ++idleCalls < 3 ? 0 : -1; },
            [] (Core::ZqThread*, void*) { ++wakeCalls; }, nullptr, 0);
        gLoopResult = ok ? 1 : 0;
        return 0;
    };
    gLoopResult = -1;
    ASSERT_TRUE (owner.create (nullptr, body, true));
    joinThread (owner);
    EXPECT_EQ (gLoopResult, 1);
    EXPECT_EQ (idleCalls, 3);
    EXPECT_EQ (wakeCalls, 2); // after each idle pass that found nothing, not after the ending one
    // A loop on a thread that is not the object's own is refused and still signals its event.
    Core::Event started;
    ASSERT_EQ (started.create (true, false), Core::kOk);
    user_tests::pieces();
    EXPECT_FALSE (owner.runMessageLoop (nullptr, &started, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ (started.wait (0), Core::kOk);
    EXPECT_NE (user_tests::joined().find ("Core::ZqThread::runMessageLoop enableMessaging() failed"), std::string::npos);
}

TEST (UserThreads, CreateAndWaitForExitRules)
{
    OwnedThread t;
    static std::atomic<bool> release { false };
    release = false;
    static std::atomic<bool> selfWait { true };
    auto body = [] (void*, Core::ZqThread* self) -> int64_t
    {
        selfWait = self->waitForExit (nullptr);
        while (!release)
            std::this_thread::yield();
        return 7;
    };
    EXPECT_FALSE (t.waitForExit (nullptr)); // nothing runs
    ASSERT_TRUE (t.create (nullptr, body, true));
    EXPECT_TRUE (t.isRunning());
    user_tests::pieces();
    EXPECT_FALSE (t.create (nullptr, body, false));
    EXPECT_NE (user_tests::joined().find ("Core::ZqThread::create - already created"), std::string::npos);
    std::thread releaser (
        []
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            release = true;
        });
    int64_t value = 0;
    EXPECT_TRUE (t.waitForExit (&value));
    releaser.join();
    EXPECT_EQ (value, 7);
    EXPECT_FALSE (selfWait.load());
    EXPECT_FALSE (t.waitForExit (&value)); // ended
    EXPECT_EQ (t.threadState(), 2u);

    // exit() ends the thread with its value, from its own thread only.
    release = false;
    auto exiting = [] (void*, Core::ZqThread* self) -> int64_t
    {
        while (!release)
            std::this_thread::yield();
        self->exit (11);
        return 99;
    };
    EXPECT_FALSE (t.exit (3));
    ASSERT_TRUE (t.create (nullptr, exiting, true));
    std::thread releaser2 (
        []
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            release = true;
        });
    EXPECT_TRUE (t.waitForExit (&value));
    releaser2.join();
    EXPECT_EQ (value, 11);
    EXPECT_EQ (t.threadState(), 2u);
}

TEST (UserThreads, RegistryAfterInit)
{
    ZqCore::init ("t");
    ASSERT_NE (Core::ZqThread::mainThread(), nullptr);
    EXPECT_EQ (Core::ZqThread::current(), Core::ZqThread::mainThread());
    EXPECT_TRUE (Core::ZqThread::mainThread()->isMainThread());
    EXPECT_TRUE (Core::isInitThread());
    EXPECT_FALSE (Core::ZqThread::exitCurrent (0)); // refused on the init thread
    Core::ZqThread* seen = nullptr;
    bool initThreadThere = true;
    std::thread foreign (
        [&]
        {
            seen = Core::ZqThread::current();
            initThreadThere = Core::isInitThread();
        });
    foreign.join();
    ASSERT_NE (seen, nullptr);
    EXPECT_EQ (seen->kind(), Core::ZqThread::kForeignThread);
    EXPECT_FALSE (initThreadThere);
    EXPECT_FALSE (seen->create (nullptr, nullptr, false));

    OwnedThread t;
    static Core::ZqThread* inside;
    ASSERT_TRUE (t.create (
        nullptr,
        [] (void*, Core::ZqThread*) -> int64_t
        {
            inside = Core::ZqThread::current();
            return 0;
        },
        false));
    t.waitForExit (nullptr);
    EXPECT_EQ (inside, &t);
    Core::term();
    EXPECT_EQ (Core::tlsIndex(), 0xFFFFFFFFu);
}

TEST (UserSync, TheResultCodesAreTheTablesNumbers)
{
    const std::pair<int32_t, uint32_t> codes[] = {
        { Core::kOk, 0 },
        { Core::kErrWaitFailed, 0x80000000 },
        { Core::kErrArgument, 0x80000001 },
        { Core::kErrState, 0x80000003 },
        { Core::kErrNoHandle, 0x8000000b },
        { Core::kErrTimeout, 0x8000000c },
        { Core::kErrAbandoned, 0x8000000d },
    };
    for (const auto& [code, expected] : codes)
        EXPECT_EQ (uint32_t (code), expected);
}

TEST (UserSync, EventsAndSemaphoresReportTheirCodes)
{
    Core::Event none;
    EXPECT_EQ (none.wait (0), Core::kErrNoHandle);
    EXPECT_EQ (none.set(), Core::kErrState);
    Core::Event automatic;
    ASSERT_EQ (automatic.create (false, true), Core::kOk);
    EXPECT_EQ (automatic.wait (-2), Core::kErrArgument);
    EXPECT_EQ (automatic.reset(), Core::kErrState);
    EXPECT_EQ (automatic.wait (0), Core::kOk);
    EXPECT_EQ (automatic.wait (0), Core::kErrTimeout); // consumed by the first wait
    Core::Event manual;
    ASSERT_EQ (manual.create (true, false), Core::kOk);
    EXPECT_EQ (manual.set(), Core::kOk);
    EXPECT_EQ (manual.wait (0), Core::kOk);
    EXPECT_EQ (manual.wait (-1), Core::kOk);
    EXPECT_EQ (manual.reset(), Core::kOk);
    EXPECT_EQ (manual.wait (1), Core::kErrTimeout);

    EXPECT_EQ (Core::semaphoreInit (nullptr, 0), Core::kErrArgument);
    win32::HANDLE s = nullptr;
    EXPECT_EQ (Core::semaphoreInit (&s, -1), Core::kErrArgument);
    EXPECT_EQ (Core::semaphoreAcquire (&s, 0), Core::kErrNoHandle);
    EXPECT_EQ (Core::semaphoreAcquire (nullptr, 0), Core::kErrArgument);
    ASSERT_EQ (Core::semaphoreInit (&s, 1), Core::kOk);
    EXPECT_EQ (Core::semaphoreTryAcquire (&s), Core::kOk);
    EXPECT_EQ (Core::semaphoreTryAcquire (&s), Core::kErrTimeout);
    EXPECT_EQ (Core::semaphoreRelease (&s), Core::kOk);
    EXPECT_EQ (Core::semaphoreAcquire (&s, -1), Core::kOk);
    Core::semaphoreTerm (&s);
    EXPECT_EQ (s, nullptr);
    EXPECT_EQ (Core::semaphoreRelease (&s), Core::kErrNoHandle);
    Core::ZqSemaphore negative (-1);
    EXPECT_EQ (*negative.get(), nullptr);

    win32::HANDLE m = nullptr;
    Core::mutexInit (&m);
    Core::mutexAcquire (&m);
    bool otherGot = true;
    std::thread ([&] { otherGot = Core::mutexTryAcquire (&m); }).join();
    EXPECT_FALSE (otherGot);
    Core::mutexRelease (&m);
    std::thread (
        [&]
        {
            otherGot = Core::mutexTryAcquire (&m);
            Core::mutexRelease (&m);
        })
        .join();
    EXPECT_TRUE (otherGot);
    Core::mutexTerm (&m);
    EXPECT_FALSE (Core::mutexTryAcquire (&m));
}
