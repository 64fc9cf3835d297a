#include "zqcore/corebase.h"

#include <cstring>

namespace Core
{

int32_t memCopy (void* dst, const void* src, uint64_t n)
{
    if (!dst || !src || n == 0)
        return kErrArgument;
    std::memcpy (dst, src, n);
    return kOk;
}

int32_t memMove (void* dst, const void* src, uint64_t n)
{
    if (!dst || !src || n == 0)
        return kErrArgument;
    std::memmove (dst, src, n);
    return kOk;
}

int32_t memSet (void* dst, int value, uint64_t n)
{
    if (!dst || n == 0)
        return kErrArgument;
    std::memset (dst, value & 0xFF, n);
    return kOk;
}

int32_t memZero (void* dst, uint64_t n) { return memSet (dst, 0, n); }

uint64_t memCompare (const void* a, const void* b, uint64_t n)
{
    auto* x = static_cast<const uint8_t*> (a);
    auto* y = static_cast<const uint8_t*> (b);
    for (uint64_t i = 0; i < n; ++i)
        if (x[i] != y[i])
            return i + 1;
    return 0;
}

const void* memFindByte (const void* p, int value, uint64_t n)
{
    if (!p)
        return nullptr;
    auto* b = static_cast<const uint8_t*> (p);
    for (uint64_t i = 0; i < n; ++i)
        if (b[i] == uint8_t (value))
            return b + i;
    return nullptr;
}

const void* memFind (const void* needle, uint64_t n, const void* haystack, uint64_t m)
{
    if (!needle || n == 0 || !haystack || n > m)
        return nullptr;
    auto* first = static_cast<const uint8_t*> (needle);
    auto* pos = static_cast<const uint8_t*> (haystack);
    const uint8_t* last = pos + (m - n);
    while (pos <= last)
    {
        auto* c = static_cast<const uint8_t*> (memFindByte (pos, *first, uint64_t (last - pos) + 1));
        if (!c)
            return nullptr;
        if (memCompare (c, needle, n) == 0)
            return c;
        pos = c + 1;
    }
    return nullptr;
}

const void* memFindLast (const void* needle, uint64_t n, const void* haystack, uint64_t m)
{
    if (!needle || n == 0 || !haystack || n > m)
        return nullptr;
    auto* first = static_cast<const uint8_t*> (needle);
    auto* base = static_cast<const uint8_t*> (haystack);
    for (uint64_t start = m - n + 1; start-- > 0;)
    {
        if (base[start] == first[0] && memCompare (base + start, needle, n) == 0)
            return base + start;
    }
    return nullptr;
}

void swapBytes (void* a, void* b, uint64_t n)
{
    if (a == b)
        return;
    auto* x = static_cast<uint8_t*> (a);
    auto* y = static_cast<uint8_t*> (b);
    for (uint64_t i = 0; i < n; ++i)
    {
        uint8_t t = x[i];
        x[i] = y[i];
        y[i] = t;
    }
}

uint32_t addWithCarry32 (uint32_t carryIn, uint32_t a, uint32_t b, uint32_t* sum)
{
    uint32_t s = a + b + (carryIn & 1);
    *sum = s;
    return (s < a || (s == a && (carryIn & 1))) ? 1 : 0;
}

uint32_t addWithCarry64 (uint32_t carryIn, uint64_t a, uint64_t b, uint64_t* sum)
{
    uint64_t s = a + b + (carryIn & 1);
    *sum = s;
    return (s < a || (s == a && (carryIn & 1))) ? 1 : 0;
}

uint32_t subWithBorrow32 (uint32_t borrowIn, uint32_t a, uint32_t b, uint32_t* diff)
{
    *diff = a - b - (borrowIn & 1);
    return (a < b || (a == b && (borrowIn & 1))) ? 1 : 0;
}

uint32_t subWithBorrow64 (uint32_t borrowIn, uint64_t a, uint64_t b, uint64_t* diff)
{
    *diff = a - b - (borrowIn & 1);
    return (a < b || (a == b && (borrowIn & 1))) ? 1 : 0;
}

MemBlock::MemBlock (uint64_t size) { allocate (size); }

MemBlock::MemBlock (void* data, uint64_t size, Deleter deleter) { assign (data, size, deleter); }

MemBlock::MemBlock (const MemBlock& other) : mData (other.mData), mSize (other.mSize) {}

MemBlock::MemBlock (MemBlock&& other) noexcept : mData (other.mData), mSize (other.mSize), mDeleter (other.mDeleter)
{
    other.mDeleter = nullptr;
}

MemBlock::~MemBlock() { reset(); }

MemBlock& MemBlock::operator= (const MemBlock& other)
{
    if (this != &other)
    {
        reset();
        mData = other.mData;
        mSize = other.mSize;
    }
    return *this;
}

MemBlock& MemBlock::operator= (MemBlock&& other) noexcept
{
    if (this != &other)
    {
        reset();
        mData = other.mData;
        mSize = other.mSize;
        mDeleter = other.mDeleter;
        other.mDeleter = nullptr;
    }
    return *this;
}

void MemBlock::reset()
{
    if (mData && mDeleter)
        mDeleter (mData);
    mData = nullptr;
    mSize = 0;
    mDeleter = nullptr;
}

void* MemBlock::allocate (uint64_t size)
{
    reset();
    void* p = memAlloc (size);
    if (p)
    {
        mData = p;
        mSize = size;
        mDeleter = memFree;
    }
    return p;
}

void* MemBlock::assign (void* data, uint64_t size, Deleter deleter)
{
    reset();
    if (data)
    {
        mData = data;
        mSize = size;
        mDeleter = deleter;
    }
    return mData;
}

} // namespace Core

