// Pool memory with tags, leak accounting and failure injection.
//
// Small blocks (up to 4 KiB) come from per-size lookaside lists without a process-wide lock: each
// thread keeps a short cache per size class, refilled from and flushed to the class's shared list in
// batches. The blocks are carved from slabs of one reserved address range, so a free can tell a pool
// block from a foreign pointer with a range check. Every block carries a header (canary, tag, pool
// type, size, serial); live blocks are found by walking the slabs, only when asked (leak reports,
// statistics). Larger blocks are kept in a locked table; blocks of at least kShareableBlockSize are
// memory files that a client process can map.
//
// Under the address sanitizer every block goes through the locked table and the C allocator, so a use
// after free is still reported.
#include "Internal.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TL_POOL_LOOKASIDE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TL_POOL_LOOKASIDE 0
#endif
#endif
#ifndef TL_POOL_LOOKASIDE
#define TL_POOL_LOOKASIDE 1
#endif

namespace
{

constexpr ULONG kUntagged = 0x656E6F4E; // "None"
constexpr uint64_t kLiveCanary = 0x4C6976654B506F6Full;
constexpr uint64_t kFreedCanary = 0x467265654B506F6Full;

// Serials: the mark epoch in the top 24 bits, a per-thread sequence below. A mark advances the epoch,
// so every block allocated after it has a larger serial than the mark.
constexpr int kEpochShift = 40;
constexpr uint64_t kSequenceMask = (uint64_t (1) << kEpochShift) - 1;
std::atomic<uint64_t> gEpoch { 1 };

uint64_t nextSerial()
{
    thread_local uint64_t sequence = 0;
    return (gEpoch.load (std::memory_order_relaxed) << kEpochShift) | (++sequence & kSequenceMask);
}

// In front of every block; the block itself follows at a 16-byte boundary. A leak walk reads the
// fields of small blocks while other threads free and reuse them, so those are atomic (relaxed: the
// canary's release store publishes them).
struct alignas (16) BlockHeader
{
    std::atomic<uint64_t> canary;
    std::atomic<uint64_t> serial;
    std::atomic<uint64_t> size;
    std::atomic<ULONG> tag;
    std::atomic<uint16_t> type;
    uint16_t sizeClass; // kLargeClass for blocks outside the slabs
};
static_assert (sizeof (BlockHeader) == 32);
constexpr uint16_t kLargeClass = 0xFFFF;

BlockHeader* headerOf (void* p) { return reinterpret_cast<BlockHeader*> (static_cast<char*> (p) - sizeof (BlockHeader)); }
void* bodyOf (BlockHeader* h) { return reinterpret_cast<char*> (h) + sizeof (BlockHeader); }

std::atomic<bool> gHasFailure { false };
std::mutex gFailureMutex;
kernel::sim::PoolFailurePredicate gFailure;

bool injectedFailure (POOL_TYPE type, size_t size, ULONG tag)
{
    if (!gHasFailure.load (std::memory_order_acquire))
        return false;
    kernel::sim::PoolFailurePredicate failure;
    {
        std::lock_guard<std::mutex> lock (gFailureMutex);
        failure = gFailure;
    }
    return failure && failure (type, size, tag);
}

// Blocks that are not in the slabs: large ones (with a header, from the C allocator), shareable ones
// (memory files, no header so that they start on a page) and, under the sanitizers, every block.
struct LargeBlocks
{
    std::mutex mutex;
    std::map<const void*, kernel::sim::PoolBlock> live;

