// zqcore, user-mode flavour: threads with a lock-free message queue, the thread registry, semaphores,
// events, unnamed-mutex helpers and the named Mutex, over the Win32 calls of platform/win32/sync.
#pragma once

#include "zqcore/corebase.h"
#include "zqcore/object.h"

#include "win32/Sync.h"

#include <atomic>

namespace Core
{

class Event
{
public:
    Event() = default;
    ~Event() { close(); }
    Event (const Event&) = delete;
    Event& operator= (const Event&) = delete;

    int32_t create (bool manualReset, bool initiallySignalled);
    void close();
    int32_t set();
    int32_t reset();
    // -1 waits without limit.
    int32_t wait (int32_t milliseconds);
    win32::HANDLE handle() const { return mHandle; }

private:
    bool mManualReset = false;
    win32::HANDLE mHandle = nullptr;
};

// Semaphores over a handle slot: a null slot pointer is refused, an empty slot has no handle.
int32_t semaphoreInit (win32::HANDLE* semaphore, int32_t initialCount);
int32_t semaphoreAcquire (win32::HANDLE* semaphore, int32_t milliseconds);
int32_t semaphoreTryAcquire (win32::HANDLE* semaphore);
int32_t semaphoreRelease (win32::HANDLE* semaphore);
void semaphoreTerm (win32::HANDLE* semaphore);

class ZqSemaphore
{
public:
    explicit ZqSemaphore (int32_t initialCount);
    virtual ~ZqSemaphore();
    win32::HANDLE* get() { return &mHandle; }

private:
    win32::HANDLE mHandle = nullptr;
};

void mutexInit (win32::HANDLE* mutex);
void mutexTerm (win32::HANDLE* mutex);
void mutexAcquire (win32::HANDLE* mutex);
bool mutexTryAcquire (win32::HANDLE* mutex);
void mutexRelease (win32::HANDLE* mutex);

// Thread-local slot of the registry.
bool tlsAlloc();
void* tlsGet();
bool tlsSet (void* value);
void tlsFree();
uint32_t tlsIndex();

class ZqThread;
using ThreadEntry = int64_t (*) (void* userData, ZqThread* thread);
using MessageHandler = int64_t (*) (uint64_t context, ZqRoutine function, uint64_t argument);
using IdleCallback = int64_t (*) (ZqThread* thread, void* context, int64_t value);
using WakeCallback = void (*) (ZqThread* thread, void* context);

class ZqThread : public Object
{
public:
    static constexpr uint32_t kOrdinary = 0;
    static constexpr uint32_t kInitThread = 0xdeadbeef;
    static constexpr uint32_t kForeignThread = 0xbaadf00d;
    static constexpr uint32_t kDriverMainThread = 0x47110815;

    struct Message;
    struct Recycler
    {
        void* context;
        void (*free) (void* context, Message* message);
    };

    struct Message
    {
        Message() = default;
        Message (Recycler* recycler, MessageHandler handler, uint64_t context, ZqRoutine function, uint64_t argument);
        Message (Recycler* recycler, Object* target, uint64_t code, ZqRoutine function, uint64_t argument);
        ~Message(); // releases a target the message still holds
        Message (const Message&) = delete;
        Message& operator= (const Message&) = delete;

        Event* completion = nullptr;
        uint64_t code = 0;
        ZqRoutine function = nullptr;
        uint64_t argument = 0;
        int64_t result = -1;
        Message* next = nullptr;
        Object* target = nullptr;
        MessageHandler handler = nullptr;
        Recycler* recycler = nullptr;
    };

    explicit ZqThread (uint32_t kind = kOrdinary);
    ~ZqThread() override;

    virtual int64_t run (void* userData);

    bool create (void* userData, ThreadEntry entry, bool wait);
    bool waitForExit (int64_t* exitValue = nullptr);
    bool exit (int64_t exitValue);
    static bool exitCurrent (int64_t exitValue);

