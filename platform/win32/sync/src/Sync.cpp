// Handles, waitable objects, threads, thread-local slots and the performance counter.
#include "SyncPrivate.h"

#include "win32/LastError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <unordered_map>

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace win32
{

namespace
{

using Clock = std::chrono::steady_clock;

// Objects ------------------------------------------------------------------------------------------
struct Object
{
    enum class Kind
    {
        event,
        semaphore,
        mutex,
        namedMutex,
        thread,
        foreign
    };
    // Each derived constructor passes its own kind here, and the static casts below rely on that
    // tag matching the real type.
    explicit Object (Kind k) : kind (k) {}
    virtual ~Object() = default;
    Kind kind;
};

// The descriptor is closed by the destructor, so it goes when the last shared_ptr does. A wait
// that already holds a reference keeps a valid descriptor even if the handle is closed meanwhile.
struct EventObject : Object
{
    EventObject() : Object (Kind::event) {}
    ~EventObject() override
    {
        if (fd >= 0)
            close (fd);
    }
    // An eventfd whose counter is the signal: zero means unsignalled, anything above zero means
    // signalled.
    int fd = -1;
    bool manualReset = false;
    // Set when a publisher supplied the handle value; CloseHandle runs it. Empty for an event
    // known to this table alone.
    std::function<bool()> onClose;
};

// Keeps 0 <= count <= maximum: creation checks the range, a release refuses to pass the maximum,
// and a wait takes one only when count is above zero.
struct SemaphoreObject : Object
{
    SemaphoreObject() : Object (Kind::semaphore) {}
    std::mutex m;
    std::condition_variable cv;
    LONG count = 0;
    LONG maximum = 1;
};

// Free when owner is 0 and recursion is 0; both change together under m. The owner may lock again,
// and each lock needs its own release.
struct MutexObject : Object
{
    MutexObject() : Object (Kind::mutex) {}
    std::mutex m;
    std::condition_variable cv;
    DWORD owner = 0;
    uint32_t recursion = 0;
};

struct NamedMutexObject : Object
{
    NamedMutexObject() : Object (Kind::namedMutex) {}
    // Runs when the last reference goes, so a thread still waiting on the backend state keeps it
    // open after CloseHandle has removed the handle.
    ~NamedMutexObject() override { sync::namedMutexClose (state); }
    sync::NamedMutexState* state = nullptr;
};

// Shared by the handle table and the running thread, each with its own reference. Closing the
// handle therefore neither stops the thread nor frees this state under it.
struct ThreadObject : Object
{
    ThreadObject() : Object (Kind::thread) {}
    std::mutex m;
    std::condition_variable cv;
    bool started = false;
    // Set once by the thread's last step and not cleared again, so a finished thread satisfies any
    // number of waits.
    bool done = false;
    DWORD exitCode = STILL_ACTIVE;
    DWORD tid = 0;
    // The thread is detached, so this id may be used only while done is false and m is held.
    pthread_t thread {};
    LPTHREAD_START_ROUTINE start = nullptr;
    void* parameter = nullptr;
    ThreadScheduling scheduling;
};

struct ForeignHandle : Object
{
    ForeignHandle() : Object (Kind::foreign) {}
    sync::ForeignObject object;
};

// The table ----------------------------------------------------------------------------------------
struct Table
{
    // Guards every field of the table. It is not recursive, so callbacks and object destructors
    // are run after it is released.
    std::mutex m;
    std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
    // Counts up and is not reused, so a closed local handle value does not come back to name a
    // newer object.
    uintptr_t next = 0;
    sync::EventPublisher publisher = nullptr;
    sync::UnknownHandleCloser unknownCloser = nullptr;
};

Table& table()
{
    static Table* t = new Table; // lives to the end of the process (threads may still close handles)
    return *t;
}

// Fills the top 16 bits of every handle made by insertLocal, which keeps those values apart from
// small numbers and null.
constexpr uintptr_t kLocalTag = uintptr_t (0x5AC0) << 48;
// A pseudo handle that is not in the table, so lookup does not find it; functions that accept it
// compare against it first. Its low bits are 10, while local handles end in 00.
HANDLE const kCurrentThread = reinterpret_cast<HANDLE> (intptr_t (-2));

// Takes the table lock itself, so the caller must not hold it.
HANDLE insertLocal (std::shared_ptr<Object> object)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock (t.m);
    // The first handle is 0x5AC0000000000004 and the second ends in 8: the shift leaves the low
    // two bits zero.
    uintptr_t value = kLocalTag | ((++t.next) << 2);
    t.objects.emplace (value, std::move (object));
    return reinterpret_cast<HANDLE> (value);
}

// Returns a counted reference, not a bare pointer, so the caller can block on the object without
// the table lock while another thread closes the handle.
std::shared_ptr<Object> lookup (HANDLE h)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock (t.m);
    auto it = t.objects.find (reinterpret_cast<uintptr_t> (h));
    return it == t.objects.end() ? nullptr : it->second;
}

