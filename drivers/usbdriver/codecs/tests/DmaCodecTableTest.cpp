/*
 * Checks which routine lands in each slot of the codec table for a given type number and CPU
 * feature answer. Type 1 gives the scalar set, type 2 the integer set laid over scalar routines,
 * and the other types tried here give the SSE2 set, or the integer set when the feature query
 * answers 0. Expected tables come from the install functions and are compared pointer by pointer
 * with what initDMACodecTable produced. The last two tests hold the slot description rows against
 * the frame geometry and against literal positions, channels and counts.
 */
#include "codecs/DmaCodecs.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace
{

// Answers as a CPU with none of the features would, so the fallback can be tested on a machine
// that does have SSE2.
int32_t noFeatures (int32_t) { return 0; }

DmaCodecTableType tableFor (int32_t type, CpuFeatureQuery query = cpuHasFeature)
{
    // The table starts zeroed, so a slot that initDMACodecTable left out would be null and fail
    // the comparison with an installed routine.
    DmaCodecTableType table {};
    initDMACodecTable (table, type, query);
    return table;
}

DmaCodecTableType setOnly (void (*install) (DmaCodecTableType&))
{
    DmaCodecTableType table {};
    // The scalar routines go in first and the chosen set is laid over them, so a slot the set does
    // not fill holds its scalar routine and not null.
    installCCodecs (table);
    install (table);
    return table;
}

// These six entries lie outside the decoders and encoders arrays, so expectSameCodecs does not see
// them. They are expected to stay scalar for types 0, 1 and 2 alike.
void expectFixedSlotsScalar (const DmaCodecTableType& t)
{
    EXPECT_EQ (t.dmaDecodeBlock08, dmaDecodeBlock08);
    EXPECT_EQ (t.dmaDecodeBlock16, dmaDecodeBlock16);
    EXPECT_EQ (t.dmaDecodeBlock32, dmaDecodeBlock32);
    EXPECT_EQ (t.dmaEncodeBlock08, dmaEncodeBlock08);
    EXPECT_EQ (t.dmaEncodeBlock16, dmaEncodeBlock16);
    EXPECT_EQ (t.dmaEncodeBlock32, dmaEncodeBlock32);
}

// Covers the two arrays only; the hooks can differ between tables with the same codecs, so each
// test checks them separately.
void expectSameCodecs (const DmaCodecTableType& actual, const DmaCodecTableType& expected)
{
    for (int i = 0; i < kDmaDecoderSlotCount; ++i)
        EXPECT_EQ (actual.decoders[i], expected.decoders[i]) << kDmaDecoderSlots[i].name;
    for (int i = 0; i < kDmaEncoderSlotCount; ++i)
        EXPECT_EQ (actual.encoders[i], expected.encoders[i]) << kDmaEncoderSlots[i].name;
}

} // namespace

TEST (DmaCodecTable, TypeZeroRunsTheSse2SetWithTheStateHooks)
{
    // The one-argument form fills the global DmaCodecTable, which is inspected below. The other
    // tests work on tables of their own.
    initDMACodecTable (0);
    const DmaCodecTableType sse2 = setOnly (installSse2Codecs);
    expectSameCodecs (DmaCodecTable, sse2);
    expectFixedSlotsScalar (DmaCodecTable);
    EXPECT_EQ (DmaCodecTable.dmaSaveHook, saveFpuState);
    EXPECT_EQ (DmaCodecTable.dmaRestoreHook, restoreFpuState);
    // Both tables were filled through the same install function, so comparing them cannot reveal a
    // wrong order inside it. Naming the first decoder and the last encoder does.
    EXPECT_EQ (DmaCodecTable.decoders[0], dmaDecode16To02At32BitSse2);
    EXPECT_EQ (DmaCodecTable.encoders[17], dmaEncode10To16At32BitShiftedInterruptSse2);
    // A type above the known ones or below zero is not an error: it is treated as type 0, save
    // hook included.
    for (int type : { 3, 4, -1, 1000 })
    {
        const DmaCodecTableType t = tableFor (type);
        expectSameCodecs (t, sse2);
        EXPECT_EQ (t.dmaSaveHook, saveFpuState) << type;
    }
}

TEST (DmaCodecTable, TypeOneLeavesOnlyScalarRoutinesAndNoOpHooks)
{
    const DmaCodecTableType t = tableFor (1);
    DmaCodecTableType scalar {};
    installCCodecs (scalar);
    expectSameCodecs (t, scalar);
    expectFixedSlotsScalar (t);
    EXPECT_EQ (t.decoders[15], dmaDecode32To32At32Bit);
    EXPECT_EQ (t.encoders[12], dmaEncode08To16At32BitMirror0);
    EXPECT_EQ (t.dmaSaveHook, noSaveHook);
    EXPECT_EQ (t.dmaRestoreHook, noRestoreHook);
}

