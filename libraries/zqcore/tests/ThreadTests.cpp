/*
 * Runs library threads and their message loops on the simulated kernel, checking order, results,
 * idle wakes, exit values and shutdown. A test starts a thread, waits until its loop reports that
 * it runs, posts or sends work to it and then ends it. Gates and counts of blocked threads hold a
 * thread at a known point, so that the outcome does not depend on scheduling. The fixture starts
 * and stops the library around each test and requires the pool to be free of leaks afterwards.
 */
#include "zqcore/zqthread.h"

#include "zqcore/coreinit.h"
#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using Core::ZqThread;

namespace
{

// A thread object running the message loop with a wake function, as the driver's main thread does.
struct LoopThread
{
    ZqThread* thread = nullptr;
    Core::Event started;
    // Atomic, because the loop's thread increments it while the test reads it.
    std::atomic<int> wakes { 0 };
    int32_t timeout;

    explicit LoopThread (int32_t t = 1000) : timeout (t)
    {
        Core::eventInit (&started, true, false);
        thread = new ZqThread (Core::kThreadKindDriverMain);
        // Objects start with a count of 0. The test's own reference keeps this one valid after the
        // thread has ended, until the destructor releases it.
        thread->retain();
        EXPECT_TRUE (thread->create (this, body, true));
        // Returns once the loop has signalled the event, so messages posted after construction
        // find a running loop.
        Core::eventWait (&started, -1);
    }
    // The order matters: ask the loop to end, wait for the thread, then drop the reference. The
    // thread uses this structure as its context, so it must be finished before the memory goes.
    ~LoopThread()
    {
        thread->quitMessageLoop();
        thread->waitForExit (nullptr);
        thread->release();
    }
    static intptr_t body (void* context, ZqThread* t)
    {
        auto* self = static_cast<LoopThread*> (context);
        t->runMessageLoop (nullptr, &self->started, nullptr, wake, self, self->timeout);
        return 42;
    }
    static void wake (ZqThread*, void* context) { ++static_cast<LoopThread*> (context)->wakes; }
};

struct ZqThreads : ::testing::Test
{
    uint64_t mark = 0;
    void SetUp() override
    {
        // Taken before init, so that whatever init itself allocates is part of the leak check.
        mark = kernel::sim::poolMark();
        ZqCore::init ("UsbDriver");
    }
    void TearDown() override
    {
        // The system threads are joined after term and before the leak check; a thread still
        // ending could hold pool memory and be reported as a leak.
        Core::term();
        kernel::sim::joinSystemThreads();
        // Everything the library and the threads took from the pool is back.
        EXPECT_TRUE (kernel::sim::reportPoolLeaks (mark).empty());
    }
};

std::mutex gLogMutex;
// Shared by several tests and never emptied by the fixture, so a test that counts entries clears
// it first.
std::vector<uint64_t> gLog;

// Packs the code into the upper and the value into the lower 32 bits, so values must stay below
// 2^32. Code 7 with value 3 is stored as 7 << 32 | 3 and returns 4, which lets a sender recognise
// its own result.
int64_t record (uint64_t code, ZqRoutine, uint64_t value)
{
    std::lock_guard<std::mutex> lock (gLogMutex);
    gLog.push_back (code << 32 | value);
    return int64_t (value) + 1;
}

} // namespace

TEST_F (ZqThreads, TwoPostersKeepTheirOrderUnderLoad)
{
    gLog.clear();
    kernel::sim::clearDebugLines();
    LoopThread loop;
    EXPECT_TRUE (kernel::sim::hasDebugLine ("Core::ZqThread::ZqThread DriverMainThread"));
    constexpr uint64_t kPerSender = 5000;
    auto poster = [&] (uint64_t sender)
    {
        // A refused post is repeated with the same i before moving on. Skipping it would leave a
        // gap in the sequence checked below.
        for (uint64_t i = 0; i < kPerSender; ++i)
            while (!loop.thread->postFunction (record, sender, nullptr, i))
                std::this_thread::yield();
    };
    std::thread a (poster, 1), b (poster, 2);
    a.join();
    b.join();
    // The call waits for its result and is queued behind the posts, so they have run when it
    // returns. Without it the size check could come too early.
    EXPECT_EQ (loop.thread->callOnThread ([] (uint64_t v) -> int64_t { return int64_t (v * 2); }, 21), 42);
    std::lock_guard<std::mutex> lock (gLogMutex);
    ASSERT_EQ (gLog.size(), 2 * kPerSender);
    // Indexed by sender, 1 or 2, with slot 0 unused. Order is required within one sender, while
    // the two may interleave freely.
    uint64_t next[3] = { 0, 0, 0 };
    for (uint64_t entry : gLog)
    {
        uint64_t sender = entry >> 32, value = entry & 0xFFFFFFFF;
        ASSERT_EQ (value, next[sender]) << "sender " << sender;
        ++next[sender];
    }
}