    static LargeBlocks& get()
    {
        static auto* blocks = new LargeBlocks; // outlives every thread's cache and static destructor
        return *blocks;
    }
};

void* allocateLarge (POOL_TYPE type, size_t size, ULONG tag)
{
    const bool shareable = size >= kernel::detail::kShareableBlockSize;
    void* p = nullptr;
    if (shareable)
        p = kernel::detail::allocateShareable (size);
    else if (auto* h = static_cast<BlockHeader*> (std::malloc (sizeof (BlockHeader) + (size ? size : 1))))
    {
        h->canary.store (kLiveCanary, std::memory_order_relaxed);
        h->sizeClass = kLargeClass;
        p = bodyOf (h);
    }
    if (!p)
        return nullptr;
    LargeBlocks& large = LargeBlocks::get();
    std::lock_guard<std::mutex> lock (large.mutex);
    large.live[p] = kernel::sim::PoolBlock { nextSerial(), tag, type, size, p };
    return p;
}

// Answers false when p is not a large block; frees it (or reports a wrong tag) otherwise.
bool freeLarge (void* p, ULONG tag)
{
    LargeBlocks& large = LargeBlocks::get();
    ULONG allocatedTag = 0;
    {
        std::lock_guard<std::mutex> lock (large.mutex);
        auto it = large.live.find (p);
        if (it == large.live.end())
            return false;
        allocatedTag = it->second.tag;
        if (tag == 0 || tag == allocatedTag)
        {
            const bool shareable = it->second.size >= kernel::detail::kShareableBlockSize;
            large.live.erase (it);
            if (shareable)
                kernel::detail::freeShareable (p);
            else
            {
                headerOf (p)->canary.store (kFreedCanary, std::memory_order_relaxed);
                std::free (headerOf (p));
            }
            return true;
        }
    }
    kernel::detail::bugCheck ("BAD_POOL_CALLER free of %p with tag '%s', allocated with '%s'", p, kernel::sim::tagText (tag).c_str(),
                              kernel::sim::tagText (allocatedTag).c_str());
    return true;
}

#if TL_POOL_LOOKASIDE

// Size classes of the block (without its header).
constexpr size_t kClassSizes[] = { 16, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048, 3072, 4096 };
constexpr int kClassCount = int (std::size (kClassSizes));
constexpr size_t kLargestSmall = kClassSizes[kClassCount - 1];

// The class of every size up to kLargestSmall by its 16-byte steps (every class size is a multiple of
// 16): one load in place of a search on each allocation.
struct ClassTable
{
    uint8_t byStep[kLargestSmall / 16 + 1] {};
    constexpr ClassTable()
    {
        int c = 0;
        for (size_t step = 0; step <= kLargestSmall / 16; ++step)
        {
            while (kClassSizes[c] < step * 16)
                ++c;
            byStep[step] = uint8_t (c);
        }
    }
};
constexpr ClassTable kClassTable;

int classFor (size_t size) { return size <= kLargestSmall ? kClassTable.byStep[(size + 15) / 16] : -1; }

constexpr size_t kSlabSize = 64 * 1024;
static_assert (kSlabSize * (sizeof (BlockHeader) + kLargestSmall) < (uint64_t (1) << 32), "slot arithmetic of blockAt");
constexpr size_t kRegionSize = size_t (2) << 30; // address space only; pages are touched as slabs are carved

// A slab holds blocks of one class; its first bytes say which.
struct SlabHeader
{
    uint32_t sizeClass;
    uint32_t slotSize;
    uint32_t slotCount;
    uint32_t firstSlot;
    uint64_t slotReciprocal; // ceil(2^32 / slotSize): offset / slotSize without a division
    uint64_t reserved;
};
static_assert (sizeof (SlabHeader) % 16 == 0, "blocks start on 16-byte boundaries");

// Free blocks are kept as arrays of pointers, so that handing them between threads never reads the
// blocks themselves (they were last written on another processor).
struct SharedClass
{
    std::mutex mutex;
    std::vector<void*> free;
};

struct Slabs
{
    std::mutex mutex; // carving new slabs only
    char* base = nullptr;
    std::atomic<size_t> used { 0 };
    bool reserved = false;
    SharedClass classes[kClassCount];

