// Memory descriptor lists, user ranges and contiguous memory.
#include "Internal.h"

#include <algorithm>
#include <map>
#include <memory>

#include <sys/mman.h>
#include <unistd.h>

namespace
{

// A client's lent block as the device host maps it; the release runs when the last holder lets go.
struct LentView
{
    std::function<void()> release;
    // Counts views from construction until their release has returned, so zero means that no
    // release is pending or still running.
    static std::atomic<long>& live()
    {
        static std::atomic<long> n { 0 };
        return n;
    }
    explicit LentView (std::function<void()> r) : release (std::move (r)) { live().fetch_add (1); }
    ~LentView()
    {
        if (release)
            release();
        live().fetch_sub (1);
    }
};

// An address a inside the range maps to system + (a - start), where start is the address in the
// range's map key.
struct UserRange
{
    size_t size;
    uintptr_t system;               // system address of the range's first byte
    std::shared_ptr<LentView> view; // null: the range is host memory already
};

// User memory by process: ranges lent for one request (a caller's buffer) and blocks lent until given
// back. Keys are (process, address in that process).
struct UserRanges
{
    using Key = std::pair<uint32_t, uintptr_t>;
    std::mutex mutex;
    std::map<Key, UserRange> request;
    std::map<Key, UserRange> lent;
    int failMappings = 0;

    static UserRanges& get()
    {
        static UserRanges r;
        return r;
    }

    // Call with the mutex held. Finds the last range that starts at or below base; the block must
    // lie wholly inside it, so one that spans two adjacent ranges is refused.
    static const UserRange* find (const std::map<Key, UserRange>& in, uint32_t process, uintptr_t base, size_t size, uintptr_t* start)
    {
        auto it = in.upper_bound (Key (process, base));
        if (it == in.begin())
            return nullptr;
        --it;
        // Keys sort by process first, so the entry before may belong to another process.
        if (it->first.first != process)
            return nullptr;
        const uintptr_t first = it->first.second;
        // Written with subtractions so that huge sizes cannot wrap. For a range at 0x1000 of 0x100
        // bytes, 0x10 bytes at 0x10F0 fit (0xF0 against 0xF0), while 0x11 bytes do not (0xF0
        // against 0xEF).
        if (base < first || size > it->second.size || base - first > it->second.size - size)
            return nullptr;
        *start = first;
        return &it->second;
    }

    // The system address of [base, base + size) in the process, with the view that holds it.
    bool resolve (uint32_t process, uintptr_t base, size_t size, uintptr_t* system, std::shared_ptr<LentView>* view)
    {
        // The view is copied under the lock, so the caller's copy keeps the memory mapped even if
        // the range is withdrawn right after.
        std::lock_guard<std::mutex> lock (mutex);
        uintptr_t first = 0;
        const UserRange* r = find (request, process, base, size, &first);
        if (!r)
            r = find (lent, process, base, size, &first);
        if (!r)
            return false;
        *system = r->system + (base - first);
        *view = r->view;
        return true;
    }

