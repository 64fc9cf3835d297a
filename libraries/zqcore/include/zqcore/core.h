// zqcore base layer: non-paged memory, guarded copies, memory blocks, byte searches, carry arithmetic,
// time from the performance counter, sleeping and the atomic operations.
#pragma once

#include "kernel/Wdm.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace Core
{

// Library result codes.
constexpr int32_t kOk = 0;
constexpr int32_t kErrWaitFailed = int32_t (0x80000000);
constexpr int32_t kErrArgument = int32_t (0x80000001);
constexpr int32_t kErrState = int32_t (0x80000003);
constexpr int32_t kErrTimeout = int32_t (0x8000000c);
constexpr int32_t kErrAlerted = int32_t (0x8000000f);
constexpr int32_t kErrUserApc = int32_t (0x80000010);

// Memory: everything of the library comes from the non-paged pool.
void* memAlloc (uint64_t size);
void memFree (void* p);
int32_t memCopy (void* dst, const void* src, uint64_t n);
int32_t memMove (void* dst, const void* src, uint64_t n);
int32_t memSet (void* dst, int value, uint64_t n);
int32_t memZero (void* dst, uint64_t n);
// 0 when equal, else the position (from 1) of the first differing byte.
uint64_t memCompare (const void* a, const void* b, uint64_t n);
const void* memFindByte (const void* p, int value, uint64_t n);
const void* memFind (const void* needle, uint64_t needleLen, const void* haystack, uint64_t haystackLen);
const void* memFindLast (const void* needle, uint64_t needleLen, const void* haystack, uint64_t haystackLen);
void swapBytes (void* a, void* b, uint64_t n);

// Tag for the driver's own allocations: new (Core::nonPaged) T(...) gives null when the pool is empty.
struct NonPagedT
{
};
constexpr NonPagedT nonPaged {};

// Carry arithmetic for multi-word numbers.
uint32_t addWithCarry32 (uint32_t carryIn, uint32_t a, uint32_t b, uint32_t* sum);
uint32_t addWithCarry64 (uint32_t carryIn, uint64_t a, uint64_t b, uint64_t* sum);
uint32_t subWithBorrow32 (uint32_t borrowIn, uint32_t a, uint32_t b, uint32_t* diff);
uint32_t subWithBorrow64 (uint32_t borrowIn, uint64_t a, uint64_t b, uint64_t* diff);

// A block of memory that owns its data exactly when it has a deleter.
class MemBlock
{
public:
    using Deleter = void (*) (void* data);

    MemBlock() = default;
    explicit MemBlock (uint64_t size);
    MemBlock (void* data, uint64_t size, Deleter deleter);
    MemBlock (const MemBlock& other); // refers to the same data without owning it
    MemBlock (MemBlock&& other) noexcept;
    ~MemBlock();
    MemBlock& operator= (const MemBlock& other);
    MemBlock& operator= (MemBlock&& other) noexcept;

    void reset();
    void* allocate (uint64_t size);
    void* assign (void* data, uint64_t size, Deleter deleter);

    void* data() const { return mData; }
    uint64_t size() const { return mSize; }
    Deleter deleter() const { return mDeleter; }

private:
    void* mData = nullptr;
    uint64_t mSize = 0;
    Deleter mDeleter = nullptr;
};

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

// Atomic operations; each is a full barrier.
int32_t atomicRead (volatile int32_t* p);
int32_t atomicSet (volatile int32_t* p, int32_t v);
bool atomicCompareAndSet (volatile int32_t* p, int32_t expected, int32_t v);
int32_t atomicInc (volatile int32_t* p);
int32_t atomicDec (volatile int32_t* p);
int64_t atomicAdd64 (volatile int64_t* p, int64_t v);
void* atomicExchangePointer (void* volatile* p, void* v);
int32_t atomicAnd32 (volatile int32_t* p, int32_t v);
int32_t atomicOr32 (volatile int32_t* p, int32_t v);
int32_t atomicXor32 (volatile int32_t* p, int32_t v);
int64_t atomicAnd64 (volatile int64_t* p, int64_t v);
int64_t atomicOr64 (volatile int64_t* p, int64_t v);
int64_t atomicXor64 (volatile int64_t* p, int64_t v);
bool atomicBitSet32 (volatile int32_t* p, uint32_t bit);
bool atomicBitClear32 (volatile int32_t* p, uint32_t bit);
bool atomicBitToggle32 (volatile int32_t* p, uint32_t bit);
bool atomicBitSet64 (volatile int64_t* p, uint32_t bit);
bool atomicBitClear64 (volatile int64_t* p, uint32_t bit);
bool atomicBitToggle64 (volatile int64_t* p, uint32_t bit);

// The library's assertion: prints and goes on.
#define ZQ_ASSERT(cond, file)                                                   \
    do                                                                          \
    {                                                                           \
        if (!(cond))                                                            \
            DbgPrint ("Assertion failed %s in %s %d\n", #cond, file, __LINE__); \
    } while (0)