// Gives null both for an unknown handle and for one of another kind. The kind check is what makes
// the static cast valid.
template <typename T>
std::shared_ptr<T> lookupAs (HANDLE h, Object::Kind kind)
{
    auto o = lookup (h);
    if (!o || o->kind != kind)
        return nullptr;
    return std::static_pointer_cast<T> (o);
}

DWORD failWith (DWORD error, DWORD result)
{
    SetLastError (error);
    return result;
}

BOOL failBool (DWORD error)
{
    SetLastError (error);
    return FALSE_;
}

DWORD currentTid() { return DWORD (syscall (SYS_gettid)); }

// Null on threads that CreateThread did not start. A raw pointer is enough because threadMain
// holds a reference until after it is cleared.
thread_local ThreadObject* tCurrent = nullptr;
// Kept per thread apart from ThreadObject, so that threads without one, such as the main thread,
// can also report what they were granted.
thread_local ThreadScheduling tScheduling;

// Waits on an eventfd the way an event is waited for: an auto-reset event is consumed by the wait.
DWORD waitDescriptor (int fd, bool manual, DWORD ms)
{
    // A fixed deadline keeps the total wait at ms even when poll is interrupted or another waiter
    // takes the signal. For INFINITE it is not used.
    auto deadline = Clock::now() + std::chrono::milliseconds (ms == INFINITE ? 0 : ms);
    for (;;)
    {
        int timeout = -1;
        if (ms != INFINITE)
        {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
            // poll takes an int, so the remaining time is held between 0 and the largest int; a
            // negative value would mean waiting without end.
            timeout = int (std::max<int64_t> (0, std::min<int64_t> (left, 0x7FFFFFFF)));
        }
        pollfd p { fd, POLLIN, 0 };
        int n = poll (&p, 1, timeout);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failWith (ERROR_INVALID_HANDLE, WAIT_FAILED);
        if (n == 0)
            return WAIT_TIMEOUT;
        // A manual-reset event stays signalled, so the counter is left unread and other waiters
        // see it too.
        if (manual)
            return WAIT_OBJECT_0;
        uint64_t v;
        if (read (fd, &v, 8) == 8)
            return WAIT_OBJECT_0; // the event is reset by the read; one waiter wins
        // The read found nothing because another waiter emptied the counter first. Go round again,
        // unless the time is up; with ms of 0 the loser returns here at once.
        if (ms != INFINITE && Clock::now() >= deadline)
            return WAIT_TIMEOUT;
    }
}

// Call with the lock held. On true the lock is held and pred is true, so the caller can take the
// count or ownership before any other thread sees it. With ms of 0, pred is tested without
// sleeping.
template <typename Pred>
bool waitFor (std::unique_lock<std::mutex>& lock, std::condition_variable& cv, DWORD ms, Pred pred)
{
    if (ms == INFINITE)
    {
        cv.wait (lock, pred);
        return true;
    }
    return cv.wait_for (lock, std::chrono::milliseconds (ms), pred);
}

// When set, replaces the monotonic clock in QueryPerformanceCounter and so in timeGetTime as well.
int64_t (*gCounterSource)() = nullptr;
std::mutex gPeriodMutex;
// Open requests by period in milliseconds. An entry stays at 0 after its last end, so 0 and absent
// mean the same.
std::map<UINT, int> gPeriods;

