/*
 * Simulates the per-thread and global state that kernel calls rely on: bug-check records, a
 * swappable clock, IRQL, the current thread and spin locks. A kernel wait sleeps in waitLocked on
 * one shared mutex and condition variable, and looks at its reasons to return again after each
 * wakeup. Moving the manual clock, swapping clocks or alerting a thread therefore only has to
 * change state and signal that condition. Counts of blocked threads let a test hold off until its
 * threads are asleep before it moves time. A bug check is recorded and then returns to its caller.
 */
#include "Internal.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <thread>

namespace kernel
{
namespace
{

// Guards the records and the serial below. It is not held while debug text is printed.
std::mutex gBugMutex;
std::vector<sim::BugCheckRecord> gBugChecks;
// Serial of the newest record. clearBugChecks leaves it alone, so an older mark stays usable: with
// a mark of 5, the next record after a clear gets 6 and counts as newer.
uint64_t gBugCheckSerial = 0;
constexpr size_t kBugCheckLogLines = 40;

sim::RealClock gRealClock;
// Not owned: a clock given to setClock must outlive its use here. Atomic because clock() reads it
// without the dispatcher lock.
std::atomic<sim::Clock*> gClock { &gRealClock };
// Threads blocked in a kernel wait, and those among them that blocked after the clock last moved or a
// thread was last alerted (the others are about to wake and look again); guarded by the dispatcher lock.
int gBlocked = 0;
int gBlockedSinceWake = 0;
// Tells a waking thread whether gBlockedSinceWake was reset while it slept; guarded by the
// dispatcher lock.
uint64_t gWakeGeneration = 0;

thread_local KIRQL tIrql = PASSIVE_LEVEL;

// The KTHREAD of a host thread that was given none through setCurrentThread. It is thread-local,
// so pointers to it die with that thread.
struct ForeignThread
{
    KTHREAD thread {};
    ForeignThread() { thread.Header.Type = kTypeThread; }
};
thread_local KTHREAD* tThread = nullptr;

} // namespace

namespace detail
{

// Never destroyed: service threads of static objects wait on them until their owners end at exit.
std::mutex& dispatcherMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

std::condition_variable& dispatcherCv()
{
    static auto* cv = new std::condition_variable;
    return *cv;
}

// Threads waiting on the dispatcher's condition, and those among them that wait for a count of
// blocked threads; both change under the dispatcher lock. A signal with nobody waiting wakes nobody.
std::atomic<int> gWaiting { 0 };
int gBlockWatchers = 0;

// Call with the dispatcher lock held. The count drops to zero at once, before the sleepers have
// run, so a test that waits for blocked threads next cannot count those that are still about to
// wake.
void wakeEveryWaiter()
{
    ++gWakeGeneration;
    gBlockedSinceWake = 0;
    notifyWaiters();
}

void notifyWaiters()
{
    if (gWaiting.load (std::memory_order_relaxed) > 0)
        dispatcherCv().notify_all();
}

// The first word of the text becomes the code and the rest the parameters: "SPIN_LOCK_NOT_OWNED
// 0x10" splits at its first space. Text without a space is all code. Execution goes on after the
// call, so callers must cope with the bad state themselves.
void bugCheck (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    std::string text = sim::formatDebugV (format, args);
    va_end (args);
    sim::BugCheckRecord record;
    const size_t split = text.find (' ');
    record.code = text.substr (0, split);
    record.parameters = split == std::string::npos ? std::string() : text.substr (split + 1);
    // Taken before the bug check itself is printed, hence the closing marker line added by hand.
    record.log = lastDebugLines (kBugCheckLogLines);
    record.log.push_back ("t" + std::to_string (debugThreadTag()) + ": (the bug check)");
    {
        std::lock_guard<std::mutex> lock (gBugMutex);
        record.serial = ++gBugCheckSerial;
        gBugChecks.push_back (std::move (record));
    }
    DbgPrint ("*** BUGCHECK %s\n", text.c_str());
}

void setCurrentThread (KTHREAD* thread) { tThread = thread; }

KTHREAD* currentThread()
{
    if (!tThread)
    {
        thread_local ForeignThread foreign;
        tThread = &foreign.thread;
    }
    return tThread;
}

void markCurrentThreadInternal() { currentThread()->internal = true; }

// The caller holds the lock, and ready runs under it. The order of the checks decides ties: a
// satisfied wait beats a pending APC, which beats an alert, which beats the timeout. A deadline
// already reached returns without sleeping. Each APC or alert flag is cleared by the one wait that
// reports it.
NTSTATUS waitLocked (std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready, bool hasDeadline, int64_t deadline,
                     bool alertable)
{
    KTHREAD* self = currentThread();
    for (;;)
    {
        // The clock is read afresh under the lock: a test may swap it while this thread waits.
        sim::Clock& c = sim::clock();
        if (ready())
            return STATUS_SUCCESS;
        if (alertable && self->userApcPending)
        {
            self->userApcPending = false;
            return STATUS_USER_APC;
        }
        if (alertable && self->alertPending)
        {
            self->alertPending = false;
            return STATUS_ALERTED;
        }
        int64_t now = c.interruptTime();
        if (hasDeadline && now >= deadline)
            return STATUS_TIMEOUT;
        // Remembered so that this thread takes back its own count only if no wake has zeroed it
        // meanwhile. With two sleepers, a wake sets the count from 2 to 0; subtracting again would
        // make it -2.
        const uint64_t generation = gWakeGeneration;
        if (!self->internal)
        {
            ++gBlocked;
            ++gBlockedSinceWake;
            if (gBlockWatchers > 0)
                dispatcherCv().notify_all(); // lets waitForBlockedThreads see the new count
        }
        gWaiting.fetch_add (1, std::memory_order_relaxed);
        // Real time passing says nothing about a manual clock, so such a wait sleeps until
        // signalled, and advance does the signalling.
        if (!hasDeadline || c.isManual())
            dispatcherCv().wait (lock);
        else
            dispatcherCv().wait_for (lock, std::chrono::nanoseconds ((deadline - now) * 100));
        gWaiting.fetch_sub (1, std::memory_order_relaxed);
        if (!self->internal)
        {
            --gBlocked;
            if (generation == gWakeGeneration)
                --gBlockedSinceWake;
        }
    }
}

} // namespace detail

namespace sim
{

// Uses the steady clock, so changes to the system date do not disturb deadlines.
int64_t RealClock::interruptTime()
{
    auto t = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds> (t).count() / 100;
}

int64_t RealClock::systemTime()
{
    // 100 ns units between 1601-01-01 and 1970-01-01.
    constexpr int64_t kEpochDelta = 116444736000000000LL;
    auto t = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds> (t).count() / 100 + kEpochDelta;
}

int64_t RealClock::performanceCounter() { return interruptTime(); }

ManualClock::ManualClock (int64_t startInterruptTime, int64_t f) : now (startInterruptTime), frequency (f) {}

int64_t ManualClock::interruptTime() { return now.load(); }

// A fixed offset from interrupt time, so advance moves both together.
int64_t ManualClock::systemTime() { return 132000000000000000LL + now.load(); }

int64_t ManualClock::performanceCounter()
{
    // Whole seconds and the remainder apart, so that long uptimes do not overflow.
    int64_t t = now.load();
    int64_t f = frequency.load();
    // With t = 25,000,000 and f = 3,000,000: 2 whole seconds give 6,000,000, the half second left
    // gives 1,500,000, together 7,500,000.
    return (t / 10'000'000) * f + (t % 10'000'000) * f / 10'000'000;
}

int64_t ManualClock::performanceFrequency() { return frequency.load(); }

void ManualClock::setFrequency (int64_t f) { frequency = f; }

// Must not be called with the dispatcher lock held. A waiter keeps that lock from reading the time
// until it sleeps, so it either sees the new time or is asleep in time to get the signal.
void ManualClock::advance (int64_t interval)
{
    now += interval;
    std::lock_guard<std::mutex> lock (detail::dispatcherMutex());
    detail::wakeEveryWaiter();
}

bool ManualClock::sleepByAdvancing (int64_t interval)
{
    if (!sleepAdvances)
        return false;
    advance (interval);
    return true;
}

// Null restores the real clock. Sleepers are signalled because their sleep was chosen for the old
// clock; the wake generation stays, so they take back and renew their own counts.
void setClock (Clock* c)
{
    std::lock_guard<std::mutex> lock (detail::dispatcherMutex());
    gClock = c ? c : &gRealClock;
    detail::notifyWaiters();
}

Clock& clock() { return *gClock.load(); }

void waitForBlockedThreads (int count) { waitForBlockedThreadsFor (count, -1); }

// A negative timeout waits without limit. Registering as a watcher makes waitLocked signal each
// newly blocked thread, and counting in gWaiting keeps notifyWaiters from skipping this one.
// Returns false only when the time runs out first.
bool waitForBlockedThreadsFor (int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock (detail::dispatcherMutex());
    ++detail::gBlockWatchers;
    detail::gWaiting.fetch_add (1, std::memory_order_relaxed);
    auto enough = [&] { return gBlockedSinceWake >= count; };
    bool reached = true;
    if (timeoutMs < 0)
        detail::dispatcherCv().wait (lock, enough);
    else
        reached = detail::dispatcherCv().wait_for (lock, std::chrono::milliseconds (timeoutMs), enough);
    detail::gWaiting.fetch_sub (1, std::memory_order_relaxed);
    --detail::gBlockWatchers;
    return reached;
}

int blockedThreadCount()
{
    std::lock_guard<std::mutex> lock (detail::dispatcherMutex());
    return gBlocked;
}

int blockedThreadCountSinceWake()
{
    std::lock_guard<std::mutex> lock (detail::dispatcherMutex());
    return gBlockedSinceWake;
}

void setCurrentIrql (KIRQL irql) { tIrql = irql; }

ScopedIrql::ScopedIrql (KIRQL irql) : previous (tIrql) { tIrql = irql; }
ScopedIrql::~ScopedIrql() { tIrql = previous; }

// The flag stays set until the thread makes an alertable wait, so an alert sent before the wait is
// not lost.
void alertThread (PKTHREAD thread, bool asUserApc)
{
    if (!thread)
        return;
    std::lock_guard<std::mutex> lock (detail::dispatcherMutex());
    if (asUserApc)
        thread->userApcPending = true;
    else
        thread->alertPending = true;
    detail::wakeEveryWaiter();
}

std::vector<std::string> bugChecks()
{
    std::lock_guard<std::mutex> lock (gBugMutex);
    std::vector<std::string> texts;
    for (const BugCheckRecord& r : gBugChecks)
        texts.push_back (r.parameters.empty() ? r.code : r.code + " " + r.parameters);
    return texts;
}

uint64_t bugCheckMark()
{
    std::lock_guard<std::mutex> lock (gBugMutex);
    return gBugCheckSerial;
}

std::vector<BugCheckRecord> bugChecksSince (uint64_t mark)
{
    std::lock_guard<std::mutex> lock (gBugMutex);
    std::vector<BugCheckRecord> records;
    for (const BugCheckRecord& r : gBugChecks)
        if (r.serial > mark)
            records.push_back (r);
    return records;
}

std::string describeBugChecks (const std::vector<BugCheckRecord>& records)
{
    std::string text;
    for (const BugCheckRecord& r : records)
    {
        text += "BUGCHECK " + r.code + " (" + r.parameters + ")\n";
        for (const std::string& line : r.log)
            text += "    | " + line + "\n";
    }
    return text;
}

std::vector<BugCheckRecord> reportBugChecks (uint64_t sinceMark)
{
    std::vector<BugCheckRecord> records = bugChecksSince (sinceMark);
    if (!records.empty())
        std::fputs (describeBugChecks (records).c_str(), stderr);
    return records;
}

void clearBugChecks()
{
    std::lock_guard<std::mutex> lock (gBugMutex);
    gBugChecks.clear();
}

} // namespace sim
} // namespace kernel

