// Floating-point and SSE state save and restore (FXSAVE/FXRSTOR).
#include "Internal.h"

#include <cstring>

namespace
{
constexpr ULONG kSaveMagic = 0x46585356; // marks a record that holds a saved state

void* roundUp16 (void* p)
{
    auto v = reinterpret_cast<uintptr_t> (p);
    return reinterpret_cast<void*> ((v + 15) & ~uintptr_t (15));
}
} // namespace

namespace kernel
{

void fxsaveRoundedUp (void* area)
{
    void* image = roundUp16 (area);
    asm volatile("fwait\n\tfxsave64 (%0)" : : "r"(image) : "memory");
}

void fxrstorRoundedUp (void* area)
{
    void* image = roundUp16 (area);
    asm volatile("fxrstor64 (%0)\n\tfwait" : : "r"(image) : "memory");
}

} // namespace kernel

NTSTATUS KeSaveFloatingPointState (PKFLOATING_SAVE save)
{
    if (!save)
        return STATUS_INVALID_PARAMETER;
    if (KeGetCurrentIrql() > DISPATCH_LEVEL)
        return STATUS_INVALID_LEVEL;
    asm volatile("fwait\n\tfxsave64 (%0)" : : "r"(save->Image) : "memory");
    save->Magic = kSaveMagic;
    return STATUS_SUCCESS;
}

NTSTATUS KeRestoreFloatingPointState (PKFLOATING_SAVE save)
{
    if (!save || save->Magic != kSaveMagic)
        return STATUS_INVALID_PARAMETER;
    asm volatile("fxrstor64 (%0)\n\tfwait" : : "r"(save->Image) : "memory");
    save->Magic = 0;
    return STATUS_SUCCESS;
}