    // Call with the mutex held. Lent ranges never overlap one another, so checking the neighbour
    // on each side is enough. Touching is allowed: next to 0x100 bytes at 0x1000, a block at
    // 0x1100 gives 0x100 < 0x100, which is false.
    bool overlapsLent (uint32_t process, uintptr_t base, size_t size) const
    {
        auto next = lent.lower_bound (Key (process, base));
        if (next != lent.end() && next->first.first == process && next->first.second - base < size)
            return true;
        if (next == lent.begin())
            return false;
        auto before = std::prev (next);
        return before->first.first == process && base - before->first.second < before->second.size;
    }
};

constexpr ULONG kMdlTag = 0x206C644D; // "Mdl "

// A pool block backed by a memory file. The block owns the descriptor, which freeShareable closes.
struct Shareable
{
    size_t size; // mapped bytes (whole pages)
    int fd;
};

// Book-keeping for shareable blocks and the client mappings made of them. A user mapping enters
// live and fresh together; fresh and removed are queues that each client process empties through
// the take functions. The descriptors in live and fresh are borrowed from blocks.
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

// For host memory, where the user address and the system address are the same.
void kernel::sim::registerUserRange (const void* base, size_t size)
{
    registerUserRange (uint64_t (reinterpret_cast<uintptr_t> (base)), base, size);
}

void kernel::sim::registerUserRange (uint64_t userAddress, const void* system, size_t size)
{
    UserRanges& r = UserRanges::get();
    std::lock_guard<std::mutex> lock (r.mutex);
    // Keyed by the current process, so unregister must run with the same process current.
    // Registering an address again replaces its range. The empty view means there is nothing to
    // unmap.
    r.request[UserRanges::Key (currentProcess(), uintptr_t (userAddress))] = UserRange { size, reinterpret_cast<uintptr_t> (system), {} };
}

void kernel::sim::unregisterUserRange (const void* base) { unregisterUserRange (uint64_t (reinterpret_cast<uintptr_t> (base))); }

void kernel::sim::unregisterUserRange (uint64_t userAddress)
{
    UserRanges& r = UserRanges::get();
    std::lock_guard<std::mutex> lock (r.mutex);
    r.request.erase (UserRanges::Key (currentProcess(), uintptr_t (userAddress)));
}

// On success, release runs once the range is withdrawn and the last locked MDL has let go. On
// false it is never called, so undoing the view stays with the caller.
bool kernel::sim::lendUserRange (uint32_t process, uint64_t userAddress, size_t size, void* view, std::function<void()> release)
{
    const auto base = uintptr_t (userAddress);
    // The last test refuses a range that wraps past the top of the address space.
    if (process == 0 || base == 0 || size == 0 || !view || base + size < base)
        return false;
    UserRanges& r = UserRanges::get();
    std::lock_guard<std::mutex> lock (r.mutex);
    if (r.overlapsLent (process, base, size))
        return false;
    r.lent[UserRanges::Key (process, base)] =
        UserRange { size, reinterpret_cast<uintptr_t> (view), std::make_shared<LentView> (std::move (release)) };
    return true;
}

// True means the range can no longer be resolved, not that its release has run: an MDL locked
// earlier may still hold the view.
bool kernel::sim::withdrawUserRange (uint32_t process, uint64_t userAddress)
{
    std::shared_ptr<LentView> last; // released outside the lock
    UserRanges& r = UserRanges::get();
    // Declared after last and therefore destroyed first: the mutex is free by the time release
    // runs, so a release that calls back into these functions does not deadlock.
    std::lock_guard<std::mutex> lock (r.mutex);
    auto it = r.lent.find (UserRanges::Key (process, uintptr_t (userAddress)));
    if (it == r.lent.end())
        return false;
    last = std::move (it->second.view);
    r.lent.erase (it);
    return true;
}

void kernel::sim::withdrawUserRanges (uint32_t process)
{
    // Collects the views so that their releases run after the inner block has dropped the mutex.
    std::vector<std::shared_ptr<LentView>> last;
    {
        UserRanges& r = UserRanges::get();
        std::lock_guard<std::mutex> lock (r.mutex);
        // Address 0 sorts before the process's other keys, so the walk covers exactly its ranges.
        for (auto it = r.lent.lower_bound (UserRanges::Key (process, 0)); it != r.lent.end() && it->first.first == process;)
        {
            last.push_back (std::move (it->second.view));
            it = r.lent.erase (it);
        }
        for (auto it = r.request.lower_bound (UserRanges::Key (process, 0)); it != r.request.end() && it->first.first == process;)
            it = r.request.erase (it);
    }
}

size_t kernel::sim::lentRangeCount (uint32_t process)
{
    UserRanges& r = UserRanges::get();
    std::lock_guard<std::mutex> lock (r.mutex);
    size_t n = 0;
    for (auto it = r.lent.lower_bound (UserRanges::Key (process, 0)); it != r.lent.end() && it->first.first == process; ++it)
        ++n;
    return n;
}

// Unlike lentRangeCount, this also covers views whose range is withdrawn but which a locked MDL
// still holds.
size_t kernel::sim::lentViewCount() { return size_t (LentView::live().load()); }

// Makes the next count calls of MmMapLockedPagesSpecifyCache return null, in user mode as well. A
// new count replaces what was left of the old one.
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
    // Splits the address at a 4 KB boundary: 0x12345678 gives StartVa 0x12345000 and ByteOffset
    // 0x678.
    mdl->StartVa = reinterpret_cast<PVOID> (v & ~uintptr_t (0xFFF));
    mdl->ByteOffset = ULONG (v & 0xFFF);
    mdl->ByteCount = length;
    return mdl;
}