    static Slabs& get()
    {
        static auto* slabs = []
        {
            auto* s = new Slabs;
            void* region =
                mmap (nullptr, kRegionSize + kSlabSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (region != MAP_FAILED)
            {
                auto aligned = (reinterpret_cast<uintptr_t> (region) + kSlabSize - 1) & ~uintptr_t (kSlabSize - 1);
                s->base = reinterpret_cast<char*> (aligned);
                s->reserved = true;
            }
            return s;
        }();
        return *slabs;
    }

    bool contains (const void* p) const
    {
        auto* c = static_cast<const char*> (p);
        return reserved && c >= base && c < base + used.load (std::memory_order_acquire);
    }

    // Carves one slab of the class and puts its blocks on the class's shared list; false when the
    // range is used up.
    bool carve (int sizeClass)
    {
        char* slab = nullptr;
        {
            std::lock_guard<std::mutex> lock (mutex);
            size_t at = used.load (std::memory_order_relaxed);
            if (!reserved || at + kSlabSize > kRegionSize)
                return false;
            slab = base + at;
            auto* header = reinterpret_cast<SlabHeader*> (slab);
            header->sizeClass = uint32_t (sizeClass);
            header->slotSize = uint32_t (sizeof (BlockHeader) + kClassSizes[sizeClass]);
            header->firstSlot = uint32_t (sizeof (SlabHeader));
            header->slotCount = uint32_t ((kSlabSize - header->firstSlot) / header->slotSize);
            header->slotReciprocal = ((uint64_t (1) << 32) + header->slotSize - 1) / header->slotSize;
            for (uint32_t i = 0; i < header->slotCount; ++i)
                reinterpret_cast<BlockHeader*> (slab + header->firstSlot + size_t (i) * header->slotSize)
                    ->canary.store (kFreedCanary, std::memory_order_relaxed);
            used.store (at + kSlabSize, std::memory_order_release);
        }
        auto* header = reinterpret_cast<SlabHeader*> (slab);
        SharedClass& shared = classes[sizeClass];
        std::lock_guard<std::mutex> lock (shared.mutex);
        for (uint32_t i = header->slotCount; i-- > 0;)
            shared.free.push_back (bodyOf (reinterpret_cast<BlockHeader*> (slab + header->firstSlot + size_t (i) * header->slotSize)));
        return true;
    }

    // The header of the block whose body starts at p, or null when p is not the start of a slab block.
    BlockHeader* blockAt (void* p) const
    {
        auto offset = size_t (static_cast<char*> (p) - base);
        auto* slab = base + (offset & ~(kSlabSize - 1));
        auto* header = reinterpret_cast<const SlabHeader*> (slab);
        size_t inSlab = size_t (static_cast<char*> (p) - slab);
        if (inSlab < header->firstSlot + sizeof (BlockHeader))
            return nullptr;
        // Exact for offsets below 2^16 and slot sizes below 2^16.
        uint64_t offsetInSlots = inSlab - header->firstSlot - sizeof (BlockHeader);
        uint64_t slot = (offsetInSlots * header->slotReciprocal) >> 32;
        if (slot * header->slotSize != offsetInSlots || slot >= header->slotCount)
            return nullptr;
        return headerOf (p);
    }
};

// Per-thread caches; given back to the shared lists when the thread ends.
constexpr size_t kCacheLimit = 64;
constexpr size_t kBatch = 32;

struct ThreadCache
{
    void* blocks[kClassCount][kCacheLimit];
    size_t count[kClassCount] = {};

    ~ThreadCache()
    {
        for (int c = 0; c < kClassCount; ++c)
            moveToShared (c, count[c]);
    }

    void* take (int c)
    {
        if (count[c] == 0 && !refill (c))
            return nullptr;
        return blocks[c][--count[c]];
    }

    void give (int c, void* p)
    {
        if (count[c] == kCacheLimit)
            moveToShared (c, kBatch);
        blocks[c][count[c]++] = p;
    }

