// The pool's guarantees, whichever path a block takes: small blocks from the lookaside lists, large
// blocks from the C allocator, shareable blocks backed by memory files.
#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace kernel;

namespace
{

struct PoolCase
{
    const char* name;
    size_t size;
};

// One row per path: the smallest class, a middle class, the largest small block, a large block and
// a shareable one.
const PoolCase kCases[] = {
    { "tiny", 1 }, { "small", 100 }, { "largestSmall", 4096 }, { "large", 4097 }, { "shareable", 64 * 1024 },
};

struct KernelPoolPaths : ::testing::TestWithParam<PoolCase>
{
    void SetUp() override
    {
        sim::clearBugChecks();
        sim::clearDebugLines();
    }
    void TearDown() override { sim::clearBugChecks(); }
};

TEST_P (KernelPoolPaths, LeakReportNamesTagAndSize)
{
    const size_t size = GetParam().size;
    uint64_t mark = sim::poolMark();
    auto* p = static_cast<unsigned char*> (ExAllocatePoolWithTag (NonPagedPool, size, poolTag ("Lkpt")));
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (reinterpret_cast<uintptr_t> (p) % 16, 0u);
    EXPECT_EQ (p[0], 0xA5); // fresh pool is filled, not zeroed
    EXPECT_EQ (p[size - 1], 0xA5);

    auto leaks = sim::reportPoolLeaks (mark);
    ASSERT_EQ (leaks.size(), 1u);
    EXPECT_EQ (leaks[0].address, p);
    EXPECT_EQ (leaks[0].size, size);
    EXPECT_EQ (sim::tagText (leaks[0].tag), "Lkpt");
    EXPECT_EQ (leaks[0].type, NonPagedPool);
    EXPECT_TRUE (sim::hasDebugLine ("POOL LEAK tag 'Lkpt' size " + std::to_string (size)));
    EXPECT_GE (sim::poolLiveBytes(), size);

    ExFreePoolWithTag (p, poolTag ("Lkpt"));
    EXPECT_TRUE (sim::poolLiveBlocks (mark).empty());
    EXPECT_TRUE (sim::bugChecks().empty());
}

TEST_P (KernelPoolPaths, WrongTagKeepsTheBlockAndDoubleFreeBugChecks)
{
    uint64_t mark = sim::poolMark();
    void* p = ExAllocatePoolWithTag (PagedPool, GetParam().size, poolTag ("Mine"));
    ASSERT_NE (p, nullptr);

    ExFreePoolWithTag (p, poolTag ("Othr"));
    ASSERT_EQ (sim::bugChecks().size(), 1u);
    EXPECT_NE (sim::bugChecks()[0].find ("with tag 'Othr', allocated with 'Mine'"), std::string::npos);
    EXPECT_EQ (sim::poolLiveBlocks (mark).size(), 1u);

    ExFreePoolWithTag (p, poolTag ("Mine"));
    ExFreePool (p); // double free: recorded, nothing freed twice
    ASSERT_EQ (sim::bugChecks().size(), 2u);
    EXPECT_NE (sim::bugChecks()[1].find ("which is not a live pool block"), std::string::npos);
    EXPECT_TRUE (sim::poolLiveBlocks (mark).empty());
}

TEST_P (KernelPoolPaths, PointerInsideABlockIsForeign)
{
    auto* p = static_cast<char*> (ExAllocatePoolWithTag (NonPagedPool, GetParam().size + 32, poolTag ("Insd")));
    ASSERT_NE (p, nullptr);
    ExFreePool (p + 16);
    ASSERT_EQ (sim::bugChecks().size(), 1u);
    EXPECT_NE (sim::bugChecks()[0].find ("which is not a live pool block"), std::string::npos);
    ExFreePool (p);
    EXPECT_EQ (sim::bugChecks().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P (Paths, KernelPoolPaths, ::testing::ValuesIn (kCases), [] (const auto& info) { return info.param.name; });

TEST (KernelPool, ForeignPointersBugCheckWithoutTouchingMemory)
{
    sim::clearBugChecks();
    int onStack = 0;
    void* fromMalloc = std::malloc (64);
    ExFreePool (&onStack);
    ExFreePool (fromMalloc);
    ExFreePool (nullptr);
    ASSERT_EQ (sim::bugChecks().size(), 3u);
    EXPECT_NE (sim::bugChecks()[0].find ("which is not a live pool block"), std::string::npos);
    EXPECT_NE (sim::bugChecks()[1].find ("which is not a live pool block"), std::string::npos);
    EXPECT_NE (sim::bugChecks()[2].find ("null pointer"), std::string::npos);
    std::free (fromMalloc);
    sim::clearBugChecks();
}

TEST (KernelPool, ShareableBlocksCanBeMappedByAClient)
{
    void* p = ExAllocatePoolWithTag (NonPagedPool, 64 * 1024, poolTag ("Shar"));
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (reinterpret_cast<uintptr_t> (p) % 4096, 0u);
    ExFreePoolWithTag (p, poolTag ("Shar"));
}

TEST (KernelPool, BlocksFreedOnOtherThreadsAreAccountedAndReused)
{
    uint64_t mark = sim::poolMark();
    constexpr int kBlocks = 5000;
    std::vector<void*> blocks (kBlocks);
    for (int i = 0; i < kBlocks; ++i)
        blocks[size_t (i)] = ExAllocatePoolWithTag (NonPagedPool, size_t (16 + i % 200), poolTag ("Xthr"));
    EXPECT_EQ (sim::poolLiveBlocks (mark).size(), size_t (kBlocks));

    // Freed on two other threads, which end (their caches go back to the shared lists).
    std::thread a (
        [&]
        {
            for (int i = 0; i < kBlocks; i += 2)
                ExFreePoolWithTag (blocks[size_t (i)], poolTag ("Xthr"));
        });
    std::thread b (
        [&]
        {
            for (int i = 1; i < kBlocks; i += 2)
                ExFreePoolWithTag (blocks[size_t (i)], poolTag ("Xthr"));
        });
    a.join();
    b.join();
    EXPECT_TRUE (sim::poolLiveBlocks (mark).empty());
    EXPECT_TRUE (sim::bugChecks().empty());

    for (int i = 0; i < kBlocks; ++i)
        blocks[size_t (i)] = ExAllocatePoolWithTag (NonPagedPool, 64, poolTag ("Agan"));
    EXPECT_EQ (sim::poolLiveBlocks (mark).size(), size_t (kBlocks));
    for (void* p : blocks)
        ExFreePoolWithTag (p, poolTag ("Agan"));
    EXPECT_TRUE (sim::poolLiveBlocks (mark).empty());
}

// A leak walk beside a thread that keeps freeing and reusing a small block: every block the walk
// lists is one the thread made, with a tag and the size it was made with.
TEST (KernelPool, LiveBlocksCanBeListedWhileBlocksAreReused)
{
    uint64_t mark = sim::poolMark();
    const ULONG tags[2] = { poolTag ("Ruse"), poolTag ("Rusf") };
    constexpr size_t kSize = 40;
    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };
    std::thread reuser (
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
            {
                void* p = ExAllocatePoolWithTag (NonPagedPool, kSize, tags[i & 1]);
                ExFreePoolWithTag (p, tags[i & 1]);
                rounds.fetch_add (1);
            }
        });
    int seen = 0;
    for (int walk = 0; walk < 2000 && (seen < 50 || rounds.load() < 10000); ++walk)
        for (const sim::PoolBlock& b : sim::poolLiveBlocks (mark))
        {
            ASSERT_TRUE (b.tag == tags[0] || b.tag == tags[1]) << sim::tagText (b.tag);
            EXPECT_EQ (b.size, kSize);
            ++seen;
        }
    stop = true;
    reuser.join();
    EXPECT_TRUE (sim::poolLiveBlocks (mark).empty());
    EXPECT_TRUE (sim::bugChecks().empty());
}

TEST (KernelPool, MarkSeparatesEarlierBlocks)
{
    void* before = ExAllocatePoolWithTag (NonPagedPool, 32, poolTag ("Befr"));
    uint64_t mark = sim::poolMark();
    void* after = ExAllocatePoolWithTag (NonPagedPool, 32, poolTag ("Aftr"));
    auto live = sim::poolLiveBlocks (mark);
    ASSERT_EQ (live.size(), 1u);
    EXPECT_EQ (live[0].address, after);
    ExFreePool (before);
    ExFreePool (after);
}

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers every block comes from the C allocator, so a use after free is reported. The
// dying child reports on its standard error, which the death test reads, not into the test world's
// report folder, where the report would fail the program.
TEST (KernelPoolDeathTest, UseAfterFreeIsSeenByTheSanitizer)
{
    EXPECT_DEATH (
        {
            __sanitizer_set_report_path ("stderr");
            auto* p = static_cast<volatile char*> (ExAllocatePoolWithTag (NonPagedPool, 64, poolTag ("Uaf ")));
            ExFreePool (const_cast<char*> (p));
            p[3] = 1;
        },
        "heap-use-after-free");
}
#endif

} // namespace