TEST_F (ZqThreads, MessagesQueuedWhileBusyRunOldestFirstAndSendsReturnResults)
{
    gLog.clear();
    LoopThread loop;
    Core::Event gate;
    Core::eventInit (&gate, true, false);
    // Keeps the thread busy while ten more messages arrive.
    loop.thread->postFunction (
        [] (uint64_t, ZqRoutine, uint64_t g) -> int64_t
        {
            Core::eventWait (reinterpret_cast<Core::Event*> (g), -1);
            return 0;
        },
        0, nullptr, reinterpret_cast<uint64_t> (&gate));
    for (uint64_t i = 0; i < 10; ++i)
        loop.thread->postFunction (record, 7, nullptr, i);
    // Opened after the ten posts, so they were waiting in the queue together and their order is
    // really tested.
    Core::eventSet (&gate);
    // Runs last and returns 10 + 1 = 11. By then the busy function has left the gate, which lives
    // on this stack.
    EXPECT_EQ (loop.thread->sendFunction (record, 7, nullptr, 10), 11);
    std::lock_guard<std::mutex> lock (gLogMutex);
    ASSERT_EQ (gLog.size(), 11u);
    for (uint64_t i = 0; i < 11; ++i)
        EXPECT_EQ (gLog[i], (7ull << 32) | i);
}

TEST_F (ZqThreads, WakeFunctionRunsOncePerIdleTimeout)
{
    kernel::sim::ManualClock clock (0);
    kernel::sim::setClock (&clock);
    {
        LoopThread loop (1000);
        // The loop must already be waiting; otherwise its 1000 ms would begin after the advance
        // and the wake would never come.
        kernel::sim::waitForBlockedThreads (1);
        EXPECT_EQ (loop.wakes.load(), 0);
        for (int second = 1; second <= 3; ++second)
        {
            clock.advanceMs (1000);
            while (loop.wakes.load() < second)
                std::this_thread::yield();
            // Lets the loop start its next wait before the clock moves again, so each step of 1000
            // ms yields one wake.
            kernel::sim::waitForBlockedThreads (1);
        }
        EXPECT_EQ (loop.wakes.load(), 3);
        clock.advanceMs (999);
        EXPECT_EQ (loop.wakes.load(), 3);
    }
    // The inner block has already ended the loop's thread, so nothing waits on this clock when it
    // is removed. It must be uninstalled before it goes out of scope.
    kernel::sim::setClock (nullptr);
}

namespace
{
// Holds a thread's body until the creator waits for it: arm() right before the wait opens the gate
// a little later, while the waiter is inside its wait.
struct Gate
{
    Core::Event event;
    std::atomic<bool> armed { false };
    std::thread opener;
    Gate()
    {
        Core::eventInit (&event, true, false);
        opener = std::thread (
            [this]
            {
                while (!armed.load())
                    std::this_thread::yield();
                // A pause in real time that gives the creator the chance to get from arm() into
                // its wait.
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
                Core::eventSet (&event);
            });
    }
    // Arms the gate itself in case the test left early; the opener would otherwise spin for good
    // and the join would hang.
    ~Gate()
    {
        armed = true;
        opener.join();
    }
    void arm() { armed = true; }
    void pass() { Core::eventWait (&event, -1); }
};
} // namespace

