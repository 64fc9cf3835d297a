#include "zqcore/core.h"

#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

TEST (CoreMemory, GuardedOperationsRefuseNullAndZeroAndTouchNothing)
{
    char dst[4] = { 'x', 'x', 'x', 'x' };
    const char src[4] = { 'a', 'b', 'c', 'd' };
    EXPECT_EQ (Core::memCopy (dst, src, 0), Core::kErrArgument);
    EXPECT_EQ (Core::memCopy (nullptr, src, 4), Core::kErrArgument);
    EXPECT_EQ (Core::memCopy (dst, nullptr, 4), Core::kErrArgument);
    EXPECT_EQ (Core::memMove (dst, src, 0), Core::kErrArgument);
    EXPECT_EQ (Core::memSet (dst, 'z', 0), Core::kErrArgument);
    EXPECT_EQ (Core::memZero (nullptr, 4), Core::kErrArgument);
    EXPECT_EQ (std::memcmp (dst, "xxxx", 4), 0);

    EXPECT_EQ (Core::memSet (dst, 0x141, 4), Core::kOk); // low byte only
    EXPECT_EQ (std::memcmp (dst, "AAAA", 4), 0);
    char overlap[6] = { '1', '2', '3', '4', '5', '6' };
    EXPECT_EQ (Core::memMove (overlap + 1, overlap, 4), Core::kOk);
    EXPECT_EQ (std::memcmp (overlap, "112346", 6), 0);

    EXPECT_EQ (Core::memCompare ("abc", "abc", 3), 0u);
    EXPECT_EQ (Core::memCompare ("xbc", "abc", 3), 1u);
    EXPECT_EQ (Core::memCompare ("abX", "abc", 3), 3u);

    char a[3] = { 1, 2, 3 }, b[3] = { 7, 8, 9 };
    Core::swapBytes (a, b, 3);
    EXPECT_EQ (a[0], 7);
    EXPECT_EQ (b[2], 3);
}

TEST (CoreMemory, FindFirstAndLastOccurrence)
{
    const char hay[] = "abcabcab";
    const uint64_t m = 8;
    struct Case
    {
        const char* needle;
        uint64_t n;
        long first, last; // offsets, -1 for none
    } cases[] = {
        { "abc", 3, 0, 3 }, { "ab", 2, 0, 6 },   { "cab", 3, 2, 5 },      { "abcabcabc", 9, -1, -1 },
        { "b", 1, 1, 7 },   { "zz", 2, -1, -1 }, { "abcabcab", 8, 0, 0 }, { "x", 0, -1, -1 },
    };
    for (const Case& c : cases)
    {
        auto* f = static_cast<const char*> (Core::memFind (c.needle, c.n, hay, m));
        auto* l = static_cast<const char*> (Core::memFindLast (c.needle, c.n, hay, m));
        EXPECT_EQ (f ? f - hay : -1, c.first) << c.needle;
        EXPECT_EQ (l ? l - hay : -1, c.last) << c.needle;
    }
    EXPECT_EQ (Core::memFind (nullptr, 2, hay, m), nullptr);
    EXPECT_EQ (Core::memFindByte (hay, 'c' + 256, m), hay + 2);
}

TEST (CoreArithmetic, CarryAndBorrow)
{
    struct Case32
    {
        uint32_t in, a, b, result, flag;
        bool add;
    } cases[] = {
        { 1, 0xFFFFFFFF, 0, 0, 1, true },  { 0, 0xFFFFFFFF, 1, 0, 1, true }, { 0, 1, 2, 3, 0, true },           { 1, 5, 0, 6, 0, true },
        { 3, 5, 0, 6, 0, true },           { 1, 0, 0xFFFFFFFF, 0, 1, true }, { 1, 5, 5, 0xFFFFFFFF, 1, false }, { 0, 5, 5, 0, 0, false },
        { 0, 4, 5, 0xFFFFFFFF, 1, false }, { 1, 6, 5, 0, 0, false },
    };
    for (const Case32& c : cases)
    {
        uint32_t r = 0;
        uint32_t f = c.add ? Core::addWithCarry32 (c.in, c.a, c.b, &r) : Core::subWithBorrow32 (c.in, c.a, c.b, &r);
        EXPECT_EQ (r, c.result) << c.a << (c.add ? " + " : " - ") << c.b;
        EXPECT_EQ (f, c.flag) << c.a << (c.add ? " + " : " - ") << c.b;
    }
    uint64_t r64;
    EXPECT_EQ (Core::addWithCarry64 (1, ~0ULL, 0, &r64), 1u);
    EXPECT_EQ (r64, 0u);
    EXPECT_EQ (Core::subWithBorrow64 (1, 5, 5, &r64), 1u);
    EXPECT_EQ (r64, ~0ULL);
    // A 128-bit sum from two words each.
    uint64_t lo, hi;
    uint32_t carry = Core::addWithCarry64 (0, ~0ULL, 2, &lo);
    Core::addWithCarry64 (carry, 1, 1, &hi);
    EXPECT_EQ (lo, 1u);
    EXPECT_EQ (hi, 3u);
}

