// Object references, handles and system threads.
#include "Internal.h"

#include <thread>
#include <unordered_map>

namespace
{

// Objects are tracked in two tables behind one mutex: one maps a body's address to its reference
// count, type and destroy function, the other maps a handle value to a body. A handle stands for
// one reference that its creator already counted in registerObject, so ZwClose drops that
// reference, and the body is destroyed once the count reaches zero. ObReferenceObjectByHandle
// turns a handle into a counted pointer after checking owner and type. System threads are
// std::threads whose KTHREAD is such an object, and client events add a table of callbacks keyed
// by the event's address.
OBJECT_TYPE gThreadType { "Thread" };
OBJECT_TYPE gEventType { "Event" };
OBJECT_TYPE gKeyType { "Key" };
POBJECT_TYPE gThreadTypePtr = &gThreadType;
POBJECT_TYPE gEventTypePtr = &gEventType;
POBJECT_TYPE gKeyTypePtr = &gKeyType;

struct ObjectRecord
{
    long refs;
    POBJECT_TYPE type;
    kernel::detail::Destroyer destroy;
};

struct HandleRecord
{
    void* body;
    // When set, UserMode lookups are refused whatever process they come from.
    bool kernelOnly;
    uint32_t owner; // client process, 0 for the system
};

struct ObjectManager
{
    std::mutex mutex;
    std::unordered_map<void*, ObjectRecord> objects;
    std::unordered_map<uintptr_t, HandleRecord> handles;
    uintptr_t nextHandle = 0x1000;

    static ObjectManager& get()
    {
        static ObjectManager manager;
        return manager;
    }
};

} // namespace

// Types are told apart by address, so the pointer reached through these is what a lookup by handle
// compares; the name strings take no part.
POBJECT_TYPE* PsThreadType = &gThreadTypePtr;
POBJECT_TYPE* ExEventObjectType = &gEventTypePtr;
POBJECT_TYPE* CmKeyObjectType = &gKeyTypePtr;

namespace kernel::detail
{

// The caller decides who holds the initialRefs references; nothing is added later for a handle.
// Registering an address again overwrites its record, count included.
void registerObject (void* body, POBJECT_TYPE type, long initialRefs, Destroyer destroy)
{
    ObjectManager& m = ObjectManager::get();
    std::lock_guard<std::mutex> lock (m.mutex);
    m.objects[body] = ObjectRecord { initialRefs, type, destroy };
}

// Takes no reference, so the caller must already hold one for the answer to stay true. On an
// unknown body, *type is left untouched.
bool objectType (void* body, POBJECT_TYPE* type)
{
    ObjectManager& m = ObjectManager::get();
    std::lock_guard<std::mutex> lock (m.mutex);
    auto it = m.objects.find (body);
    if (it == m.objects.end())
        return false;
    *type = it->second.type;
    return true;
}

// Takes over one of the caller's references instead of adding one: an object with a single initial
// reference and one handle dies when that handle is closed.
HANDLE createHandle (void* body, bool kernelOnly, uint32_t owner)
{
    ObjectManager& m = ObjectManager::get();
    std::lock_guard<std::mutex> lock (m.mutex);
    uintptr_t h = m.nextHandle;
    // Values only move forward (0x1000, 0x1004, 0x1008), so a closed handle does not come back
    // naming another object.
    m.nextHandle += 4;
    m.handles[h] = HandleRecord { body, kernelOnly, owner };
    return reinterpret_cast<HANDLE> (h);
}

// Returns the body with one more reference, which the caller must drop. A null result leaves the
// outputs unwritten; only owner may be null.
void* referenceHandle (HANDLE handle, POBJECT_TYPE* type, bool* kernelOnly, uint32_t* owner)
{
    ObjectManager& m = ObjectManager::get();
    std::lock_guard<std::mutex> lock (m.mutex);
    auto h = m.handles.find (reinterpret_cast<uintptr_t> (handle));
    if (h == m.handles.end())
        return nullptr;
    auto o = m.objects.find (h->second.body);
    if (o == m.objects.end())
        return nullptr;
    // Counted under the same lock as the handle lookup; otherwise a ZwClose on another thread
    // could destroy the body between the two.
    ++o->second.refs;
    *type = o->second.type;
    *kernelOnly = h->second.kernelOnly;
    if (owner)
        *owner = h->second.owner;
    return h->second.body;
}

} // namespace kernel::detail

LONG_PTR ObfReferenceObject (PVOID object)
{
    ObjectManager& m = ObjectManager::get();
    std::lock_guard<std::mutex> lock (m.mutex);
    auto it = m.objects.find (object);
    if (it == m.objects.end())
        return 0;
    return ++it->second.refs;
}