// Tests from the top down, so a value between two named levels takes the lower one: anything from
// HIGHEST up to just below TIME_CRITICAL gives -5.
int niceFor (int priority)
{
    if (priority >= THREAD_PRIORITY_TIME_CRITICAL)
        return -10;
    if (priority >= THREAD_PRIORITY_HIGHEST)
        return -5;
    if (priority >= THREAD_PRIORITY_ABOVE_NORMAL)
        return -2;
    if (priority >= THREAD_PRIORITY_NORMAL)
        return 0;
    if (priority >= THREAD_PRIORITY_BELOW_NORMAL)
        return 2;
    if (priority >= THREAD_PRIORITY_LOWEST)
        return 5;
    return 19;
}

// Tries a realtime policy for the high priorities and falls back to a nice value. The result holds
// the priority asked for beside what the system granted, so a refusal is recorded and not reported
// as an error.
ThreadScheduling applyScheduling (pthread_t thread, DWORD tid, int priority)
{
    ThreadScheduling s;
    s.priority = priority;
    if (priority >= THREAD_PRIORITY_HIGHEST)
    {
        sched_param p {};
        int top = sched_get_priority_max (SCHED_FIFO);
        // Uses 80 or 60 but not more than the policy's maximum, so TIME_CRITICAL still ranks above
        // HIGHEST when both fit.
        p.sched_priority = priority >= THREAD_PRIORITY_TIME_CRITICAL ? std::min (top, 80) : std::min (top, 60);
        if (pthread_setschedparam (thread, SCHED_FIFO, &p) == 0)
        {
            s.realtime = true;
            return s;
        }
    }
    else
    {
        sched_param p {};
        // Leaves the realtime policy if an earlier call had set it; without this, going back to
        // NORMAL would change nothing but the nice value.
        pthread_setschedparam (thread, SCHED_OTHER, &p);
    }
    int nice = niceFor (priority);
    // On Linux the nice value belongs to the single thread, so passing the tid leaves the rest of
    // the process alone.
    if (setpriority (PRIO_PROCESS, id_t (tid), nice) != 0)
    {
        // getpriority may return -1 as a real nice value, so only errno, cleared beforehand, can
        // tell a failure from it.
        errno = 0;
        int now = getpriority (PRIO_PROCESS, id_t (tid));
        nice = errno == 0 ? now : 0;
    }
    s.nice = nice;
    return s;
}

// The entry point of each thread from CreateThread. It takes over the heap-allocated reference,
// announces the tid, runs the body, stores the exit code and lets Finish mark the end.
void* threadMain (void* arg)
{
    auto* self = static_cast<std::shared_ptr<ThreadObject>*> (arg);
    std::shared_ptr<ThreadObject> t = *self;
    delete self;
    tCurrent = t.get();
    {
        std::lock_guard<std::mutex> lock (t->m);
        t->tid = currentTid();
        t->started = true;
    }
    // Releases CreateThread, which waits for started before it returns.
    t->cv.notify_all();
    // Marks the end also when the body leaves through ExitThread (the unwind runs this destructor).
    struct Finish
    {
        ThreadObject* t;
        ~Finish()
        {
            {
                std::lock_guard<std::mutex> lock (t->m);
                t->done = true;
            }
            t->cv.notify_all();
            tCurrent = nullptr;
        }
    } finish { t.get() };
    // Runs without the lock, since the body may take as long as it likes and may itself call
    // ExitThread.
    DWORD code = t->start ? t->start (t->parameter) : 0;
    // This lock is declared after finish, so it is released before finish's destructor takes the
    // same mutex. The exit code is therefore stored before done becomes true.
    std::lock_guard<std::mutex> lock (t->m);
    t->exitCode = code;
    return nullptr;
}

} // namespace

// Counter and timer --------------------------------------------------------------------------------
BOOL QueryPerformanceCounter (int64_t* counter)
{
    if (!counter)
        return failBool (ERROR_INVALID_PARAMETER);
    // Read once into a local, so the test and the call use the same pointer.
    if (auto source = gCounterSource)
    {
        *counter = source();
        return TRUE_;
    }
    // Counts in units of 100 ns to match the fixed frequency of 10,000,000: 2 s and 500 ns give
    // 20,000,005.
    timespec ts {};
    clock_gettime (CLOCK_MONOTONIC, &ts);
    *counter = int64_t (ts.tv_sec) * 10'000'000 + ts.tv_nsec / 100;
    return TRUE_;
}

