// The capture stream's input queue: one producer (the USB driver's data functions at DISPATCH_LEVEL),
// one consumer (the capture reader); the count changes with interlocked operations.
#pragma once

#include "kernel/Wdm.h"
#include "zqcore/coreallocated.h"

struct MidiByteRing : Core::Allocated
{
    static constexpr ULONG kSize = 32768;
    static constexpr ULONG kMask = 0x7FFF;

    volatile LONG count;
    UCHAR data[kSize];
    ULONG writeIndex;
    ULONG readIndex;

    // Answers the number of bytes stored (fewer than `n` when the ring is full).
    ULONG write (const UCHAR* bytes, ULONG n);
    // Answers the number of bytes read; a null destination skips them.
    ULONG read (UCHAR* destination, ULONG wanted);
    void reset();
    ULONG size() const { return ULONG (__atomic_load_n (&count, __ATOMIC_SEQ_CST)); }
};

static_assert (sizeof (MidiByteRing) == 32780, "input queue block");
