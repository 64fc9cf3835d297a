// zqcore, both flavours: result codes, memory helpers and blocks, carry arithmetic and the atomic
// operations. Each flavour supplies memAlloc/memFree (and the clocks) from its own primitives.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Core
{

// Library result codes.
constexpr int32_t kOk = 0;
constexpr int32_t kErrWaitFailed = int32_t (0x80000000);
constexpr int32_t kErrArgument = int32_t (0x80000001);
constexpr int32_t kErrState = int32_t (0x80000003);
constexpr int32_t kErrNoHandle = int32_t (0x8000000b);
constexpr int32_t kErrTimeout = int32_t (0x8000000c);
constexpr int32_t kErrAbandoned = int32_t (0x8000000d);
constexpr int32_t kErrAlerted = int32_t (0x8000000f);
constexpr int32_t kErrUserApc = int32_t (0x80000010);

// Memory: the kernel flavour takes it from the non-paged pool, the user flavour from the heap.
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
    // The user-mode names: reallocate and release give up the old data first; move takes the other's
    // data and ownership; borrow refers to the other's data without owning it.
    void* reallocate (uint64_t size) { return allocate (size); }
    void release() { reset(); }
    void reset (void* data, uint64_t size, Deleter deleter) { assign (data, size, deleter); }
    void move (MemBlock& other) { *this = static_cast<MemBlock&&> (other); }
    void borrow (const MemBlock& other) { *this = other; }

    void* data() const { return mData; }
    uint64_t size() const { return mSize; }
    Deleter deleter() const { return mDeleter; }

private:
    void* mData = nullptr;
    uint64_t mSize = 0;
    Deleter mDeleter = nullptr;
};

// The same helpers under the names the user-mode callers use.
inline int32_t memFill (void* dst, int value, uint64_t n) { return memSet (dst, value, n); }
inline const void* memFind (const void* p, int value, uint64_t n) { return memFindByte (p, value, n); }
inline const void* memSearch (const void* needle, uint64_t needleLen, const void* range, uint64_t rangeLen)
{
    return memFind (needle, needleLen, range, rangeLen);
}
inline const void* memSearchBack (const void* needle, uint64_t needleLen, const void* range, uint64_t rangeLen)
{
    return memFindLast (needle, needleLen, range, rangeLen);
}
inline uint64_t memDiffIndex (const void* a, const void* b, uint64_t n) { return memCompare (a, b, n); }

// Prints an assertion line through the flavour's debug output and goes on.
void reportAssertion (const char* expression, const char* file, int line);

} // namespace Core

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

int64_t atomicExchange64 (volatile int64_t* p, int64_t v);
inline int32_t atomicAnd (volatile int32_t* p, int32_t v) { return atomicAnd32 (p, v); }
inline int32_t atomicOr (volatile int32_t* p, int32_t v) { return atomicOr32 (p, v); }
inline int32_t atomicXor (volatile int32_t* p, int32_t v) { return atomicXor32 (p, v); }
inline bool atomicBitSet (volatile int32_t* p, uint32_t bit) { return atomicBitSet32 (p, bit); }
inline bool atomicBitClear (volatile int32_t* p, uint32_t bit) { return atomicBitClear32 (p, bit); }
inline bool atomicBitToggle (volatile int32_t* p, uint32_t bit) { return atomicBitToggle32 (p, bit); }

// The library's assertion: prints and goes on.
#define ZQ_ASSERT(cond, file)                              \
    do                                                     \
    {                                                      \
        if (!(cond))                                       \
            Core::reportAssertion (#cond, file, __LINE__); \
    } while (0)
