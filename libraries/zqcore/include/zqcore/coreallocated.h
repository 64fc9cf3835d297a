// Class-scope allocation from the non-paged pool. The driver shares its process with other code, so
// it cannot replace the global operator new; every driver object that would be made with `new`
// derives from Core::Allocated instead. `new` then answers null when the pool is exhausted (never
// throws), and the caller tests the result.
#pragma once

#include "zqcore/core.h"

#include <cstddef>
#include <new>

namespace Core
{

struct Allocated
{
    static void* operator new (std::size_t size) noexcept { return memAlloc (size); }
    static void* operator new[] (std::size_t size) noexcept { return memAlloc (size); }
    static void* operator new (std::size_t, void* place) noexcept { return place; }
    static void operator delete (void* p) noexcept { memFree (p); }
    static void operator delete[] (void* p) noexcept { memFree (p); }
    static void operator delete (void* p, std::size_t) noexcept { memFree (p); }
    static void operator delete[] (void* p, std::size_t) noexcept { memFree (p); }
    static void operator delete (void*, void*) noexcept {}
};

} // namespace Core
