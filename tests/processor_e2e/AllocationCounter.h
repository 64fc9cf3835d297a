#pragma once
// Counts the heap allocations a thread makes while it has counting switched on (the whole test
// program's operator new, and without a sanitizer its malloc, calloc and realloc, are replaced).

namespace AllocationCounter
{
void setCounting (bool on) noexcept;
void reset() noexcept;
int count() noexcept;
} // namespace AllocationCounter
