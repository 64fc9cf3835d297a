/*
 * Supplies what the codec tests share: one codec table per set, buffers that reveal stray writes,
 * and calls that run a codec between its table's save and restore hooks with all SSE registers
 * filled with ones. A test picks a table with tableOf, places its data in GuardedBuffer objects,
 * runs the codec through runDecoder or runEncoder and then checks the guards.
 */
#include "CodecTestSupport.h"

#include <cstring>

namespace codectest
{

const char* setName (SetKind kind)
{
    switch (kind)
    {
        case SetKind::scalar: return "scalar";
        case SetKind::integer: return "integer";
        case SetKind::sse2: return "sse2";
    }
    return "?";
}

const DmaCodecTableType& tableOf (SetKind kind)
{
    // Indexed by SetKind, so the order must follow the enum. The selector handed to
    // initDMACodecTable is a different number: 1 for scalar, 2 for integer and 0 for sse2. The
    // tables are built once, on first use.
    static const DmaCodecTableType tables[3] = {
        []
        {
            DmaCodecTableType t {};
            initDMACodecTable (t, 1, cpuHasFeature);
            return t;
        }(),
        []
        {
            DmaCodecTableType t {};
            initDMACodecTable (t, 2, cpuHasFeature);
            return t;
        }(),
        []
        {
            DmaCodecTableType t {};
            initDMACodecTable (t, 0, cpuHasFeature);
            return t;
        }(),
    };
    return tables[int (kind)];
}

GuardedBuffer::GuardedBuffer (size_t size, size_t misalign, uint8_t fill) : mStorage (size + 2 * kGuard + 16, kCanary), mSize (size)
{
    // the storage's own alignment is unknown: find a 16-byte boundary, then step off it
    const auto base = reinterpret_cast<uintptr_t> (mStorage.data()) + kGuard;
    // With base 8 past a boundary and misalign 3, the start is 64 + 8 + 3 = 75. The start is at
    // most 94, which leaves at least 50 canary bytes behind the usable part.
    mStart = kGuard + ((16 - (base & 15)) & 15) + (misalign & 15);
    std::memset (data(), fill, size);
}

bool GuardedBuffer::guardsIntact() const
{
    for (size_t i = 0; i < mStorage.size(); ++i)
        if ((i < mStart || i >= mStart + mSize) && mStorage[i] != kCanary)
            return false;
    return true;
}

int32_t GuardedBuffer::sample (size_t index) const
{
    int32_t v;
    // The bytes are copied because the usable part may start at an odd address. The index counts
    // 4-byte samples and is not checked.
    std::memcpy (&v, data() + 4 * index, 4);
    return v;
}

void GuardedBuffer::setSample (size_t index, uint32_t value) { std::memcpy (data() + 4 * index, &value, 4); }

void dirtyVectorRegisters()
{
    // Comparing a register with itself sets all its bits. The clobber list keeps the compiler from
    // holding live values in these registers across the statement.
    __asm__ volatile("pcmpeqd %%xmm0, %%xmm0\n\t"
                     "pcmpeqd %%xmm1, %%xmm1\n\t"
                     "pcmpeqd %%xmm2, %%xmm2\n\t"
                     "pcmpeqd %%xmm3, %%xmm3\n\t"
                     "pcmpeqd %%xmm4, %%xmm4\n\t"
                     "pcmpeqd %%xmm5, %%xmm5\n\t"
                     "pcmpeqd %%xmm6, %%xmm6\n\t"
                     "pcmpeqd %%xmm7, %%xmm7\n\t"
                     "pcmpeqd %%xmm8, %%xmm8\n\t"
                     "pcmpeqd %%xmm9, %%xmm9\n\t"
                     "pcmpeqd %%xmm10, %%xmm10\n\t"
                     "pcmpeqd %%xmm11, %%xmm11\n\t"
                     "pcmpeqd %%xmm12, %%xmm12\n\t"
                     "pcmpeqd %%xmm13, %%xmm13\n\t"
                     "pcmpeqd %%xmm14, %%xmm14\n\t"
                     "pcmpeqd %%xmm15, %%xmm15\n\t" ::
                         : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12",
                           "xmm13", "xmm14", "xmm15");
}

int32_t runDecoder (const DmaCodecTableType& table, DmaDecoder decoder, DmaCodecCall* call)
{
    alignas (16) unsigned char area[kDmaStateAreaBytes + 1];
    // The save must precede the junk fill, and the restore must get the same pointer, or the
    // caller's register state is lost. The extra byte in the area makes room for the odd start.
    table.dmaSaveHook (area + 1); // the hooks align the area themselves
    dirtyVectorRegisters();
    const int32_t n = decoder (call);
    table.dmaRestoreHook (area + 1);
    return n;
}

uint32_t runEncoder (const DmaCodecTableType& table, DmaEncoder encoder, DmaCodecCall* call)
{
    alignas (16) unsigned char area[kDmaStateAreaBytes + 1];
    table.dmaSaveHook (area + 1);
    dirtyVectorRegisters();
    const uint32_t n = encoder (call);
    table.dmaRestoreHook (area + 1);
    return n;
}

std::vector<uint8_t> randomBytes (std::mt19937& rng, size_t n)
{
    std::vector<uint8_t> v (n);
    for (auto& b : v)
        b = uint8_t (rng());
    return v;
}

size_t encodedFrameOffset (const DmaEncoderSlotInfo& slot, int frame)
{
    // In the interrupt layout frame 8 ends at byte 432 and frame 9 starts at 434; frame 19 starts
    // at 912 + 4 = 916 and ends at 964.
    size_t offset = 48u * size_t (frame);
    if (slot.layout == DmaLayout::interrupt)
        offset += (frame >= 9 ? 2 : 0) + (frame >= 19 ? 2 : 0);
    return offset;
}

} // namespace codectest
