// Reference-counted objects, kernel mutexes, semaphores, events, the readers-writer lock and the
// current processor level.
#pragma once

#include "zqcore/core.h"
#include "zqcore/object.h"

namespace Core
{

void mutexInit (KMUTEX* m);
void mutexTerm (KMUTEX* m);
void mutexAcquire (KMUTEX* m);
bool mutexTryAcquire (KMUTEX* m);
LONG mutexRelease (KMUTEX* m);

int32_t semaphoreInit (KSEMAPHORE* sem, int32_t count);
void semaphoreTerm (KSEMAPHORE* sem);
void semaphoreClear (KSEMAPHORE* sem);

class ZqSemaphore
{
public:
    explicit ZqSemaphore (int32_t count) { semaphoreInit (&mSemaphore, count); }
    virtual ~ZqSemaphore() { semaphoreTerm (&mSemaphore); }
    KSEMAPHORE* get() { return &mSemaphore; }

private:
    KSEMAPHORE mSemaphore;
};

struct Event
{
    uint8_t mManualReset;
    KEVENT mEvent;
};
int32_t eventInit (Event* event, bool manualReset, bool signalled);
void eventTerm (Event* event);
int32_t eventWait (Event* event, int32_t milliseconds);
int32_t eventSet (Event* event);
int32_t eventReset (Event* event);

// Readers share the write semaphore as a group: the first reader takes it, the last gives it back.
class ReadWriteLock
{
public:
    void init();
    void term();
    void readLock();
    void readUnlock();
    void writeLock();
    void writeUnlock();

private:
    KSEMAPHORE mA; // guards the reader count
    KSEMAPHORE mB; // held by one writer or by the readers as a group
    uint32_t mReaders = 0;
};

KIRQL getCurrentIrql();

// Maps a kernel wait status to a library result code.
int32_t waitStatusToCode (NTSTATUS status);

} // namespace Core

// Semaphore waits are alertable. A wait other than a try never blocks at DISPATCH_LEVEL.
int32_t semaphoreTryAcquire (KSEMAPHORE* sem);
int32_t semaphoreAcquire (KSEMAPHORE* sem, int32_t milliseconds);
int32_t semaphoreRelease (KSEMAPHORE* sem, KPRIORITY priorityIncrement, bool wait);

// A kernel mutex with the five mutex operations.
class Mutex
{
public:
    Mutex() { Core::mutexInit (&mMutex); }
    ~Mutex() { Core::mutexTerm (&mMutex); }
    Mutex (const Mutex&) = delete;
    Mutex& operator= (const Mutex&) = delete;
    void acquire() { Core::mutexAcquire (&mMutex); }
    bool tryAcquire() { return Core::mutexTryAcquire (&mMutex); }
    LONG release() { return Core::mutexRelease (&mMutex); }

private:
    KMUTEX mMutex;
};