TEST (DmaCodecTable, TypeTwoKeepsScalarEncodersWhereTheIntegerSetHasNone)
{
    const DmaCodecTableType t = tableFor (2);
    DmaCodecTableType scalar {};
    installCCodecs (scalar);
    // The integer set covers all sixteen decoders, so no scalar routine may remain here.
    for (int i = 0; i < kDmaDecoderSlotCount; ++i)
        EXPECT_NE (t.decoders[i], scalar.decoders[i]) << kDmaDecoderSlots[i].name;
    for (int i = 0; i < kDmaEncoderSlotCount; ++i)
    {
        // Encoder slots 6 to 11 and 17 have no integer routine. They must keep the scalar one from
        // the layer below.
        if (dmaEncoderSlotHasInteger (i))
            EXPECT_NE (t.encoders[i], scalar.encoders[i]) << kDmaEncoderSlots[i].name;
        else
            EXPECT_EQ (t.encoders[i], scalar.encoders[i]) << kDmaEncoderSlots[i].name;
    }
    EXPECT_EQ (t.decoders[7], dmaDecode16To16At32BitInt);
    EXPECT_EQ (t.encoders[16], dmaEncode10To16At32BitShiftedInt);
    EXPECT_EQ (t.encoders[6], dmaEncode10To16At32BitInterrupt);
    expectFixedSlotsScalar (t);
    EXPECT_EQ (t.dmaSaveHook, noSaveHook);
    EXPECT_EQ (t.dmaRestoreHook, noRestoreHook);
}

TEST (DmaCodecTable, WithoutSse2TheIntegerSetStaysAndTheHooksDoNothing)
{
    const DmaCodecTableType integer = tableFor (2);
    // Both types select SSE2 when it is present. With a query that answers 0, the result has to
    // equal the table of type 2, and the save and restore hooks fall back to the no-ops as well.
    for (int type : { 0, 3 })
    {
        const DmaCodecTableType t = tableFor (type, noFeatures);
        expectSameCodecs (t, integer);
        EXPECT_EQ (t.dmaSaveHook, noSaveHook) << type;
        EXPECT_EQ (t.dmaRestoreHook, noRestoreHook) << type;
    }
}

TEST (DmaCodecTable, ReinitialisingReplacesEverySlot)
{
    // Starting from the type 0 table makes anything the second call fails to overwrite visible. A
    // hook left behind would keep saving FPU state around scalar routines.
    DmaCodecTableType t = tableFor (0);
    initDMACodecTable (t, 1, cpuHasFeature);
    expectSameCodecs (t, tableFor (1));
    EXPECT_EQ (t.dmaSaveHook, noSaveHook);
}

TEST (DmaCodecTable, FeatureQueryAnswersYesForOneToFour)
{
    // Indexed by feature number. 0, 5 and 6 lie just outside the accepted range of 1 to 4, and a
    // negative number must also give 0.
    const int32_t expected[] = { 0, 1, 1, 1, 1, 0, 0 };
    for (int32_t f = 0; f < 7; ++f)
        EXPECT_EQ (cpuHasFeature (f), expected[f]) << f;
    EXPECT_EQ (cpuHasFeature (-2), 0);
}

TEST (DmaCodecTable, SlotRowsMatchTheFormatGeometry)
{
    for (const DmaDecoderSlotInfo& d : kDmaDecoderSlots)
    {
        // A frame has two halves of 32 words. One-byte words give 8 x 32 x 1 x 2 = 512 bytes and
        // two-byte words 4 x 32 x 2 x 2 = 512, so doubling the word size halves the frames in a
        // block.
        EXPECT_EQ (d.frames * 32 * d.wordBytes * 2, int (kDmaBlockBytes)) << d.name;
        // A lane carries two channels, one in each half, and decoders count samples: 1 lane over 8
        // frames gives 16.
        EXPECT_EQ (d.count, 2 * d.lanes * d.frames) << d.name;
    }
    // Encoders count bytes of host data at 4 per sample, not bytes written: 10 frames of 2
    // channels give 80.
    for (const DmaEncoderSlotInfo& e : kDmaEncoderSlots)
        EXPECT_EQ (e.count, uint32_t (e.frames * e.channels * 4)) << e.name;
}

