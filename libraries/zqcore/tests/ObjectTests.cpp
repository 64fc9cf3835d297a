/*
 * Checks reference counting, semaphores, events, a mutex and a read-write lock against a simulated
 * kernel. The counting tests see deletion through a flag owned by the test and find assertion
 * messages in the simulation's debug lines. Timed semaphore waits run on a clock moved by hand, so
 * a waiter must be blocked before the time is advanced. The lock tests need extra threads, since
 * sharing and exclusion do not show from a single one.
 */
#include "zqcore/zqobject.h"

#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

// Sets the caller's flag on destruction, so a test can tell that the object is gone without
// touching freed memory. The flag must outlive the object.
struct Tracked : Object
{
    bool* destroyed;
    explicit Tracked (bool* d) : destroyed (d) {}
    ~Tracked() override { *destroyed = true; }
};

struct ManualClock : ::testing::Test
{
    // The full qualification is needed: inside the fixture the plain name means the fixture
    // itself. TearDown uninstalls the clock before this member is destroyed.
    kernel::sim::ManualClock clock { 0 };
    void SetUp() override { kernel::sim::setClock (&clock); }
    void TearDown() override { kernel::sim::setClock (nullptr); }
};

} // namespace

TEST (ZqObject, ReleaseDeletesUnlessTheHookSaysNo)
{
    bool destroyed = false;
    auto* o = new Tracked (&destroyed);
    ASSERT_NE (o, nullptr);
    // A new object has no holder and counts 0, so one retain and one release already bring it back
    // to 0 and delete it.
    EXPECT_EQ (o->refCount(), 0);
    EXPECT_EQ (o->retain(), 1);
    EXPECT_EQ (o->release(), 0);
    EXPECT_TRUE (destroyed);

    destroyed = false;
    Tracked kept (&destroyed);
    // The object lives on the stack, so a delete when its count reaches 0 would be invalid. The
    // hook must be in place before the first release.
    kept.setReleaseHook (Object::neverDelete);
    kept.retain();
    kernel::sim::clearDebugLines();
    EXPECT_EQ (kept.release(), 0);
    EXPECT_EQ (kept.release(), -1); // below zero: asserted, not deleted
    EXPECT_FALSE (destroyed);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("Assertion failed value >= 0 in libraries/zqcore/zqobject"));
    // The count stands at -1 here. Two retains take it to 1 and the release to 0, so the
    // destructor at the end of the scope finds the 0 it expects.
    kept.retain();
    kept.retain();
    EXPECT_EQ (Core::atomicRelease (&kept), 0);

    // A count that is not 0 at destruction is asserted; the object is still destroyed.
    auto* held = new Tracked (&destroyed);
    held->retain();
    delete held;
    EXPECT_TRUE (destroyed);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("Assertion failed mRefCounter == 0 in libraries/zqcore/zqobject"));

    kernel::sim::ScopedPoolFailure fail (0, 1);
    EXPECT_EQ (new Tracked (&destroyed), nullptr); // pool exhausted: null, no exception
}

TEST (ZqObject, RefCountsHolders)
{
    bool d1 = false, d2 = false;
    auto* a = new Tracked (&d1);
    auto* b = new Tracked (&d2);
    {
        Core::Ref<Tracked> ra (a);
        Core::Ref<Tracked> rb (b);
        // Counts for a: ra makes 1 and copy makes 2. Assigning rb to copy gives one back on a and
        // takes one on b, leaving 1 and 2.
        Core::Ref<Tracked> copy (ra);
        EXPECT_EQ (a->refCount(), 2);
        copy = copy;
        EXPECT_EQ (a->refCount(), 2);
        copy = rb;
        EXPECT_EQ (a->refCount(), 1);
        EXPECT_EQ (b->refCount(), 2);
        Object copied (*a); // the count is never copied
        EXPECT_EQ (copied.refCount(), 0);
    }
    // The block's end has destroyed the three references, which took both counts to 0 and deleted
    // both objects.
    EXPECT_TRUE (d1);
    EXPECT_TRUE (d2);
}

