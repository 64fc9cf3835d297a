// The codec table, its set-up and the geometry of its slots.
#include "codecs/DmaCodecs.h"

// Zero-initialised, so every codec and hook pointer is null until initDMACodecTable has run;
// nothing may be called through the table before that.
DmaCodecTableType DmaCodecTable = {};

// Entry i describes table.decoders[i], whichever set is installed, so the order here must match
// the installers. The count is 2 * lanes * frames: slot 7 gives 2 * 8 * 8 = 128 samples, slot 8
// gives 2 * 9 * 4 = 72.
const DmaDecoderSlotInfo kDmaDecoderSlots[kDmaDecoderSlotCount] = {
    { "dmaDecode16To02At32Bit", 1, 1, 8, 16 },   { "dmaDecode16To04At32Bit", 2, 1, 8, 32 },   { "dmaDecode16To06At32Bit", 3, 1, 8, 48 },
    { "dmaDecode16To08At32Bit", 4, 1, 8, 64 },   { "dmaDecode16To10At32Bit", 5, 1, 8, 80 },   { "dmaDecode16To12At32Bit", 6, 1, 8, 96 },
    { "dmaDecode16To14At32Bit", 7, 1, 8, 112 },  { "dmaDecode16To16At32Bit", 8, 1, 8, 128 },  { "dmaDecode32To18At32Bit", 9, 2, 4, 72 },
    { "dmaDecode32To20At32Bit", 10, 2, 4, 80 },  { "dmaDecode32To22At32Bit", 11, 2, 4, 88 },  { "dmaDecode32To24At32Bit", 12, 2, 4, 96 },
    { "dmaDecode32To26At32Bit", 13, 2, 4, 104 }, { "dmaDecode32To28At32Bit", 14, 2, 4, 112 }, { "dmaDecode32To30At32Bit", 15, 2, 4, 120 },
    { "dmaDecode32To32At32Bit", 16, 2, 4, 128 },
};

// Entry i describes table.encoders[i]. The count is channels * 4 bytes * frames, so slot 7 gives
// 16 * 4 * 20 = 1280. It follows host channels, not lanes: the mirror entries fill five lanes but
// still consume 8 * 4 * 10 = 320 bytes, because lane 4 repeats a pair already in the frame.
const DmaEncoderSlotInfo kDmaEncoderSlots[kDmaEncoderSlotCount] = {
    { "dmaEncode02To16At32Bit", 2, 1, DmaLayout::bulk, 10, 80, DmaLane4::plain, 0 },
    { "dmaEncode04To16At32Bit", 4, 2, DmaLayout::bulk, 10, 160, DmaLane4::plain, 0 },
    { "dmaEncode06To16At32Bit", 6, 3, DmaLayout::bulk, 10, 240, DmaLane4::plain, 0 },
    { "dmaEncode08To16At32Bit", 8, 4, DmaLayout::bulk, 10, 320, DmaLane4::plain, 0 },
    { "dmaEncode06To16At32BitInterrupt", 6, 3, DmaLayout::interrupt, 20, 480, DmaLane4::plain, 0 },
    { "dmaEncode08To16At32BitInterrupt", 8, 4, DmaLayout::interrupt, 20, 640, DmaLane4::plain, 0 },
    { "dmaEncode10To16At32BitInterrupt", 10, 5, DmaLayout::interrupt, 20, 800, DmaLane4::plain, 0 },
    { "dmaEncode16To16At32BitInterrupt", 16, 8, DmaLayout::interrupt, 20, 1280, DmaLane4::plain, 0 },
    { "dmaEncode10To16At32Bit", 10, 5, DmaLayout::bulk, 10, 400, DmaLane4::plain, 0 },
    { "dmaEncode12To16At32Bit", 12, 6, DmaLayout::bulk, 10, 480, DmaLane4::plain, 0 },
    { "dmaEncode14To16At32Bit", 14, 7, DmaLayout::bulk, 10, 560, DmaLane4::plain, 0 },
    { "dmaEncode16To16At32Bit", 16, 8, DmaLayout::bulk, 10, 640, DmaLane4::plain, 0 },
    { "dmaEncode08To16At32BitMirror0", 8, 5, DmaLayout::bulk, 10, 320, DmaLane4::mirror, 0 },
    { "dmaEncode08To16At32BitMirror1", 8, 5, DmaLayout::bulk, 10, 320, DmaLane4::mirror, 1 },
    { "dmaEncode08To16At32BitMirror2", 8, 5, DmaLayout::bulk, 10, 320, DmaLane4::mirror, 2 },
    { "dmaEncode08To16At32BitMirror3", 8, 5, DmaLayout::bulk, 10, 320, DmaLane4::mirror, 3 },
    { "dmaEncode10To16At32BitShifted", 10, 5, DmaLayout::bulk, 10, 400, DmaLane4::shifted, 0 },
    { "dmaEncode10To16At32BitShiftedInterrupt", 10, 5, DmaLayout::interrupt, 20, 800, DmaLane4::shifted, 0 },
};