// Positions 6 to 39 of the table: channels, frames per call and the count each entry returns (also
// with no call record), the container of the decoders and the layout of the encoders.
TEST (DmaCodecTable, PositionsChannelsFramesAndCountsOfTheLaneCodecs)
{
    DmaCodecTableType t {};
    installCCodecs (t);
    // Fatal, because the rows below name entries by table position and reach them by subtracting 6
    // or 22. If the arrays moved, those positions would no longer name the entries being checked.
    ASSERT_EQ (offsetof (DmaCodecTableType, decoders), 6 * sizeof (void*));
    ASSERT_EQ (offsetof (DmaCodecTableType, encoders), 22 * sizeof (void*));

    const struct
    {
        int position, channels, container, frames, returns;
    } decoders[] = {
        { 6, 2, 16, 8, 16 },    { 7, 4, 16, 8, 32 },    { 8, 6, 16, 8, 48 },    { 9, 8, 16, 8, 64 },
        { 10, 10, 16, 8, 80 },  { 11, 12, 16, 8, 96 },  { 12, 14, 16, 8, 112 }, { 13, 16, 16, 8, 128 },
        { 14, 18, 32, 4, 72 },  { 15, 20, 32, 4, 80 },  { 16, 22, 32, 4, 88 },  { 17, 24, 32, 4, 96 },
        { 18, 26, 32, 4, 104 }, { 19, 28, 32, 4, 112 }, { 20, 30, 32, 4, 120 }, { 21, 32, 32, 4, 128 },
    };
    for (const auto& r : decoders)
    {
        const DmaDecoderSlotInfo& info = kDmaDecoderSlots[r.position - 6];
        SCOPED_TRACE (info.name);
        EXPECT_EQ (2 * info.lanes, r.channels);
        // A one-byte word counts as a 16-bit container and a two-byte word as a 32-bit one.
        EXPECT_EQ (info.wordBytes * 16, r.container);
        EXPECT_EQ (info.frames, r.frames);
        EXPECT_EQ (info.count, r.returns);
        EXPECT_EQ (t.decoders[r.position - 6](nullptr), r.returns);
    }

    const struct
    {
        int position, channels;
        DmaLayout layout;
        int frames;
        uint32_t returns;
        bool integer;
    } encoders[] = {
        { 22, 2, DmaLayout::bulk, 10, 80, true },         { 23, 4, DmaLayout::bulk, 10, 160, true },
        { 24, 6, DmaLayout::bulk, 10, 240, true },        { 25, 8, DmaLayout::bulk, 10, 320, true },
        { 26, 6, DmaLayout::interrupt, 20, 480, true },   { 27, 8, DmaLayout::interrupt, 20, 640, true },
        { 28, 10, DmaLayout::interrupt, 20, 800, false }, { 29, 16, DmaLayout::interrupt, 20, 1280, false },
        { 30, 10, DmaLayout::bulk, 10, 400, false },      { 31, 12, DmaLayout::bulk, 10, 480, false },
        { 32, 14, DmaLayout::bulk, 10, 560, false },      { 33, 16, DmaLayout::bulk, 10, 640, false },
        { 34, 8, DmaLayout::bulk, 10, 320, true },        { 35, 8, DmaLayout::bulk, 10, 320, true },
        { 36, 8, DmaLayout::bulk, 10, 320, true },        { 37, 8, DmaLayout::bulk, 10, 320, true },
        { 38, 10, DmaLayout::bulk, 10, 400, true },       { 39, 10, DmaLayout::interrupt, 20, 800, false },
    };
    for (const auto& r : encoders)
    {
        const int slot = r.position - 22;
        const DmaEncoderSlotInfo& info = kDmaEncoderSlots[slot];
        SCOPED_TRACE (info.name);
        EXPECT_EQ (info.channels, r.channels);
        EXPECT_EQ (info.layout, r.layout);
        EXPECT_EQ (info.frames, r.frames);
        EXPECT_EQ (info.count, r.returns);
        EXPECT_EQ (dmaEncoderSlotHasInteger (slot), r.integer);
        EXPECT_EQ (t.encoders[slot](nullptr), r.returns);
    }
    // The pair entries: pairs 0 to 3 of the eight-channel device, pair 4 of the ten-channel family.
    for (int pair = 0; pair < 4; ++pair)
        EXPECT_EQ (kDmaEncoderSlots[12 + pair].mirrorPair, pair);
    // Slots 16 and 17 are the bulk and the interrupt form of the ten-channel entry with lane 4
    // shifted, where one host channel goes out a frame late.
    EXPECT_EQ (kDmaEncoderSlots[16].lane4, DmaLane4::shifted);
    EXPECT_EQ (kDmaEncoderSlots[17].lane4, DmaLane4::shifted);
}