namespace
{
// Lets go of the view a locked MDL holds (the last holder unmaps it).
void releaseLockedView (PMDL mdl)
{
    auto* hold = static_cast<std::shared_ptr<LentView>*> (mdl->LockedView);
    mdl->LockedView = nullptr;
    mdl->LockedSystemVa = nullptr;
    delete hold;
}
} // namespace

void IoFreeMdl (PMDL mdl)
{
    if (!mdl)
        return;
    // Freed while still locked: the pages it pinned are let go with it.
    releaseLockedView (mdl);
    ExFreePoolWithTag (mdl, kMdlTag);
}

// Failures raise before the MDL is touched, so a refused lock leaves it as it was. Kernel-mode
// addresses are taken as they are; user addresses are translated to the system address of their
// range.
void MmProbeAndLockPages (PMDL mdl, KPROCESSOR_MODE mode, LOCK_OPERATION)
{
    auto base = reinterpret_cast<uintptr_t> (MmGetMdlVirtualAddress (mdl));
    if (base == 0)
        ExRaiseStatus (STATUS_ACCESS_VIOLATION);
    uintptr_t system = base;
    std::shared_ptr<LentView> view;
    // A user address means something only in the current process's ranges.
    if (mode == UserMode && !UserRanges::get().resolve (kernel::sim::currentProcess(), base, mdl->ByteCount, &system, &view))
        ExRaiseStatus (STATUS_ACCESS_VIOLATION);
    // Drops the hold of an earlier lock. The new view is already held by then, so locking the same
    // range again does not unmap it in between.
    releaseLockedView (mdl);
    mdl->LockedSystemVa = reinterpret_cast<PVOID> (system);
    if (view)
        mdl->LockedView = new std::shared_ptr<LentView> (std::move (view));
    mdl->MdlFlags |= MDL_PAGES_LOCKED;
}

// Unlocking also ends the system mapping, since its address may lie in the view released here.
// After a bug check for an unlocked MDL the same clearing still runs.
void MmUnlockPages (PMDL mdl)
{
    if (!(mdl->MdlFlags & MDL_PAGES_LOCKED))
        kernel::detail::bugCheck ("PFN_LIST_CORRUPT MmUnlockPages of an MDL that is not locked");
    mdl->MdlFlags &= USHORT (~(MDL_PAGES_LOCKED | MDL_MAPPED_TO_SYSTEM_VA));
    mdl->MappedSystemVa = nullptr;
    releaseLockedView (mdl);
}

// The flag makes MmGetSystemAddressForMdlSafe hand out this address directly, without a mapping
// call that could fail.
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
        // Called before the lock below is taken, because shareableFd locks the same non-recursive
        // mutex.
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
        // The record borrows the block's descriptor; takeNewUserMappings duplicates it for the
        // client.
        m.live.push_back (kernel::sim::UserMapping { process, uint64_t (reinterpret_cast<uintptr_t> (va)), mdl->ByteCount, fd, offset });
        m.fresh.push_back (m.live.back());
        return va;
    }
    // A locked user buffer has its translated address here; an MDL that was never locked falls
    // back to its own address.
    mdl->MappedSystemVa = mdl->LockedSystemVa ? mdl->LockedSystemVa : MmGetMdlVirtualAddress (mdl);
    mdl->MdlFlags |= MDL_MAPPED_TO_SYSTEM_VA;
    return mdl->MappedSystemVa;
}

