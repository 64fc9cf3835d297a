// Pool memory with tags, leak accounting and failure injection.
#include "Internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace
{

struct BlockInfo
{
    uint64_t serial;
    ULONG tag;
    POOL_TYPE type;
    size_t size;
};

struct Pool
{
    std::mutex mutex;
    std::unordered_map<const void*, BlockInfo> live;
    uint64_t serial = 0;
    size_t liveBytes = 0;
    kernel::sim::PoolFailurePredicate failure;

    static Pool& get()
    {
        static Pool pool;
        return pool;
    }
};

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
    kernel::sim::PoolFailurePredicate failure;
    {
        std::lock_guard<std::mutex> lock (pool.mutex);
        failure = pool.failure;
    }
    if (failure && failure (type, size, tag))
        return nullptr;
    // Large blocks live in memory of their own that can be shared with a client process.
    void* p = size >= kernel::detail::kShareableBlockSize ? kernel::detail::allocateShareable (size) : std::malloc (size ? size : 1);
    if (!p)
        return nullptr;
    // Fresh pool is not zeroed; a fill makes code that relies on zeros fail early.
    std::memset (p, 0xA5, size);
    std::lock_guard<std::mutex> lock (pool.mutex);
    pool.live[p] = BlockInfo { ++pool.serial, tag, type, size };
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
    Pool& pool = Pool::get();
    std::lock_guard<std::mutex> lock (pool.mutex);
    return pool.serial;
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
    std::sort (blocks.begin(), blocks.end(), [] (const PoolBlock& a, const PoolBlock& b) { return a.serial < b.serial; });
    return blocks;
}

size_t poolLiveBytes()
{
    Pool& pool = Pool::get();
    std::lock_guard<std::mutex> lock (pool.mutex);
    return pool.liveBytes;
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
