// Memory descriptor lists and contiguous memory of the simulated WDM kernel. Kernel buffers have one
// address space, so their system address is the buffer itself; a locked range a client process lent
// has the device host's view of it as its system address.
#pragma once

#include "kernel/NtDef.h"

struct IRP;

constexpr USHORT MDL_MAPPED_TO_SYSTEM_VA = 0x0001;
constexpr USHORT MDL_PAGES_LOCKED = 0x0002;
constexpr USHORT MDL_SOURCE_IS_NONPAGED_POOL = 0x0004;

struct MDL
{
    MDL* Next;
    SHORT Size;
    USHORT MdlFlags;
    PVOID MappedSystemVa;
    PVOID StartVa;
    ULONG ByteCount;
    ULONG ByteOffset;
    // Of a locked user range: the system address of the buffer and the hold that keeps its view mapped.
    PVOID LockedSystemVa;
    void* LockedView;
};
using PMDL = MDL*;

enum LOCK_OPERATION
{
    IoReadAccess = 0,
    IoWriteAccess = 1,
    IoModifyAccess = 2
};
enum MEMORY_CACHING_TYPE
{
    MmNonCached = 0,
    MmCached = 1,
    MmWriteCombined = 2
};
enum MM_PAGE_PRIORITY
{
    LowPagePriority = 0,
    NormalPagePriority = 16,
    HighPagePriority = 32
};

PMDL IoAllocateMdl (PVOID virtualAddress, ULONG length, BOOLEAN secondaryBuffer, BOOLEAN chargeQuota, IRP* irp);
void IoFreeMdl (PMDL mdl);
// Raises kernel::NtException (STATUS_ACCESS_VIOLATION) when the range cannot be locked in that mode.
void MmProbeAndLockPages (PMDL mdl, KPROCESSOR_MODE mode, LOCK_OPERATION operation);
void MmUnlockPages (PMDL mdl);
void MmBuildMdlForNonPagedPool (PMDL mdl);
PVOID MmMapLockedPagesSpecifyCache (PMDL mdl, KPROCESSOR_MODE mode, MEMORY_CACHING_TYPE cache, PVOID requestedAddress,
                                    ULONG bugCheckOnFailure, ULONG priority);
void MmUnmapLockedPages (PVOID baseAddress, PMDL mdl);
PVOID MmGetSystemAddressForMdlSafe (PMDL mdl, ULONG priority);
inline PVOID MmGetMdlVirtualAddress (PMDL mdl) { return static_cast<char*> (mdl->StartVa) + mdl->ByteOffset; }
inline ULONG MmGetMdlByteCount (PMDL mdl) { return mdl->ByteCount; }

union PHYSICAL_ADDRESS
{
    struct
    {
        ULONG LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
PVOID MmAllocateContiguousMemory (SIZE_T size, PHYSICAL_ADDRESS highestAcceptable);
void MmFreeContiguousMemory (PVOID base);
PVOID MmAllocateContiguousMemorySpecifyCache (SIZE_T size, PHYSICAL_ADDRESS lowest, PHYSICAL_ADDRESS highest, PHYSICAL_ADDRESS boundary,
                                              MEMORY_CACHING_TYPE cache);
void MmFreeContiguousMemorySpecifyCache (PVOID base, SIZE_T size, MEMORY_CACHING_TYPE cache);
PHYSICAL_ADDRESS MmGetPhysicalAddress (PVOID base);
