// Processor-state hooks of the SSE2 set: a 512-byte FXSAVE image in the caller's area.
#include "codecs/DmaCodecTable.h"

#include <cstdint>

namespace
{

/// FXSAVE/FXRSTOR need a 16-byte aligned image; the area is kDmaStateAreaBytes so that it fits.
inline void* alignedImage (void* area) { return reinterpret_cast<void*> ((reinterpret_cast<uintptr_t> (area) + 15) & ~uintptr_t (15)); }

} // namespace

void saveFpuState (void* area)
{
    void* image = alignedImage (area);
    __asm__ volatile("fwait\n\tfxsave64 %0" : "=m"(*static_cast<char (*)[512]> (image)) : : "memory");
}

void restoreFpuState (void* area)
{
    void* image = alignedImage (area);
    __asm__ volatile("fxrstor64 %0\n\tfwait" : : "m"(*static_cast<const char (*)[512]> (image)) : "memory");
}
