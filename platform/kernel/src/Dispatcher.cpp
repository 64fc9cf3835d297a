// Events, semaphores, mutexes, waits, DPCs and timers.
#include "Internal.h"

#include <deque>
#include <thread>

using kernel::detail::bugCheck;
using kernel::detail::dispatcherMutex;
using kernel::detail::notifyWaiters;

namespace
{

using Lock = std::unique_lock<std::mutex>;

// Whether the object would satisfy a wait by `self`, and its consumption when it does.
bool trySatisfy (DISPATCHER_HEADER* h, KTHREAD* self)
{
    // Runs with the dispatcher lock held, so testing the state and consuming it are one step and
    // two waiters can't both take the same signal. Notification objects and threads are left
    // signalled, so every waiter gets through.
    switch (h->Type)
    {
        case kTypeNotificationEvent:
        case kTypeNotificationTimer:
        case kTypeThread: return h->SignalState > 0;
        case kTypeSynchronizationEvent:
        case kTypeSynchronizationTimer:
            if (h->SignalState <= 0)
                return false;
            // A synchronization object lets one waiter through: the first to get here clears the
            // signal for the rest.
            h->SignalState = 0;
            return true;
        case kTypeSemaphore:
            if (h->SignalState <= 0)
                return false;
            --h->SignalState;
            return true;
        case kTypeMutant:
        {
            // The cast relies on the header being at the start of KMUTEX.
            auto* m = reinterpret_cast<KMUTEX*> (h);
            if (h->SignalState == 1)
            {
                m->OwnerThread = self;
                h->SignalState = 0;
                return true;
            }
            // The owner may take the mutex again. SignalState is 1 when free, 0 when held once, -1
            // when held twice, and so on down; each level needs its own KeReleaseMutex.
            if (m->OwnerThread == self)
            {
                --h->SignalState;
                return true;
            }
            return false;
        }
        default: return h->SignalState > 0;
    }
}

// Converts a kernel time-out into a deadline in interrupt time; false when there is none.
bool deadlineOf (const LARGE_INTEGER* timeout, int64_t* deadline)
{
    if (!timeout)
        return false;
    kernel::sim::Clock& c = kernel::sim::clock();
    // Times are in units of 100 ns. Zero or negative values are relative: -10'000 at interrupt
    // time 5'000'000 gives 5'010'000. Positive ones are absolute system time and are moved over by
    // the distance still to go: 1'500 at system time 1'000 and interrupt time 200 gives 700.
    int64_t now = c.interruptTime();
    if (timeout->QuadPart <= 0)
        *deadline = now - timeout->QuadPart;
    else
        *deadline = now + (timeout->QuadPart - c.systemTime());
    return true;
}

} // namespace

void KeInitializeEvent (PKEVENT event, EVENT_TYPE type, BOOLEAN state)
{
    Lock lock (dispatcherMutex());
    event->Header = {};
    event->Header.Type = type == NotificationEvent ? kTypeNotificationEvent : kTypeSynchronizationEvent;
    event->Header.SignalState = state ? 1 : 0;
}

// Returns the state from before the call. Setting an event that is already set changes nothing, as
// signals don't add up.
LONG KeSetEvent (PKEVENT event, KPRIORITY, BOOLEAN)
{
    LONG previous;
    {
        Lock lock (dispatcherMutex());
        previous = event->Header.SignalState;
        event->Header.SignalState = 1;
        notifyWaiters();
    }
    // Hooks run after the lock is released, so they may call functions here that take this
    // non-recursive mutex. The counter spares the call when no hook is registered.
    if (kernel::detail::gEventHooks.load (std::memory_order_acquire) > 0)
        kernel::detail::eventWasSet (event);
    return previous;
}

LONG KeResetEvent (PKEVENT event)
{
    Lock lock (dispatcherMutex());
    LONG previous = event->Header.SignalState;
    event->Header.SignalState = 0;
    return previous;
}

void KeClearEvent (PKEVENT event) { KeResetEvent (event); }

LONG KeReadStateEvent (PKEVENT event)
{
    Lock lock (dispatcherMutex());
    return event->Header.SignalState;
}

