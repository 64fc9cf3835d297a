// The user-mode flavour's threads, messages, registry, semaphores, events and mutexes.
#include "zqcore/userruntime.h"
#include "zqcore/userthread.h"

#include "win32/LastError.h"

#include <new>

namespace Core
{

namespace
{

ZqThread* gInitThread = nullptr;
ZqThread* gForeignThread = nullptr;
uint32_t gInitThreadId = 0;
uint32_t gTlsIndex = 0xFFFFFFFF;

int32_t waitResult (win32::DWORD r)
{
    switch (r)
    {
        case win32::WAIT_OBJECT_0: return kOk;
        case win32::WAIT_ABANDONED: return kErrAbandoned;
        case win32::WAIT_TIMEOUT: return kErrTimeout;
        default: return kErrWaitFailed;
    }
}

win32::DWORD waitTime (int32_t milliseconds) { return milliseconds < 0 ? win32::INFINITE : win32::DWORD (milliseconds); }

} // namespace

// Events -------------------------------------------------------------------------------------------
int32_t Event::create (bool manualReset, bool initiallySignalled)
{
    close();
    mManualReset = manualReset;
    mHandle = win32::CreateEventA (nullptr, manualReset ? win32::TRUE_ : win32::FALSE_, initiallySignalled ? win32::TRUE_ : win32::FALSE_,
                                   nullptr);
    return mHandle ? kOk : kErrWaitFailed;
}

void Event::close()
{
    if (mHandle)
        win32::CloseHandle (mHandle);
    mHandle = nullptr;
}

int32_t Event::set()
{
    if (!mHandle || !win32::SetEvent (mHandle))
        return kErrState;
    return kOk;
}

int32_t Event::reset()
{
    if (!mHandle || !mManualReset || !win32::ResetEvent (mHandle))
        return kErrState;
    return kOk;
}

int32_t Event::wait (int32_t milliseconds)
{
    if (milliseconds < -1)
        return kErrArgument;
    if (!mHandle)
        return kErrNoHandle;
    return waitResult (win32::WaitForSingleObject (mHandle, waitTime (milliseconds)));
}

// Semaphores -----------------------------------------------------------------------------------------
int32_t semaphoreInit (win32::HANDLE* semaphore, int32_t initialCount)
{
    if (!semaphore || initialCount < 0)
        return kErrArgument;
    *semaphore = win32::CreateSemaphoreA (nullptr, initialCount, 0x7fffffff, nullptr);
    return *semaphore ? kOk : kErrWaitFailed;
}

int32_t semaphoreAcquire (win32::HANDLE* semaphore, int32_t milliseconds)
{
    if (!semaphore)
        return kErrArgument;
    if (!*semaphore)
        return kErrNoHandle;
    return waitResult (win32::WaitForSingleObject (*semaphore, waitTime (milliseconds)));
}

int32_t semaphoreTryAcquire (win32::HANDLE* semaphore) { return semaphoreAcquire (semaphore, 0); }

int32_t semaphoreRelease (win32::HANDLE* semaphore)
{
    if (!semaphore)
        return kErrArgument;
    if (!*semaphore)
        return kErrNoHandle;
    return win32::ReleaseSemaphore (*semaphore, 1, nullptr) ? kOk : kErrWaitFailed;
}

void semaphoreTerm (win32::HANDLE* semaphore)
{
    if (semaphore && *semaphore)
    {
        win32::CloseHandle (*semaphore);
        *semaphore = nullptr;
    }
}

ZqSemaphore::ZqSemaphore (int32_t initialCount)
{
    if (initialCount >= 0)
        mHandle = win32::CreateSemaphoreA (nullptr, initialCount, 0x7fffffff, nullptr);
}

ZqSemaphore::~ZqSemaphore() { semaphoreTerm (&mHandle); }

// Unnamed mutexes ------------------------------------------------------------------------------------
void mutexInit (win32::HANDLE* mutex)
{
    if (mutex)
        *mutex = win32::CreateMutexA (nullptr, win32::FALSE_, nullptr);
}

void mutexTerm (win32::HANDLE* mutex)
{
    if (mutex && *mutex)
    {
        win32::CloseHandle (*mutex);
        *mutex = nullptr;
    }
}

void mutexAcquire (win32::HANDLE* mutex)
{
    if (mutex && *mutex)
        win32::WaitForSingleObject (*mutex, win32::INFINITE);
}

bool mutexTryAcquire (win32::HANDLE* mutex)
{
    if (!mutex || !*mutex)
        return false;
    win32::DWORD r = win32::WaitForSingleObject (*mutex, 0);
    return r == win32::WAIT_OBJECT_0 || r == win32::WAIT_ABANDONED;
}

void mutexRelease (win32::HANDLE* mutex)
{
    if (mutex && *mutex)
        win32::ReleaseMutex (*mutex);
}

// Thread-local slot ----------------------------------------------------------------------------------
bool tlsAlloc()
{
    if (gTlsIndex != 0xFFFFFFFF)
        return true;
    gTlsIndex = win32::TlsAlloc();
    return gTlsIndex != win32::TLS_OUT_OF_INDEXES;
}

void* tlsGet() { return gTlsIndex == 0xFFFFFFFF ? nullptr : win32::TlsGetValue (gTlsIndex); }

bool tlsSet (void* value) { return gTlsIndex != 0xFFFFFFFF && win32::TlsSetValue (gTlsIndex, value); }

void tlsFree()
{
    if (gTlsIndex != 0xFFFFFFFF)
        win32::TlsFree (gTlsIndex);
    gTlsIndex = 0xFFFFFFFF;
}

uint32_t tlsIndex() { return gTlsIndex; }

// Registry -------------------------------------------------------------------------------------------
void threadsInit()
{
    gInitThread = new ZqThread (ZqThread::kInitThread);
    gForeignThread = new ZqThread (ZqThread::kForeignThread);
    if (gInitThread)
        gInitThread->retain();
    if (gForeignThread)
        gForeignThread->retain();
    gInitThreadId = win32::GetCurrentThreadId();
    atTerm (threadsTerm, nullptr);
    tlsAlloc();
    tlsSet (gInitThread);
}

void threadsTerm (void* argument)
{
    debugPrint ("%s %p\n", "Core::threadsTerm", argument);
    tlsFree();
    if (gInitThread)
        gInitThread->release();
    if (gForeignThread)
        gForeignThread->release();
    gInitThread = gForeignThread = nullptr;
    gInitThreadId = 0;
}

bool isInitThread() { return gInitThreadId != 0 && gInitThreadId == win32::GetCurrentThreadId(); }

bool neverDelete (Object* object, int32_t newCount) { return Object::neverDelete (object, newCount); }

int64_t callHandler (uint64_t, ZqRoutine function, uint64_t argument) { return function ? function (argument) : 0; }

// Messages -------------------------------------------------------------------------------------------
ZqThread::Message::Message (Recycler* r, MessageHandler h, uint64_t context, ZqRoutine f, uint64_t a)
    : code (context), function (f), argument (a), handler (h), recycler (r)
{
}

ZqThread::Message::Message (Recycler* r, Object* t, uint64_t c, ZqRoutine f, uint64_t a)
    : code (c), function (f), argument (a), target (t), recycler (r)
{
    if (target)
        target->retain();
}

ZqThread::Message::~Message()
{
    if (target)
        target->release();
}

void ZqThread::freeHeapMessage (void*, Message* message)
{
    message->~Message();
    memFree (message);
}

// Threads ----------------------------------------------------------------------------------------------
ZqThread::ZqThread (uint32_t kind) : mKind (kind), mRecycler { this, freeHeapMessage }
{
    mWakeSemaphore = win32::CreateSemaphoreA (nullptr, 0, 0x7fffffff, nullptr);
    if (kind == kInitThread)
        mThreadId = win32::GetCurrentThreadId();
    if (kind == kDriverMainThread)
        debugPrint ("%s DriverMainThread\n", "Core::ZqThread::ZqThread");
}

ZqThread::~ZqThread()
{
    // Heap messages nobody will run any more are cancelled and freed.
    __atomic_store_n (&mMessageState, 0, __ATOMIC_SEQ_CST);
    cancelQueued();
    if (mWakeSemaphore)
        win32::CloseHandle (mWakeSemaphore);
    if (mClosedHandle)
        win32::CloseHandle (mClosedHandle);
    if (mThreadHandle && mThreadHandle != mClosedHandle)
        win32::CloseHandle (mThreadHandle);
}

int64_t ZqThread::run (void*) { return -1; }

bool ZqThread::create (void* userData, ThreadEntry entry, bool wait)
{
    if (mKind == kInitThread || mKind == kForeignThread)
        return false;
    if (threadId() != 0)
    {
        debugPrint ("%s - already created\n", "Core::ZqThread::create");
        return false;
    }
    if (mClosedHandle)
    {
        win32::CloseHandle (mClosedHandle);
        mClosedHandle = nullptr;
    }
    __atomic_store_n (&mThreadState, 0u, __ATOMIC_SEQ_CST);
    mUserData = userData;
    mEntry = entry;
    retain(); // the running thread's reference
    win32::DWORD id = 0;
    win32::HANDLE h = win32::CreateThread (
        nullptr, 0, [] (void* p) -> win32::DWORD { return systemThreadMain (p); }, this, 0, &id);
    if (!h)
    {
        release();
        return false;
    }
    mThreadHandle = h;
    mClosedHandle = h;
    __atomic_store_n (&mThreadId, uint64_t (id), __ATOMIC_SEQ_CST);
    if (wait)
        while (threadState() == 0)
            win32::Sleep (0);
    return true;
}

uint32_t ZqThread::systemThreadMain (void* p)
{
    auto* t = static_cast<ZqThread*> (p);
    tlsSet (t);
    while (t->threadId() == 0)
        win32::SwitchToThread();
    uint32_t expected = 0;
    if (!__atomic_compare_exchange_n (&t->mThreadState, &expected, 1u, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
        debugPrint ("Error: %s atomicCompareAndSet(&mThreadState, 0, 1) failed mThreadState(2nd read):%d\n",
                    "Core::ZqThread::systemThreadMain", int (t->threadState()));
        __atomic_store_n (&t->mThreadState, 1u, __ATOMIC_SEQ_CST);
    }
    int64_t value = t->mEntry ? t->mEntry (t->mUserData, t) : t->run (t->mUserData);
    __atomic_store_n (&t->mExitValue, value, __ATOMIC_SEQ_CST);
    tlsSet (nullptr);
    t->mThreadHandle = nullptr; // stays open in mClosedHandle for waiters
    __atomic_store_n (&t->mThreadId, uint64_t (0), __ATOMIC_SEQ_CST);
    expected = 1;
    if (!__atomic_compare_exchange_n (&t->mThreadState, &expected, 2u, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
        debugPrint ("Error: %s atomicCompareAndSet(&mThreadState, 1, 2) failed mThreadState(2nd read):%d\n",
                    "Core::ZqThread::systemThreadMain", int (t->threadState()));
        __atomic_store_n (&t->mThreadState, 2u, __ATOMIC_SEQ_CST);
    }
    t->release();
    return uint32_t (value);
}

bool ZqThread::waitForExit (int64_t* exitValue)
{
    if (!isRunning() || isCurrentThread())
        return false;
    retain();
    if (win32::HANDLE h = mClosedHandle)
        win32::WaitForSingleObject (h, win32::INFINITE);
    while (isRunning())
        win32::Sleep (5);
    if (exitValue)
        *exitValue = __atomic_load_n (&mExitValue, __ATOMIC_SEQ_CST);
    release();
    return true;
}

bool ZqThread::exit (int64_t exitValue)
{
    if (!isCurrentThread() || mKind == kInitThread || mKind == kForeignThread)
        return false;
    __atomic_store_n (&mExitValue, exitValue, __ATOMIC_SEQ_CST);
    tlsSet (nullptr);
    __atomic_store_n (&mThreadState, 2u, __ATOMIC_SEQ_CST);
    mThreadHandle = nullptr;
    __atomic_store_n (&mThreadId, uint64_t (0), __ATOMIC_SEQ_CST);
    release();
    win32::ExitThread (win32::DWORD (exitValue));
}

bool ZqThread::exitCurrent (int64_t exitValue)
{
    if (isInitThread())
        return false;
    ZqThread* t = static_cast<ZqThread*> (tlsGet());
    if (!t || t == gForeignThread || t == gInitThread)
        return false;
    return t->exit (exitValue);
}

ZqThread* ZqThread::current()
{
    auto* t = static_cast<ZqThread*> (tlsGet());
    return t ? t : gForeignThread;
}

ZqThread* ZqThread::mainThread() { return gInitThread; }

bool ZqThread::isCurrentThread() const
{
    uint64_t id = threadId();
    return id != 0 && id == win32::GetCurrentThreadId();
}

// Messaging ----------------------------------------------------------------------------------------------
bool ZqThread::enableMessaging()
{
    int32_t expected = 0;
    return __atomic_compare_exchange_n (&mMessageState, &expected, 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

int32_t ZqThread::quitMessageLoop()
{
    int32_t expected = 1;
    if (__atomic_compare_exchange_n (&mMessageState, &expected, 2, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
        win32::ReleaseSemaphore (mWakeSemaphore, 1, nullptr);
        return 1;
    }
    return expected;
}

bool ZqThread::push (Message* message)
{
    // Senders announce themselves before they look at the state, so that a loop that switches
    // messaging off can wait for the pushes already under way and cancel them.
    __atomic_add_fetch (&mPushers, 1, __ATOMIC_SEQ_CST);
    if (__atomic_load_n (&mMessageState, __ATOMIC_SEQ_CST) != 1)
    {
        __atomic_sub_fetch (&mPushers, 1, __ATOMIC_SEQ_CST);
        return false;
    }
    Message* head = __atomic_load_n (&mPushHead, __ATOMIC_SEQ_CST);
    do
        message->next = head;
    while (!__atomic_compare_exchange_n (&mPushHead, &head, message, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST));
    if (!head && mWakeSemaphore)
    {
        // At most one pending wake for a list that became non-empty.
        win32::WaitForSingleObject (mWakeSemaphore, 0);
        win32::ReleaseSemaphore (mWakeSemaphore, 1, nullptr);
    }
    __atomic_sub_fetch (&mPushers, 1, __ATOMIC_SEQ_CST);
    return true;
}

int32_t ZqThread::queueMessage (Message* message)
{
    if (!message)
        return kErrArgument;
    return push (message) ? kOk : kErrState;
}

void ZqThread::takePushList()
{
    Message* list = __atomic_exchange_n (&mPushHead, static_cast<Message*> (nullptr), __ATOMIC_SEQ_CST);
    // Newest first: reversing puts the oldest at the front, in front of what is still to pop.
    Message* reversed = nullptr;
    while (list)
    {
        Message* next = list->next;
        list->next = reversed;
        reversed = list;
        list = next;
    }
    if (!mPopHead)
        mPopHead = reversed;
    else
    {
        Message* tail = mPopHead;
        while (tail->next)
            tail = tail->next;
        tail->next = reversed;
    }
}

void ZqThread::execute (Message* m)
{
    if (m->target)
        m->result = m->target->handleMessage (m->code, m->function, m->argument);
    else if (m->handler)
        m->result = m->handler (m->code, m->function, m->argument);
    if (m->target)
    {
        m->target->release();
        m->target = nullptr;
    }
    Recycler* recycler = m->recycler;
    if (m->completion)
        m->completion->set(); // a stack message may be gone from here on
    if (recycler && recycler->free)
        recycler->free (recycler->context, m);
}

void ZqThread::cancelQueued()
{
    while (__atomic_load_n (&mPushers, __ATOMIC_SEQ_CST) != 0)
        win32::SwitchToThread();
    takePushList();
    while (Message* m = mPopHead)
    {
        mPopHead = m->next;
        m->next = nullptr;
        if (m->target)
        {
            m->target->release();
            m->target = nullptr;
        }
        Recycler* recycler = m->recycler;
        if (m->completion)
            m->completion->set(); // the sender sees the result -1: never ran
        if (recycler && recycler->free)
            recycler->free (recycler->context, m);
    }
}

bool ZqThread::getMessage (Message** out, int32_t wait)
{
    if (!out)
        return false;
    *out = nullptr;
    int32_t state = messageState();
    if (state != 1)
    {
        debugPrint ("%s mMessageState %d unexpected\n", "Core::ZqThread::getMessage", int (state));
        return false;
    }
    if (!mPopHead)
    {
        if (wait > 0 || wait == -1)
            if (win32::WaitForSingleObject (mWakeSemaphore, waitTime (wait)) != win32::WAIT_OBJECT_0)
                return false;
        takePushList();
    }
    if (Message* m = mPopHead)
    {
        mPopHead = m->next;
        m->next = nullptr;
        *out = m;
    }
    return true;
}

int32_t ZqThread::processMessages (int32_t maximum, int32_t wait)
{
    int32_t count = 0;
    while (messageState() == 1 && (maximum <= 0 || count < maximum))
    {
        if (!mPopHead)
        {
            if (wait > 0 || wait == -1)
                if (win32::WaitForSingleObject (mWakeSemaphore, waitTime (wait)) != win32::WAIT_OBJECT_0)
                    return count;
            takePushList();
        }
        Message* m = mPopHead;
        if (m)
        {
            mPopHead = m->next;
            m->next = nullptr;
            execute (m);
            ++count;
            continue;
        }
        if (wait == 0)
            return count;
    }
    return count;
}

bool ZqThread::runMessageLoop (void* context, Event* started, IdleCallback idle, WakeCallback perWake, void* perWakeContext, int32_t wait)
{
    if (!isCurrentThread() || !enableMessaging())
    {
        debugPrint ("%s enableMessaging() failed\n", "Core::ZqThread::runMessageLoop");
        if (started)
            started->set();
        return false;
    }
    if (started)
        started->set();
    if (idle)
    {
        while (messageState() == 1)
        {
            int64_t r = idle (this, context, -1);
            if (r < 0)
            {
                int32_t one = 1;
                __atomic_compare_exchange_n (&mMessageState, &one, 0, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
                r = 0;
            }
            if (messageState() != 1)
                break;
            int32_t n = processMessages (0, wait);
            if (messageState() != 1)
                break;
            if (r + n == 0 && perWake)
                perWake (this, perWakeContext);
        }
    }
    else if (perWake)
    {
        do
        {
            processMessages (0, wait);
            if (messageState() != 1)
                break;
            perWake (this, perWakeContext);
        } while (messageState() == 1);
    }
    else
    {
        while (messageState() == 1)
            processMessages (0, wait);
    }
    __atomic_store_n (&mMessageState, 0, __ATOMIC_SEQ_CST);
    // Messages still queued would wait for a loop that may never come: synchronous senders get -1.
    cancelQueued();
    return true;
}

int64_t ZqThread::sendMessage (Message& message)
{
    if (isCurrentThread())
    {
        execute (&message);
        return message.result;
    }
    Event done;
    if (done.create (false, false) != kOk)
        return message.result;
    message.completion = &done;
    if (push (&message))
        done.wait (-1);
    message.completion = nullptr;
    return message.result;
}

int64_t ZqThread::call (ZqRoutine function, uint64_t argument)
{
    if (!function)
        return 0;
    Message m (nullptr, callHandler, 0, function, argument);
    return sendMessage (m);
}

int64_t ZqThread::send (MessageHandler handler, uint64_t context, ZqRoutine function, uint64_t argument)
{
    Message m (nullptr, handler, context, function, argument);
    return sendMessage (m);
}

int64_t ZqThread::sendTo (Object* target, uint64_t code, ZqRoutine function, uint64_t argument)
{
    Message m (nullptr, target, code, function, argument);
    return sendMessage (m);
}

bool ZqThread::post (MessageHandler handler, uint64_t context, ZqRoutine function, uint64_t argument)
{
    if (!isMessaging())
        return false;
    void* p = memAlloc (sizeof (Message));
    if (!p)
        return false;
    auto* m = new (p) Message (&mRecycler, handler, context, function, argument);
    if (push (m))
        return true;
    freeHeapMessage (nullptr, m);
    return false;
}

bool ZqThread::postTo (Object* target, uint64_t code, ZqRoutine function, uint64_t argument)
{
    if (!isMessaging())
        return false;
    void* p = memAlloc (sizeof (Message));
    if (!p)
        return false;
    auto* m = new (p) Message (&mRecycler, target, code, function, argument);
    if (push (m))
        return true;
    freeHeapMessage (nullptr, m);
    return false;
}

} // namespace Core

// Named mutex ------------------------------------------------------------------------------------------
bool Mutex::create (const char* name, bool initiallyOwned, bool failIfExists)
{
    if (mHandle)
        return false;
    win32::HANDLE h = win32::CreateMutexA (nullptr, initiallyOwned ? win32::TRUE_ : win32::FALSE_, name);
    if (!h)
        return false;
    bool existed = win32::GetLastError() == win32::ERROR_ALREADY_EXISTS;
    if (failIfExists && existed)
    {
        win32::CloseHandle (h);
        return false;
    }
    mHandle = h;
    // An existing mutex is not owned by opening it: only a new one makes the creator its owner.
    mOwner = initiallyOwned && !existed ? win32::GetCurrentThreadId() : 0;
    return true;
}

bool Mutex::open (const char* name)
{
    close();
    mHandle = win32::OpenMutexA (win32::MUTEX_ALL_ACCESS, win32::FALSE_, name);
    return mHandle != nullptr;
}

void Mutex::close()
{
    if (mHandle)
        win32::CloseHandle (mHandle);
    mHandle = nullptr;
    mOwner = 0;
}

int32_t Mutex::lock (int32_t milliseconds)
{
    if (!mHandle)
        return 1;
    uint32_t me = win32::GetCurrentThreadId();
    if (mOwner == me)
        return 0;
    win32::DWORD r = win32::WaitForSingleObject (mHandle, milliseconds < 0 ? win32::INFINITE : win32::DWORD (milliseconds));
    if (r == win32::WAIT_OBJECT_0 || r == win32::WAIT_ABANDONED)
    {
        mOwner = me;
        return 0;
    }
    return r == win32::WAIT_TIMEOUT ? 2 : 1;
}

bool Mutex::tryLock()
{
    if (!mHandle)
        return false;
    uint32_t me = win32::GetCurrentThreadId();
    if (mOwner == me)
        return true;
    win32::DWORD r = win32::WaitForSingleObject (mHandle, 0);
    if (r == win32::WAIT_OBJECT_0 || r == win32::WAIT_ABANDONED)
    {
        mOwner = me;
        return true;
    }
    return false;
}

void Mutex::unlock()
{
    if (!mHandle || mOwner != win32::GetCurrentThreadId())
        return;
    mOwner = 0;
    win32::ReleaseMutex (mHandle);
}