TEST_F (ZqThreads, CreationRulesAndExitWaits)
{
    {
        Gate gate;
        ZqThread* t = new ZqThread();
        t->retain();
        ASSERT_TRUE (t->create (
            &gate,
            [] (void* g, ZqThread* self) -> intptr_t
            {
                // Waiting for oneself is refused; so is a second creation.
                EXPECT_FALSE (self->waitForExit (nullptr));
                EXPECT_FALSE (self->create (nullptr, nullptr, false));
                EXPECT_EQ (Core::currentThreadObject(), self);
                // Keeps the thread alive until the creator waits, because a wait for a thread that
                // has already ended returns false.
                static_cast<Gate*> (g)->pass();
                return 7;
            },
            true));
        intptr_t exitValue = 0;
        gate.arm();
        EXPECT_TRUE (t->waitForExit (&exitValue));
        EXPECT_EQ (exitValue, 7);
        EXPECT_FALSE (t->isRunning());
        EXPECT_FALSE (t->waitForExit (&exitValue)); // already ended and waited for
        EXPECT_TRUE (kernel::sim::hasDebugLine ("Core::ZqThread::create - already created"));
        t->release();
    }

    kernel::sim::clearDebugLines();
    // Refused without a debug line, unlike the second creation above, which prints one.
    EXPECT_FALSE (Core::mainThread()->create (nullptr, nullptr, false));
    EXPECT_TRUE (kernel::sim::debugLines().empty());

    // The base class body runs when no function is given.
    struct Held : ZqThread
    {
        Gate gate;
        // The gate comes first for the same reason as above; the base body then supplies the exit
        // value -1.
        intptr_t run (void*) override
        {
            gate.pass();
            return ZqThread::run (nullptr);
        }
    };
    Held* base = new Held();
    base->retain();
    ASSERT_TRUE (base->create (nullptr, nullptr, false));
    intptr_t exitValue = 0;
    base->gate.arm();
    EXPECT_TRUE (base->waitForExit (&exitValue));
    EXPECT_EQ (exitValue, -1);
    base->release();

    // exit ends a thread early with its value.
    {
        Gate gate;
        ZqThread* early = new ZqThread();
        early->retain();
        ASSERT_TRUE (early->create (
            &gate,
            [] (void* g, ZqThread*) -> intptr_t
            {
                static_cast<Gate*> (g)->pass();
                // Does not return when it succeeds, so the thread ends with 99 and the 1 below is
                // never used.
                Core::exitCurrentThread (99);
                return 1;
            },
            false));
        gate.arm();
        EXPECT_TRUE (early->waitForExit (&exitValue));
        EXPECT_EQ (exitValue, 99);
        early->release();
    }

    // A failed system-thread creation leaves the count where it was.
    ZqThread* failing = new ZqThread();
    failing->retain();
    kernel::sim::failSystemThreadCreations (1);
    EXPECT_FALSE (failing->create (nullptr, nullptr, false));
    // Just the test's own reference remains, so the release that follows deletes the object.
    EXPECT_EQ (failing->refCount(), 1);
    failing->release();
}

TEST_F (ZqThreads, LibraryThreadObjects)
{
    // SetUp called init on this very thread, which makes it both the init and the main thread.
    EXPECT_TRUE (Core::isInitThread());
    EXPECT_TRUE (Core::isMainThread (Core::currentThreadObject()));
    EXPECT_FALSE (Core::exitCurrentThread (0)); // refused on the init thread
    std::thread foreign (
        []
        {
            // The library did not create this thread, yet it supplies an object for it, marked as
            // foreign.
            ZqThread* t = Core::currentThreadObject();
            ASSERT_NE (t, nullptr);
            EXPECT_EQ (t->kind(), Core::kThreadKindForeign);
            EXPECT_FALSE (Core::isInitThread());
            EXPECT_FALSE (Core::exitCurrentThread (0)); // the foreign object has no kernel thread
        });
    foreign.join();
}

TEST_F (ZqThreads, SendOnTheThreadItselfRunsAtOnce)
{
    LoopThread loop;
    // The outer call is queued to the loop; the inner one already runs there and is executed
    // directly. It returns 5, and adding 1 gives 6.
    int64_t r = loop.thread->callOnThread (
        [] (uint64_t p) -> int64_t
        {
            auto* t = reinterpret_cast<ZqThread*> (p);
            // A nested synchronous send from the thread would deadlock if it were queued.
            return t->callOnThread ([] (uint64_t) -> int64_t { return 5; }, 0) + 1;
        },
        reinterpret_cast<uint64_t> (loop.thread));
    EXPECT_EQ (r, 6);
    EXPECT_EQ (loop.thread->callOnThread (nullptr, 3), 0);
}

TEST_F (ZqThreads, AfterTheLoopEndsQueueingIsRefusedAndSendsFailAtOnce)
{
    auto* t = new ZqThread();
    t->retain();
    Core::Event started;
    Core::eventInit (&started, true, false);
    // Static so that the lambda can use it without a capture, and reset because it survives
    // repeated runs. 0 means the loop has not returned, 1 true and 2 false.
    static std::atomic<int> loopResult { 0 };
    loopResult = 0;
    ASSERT_TRUE (t->create (
        &started,
        [] (void* s, ZqThread* self) -> intptr_t
        {
            loopResult = self->runMessageLoop (nullptr, static_cast<Core::Event*> (s), nullptr, nullptr, nullptr, -1) ? 1 : 2;
            return 0;
        },
        true));
    Core::eventWait (&started, -1);
    EXPECT_TRUE (t->isMessaging());
    t->quitMessageLoop();
    // State 2 comes after the loop's end, so the calls below meet a thread that no longer takes
    // messages.
    while (t->threadState() != 2)
        std::this_thread::yield();
    EXPECT_EQ (loopResult.load(), 1);
    Core::Message m;
    EXPECT_EQ (t->queueMessage (&m), Core::kErrState);
    // The null message is reported as a bad argument although the state is wrong too, so the
    // argument is checked first.
    EXPECT_EQ (t->queueMessage (nullptr), Core::kErrArgument);
    EXPECT_EQ (t->sendFunction (record, 0, nullptr, 0), -1);
    EXPECT_FALSE (t->postFunction (record, 0, nullptr, 0));
    t->release();
}

