// Memory descriptor lists, user ranges and contiguous memory.
#include "Internal.h"

#include <map>

namespace {

struct UserRanges {
    std::mutex mutex;
    std::map<uintptr_t, size_t> ranges;  // base -> size
    int failMappings = 0;

    static UserRanges& get()
    {
        static UserRanges r;
        return r;
    }

    bool contains(uintptr_t base, size_t size)
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = ranges.upper_bound(base);
        if (it == ranges.begin())
            return false;
        --it;
        return base >= it->first && size <= it->second && base - it->first <= it->second - size;
    }
};

constexpr ULONG kMdlTag = 0x206C644D;  // "Mdl "

}  // namespace

void kernel::sim::registerUserRange(const void* base, size_t size)
{
    UserRanges& r = UserRanges::get();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.ranges[reinterpret_cast<uintptr_t>(base)] = size;
}

void kernel::sim::unregisterUserRange(const void* base)
{
    UserRanges& r = UserRanges::get();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.ranges.erase(reinterpret_cast<uintptr_t>(base));
}

void kernel::sim::failSystemMappings(int count)
{
    UserRanges& r = UserRanges::get();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.failMappings = count;
}

PMDL IoAllocateMdl(PVOID va, ULONG length, BOOLEAN, BOOLEAN, IRP*)
{
    auto* mdl = static_cast<PMDL>(ExAllocatePoolWithTag(NonPagedPool, sizeof(MDL), kMdlTag));
    if (!mdl)
        return nullptr;
    *mdl = {};
    mdl->Size = SHORT(sizeof(MDL));
    auto v = reinterpret_cast<uintptr_t>(va);
    mdl->StartVa = reinterpret_cast<PVOID>(v & ~uintptr_t(0xFFF));
    mdl->ByteOffset = ULONG(v & 0xFFF);
    mdl->ByteCount = length;
    return mdl;
}

void IoFreeMdl(PMDL mdl)
{
    if (mdl)
        ExFreePoolWithTag(mdl, kMdlTag);
}

void MmProbeAndLockPages(PMDL mdl, KPROCESSOR_MODE mode, LOCK_OPERATION)
{
    auto base = reinterpret_cast<uintptr_t>(MmGetMdlVirtualAddress(mdl));
    if (base == 0 || (mode == UserMode && !UserRanges::get().contains(base, mdl->ByteCount)))
        ExRaiseStatus(STATUS_ACCESS_VIOLATION);
    mdl->MdlFlags |= MDL_PAGES_LOCKED;
}

void MmUnlockPages(PMDL mdl)
{
    if (!(mdl->MdlFlags & MDL_PAGES_LOCKED))
        kernel::detail::bugCheck("PFN_LIST_CORRUPT MmUnlockPages of an MDL that is not locked");
    mdl->MdlFlags &= USHORT(~(MDL_PAGES_LOCKED | MDL_MAPPED_TO_SYSTEM_VA));
    mdl->MappedSystemVa = nullptr;
}

void MmBuildMdlForNonPagedPool(PMDL mdl)
{
    mdl->MdlFlags |= MDL_SOURCE_IS_NONPAGED_POOL;
    mdl->MappedSystemVa = MmGetMdlVirtualAddress(mdl);
}

PVOID MmMapLockedPagesSpecifyCache(PMDL mdl, KPROCESSOR_MODE, MEMORY_CACHING_TYPE, PVOID, ULONG, ULONG)
{
    UserRanges& r = UserRanges::get();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (r.failMappings > 0) {
            --r.failMappings;
            return nullptr;
        }
    }
    mdl->MappedSystemVa = MmGetMdlVirtualAddress(mdl);
    mdl->MdlFlags |= MDL_MAPPED_TO_SYSTEM_VA;
    return mdl->MappedSystemVa;
}

void MmUnmapLockedPages(PVOID, PMDL mdl)
{
    mdl->MdlFlags &= USHORT(~MDL_MAPPED_TO_SYSTEM_VA);
    mdl->MappedSystemVa = nullptr;
}

PVOID MmGetSystemAddressForMdlSafe(PMDL mdl, ULONG priority)
{
    if (mdl->MdlFlags & (MDL_MAPPED_TO_SYSTEM_VA | MDL_SOURCE_IS_NONPAGED_POOL))
        return mdl->MappedSystemVa;
    return MmMapLockedPagesSpecifyCache(mdl, KernelMode, MmCached, nullptr, FALSE, priority);
}

PVOID MmAllocateContiguousMemory(SIZE_T size, PHYSICAL_ADDRESS)
{
    return ExAllocatePoolWithTag(NonPagedPool, size, 0x746E6F43);  // "Cont"
}

void MmFreeContiguousMemory(PVOID base)
{
    if (base)
        ExFreePoolWithTag(base, 0x746E6F43);
}

PHYSICAL_ADDRESS MmGetPhysicalAddress(PVOID base)
{
    PHYSICAL_ADDRESS a;
    a.QuadPart = LONGLONG(reinterpret_cast<uintptr_t>(base));
    return a;
}

PVOID MmAllocateContiguousMemorySpecifyCache(SIZE_T size, PHYSICAL_ADDRESS, PHYSICAL_ADDRESS highest, PHYSICAL_ADDRESS,
                                             MEMORY_CACHING_TYPE)
{
    return MmAllocateContiguousMemory(size, highest);
}

void MmFreeContiguousMemorySpecifyCache(PVOID base, SIZE_T, MEMORY_CACHING_TYPE) { MmFreeContiguousMemory(base); }