TEST_F (ManualClock, SemaphoreWaitsAndTheirResultCodes)
{
    KSEMAPHORE sem;
    EXPECT_EQ (Core::semaphoreInit (&sem, -1), Core::kErrArgument);
    EXPECT_EQ (Core::semaphoreInit (nullptr, 0), Core::kErrArgument);
    ASSERT_EQ (Core::semaphoreInit (&sem, 0), Core::kOk);
    EXPECT_EQ (semaphoreAcquire (nullptr, 5), Core::kErrArgument);

    kernel::sim::clearDebugLines();
    {
        kernel::sim::ScopedIrql dpc (DISPATCH_LEVEL);
        // The count is 0 and nobody moves the clock, so a real 100 ms wait would hang here. The
        // call tries once and reports a timeout instead.
        EXPECT_EQ (semaphoreAcquire (&sem, 100), Core::kErrTimeout); // never blocks at DISPATCH_LEVEL
    }
    EXPECT_TRUE (kernel::sim::hasDebugLine ("ALERT semaphoreAcquire called in DPC"));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("ERROR semaphoreAcquire called in DPC, try failed"));
    EXPECT_TRUE (kernel::sim::bugChecks().empty());

    // The 1 marks a wait that has not returned yet.
    std::atomic<int32_t> result { 1 };
    std::thread waiter ([&] { result = semaphoreAcquire (&sem, 100); });
    // If the clock moved before the waiter blocked, its 100 ms would start late and the join would
    // never return.
    kernel::sim::waitForBlockedThreads (1);
    clock.advanceMs (99);
    EXPECT_EQ (result.load(), 1);
    clock.advanceMs (1);
    waiter.join();
    EXPECT_EQ (result.load(), Core::kErrTimeout);

    // Raises the count from 0 to 1, so the first try succeeds and the second finds nothing.
    semaphoreRelease (&sem, 0, false);
    EXPECT_EQ (semaphoreTryAcquire (&sem), Core::kOk);
    EXPECT_EQ (semaphoreTryAcquire (&sem), Core::kErrTimeout);

    for (bool apc : { false, true })
    {
        std::atomic<PKTHREAD> t { nullptr };
        std::thread alerted (
            [&]
            {
                t = KeGetCurrentThread();
                result = semaphoreAcquire (&sem, -1);
            });
        // The thread stores its pointer before it waits, so t is set once the thread is seen
        // blocked.
        kernel::sim::waitForBlockedThreads (1);
        kernel::sim::alertThread (t, apc);
        alerted.join();
        EXPECT_EQ (result.load(), apc ? Core::kErrUserApc : Core::kErrAlerted);
    }
    // The failure codes have the top bit set and are negative as int32_t, hence the casts from
    // unsigned literals.
    struct
    {
        NTSTATUS status;
        int32_t code;
    } mapping[] = { { STATUS_SUCCESS, 0 },
                    { STATUS_USER_APC, int32_t (0x80000010) },
                    { STATUS_ALERTED, int32_t (0x8000000f) },
                    { STATUS_TIMEOUT, int32_t (0x8000000c) },
                    { STATUS_INVALID_PARAMETER, int32_t (0x80000000) } };
    for (auto& m : mapping)
        EXPECT_EQ (Core::waitStatusToCode (m.status), m.code);

    Core::semaphoreClear (&sem);
    EXPECT_EQ (sem.Header.SignalState, 0);
    Core::ZqSemaphore owned (2);
    EXPECT_EQ (semaphoreTryAcquire (owned.get()), Core::kOk);
}

TEST (ZqEvent, WaitsAndResets)
{
    Core::Event manual, automatic;
    Core::eventInit (&manual, true, false);
    Core::eventInit (&automatic, false, true);
    // Here -1 means wait without limit and 0 means only look; -2 is refused as an argument.
    EXPECT_EQ (Core::eventWait (&manual, -2), Core::kErrArgument);
    EXPECT_EQ (Core::eventWait (&manual, 0), Core::kErrTimeout);
    EXPECT_EQ (Core::eventReset (&automatic), Core::kErrState);
    EXPECT_EQ (KeReadStateEvent (&automatic.mEvent), 1); // unchanged
    // The first wait consumes the signal of the auto-reset event, so the second times out. The
    // manual event below stays set through two waits until it is reset.
    EXPECT_EQ (Core::eventWait (&automatic, 0), Core::kOk);
    EXPECT_EQ (Core::eventWait (&automatic, 0), Core::kErrTimeout);
    Core::eventSet (&manual);
    EXPECT_EQ (Core::eventWait (&manual, -1), Core::kOk);
    EXPECT_EQ (Core::eventWait (&manual, 0), Core::kOk);
    EXPECT_EQ (Core::eventReset (&manual), Core::kOk);
    EXPECT_EQ (Core::eventWait (&manual, 0), Core::kErrTimeout);
}

TEST (ZqMutex, TryFromAnotherThreadFailsWhileHeld)
{
    Mutex m;
    m.acquire();
    EXPECT_TRUE (m.tryAcquire()); // the owner may take it again
    std::thread ([&] { EXPECT_FALSE (m.tryAcquire()); }).join();
    // Two acquisitions need two releases; after just one, the next thread's try would fail.
    m.release();
    m.release();
    std::thread (
        [&]
        {
            EXPECT_TRUE (m.tryAcquire());
            m.release();
        })
        .join();
}

TEST (ZqReadWriteLock, ReadersShareAndAWriterWaitsForThemAll)
{
    Core::ReadWriteLock lock;
    lock.init();
    std::atomic<int> inside { 0 };
    std::atomic<bool> writerIn { false };
    lock.readLock();
    std::thread second (
        [&]
        {
            // The thread ends without unlocking, so its share stays counted in the lock and two
            // readers remain.
            lock.readLock(); // shares with the first reader
            ++inside;
        });
    second.join();
    EXPECT_EQ (inside.load(), 1);
    std::atomic<PKTHREAD> writerThread { nullptr };
    std::thread writer (
        [&]
        {
            writerThread = KeGetCurrentThread();
            lock.writeLock();
            writerIn = true;
            lock.writeUnlock();
        });
    kernel::sim::waitForBlockedThreads (1);
    // An alert ends the writer's wait but must not let it in.
    kernel::sim::alertThread (writerThread);
    kernel::sim::waitForBlockedThreads (1); // the alerted wait has ended and the writer waits anew
    EXPECT_FALSE (writerIn.load());
    // One of two shares is given back, which still keeps the writer out.
    lock.readUnlock();
    EXPECT_FALSE (writerIn.load());
    // The unlock comes from a thread that never locked: shares are counted, not tied to the thread
    // that took them.
    std::thread ([&] { lock.readUnlock(); }).join(); // the last reader gives the lock back
    writer.join();
    EXPECT_TRUE (writerIn.load());
    lock.term();
}