// Stores all 40 codec pointers, which makes it the one installer that can fill an empty table by
// itself. It leaves the two hooks as they were.
void installCCodecs (DmaCodecTableType& table)
{
    table.dmaDecodeBlock08 = dmaDecodeBlock08;
    table.dmaDecodeBlock16 = dmaDecodeBlock16;
    table.dmaDecodeBlock32 = dmaDecodeBlock32;
    table.dmaEncodeBlock08 = dmaEncodeBlock08;
    table.dmaEncodeBlock16 = dmaEncodeBlock16;
    table.dmaEncodeBlock32 = dmaEncodeBlock32;
    table.decoders[0] = dmaDecode16To02At32Bit;
    table.decoders[1] = dmaDecode16To04At32Bit;
    table.decoders[2] = dmaDecode16To06At32Bit;
    table.decoders[3] = dmaDecode16To08At32Bit;
    table.decoders[4] = dmaDecode16To10At32Bit;
    table.decoders[5] = dmaDecode16To12At32Bit;
    table.decoders[6] = dmaDecode16To14At32Bit;
    table.decoders[7] = dmaDecode16To16At32Bit;
    // The index is channels / 2 - 1, so 18 channels land in slot 8, the first with two-byte words.
    table.decoders[8] = dmaDecode32To18At32Bit;
    table.decoders[9] = dmaDecode32To20At32Bit;
    table.decoders[10] = dmaDecode32To22At32Bit;
    table.decoders[11] = dmaDecode32To24At32Bit;
    table.decoders[12] = dmaDecode32To26At32Bit;
    table.decoders[13] = dmaDecode32To28At32Bit;
    table.decoders[14] = dmaDecode32To30At32Bit;
    table.decoders[15] = dmaDecode32To32At32Bit;
    table.encoders[0] = dmaEncode02To16At32Bit;
    table.encoders[1] = dmaEncode04To16At32Bit;
    table.encoders[2] = dmaEncode06To16At32Bit;
    table.encoders[3] = dmaEncode08To16At32Bit;
    table.encoders[4] = dmaEncode06To16At32BitInterrupt;
    table.encoders[5] = dmaEncode08To16At32BitInterrupt;
    table.encoders[6] = dmaEncode10To16At32BitInterrupt;
    table.encoders[7] = dmaEncode16To16At32BitInterrupt;
    table.encoders[8] = dmaEncode10To16At32Bit;
    table.encoders[9] = dmaEncode12To16At32Bit;
    table.encoders[10] = dmaEncode14To16At32Bit;
    table.encoders[11] = dmaEncode16To16At32Bit;
    table.encoders[12] = dmaEncode08To16At32BitMirror0;
    table.encoders[13] = dmaEncode08To16At32BitMirror1;
    table.encoders[14] = dmaEncode08To16At32BitMirror2;
    table.encoders[15] = dmaEncode08To16At32BitMirror3;
    table.encoders[16] = dmaEncode10To16At32BitShifted;
    table.encoders[17] = dmaEncode10To16At32BitShiftedInterrupt;
}

