#pragma once
// Codec table of the bit-plane ("lane") transfer format and of the NEXVA block format.
//
// Host side of every codec: interleaved signed 32-bit little-endian samples, 24-bit audio value in
// bits 31..8. Decoders write bits 7..0 as zero, encoders ignore them.
//
// Lane format: a frame is two halves, A (channels 0, 2, 4, ...) then B (channels 1, 3, 5, ...).
// Word j of a half holds bit 31-j of the host sample of every lane; lane k is bit k of each word.
// Device to host the halves have 24 used words and 8 trailer words (8-bit words: 64-byte frames,
// 8 per 512-byte block; 16-bit little-endian words: 128-byte frames, 4 per block). Host to device
// the words are bytes and a frame is 48 bytes without trailers, 10 frames per bulk block (480 of
// its 512 bytes) or 20 frames in a 964-byte interrupt packet with 2-byte gaps at 432 and 914.
#include <cstddef>
#include <cstdint>

/// The record every codec is called with. Callers always provide it at its full size.
struct DmaCodecCall
{
    const void* source = nullptr; ///< decoder: one 512-byte transfer block; encoder: host samples
    void* destination = nullptr;  ///< decoder: host samples; encoder: transfer bytes
    int32_t* carry = nullptr;     ///< per-device carry sample of the mirror and shifted encoders
    uint64_t scratch[7] = {};     ///< a routine may overwrite these; nobody relies on them
};
static_assert (sizeof (DmaCodecCall) == 80, "the call record is 80 bytes");

/// Returns the number of host samples written for one 512-byte block (also with no record).
using DmaDecoder = int32_t (*) (DmaCodecCall*);
/// Returns the number of host bytes consumed per call (also with no record).
using DmaEncoder = uint32_t (*) (DmaCodecCall*);
/// Processor-state hook: takes a state area of at least kDmaStateAreaBytes.
using DmaStateHook = void (*) (void*);

constexpr int kDmaDecoderSlotCount = 16;
constexpr int kDmaEncoderSlotCount = 18;
constexpr size_t kDmaBlockBytes = 512;           ///< one decoder call, one bulk transfer block
constexpr size_t kDmaBulkEncodeBytes = 480;      ///< what a bulk-layout encoder writes
constexpr size_t kDmaInterruptEncodeBytes = 964; ///< the span of an interrupt-layout encoder
constexpr size_t kDmaInterruptGap0 = 432;        ///< two bytes the encoder never writes
constexpr size_t kDmaInterruptGap1 = 914;        ///< two bytes the encoder never writes
constexpr size_t kDmaStateAreaBytes = 527;       ///< 512-byte image plus room to align it to 16

struct DmaCodecTableType
{
    DmaDecoder dmaDecodeBlock08;
    DmaDecoder dmaDecodeBlock16;
    DmaDecoder dmaDecodeBlock32;
    DmaEncoder dmaEncodeBlock08;
    DmaEncoder dmaEncodeBlock16;
    DmaEncoder dmaEncodeBlock32;
    DmaDecoder decoders[kDmaDecoderSlotCount];
    DmaEncoder encoders[kDmaEncoderSlotCount];
    DmaStateHook dmaSaveHook;
    DmaStateHook dmaRestoreHook;
};
static_assert (sizeof (DmaCodecTableType) == 42 * sizeof (void*), "40 codecs and two hooks");

/// The driver's one codec table. Written only by initDMACodecTable at driver entry.
extern DmaCodecTableType DmaCodecTable;

/// Fills DmaCodecTable. Type 1: scalar only; 2: integer-register set; 3 and any other type: the
/// SSE2 set with the state-saving hooks (when cpuHasFeature(2)); 0 is what the driver uses.
void initDMACodecTable (int32_t type);

/// The same steps on any table, with the feature query injectable (tests use a query that says no).
using CpuFeatureQuery = int32_t (*) (int32_t feature);
void initDMACodecTable (DmaCodecTableType& table, int32_t type, CpuFeatureQuery query);

/// The three installers initDMACodecTable runs, usable on their own.
void installCCodecs (DmaCodecTableType& table);
void installIntegerCodecs (DmaCodecTableType& table);
void installSse2Codecs (DmaCodecTableType& table);

/// Answers 1 for features 1 to 4 (SSE2 is feature 2 and taken as present) and 0 otherwise.
int32_t cpuHasFeature (int32_t feature);

/// Hooks of the scalar and integer-register sets: they do nothing.
void noSaveHook (void* area);
void noRestoreHook (void* area);

/// Saves the x87/MMX/SSE state as a 512-byte FXSAVE image at the area rounded up to 16 bytes.
void saveFpuState (void* area);
/// Reloads the image that saveFpuState stored in the same area.
void restoreFpuState (void* area);

/// Adds src1[0..n1) to dst[0..n1) and src2[0..n2) to dst[n1..n1+n2), wrapping at 32 bits.
/// A null dst returns at once; a zero count skips its run.
void mixAddInt32 (int32_t* dst, const int32_t* src1, uint32_t n1, const int32_t* src2, uint32_t n2);

// ---- Geometry of the numbered slots, as data ---------------------------------------------------

struct DmaDecoderSlotInfo
{
    const char* name;
    int lanes;     ///< lanes per half; channels = 2 * lanes
    int wordBytes; ///< 1 (16-channel container) or 2 (32-channel container)
    int frames;    ///< frames per 512-byte block
    int32_t count; ///< returned host samples
};

enum class DmaLayout
{
    bulk,
    interrupt
};

enum class DmaLane4
{
    plain,   ///< lane 4 carries channels 8 and 9 like any lane (or nothing with fewer channels)
    mirror,  ///< lane 4: half A the carry, half B host channel 2k; the carry becomes 2k + 1
    shifted, ///< lane 4: half A the carry, half B host channel 8; the carry becomes channel 9
};

struct DmaEncoderSlotInfo
{
    const char* name;
    int channels; ///< host channels per frame
    int lanes;    ///< lanes filled per half
    DmaLayout layout;
    int frames;     ///< frames per call
    uint32_t count; ///< returned host bytes
    DmaLane4 lane4;
    int mirrorPair; ///< pair k of the mirror encoders (host channels 2k, 2k + 1)
};

extern const DmaDecoderSlotInfo kDmaDecoderSlots[kDmaDecoderSlotCount];
extern const DmaEncoderSlotInfo kDmaEncoderSlots[kDmaEncoderSlotCount];

/// True where the integer-register set has its own routine for an encoder slot.
constexpr bool dmaEncoderSlotHasInteger (int slot) { return (slot >= 0 && slot <= 5) || (slot >= 12 && slot <= 16); }
