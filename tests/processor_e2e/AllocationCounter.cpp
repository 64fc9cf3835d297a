#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };
} // namespace

void AllocationCounter::setCounting (bool on) noexcept { counting = on; }
void AllocationCounter::reset() noexcept { allocations = 0; }
int AllocationCounter::count() noexcept { return allocations.load(); }

__attribute__ ((noinline)) void* operator new (std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
__attribute__ ((noinline)) void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (counting)
        ++allocations;
    return std::malloc (size == 0 ? 1 : size);
}
__attribute__ ((noinline)) void operator delete (void* p) noexcept { std::free (p); }
__attribute__ ((noinline)) void operator delete (void* p, std::size_t) noexcept { std::free (p); }
