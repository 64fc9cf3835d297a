// Pool memory with tags, leak accounting and failure injection. Small blocks come from per-size
// lookaside lists without a global lock (off under the sanitizers, which watch every block of the
// heap themselves); the rest from the heap, tracked in a map.
#include "Internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <iterator>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace
{

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFastPool = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kFastPool = false;
#else
constexpr bool kFastPool = true;
#endif
#else
constexpr bool kFastPool = true;
#endif

struct BlockInfo
{
    uint64_t serial;
    ULONG tag;
    POOL_TYPE type;
    size_t size;
};

// Serials: the mark's epoch in the high bits, a per-thread count below. A mark starts a new epoch,
// so every block allocated after it has a larger serial, without a shared counter per allocation.
constexpr int kSerialShift = 40;
std::atomic<uint64_t> gEpoch { 1 };
thread_local uint64_t tSerial = 0;

uint64_t nextSerial() { return gEpoch.load (std::memory_order_relaxed) << kSerialShift | (++tSerial & ((1ull << kSerialShift) - 1)); }

// Blocks the size classes do not take (larger ones, shareable ones, and every block when the
// sanitizers watch the heap): a map of live blocks under one lock.
struct Pool
{
    std::mutex mutex;
    std::unordered_map<const void*, BlockInfo> live;
    size_t liveBytes = 0;
    kernel::sim::PoolFailurePredicate failure;
    std::atomic<bool> hasFailure { false };

    static Pool& get()
    {
        static Pool* pool = new Pool; // outlives every thread's cache
        return *pool;
    }
};

// Small blocks: per-size-class slabs of fixed blocks, each behind a header, handed out from
// per-thread caches (lookaside style) that trade batches with a per-class list.
constexpr size_t kHeaderBytes = 64;
constexpr size_t kClassBytes[] = { 32, 64, 128, 256, 512, 1024, 2048, 4096 };
constexpr int kClasses = int (std::size (kClassBytes));
constexpr size_t kSlabBytes = size_t (1) << 20;
constexpr int kBatch = 32;
constexpr int kCacheLimit = 2 * kBatch;
constexpr uint64_t kLiveMagic = 0x4B4C4F4F50564C4Bull;  // canary of a live block
constexpr uint64_t kFreedMagic = 0x4B4C4F4F50444544ull; // the same block once freed

struct alignas (16) Header
{
    std::atomic<uint64_t> magic;
    uint64_t serial;
    uint64_t size;
    Header* next;      // in a free list
    Header* nextBatch; // first block of a batch in a class list: the next batch
    ULONG tag;
    POOL_TYPE type;
    uint32_t sizeClass;
    uint32_t batchCount; // first block of a batch in a class list: blocks in it
};
static_assert (sizeof (Header) <= kHeaderBytes);

constexpr size_t strideOf (int c) { return kHeaderBytes + kClassBytes[c]; }

int classOf (size_t size)
{
    for (int c = 0; c < kClasses; ++c)
        if (size <= kClassBytes[c])
            return c;
    return -1;
}

struct Slab
{
    uint8_t* base;
    int sizeClass;
    size_t carved; // blocks handed out of it so far
};

// Slab lookup by address without a lock: an open-addressed table of slab bases, only ever added to.
constexpr size_t kSlabTableSize = 16384;
std::atomic<Slab*> gSlabTable[kSlabTableSize];

size_t slotOf (uintptr_t base) { return (base / kSlabBytes * 0x9E3779B97F4A7C15ull) % kSlabTableSize; }

Slab* slabOf (const void* p)
{
    const uintptr_t base = uintptr_t (p) & ~(kSlabBytes - 1);
    for (size_t i = slotOf (base), n = 0; n < kSlabTableSize; ++n, i = (i + 1) % kSlabTableSize)
    {
        Slab* s = gSlabTable[i].load (std::memory_order_acquire);
        if (!s)
            return nullptr;
        if (uintptr_t (s->base) == base)
            return s;
    }
    return nullptr;
}

struct SizeClass
{
    std::mutex mutex;
    Header* batches = nullptr; // whole chains, so that trading one costs no walk over remote blocks
    Slab* current = nullptr;
};

struct Slabs
{
    SizeClass classes[kClasses];
    std::mutex slabsMutex;
    std::vector<Slab*> all;
    std::atomic<int64_t> liveBytes { 0 };

    static Slabs& get()
    {
        static Slabs* slabs = new Slabs;
        return *slabs;
    }

    Slab* newSlab (int c)
    {
        void* memory = std::aligned_alloc (kSlabBytes, kSlabBytes);
        if (!memory)
            return nullptr;
        auto* s = new Slab { static_cast<uint8_t*> (memory), c, 0 };
        std::lock_guard<std::mutex> lock (slabsMutex);
        for (size_t i = slotOf (uintptr_t (memory)), n = 0; n < kSlabTableSize; ++n, i = (i + 1) % kSlabTableSize)
            if (!gSlabTable[i].load (std::memory_order_relaxed))
            {
                gSlabTable[i].store (s, std::memory_order_release);
                all.push_back (s);
                return s;
            }
        std::free (memory);
        delete s;
        return nullptr;
    }

    // Up to kBatch blocks of class c into *list; their count.
    // One batch of class c into the empty *list; its count.
    int take (int c, Header** list)
    {
        SizeClass& k = classes[c];
        std::lock_guard<std::mutex> lock (k.mutex);
        if (Header* first = k.batches)
        {
            k.batches = first->nextBatch;
            *list = first;
            return int (first->batchCount);
        }
        // Fresh blocks only when none came back: carving touches new memory.
        const size_t perSlab = kSlabBytes / strideOf (c);
        int n = 0;
        for (; n < kBatch; ++n)
        {
            if (!k.current || k.current->carved == perSlab)
                k.current = newSlab (c);
            if (!k.current)
                break;
            auto* h = reinterpret_cast<Header*> (k.current->base + k.current->carved++ * strideOf (c));
            new (h) Header {};
            h->sizeClass = uint32_t (c);
            h->magic.store (kFreedMagic, std::memory_order_relaxed);
            h->next = *list;
            *list = h;
        }
        return n;
    }

    // The chain first..last of count blocks back to class c.
    void give (int c, Header* first, Header* last, int count)
    {
        last->next = nullptr;
        first->batchCount = uint32_t (count);
        SizeClass& k = classes[c];
        std::lock_guard<std::mutex> lock (k.mutex);
        first->nextBatch = k.batches;
        k.batches = first;
    }
};

thread_local bool tCacheGone = false; // this thread's cache is gone (thread exit): use the class lists

struct ThreadCache
{
    Header* lists[kClasses] {};
    int counts[kClasses] {};
    std::atomic<int64_t> liveBytes { 0 }; // this thread's share of the live total, written by it only

    void addLive (int64_t delta) { liveBytes.store (liveBytes.load (std::memory_order_relaxed) + delta, std::memory_order_relaxed); }

    ~ThreadCache()
    {
        Slabs& slabs = Slabs::get();
        for (int c = 0; c < kClasses; ++c)
            if (Header* first = lists[c])
            {
                Header* last = first;
                int count = 1;
                for (; last->next; ++count)
                    last = last->next;
                slabs.give (c, first, last, count);
            }
        slabs.liveBytes.fetch_add (liveBytes.load (std::memory_order_relaxed), std::memory_order_relaxed);
        tCacheGone = true;
        std::lock_guard<std::mutex> lock (registryMutex());
        registry().erase (std::remove (registry().begin(), registry().end(), this), registry().end());
    }

    static std::mutex& registryMutex()
    {
        static auto* m = new std::mutex;
        return *m;
    }
    static std::vector<ThreadCache*>& registry()
    {
        static auto* r = new std::vector<ThreadCache*>;
        return *r;
    }

    static ThreadCache& get()
    {
        thread_local ThreadCache* cache = []
        {
            thread_local ThreadCache instance;
            std::lock_guard<std::mutex> lock (registryMutex());
            registry().push_back (&instance);
            return &instance;
        }();
        return *cache;
    }
};

void stamp (Header* h, POOL_TYPE type, size_t size, ULONG tag)
{
    h->next = nullptr;
    h->serial = nextSerial();
    h->size = size;
    h->tag = tag;
    h->type = type;
    h->magic.store (kLiveMagic, std::memory_order_release);
}

void* allocateSmall (int c, POOL_TYPE type, size_t size, ULONG tag)
{
    if (tCacheGone)
    {
        Header* list = nullptr;
        Slabs::get().take (c, &list);
        if (!list)
            return nullptr;
        if (Header* rest = list->next)
        {
            Header* last = rest;
            int count = 1;
            for (; last->next; ++count)
                last = last->next;
            Slabs::get().give (c, rest, last, count);
        }
        stamp (list, type, size, tag);
        Slabs::get().liveBytes.fetch_add (int64_t (size), std::memory_order_relaxed);
        return reinterpret_cast<uint8_t*> (list) + kHeaderBytes;
    }
    ThreadCache& cache = ThreadCache::get();
    if (!cache.lists[c])
    {
        cache.counts[c] += Slabs::get().take (c, &cache.lists[c]);
        if (!cache.lists[c])
            return nullptr;
    }
    Header* h = cache.lists[c];
    cache.lists[c] = h->next;
    --cache.counts[c];
    stamp (h, type, size, tag);
    cache.addLive (int64_t (size));
    return reinterpret_cast<uint8_t*> (h) + kHeaderBytes;
}

// The header of a small block when p is the start of one (live or freed), else null.
Header* headerOf (const void* p)
{
    Slab* s = slabOf (p);
    if (!s)
        return nullptr;
    const size_t offset = size_t (static_cast<const uint8_t*> (p) - s->base);
    if (offset < kHeaderBytes || (offset - kHeaderBytes) % strideOf (s->sizeClass) != 0)
        return nullptr;
    return reinterpret_cast<Header*> (static_cast<uint8_t*> (const_cast<void*> (p)) - kHeaderBytes);
}

void freeSmall (Header* h, void* p, ULONG tag)
{
    uint64_t magic = h->magic.load (std::memory_order_acquire);
    if (magic == kLiveMagic && tag != 0 && tag != h->tag)
    {
        kernel::detail::bugCheck ("BAD_POOL_CALLER free of %p with tag '%s', allocated with '%s'", p, kernel::sim::tagText (tag).c_str(),
                                  kernel::sim::tagText (h->tag).c_str());
        return; // the block stays allocated
    }
    if (magic != kLiveMagic)
    {
        kernel::detail::bugCheck ("BAD_POOL_CALLER free of %p, which is not a live pool block", p);
        return;
    }
    // A block has one owner, who frees it once; a second free afterwards finds the freed marker.
    h->magic.store (kFreedMagic, std::memory_order_release);
    const int c = int (h->sizeClass);
    if (tCacheGone)
    {
        Slabs::get().liveBytes.fetch_sub (int64_t (h->size), std::memory_order_relaxed);
        Slabs::get().give (c, h, h, 1);
        return;
    }
    ThreadCache& cache = ThreadCache::get();
    cache.addLive (-int64_t (h->size));
    h->next = cache.lists[c];
    cache.lists[c] = h;
    if (++cache.counts[c] > kCacheLimit)
    {
        // Half goes back to the class list, for threads that allocate what this one frees.
        Header* first = cache.lists[c];
        Header* last = first;
        for (int i = 1; i < kBatch; ++i)
            last = last->next;
        cache.lists[c] = last->next;
        cache.counts[c] -= kBatch;
        Slabs::get().give (c, first, last, kBatch);
    }
}

constexpr ULONG kUntagged = 0x656E6F4E; // "None"

} // namespace