// Serves both kinds of mapping. A base with no user mapping on record is a system mapping, for
// which only the MDL's fields are reset.
void MmUnmapLockedPages (PVOID base, PMDL mdl)
{
    {
        Mappings& m = Mappings::get();
        std::lock_guard<std::mutex> lock (m.mutex);
        auto a = uint64_t (reinterpret_cast<uintptr_t> (base));
        // Every process sees a range at the driver's address: unmap the calling process's mapping
        // when it has one, so another process's mapping of the same range stays.
        const uint32_t process = kernel::sim::currentProcess();
        auto it = std::find_if (m.live.begin(), m.live.end(), [&] (const auto& u) { return u.address == a && u.process == process; });
        // No mapping for the current process: take the first one at this address, whichever
        // process it belongs to.
        if (it == m.live.end())
            it = std::find_if (m.live.begin(), m.live.end(), [&] (const auto& u) { return u.address == a; });
        if (it != m.live.end())
        {
            // Queued for the process that owns the mapping, which may not be the current one.
            m.removed.emplace_back (it->process, a);
            m.live.erase (it);
        }
    }
    mdl->MdlFlags &= USHORT (~MDL_MAPPED_TO_SYSTEM_VA);
    mdl->MappedSystemVa = nullptr;
}

// Repeated calls return the first mapping. After a failed one the flag is still clear, so the next
// call tries again.
PVOID MmGetSystemAddressForMdlSafe (PMDL mdl, ULONG priority)
{
    if (mdl->MdlFlags & (MDL_MAPPED_TO_SYSTEM_VA | MDL_SOURCE_IS_NONPAGED_POOL))
        return mdl->MappedSystemVa;
    return MmMapLockedPagesSpecifyCache (mdl, KernelMode, MmCached, nullptr, FALSE, priority);
}

// Plain pool memory; the address limit is ignored. The tag must match the one used in
// MmFreeContiguousMemory.
PVOID MmAllocateContiguousMemory (SIZE_T size, PHYSICAL_ADDRESS)
{
    return ExAllocatePoolWithTag (NonPagedPool, size, 0x746E6F43); // "Cont"
}

void MmFreeContiguousMemory (PVOID base)
{
    if (base)
        ExFreePoolWithTag (base, 0x746E6F43);
}

// Physical and virtual addresses are the same number here, so a block that is contiguous in one is
// contiguous in the other.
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

// Returns null on failure, with the descriptor closed. A size of 0 also ends there, since mmap
// refuses an empty mapping.
void* allocateShareable (size_t size)
{
    size_t page = size_t (sysconf (_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 5000 gives 9095 / 4096 = 2 pages, or 8192
    // bytes.
    size_t mapped = (size + page - 1) / page * page;
    int fd = memfd_create ("tl-kernel-pool", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (ftruncate (fd, off_t (mapped)) != 0)
    {
        close (fd);
        return nullptr;
    }
    // Shared, so that the driver's writes show up in a client's mapping of the same file.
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

// A pointer that allocateShareable did not return is ignored.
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
    // Only after the records are gone: once closed, the descriptor number can be reused by a new
    // block, and leftover records would then point at the wrong memory.
    munmap (p, s.size);
    close (s.fd);
}

// Returns -1 unless the whole range lies in one block. For 8192 mapped bytes, 5000 bytes at offset
// 4096 exceed the 4096 left and are refused. The descriptor still belongs to the block, so callers
// must not close it; offset is set only on success.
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

// Hands over each new mapping once. The caller owns the returned descriptors and must close them.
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
            // Duplicated under the lock, which freeShareable needs to remove the block before it
            // closes the original.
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

// Addresses this process should unmap, each reported once and in the order of removal.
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

// Forgets the process without queuing removals, so nothing is left for it to collect.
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

// Includes mappings whose client has not yet collected them.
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