void KeInitializeSemaphore (PKSEMAPHORE semaphore, LONG count, LONG limit)
{
    Lock lock (dispatcherMutex());
    semaphore->Header = {};
    semaphore->Header.Type = kTypeSemaphore;
    semaphore->Header.SignalState = count;
    semaphore->Limit = limit;
}

// Raises the count by the adjustment and returns the old count. A refused release leaves the count
// as it was.
LONG KeReleaseSemaphore (PKSEMAPHORE semaphore, KPRIORITY, LONG adjustment, BOOLEAN)
{
    Lock lock (dispatcherMutex());
    LONG previous = semaphore->Header.SignalState;
    // Written as a subtraction so that the sum can't overflow. With a limit of 5 and a count of 4,
    // adding 2 is refused since 4 > 3, while adding 1 passes.
    if (adjustment <= 0 || previous > semaphore->Limit - adjustment)
    {
        lock.unlock();
        bugCheck ("STATUS_SEMAPHORE_LIMIT_EXCEEDED KeReleaseSemaphore(%p, %d)", static_cast<void*> (semaphore), adjustment);
        return previous;
    }
    semaphore->Header.SignalState = previous + adjustment;
    notifyWaiters();
    return previous;
}

LONG KeReadStateSemaphore (PKSEMAPHORE semaphore)
{
    Lock lock (dispatcherMutex());
    return semaphore->Header.SignalState;
}

void KeInitializeMutex (PKMUTEX mutex, ULONG level)
{
    Lock lock (dispatcherMutex());
    mutex->Header = {};
    mutex->Header.Type = kTypeMutant;
    mutex->Header.SignalState = 1;
    mutex->OwnerThread = nullptr;
    mutex->Level = level;
}

// Undoes one level of ownership and returns the state from before. A mutex taken twice goes from
// -1 to 0 and stays owned; the second release brings it to 1.
LONG KeReleaseMutex (PKMUTEX mutex, BOOLEAN)
{
    KTHREAD* self = kernel::detail::currentThread();
    Lock lock (dispatcherMutex());
    LONG previous = mutex->Header.SignalState;
    // Must be called by the owning thread; any other caller is reported and the mutex keeps its
    // state.
    if (mutex->OwnerThread != self || previous > 0)
    {
        lock.unlock();
        bugCheck ("STATUS_MUTANT_NOT_OWNED KeReleaseMutex(%p)", static_cast<void*> (mutex));
        return previous;
    }
    if (++mutex->Header.SignalState == 1)
    {
        // Ownership is cleared before waiters are woken, in the same locked step that marks the
        // mutex free.
        mutex->OwnerThread = nullptr;
        notifyWaiters();
    }
    return previous;
}

LONG KeReadStateMutex (PKMUTEX mutex)
{
    Lock lock (dispatcherMutex());
    return mutex->Header.SignalState;
}

// Waits on one dispatcher object by passing trySatisfy as the condition to waitLocked, so a
// successful wait has also consumed the signal. A null timeout means no deadline, and a timeout of
// zero sets the deadline to the present moment.
NTSTATUS KeWaitForSingleObject (PVOID object, KWAIT_REASON, KPROCESSOR_MODE mode, BOOLEAN alertable, PLARGE_INTEGER timeout)
{
    if (!object)
    {
        bugCheck ("INVALID_PARAMETER KeWaitForSingleObject(null)");
        return STATUS_INVALID_PARAMETER;
    }
    LARGE_INTEGER poll {};
    // At DISPATCH_LEVEL or above a wait must not block, so only an explicit zero timeout is
    // accepted there; a null one counts as non-zero.
    if (KeGetCurrentIrql() >= DISPATCH_LEVEL && !(timeout && timeout->QuadPart == 0))
    {
        // A real kernel stops here; the simulation records it and only polls.
        bugCheck ("IRQL_NOT_LESS_OR_EQUAL KeWaitForSingleObject at IRQL %u with a non-zero timeout", KeGetCurrentIrql());
        // The zero-valued poll replaces the caller's timeout and lives until the function returns.
        timeout = &poll;
    }
    KTHREAD* self = kernel::detail::currentThread();
    auto* header = static_cast<DISPATCHER_HEADER*> (object);
    int64_t deadline = 0;
    bool hasDeadline = deadlineOf (timeout, &deadline);
    (void) mode;
    Lock lock (dispatcherMutex());
    return kernel::detail::waitLocked (
        lock, [&] { return trySatisfy (header, self); }, hasDeadline, deadline, alertable != 0);
}

