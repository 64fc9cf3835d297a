// Kernel system threads with a lock-free message queue, and the registry from kernel threads to
// their thread objects.
#pragma once

#include "zqcore/zqobject.h"

namespace Core
{

class ZqThread;
struct Message;

using MessageHandler = int64_t (*) (uint64_t code, ZqRoutine routine, uint64_t value);
using ThreadFunction = intptr_t (*) (void* context, ZqThread* thread);
using IdleFunction = int32_t (*) (ZqThread* thread, void* context, int32_t timeout);
using WakeFunction = void (*) (ZqThread* thread, void* wakeContext);

struct MessageOwner
{
    uint64_t reserved = 0;
    void (*recycle) (MessageOwner* owner, Message* message) = nullptr;
};

struct Message
{
    Event* doneEvent = nullptr;
    uint64_t code = 0;
    ZqRoutine routine = nullptr;
    uint64_t value = 0;
    int64_t result = -1;
    Message* next = nullptr;
    Object* target = nullptr; // counted
    MessageHandler handler = nullptr;
    MessageOwner* owner = nullptr;

    Message() = default;
    Message (const Message&) = delete;
    Message& operator= (const Message&) = delete;
    ~Message() { execute (true); }

    void initForObject (MessageOwner* owner, Object* target, uint64_t code, ZqRoutine routine, uint64_t value);
    void initForFunction (MessageOwner* owner, MessageHandler handler, uint64_t code, ZqRoutine routine, uint64_t value);
    void execute (bool cancel);
};

constexpr uint32_t kThreadKindMain = 0xdeadbeef;
constexpr uint32_t kThreadKindForeign = 0xbaadf00d;
constexpr uint32_t kThreadKindDriverMain = 0x47110815;

class ZqThread : public Object
{
public:
    explicit ZqThread (uint32_t kind = 0);
    ~ZqThread() override;

    virtual intptr_t run (void* context);

    bool create (void* context, ThreadFunction function, bool waitRunning);
    bool isRunning();
    bool isCurrentThread();
    bool waitForExit (intptr_t* exitValue);
    bool exit (intptr_t value);

    bool enableMessaging();
    bool isMessaging();
    void quitMessageLoop();
    int32_t queueMessage (Message* message);
    bool getMessage (Message** message, int32_t timeout);
    int32_t dispatchMessages (int32_t maxCount, int32_t timeout);
    bool runMessageLoop (void* context, Event* startedEvent, IdleFunction idleFunction, WakeFunction wakeFunction, void* wakeContext,
                         int32_t timeout);

    bool postToObject (Object* target, uint64_t code, ZqRoutine routine, uint64_t value);
    bool postFunction (MessageHandler handler, uint64_t code, ZqRoutine routine, uint64_t value);
    int64_t sendToObject (Object* target, uint64_t code, ZqRoutine routine, uint64_t value);
    int64_t sendFunction (MessageHandler handler, uint64_t code, ZqRoutine routine, uint64_t value);
    int64_t callOnThread (ZqRoutine function, uint64_t argument);

    PKTHREAD kernelThread() { return static_cast<PKTHREAD> (atomicExchangeRead()); }
    uint32_t kind() const { return mKind; }
    int32_t messageState() { return atomicRead (&mMessageState); }
    int32_t threadState() { return atomicRead (&mThreadState); }

    static void threadStart (void* self);
    static void recycleMessage (MessageOwner* owner, Message* message);
    static int64_t callAdapter (uint64_t code, ZqRoutine routine, uint64_t value);

private:
    void* atomicExchangeRead();
    void systemThreadMain();
    void wake();
    void endOfThread();
    void cancelLeftoverMessages();
    static void cancelList (Message* list);
    int64_t send (Message& message);

    void* volatile mKernelThread = nullptr;
    HANDLE mThreadHandle = nullptr;
    void* mContext = nullptr;
    ThreadFunction mFunction = nullptr;
    intptr_t mExitValue = 0;
    uint32_t mKind;
    // Posters write the push list and the wake semaphore; the owner's queue and the read-mostly state
    // word (read by every post and every dispatch) sit on cache lines of their own, so that a post
    // does not take them away from the other processors.
    [[maybe_unused]] char mPadBeforePush[64] = {};
    Message* volatile mPushList = nullptr;
    [[maybe_unused]] char mPadAfterPush[64] = {};
    Message* mFifoList = nullptr;
    [[maybe_unused]] char mPadAfterFifo[64] = {};
    volatile int32_t mMessageState = 0;
    [[maybe_unused]] char mPadAfterState[64] = {};
    KSEMAPHORE mWakeSemaphore;
    MessageOwner mMessageOwner;
    volatile int32_t mThreadState = 0;
};

ZqThread* currentThreadObject();
ZqThread* mainThread();
bool isMainThread (ZqThread* thread);
bool isInitThread();
bool exitCurrentThread (intptr_t value);

void threadsInit();
void threadsTerm (void* context);

void threadRegistryInit();
void threadRegistryTerm();
ZqThread* threadRegistryLookup (PKTHREAD kernelThread);
bool threadRegistryRegister (ZqThread* thread);
void threadRegistryUnregister (PKTHREAD kernelThread);

} // namespace Core
