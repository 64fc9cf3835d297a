// Memory descriptor lists, user ranges and contiguous memory.
#include "Internal.h"

#include <algorithm>
#include <map>

#include <sys/mman.h>
#include <unistd.h>

namespace
{

struct UserRanges
{
    std::mutex mutex;
    std::map<uintptr_t, size_t> ranges; // base -> size
    int failMappings = 0;

    static UserRanges& get()
    {
        static UserRanges r;
        return r;
    }

    bool contains (uintptr_t base, size_t size)
    {
        std::lock_guard<std::mutex> lock (mutex);
        auto it = ranges.upper_bound (base);
        if (it == ranges.begin())
            return false;
        --it;
        return base >= it->first && size <= it->second && base - it->first <= it->second - size;
    }
};

constexpr ULONG kMdlTag = 0x206C644D; // "Mdl "

struct Shareable
{
    size_t size; // mapped bytes (whole pages)
    int fd;
};

struct Mappings
{
    std::mutex mutex;
    std::map<uintptr_t, Shareable> blocks;
    std::vector<kernel::sim::UserMapping> live;
    std::vector<kernel::sim::UserMapping> fresh;
    std::vector<std::pair<uint32_t, uint64_t>> removed;

    static Mappings& get()
    {
        static Mappings m;
        return m;
    }
};

} // namespace

void kernel::sim::registerUserRange (const void* base, size_t size)
{
    UserRanges& r = UserRanges::get();
    std::lock_guard<std::mutex> lock (r.mutex);
    r.ranges[reinterpret_cast<uintptr_t> (base)] = size;
}

void kernel::sim::unregisterUserRange (const void* base)
{
    UserRanges& r = UserRanges::get();
    std::lock_guard<std::mutex> lock (r.mutex);
    r.ranges.erase (reinterpret_cast<uintptr_t> (base));
}

void kernel::sim::failSystemMappings (int count)
{
    UserRanges& r = UserRanges::get();
    std::lock_guard<std::mutex> lock (r.mutex);
    r.failMappings = count;
}

PMDL IoAllocateMdl (PVOID va, ULONG length, BOOLEAN, BOOLEAN, IRP*)
{
    auto* mdl = static_cast<PMDL> (ExAllocatePoolWithTag (NonPagedPool, sizeof (MDL), kMdlTag));
    if (!mdl)
        return nullptr;
    *mdl = {};
    mdl->Size = SHORT (sizeof (MDL));
    auto v = reinterpret_cast<uintptr_t> (va);
    mdl->StartVa = reinterpret_cast<PVOID> (v & ~uintptr_t (0xFFF));
    mdl->ByteOffset = ULONG (v & 0xFFF);
    mdl->ByteCount = length;
    return mdl;
}

void IoFreeMdl (PMDL mdl)
{
    if (mdl)
        ExFreePoolWithTag (mdl, kMdlTag);
}

void MmProbeAndLockPages (PMDL mdl, KPROCESSOR_MODE mode, LOCK_OPERATION)
{
    auto base = reinterpret_cast<uintptr_t> (MmGetMdlVirtualAddress (mdl));
    if (base == 0 || (mode == UserMode && !UserRanges::get().contains (base, mdl->ByteCount)))
        ExRaiseStatus (STATUS_ACCESS_VIOLATION);
    mdl->MdlFlags |= MDL_PAGES_LOCKED;
}

void MmUnlockPages (PMDL mdl)
{
    if (!(mdl->MdlFlags & MDL_PAGES_LOCKED))
        kernel::detail::bugCheck ("PFN_LIST_CORRUPT MmUnlockPages of an MDL that is not locked");
    mdl->MdlFlags &= USHORT (~(MDL_PAGES_LOCKED | MDL_MAPPED_TO_SYSTEM_VA));
    mdl->MappedSystemVa = nullptr;
}

void MmBuildMdlForNonPagedPool (PMDL mdl)
{
    mdl->MdlFlags |= MDL_SOURCE_IS_NONPAGED_POOL;
    mdl->MappedSystemVa = MmGetMdlVirtualAddress (mdl);
}

