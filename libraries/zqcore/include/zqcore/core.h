// zqcore base layer: non-paged memory, guarded copies, memory blocks, byte searches, carry arithmetic,
// time from the performance counter, sleeping and the atomic operations.
#pragma once

#include "kernel/Wdm.h"
#include "zqcore/corebase.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace Core
{

// Tag for the driver's own allocations: new (Core::nonPaged) T(...) gives null when the pool is empty.
struct NonPagedT
{
};
constexpr NonPagedT nonPaged {};

// Time. The performance-counter frequency is read once at library initialisation.
void setPerformanceFrequency (uint64_t frequency);
uint64_t performanceFrequency();
uint64_t nanoTime();
int64_t elapsedNanos (uint64_t since);
int64_t lapNanos (uint64_t* last);
void busyWaitMicros (uint64_t us);
void threadYield();

PKTHREAD currentThread();
bool isCurrentKernelThread (const void* p);

} // namespace Core

void* operator new (size_t size, const Core::NonPagedT&) noexcept;
void* operator new[] (size_t size, const Core::NonPagedT&) noexcept;
void operator delete (void* p, const Core::NonPagedT&) noexcept;
void operator delete[] (void* p, const Core::NonPagedT&) noexcept;

namespace Core
{
// Destroys an object made with new (Core::nonPaged) and gives its memory back.
template <typename T>
void deleteNonPaged (T* p)
{
    if (p)
    {
        p->~T();
        memFree (const_cast<void*> (static_cast<const volatile void*> (p)));
    }
}
} // namespace Core

// Sleeps below DISPATCH_LEVEL: a relative kernel-mode wait, not alertable; 0 waits one 100 ns unit.
NTSTATUS threadSleep (uint32_t milliseconds);