// Returns the remaining count, or -1 for an object that is not in the table. Null also gives -1,
// but without the bug check.
LONG_PTR ObfDereferenceObject (PVOID object)
{
    ObjectManager& m = ObjectManager::get();
    kernel::detail::Destroyer destroy = nullptr;
    long refs;
    {
        std::lock_guard<std::mutex> lock (m.mutex);
        auto it = m.objects.find (object);
        if (it == m.objects.end())
        {
            refs = -1;
        }
        else
        {
            refs = --it->second.refs;
            if (refs <= 0)
            {
                destroy = it->second.destroy;
                // The record goes before the body is freed. In the other order a new object could
                // be registered at the reused address and lose its record here.
                m.objects.erase (it);
            }
        }
    }
    if (refs < 0 && object)
        kernel::detail::bugCheck ("REFERENCE_BY_POINTER ObfDereferenceObject(%p) of an unknown object", object);
    // Runs after the lock is released, because a destroyer may take other locks or drop references
    // of its own, and this mutex is not recursive.
    if (destroy)
        destroy (object);
    return refs;
}

// The reference is taken first and checked afterwards, so each refusal below has to give it back.
// KernelMode callers skip the owner test, and a null type accepts every object.
NTSTATUS ObReferenceObjectByHandle (HANDLE handle, ACCESS_MASK, POBJECT_TYPE type, KPROCESSOR_MODE mode, PVOID* object,
                                    OBJECT_HANDLE_INFORMATION* info)
{
    if (object)
        *object = nullptr;
    POBJECT_TYPE actual = nullptr;
    bool kernelOnly = false;
    uint32_t owner = 0;
    void* body = kernel::detail::referenceHandle (handle, &actual, &kernelOnly, &owner);
    if (!body)
        return STATUS_INVALID_HANDLE;
    // A client's handle means something only in the request of that client.
    if (mode == UserMode && (kernelOnly || owner != kernel::sim::currentProcess()))
    {
        ObfDereferenceObject (body);
        return STATUS_INVALID_HANDLE;
    }
    if (type && type != actual)
    {
        ObfDereferenceObject (body);
        return STATUS_OBJECT_TYPE_MISMATCH;
    }
    if (info)
        *info = OBJECT_HANDLE_INFORMATION { 0, 0x1FFFFF };
    // With an output pointer the reference passes to the caller; without one the call is only a
    // check and must leave the count as it was.
    if (object)
        *object = body;
    else
        ObfDereferenceObject (body);
    return STATUS_SUCCESS;
}

NTSTATUS ZwClose (HANDLE handle)
{
    ObjectManager& m = ObjectManager::get();
    void* body;
    {
        std::lock_guard<std::mutex> lock (m.mutex);
        auto it = m.handles.find (reinterpret_cast<uintptr_t> (handle));
        if (it == m.handles.end())
            return STATUS_INVALID_HANDLE;
        body = it->second.body;
        m.handles.erase (it);
    }
    // Must stay outside the block above: it locks the same mutex and would deadlock.
    ObfDereferenceObject (body);
    return STATUS_SUCCESS;
}

HANDLE kernel::sim::createEventHandle (EVENT_TYPE type, bool signalled, bool userHandle)
{
    auto* event = new KEVENT;
    KeInitializeEvent (event, type, signalled ? TRUE : FALSE);
    // The single reference belongs to the handle returned below, so closing it deletes the event
    // unless another reference is still held.
    kernel::detail::registerObject (event, gEventTypePtr, 1, [] (void* b) { delete static_cast<KEVENT*> (b); });
    return kernel::detail::createHandle (event, !userHandle);
}

// System threads --------------------------------------------------------------------------------
namespace
{

// Carries control from PsTerminateSystemThread, however deep in the driver's calls, back to the
// lambda that started the thread.
struct ThreadExit
{
    NTSTATUS status;
};

struct ThreadTable
{
    std::mutex mutex;
    std::vector<std::thread> threads;
    int live = 0;
    int failCreations = 0;
    std::unordered_map<PKTHREAD, KPRIORITY> priorities;

    static ThreadTable& get()
    {
        static ThreadTable table;
        return table;
    }

    // Destroying a std::thread that is still joinable calls std::terminate, hence the detach.
    ~ThreadTable()
    {
        // Threads still running at exit are left to the process's end.
        for (auto& t : threads)
            if (t.joinable())
                t.detach();
    }
};

void destroyThread (void* body) { delete static_cast<KTHREAD*> (body); }

} // namespace

