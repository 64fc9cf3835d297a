#include "zqcore/zqthread.h"

#include "zqcore/corearray.h"
#include "zqcore/coreinit.h"

namespace Core
{

namespace
{

constexpr const char* kSource = "libraries/zqcore/zqthread";

struct RegistryEntry
{
    uint64_t key;
    ZqThread* thread;
};

ReadWriteLock gRegistryLock;
HashTable gRegistry;
bool gRegistryReady = false;
ZqThread* gMainThread = nullptr;
ZqThread* gForeignThread = nullptr;
PKTHREAD gInitThread = nullptr;

int64_t compareEntries (const void* a, const void* b)
{
    return int64_t (static_cast<const RegistryEntry*> (a)->key - static_cast<const RegistryEntry*> (b)->key);
}

uint64_t keyOf (PKTHREAD t) { return uint64_t (reinterpret_cast<uintptr_t> (t)); }

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

// Messages --------------------------------------------------------------------------------------

void Message::initForObject (MessageOwner* o, Object* t, uint64_t c, ZqRoutine r, uint64_t v)
{
    owner = o;
    target = t;
    if (target)
        target->retain();
    handler = nullptr;
    code = c;
    routine = r;
    value = v;
    result = -1;
    next = nullptr;
}

void Message::initForFunction (MessageOwner* o, MessageHandler h, uint64_t c, ZqRoutine r, uint64_t v)
{
    owner = o;
    target = nullptr;
    handler = h;
    code = c;
    routine = r;
    value = v;
    result = -1;
    next = nullptr;
}

void Message::execute (bool cancel)
{
    if (!cancel)
    {
        if (target)
            result = target->handleMessage (code, routine, value);
        else if (handler)
            result = handler (code, routine, value);
    }
    else if (target || handler)
    {
        result = 0;
    }
    if (target)
    {
        Object* t = target;
        target = nullptr;
        t->release();
    }
    handler = nullptr;
    MessageOwner* o = owner;
    owner = nullptr;
    Event* done = doneEvent;
    doneEvent = nullptr;
    if (done)
        eventSet (done);
    if (o && o->recycle)
        o->recycle (o, this);
}

// Thread life -----------------------------------------------------------------------------------

ZqThread::ZqThread (uint32_t kind) : mKind (kind)
{
    semaphoreInit (&mWakeSemaphore, 0);
    if (kind == kThreadKindMain)
        mKernelThread = KeGetCurrentThread();
    mMessageOwner.reserved = 0;
    mMessageOwner.recycle = recycleMessage;
    if (kind == kThreadKindDriverMain)
        DbgPrint ("%s DriverMainThread\n", "Core::ZqThread::ZqThread");
    mThreadState = 0;
}

ZqThread::~ZqThread()
{
    int32_t iState = atomicRead (&mThreadState);
    if (iState == 1)
        DbgPrint ("Assertion failed %s in %s %d\n", "iState!=1", kSource, __LINE__);
    // Whatever is still queued is cancelled, so that no sender waits for it.
    cancelLeftoverMessages();
    semaphoreTerm (&mWakeSemaphore);
}

void* ZqThread::atomicExchangeRead()
{
    return reinterpret_cast<void*> (atomicAdd64 (reinterpret_cast<volatile int64_t*> (&mKernelThread), 0));
}

intptr_t ZqThread::run (void*) { return -1; }

bool ZqThread::create (void* context, ThreadFunction function, bool waitRunning)
{
    if (mKind == kThreadKindMain || mKind == kThreadKindForeign)
        return false;
    if (atomicExchangeRead())
    {
        DbgPrint ("%s - already created\n", "Core::ZqThread::create");
        return false;
    }
    mThreadState = 0;
    mContext = context;
    mFunction = function;
    retain(); // the running thread's reference
    HANDLE handle = nullptr;
    NTSTATUS s = PsCreateSystemThread (&handle, 0, nullptr, nullptr, nullptr, threadStart, this);
    if (NT_SUCCESS (s))
    {
        mThreadHandle = handle;
        PVOID object = nullptr;
        if (NT_SUCCESS (ObReferenceObjectByHandle (handle, 0x1FFFFF, nullptr, KernelMode, &object, nullptr)))
            atomicExchangePointer (&mKernelThread, object);
    }
    if (!atomicExchangeRead())
    {
        release();
        return false;
    }
    if (waitRunning)
        while (atomicRead (&mThreadState) == 0)
            threadYield();
    return true;
}

void ZqThread::threadStart (void* self) { static_cast<ZqThread*> (self)->systemThreadMain(); }

void ZqThread::systemThreadMain()
{
    threadRegistryRegister (this);
    while (!atomicExchangeRead())
        threadYield();
    if (!atomicCompareAndSet (&mThreadState, 0, 1))
    {
        DbgPrint ("Error: %s atomicCompareAndSet(&mThreadState, 0, 1) failed mThreadState(2nd read):%d\n",
                  "Core::ZqThread::systemThreadMain", atomicRead (&mThreadState));
        atomicSet (&mThreadState, 1);
    }
    mExitValue = mFunction ? mFunction (mContext, this) : run (mContext);
    // The entry goes with the thread: kernel threads come and go with every device, and entries
    // left behind would grow the registry without bound.
    threadRegistryUnregister (KeGetCurrentThread());
    endOfThread();
    if (!atomicCompareAndSet (&mThreadState, 1, 2))
    {
        DbgPrint ("Error: %s atomicCompareAndSet(&mThreadState, 1, 2) failed mThreadState(2nd read):%d\n",
                  "Core::ZqThread::systemThreadMain", atomicRead (&mThreadState));
        atomicSet (&mThreadState, 2);
    }
    release();
    PsTerminateSystemThread (STATUS_SUCCESS);
}

void ZqThread::endOfThread()
{
    HANDLE h = mThreadHandle;
    mThreadHandle = nullptr;
    if (h)
        ZwClose (h);
    void* kt = atomicExchangeRead();
    // The pointer is cleared last: waitForExit watches it.
    if (kt)
        ObfDereferenceObject (kt);
    atomicExchangePointer (&mKernelThread, nullptr);
}

bool ZqThread::isRunning() { return atomicExchangeRead() != nullptr; }

bool ZqThread::isCurrentThread()
{
    void* kt = atomicExchangeRead();
    return kt && kt == KeGetCurrentThread();
}

bool ZqThread::waitForExit (intptr_t* exitValue)
{
    retain();
    if (!atomicExchangeRead() || isCurrentThread())
    {
        release();
        return false;
    }
    while (atomicExchangeRead())
        threadSleep (1);
    if (exitValue)
        *exitValue = mExitValue;
    release();
    return true;
}

bool ZqThread::exit (intptr_t value)
{
    if (!atomicExchangeRead() || !isCurrentThread())
        return false;
    mExitValue = value;
    threadRegistryUnregister (KeGetCurrentThread());
    atomicSet (&mThreadState, 2);
    endOfThread();
    release();
    PsTerminateSystemThread (STATUS_SUCCESS);
}

// Messaging -------------------------------------------------------------------------------------

bool ZqThread::enableMessaging() { return atomicCompareAndSet (&mMessageState, 0, 1); }

bool ZqThread::isMessaging() { return atomicRead (&mMessageState) == 1; }

void ZqThread::wake()
{
    semaphoreTryAcquire (&mWakeSemaphore);
    semaphoreRelease (&mWakeSemaphore, 0, false);
}

void ZqThread::quitMessageLoop()
{
    if (atomicCompareAndSet (&mMessageState, 1, 2))
        wake();
}

void ZqThread::cancelList (Message* list)
{
    while (list)
    {
        Message* next = list->next;
        list->next = nullptr;
        list->execute (true);
        list = next;
    }
}

void ZqThread::cancelLeftoverMessages()
{
    Message* fifo = mFifoList;
    mFifoList = nullptr;
    cancelList (fifo);
    cancelList (static_cast<Message*> (atomicExchangePointer (reinterpret_cast<void* volatile*> (&mPushList), nullptr)));
}

int32_t ZqThread::queueMessage (Message* message)
{
    if (!message)
        return kErrArgument;
    if (atomicRead (&mMessageState) != 1)
        return kErrState;
    message->next = nullptr;
    auto* head = reinterpret_cast<void* volatile*> (&mPushList);
    // A failed exchange hands back the head it found, which is the next attempt's read; between
    // attempts the poster backs off a little, so that two posters do not take the line from each
    // other (and from the owner) on every try.
    void* expected = __atomic_load_n (head, __ATOMIC_RELAXED);
    for (int backoff = 1;; backoff = backoff < 64 ? backoff * 2 : backoff)
    {
        message->next = static_cast<Message*> (expected);
        if (__atomic_compare_exchange_n (head, &expected, static_cast<void*> (message), false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED))
            break;
        if (message->next)
            DbgPrint ("ZqThread::queueMessage retry\n");
        for (int i = 0; i < backoff; ++i)
            cpuRelax();
    }
    // Once pushed the message is the owner's, which may relink, run or free it: whether the list was
    // empty is the head the exchange replaced.
    if (!expected)
        wake();
    // The loop may have ended between the state test and the push: then nobody would run or cancel
    // what is in the push list, so the poster cancels it.
    if (atomicRead (&mMessageState) != 1)
        cancelList (static_cast<Message*> (atomicExchangePointer (head, nullptr)));
    return kOk;
}

bool ZqThread::getMessage (Message** message, int32_t timeout)
{
    *message = nullptr;
    int32_t state = atomicRead (&mMessageState);
    if (state != 1)
    {
        DbgPrint ("%s mMessageState %d unexpected\n", "Core::ZqThread::getMessage", state);
        return false;
    }
    ZQ_ASSERT (isCurrentThread(), kSource);
    if (!mFifoList)
    {
        if (timeout > 0 || timeout == -1)
        {
            if (semaphoreAcquire (&mWakeSemaphore, timeout) != kOk)
                return false;
        }
        auto* list = static_cast<Message*> (atomicExchangePointer (reinterpret_cast<void* volatile*> (&mPushList), nullptr));
        while (list)
        {
            Message* next = list->next;
            list->next = mFifoList;
            mFifoList = list;
            list = next;
        }
    }
    Message* m = mFifoList;
    if (m)
        mFifoList = m->next;
    *message = m;
    return true;
}

int32_t ZqThread::dispatchMessages (int32_t maxCount, int32_t timeout)
{
    int32_t n = 0;
    while (atomicRead (&mMessageState) == 1 && (maxCount < 1 || n < maxCount))
    {
        Message* m = nullptr;
        if (!getMessage (&m, timeout))
            break;
        if (m)
        {
            m->next = nullptr;
            m->execute (false);
            ++n;
        }
        else if (timeout == 0)
        {
            break;
        }
    }
    return n;
}

bool ZqThread::runMessageLoop (void* context, Event* startedEvent, IdleFunction idleFunction, WakeFunction wakeFunction, void* wakeContext,
                               int32_t timeout)
{
    if (!isCurrentThread() || !isRunning())
    {
        if (startedEvent)
            eventSet (startedEvent);
        return false;
    }
    if (!enableMessaging())
    {
        DbgPrint ("%s enableMessaging() failed\n", "Core::ZqThread::runMessageLoop");
        if (startedEvent)
            eventSet (startedEvent);
        return false;
    }
    if (startedEvent)
        eventSet (startedEvent);
    if (idleFunction)
    {
        while (atomicRead (&mMessageState) == 1)
        {
            int32_t n = idleFunction (this, context, -1);
            if (n < 0)
            {
                atomicCompareAndSet (&mMessageState, 1, 0);
                n = 0;
            }
            if (atomicRead (&mMessageState) != 1)
                break;
            n += dispatchMessages (0, timeout);
            if (atomicRead (&mMessageState) != 1)
                break;
            if (n == 0 && wakeFunction)
                wakeFunction (this, wakeContext);
        }
    }
    else if (wakeFunction)
    {
        while (atomicRead (&mMessageState) == 1)
        {
            dispatchMessages (0, timeout);
            if (atomicRead (&mMessageState) != 1)
                break;
            wakeFunction (this, wakeContext);
        }
    }
    else
    {
        while (atomicRead (&mMessageState) == 1)
            dispatchMessages (0, timeout);
    }
    atomicSet (&mMessageState, 0);
    // Messages left behind are cancelled: their senders are released and owned messages recycled.
    cancelLeftoverMessages();
    return true;
}

void ZqThread::recycleMessage (MessageOwner*, Message* message)
{
    message->~Message();
    memFree (message);
}

bool ZqThread::postToObject (Object* target, uint64_t code, ZqRoutine routine, uint64_t value)
{
    if (atomicRead (&mMessageState) != 1)
        return false;
    auto* m = new (nonPaged) Message();
    if (!m)
        return false;
    m->initForObject (&mMessageOwner, target, code, routine, value);
    if (queueMessage (m) == kOk)
        return true;
    m->owner = nullptr;
    deleteNonPaged (m);
    return false;
}

bool ZqThread::postFunction (MessageHandler handler, uint64_t code, ZqRoutine routine, uint64_t value)
{
    if (atomicRead (&mMessageState) != 1)
        return false;
    auto* m = new (nonPaged) Message();
    if (!m)
        return false;
    m->initForFunction (&mMessageOwner, handler, code, routine, value);
    if (queueMessage (m) == kOk)
        return true;
    m->owner = nullptr;
    deleteNonPaged (m);
    return false;
}

int64_t ZqThread::send (Message& m)
{
    if (isCurrentThread())
    {
        m.execute (false);
        return m.result;
    }
    Event done;
    eventInit (&done, false, false);
    m.doneEvent = &done;
    if (queueMessage (&m) == kOk)
        eventWait (&done, -1);
    else
        m.doneEvent = nullptr;
    eventTerm (&done);
    return m.result;
}

int64_t ZqThread::sendToObject (Object* target, uint64_t code, ZqRoutine routine, uint64_t value)
{
    Message m;
    m.initForObject (nullptr, target, code, routine, value);
    int64_t r = send (m);
    return r;
}

int64_t ZqThread::sendFunction (MessageHandler handler, uint64_t code, ZqRoutine routine, uint64_t value)
{
    Message m;
    m.initForFunction (nullptr, handler, code, routine, value);
    return send (m);
}

int64_t ZqThread::callAdapter (uint64_t, ZqRoutine routine, uint64_t value) { return routine ? routine (value) : 0; }

int64_t ZqThread::callOnThread (ZqRoutine function, uint64_t argument) { return sendFunction (callAdapter, 0, function, argument); }

// Library threads -------------------------------------------------------------------------------

ZqThread* currentThreadObject()
{
    ZqThread* t = threadRegistryLookup (KeGetCurrentThread());
    return t ? t : gForeignThread;
}

ZqThread* mainThread() { return gMainThread; }

bool isMainThread (ZqThread* thread) { return thread && thread == gMainThread; }

bool isInitThread() { return gInitThread && gInitThread == KeGetCurrentThread(); }

bool exitCurrentThread (intptr_t value)
{
    if (isInitThread())
        return false;
    ZqThread* t = currentThreadObject();
    return t && t->exit (value);
}

void threadsInit()
{
    gMainThread = new ZqThread (kThreadKindMain);
    if (gMainThread)
        gMainThread->retain();
    gForeignThread = new ZqThread (kThreadKindForeign);
    if (gForeignThread)
        gForeignThread->retain();
    gInitThread = KeGetCurrentThread();
    addTermCallback (threadsTerm, nullptr);
    threadRegistryInit();
    threadRegistryRegister (gMainThread);
}

void threadsTerm (void* context)
{
    DbgPrint ("%s %p\n", "Core::threadsTerm", context);
    threadRegistryTerm();
    if (gMainThread)
        gMainThread->release();
    gMainThread = nullptr;
    if (gForeignThread)
        gForeignThread->release();
    gForeignThread = nullptr;
    gInitThread = nullptr;
}

void threadRegistryInit()
{
    gRegistryLock.init();
    gRegistry.init (13, sizeof (RegistryEntry), compareEntries);
    gRegistryReady = true;
}

void threadRegistryTerm()
{
    gRegistryReady = false;
    gRegistryLock.writeLock();
    gRegistry.term();
    gRegistryLock.writeUnlock();
    gRegistryLock.term();
}

ZqThread* threadRegistryLookup (PKTHREAD kernelThread)
{
    if (!gRegistryReady)
        return nullptr;
    RegistryEntry key { keyOf (kernelThread), nullptr };
    gRegistryLock.readLock();
    auto* e = static_cast<RegistryEntry*> (gRegistry.find (&key, key.key % 13));
    ZqThread* t = e ? e->thread : nullptr;
    gRegistryLock.readUnlock();
    return t;
}

bool threadRegistryRegister (ZqThread* thread)
{
    if (!gRegistryReady)
        return false;
    RegistryEntry entry { keyOf (KeGetCurrentThread()), thread };
    gRegistryLock.writeLock();
    bool ok;
    auto* e = static_cast<RegistryEntry*> (gRegistry.find (&entry, entry.key % 13));
    if (e)
    {
        e->thread = thread;
        ok = true;
    }
    else
    {
        ok = gRegistry.insert (&entry, entry.key % 13);
    }
    gRegistryLock.writeUnlock();
    return ok;
}

void threadRegistryUnregister (PKTHREAD kernelThread)
{
    if (!gRegistryReady)
        return;
    RegistryEntry key { keyOf (kernelThread), nullptr };
    gRegistryLock.writeLock();
    void* e = gRegistry.find (&key, key.key % 13);
    if (e)
        gRegistry.remove (e, key.key % 13);
    gRegistryLock.writeUnlock();
}

} // namespace Core