TEST_F (ZqThreads, ASendStillQueuedWhenTheLoopEndsIsReleased)
{
    LoopThread* loop = new LoopThread();
    Core::Event gate;
    Core::eventInit (&gate, true, false);
    loop->thread->postFunction (
        [] (uint64_t, ZqRoutine, uint64_t g) -> int64_t
        {
            Core::eventWait (reinterpret_cast<Core::Event*> (g), -1);
            return 0;
        },
        0, nullptr, reinterpret_cast<uint64_t> (&gate));
    // Differs from both possible outcomes: 0 for a cancelled send and 2 had record run with value
    // 1.
    std::atomic<int64_t> result { -7 };
    std::thread sender ([&] { result = loop->thread->sendFunction (record, 1, nullptr, 1); });
    while (kernel::sim::blockedThreadCount() < 2) // the loop thread and the sender
        std::this_thread::yield();
    // Requested while the thread is still held at the gate, so the loop ends before it gets to the
    // queued send.
    loop->thread->quitMessageLoop();
    Core::eventSet (&gate);
    sender.join(); // returns: the leftover message was cancelled
    EXPECT_EQ (result.load(), 0);
    delete loop;
}

TEST_F (ZqThreads, IdleFunctionFailureEndsTheLoop)
{
    static std::atomic<intptr_t> outcome { 0 };
    outcome = 0;
    auto* t = new ZqThread();
    t->retain();
    ASSERT_TRUE (t->create (
        nullptr,
        [] (void*, ZqThread* self) -> intptr_t
        {
            bool r = self->runMessageLoop (
                nullptr, nullptr, [] (ZqThread*, void*, int32_t) -> int32_t { return -1; }, nullptr, nullptr, 10);
            // Packs three facts into one number: 100 shows that the body got this far, the tens
            // hold the message state and the units the loop's result. The expected 101 means state
            // 0 and true, so an ending by the idle function's -1 counts as success.
            outcome = (r ? 1 : 0) + 10 * self->messageState() + 100;
            return 0;
        },
        true));
    while (t->threadState() != 2)
        std::this_thread::yield();
    EXPECT_EQ (outcome.load(), 101);
    // The loop refuses to run on another thread.
    Core::Event started;
    Core::eventInit (&started, true, false);
    // Although refused, the call signals the started event, so whoever waits for the loop to start
    // is not left hanging.
    EXPECT_FALSE (t->runMessageLoop (nullptr, &started, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ (Core::eventWait (&started, 0), Core::kOk);
    t->release();
}

namespace
{
// Counts the messages it handles through a counter owned by the test and returns code plus value,
// so a send of 40 and 2 gives 42.
struct Target : Object
{
    std::atomic<int>* handled;
    explicit Target (std::atomic<int>* h) : handled (h) {}
    int64_t handleMessage (uint64_t code, ZqRoutine, uint64_t value) override
    {
        ++*handled;
        return int64_t (code + value);
    }
};
} // namespace

TEST_F (ZqThreads, MessageTargetsAreReleasedAfterExecutionAndCancellation)
{
    std::atomic<int> handled { 0 };
    auto* target = new Target (&handled);
    target->retain();
    {
        LoopThread loop;
        EXPECT_EQ (loop.thread->sendToObject (target, 40, nullptr, 2), 42);
        EXPECT_TRUE (loop.thread->postToObject (target, 1, nullptr, 1));
        loop.thread->callOnThread ([] (uint64_t) -> int64_t { return 0; }, 0); // drains the post
        // Back to the test's single reference, so the sent and the posted message have both
        // dropped theirs.
        EXPECT_EQ (target->refCount(), 1);
    }
    Core::Message cancelled;
    // A message holds a reference to its target from initialisation on, which raises the count
    // from 1 to 2.
    cancelled.initForObject (nullptr, target, 0, nullptr, 0);
    EXPECT_EQ (target->refCount(), 2);
    // Passing true cancels: the handler is not called and handled stays at 2, but the reference is
    // given back and the result is 0.
    cancelled.execute (true);
    EXPECT_EQ (cancelled.result, 0);
    EXPECT_EQ (target->refCount(), 1);
    EXPECT_EQ (handled.load(), 2);
    target->release();
}