NTSTATUS PsCreateSystemThread (PHANDLE threadHandle, ULONG, OBJECT_ATTRIBUTES*, HANDLE, CLIENT_ID*, PKSTART_ROUTINE startRoutine,
                               PVOID startContext)
{
    if (!threadHandle || !startRoutine)
        return STATUS_INVALID_PARAMETER;
    ThreadTable& table = ThreadTable::get();
    {
        std::lock_guard<std::mutex> lock (table.mutex);
        // Each injected failure uses up one count and returns before anything is allocated, so
        // there is nothing to undo.
        if (table.failCreations > 0)
        {
            --table.failCreations;
            return STATUS_INSUFFICIENT_RESOURCES;
        }
    }
    auto* thread = new KTHREAD;
    thread->Header.Type = kTypeThread;
    thread->systemThread = true;
    // One reference for the running thread, one for the handle.
    kernel::detail::registerObject (thread, gThreadTypePtr, 2, destroyThread);
    *threadHandle = kernel::detail::createHandle (thread, true);
    // Held until the new std::thread is stored. A thread that ends at once waits for this mutex
    // before it lowers live.
    std::lock_guard<std::mutex> lock (table.mutex);
    ++table.live;
    table.threads.emplace_back (
        [thread, startRoutine, startContext]
        {
            kernel::detail::setCurrentThread (thread);
            kernel::sim::setCurrentIrql (PASSIVE_LEVEL);
            try
            {
                startRoutine (startContext);
            }
            catch (const ThreadExit&)
            {
            }
            // Checked before the thread is signalled, so a routine that forgot to lower its IRQL
            // is reported before its waiters wake.
            if (KeGetCurrentIrql() != PASSIVE_LEVEL)
                kernel::detail::bugCheck ("IRQL_NOT_LESS_OR_EQUAL system thread ended at IRQL %u", KeGetCurrentIrql());
            {
                // The state changes under the dispatcher mutex so that a waiter cannot test it,
                // miss the change and then sleep through the notification.
                std::lock_guard<std::mutex> dl (kernel::detail::dispatcherMutex());
                thread->Header.SignalState = 1;
                kernel::detail::notifyWaiters();
            }
            // Cleared before the running thread's reference is dropped, since that may delete the
            // KTHREAD and would leave a dangling current thread.
            kernel::detail::setCurrentThread (nullptr);
            ObfDereferenceObject (thread);
            ThreadTable& t = ThreadTable::get();
            std::lock_guard<std::mutex> tl (t.mutex);
            t.priorities.erase (thread);
            --t.live;
        });
    return STATUS_SUCCESS;
}

NTSTATUS PsTerminateSystemThread (NTSTATUS exitStatus)
{
    if (!kernel::detail::currentThread()->systemThread)
    {
        kernel::detail::bugCheck ("PsTerminateSystemThread on a thread that is not a system thread");
        std::terminate();
    }
    // Unwinding runs the destructors of the frames it leaves, and code after the call is not
    // reached.
    throw ThreadExit { exitStatus };
}

KPRIORITY KeSetPriorityThread (PKTHREAD thread, KPRIORITY priority)
{
    if (!thread)
        return 0;
    KPRIORITY old = thread->priority;
    thread->priority = priority;
    ThreadTable& table = ThreadTable::get();
    std::lock_guard<std::mutex> lock (table.mutex);
    table.priorities[thread] = priority;
    return old;
}

KPRIORITY KeQueryPriorityThread (PKTHREAD thread) { return thread ? thread->priority : 0; }

KPRIORITY kernel::sim::recordedPriority (PKTHREAD thread) { return KeQueryPriorityThread (thread); }

// Must not be called from a system thread, which would end up joining itself.
void kernel::sim::joinSystemThreads()
{
    ThreadTable& table = ThreadTable::get();
    for (;;)
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock (table.mutex);
            // The list is taken out so that joining happens without the lock, which ending threads
            // need. The outer loop repeats because a joined thread may have created more; it stops
            // when a pass finds the list empty.
            threads.swap (table.threads);
        }
        if (threads.empty())
            return;
        for (auto& t : threads)
            t.join();
    }
}

size_t kernel::sim::liveHandleCount()
{
    ObjectManager& m = ObjectManager::get();
    std::lock_guard<std::mutex> lock (m.mutex);
    return m.handles.size();
}

// A thread is counted until after it has signalled its object, so a waiter that has just woken may
// still see it here; joinSystemThreads settles the number.
int kernel::sim::liveSystemThreadCount()
{
    ThreadTable& table = ThreadTable::get();
    std::lock_guard<std::mutex> lock (table.mutex);
    return table.live;
}