    bool refill (int c)
    {
        SharedClass& shared = Slabs::get().classes[c];
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            {
                std::lock_guard<std::mutex> lock (shared.mutex);
                size_t n = std::min (kBatch, shared.free.size());
                std::copy (shared.free.end() - std::ptrdiff_t (n), shared.free.end(), blocks[c]);
                shared.free.resize (shared.free.size() - n);
                count[c] = n;
            }
            if (count[c] > 0)
                return true;
            if (!Slabs::get().carve (c))
                return false;
        }
        return false;
    }

    // Moves the top n blocks of the class to the shared list.
    void moveToShared (int c, size_t n)
    {
        if (n == 0)
            return;
        SharedClass& shared = Slabs::get().classes[c];
        std::lock_guard<std::mutex> lock (shared.mutex);
        shared.free.insert (shared.free.end(), blocks[c] + (count[c] - n), blocks[c] + count[c]);
        count[c] -= n;
    }
};

ThreadCache& threadCache()
{
    thread_local ThreadCache cache;
    return cache;
}

void* allocateSmall (POOL_TYPE type, size_t size, ULONG tag)
{
    int c = classFor (size);
    void* p = threadCache().take (c);
    if (!p)
        return allocateLarge (type, size, tag); // the reserved range is used up
    BlockHeader* h = headerOf (p);
    h->serial.store (nextSerial(), std::memory_order_relaxed);
    h->size.store (size, std::memory_order_relaxed);
    h->tag.store (tag, std::memory_order_relaxed);
    h->type.store (uint16_t (type), std::memory_order_relaxed);
    h->sizeClass = uint16_t (c);
    h->canary.store (kLiveCanary, std::memory_order_release);
    return p;
}

void freeSmall (void* p, ULONG tag)
{
    BlockHeader* h = Slabs::get().blockAt (p);
    uint64_t live = kLiveCanary;
    if (!h || h->canary.load (std::memory_order_acquire) != live)
    {
        kernel::detail::bugCheck ("BAD_POOL_CALLER free of %p, which is not a live pool block", p);
        return;
    }
    const ULONG allocatedTag = h->tag.load (std::memory_order_relaxed);
    if (tag != 0 && tag != allocatedTag)
    {
        kernel::detail::bugCheck ("BAD_POOL_CALLER free of %p with tag '%s', allocated with '%s'", p, kernel::sim::tagText (tag).c_str(),
                                  kernel::sim::tagText (allocatedTag).c_str());
        return;
    }
    // Two threads freeing one block at once: only one of them gives it back.
    if (!h->canary.compare_exchange_strong (live, kFreedCanary, std::memory_order_acq_rel))
    {
        kernel::detail::bugCheck ("BAD_POOL_CALLER free of %p, which is not a live pool block", p);
        return;
    }
    threadCache().give (h->sizeClass, p);
}

void collectSmall (uint64_t sinceMark, std::vector<kernel::sim::PoolBlock>& out)
{
    Slabs& slabs = Slabs::get();
    size_t used = slabs.used.load (std::memory_order_acquire);
    for (size_t at = 0; at < used; at += kSlabSize)
    {
        auto* slab = slabs.base + at;
        auto* header = reinterpret_cast<const SlabHeader*> (slab);
        for (uint32_t i = 0; i < header->slotCount; ++i)
        {
            auto* h = reinterpret_cast<BlockHeader*> (slab + header->firstSlot + size_t (i) * header->slotSize);
            if (h->canary.load (std::memory_order_acquire) != kLiveCanary)
                continue;
            const uint64_t serial = h->serial.load (std::memory_order_relaxed);
            if (serial > sinceMark)
                out.push_back (kernel::sim::PoolBlock { serial, h->tag.load (std::memory_order_relaxed),
                                                        POOL_TYPE (h->type.load (std::memory_order_relaxed)),
                                                        size_t (h->size.load (std::memory_order_relaxed)), bodyOf (h) });
        }
    }
}

#endif

} // namespace