namespace
{
int gDeletes = 0;
void countingDeleter (void* p)
{
    ++gDeletes;
    Core::memFree (p);
}
} // namespace

TEST (CoreMemBlock, OnlyTheOwnerFreesTheData)
{
    gDeletes = 0;
    {
        Core::MemBlock owner (Core::memAlloc (8), 8, countingDeleter);
        Core::MemBlock view (owner);
        EXPECT_EQ (view.data(), owner.data());
        EXPECT_EQ (view.deleter(), nullptr);
        Core::MemBlock moved (std::move (owner));
        EXPECT_EQ (owner.deleter(), nullptr);
        EXPECT_EQ (moved.deleter(), countingDeleter);
        Core::MemBlock assigned;
        assigned = std::move (moved);
        Core::MemBlock& same = assigned; // through a reference, so that the compiler lets the self-move be
        assigned = std::move (same);     // a self-move keeps the data
        EXPECT_NE (assigned.data(), nullptr);
        EXPECT_EQ (gDeletes, 0);
    }
    EXPECT_EQ (gDeletes, 1);

    Core::MemBlock empty (nullptr, 99, countingDeleter);
    EXPECT_EQ (empty.size(), 0u);
    EXPECT_EQ (empty.deleter(), nullptr);
    {
        kernel::sim::ScopedPoolFailure fail (0, 1);
        Core::MemBlock failed (16);
        EXPECT_EQ (failed.data(), nullptr);
        EXPECT_EQ (failed.size(), 0u);
    }
    Core::MemBlock block;
    ASSERT_NE (block.allocate (32), nullptr);
    EXPECT_EQ (block.size(), 32u);
    block.reset();
    EXPECT_EQ (block.data(), nullptr);
}

