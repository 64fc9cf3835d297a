#pragma once
// Shared fixtures of the codec tests: the three codec sets as tables, guarded buffers at any
// alignment, and a way to leave junk in the vector registers before a call.
#include "codecs/DmaCodecTable.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace codectest
{

enum class SetKind
{
    scalar,
    integer,
    sse2,
};

const char* setName (SetKind kind);

/// A table holding exactly one set (the integer one falls back to scalar where it has no routine).
const DmaCodecTableType& tableOf (SetKind kind);

constexpr uint8_t kCanary = 0xA5;

/// A buffer with canary bytes around the usable part, which starts at a chosen misalignment.
class GuardedBuffer
{
public:
    GuardedBuffer (size_t size, size_t misalign, uint8_t fill = kCanary);
    uint8_t* data() { return mStorage.data() + mStart; }
    const uint8_t* data() const { return mStorage.data() + mStart; }
    size_t size() const { return mSize; }
    /// The whole storage, canaries included, for comparing two buffers byte for byte.
    const std::vector<uint8_t>& storage() const { return mStorage; }
    /// True when every byte outside [data(), data() + size()) still holds its canary.
    bool guardsIntact() const;
    int32_t sample (size_t index) const;
    void setSample (size_t index, uint32_t value);

private:
    static constexpr size_t kGuard = 64;
    std::vector<uint8_t> mStorage;
    size_t mStart;
    size_t mSize;
};

/// Fills every SSE register with ones, so a routine that relies on a register's old content fails.
void dirtyVectorRegisters();

/// Calls a codec the way the streaming engine does: between the table's hooks.
int32_t runDecoder (const DmaCodecTableType& table, DmaDecoder decoder, DmaCodecCall* call);
uint32_t runEncoder (const DmaCodecTableType& table, DmaEncoder encoder, DmaCodecCall* call);

std::vector<uint8_t> randomBytes (std::mt19937& rng, size_t n);

/// Offset of frame f of an encoder slot's layout (48-byte frames, interrupt gaps before 9 and 19).
size_t encodedFrameOffset (const DmaEncoderSlotInfo& slot, int frame);

} // namespace codectest