BOOL QueryPerformanceFrequency (int64_t* frequency)
{
    if (!frequency)
        return failBool (ERROR_INVALID_PARAMETER);
    *frequency = 10'000'000;
    return TRUE_;
}

void setPerformanceCounterSource (int64_t (*source)()) { gCounterSource = source; }

// Milliseconds from the same counter, so a replaced source moves this clock too. There are 10,000
// units to a millisecond, and the cast to DWORD makes the result wrap after about 49.7 days.
DWORD timeGetTime()
{
    int64_t c = 0;
    QueryPerformanceCounter (&c);
    return DWORD (uint64_t (c) / 10'000);
}

// Records the request and leaves the system's timing as it is. Requests for the same period nest,
// and each needs one timeEndPeriod with that same value.
UINT timeBeginPeriod (UINT period)
{
    if (period == 0)
        return 97; // TIMERR_NOCANDO
    std::lock_guard<std::mutex> lock (gPeriodMutex);
    ++gPeriods[period];
    return 0;
}

UINT timeEndPeriod (UINT period)
{
    std::lock_guard<std::mutex> lock (gPeriodMutex);
    auto it = gPeriods.find (period);
    // An end without an open begin for exactly this period is refused, which keeps the count from
    // going below zero.
    if (it == gPeriods.end() || it->second == 0)
        return 97;
    --it->second;
    return 0;
}

int timerPeriodRequests (UINT period)
{
    std::lock_guard<std::mutex> lock (gPeriodMutex);
    auto it = gPeriods.find (period);
    return it == gPeriods.end() ? 0 : it->second;
}

// Threads ------------------------------------------------------------------------------------------
void Sleep (DWORD ms)
{
    // Zero means giving up the rest of the time slice, not sleeping.
    if (ms == 0)
    {
        sched_yield();
        return;
    }
    timespec ts { time_t (ms / 1000), long (ms % 1000) * 1'000'000 };
    // nanosleep writes the time still left back into ts, so a signal does not shorten or restart
    // the sleep. For 1500 ms it begins with 1 s and 500,000,000 ns.
    while (nanosleep (&ts, &ts) != 0 && errno == EINTR)
    {
    }
}

BOOL SwitchToThread() { return sched_yield() == 0 ? TRUE_ : FALSE_; }

// Returns only once the thread has announced itself, so the tid is known before anyone can use the
// handle. The security, flags and name-like extras are not read.
HANDLE CreateThread (void*, size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter, DWORD, DWORD* threadId)
{
    if (!start)
    {
        SetLastError (ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto t = std::make_shared<ThreadObject>();
    t->start = start;
    t->parameter = parameter;
    pthread_attr_t attr;
    pthread_attr_init (&attr);
    pthread_attr_setdetachstate (&attr, PTHREAD_CREATE_DETACHED);
    // pthreads refuses a stack below its minimum, so smaller requests are raised to it; 0 keeps
    // the default size.
    if (stackSize)
        pthread_attr_setstacksize (&attr, std::max<size_t> (stackSize, PTHREAD_STACK_MIN));
    // The new thread gets its own reference on the heap and deletes it in threadMain. If creation
    // fails, no thread will, so it is deleted below.
    auto* arg = new std::shared_ptr<ThreadObject> (t);
    int r = pthread_create (&t->thread, &attr, threadMain, arg);
    pthread_attr_destroy (&attr);
    if (r != 0)
    {
        delete arg;
        SetLastError (8); // ERROR_NOT_ENOUGH_MEMORY
        return nullptr;
    }
    {
        // The tid is known only inside the new thread, which sets it before started under this
        // mutex.
        std::unique_lock<std::mutex> lock (t->m);
        t->cv.wait (lock, [&] { return t->started; });
        if (threadId)
            *threadId = t->tid;
    }
    return insertLocal (t);
}

// Stores the code, then unwinds the thread; the unwind runs Finish in threadMain, which marks the
// end. On a thread not started by CreateThread there is nowhere to store the code, so the thread
// just ends.
void ExitThread (DWORD exitCode)
{
    if (ThreadObject* t = tCurrent)
    {
        // Held in its own block because Finish locks the same mutex during the unwind.
        std::lock_guard<std::mutex> lock (t->m);
        t->exitCode = exitCode;
    }
    pthread_exit (nullptr);
}

// Reports STILL_ACTIVE until done is set, even if ExitThread has already stored the code.
BOOL GetExitCodeThread (HANDLE thread, DWORD* exitCode)
{
    auto t = lookupAs<ThreadObject> (thread, Object::Kind::thread);
    if (!t || !exitCode)
        return failBool (ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> lock (t->m);
    *exitCode = t->done ? t->exitCode : STILL_ACTIVE;
    return TRUE_;
}

HANDLE GetCurrentThread() { return kCurrentThread; }
DWORD GetCurrentProcessId() { return DWORD (getpid()); }

BOOL SetThreadPriority (HANDLE thread, int priority)
{
    if (priority < THREAD_PRIORITY_IDLE || priority > THREAD_PRIORITY_TIME_CRITICAL)
        return failBool (ERROR_INVALID_PARAMETER);
    // A thread naming itself by its real handle takes the same path as the pseudo handle, so that
    // its thread-local record and its ThreadObject stay equal.
    if (thread == kCurrentThread || (tCurrent && lookup (thread).get() == tCurrent))
    {
        tScheduling = applyScheduling (pthread_self(), GetCurrentThreadId(), priority);
        if (tCurrent)
        {
            std::lock_guard<std::mutex> lock (tCurrent->m);
            tCurrent->scheduling = tScheduling;
        }
        return TRUE_;
    }
    auto t = lookupAs<ThreadObject> (thread, Object::Kind::thread);
    if (!t)
        return failBool (ERROR_INVALID_HANDLE);
    // Holding m keeps the thread from passing Finish, so its pthread id and tid remain its own
    // while they are used.
    std::lock_guard<std::mutex> lock (t->m);
    if (t->done)
        return failBool (ERROR_INVALID_HANDLE);
    t->scheduling = applyScheduling (t->thread, t->tid, priority);
    return TRUE_;
}

// Gives the priority that was asked for, even where the system granted less;
// grantedThreadScheduling shows the difference.
int GetThreadPriority (HANDLE thread)
{
    ThreadScheduling s;
    if (!grantedThreadScheduling (thread, &s))
        return THREAD_PRIORITY_ERROR_RETURN;
    return s.priority;
}

// Returns false, with out untouched, for a null out or a handle that is not a thread.
bool grantedThreadScheduling (HANDLE thread, ThreadScheduling* out)
{
    if (!out)
        return false;
    if (thread == kCurrentThread)
    {
        *out = tScheduling;
        return true;
    }
    auto t = lookupAs<ThreadObject> (thread, Object::Kind::thread);
    if (!t)
        return false;
    std::lock_guard<std::mutex> lock (t->m);
    *out = t->scheduling;
    return true;
}

// Thread-local slots -------------------------------------------------------------------------------
namespace
{
constexpr DWORD kTlsSlots = 256;
std::mutex gTlsMutex;
pthread_key_t gTlsKeys[kTlsSlots];
// Slot i may be used only while gTlsUsed[i] is true; otherwise gTlsKeys[i] holds no valid key.
bool gTlsUsed[kTlsSlots] = {};

// Turns a slot index into its pthread key under the lock, refusing indexes out of range or not
// allocated.
bool tlsKey (DWORD index, pthread_key_t* key)
{
    std::lock_guard<std::mutex> lock (gTlsMutex);
    if (index >= kTlsSlots || !gTlsUsed[index])
        return false;
    *key = gTlsKeys[index];
    return true;
}
} // namespace

// Hands out the lowest free slot. Running out of slots and running out of pthread keys both end in
// TLS_OUT_OF_INDEXES.
DWORD TlsAlloc()
{
    std::lock_guard<std::mutex> lock (gTlsMutex);
    for (DWORD i = 0; i < kTlsSlots; ++i)
        if (!gTlsUsed[i])
        {
            // No destructor is given, so a value left in a slot is not freed at thread exit; it
            // belongs to whoever stored it.
            if (pthread_key_create (&gTlsKeys[i], nullptr) != 0)
                break;
            gTlsUsed[i] = true;
            return i;
        }
    SetLastError (8);
    return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree (DWORD index)
{
    std::lock_guard<std::mutex> lock (gTlsMutex);
    if (index >= kTlsSlots || !gTlsUsed[index])
        return failBool (ERROR_INVALID_PARAMETER);
    // Deleting the key, not just the flag, matters: a new key reads null in every thread, so the
    // slot's next user does not see old values.
    pthread_key_delete (gTlsKeys[index]);
    gTlsUsed[index] = false;
    return TRUE_;
}

void* TlsGetValue (DWORD index)
{
    pthread_key_t key;
    if (!tlsKey (index, &key))
    {
        SetLastError (ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Null is also a legal stored value, so clearing the error lets a caller tell an empty slot
    // from a bad index.
    SetLastError (ERROR_SUCCESS);
    return pthread_getspecific (key);
}

BOOL TlsSetValue (DWORD index, void* value)
{
    pthread_key_t key;
    if (!tlsKey (index, &key))
        return failBool (ERROR_INVALID_PARAMETER);
    return pthread_setspecific (key, value) == 0 ? TRUE_ : failBool (ERROR_INVALID_PARAMETER);
}

// Semaphores, mutexes, events ------------------------------------------------------------------------
HANDLE CreateSemaphoreA (void*, LONG initialCount, LONG maximumCount, const char*)
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount)
    {
        SetLastError (ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto s = std::make_shared<SemaphoreObject>();
    s->count = initialCount;
    s->maximum = maximumCount;
    return insertLocal (s);
}

// All or nothing: a release that would pass the maximum changes no count and leaves previousCount
// untouched.
BOOL ReleaseSemaphore (HANDLE semaphore, LONG releaseCount, LONG* previousCount)
{
    auto s = lookupAs<SemaphoreObject> (semaphore, Object::Kind::semaphore);
    if (!s)
        return failBool (ERROR_INVALID_HANDLE);
    if (releaseCount <= 0)
        return failBool (ERROR_INVALID_PARAMETER);
    {
        std::lock_guard<std::mutex> lock (s->m);
        // Compares with the room left instead of adding, so a large releaseCount cannot overflow.
        // With maximum 2 and count 1, releasing 2 fails because 2 > 1.
        if (releaseCount > s->maximum - s->count)
            return failBool (ERROR_TOO_MANY_POSTS);
        if (previousCount)
            *previousCount = s->count;
        s->count += releaseCount;
    }
    // Wakes all waiters since several units may have been added; each tests the count again and
    // the rest go back to sleep.
    s->cv.notify_all();
    return TRUE_;
}

// A non-empty name goes to the named-mutex backend; null or empty gives a mutex local to this
// table. Success also sets the last error, because callers read it to learn whether the name
// existed.
HANDLE CreateMutexA (void*, BOOL initialOwner, const char* name)
{
    if (name && *name)
    {
        bool existed = false;
        sync::NamedMutexState* state = sync::namedMutexOpen (name, true, &existed);
        if (!state)
            return nullptr;
        auto m = std::make_shared<NamedMutexObject>();
        m->state = state;
        // Ownership is taken only by the call that created the mutex. One that opened an existing
        // mutex must wait for it like anybody else.
        if (initialOwner && !existed)
            sync::namedMutexWait (state, INFINITE);
        HANDLE h = insertLocal (m);
        // Set last, so that nothing called before it can replace the answer.
        SetLastError (existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return h;
    }
    auto m = std::make_shared<MutexObject>();
    if (initialOwner)
    {
        m->owner = GetCurrentThreadId();
        m->recursion = 1;
    }
    HANDLE h = insertLocal (m);
    SetLastError (ERROR_SUCCESS);
    return h;
}

HANDLE OpenMutexA (DWORD, BOOL, const char* name)
{
    if (!name || !*name)
    {
        SetLastError (ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool existed = false;
    sync::NamedMutexState* state = sync::namedMutexOpen (name, false, &existed);
    if (!state)
        return nullptr;
    auto m = std::make_shared<NamedMutexObject>();
    m->state = state;
    return insertLocal (m);
}

// Undoes one lock by the calling thread. The mutex becomes free when the last of the nested locks
// is undone: locked twice, it is still owned after one release.
BOOL ReleaseMutex (HANDLE mutex)
{
    auto o = lookup (mutex);
    if (!o)
        return failBool (ERROR_INVALID_HANDLE);
    if (o->kind == Object::Kind::namedMutex)
        return sync::namedMutexRelease (static_cast<NamedMutexObject*> (o.get())->state) ? TRUE_ : failBool (ERROR_NOT_OWNER);
    if (o->kind != Object::Kind::mutex)
        return failBool (ERROR_INVALID_HANDLE);
    auto* m = static_cast<MutexObject*> (o.get());
    {
        std::lock_guard<std::mutex> lock (m->m);
        if (m->owner != GetCurrentThreadId() || m->recursion == 0)
            return failBool (ERROR_NOT_OWNER);
        if (--m->recursion == 0)
            m->owner = 0;
    }
    m->cv.notify_all();
    return TRUE_;
}

// Makes the eventfd first, then offers it to the publisher, if there is one, which may supply the
// handle value. Without a publisher, or when it declines, the event gets a local handle.
HANDLE CreateEventA (void*, BOOL manualReset, BOOL initialState, const char*)
{
    int fd = eventfd (initialState ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
    {
        SetLastError (8);
        return nullptr;
    }
    auto e = std::make_shared<EventObject>();
    e->fd = fd;
    e->manualReset = manualReset != 0;
    // Copied under the lock but called after it is released, so the publisher may use the table
    // itself.
    sync::EventPublisher publisher;
    {
        std::lock_guard<std::mutex> lock (table().m);
        publisher = table().publisher;
    }
    if (publisher)
    {
        std::function<bool()> onClose;
        if (HANDLE h = publisher (fd, e->manualReset, &onClose))
        {
            e->onClose = std::move (onClose);
            Table& t = table();
            std::lock_guard<std::mutex> lock (t.m);
            if (t.objects.emplace (reinterpret_cast<uintptr_t> (h), e).second)
                return h;
            e->onClose = nullptr; // a value this table already uses: keep the event local
        }
    }
    // The table lock of the block above is already released here, which insertLocal needs.
    return insertLocal (e);
}

BOOL SetEvent (HANDLE event)
{
    int fd = sync::eventDescriptor (event);
    if (fd < 0)
        return failBool (ERROR_INVALID_HANDLE);
    uint64_t one = 1;
    // EAGAIN means the counter is full, so the event is already signalled and there is nothing to
    // add.
    return write (fd, &one, 8) == 8 || errno == EAGAIN ? TRUE_ : failBool (ERROR_INVALID_HANDLE);
}

BOOL ResetEvent (HANDLE event)
{
    int fd = sync::eventDescriptor (event);
    if (fd < 0)
        return failBool (ERROR_INVALID_HANDLE);
    uint64_t v;
    // One read sets the whole counter to zero, however many sets came before. The loop ends at the
    // next read, which fails on an empty nonblocking descriptor.
    while (read (fd, &v, 8) == 8)
    {
    }
    return TRUE_;
}

DWORD WaitForSingleObject (HANDLE handle, DWORD ms) { return WaitForSingleObjectEx (handle, ms, FALSE_); }

// The reference in o keeps the object alive for the whole wait, even if its handle is closed.
// Events and foreign handles wait on a descriptor, named mutexes in the backend, and the rest on
// their own condition variable.
DWORD WaitForSingleObjectEx (HANDLE handle, DWORD ms, BOOL)
{
    auto o = lookup (handle);
    if (!o)
        return failWith (ERROR_INVALID_HANDLE, WAIT_FAILED);
    switch (o->kind)
    {
        case Object::Kind::event:
        {
            auto* e = static_cast<EventObject*> (o.get());
            return waitDescriptor (e->fd, e->manualReset, ms);
        }
        case Object::Kind::foreign:
        {
            auto* f = static_cast<ForeignHandle*> (o.get());
            if (f->object.fd < 0)
                return failWith (ERROR_INVALID_HANDLE, WAIT_FAILED);
            return waitDescriptor (f->object.fd, f->object.manualReset, ms);
        }
        case Object::Kind::semaphore:
        {
            auto* s = static_cast<SemaphoreObject*> (o.get());
            std::unique_lock<std::mutex> lock (s->m);
            if (!waitFor (lock, s->cv, ms, [s] { return s->count > 0; }))
                return WAIT_TIMEOUT;
            --s->count;
            return WAIT_OBJECT_0;
        }
        case Object::Kind::mutex:
        {
            auto* m = static_cast<MutexObject*> (o.get());
            DWORD me = GetCurrentThreadId();
            std::unique_lock<std::mutex> lock (m->m);
            // Passes for a free mutex and for one this thread already owns, so a nested lock does
            // not block on itself.
            if (!waitFor (lock, m->cv, ms, [m, me] { return m->owner == 0 || m->owner == me; }))
                return WAIT_TIMEOUT;
            m->owner = me;
            ++m->recursion;
            return WAIT_OBJECT_0;
        }
        case Object::Kind::namedMutex: return sync::namedMutexWait (static_cast<NamedMutexObject*> (o.get())->state, ms);
        case Object::Kind::thread:
        {
            auto* t = static_cast<ThreadObject*> (o.get());
            std::unique_lock<std::mutex> lock (t->m);
            return waitFor (lock, t->cv, ms, [t] { return t->done; }) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
        }
    }
    return failWith (ERROR_INVALID_HANDLE, WAIT_FAILED);
}

// Removes the handle under the lock and does the rest after releasing it, because the close
// callbacks and destructors may take time or use the table. Of two threads closing one handle,
// only one finds the entry.
BOOL CloseHandle (HANDLE handle)
{
    std::shared_ptr<Object> o;
    sync::UnknownHandleCloser closer = nullptr;
    {
        Table& t = table();
        std::lock_guard<std::mutex> lock (t.m);
        auto it = t.objects.find (reinterpret_cast<uintptr_t> (handle));
        if (it == t.objects.end())
            closer = t.unknownCloser;
        else
        {
            o = std::move (it->second);
            t.objects.erase (it);
        }
    }
    if (!o)
    {
        // Set before the closer runs, so a closer may put its own error in its place.
        SetLastError (ERROR_INVALID_HANDLE);
        return closer && closer (handle) ? TRUE_ : FALSE_;
    }
    bool ok = true;
    // ForeignHandle has no destructor of its own that closes the descriptor, so it is closed here,
    // whatever onClose returned; that result becomes the return value.
    if (o->kind == Object::Kind::foreign)
    {
        auto* f = static_cast<ForeignHandle*> (o.get());
        if (f->object.onClose)
            ok = f->object.onClose();
        if (f->object.fd >= 0)
            close (f->object.fd);
    }
    else if (o->kind == Object::Kind::event)
    {
        auto* e = static_cast<EventObject*> (o.get());
        if (e->onClose)
            e->onClose(); // the host's copy goes; the local event is closed either way
    }
    return ok ? TRUE_ : FALSE_;
}

namespace sync
{

// Enters an object under a handle value chosen elsewhere. Null or a value already in the table is
// refused with a null result, and the descriptor is then not closed here.
HANDLE addForeign (HANDLE value, ForeignObject object)
{
    if (!value)
        return nullptr;
    auto f = std::make_shared<ForeignHandle>();
    f->object = std::move (object);
    Table& t = table();
    std::lock_guard<std::mutex> lock (t.m);
    if (!t.objects.emplace (reinterpret_cast<uintptr_t> (value), f).second)
        return nullptr;
    return value;
}

// Lends the descriptor; the table's object still owns it and the caller must not close it. Gives
// -1 for unknown handles and for kinds that have no descriptor.
int eventDescriptor (HANDLE event)
{
    auto o = lookup (event);
    if (!o)
        return -1;
    if (o->kind == Object::Kind::event)
        return static_cast<EventObject*> (o.get())->fd;
    if (o->kind == Object::Kind::foreign)
        return static_cast<ForeignHandle*> (o.get())->object.fd;
    return -1;
}

// Affects events created from now on; existing ones keep the handles they have. Null turns
// publishing off.
void setEventPublisher (EventPublisher publisher)
{
    std::lock_guard<std::mutex> lock (table().m);
    table().publisher = publisher;
}

// The closer is asked about handles that CloseHandle does not find in the table, and its answer
// becomes the result.
void setUnknownHandleCloser (UnknownHandleCloser closer)
{
    std::lock_guard<std::mutex> lock (table().m);
    table().unknownCloser = closer;
}

} // namespace sync

} // namespace win32
