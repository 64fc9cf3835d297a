// Pool memory and the kernel debug print of the simulated WDM kernel.
#pragma once

#include "kernel/NtDef.h"

enum POOL_TYPE
{
    NonPagedPool = 0,
    PagedPool = 1,
    NonPagedPoolNx = 512
};

// Tags are four characters stored little-endian, as in 'Zqcr'.
PVOID ExAllocatePoolWithTag (POOL_TYPE type, SIZE_T size, ULONG tag);
PVOID ExAllocatePool (POOL_TYPE type, SIZE_T size);
void ExFreePoolWithTag (PVOID p, ULONG tag);
void ExFreePool (PVOID p);

// Raises a status as the kernel's structured exceptions do: as a kernel::NtException.
[[noreturn]] void ExRaiseStatus (NTSTATUS status);

// The kernel debug print. Besides the C conversions it understands %ws and %S (16-bit text),
// %wZ (UNICODE_STRING*), %Z (ANSI_STRING*) and the I64 and I length prefixes. Output is kept per line.
ULONG DbgPrint (PCSTR format, ...);
ULONG DbgPrintEx (ULONG componentId, ULONG level, PCSTR format, ...);
ULONG vDbgPrint (PCSTR format, __builtin_va_list args);

namespace kernel
{
struct NtException
{
    NTSTATUS status;
};
} // namespace kernel