// A full barrier and a read: a locked read-modify-write would take the word's cache line away from
// every other processor on each poll of a state word.
int32_t atomicRead (volatile int32_t* p)
{
    __atomic_thread_fence (__ATOMIC_SEQ_CST);
    return __atomic_load_n (p, __ATOMIC_SEQ_CST);
}
int32_t atomicSet (volatile int32_t* p, int32_t v) { return __atomic_exchange_n (p, v, __ATOMIC_SEQ_CST); }
bool atomicCompareAndSet (volatile int32_t* p, int32_t expected, int32_t v)
{
    return __atomic_compare_exchange_n (p, &expected, v, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}
int32_t atomicInc (volatile int32_t* p) { return __atomic_add_fetch (p, 1, __ATOMIC_SEQ_CST); }
int32_t atomicDec (volatile int32_t* p) { return __atomic_sub_fetch (p, 1, __ATOMIC_SEQ_CST); }
int64_t atomicAdd64 (volatile int64_t* p, int64_t v) { return __atomic_add_fetch (p, v, __ATOMIC_SEQ_CST); }

void* atomicExchangePointer (void* volatile* p, void* v)
{
    void* old = __atomic_load_n (p, __ATOMIC_SEQ_CST);
    while (!__atomic_compare_exchange_n (p, &old, v, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
    }
    return old;
}

namespace
{
template <typename T, typename Op>
T casLoop (volatile T* p, Op op)
{
    T old = __atomic_load_n (p, __ATOMIC_SEQ_CST);
    while (!__atomic_compare_exchange_n (p, &old, op (old), false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
    }
    return old;
}
} // namespace

int32_t atomicAnd32 (volatile int32_t* p, int32_t v)
{
    return casLoop (p, [v] (int32_t o) { return o & v; });
}
int32_t atomicOr32 (volatile int32_t* p, int32_t v)
{
    return casLoop (p, [v] (int32_t o) { return o | v; });
}
int32_t atomicXor32 (volatile int32_t* p, int32_t v)
{
    return casLoop (p, [v] (int32_t o) { return o ^ v; });
}
int64_t atomicAnd64 (volatile int64_t* p, int64_t v)
{
    return casLoop (p, [v] (int64_t o) { return o & v; });
}
int64_t atomicOr64 (volatile int64_t* p, int64_t v)
{
    return casLoop (p, [v] (int64_t o) { return o | v; });
}
int64_t atomicXor64 (volatile int64_t* p, int64_t v)
{
    return casLoop (p, [v] (int64_t o) { return o ^ v; });
}

bool atomicBitSet32 (volatile int32_t* p, uint32_t bit)
{
    int32_t m = int32_t (1u << (bit & 31));
    return (atomicOr32 (p, m) & m) != 0;
}
bool atomicBitClear32 (volatile int32_t* p, uint32_t bit)
{
    int32_t m = int32_t (1u << (bit & 31));
    return (atomicAnd32 (p, ~m) & m) != 0;
}
bool atomicBitToggle32 (volatile int32_t* p, uint32_t bit)
{
    int32_t m = int32_t (1u << (bit & 31));
    return (atomicXor32 (p, m) & m) != 0;
}
bool atomicBitSet64 (volatile int64_t* p, uint32_t bit)
{
    int64_t m = int64_t (1ull << (bit & 63));
    return (atomicOr64 (p, m) & m) != 0;
}
bool atomicBitClear64 (volatile int64_t* p, uint32_t bit)
{
    int64_t m = int64_t (1ull << (bit & 63));
    return (atomicAnd64 (p, ~m) & m) != 0;
}
bool atomicBitToggle64 (volatile int64_t* p, uint32_t bit)
{
    int64_t m = int64_t (1ull << (bit & 63));
    return (atomicXor64 (p, m) & m) != 0;
}

int64_t atomicExchange64 (volatile int64_t* p, int64_t v) { return __atomic_exchange_n (p, v, __ATOMIC_SEQ_CST); }
