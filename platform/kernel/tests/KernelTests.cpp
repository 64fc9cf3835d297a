/*
 * Drives the simulated kernel through its kernel-style calls and checks the results through the
 * sim:: side: waits, threads, handles, pool, debug output, DPCs, timers, floating-point state and
 * memory descriptors. Misuse does not abort the program; a refusal shows up as an entry in a
 * shared bug check list, so tests clear that list around the misuse they provoke. Pool tests take
 * a mark first and look only at blocks made after it. Timing tests install a clock that moves only
 * when told to, and must see the other thread blocked before they move it. The DPC tests share one
 * run counter, reset before each use.
 */
#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <xmmintrin.h>

using namespace kernel;

namespace
{

// Installs the clock by address, so the clock must outlive every thread that may read it.
// GoogleTest calls TearDown before it destroys the fixture, which keeps the member alive until the
// threads are joined and the clock is taken out again.
struct ManualClockFixture : ::testing::Test
{
    sim::ManualClock clock { 1'000'000 };
    void SetUp() override { sim::setClock (&clock); }
    void TearDown() override
    {
        // Joined before the clock is replaced, so that no system thread of the test is still
        // running when the clock it waits on goes away.
        sim::joinSystemThreads();
        sim::setClock (nullptr);
    }
};

// Kernel timeouts count in units of 100 ns, and a negative value means relative to now; a positive
// one would be an absolute time. relativeMs (100) gives -1,000,000.
LARGE_INTEGER relativeMs (int64_t ms)
{
    LARGE_INTEGER t;
    t.QuadPart = -ms * 10'000;
    return t;
}

} // namespace

TEST (KernelWaits, EventSemaphoreAndMutexStates)
{
    KEVENT sync, notify;
    KeInitializeEvent (&sync, SynchronizationEvent, TRUE);
    KeInitializeEvent (&notify, NotificationEvent, TRUE);
    // A zero timeout turns a wait into a poll: it takes the object if it is signaled and otherwise
    // returns STATUS_TIMEOUT at once. A null timeout waits without limit.
    LARGE_INTEGER zero {};
    EXPECT_EQ (KeWaitForSingleObject (&sync, Executive, KernelMode, FALSE, &zero), STATUS_SUCCESS);
    EXPECT_EQ (KeWaitForSingleObject (&sync, Executive, KernelMode, FALSE, &zero), STATUS_TIMEOUT); // auto-reset
    // A notification event stays signaled after a satisfied wait, so two polls in a row succeed
    // where the synchronization event gave only one.
    EXPECT_EQ (KeWaitForSingleObject (&notify, Executive, KernelMode, FALSE, &zero), STATUS_SUCCESS);
    EXPECT_EQ (KeWaitForSingleObject (&notify, Executive, KernelMode, FALSE, &zero), STATUS_SUCCESS);
    // Set and reset both return the state from before the call: 0 because the first poll consumed
    // the signal, then 1 because of the set just made.
    EXPECT_EQ (KeSetEvent (&sync, 0, FALSE), 0);
    EXPECT_EQ (KeResetEvent (&sync), 1);

    KSEMAPHORE sem;
    // Starts at 1 with a limit of 2. The first poll takes the count to 0, the second times out,
    // and releasing 2 returns the old count 0 and leaves 2. One more would make 3, so that release
    // changes nothing.
    KeInitializeSemaphore (&sem, 1, 2);
    EXPECT_EQ (KeWaitForSingleObject (&sem, Executive, KernelMode, FALSE, &zero), STATUS_SUCCESS);
    EXPECT_EQ (KeWaitForSingleObject (&sem, Executive, KernelMode, FALSE, &zero), STATUS_TIMEOUT);
    EXPECT_EQ (KeReleaseSemaphore (&sem, 0, 2, FALSE), 0);
    sim::clearBugChecks();
    EXPECT_EQ (KeReleaseSemaphore (&sem, 0, 1, FALSE), 2); // over the limit: refused
    EXPECT_EQ (KeReadStateSemaphore (&sem), 2);
    EXPECT_EQ (sim::bugChecks().size(), 1u);

    KMUTEX m;
    KeInitializeMutex (&m, 0);
    EXPECT_EQ (KeWaitForSingleObject (&m, Executive, KernelMode, FALSE, nullptr), STATUS_SUCCESS);
    EXPECT_EQ (KeWaitForSingleObject (&m, Executive, KernelMode, FALSE, nullptr), STATUS_SUCCESS); // recursive
    // Needs a second thread because ownership belongs to the thread: a poll from the owner would
    // succeed recursively.
    std::thread other ([&] { EXPECT_EQ (KeWaitForSingleObject (&m, Executive, KernelMode, FALSE, &zero), STATUS_TIMEOUT); });
    other.join();
    // Two acquisitions need two releases. After only one the mutex would still be owned and the
    // poll on the next thread would time out.
    KeReleaseMutex (&m, FALSE);
    KeReleaseMutex (&m, FALSE);
    std::thread again (
        [&]
        {
            EXPECT_EQ (KeWaitForSingleObject (&m, Executive, KernelMode, FALSE, &zero), STATUS_SUCCESS);
            KeReleaseMutex (&m, FALSE);
        });
    again.join();
    sim::clearBugChecks();
}

