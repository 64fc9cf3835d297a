// Blocks of memory files, lent to the device host.
#include "win32/VirtualMemory.h"

#include "DeviceConnection.h"
#include "win32/LastError.h"
#include "win32/UniqueFd.h"

#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace win32
{

namespace
{

struct Block
{
    size_t size = 0;
    UniqueFd fd;
    uint64_t lentOn = 0; // the connection that knows the block, 0 when none does
};

std::mutex gMutex;
std::map<uintptr_t, Block> gBlocks;

// Hands the block's file to the device host on the current connection.
void lendLocked (uintptr_t base, Block& b)
{
    const uint64_t generation = detail::devhostGeneration();
    if (!generation)
        return; // no host: lent when one is reached
    devhost::Writer w;
    w.u64 (uint64_t (base));
    w.u64 (uint64_t (b.size));
    std::vector<uint8_t> reply;
    NTSTATUS status = 0;
    const int fd = b.fd.get();
    if (detail::devhostCall (devhost::Op::lend, w, reply, status, &fd, 1) && status >= 0)
        b.lentOn = generation;
}

void withdrawLocked (uintptr_t base, const Block& b)
{
    if (!b.lentOn || b.lentOn != detail::devhostGeneration())
        return;
    devhost::Writer w;
    w.u64 (uint64_t (base));
    std::vector<uint8_t> reply;
    NTSTATUS status = 0;
    detail::devhostCall (devhost::Op::withdraw, w, reply, status);
}

} // namespace

void* VirtualAlloc (void* address, size_t size, DWORD allocationType, DWORD protect)
{
    const auto page = size_t (sysconf (_SC_PAGESIZE));
    if (address)
    {
        SetLastError (ERROR_INVALID_ADDRESS);
        return nullptr;
    }
    if (size == 0 || size > (size_t (1) << 40) || !(allocationType & MEM_COMMIT) || (allocationType & ~(MEM_COMMIT | MEM_RESERVE)) ||
        protect != PAGE_READWRITE)
    {
        SetLastError (ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const size_t length = (size + page - 1) / page * page;
    UniqueFd fd (memfd_create ("tl-lent", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    // Sealed against shrinking so that the host's view can never lose its pages.
    if (!fd || ftruncate (fd.get(), off_t (length)) != 0 || fcntl (fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
    {
        SetLastError (ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* p = mmap (nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (p == MAP_FAILED)
    {
        SetLastError (ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock (gMutex);
    Block& b = gBlocks[reinterpret_cast<uintptr_t> (p)];
    b.size = length;
    b.fd = std::move (fd);
    lendLocked (reinterpret_cast<uintptr_t> (p), b);
    return p;
}

BOOL VirtualFree (void* address, size_t size, DWORD freeType)
{
    if (freeType != MEM_RELEASE || size != 0)
    {
        SetLastError (ERROR_INVALID_PARAMETER);
        return FALSE_;
    }
    std::lock_guard<std::mutex> lock (gMutex);
    auto it = gBlocks.find (reinterpret_cast<uintptr_t> (address));
    if (!address || it == gBlocks.end())
    {
        SetLastError (ERROR_INVALID_ADDRESS);
        return FALSE_;
    }
    withdrawLocked (it->first, it->second);
    munmap (address, it->second.size);
    gBlocks.erase (it);
    return TRUE_;
}

namespace detail
{

void lendAgainAfterReconnect()
{
    std::lock_guard<std::mutex> lock (gMutex);
    if (gBlocks.empty())
        return;
    const uint64_t generation = devhostGeneration();
    if (!generation)
        return;
    for (auto& [base, b] : gBlocks)
        if (b.lentOn != generation)
            lendLocked (base, b);
}

} // namespace detail

} // namespace win32
