// One-time initialisation and termination of the library, termination callbacks, level-ordered
// start-up entries, allocation hooks and the library's global lock.
#pragma once

#include "zqcore/core.h"

namespace ZqCore
{
void init (const char* name);
}

namespace Core
{

constexpr uint64_t kInitMarkerInitialised = 0xdeadbeefbaadf00dULL;
constexpr uint64_t kInitMarkerTerminated = 0x2152411045520ff2ULL;

void term();
uint64_t initMarker();

using TermFunction = void (*) (void* context);
bool addTermCallback (TermFunction callback, void* context);

struct InitEntry;
using InitFunction = void (*) (InitEntry* entry);

struct InitEntry
{
    InitEntry (InitFunction callback, void* data, uint32_t level);
    InitFunction callback;
    void* data;
    InitEntry* next;
    uint32_t level;
};
void addInitEntry (InitEntry* entry);
void runInitEntries (uint32_t level);
// Entries still waiting in the start-up list, in order.
uint64_t pendingInitEntries();

void lock();
void unlock();

struct AllocHooks
{
    void* (*alloc) (AllocHooks* hooks, uint64_t size);
    void (*free) (AllocHooks* hooks, void* p);
};
AllocHooks* allocHooks();
void* hookAlloc (AllocHooks* hooks, uint64_t size);
void* hookAllocZeroed (AllocHooks* hooks, uint64_t size);

} // namespace Core