// Stores 33 of the 40 codecs and leaves encoder slots 6 to 11 and 17 untouched. On a fresh table
// installCCodecs must run first, or those seven stay null. The set of encoder slots written here
// has to agree with dmaEncoderSlotHasInteger.
void installIntegerCodecs (DmaCodecTableType& table)
{
    table.dmaDecodeBlock08 = dmaDecodeBlock08;
    table.dmaDecodeBlock16 = dmaDecodeBlock16;
    table.dmaDecodeBlock32 = dmaDecodeBlock32;
    table.dmaEncodeBlock08 = dmaEncodeBlock08;
    table.dmaEncodeBlock16 = dmaEncodeBlock16;
    table.dmaEncodeBlock32 = dmaEncodeBlock32;
    table.decoders[0] = dmaDecode16To02At32BitInt;
    table.decoders[1] = dmaDecode16To04At32BitInt;
    table.decoders[2] = dmaDecode16To06At32BitInt;
    table.decoders[3] = dmaDecode16To08At32BitInt;
    table.decoders[4] = dmaDecode16To10At32BitInt;
    table.decoders[5] = dmaDecode16To12At32BitInt;
    table.decoders[6] = dmaDecode16To14At32BitInt;
    table.decoders[7] = dmaDecode16To16At32BitInt;
    table.decoders[8] = dmaDecode32To18At32BitInt;
    table.decoders[9] = dmaDecode32To20At32BitInt;
    table.decoders[10] = dmaDecode32To22At32BitInt;
    table.decoders[11] = dmaDecode32To24At32BitInt;
    table.decoders[12] = dmaDecode32To26At32BitInt;
    table.decoders[13] = dmaDecode32To28At32BitInt;
    table.decoders[14] = dmaDecode32To30At32BitInt;
    table.decoders[15] = dmaDecode32To32At32BitInt;
    table.encoders[0] = dmaEncode02To16At32BitInt;
    table.encoders[1] = dmaEncode04To16At32BitInt;
    table.encoders[2] = dmaEncode06To16At32BitInt;
    table.encoders[3] = dmaEncode08To16At32BitInt;
    table.encoders[4] = dmaEncode06To16At32BitInterruptInt;
    table.encoders[5] = dmaEncode08To16At32BitInterruptInt;
    // Slots 6 to 11 are skipped and keep whatever the table already held.
    table.encoders[12] = dmaEncode08To16At32BitMirror0Int;
    table.encoders[13] = dmaEncode08To16At32BitMirror1Int;
    table.encoders[14] = dmaEncode08To16At32BitMirror2Int;
    table.encoders[15] = dmaEncode08To16At32BitMirror3Int;
    table.encoders[16] = dmaEncode10To16At32BitShiftedInt;
}

// Replaces the 34 numbered slots but neither the six block codecs nor the hooks. Whoever calls it
// directly must also install saveFpuState and restoreFpuState, since these routines may run only
// between them.
void installSse2Codecs (DmaCodecTableType& table)
{
    table.decoders[0] = dmaDecode16To02At32BitSse2;
    table.decoders[1] = dmaDecode16To04At32BitSse2;
    table.decoders[2] = dmaDecode16To06At32BitSse2;
    table.decoders[3] = dmaDecode16To08At32BitSse2;
    table.decoders[4] = dmaDecode16To10At32BitSse2;
    table.decoders[5] = dmaDecode16To12At32BitSse2;
    table.decoders[6] = dmaDecode16To14At32BitSse2;
    table.decoders[7] = dmaDecode16To16At32BitSse2;
    table.decoders[8] = dmaDecode32To18At32BitSse2;
    table.decoders[9] = dmaDecode32To20At32BitSse2;
    table.decoders[10] = dmaDecode32To22At32BitSse2;
    table.decoders[11] = dmaDecode32To24At32BitSse2;
    table.decoders[12] = dmaDecode32To26At32BitSse2;
    table.decoders[13] = dmaDecode32To28At32BitSse2;
    table.decoders[14] = dmaDecode32To30At32BitSse2;
    table.decoders[15] = dmaDecode32To32At32BitSse2;
    table.encoders[0] = dmaEncode02To16At32BitSse2;
    table.encoders[1] = dmaEncode04To16At32BitSse2;
    table.encoders[2] = dmaEncode06To16At32BitSse2;
    table.encoders[3] = dmaEncode08To16At32BitSse2;
    table.encoders[4] = dmaEncode06To16At32BitInterruptSse2;
    table.encoders[5] = dmaEncode08To16At32BitInterruptSse2;
    table.encoders[6] = dmaEncode10To16At32BitInterruptSse2;
    table.encoders[7] = dmaEncode16To16At32BitInterruptSse2;
    table.encoders[8] = dmaEncode10To16At32BitSse2;
    table.encoders[9] = dmaEncode12To16At32BitSse2;
    table.encoders[10] = dmaEncode14To16At32BitSse2;
    table.encoders[11] = dmaEncode16To16At32BitSse2;
    table.encoders[12] = dmaEncode08To16At32BitMirror0Sse2;
    table.encoders[13] = dmaEncode08To16At32BitMirror1Sse2;
    table.encoders[14] = dmaEncode08To16At32BitMirror2Sse2;
    table.encoders[15] = dmaEncode08To16At32BitMirror3Sse2;
    table.encoders[16] = dmaEncode10To16At32BitShiftedSse2;
    table.encoders[17] = dmaEncode10To16At32BitShiftedInterruptSse2;
}

