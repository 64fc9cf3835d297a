#include "zqcore/coreinit.h"

#include "zqcore/corearray.h"
#include "zqcore/coreformat.h"
#include "zqcore/zqobject.h"
#include "zqcore/zqthread.h"

namespace Core
{

namespace
{

struct TermCallback
{
    TermFunction callback;
    void* context;
    TermCallback* next;
};

void* poolAlloc (AllocHooks*, uint64_t size) { return memAlloc (size); }
void poolFree (AllocHooks*, void* p) { memFree (p); }

KMUTEX gGlobalMutex;
AllocHooks gPoolHooks { poolAlloc, poolFree };
AllocHooks* gHooks = nullptr;
uint64_t gInitMarker = 0;
TermCallback* volatile gTermList = nullptr;
InitEntry* gInitHead = nullptr;
InitEntry* gInitTail = nullptr;

void appendEntry (InitEntry* e)
{
    e->next = nullptr;
    if (gInitTail)
        gInitTail->next = e;
    else
        gInitHead = e;
    gInitTail = e;
}

} // namespace

uint64_t initMarker() { return gInitMarker; }

bool addTermCallback (TermFunction callback, void* context)
{
    if (!callback)
        return false;
    auto* record = static_cast<TermCallback*> (memAlloc (sizeof (TermCallback)));
    if (!record)
        return false;
    record->callback = callback;
    record->context = context;
    auto* head = reinterpret_cast<void* volatile*> (&gTermList);
    for (;;)
    {
        void* expected = __atomic_load_n (head, __ATOMIC_SEQ_CST);
        record->next = static_cast<TermCallback*> (expected);
        if (__atomic_compare_exchange_n (head, &expected, static_cast<void*> (record), false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            return true;
    }
}

InitEntry::InitEntry (InitFunction cb, void* d, uint32_t l) : callback (cb), data (d), next (nullptr), level (l) { addInitEntry (this); }

void addInitEntry (InitEntry* entry)
{
    if (!entry || !entry->callback)
        return;
    if (gInitMarker == kInitMarkerInitialised)
        entry->callback (entry);
    else
        appendEntry (entry);
}

void runInitEntries (uint32_t level)
{
    InitEntry* e = gInitHead;
    gInitHead = gInitTail = nullptr;
    while (e)
    {
        InitEntry* next = e->next;
        e->next = nullptr;
        if (e->level == level)
            e->callback (e);
        else
            appendEntry (e);
        e = next;
    }
}

uint64_t pendingInitEntries()
{
    uint64_t n = 0;
    for (InitEntry* e = gInitHead; e; e = e->next)
        ++n;
    return n;
}

void lock() { mutexAcquire (&gGlobalMutex); }
void unlock() { mutexRelease (&gGlobalMutex); }

AllocHooks* allocHooks() { return gHooks; }

void* hookAlloc (AllocHooks* hooks, uint64_t size)
{
    if (!hooks || !hooks->alloc)
        return nullptr;
    return hooks->alloc (hooks, size);
}

void* hookAllocZeroed (AllocHooks* hooks, uint64_t size)
{
    void* p = hookAlloc (hooks, size);
    if (p)
        memZero (p, size);
    return p;
}

void term()
{
    DbgPrint ("%s\n", "Core::term();\n");
    if (gInitMarker != kInitMarkerInitialised)
    {
        DbgPrint ("%s - init not called or term already called\n", "Core::term");
        return;
    }
    DbgPrint ("%s\n", "Core::term");
    for (;;)
    {
        TermCallback* record = gTermList;
        if (!record)
            break;
        gTermList = record->next;
        if (record->callback)
            record->callback (record->context);
        memFree (record);
    }
    mutexTerm (&gGlobalMutex);
    ExSetTimerResolution (0, FALSE);
    gInitMarker = kInitMarkerTerminated;
}

} // namespace Core

namespace ZqCore
{

void init (const char* name)
{
    if (Core::gInitMarker == Core::kInitMarkerInitialised)
    {
        DbgPrint ("ZqCore::init already initialised\n");
        return;
    }
    Core::gInitMarker = Core::kInitMarkerInitialised;
    Core::gHooks = &Core::gPoolHooks;
    Core::debugInit (name);
    LARGE_INTEGER frequency;
    KeQueryPerformanceCounter (&frequency);
    Core::setPerformanceFrequency (uint64_t (frequency.QuadPart));
    ExSetTimerResolution (10'000, TRUE);
    Core::randomSeed (uint32_t (Core::nanoTime()));
    Core::threadsInit();
    Core::mutexInit (&Core::gGlobalMutex);
    Core::runInitEntries (0);
}

} // namespace ZqCore
