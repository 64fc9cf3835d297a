// Memory a process lends to the kernel drivers beyond one request (a block the driver keeps locked):
// committed, zeroed, read-write pages backed by a memory file that the device host maps as well, so
// the driver and this process see the same bytes. A block is lent when it is allocated (and again
// after the device host's connection was made anew); a driver's locked view of it stays valid after
// VirtualFree or this process's end, until the driver unlocks it.
#pragma once

#include "win32/Types.h"

#include <cstddef>

namespace win32
{

constexpr DWORD MEM_COMMIT = 0x1000;
constexpr DWORD MEM_RESERVE = 0x2000;
constexpr DWORD MEM_RELEASE = 0x8000;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;

// A new block (address null) of committed read-write pages, its size rounded up to whole pages; null
// with the last error set for any other request.
void* VirtualAlloc (void* address, size_t size, DWORD allocationType, DWORD protect);
// Releases a whole block: its base, size 0 and MEM_RELEASE.
BOOL VirtualFree (void* address, size_t size, DWORD freeType);

} // namespace win32