// The answer is a constant range test and does not ask the processor. Feature 2 therefore yields
// 1, and the one-argument initDMACodecTable ends with the SSE2 set for every type except 1 and 2.
int32_t cpuHasFeature (int32_t feature) { return feature >= 1 && feature <= 4 ? 1 : 0; }

// Doing nothing, these let callers bracket codec calls with the hooks whichever set is installed,
// without testing for null.
void noSaveHook (void*) {}
void noRestoreHook (void*) {}

// Builds the table in layers, each overwriting part of the one before: scalar, integer, then SSE2
// if wanted and available. The stores are plain and unlocked, so the call must finish before any
// other thread uses the table.
void initDMACodecTable (DmaCodecTableType& table, int32_t type, CpuFeatureQuery query)
{
    // Reset first, so that a table which held the SSE2 set before does not keep its state-saving
    // hooks when a simpler set is chosen now.
    table.dmaSaveHook = noSaveHook;
    table.dmaRestoreHook = noRestoreHook;
    installCCodecs (table);
    // After this layer the table is complete for use without SSE2: integer routines where they
    // exist, scalar ones in encoder slots 6 to 11 and 17.
    installIntegerCodecs (table);
    switch (type)
    {
        // Puts the scalar routines back over the integer ones just stored, and returns before the
        // feature test so that the hooks stay empty.
        case 1: installCCodecs (table); return;
        // Stores the same pointers again; what matters is the return, which keeps SSE2 out.
        case 2: installIntegerCodecs (table); return;
        case 3: break;
        // Type 0 and unknown values end up with the same table as type 3, as the repeated install
        // changes nothing.
        default: installIntegerCodecs (table); break;
    }
    // A null query counts as a processor without SSE2, leaving the integer and scalar mix with
    // empty hooks.
    if (query != nullptr && query (2) != 0)
    {
        // Hooks and codecs change together: SSE2 routines behind the empty hooks would overwrite
        // register state that nobody had saved.
        table.dmaSaveHook = saveFpuState;
        table.dmaRestoreHook = restoreFpuState;
        installSse2Codecs (table);
    }
}

void initDMACodecTable (int32_t type) { initDMACodecTable (DmaCodecTable, type, cpuHasFeature); }

// The two sources are laid end to end: with n1 = 3 and n2 = 2, src1 is added to dst[0..2] and src2
// to dst[3..4], so dst needs n1 + n2 elements. A source may be null if its count is zero. Nothing
// saturates: 0x7FFFFFFF plus 1 becomes the most negative value.
void mixAddInt32 (int32_t* dst, const int32_t* src1, uint32_t n1, const int32_t* src2, uint32_t n2)
{
    if (dst == nullptr)
        return;
    // unsigned arithmetic: the sum wraps at 32 bits, as the ring's consumers expect
    for (uint32_t i = 0; i < n1; ++i)
        dst[i] = int32_t (uint32_t (dst[i]) + uint32_t (src1[i]));
    // The index n1 + j is itself 32-bit, so n1 + n2 must not exceed 2^32 or the second run would
    // wrap round to the start of dst.
    for (uint32_t j = 0; j < n2; ++j)
        dst[n1 + j] = int32_t (uint32_t (dst[n1 + j]) + uint32_t (src2[j]));
}