PVOID MmMapLockedPagesSpecifyCache (PMDL mdl, KPROCESSOR_MODE mode, MEMORY_CACHING_TYPE, PVOID, ULONG, ULONG)
{
    UserRanges& r = UserRanges::get();
    {
        std::lock_guard<std::mutex> lock (r.mutex);
        if (r.failMappings > 0)
        {
            --r.failMappings;
            return nullptr;
        }
    }
    if (mode == UserMode)
    {
        // The client sees the pages through the memory file behind them; the address handed back is
        // the driver's own, which the device host translates for the client.
        void* va = MmGetMdlVirtualAddress (mdl);
        size_t offset = 0;
        int fd = kernel::detail::shareableFd (va, mdl->ByteCount, &offset);
        uint32_t process = kernel::sim::currentProcess();
        if (fd < 0 || process == 0)
        {
            DbgPrint ("*** user mapping of %p (%u bytes) refused: %s\n", va, mdl->ByteCount,
                      fd < 0 ? "not shareable memory" : "no client process");
            return nullptr;
        }
        Mappings& m = Mappings::get();
        std::lock_guard<std::mutex> lock (m.mutex);
        m.live.push_back (kernel::sim::UserMapping { process, uint64_t (reinterpret_cast<uintptr_t> (va)), mdl->ByteCount, fd, offset });
        m.fresh.push_back (m.live.back());
        return va;
    }
    mdl->MappedSystemVa = MmGetMdlVirtualAddress (mdl);
    mdl->MdlFlags |= MDL_MAPPED_TO_SYSTEM_VA;
    return mdl->MappedSystemVa;
}

void MmUnmapLockedPages (PVOID base, PMDL mdl)
{
    {
        Mappings& m = Mappings::get();
        std::lock_guard<std::mutex> lock (m.mutex);
        auto a = uint64_t (reinterpret_cast<uintptr_t> (base));
        for (auto it = m.live.begin(); it != m.live.end(); ++it)
            if (it->address == a)
            {
                m.removed.emplace_back (it->process, a);
                m.live.erase (it);
                break;
            }
    }
    mdl->MdlFlags &= USHORT (~MDL_MAPPED_TO_SYSTEM_VA);
    mdl->MappedSystemVa = nullptr;
}

PVOID MmGetSystemAddressForMdlSafe (PMDL mdl, ULONG priority)
{
    if (mdl->MdlFlags & (MDL_MAPPED_TO_SYSTEM_VA | MDL_SOURCE_IS_NONPAGED_POOL))
        return mdl->MappedSystemVa;
    return MmMapLockedPagesSpecifyCache (mdl, KernelMode, MmCached, nullptr, FALSE, priority);
}

PVOID MmAllocateContiguousMemory (SIZE_T size, PHYSICAL_ADDRESS)
{
    return ExAllocatePoolWithTag (NonPagedPool, size, 0x746E6F43); // "Cont"
}

void MmFreeContiguousMemory (PVOID base)
{
    if (base)
        ExFreePoolWithTag (base, 0x746E6F43);
}

PHYSICAL_ADDRESS MmGetPhysicalAddress (PVOID base)
{
    PHYSICAL_ADDRESS a;
    a.QuadPart = LONGLONG (reinterpret_cast<uintptr_t> (base));
    return a;
}

PVOID MmAllocateContiguousMemorySpecifyCache (SIZE_T size, PHYSICAL_ADDRESS, PHYSICAL_ADDRESS highest, PHYSICAL_ADDRESS,
                                              MEMORY_CACHING_TYPE)
{
    return MmAllocateContiguousMemory (size, highest);
}

void MmFreeContiguousMemorySpecifyCache (PVOID base, SIZE_T, MEMORY_CACHING_TYPE) { MmFreeContiguousMemory (base); }