PVOID ExAllocatePoolWithTag (POOL_TYPE type, SIZE_T size, ULONG tag)
{
    if (type == PagedPool && KeGetCurrentIrql() >= DISPATCH_LEVEL)
    {
        kernel::detail::bugCheck ("IRQL_NOT_LESS_OR_EQUAL paged pool allocation at IRQL %u", KeGetCurrentIrql());
        return nullptr;
    }
    Pool& pool = Pool::get();
    if (pool.hasFailure.load (std::memory_order_acquire))
    {
        kernel::sim::PoolFailurePredicate failure;
        {
            std::lock_guard<std::mutex> lock (pool.mutex);
            failure = pool.failure;
        }
        if (failure && failure (type, size, tag))
            return nullptr;
    }
    // Fresh pool is not zeroed; a fill makes code that relies on zeros fail early.
    if (kFastPool)
        if (int c = classOf (size); c >= 0)
        {
            void* p = allocateSmall (c, type, size, tag);
            if (p)
                std::memset (p, 0xA5, size);
            return p;
        }
    // Large blocks live in memory of their own that can be shared with a client process.
    void* p = size >= kernel::detail::kShareableBlockSize ? kernel::detail::allocateShareable (size) : std::malloc (size ? size : 1);
    if (!p)
        return nullptr;
    std::memset (p, 0xA5, size);
    std::lock_guard<std::mutex> lock (pool.mutex);
    pool.live[p] = BlockInfo { nextSerial(), tag, type, size };
    pool.liveBytes += size;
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
    if (kFastPool)
        if (Header* h = headerOf (p))
        {
            freeSmall (h, p, tag);
            return;
        }
    Pool& pool = Pool::get();
    bool known = false;
    ULONG allocatedTag = 0;
    {
        std::lock_guard<std::mutex> lock (pool.mutex);
        auto it = pool.live.find (p);
        if (it != pool.live.end())
        {
            known = true;
            allocatedTag = it->second.tag;
            if (tag == 0 || tag == allocatedTag)
            {
                pool.liveBytes -= it->second.size;
                bool shareable = it->second.size >= kernel::detail::kShareableBlockSize;
                pool.live.erase (it);
                if (shareable)
                    kernel::detail::freeShareable (p);
                else
                    std::free (p);
                return;
            }
        }
    }
    if (known) // the block stays allocated
        kernel::detail::bugCheck ("BAD_POOL_CALLER free of %p with tag '%s', allocated with '%s'", p, kernel::sim::tagText (tag).c_str(),
                                  kernel::sim::tagText (allocatedTag).c_str());
    else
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
    // Blocks allocated from here on carry the next epoch.
    const uint64_t epoch = gEpoch.fetch_add (1, std::memory_order_relaxed);
    return epoch << kSerialShift | ((1ull << kSerialShift) - 1);
}