// Sleeps until the interval has passed, which may be relative or absolute as for a wait.
NTSTATUS KeDelayExecutionThread (KPROCESSOR_MODE, BOOLEAN alertable, PLARGE_INTEGER interval)
{
    if (KeGetCurrentIrql() >= DISPATCH_LEVEL)
    {
        bugCheck ("IRQL_NOT_LESS_OR_EQUAL KeDelayExecutionThread at IRQL %u", KeGetCurrentIrql());
        return STATUS_INVALID_LEVEL;
    }
    if (!interval)
        return STATUS_INVALID_PARAMETER;
    int64_t deadline = 0;
    deadlineOf (interval, &deadline);
    kernel::sim::Clock& c = kernel::sim::clock();
    // With a manual clock the sleep is first tried by moving the clock itself, by the time left
    // until the deadline. If that is declined, the thread waits like any other.
    if (c.isManual() && c.sleepByAdvancing (deadline - c.interruptTime()))
        return STATUS_SUCCESS;
    Lock lock (dispatcherMutex());
    // The condition is never true, so running into the deadline is the normal end, and
    // STATUS_TIMEOUT is turned into success. Other results, such as those of an alertable wait,
    // pass through.
    NTSTATUS s = kernel::detail::waitLocked (
        lock, [] { return false; }, true, deadline, alertable != 0);
    return s == STATUS_TIMEOUT ? STATUS_SUCCESS : s;
}

// DPCs ------------------------------------------------------------------------------------------
namespace
{

// One DPC thread runs queued DPCs in order at DISPATCH_LEVEL.
class DpcService
{
public:
    static DpcService& get()
    {
        static DpcService service;
        return service;
    }

    // Queues a DPC and starts the worker on first use. KeInsertQueueDpc has already claimed
    // Inserted, which keeps one DPC from being queued twice. The queue holds the caller's pointer,
    // so the object must stay alive until it has run or been removed.
    bool insert (PKDPC dpc)
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (!started)
        {
            started = true;
            worker = std::thread ([this] { run(); });
        }
        queue.push_back (dpc);
        cv.notify_all();
        return true;
    }

    // Withdraws a DPC that hasn't started. One whose routine is already running has left the
    // queue, so the answer is false and the routine may still be at work.
    bool remove (PKDPC dpc)
    {
        std::lock_guard<std::mutex> lock (mutex);
        for (auto it = queue.begin(); it != queue.end(); ++it)
        {
            if (*it == dpc)
            {
                queue.erase (it);
                __atomic_store_n (&dpc->Inserted, 0, __ATOMIC_SEQ_CST);
                return true;
            }
        }
        return false;
    }

    // Waits until nothing is queued and no routine is running. It must not be called from a DPC
    // routine, because running stays true until that routine returns.
    void flush()
    {
        std::unique_lock<std::mutex> lock (mutex);
        cv.wait (lock, [this] { return queue.empty() && !running; });
    }

    // The worker leaves when it is told to stop and the queue is empty, so DPCs still queued are
    // run before the join returns.
    ~DpcService()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
            cv.notify_all();
        }
        if (worker.joinable())
            worker.join();
    }