TEST_F (ManualClockFixture, TimeoutsFollowTheInjectedClock)
{
    KEVENT e;
    KeInitializeEvent (&e, NotificationEvent, FALSE);
    // -1 stands for a wait that has not returned yet.
    std::atomic<NTSTATUS> result { -1 };
    std::thread waiter (
        [&]
        {
            LARGE_INTEGER t = relativeMs (100);
            result = KeWaitForSingleObject (&e, Executive, KernelMode, FALSE, &t);
        });
    // The relative timeout counts from the clock's value when the wait begins. Were the clock
    // moved 99 ms before that, the deadline would land at 199 ms and the join below would never
    // return.
    sim::waitForBlockedThreads (1);
    clock.advanceMs (99);
    EXPECT_EQ (result.load(), -1);
    // Brings the total to exactly 100 ms: reaching the due time is enough to end the wait.
    clock.advanceMs (1);
    waiter.join();
    EXPECT_EQ (result.load(), STATUS_TIMEOUT);

    // A sleep moves the manual clock instead of sleeping.
    int64_t before = clock.interruptTime();
    LARGE_INTEGER oneHour = relativeMs (3'600'000);
    EXPECT_EQ (KeDelayExecutionThread (KernelMode, FALSE, &oneHour), STATUS_SUCCESS);
    // 3,600,000 ms times 10,000 units per ms is 36,000,000,000.
    EXPECT_EQ (clock.interruptTime() - before, 36'000'000'000LL);
}

TEST_F (ManualClockFixture, AlertableWaitsEndWithAlertOrUserApc)
{
    KEVENT e;
    KeInitializeEvent (&e, NotificationEvent, FALSE);
    for (bool apc : { false, true })
    {
        std::atomic<PKTHREAD> waiterThread { nullptr };
        std::atomic<NTSTATUS> result { -1 };
        std::thread waiter (
            [&]
            {
                waiterThread = KeGetCurrentThread();
                // The event is never set and there is no timeout, so the alert is the only thing
                // that can end this wait.
                result = KeWaitForSingleObject (&e, Executive, KernelMode, TRUE, nullptr);
            });
        // Also guarantees that waiterThread is filled in, because the waiter stores it before it
        // blocks.
        sim::waitForBlockedThreads (1);
        sim::alertThread (waiterThread, apc);
        waiter.join();
        EXPECT_EQ (result.load(), apc ? STATUS_USER_APC : STATUS_ALERTED);
    }
}

TEST (KernelWaits, DispatchLevelWaitIsRecordedAndOnlyPolls)
{
    sim::clearBugChecks();
    KEVENT e;
    KeInitializeEvent (&e, NotificationEvent, FALSE);
    {
        // Code at DISPATCH_LEVEL must not block. Nobody sets the event, so a real wait with a null
        // timeout would hang here; it returns STATUS_TIMEOUT instead. The wait and the paged
        // allocation each record one bug check, which makes the two counted below.
        sim::ScopedIrql dpc (DISPATCH_LEVEL);
        EXPECT_EQ (KeWaitForSingleObject (&e, Executive, KernelMode, FALSE, nullptr), STATUS_TIMEOUT);
        EXPECT_EQ (ExAllocatePoolWithTag (PagedPool, 16, poolTag ("Test")), nullptr);
    }
    EXPECT_EQ (sim::bugChecks().size(), 2u);
    EXPECT_TRUE (sim::hasDebugLine ("*** BUGCHECK IRQL_NOT_LESS_OR_EQUAL"));
    sim::clearBugChecks();
}

namespace
{
// Lives on the test's stack, so the test has to wait for the thread's end before the context goes
// out of scope. exitEarly can be a plain bool because it is written before the thread is created;
// ran is written while both threads are running.
struct ThreadContext
{
    std::atomic<int> ran { 0 };
    bool exitEarly = false;
};
void threadBody (PVOID p)
{
    auto* c = static_cast<ThreadContext*> (p);
    // PsTerminateSystemThread does not return, so ran stays 0 on this path, and that is how the
    // test tells the two endings apart.
    if (c->exitEarly)
        PsTerminateSystemThread (STATUS_SUCCESS);
    c->ran = 1;
}
} // namespace

TEST (KernelThreads, SystemThreadIsAWaitableReferencedObject)
{
    for (bool early : { false, true })
    {
        ThreadContext ctx;
        ctx.exitEarly = early;
        HANDLE h = nullptr;
        ASSERT_EQ (PsCreateSystemThread (&h, 0, nullptr, nullptr, nullptr, threadBody, &ctx), STATUS_SUCCESS);
        PVOID object = nullptr;
        EXPECT_EQ (ObReferenceObjectByHandle (h, THREAD_ALL_ACCESS, *ExEventObjectType, KernelMode, &object, nullptr),
                   STATUS_OBJECT_TYPE_MISMATCH);
        EXPECT_EQ (ObReferenceObjectByHandle (h, THREAD_ALL_ACCESS, *PsThreadType, UserMode, &object, nullptr), STATUS_INVALID_HANDLE);
        // A null type skips the type check that refused the event type above. The reference taken
        // here is what the rest of the loop body relies on.
        ASSERT_EQ (ObReferenceObjectByHandle (h, THREAD_ALL_ACCESS, nullptr, KernelMode, &object, nullptr), STATUS_SUCCESS);
        // Closing the handle does not end the object's life: the reference keeps it valid for the
        // wait and the priority call, until ObDereferenceObject.
        EXPECT_EQ (ZwClose (h), STATUS_SUCCESS);
        // A thread object becomes signaled when its thread ends, so ctx can be read, and later
        // destroyed, without the thread still using it.
        EXPECT_EQ (KeWaitForSingleObject (object, Executive, KernelMode, FALSE, nullptr), STATUS_SUCCESS);
        EXPECT_EQ (ctx.ran.load(), early ? 0 : 1);
        EXPECT_EQ (KeSetPriorityThread (static_cast<PKTHREAD> (object), 24), 8);
        ObDereferenceObject (object);
    }
    sim::joinSystemThreads();
    EXPECT_EQ (sim::liveSystemThreadCount(), 0);

    // Makes the next creation fail. No thread starts, so ctx is never used and there is no handle
    // to close.
    sim::failSystemThreadCreations (1);
    HANDLE h;
    ThreadContext ctx;
    EXPECT_EQ (PsCreateSystemThread (&h, 0, nullptr, nullptr, nullptr, threadBody, &ctx), STATUS_INSUFFICIENT_RESOURCES);
}

TEST (KernelObjects, ClientEventHandlesResolveByModeAndType)
{
    HANDLE user = sim::createEventHandle (NotificationEvent, false, true);
    HANDLE kern = sim::createEventHandle (SynchronizationEvent, true, false);
    PVOID o = nullptr;
    EXPECT_EQ (ObReferenceObjectByHandle (user, 0, *ExEventObjectType, UserMode, &o, nullptr), STATUS_SUCCESS);
    ObDereferenceObject (o);
    EXPECT_EQ (ObReferenceObjectByHandle (kern, 0, *ExEventObjectType, UserMode, &o, nullptr), STATUS_INVALID_HANDLE);
    // o still held the pointer from the first lookup, so the null must come from the failed call,
    // which clears its output.
    EXPECT_EQ (o, nullptr);
    EXPECT_EQ (ObReferenceObjectByHandle (kern, 0, *ExEventObjectType, KernelMode, &o, nullptr), STATUS_SUCCESS);
    EXPECT_EQ (KeReadStateEvent (static_cast<PKEVENT> (o)), 1);
    ObDereferenceObject (o);
    EXPECT_EQ (ObReferenceObjectByHandle (reinterpret_cast<HANDLE> (0x7), 0, nullptr, KernelMode, &o, nullptr), STATUS_INVALID_HANDLE);
    EXPECT_EQ (ZwClose (user), STATUS_SUCCESS);
    EXPECT_EQ (ZwClose (kern), STATUS_SUCCESS);
    // The first close retired the handle value, so a second one finds nothing to close.
    EXPECT_EQ (ZwClose (kern), STATUS_INVALID_HANDLE);
}

TEST (KernelPool, LeaksAreReportedWithTheirTagAndFailuresInjected)
{
    // Only blocks allocated after the mark are reported, which keeps blocks left by earlier tests
    // out of the counts.
    uint64_t mark = sim::poolMark();
    void* kept = ExAllocatePoolWithTag (NonPagedPool, 24, poolTag ("Leak"));
    void* freed = ExAllocatePoolWithTag (PagedPool, 8, poolTag ("Free"));
    ExFreePoolWithTag (freed, poolTag ("Free"));
    auto leaks = sim::reportPoolLeaks (mark);
    ASSERT_EQ (leaks.size(), 1u);
    EXPECT_EQ (sim::tagText (leaks[0].tag), "Leak");
    EXPECT_EQ (leaks[0].size, 24u);
    EXPECT_TRUE (sim::hasDebugLine ("POOL LEAK tag 'Leak' size 24"));

    sim::clearBugChecks();
    ExFreePoolWithTag (kept, poolTag ("Wrng")); // wrong tag: refused, block kept
    EXPECT_EQ (sim::poolLiveBlocks (mark).size(), 1u);
    ExFreePoolWithTag (kept, poolTag ("Leak"));
    ExFreePool (kept); // double free: recorded, no crash
    EXPECT_EQ (sim::bugChecks().size(), 2u);
    sim::clearBugChecks();
    EXPECT_TRUE (sim::poolLiveBlocks (mark).empty());

    {
        // Lets one allocation through and then fails one: the first succeeds, the second returns
        // null and the third succeeds again.
        sim::ScopedPoolFailure fail (1, 1);
        void* a = ExAllocatePool (NonPagedPool, 4);
        EXPECT_NE (a, nullptr);
        EXPECT_EQ (ExAllocatePool (NonPagedPool, 4), nullptr);
        void* c = ExAllocatePool (NonPagedPool, 4);
        EXPECT_NE (c, nullptr);
        ExFreePool (a);
        ExFreePool (c);
    }
}

TEST (KernelDebugPrint, KernelConversionsAndLineCapture)
{
    struct Case
    {
        std::string got, want;
    };
    UNICODE_STRING u;
    RtlInitUnicodeString (&u, u"Param\u00e9");
    // Wide strings are 16-bit and come out as UTF-8, so U+00E9 becomes the bytes C3 A9. %I64 takes
    // 64-bit values, %ld takes a 32-bit one as on Windows, and %p prints 16 upper-case digits
    // without a prefix.
    const Case cases[] = {
        { sim::formatDebug ("%ws|%S", u"wide", u"text"), "wide|text" },
        { sim::formatDebug ("%wZ", &u), "Param\xC3\xA9" },
        { sim::formatDebug ("%I64d %I64X", -5LL, 0x1122334455667788ULL), "-5 1122334455667788" },
        { sim::formatDebug ("%08X %d %ld", 0xC0000034u, -3, 7), "C0000034 -3 7" },
        { sim::formatDebug ("%p", reinterpret_cast<void*> (0xABCULL)), "0000000000000ABC" },
        { sim::formatDebug ("%s|%5s|%-3d|", static_cast<const char*> (nullptr), "ab", 4), "(null)|   ab|4  |" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.got, c.want);

    sim::clearDebugLines();
    // Text is held back until a newline arrives, so this call and the start of the next one form a
    // single line.
    DbgPrint ("first %d", 1);
    DbgPrint (" still first\nsecond\n");
    // Joined at once, which fixes the order of the captured lines.
    std::thread ([] { DbgPrint ("other thread\n"); }).join();
    auto lines = sim::debugLines();
    ASSERT_EQ (lines.size(), 3u);
    EXPECT_EQ (lines[0], "first 1 still first");
    EXPECT_EQ (lines[1], "second");
    EXPECT_EQ (lines[2], "other thread");

    // A line longer than the per-thread buffer comes out in pieces, nothing lost.
    sim::clearDebugLines();
    const std::string longLine = std::string (1500, 'x') + "end";
    DbgPrint ("%s\n", longLine.c_str());
    lines = sim::debugLines();
    ASSERT_EQ (lines.size(), 2u);
    // The text is 1503 characters long. Comparing the joined pieces leaves the split point open
    // and still catches a lost or repeated character.
    EXPECT_EQ (lines[0] + lines[1], longLine);
}

namespace
{
std::atomic<int> gDpcRuns { 0 };
std::atomic<int> gDpcIrql { -1 };
std::mutex gDpcMutex;
std::condition_variable gDpcRan;
void countDpc (PKDPC, PVOID, PVOID, PVOID)
{
    // Stored before the run is counted, so whoever sees the new count also sees the level of that
    // run.
    gDpcIrql = KeGetCurrentIrql();
    // The count changes under the mutex so that a waiter cannot miss the notification between
    // testing its condition and going to sleep. It is atomic as well because tests also read it
    // without the lock.
    std::lock_guard<std::mutex> lock (gDpcMutex);
    ++gDpcRuns;
    gDpcRan.notify_all();
}
// A timer's waiters may run before the timer's service has queued its DPC: waits for the DPC itself.
bool waitForDpcRuns (int runs)
{
    std::unique_lock<std::mutex> lock (gDpcMutex);
    // The condition is tested before sleeping, so a run that is already over counts. The time
    // limit turns a DPC that never comes into a failed test instead of a hang.
    return gDpcRan.wait_for (lock, std::chrono::seconds (30), [&] { return gDpcRuns.load() >= runs; });
}
} // namespace

TEST_F (ManualClockFixture, TimerQueuesItsDpcWhenTheClockPassesItsDueTime)
{
    KDPC dpc;
    KeInitializeDpc (&dpc, countDpc, nullptr);
    KTIMER timer;
    KeInitializeTimer (&timer);
    gDpcRuns = 0;
    EXPECT_FALSE (KeSetTimer (&timer, relativeMs (50), &dpc));
    clock.advanceMs (49);
    // Flushing first gives a DPC queued too early the chance to run, so a count of 0 at 49 of 50
    // ms means that none was queued.
    KeFlushQueuedDpcs();
    EXPECT_EQ (gDpcRuns.load(), 0);
    clock.advanceMs (1);
    EXPECT_EQ (KeWaitForSingleObject (&timer, Executive, KernelMode, FALSE, nullptr), STATUS_SUCCESS);
    EXPECT_TRUE (waitForDpcRuns (1));
    // Flushed again after the first run has been seen, so that a wrongly queued second run would
    // show in the count.
    KeFlushQueuedDpcs();
    EXPECT_EQ (gDpcRuns.load(), 1);
    EXPECT_EQ (gDpcIrql.load(), DISPATCH_LEVEL);
    EXPECT_FALSE (KeCancelTimer (&timer));
}

TEST (KernelPool, BlocksOfEverySizeKeepTheirGuarantees)
{
    // Sizes of the small classes and their edges, a block between them and the shareable size, and a
    // shareable one: each must be counted, reported as a leak by tag and size, refuse a wrong tag,
    // a double free, a pointer inside it and a foreign pointer, and go when freed on another thread.
    const size_t sizes[] = { 1, 32, 33, 100, 4096, 4097, 20000, 64 * 1024, 200 * 1024 };
    for (size_t size : sizes)
    {
        SCOPED_TRACE (size);
        sim::clearBugChecks();
        sim::clearDebugLines();
        const size_t bytesBefore = sim::poolLiveBytes();
        const uint64_t mark = sim::poolMark();
        auto* block = static_cast<uint8_t*> (ExAllocatePoolWithTag (NonPagedPool, size, poolTag ("Blok")));
        ASSERT_NE (block, nullptr);
        EXPECT_EQ (block[0], 0xA5);
        EXPECT_EQ (block[size - 1], 0xA5);
        EXPECT_EQ (reinterpret_cast<uintptr_t> (block) % 16, 0u);
        // The requested size is counted, not a rounded one: a block of 33 bytes adds exactly 33.
        EXPECT_EQ (sim::poolLiveBytes(), bytesBefore + size);

        auto leaks = sim::reportPoolLeaks (mark);
        ASSERT_EQ (leaks.size(), 1u);
        EXPECT_EQ (leaks[0].address, block);
        EXPECT_TRUE (sim::hasDebugLine ("POOL LEAK tag 'Blok' size " + std::to_string (size)));

        ExFreePoolWithTag (block, poolTag ("Wrng"));
        ASSERT_EQ (sim::bugChecks().size(), 1u);
        EXPECT_NE (sim::bugChecks()[0].find ("with tag 'Wrng', allocated with 'Blok'"), std::string::npos) << sim::bugChecks()[0];
        // For the 1-byte block, 16 bytes further on is not inside the block, so this step is left
        // out.
        if (size > 16)
        {
            ExFreePool (block + 16); // inside the block
            EXPECT_EQ (sim::bugChecks().size(), 2u);
        }
        int onTheStack = 0;
        ExFreePool (&onTheStack);
        EXPECT_NE (sim::bugChecks().back().find ("which is not a live pool block"), std::string::npos);
        EXPECT_EQ (sim::poolLiveBlocks (mark).size(), 1u) << "refused frees keep the block";

        std::thread other ([&] { ExFreePoolWithTag (block, poolTag ("Blok")); });
        other.join();
        EXPECT_TRUE (sim::poolLiveBlocks (mark).empty());
        EXPECT_EQ (sim::poolLiveBytes(), bytesBefore);
        // The count so far depends on the size: two refusals for the 1-byte block and three for
        // the others, so the double free is checked as one more than before.
        const size_t before = sim::bugChecks().size();
        ExFreePool (block); // double free
        ASSERT_EQ (sim::bugChecks().size(), before + 1);
        EXPECT_NE (sim::bugChecks().back().find ("BAD_POOL_CALLER free of"), std::string::npos);
        sim::clearBugChecks();
    }
}

TEST (KernelPool, BlocksAllocatedOnAThreadThatEndedStayLiveAndFree)
{
    const uint64_t mark = sim::poolMark();
    std::vector<void*> blocks;
    std::thread worker (
        [&]
        {
            for (int i = 0; i < 200; ++i)
                blocks.push_back (ExAllocatePoolWithTag (NonPagedPool, 48, poolTag ("Thrd")));
        });
    // The join makes the vector readable here without a lock, and ensures the allocating thread is
    // gone before its blocks are counted and freed.
    worker.join();
    EXPECT_EQ (sim::poolLiveBlocks (mark).size(), 200u);
    for (void* b : blocks)
        ExFreePool (b);
    EXPECT_TRUE (sim::poolLiveBlocks (mark).empty());
    EXPECT_TRUE (sim::bugChecks().empty());
}

TEST (KernelDpc, SecondInsertOfAQueuedDpcIsRefused)
{
    KEVENT gate;
    KeInitializeEvent (&gate, NotificationEvent, FALSE);
    KDPC blocker, dpc;
    // The first DPC holds the DPC thread so that the second stays queued.
    KeInitializeDpc (
        &blocker,
        [] (PKDPC, PVOID g, PVOID, PVOID)
        {
            LARGE_INTEGER zero {};
            // A DPC runs at DISPATCH_LEVEL, where a blocking wait is refused, so it polls with a
            // zero timeout and yields in between.
            while (KeWaitForSingleObject (g, Executive, KernelMode, FALSE, &zero) != STATUS_SUCCESS)
                std::this_thread::yield();
        },
        &gate);
    KeInitializeDpc (&dpc, countDpc, nullptr);
    gDpcRuns = 0;
    EXPECT_TRUE (KeInsertQueueDpc (&blocker, nullptr, nullptr));
    EXPECT_TRUE (KeInsertQueueDpc (&dpc, nullptr, nullptr));
    EXPECT_FALSE (KeInsertQueueDpc (&dpc, nullptr, nullptr));
    // Must come before the flush, which would otherwise wait for a blocker that never finishes.
    // The flush in turn ensures that no DPC still uses these stack objects when the test returns.
    KeSetEvent (&gate, 0, FALSE);
    KeFlushQueuedDpcs();
    EXPECT_EQ (gDpcRuns.load(), 1);
    // Accepted again, because only a DPC that is still queued is refused.
    EXPECT_TRUE (KeInsertQueueDpc (&dpc, nullptr, nullptr));
    KeFlushQueuedDpcs();
    EXPECT_EQ (gDpcRuns.load(), 2);
}

// A DPC inserted again once the DPC thread has taken it for its run (the insert is refused until then)
// runs a second time with the arguments of that insert; the run under way keeps those of the first.
TEST (KernelDpc, InsertDuringItsRunQueuesItAgainWithItsOwnArguments)
{
    // Reached through the context pointer, since a lambda used as a DPC routine cannot capture.
    // The mutex guards arguments, which the DPC thread writes and the test reads.
    struct Runs
    {
        KEVENT again; // set once the second insert is in
        std::mutex mutex;
        std::vector<uintptr_t> arguments;
    } runs;
    KeInitializeEvent (&runs.again, NotificationEvent, FALSE);
    KDPC dpc;
    KeInitializeDpc (
        &dpc,
        [] (PKDPC, PVOID context, PVOID a1, PVOID)
        {
            auto* r = static_cast<Runs*> (context);
            {
                std::lock_guard<std::mutex> lock (r->mutex);
                r->arguments.push_back (reinterpret_cast<uintptr_t> (a1));
            }
            LARGE_INTEGER zero {};
            // Only the run with argument 1 waits; the run with argument 2 skips the loop and ends
            // at once.
            while (reinterpret_cast<uintptr_t> (a1) == 1 &&
                   KeWaitForSingleObject (&r->again, Executive, KernelMode, FALSE, &zero) != STATUS_SUCCESS)
                std::this_thread::yield();
        },
        &runs);
    ASSERT_TRUE (KeInsertQueueDpc (&dpc, reinterpret_cast<PVOID> (1), nullptr));
    // Refused while the first insert is still queued, and accepted once the DPC thread has taken
    // it. That run cannot end before the event is set below, so the second insert is sure to fall
    // within it.
    while (!KeInsertQueueDpc (&dpc, reinterpret_cast<PVOID> (2), nullptr))
        std::this_thread::yield();
    KeSetEvent (&runs.again, 0, FALSE);
    KeFlushQueuedDpcs();
    std::lock_guard<std::mutex> lock (runs.mutex);
    EXPECT_EQ (runs.arguments, (std::vector<uintptr_t> { 1, 2 }));
}

TEST (KernelFpu, SavedStateIsRestored)
{
    unsigned original = _mm_getcsr();
    // The save area is 512 bytes and must be 16-byte aligned, so rounding up can cost 15 more:
    // 527. One extra byte allows the deliberate offset: area + 1 rounds up to area + 16, and 16 +
    // 512 ends exactly at 528.
    alignas (16) unsigned char area[527 + 1];
    kernel::fxsaveRoundedUp (area + 1);           // an unaligned area is rounded up
    _mm_setcsr ((original & ~0x6000u) | 0x6000u); // round toward zero
    // Must get the same pointer as the save, so that both round up to the same address.
    kernel::fxrstorRoundedUp (area + 1);
    EXPECT_EQ (_mm_getcsr(), original);

    KFLOATING_SAVE save {};
    EXPECT_EQ (KeRestoreFloatingPointState (&save), STATUS_INVALID_PARAMETER); // nothing saved yet
    ASSERT_EQ (KeSaveFloatingPointState (&save), STATUS_SUCCESS);
    // Picks a rounding mode other than the saved one; without a change, the comparison after the
    // restore would prove nothing.
    _mm_setcsr ((original & ~0x6000u) | 0x2000u);
    ASSERT_EQ (KeRestoreFloatingPointState (&save), STATUS_SUCCESS);
    EXPECT_EQ (_mm_getcsr(), original);
}

TEST (KernelMemory, ProbesFollowTheAccessModeAndContiguousMemoryIsPool)
{
    std::vector<uint8_t> buffer (256);
    PMDL mdl = IoAllocateMdl (buffer.data(), 256, FALSE, FALSE, nullptr);
    ASSERT_NE (mdl, nullptr);
    bool raised = false;
    try
    {
        // The refused probe locks nothing, so the same MDL can be probed again once the range is
        // registered.
        MmProbeAndLockPages (mdl, UserMode, IoModifyAccess); // not lent by a client
    }
    catch (const NtException& e)
    {
        raised = e.status == STATUS_ACCESS_VIOLATION;
    }
    EXPECT_TRUE (raised);
    sim::registerUserRange (buffer.data(), buffer.size());
    MmProbeAndLockPages (mdl, UserMode, IoModifyAccess);
    EXPECT_EQ (MmGetSystemAddressForMdlSafe (mdl, NormalPagePriority), buffer.data());
    MmUnlockPages (mdl);
    IoFreeMdl (mdl);
    sim::unregisterUserRange (buffer.data());

    uint64_t mark = sim::poolMark();
    PHYSICAL_ADDRESS any;
    // All bits set is the highest possible address, so the allocation has no upper bound.
    any.QuadPart = -1;
    void* c = MmAllocateContiguousMemorySpecifyCache (4096, PHYSICAL_ADDRESS {}, any, PHYSICAL_ADDRESS {}, MmCached);
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (MmGetPhysicalAddress (c).QuadPart, LONGLONG (reinterpret_cast<uintptr_t> (c)));
    EXPECT_EQ (sim::poolLiveBlocks (mark).size(), 1u);
    MmFreeContiguousMemorySpecifyCache (c, 4096, MmCached);
    EXPECT_TRUE (sim::poolLiveBlocks (mark).empty());
}

// A user address means something only in its process: a caller's buffer for one request resolves to
// the host's copy, a lent block to the host's view, which a locked MDL keeps after the block is given
// back or its process ends.
TEST (KernelMemory, UserAddressesResolveInTheirProcessOnly)
{
    // Probes as the given process and returns a locked MDL, which the caller must unlock and free.
    // On refusal it frees the MDL itself, returns null and leaves *system untouched. The process
    // scope ends on return, but the lock stays.
    auto probe = [] (uint32_t process, uint64_t address, ULONG size, void** system) -> PMDL
    {
        sim::ScopedProcess p (process);
        PMDL mdl = IoAllocateMdl (reinterpret_cast<PVOID> (uintptr_t (address)), size, FALSE, FALSE, nullptr);
        try
        {
            MmProbeAndLockPages (mdl, UserMode, IoReadAccess);
        }
        catch (const NtException&)
        {
            IoFreeMdl (mdl);
            return nullptr;
        }
        *system = MmGetSystemAddressForMdlSafe (mdl, NormalPagePriority);
        return mdl;
    };
    std::vector<uint8_t> copy (64), view (8192);
    int released = 0;
    // Plain numbers that are never dereferenced; they gain a meaning only through the ranges
    // registered for a process.
    const uint64_t buffer = 0x5000'0040, block = 0x6000'0000;
    {
        sim::ScopedProcess p (41);
        sim::registerUserRange (buffer, copy.data(), copy.size());
    }
    ASSERT_TRUE (sim::lendUserRange (41, block, view.size(), view.data(), [&] { ++released; }));
    // The lent block covers 0x60000000 to 0x60001FFF. This range starts in its second page, and
    // the next one ends in its first.
    EXPECT_FALSE (sim::lendUserRange (41, block + 4096, 8192, view.data(), nullptr)); // overlaps
    EXPECT_FALSE (sim::lendUserRange (41, block - 4096, 8192, view.data(), nullptr)); // overlaps
    EXPECT_FALSE (sim::lendUserRange (41, 0, 4096, view.data(), nullptr));
    EXPECT_FALSE (sim::lendUserRange (0, block, 4096, view.data(), nullptr)); // the system lends nothing
    EXPECT_EQ (sim::lentRangeCount (41), 1u);

    struct Case
    {
        uint32_t process;
        uint64_t address;
        ULONG size;
        void* system; // null: refused
    };
    // The edges are exact: buffer + 60 with 4 bytes ends at 64 and fits, with 5 it runs one byte
    // over. Likewise block + 8191 with 1 byte fits, while 8000 + 200 passes 8192. The other
    // refusals use a valid address from the wrong process.
    const Case cases[] = {
        { 41, buffer, 64, copy.data() },    { 41, buffer + 60, 4, copy.data() + 60 },    { 41, buffer + 60, 5, nullptr },
        { 42, buffer, 64, nullptr },        { 41, block + 100, 200, view.data() + 100 }, { 41, block + 8191, 1, view.data() + 8191 },
        { 41, block + 8000, 200, nullptr }, { 42, block + 100, 200, nullptr },           { 0, block + 100, 200, nullptr },
    };
    for (const Case& c : cases)
    {
        void* system = nullptr;
        PMDL mdl = probe (c.process, c.address, c.size, &system);
        EXPECT_EQ (mdl != nullptr, c.system != nullptr) << c.process << " " << std::hex << c.address;
        EXPECT_EQ (system, c.system);
        if (mdl)
        {
            MmUnlockPages (mdl);
            IoFreeMdl (mdl);
        }
    }
    {
        // The buffer was registered within process 41, so it has to be removed from within it too.
        sim::ScopedProcess p (41);
        sim::unregisterUserRange (buffer);
    }

    void* system = nullptr;
    PMDL held = probe (41, block, 4096, &system);
    ASSERT_NE (held, nullptr);
    // Withdrawing stops new probes at once, but the release callback waits until the last lock on
    // the view is gone.
    EXPECT_TRUE (sim::withdrawUserRange (41, block));
    EXPECT_FALSE (sim::withdrawUserRange (41, block));
    EXPECT_EQ (probe (41, block, 16, &system), nullptr);
    EXPECT_EQ (released, 0); // still locked
    EXPECT_EQ (sim::lentViewCount(), 1u);
    MmUnlockPages (held);
    EXPECT_EQ (released, 1);
    IoFreeMdl (held);

    // The process ends mid-lock; freeing the MDL without an unlock lets go as well.
    ASSERT_TRUE (sim::lendUserRange (43, block, 4096, view.data(), [&] { ++released; }));
    held = probe (43, block, 4096, &system);
    ASSERT_NE (held, nullptr);
    // Drops the ranges of process 43 while one is still locked, so released stays at 1 until the
    // MDL is freed.
    sim::withdrawUserRanges (43);
    EXPECT_EQ (sim::lentRangeCount (43), 0u);
    EXPECT_EQ (released, 1);
    IoFreeMdl (held);
    EXPECT_EQ (released, 2);
    EXPECT_EQ (sim::lentViewCount(), 0u);
}
