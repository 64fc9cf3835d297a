// The kernel flavour's memory, clocks, sleeping and assertion output.
#include "zqcore/core.h"

namespace Core
{

namespace
{
uint64_t gFrequency = 0;
}

void* memAlloc (uint64_t size) { return ExAllocatePool (NonPagedPool, size); }

void memFree (void* p)
{
    if (p)
        ExFreePoolWithTag (p, 0);
}

void setPerformanceFrequency (uint64_t frequency) { gFrequency = frequency ? frequency : 10'000'000; }

uint64_t performanceFrequency() { return gFrequency ? gFrequency : 10'000'000; }

uint64_t nanoTime()
{
    uint64_t f = performanceFrequency();
    auto c = uint64_t (KeQueryPerformanceCounter (nullptr).QuadPart);
    // Whole seconds and the remainder apart, so that no 64-bit intermediate overflows.
    return (c / f) * 1'000'000'000ULL + (c % f) * 1'000'000'000ULL / f;
}

int64_t elapsedNanos (uint64_t since) { return int64_t (nanoTime() - since); }

int64_t lapNanos (uint64_t* last)
{
    uint64_t now = nanoTime();
    int64_t d = int64_t (now - *last);
    *last = now;
    return d;
}

void busyWaitMicros (uint64_t us)
{
    uint64_t end = nanoTime() + us * 1000;
    while (nanoTime() < end)
    {
    }
}

void threadYield() { threadSleep (0); }

PKTHREAD currentThread() { return KeGetCurrentThread(); }

bool isCurrentKernelThread (const void* p) { return p == KeGetCurrentThread(); }

void reportAssertion (const char* expression, const char* file, int line)
{
    DbgPrint ("Assertion failed %s in %s %d\n", expression, file, line);
}

} // namespace Core

void* operator new (size_t size, const Core::NonPagedT&) noexcept { return Core::memAlloc (size); }
void* operator new[] (size_t size, const Core::NonPagedT&) noexcept { return Core::memAlloc (size); }
void operator delete (void* p, const Core::NonPagedT&) noexcept { Core::memFree (p); }
void operator delete[] (void* p, const Core::NonPagedT&) noexcept { Core::memFree (p); }

NTSTATUS threadSleep (uint32_t milliseconds)
{
    LARGE_INTEGER interval;
    interval.QuadPart = milliseconds ? -int64_t (milliseconds) * 10'000 : -1;
    NTSTATUS s = KeDelayExecutionThread (KernelMode, FALSE, &interval);
    if (s != STATUS_SUCCESS)
        DbgPrint ("threadSleep: KeDelayExecutionThread returned ntStatus:%08X\n", s);
    return s;
}