KIRQL KeGetCurrentIrql() { return kernel::tIrql; }

// A wrong direction is recorded as a bug check, yet the level still changes. An equal level is
// allowed.
void KeRaiseIrql (KIRQL newIrql, PKIRQL oldIrql)
{
    if (newIrql < kernel::tIrql)
        kernel::detail::bugCheck ("IRQL_NOT_GREATER_OR_EQUAL KeRaiseIrql %u from %u", newIrql, kernel::tIrql);
    if (oldIrql)
        *oldIrql = kernel::tIrql;
    kernel::tIrql = newIrql;
}

void KeLowerIrql (KIRQL newIrql)
{
    if (newIrql > kernel::tIrql)
        kernel::detail::bugCheck ("IRQL_NOT_LESS_OR_EQUAL KeLowerIrql %u from %u", newIrql, kernel::tIrql);
    kernel::tIrql = newIrql;
}

KIRQL KeRaiseIrqlToDpcLevel()
{
    KIRQL old;
    KeRaiseIrql (DISPATCH_LEVEL, &old);
    return old;
}

void KeInitializeSpinLock (PKSPIN_LOCK lock) { *lock = 0; }

// The lock word holds the owner's KTHREAD address, or 0 when free. Taking it twice on one thread
// would spin forever, so that case is recorded and returns with the lock still held once.
void KeAcquireSpinLockAtDpcLevel (PKSPIN_LOCK lock)
{
    auto self = reinterpret_cast<ULONG_PTR> (kernel::detail::currentThread());
    // A relaxed read is enough: only this thread can have stored its own address.
    if (__atomic_load_n (lock, __ATOMIC_RELAXED) == self)
    {
        kernel::detail::bugCheck ("SPIN_LOCK_ALREADY_OWNED %p", static_cast<void*> (lock));
        return;
    }
    for (unsigned spins = 0;; ++spins)
    {
        ULONG_PTR expected = 0;
        if (__atomic_compare_exchange_n (lock, &expected, self, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return;
        // The owner may be a host thread that is not running, so after 65 failed tries the
        // processor is offered to others.
        if (spins > 64)
            std::this_thread::yield();
    }
}

void KeReleaseSpinLockFromDpcLevel (PKSPIN_LOCK lock)
{
    auto self = reinterpret_cast<ULONG_PTR> (kernel::detail::currentThread());
    if (__atomic_load_n (lock, __ATOMIC_RELAXED) != self)
    {
        kernel::detail::bugCheck ("SPIN_LOCK_NOT_OWNED %p", static_cast<void*> (lock));
        return;
    }
    // Release order pairs with the acquire in the exchange, so the next owner sees the writes made
    // under the lock.
    __atomic_store_n (lock, 0, __ATOMIC_RELEASE);
}

void KeAcquireSpinLock (PKSPIN_LOCK lock, PKIRQL oldIrql)
{
    KeRaiseIrql (DISPATCH_LEVEL, oldIrql);
    KeAcquireSpinLockAtDpcLevel (lock);
}

void KeReleaseSpinLock (PKSPIN_LOCK lock, KIRQL newIrql)
{
    // The reverse of the acquire order: the level drops only once the lock is free.
    KeReleaseSpinLockFromDpcLevel (lock);
    KeLowerIrql (newIrql);
}

PKTHREAD KeGetCurrentThread() { return kernel::detail::currentThread(); }
PETHREAD PsGetCurrentThread() { return kernel::detail::currentThread(); }

void KeQuerySystemTime (PLARGE_INTEGER t) { t->QuadPart = kernel::sim::clock().systemTime(); }

ULONGLONG KeQueryInterruptTime() { return static_cast<ULONGLONG> (kernel::sim::clock().interruptTime()); }

LARGE_INTEGER KeQueryPerformanceCounter (PLARGE_INTEGER frequency)
{
    // Fetched once, so that frequency and counter come from the same clock even if a test swaps
    // it.
    kernel::sim::Clock& c = kernel::sim::clock();
    if (frequency)
        frequency->QuadPart = c.performanceFrequency();
    LARGE_INTEGER r;
    r.QuadPart = c.performanceCounter();
    return r;
}

ULONG KeQueryTimeIncrement() { return 156250; }

namespace
{
// The last resolution asked for, 0 once it is dropped. It is kept for requestedTimerResolution and
// does not affect the clocks here.
std::atomic<ULONG> gTimerResolution { 0 };
}

ULONG ExSetTimerResolution (ULONG desiredTime, BOOLEAN setResolution)
{
    gTimerResolution = setResolution ? desiredTime : 0;
    return setResolution ? desiredTime : 156250;
}

ULONG kernel::sim::requestedTimerResolution() { return gTimerResolution.load(); }