// Replaces the remaining count rather than adding to it. With 2, the next two valid creations fail
// and the third succeeds; 0 ends the injection.
void kernel::sim::failSystemThreadCreations (int count)
{
    ThreadTable& table = ThreadTable::get();
    std::lock_guard<std::mutex> lock (table.mutex);
    table.failCreations = count;
}

// Client processes ------------------------------------------------------------------------------
namespace
{
// A new thread starts at 0, the system, even when it is created during a client's request.
thread_local uint32_t tProcess = 0;

struct EventHooks
{
    std::mutex mutex;
    std::unordered_map<PKEVENT, std::function<void()>> hooks;

    static EventHooks& get()
    {
        static EventHooks h;
        return h;
    }
};
} // namespace

// Number of events that have a callback: raised after the entry is in the table, lowered when the
// event is destroyed.
std::atomic<int> kernel::detail::gEventHooks { 0 };

void kernel::detail::eventWasSet (PKEVENT event)
{
    std::function<void()> hook;
    {
        EventHooks& h = EventHooks::get();
        std::lock_guard<std::mutex> lock (h.mutex);
        auto it = h.hooks.find (event);
        if (it == h.hooks.end())
            return;
        // Copied so that it can run without the lock: the callback may then create or close events
        // itself, and it survives if the event is destroyed meanwhile.
        hook = it->second;
    }
    hook();
}

uint32_t kernel::sim::currentProcess() { return tProcess; }
void kernel::sim::setCurrentProcess (uint32_t process) { tProcess = process; }

HANDLE kernel::sim::createProcessEvent (uint32_t process, EVENT_TYPE type, std::function<void()> onSet)
{
    auto* event = new KEVENT;
    KeInitializeEvent (event, type, FALSE);
    if (onSet)
    {
        EventHooks& h = EventHooks::get();
        std::lock_guard<std::mutex> lock (h.mutex);
        // Stored before the object and its handle exist, so no set made through the handle can
        // miss the callback.
        h.hooks[event] = std::move (onSet);
        kernel::detail::gEventHooks.fetch_add (1, std::memory_order_release);
    }
    kernel::detail::registerObject (event, gEventTypePtr, 1,
                                    [] (void* b)
                                    {
                                        auto* e = static_cast<KEVENT*> (b);
                                        EventHooks& h = EventHooks::get();
                                        {
                                            std::lock_guard<std::mutex> lock (h.mutex);
                                            // The entry must go before the memory does, or a later
                                            // event at the same address would inherit the
                                            // callback. Events created without one did not raise
                                            // the count, so they must not lower it.
                                            if (h.hooks.erase (e))
                                                kernel::detail::gEventHooks.fetch_sub (1, std::memory_order_release);
                                        }
                                        delete e;
                                    });
    return kernel::detail::createHandle (event, false, process);
}

// Process 0 is refused, so system handles cannot be closed this way. The lock ends before ZwClose,
// which takes it again; if another thread closes the handle in between, ZwClose fails and the
// result is false.
bool kernel::sim::closeProcessHandle (uint32_t process, HANDLE handle)
{
    ObjectManager& m = ObjectManager::get();
    {
        std::lock_guard<std::mutex> lock (m.mutex);
        auto it = m.handles.find (reinterpret_cast<uintptr_t> (handle));
        if (it == m.handles.end() || it->second.owner != process || process == 0)
            return false;
    }
    return NT_SUCCESS (ZwClose (handle));
}

void kernel::sim::closeProcessHandles (uint32_t process)
{
    if (process == 0)
        return;
    // Collected first, because ZwClose erases from the table being walked and needs its lock.
    std::vector<uintptr_t> owned;
    {
        ObjectManager& m = ObjectManager::get();
        std::lock_guard<std::mutex> lock (m.mutex);
        for (auto& [h, r] : m.handles)
            if (r.owner == process)
                owned.push_back (h);
    }
    for (uintptr_t h : owned)
        ZwClose (reinterpret_cast<HANDLE> (h));
}

// The one initial reference belongs to the caller, who gives it up with ObfDereferenceObject.
void kernel::sim::registerKernelObject (void* body, POBJECT_TYPE type, void (*destroy) (void*))
{
    kernel::detail::registerObject (body, type, 1, destroy);
}

HANDLE kernel::sim::createProcessThreadToken (uint32_t process)
{
    // A client's thread as the kernel sees it: priorities a driver sets are recorded, not applied.
    auto* thread = new KTHREAD;
    thread->Header.Type = kTypeThread;
    // One reference, for the handle alone; PsCreateSystemThread needs two because a running thread
    // holds the other.
    kernel::detail::registerObject (thread, gThreadTypePtr, 1, destroyThread);
    return kernel::detail::createHandle (thread, false, process);
}