    static ZqThread* current();
    static ZqThread* mainThread();
    bool isMainThread() const { return this == mainThread(); }
    bool isCurrentThread() const;
    bool isRunning() const { return __atomic_load_n (&mThreadId, __ATOMIC_SEQ_CST) != 0; }

    bool enableMessaging();
    bool isMessaging() const { return __atomic_load_n (&mMessageState, __ATOMIC_SEQ_CST) == 1; }
    int32_t quitMessageLoop();
    int32_t queueMessage (Message* message);
    bool getMessage (Message** out, int32_t wait);
    int32_t processMessages (int32_t maximum, int32_t wait);
    bool runMessageLoop (void* context, Event* started, IdleCallback idle, WakeCallback perWake, void* perWakeContext, int32_t wait);

    int64_t call (ZqRoutine function, uint64_t argument);
    int64_t send (MessageHandler handler, uint64_t context, ZqRoutine function, uint64_t argument);
    int64_t sendTo (Object* target, uint64_t code, ZqRoutine function, uint64_t argument);
    bool post (MessageHandler handler, uint64_t context, ZqRoutine function, uint64_t argument);
    bool postTo (Object* target, uint64_t code, ZqRoutine function, uint64_t argument);

    uint32_t kind() const { return mKind; }
    uint32_t threadState() const { return __atomic_load_n (&mThreadState, __ATOMIC_SEQ_CST); }
    int32_t messageState() const { return __atomic_load_n (&mMessageState, __ATOMIC_SEQ_CST); }
    uint64_t threadId() const { return __atomic_load_n (&mThreadId, __ATOMIC_SEQ_CST); }
    // On the thread itself (its callbacks): whether a message waits, pushed and not yet run.
    bool hasQueuedMessages() const { return __atomic_load_n (&mPushHead, __ATOMIC_SEQ_CST) != nullptr || mPopHead != nullptr; }
    win32::HANDLE threadHandle() const { return mThreadHandle; }

    static uint32_t systemThreadMain (void* thread);

private:
    void execute (Message* message);
    bool push (Message* message); // false when messaging is off
    void takePushList();
    void cancelQueued();
    int64_t sendMessage (Message& message);
    static void freeHeapMessage (void* context, Message* message);

    volatile uint64_t mThreadId = 0;
    win32::HANDLE mThreadHandle = nullptr;
    void* mUserData = nullptr;
    ThreadEntry mEntry = nullptr;
    volatile int64_t mExitValue = 0;
    uint32_t mKind;
    Message* volatile mPushHead = nullptr;
    Message* mPopHead = nullptr;
    volatile int32_t mMessageState = 0;
    win32::HANDLE mWakeSemaphore = nullptr;
    Recycler mRecycler;
    volatile uint32_t mThreadState = 0;
    volatile int32_t mPushers = 0;         // senders between their state check and their push
    win32::HANDLE mClosedHandle = nullptr; // the last thread's handle, closed at the next create or at the end
};

// Adapter handler of ZqThread::call: function (argument), 0 for a null function.
int64_t callHandler (uint64_t context, ZqRoutine function, uint64_t argument);

void threadsInit();
void threadsTerm (void* argument);
bool isInitThread();
bool neverDelete (Object* object, int32_t newCount);

} // namespace Core

// The ASIO driver's named Win32 mutex. The lock is not counted: a second lock by the owner returns at
// once and the first unlock releases it.
class Mutex
{
public:
    Mutex() = default;
    ~Mutex() { close(); }
    Mutex (const Mutex&) = delete;
    Mutex& operator= (const Mutex&) = delete;

    bool create (const char* name, bool initiallyOwned, bool failIfExists);
    bool open (const char* name);
    void close();
    bool isOpen() const { return mHandle != nullptr; }
    // 0 locked, 1 error, 2 time-out; -1 waits without limit.
    int32_t lock (int32_t milliseconds);
    bool tryLock();
    void unlock();

private:
    win32::HANDLE mHandle = nullptr;
    std::atomic<uint32_t> mOwner { 0 }; // compared by every locking thread with its own id
};
