/*
 * Counts the heap allocations of threads that have switched counting on, by replacing the global
 * allocation functions of the program. The switch belongs to each thread, while the total is one
 * atomic shared by all, so a reset clears what other threads added too. In a plain build the
 * malloc family counts and operator new reaches it through malloc; under a sanitizer operator new
 * counts by itself. countInNew picks one of the two, so a single new never counts twice.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };
} // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TL_SANITIZER_OWNS_MALLOC 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(TL_SANITIZER_OWNS_MALLOC)
// The sanitizer owns malloc: only operator new is counted.
constexpr bool countInNew = true;
#else
// Every heap allocation of the C library's allocator is counted (the framework's heap blocks use
// malloc directly); operator new goes through it.
constexpr bool countInNew = false;
extern "C"
{
    // The C library's own entry points; calling malloc from its replacement would recurse without
    // end.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);

    void* malloc (std::size_t size)
    {
        if (counting)
            ++allocations;
        return __libc_malloc (size);
    }
    void* calloc (std::size_t count, std::size_t size)
    {
        if (counting)
            ++allocations;
        return __libc_calloc (count, size);
    }
    void* realloc (void* p, std::size_t size)
    {
        // Counts the call itself, even when the block shrinks or stays in place.
        if (counting)
            ++allocations;
        return __libc_realloc (p, size);
    }
}
#endif

void AllocationCounter::setCounting (bool on) noexcept { counting = on; }
void AllocationCounter::reset() noexcept { allocations = 0; }
int AllocationCounter::count() noexcept { return allocations.load(); }

__attribute__ ((noinline)) void* operator new (std::size_t size)
{
    if (countInNew && counting)
        ++allocations;
    // malloc (0) may return null, which would look like exhausted memory and throw, so at least
    // one byte is requested.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
__attribute__ ((noinline)) void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (countInNew && counting)
        ++allocations;
    return std::malloc (size == 0 ? 1 : size);
}
// Memory from both operator new forms comes from malloc, so free is its match.
__attribute__ ((noinline)) void operator delete (void* p) noexcept { std::free (p); }
__attribute__ ((noinline)) void operator delete (void* p, std::size_t) noexcept { std::free (p); }