std::vector<PoolBlock> poolLiveBlocks (uint64_t sinceMark)
{
    Pool& pool = Pool::get();
    std::vector<PoolBlock> blocks;
    {
        std::lock_guard<std::mutex> lock (pool.mutex);
        for (auto& [address, info] : pool.live)
            if (info.serial > sinceMark)
                blocks.push_back (PoolBlock { info.serial, info.tag, info.type, info.size, address });
    }
    if (kFastPool)
    {
        // Walked only when asked: every block carved so far, by its header.
        Slabs& slabs = Slabs::get();
        std::lock_guard<std::mutex> lock (slabs.slabsMutex);
        for (Slab* s : slabs.all)
        {
            size_t carved;
            {
                std::lock_guard<std::mutex> classLock (slabs.classes[s->sizeClass].mutex);
                carved = s->carved;
            }
            for (size_t i = 0; i < carved; ++i)
            {
                auto* h = reinterpret_cast<Header*> (s->base + i * strideOf (s->sizeClass));
                if (h->magic.load (std::memory_order_acquire) == kLiveMagic && h->serial > sinceMark)
                    blocks.push_back (
                        PoolBlock { h->serial, h->tag, h->type, size_t (h->size), reinterpret_cast<uint8_t*> (h) + kHeaderBytes });
            }
        }
    }
    std::sort (blocks.begin(), blocks.end(), [] (const PoolBlock& a, const PoolBlock& b) { return a.serial < b.serial; });
    return blocks;
}

size_t poolLiveBytes()
{
    Pool& pool = Pool::get();
    int64_t bytes = 0;
    {
        std::lock_guard<std::mutex> lock (pool.mutex);
        bytes = int64_t (pool.liveBytes);
    }
    if (kFastPool)
    {
        bytes += Slabs::get().liveBytes.load (std::memory_order_relaxed);
        std::lock_guard<std::mutex> lock (ThreadCache::registryMutex());
        for (ThreadCache* c : ThreadCache::registry())
            bytes += c->liveBytes.load (std::memory_order_relaxed);
    }
    return size_t (std::max<int64_t> (bytes, 0));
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
    Pool& pool = Pool::get();
    std::lock_guard<std::mutex> lock (pool.mutex);
    pool.hasFailure.store (predicate != nullptr, std::memory_order_release);
    pool.failure = std::move (predicate);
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