TEST (CoreTime, NanoTimeFromTheInjectedCounter)
{
    kernel::sim::ManualClock clock (0, 10'000'000);
    kernel::sim::setClock (&clock);
    Core::setPerformanceFrequency (10'000'000);
    uint64_t previous = Core::nanoTime();
    for (int i = 0; i < 5; ++i)
    {
        clock.advance (int64_t (3600) * 10'000'000 / 2); // half an hour
        uint64_t now = Core::nanoTime();
        EXPECT_GT (now, previous);
        previous = now;
    }
    EXPECT_EQ (previous, 9'000'000'000'000ULL); // 2.5 hours

    // A counter whose product with 10^9 overflows 64 bits: 40 days at 3 GHz.
    kernel::sim::ManualClock fast (int64_t (40) * 86400 * 10'000'000, 3'000'000'000);
    kernel::sim::setClock (&fast);
    Core::setPerformanceFrequency (3'000'000'000);
    EXPECT_EQ (Core::nanoTime(), uint64_t (40) * 86400 * 1'000'000'000ULL);

    // A reported frequency of 0 counts as 10 MHz.
    kernel::sim::ManualClock zero (10'000'000, 10'000'000);
    kernel::sim::setClock (&zero);
    Core::setPerformanceFrequency (0);
    EXPECT_EQ (Core::performanceFrequency(), 10'000'000u);
    EXPECT_EQ (Core::nanoTime(), 1'000'000'000u);
    uint64_t last = Core::nanoTime();
    zero.advance (50);
    EXPECT_EQ (Core::elapsedNanos (last), 5000);
    EXPECT_EQ (Core::lapNanos (&last), 5000);
    EXPECT_EQ (last, 1'000'005'000u);
    kernel::sim::setClock (nullptr);
}

TEST (CoreTime, SleepWaitsRelativeUnitsAndRefusesDispatchLevel)
{
    kernel::sim::ManualClock clock (0);
    kernel::sim::setClock (&clock);
    EXPECT_EQ (threadSleep (5), STATUS_SUCCESS);
    EXPECT_EQ (clock.interruptTime(), 50'000);
    EXPECT_EQ (threadSleep (0), STATUS_SUCCESS);
    EXPECT_EQ (clock.interruptTime(), 50'001);
    {
        kernel::sim::ScopedIrql dpc (DISPATCH_LEVEL);
        EXPECT_EQ (threadSleep (1), STATUS_INVALID_LEVEL);
    }
    EXPECT_TRUE (kernel::sim::hasDebugLine ("threadSleep: KeDelayExecutionThread returned ntStatus:C0000148"));
    kernel::sim::clearBugChecks();
    kernel::sim::setClock (nullptr);
    Core::busyWaitMicros (2); // real clock: returns after a few microseconds
}

TEST (CoreAtomics, ResultsOfEachOperation)
{
    volatile int32_t w = 5;
    EXPECT_EQ (atomicRead (&w), 5);
    EXPECT_EQ (atomicSet (&w, 7), 5);
    EXPECT_FALSE (atomicCompareAndSet (&w, 5, 9));
    EXPECT_TRUE (atomicCompareAndSet (&w, 7, 9));
    EXPECT_EQ (atomicInc (&w), 10);
    EXPECT_EQ (atomicDec (&w), 9);
    EXPECT_EQ (atomicAnd32 (&w, 1), 9);
    EXPECT_EQ (atomicOr32 (&w, 6), 1);
    EXPECT_EQ (atomicXor32 (&w, 2), 7);
    EXPECT_EQ (w, 5);
    EXPECT_FALSE (atomicBitSet32 (&w, 33)); // bit 1
    EXPECT_EQ (w, 7);
    EXPECT_TRUE (atomicBitClear32 (&w, 0));
    EXPECT_TRUE (atomicBitToggle32 (&w, 2));
    EXPECT_EQ (w, 2);

    volatile int64_t q = 0;
    EXPECT_EQ (atomicAdd64 (&q, 1LL << 40), 1LL << 40);
    EXPECT_EQ (atomicAdd64 (&q, 0), 1LL << 40);
    EXPECT_FALSE (atomicBitSet64 (&q, 63 + 64));
    EXPECT_TRUE (atomicBitToggle64 (&q, 40));
    EXPECT_TRUE (atomicBitClear64 (&q, 63));
    EXPECT_EQ (q, 0);
    EXPECT_EQ (atomicOr64 (&q, 3), 0);
    EXPECT_EQ (atomicXor64 (&q, 1), 3);
    EXPECT_EQ (atomicAnd64 (&q, 0), 2);

    int x = 0, y = 0;
    void* volatile slot = &x;
    EXPECT_EQ (atomicExchangePointer (&slot, &y), &x);
    EXPECT_EQ (slot, &y);
    EXPECT_TRUE (Core::isCurrentKernelThread (Core::currentThread()));
}

TEST (CoreCodes, ValuesOfTheResultCodes)
{
    const std::pair<int32_t, uint32_t> rows[] = {
        { Core::kOk, 0u },
        { Core::kErrWaitFailed, 0x80000000u },
        { Core::kErrArgument, 0x80000001u },
        { Core::kErrState, 0x80000003u },
        { Core::kErrTimeout, 0x8000000cu },
        { Core::kErrAlerted, 0x8000000fu },
        { Core::kErrUserApc, 0x80000010u },
    };
    for (const auto& [code, value] : rows)
        EXPECT_EQ (static_cast<uint32_t> (code), value);
    uint8_t byte = 0;
    EXPECT_EQ (static_cast<uint32_t> (Core::memCopy (&byte, &byte, 0)), 0x80000001u);
}