namespace kernel::detail
{

void* allocateShareable (size_t size)
{
    size_t page = size_t (sysconf (_SC_PAGESIZE));
    size_t mapped = (size + page - 1) / page * page;
    int fd = memfd_create ("tl-kernel-pool", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (ftruncate (fd, off_t (mapped)) != 0)
    {
        close (fd);
        return nullptr;
    }
    void* p = mmap (nullptr, mapped, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED)
    {
        close (fd);
        return nullptr;
    }
    Mappings& m = Mappings::get();
    std::lock_guard<std::mutex> lock (m.mutex);
    m.blocks[reinterpret_cast<uintptr_t> (p)] = Shareable { mapped, fd };
    return p;
}

void freeShareable (void* p)
{
    Shareable s {};
    {
        Mappings& m = Mappings::get();
        std::lock_guard<std::mutex> lock (m.mutex);
        auto it = m.blocks.find (reinterpret_cast<uintptr_t> (p));
        if (it == m.blocks.end())
            return;
        s = it->second;
        m.blocks.erase (it);
        // A client that still maps the block keeps its own mapping; the driver's record goes.
        for (auto l = m.live.begin(); l != m.live.end();)
            if (l->fd == s.fd)
                l = m.live.erase (l);
            else
                ++l;
        // Nor may a mapping not yet handed to its client outlive the descriptor it would be sent as.
        m.fresh.erase (std::remove_if (m.fresh.begin(), m.fresh.end(), [&] (const kernel::sim::UserMapping& u) { return u.fd == s.fd; }),
                       m.fresh.end());
    }
    munmap (p, s.size);
    close (s.fd);
}

int shareableFd (const void* p, size_t size, size_t* offset)
{
    Mappings& m = Mappings::get();
    std::lock_guard<std::mutex> lock (m.mutex);
    auto a = reinterpret_cast<uintptr_t> (p);
    auto it = m.blocks.upper_bound (a);
    if (it == m.blocks.begin())
        return -1;
    --it;
    if (a - it->first > it->second.size || size > it->second.size - (a - it->first))
        return -1;
    *offset = a - it->first;
    return it->second.fd;
}

} // namespace kernel::detail

namespace kernel::sim
{

std::vector<UserMapping> takeNewUserMappings (uint32_t process)
{
    Mappings& m = Mappings::get();
    std::lock_guard<std::mutex> lock (m.mutex);
    std::vector<UserMapping> out;
    for (auto it = m.fresh.begin(); it != m.fresh.end();)
    {
        if (it->process == process)
        {
            UserMapping u = *it;
            u.fd = dup (u.fd);
            if (u.fd >= 0)
                out.push_back (u);
            it = m.fresh.erase (it);
        }
        else
        {
            ++it;
        }
    }
    return out;
}

std::vector<uint64_t> takeRemovedUserMappings (uint32_t process)
{
    Mappings& m = Mappings::get();
    std::lock_guard<std::mutex> lock (m.mutex);
    std::vector<uint64_t> out;
    for (auto it = m.removed.begin(); it != m.removed.end();)
    {
        if (it->first == process)
        {
            out.push_back (it->second);
            it = m.removed.erase (it);
        }
        else
        {
            ++it;
        }
    }
    return out;
}

void dropUserMappings (uint32_t process)
{
    Mappings& m = Mappings::get();
    std::lock_guard<std::mutex> lock (m.mutex);
    auto drop = [process] (const UserMapping& u) { return u.process == process; };
    m.live.erase (std::remove_if (m.live.begin(), m.live.end(), drop), m.live.end());
    m.fresh.erase (std::remove_if (m.fresh.begin(), m.fresh.end(), drop), m.fresh.end());
    m.removed.erase (std::remove_if (m.removed.begin(), m.removed.end(), [process] (const auto& r) { return r.first == process; }),
                     m.removed.end());
}

size_t userMappingCount()
{
    Mappings& m = Mappings::get();
    std::lock_guard<std::mutex> lock (m.mutex);
    return m.live.size();
}

size_t userMappingCount (uint32_t process)
{
    Mappings& m = Mappings::get();
    std::lock_guard<std::mutex> lock (m.mutex);
    return size_t (std::count_if (m.live.begin(), m.live.end(), [process] (const UserMapping& u) { return u.process == process; }));
}

} // namespace kernel::sim