private:
    void run()
    {
        kernel::detail::markCurrentThreadInternal();
        std::unique_lock<std::mutex> lock (mutex);
        for (;;)
        {
            cv.wait (lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;
            PKDPC dpc = queue.front();
            queue.pop_front();
            // Set under the same lock as the pop, so flush can't see an empty queue and an idle
            // worker while this DPC is about to run.
            running = true;
            // The arguments are read before the DPC may be inserted again: an insert that follows the
            // clear writes them anew for its own run.
            PKDEFERRED_ROUTINE routine = dpc->DeferredRoutine;
            PVOID context = dpc->DeferredContext, a1 = dpc->SystemArgument1, a2 = dpc->SystemArgument2;
            // Cleared before the routine is called, so the routine can queue its own DPC again.
            __atomic_store_n (&dpc->Inserted, 0, __ATOMIC_SEQ_CST);
            // The routine runs unlocked, since it may itself insert or remove DPCs, which takes
            // this mutex.
            lock.unlock();
            kernel::sim::setCurrentIrql (DISPATCH_LEVEL);
            if (routine)
                routine (dpc, context, a1, a2);
            // A routine has to return at the level it was entered with. A mismatch is reported,
            // and the level is reset either way.
            if (KeGetCurrentIrql() != DISPATCH_LEVEL)
                bugCheck ("IRQL_UNEXPECTED_VALUE after DPC routine %p", reinterpret_cast<void*> (routine));
            kernel::sim::setCurrentIrql (PASSIVE_LEVEL);
            lock.lock();
            running = false;
            // The worker and callers of flush share one condition variable, so all are woken and
            // each checks its own condition.
            cv.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable cv;
    std::deque<PKDPC> queue;
    std::thread worker;
    bool started = false;
    bool running = false;
    bool stopping = false;
};

} // namespace

// For a DPC that isn't queued: clearing the object also resets Inserted, the guard against a
// second insertion.
void KeInitializeDpc (PKDPC dpc, PKDEFERRED_ROUTINE routine, PVOID context)
{
    *dpc = {};
    dpc->DeferredRoutine = routine;
    dpc->DeferredContext = context;
}

BOOLEAN KeInsertQueueDpc (PKDPC dpc, PVOID a1, PVOID a2)
{
    LONG expected = 0;
    // Swapping Inserted from 0 to 1 lets a single caller win. The losers return FALSE before
    // touching the arguments, so the first insertion keeps its own values.
    if (!__atomic_compare_exchange_n (&dpc->Inserted, &expected, 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
        return FALSE;
    dpc->SystemArgument1 = a1;
    dpc->SystemArgument2 = a2;
    return DpcService::get().insert (dpc) ? TRUE : FALSE;
}

BOOLEAN KeRemoveQueueDpc (PKDPC dpc) { return DpcService::get().remove (dpc) ? TRUE : FALSE; }

void KeFlushQueuedDpcs() { DpcService::get().flush(); }

// Timers ----------------------------------------------------------------------------------------
namespace
{

// Fires due timers; it waits on the dispatcher like any thread, so a manual clock drives it too.
class TimerService
{
public:
    static TimerService& get()
    {
        static TimerService service;
        return service;
    }

    // Called with the dispatcher lock held.
    bool insert (PKTIMER timer)
    {
        // Taken out first, so that setting a pending timer again moves it instead of listing it
        // twice. The result tells whether it was pending.
        bool was = remove (timer);
        // A changed generation ends the worker's wait, so that it works out the next due time
        // anew; otherwise it could sleep past an earlier timer.
        ++generation;
        timer->Inserted = TRUE;
        timers.push_back (timer);
        if (!started)
        {
            started = true;
            worker = std::thread ([this] { run(); });
        }
        notifyWaiters();
        return was;
    }

    // Called with the dispatcher lock held.
    bool remove (PKTIMER timer)
    {
        for (auto it = timers.begin(); it != timers.end(); ++it)
        {
            if (*it == timer)
            {
                timers.erase (it);
                timer->Inserted = FALSE;
                ++generation;
                return true;
            }
        }
        return false;
    }

    // Unlike the DPC service, this stops without firing what is left: timers still pending are
    // dropped.
    ~TimerService()
    {
        {
            std::lock_guard<std::mutex> lock (dispatcherMutex());
            stopping = true;
            notifyWaiters();
        }
        if (worker.joinable())
            worker.join();
    }

private:
    void run()
    {
        kernel::detail::markCurrentThreadInternal();
        Lock lock (dispatcherMutex());
        // Each pass fires what is due and then sleeps until the nearest remaining due time or a
        // change to the list.
        while (!stopping)
        {
            int64_t now = kernel::sim::clock().interruptTime();
            std::vector<PKDPC> due;
            for (size_t i = 0; i < timers.size();)
            {
                PKTIMER t = timers[i];
                if (t->DueTime > now)
                {
                    ++i;
                    continue;
                }
                t->Header.SignalState = 1;
                if (t->Dpc)
                    due.push_back (t->Dpc);
                if (t->Period > 0)
                {
                    // The period is in milliseconds and 1 ms is 10'000 units. It is added to the
                    // old due time, not to now, so lateness doesn't build up: due at 50'000 with a
                    // period of 5, the next is 100'000 even if this pass ran at 60'000.
                    t->DueTime += int64_t (t->Period) * 10'000;
                    ++i;
                }
                else
                {
                    t->Inserted = FALSE;
                    // The index stays put after an erase, because the next timer has moved into
                    // this slot.
                    timers.erase (timers.begin() + long (i));
                }
            }
            if (!due.empty())
            {
                notifyWaiters();
                // DPCs are inserted without the dispatcher lock, so it is not held while the DPC
                // service's own mutex is taken. A DPC still queued from an earlier firing is not
                // added again.
                lock.unlock();
                for (PKDPC d : due)
                    KeInsertQueueDpc (d, nullptr, nullptr);
                lock.lock();
                // Timers may have been set or cancelled while the lock was free, so the list is
                // scanned again from the start.
                continue;
            }
            bool has = !timers.empty();
            int64_t next = INT64_MAX;
            for (PKTIMER t : timers)
                next = std::min (next, t->DueTime);
            // Read under the same lock as the scan, so any later insert or removal differs from it
            // and ends the wait.
            uint64_t seen = generation;
            kernel::detail::waitLocked (
                lock, [&] { return stopping || generation != seen; }, has, next, false);
        }
    }

    // Pointers to the callers' timers, guarded like the other fields by the dispatcher lock. A
    // timer must stay alive while it is listed.
    std::vector<PKTIMER> timers;
    std::thread worker;
    bool started = false;
    bool stopping = false;
    uint64_t generation = 0;
};

} // namespace

// For a timer that isn't pending: clearing the object doesn't take its pointer out of the
// service's list.
void KeInitializeTimerEx (PKTIMER timer, TIMER_TYPE type)
{
    Lock lock (dispatcherMutex());
    *timer = {};
    timer->Header.Type = type == NotificationTimer ? kTypeNotificationTimer : kTypeSynchronizationTimer;
}

void KeInitializeTimer (PKTIMER timer) { KeInitializeTimerEx (timer, NotificationTimer); }

// Clears the signal and sets the timer anew, replacing any earlier due time, period and DPC. A
// period of 0 fires once, and a due time of 0 is due at once. Returns TRUE if the timer was still
// pending.
BOOLEAN KeSetTimerEx (PKTIMER timer, LARGE_INTEGER dueTime, LONG periodMs, PKDPC dpc)
{
    int64_t deadline = 0;
    deadlineOf (&dueTime, &deadline);
    Lock lock (dispatcherMutex());
    timer->Header.SignalState = 0;
    timer->DueTime = deadline;
    timer->Period = periodMs;
    timer->Dpc = dpc;
    return TimerService::get().insert (timer) ? TRUE : FALSE;
}

BOOLEAN KeSetTimer (PKTIMER timer, LARGE_INTEGER dueTime, PKDPC dpc) { return KeSetTimerEx (timer, dueTime, 0, dpc); }

// Returns TRUE if the timer was still pending. The signal state is left alone, and a DPC that has
// already been queued is not withdrawn.
BOOLEAN KeCancelTimer (PKTIMER timer)
{
    Lock lock (dispatcherMutex());
    bool was = TimerService::get().remove (timer);
    // Wakes the timer worker, which sees the new generation and drops this timer's due time from
    // its wait.
    notifyWaiters();
    return was ? TRUE : FALSE;
}

BOOLEAN KeReadStateTimer (PKTIMER timer)
{
    Lock lock (dispatcherMutex());
    return timer->Header.SignalState > 0 ? TRUE : FALSE;
}
