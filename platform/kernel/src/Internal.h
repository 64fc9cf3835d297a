// Shared state of the simulated kernel's translation units.
#pragma once

#include "kernel/Simulation.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

enum : UCHAR
{
    kTypeNotificationEvent = 0,
    kTypeSynchronizationEvent = 1,
    kTypeMutant = 2,
    kTypeSemaphore = 5,
    kTypeThread = 6,
    kTypeNotificationTimer = 8,
    kTypeSynchronizationTimer = 9,
};

struct KTHREAD
{
    DISPATCHER_HEADER Header {}; // signalled once the thread has ended (zeroed: memory may be reused)
    KPRIORITY priority = 8;
    bool systemThread = false;
    bool alertPending = false;   // guarded by the dispatcher lock
    bool userApcPending = false; // guarded by the dispatcher lock
    bool internal = false;       // a service thread of the simulation (not counted as blocked)
};

namespace kernel::detail
{

// One lock guards every dispatcher object; every change that can end a wait notifies all waiters.
std::mutex& dispatcherMutex();
std::condition_variable& dispatcherCv();
void notifyWaiters();
// Wakes every waiter as notifyWaiters does and marks every current wait as stale for waitForBlockedThreads.
void wakeEveryWaiter();

void bugCheck (const char* format, ...);
// The last lines printed, oldest first, each after the tag of the thread that printed it ("t3: ...").
std::vector<std::string> lastDebugLines (size_t count);
// A small number for the calling thread, the same for each of its lines.
uint32_t debugThreadTag();
KTHREAD* currentThread();
void setCurrentThread (KTHREAD* thread);
void markCurrentThreadInternal();

// Waits under the dispatcher lock until `ready` answers true (returns STATUS_SUCCESS), the deadline
// in interrupt time passes (STATUS_TIMEOUT) or, when alertable, an alert arrives.
NTSTATUS waitLocked (std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready, bool hasDeadline, int64_t deadline,
                     bool alertable);

// Object manager.
using Destroyer = void (*) (void* body);
void registerObject (void* body, POBJECT_TYPE type, long initialRefs, Destroyer destroy);
bool objectType (void* body, POBJECT_TYPE* type);
HANDLE createHandle (void* body, bool kernelOnly, uint32_t owner = 0);
// The object behind a handle, referenced once more; null when the handle is unknown.
void* referenceHandle (HANDLE handle, POBJECT_TYPE* type, bool* kernelOnly, uint32_t* owner = nullptr);

// Pool blocks of at least this size are backed by a memory file of their own, so that they can be
// mapped into a client process.
constexpr size_t kShareableBlockSize = 64 * 1024;
void* allocateShareable (size_t size);
void freeShareable (void* p);
// The memory file and offset behind [p, p + size), or -1 when the range is not in a shareable block.
int shareableFd (const void* p, size_t size, size_t* offset);

// Called by KeSetEvent after the event was set (outside the dispatcher lock).
void eventWasSet (PKEVENT event);
extern std::atomic<int> gEventHooks;

// Bus relations of the Plug and Play manager: an invalidation queued for its thread, and the removal of
// a parent's children before the parent's own.
void queueBusRelations (PDEVICE_OBJECT device);
void removeChildren (PDEVICE_OBJECT parent, bool surprise);

} // namespace kernel::detail