PVOID ExAllocatePoolWithTag (POOL_TYPE type, SIZE_T size, ULONG tag)
{
    if (type == PagedPool && KeGetCurrentIrql() >= DISPATCH_LEVEL)
    {
        kernel::detail::bugCheck ("IRQL_NOT_LESS_OR_EQUAL paged pool allocation at IRQL %u", KeGetCurrentIrql());
        return nullptr;
    }
    if (injectedFailure (type, size, tag))
        return nullptr;
#if TL_POOL_LOOKASIDE
    void* p = size <= kLargestSmall ? allocateSmall (type, size, tag) : allocateLarge (type, size, tag);
#else
    void* p = allocateLarge (type, size, tag);
#endif
    if (!p)
        return nullptr;
    // Fresh pool is not zeroed; a fill makes code that relies on zeros fail early.
    std::memset (p, 0xA5, size);
    return p;
}

PVOID ExAllocatePool (POOL_TYPE type, SIZE_T size) { return ExAllocatePoolWithTag (type, size, kUntagged); }

void ExFreePoolWithTag (PVOID p, ULONG tag)
{
    if (!p)
    {
        kernel::detail::bugCheck ("BAD_POOL_CALLER free of a null pointer");
        return;
    }
#if TL_POOL_LOOKASIDE
    if (Slabs::get().contains (p))
    {
        freeSmall (p, tag);
        return;
    }
#endif
    if (!freeLarge (p, tag))
        kernel::detail::bugCheck ("BAD_POOL_CALLER free of %p, which is not a live pool block", p);
}

void ExFreePool (PVOID p) { ExFreePoolWithTag (p, 0); }

void ExRaiseStatus (NTSTATUS status) { throw kernel::NtException { status }; }

namespace kernel::sim
{

std::string tagText (ULONG tag)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
    {
        char c = char ((tag >> (8 * i)) & 0xFF);
        s += (c >= 0x20 && c < 0x7F) ? c : '.';
    }
    return s;
}

uint64_t poolMark()
{
    // Every serial of the current epoch is at most the mark; later blocks get the next epoch.
    uint64_t epoch = gEpoch.fetch_add (1, std::memory_order_relaxed);
    return (epoch << kEpochShift) | kSequenceMask;
}

std::vector<PoolBlock> poolLiveBlocks (uint64_t sinceMark)
{
    std::vector<PoolBlock> blocks;
#if TL_POOL_LOOKASIDE
    collectSmall (sinceMark, blocks);
#endif
    {
        LargeBlocks& large = LargeBlocks::get();
        std::lock_guard<std::mutex> lock (large.mutex);
        for (auto& [address, block] : large.live)
            if (block.serial > sinceMark)
                blocks.push_back (block);
    }
    std::sort (blocks.begin(), blocks.end(), [] (const PoolBlock& a, const PoolBlock& b) { return a.serial < b.serial; });
    return blocks;
}

size_t poolLiveBytes()
{
    size_t bytes = 0;
    for (const PoolBlock& b : poolLiveBlocks())
        bytes += b.size;
    return bytes;
}

std::vector<PoolBlock> reportPoolLeaks (uint64_t sinceMark)
{
    std::vector<PoolBlock> blocks = poolLiveBlocks (sinceMark);
    for (const PoolBlock& b : blocks)
        DbgPrint ("POOL LEAK tag '%s' size %zu at %p\n", tagText (b.tag).c_str(), b.size, b.address);
    return blocks;
}

void setPoolFailure (PoolFailurePredicate predicate)
{
    std::lock_guard<std::mutex> lock (gFailureMutex);
    gFailure = std::move (predicate);
    gHasFailure.store (gFailure != nullptr, std::memory_order_release);
}

void failPoolAllocations (int skip, int count)
{
    auto state = std::make_shared<std::pair<std::atomic<int>, std::atomic<int>>>();
    state->first = skip;
    state->second = count;
    setPoolFailure (
        [state] (POOL_TYPE, size_t, ULONG)
        {
            if (state->first.fetch_sub (1) > 0)
                return false;
            if (state->second < 0)
                return true;
            return state->second.fetch_sub (1) > 0;
        });
}

} // namespace kernel::sim
