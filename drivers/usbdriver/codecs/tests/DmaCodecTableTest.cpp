#include "codecs/DmaCodecs.h"

#include <gtest/gtest.h>

namespace
{

int32_t noFeatures (int32_t) { return 0; }

DmaCodecTableType tableFor (int32_t type, CpuFeatureQuery query = cpuHasFeature)
{
    DmaCodecTableType table {};
    initDMACodecTable (table, type, query);
    return table;
}

DmaCodecTableType setOnly (void (*install) (DmaCodecTableType&))
{
    DmaCodecTableType table {};
    installCCodecs (table);
    install (table);
    return table;
}

void expectFixedSlotsScalar (const DmaCodecTableType& t)
{
    EXPECT_EQ (t.dmaDecodeBlock08, dmaDecodeBlock08);
    EXPECT_EQ (t.dmaDecodeBlock16, dmaDecodeBlock16);
    EXPECT_EQ (t.dmaDecodeBlock32, dmaDecodeBlock32);
    EXPECT_EQ (t.dmaEncodeBlock08, dmaEncodeBlock08);
    EXPECT_EQ (t.dmaEncodeBlock16, dmaEncodeBlock16);
    EXPECT_EQ (t.dmaEncodeBlock32, dmaEncodeBlock32);
}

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
    initDMACodecTable (0);
    const DmaCodecTableType sse2 = setOnly (installSse2Codecs);
    expectSameCodecs (DmaCodecTable, sse2);
    expectFixedSlotsScalar (DmaCodecTable);
    EXPECT_EQ (DmaCodecTable.dmaSaveHook, saveFpuState);
    EXPECT_EQ (DmaCodecTable.dmaRestoreHook, restoreFpuState);
    EXPECT_EQ (DmaCodecTable.decoders[0], dmaDecode16To02At32BitSse2);
    EXPECT_EQ (DmaCodecTable.encoders[17], dmaEncode10To16At32BitShiftedInterruptSse2);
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
    for (int i = 0; i < kDmaDecoderSlotCount; ++i)
        EXPECT_NE (t.decoders[i], scalar.decoders[i]) << kDmaDecoderSlots[i].name;
    for (int i = 0; i < kDmaEncoderSlotCount; ++i)
    {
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
    DmaCodecTableType t = tableFor (0);
    initDMACodecTable (t, 1, cpuHasFeature);
    expectSameCodecs (t, tableFor (1));
    EXPECT_EQ (t.dmaSaveHook, noSaveHook);
}

TEST (DmaCodecTable, FeatureQueryAnswersYesForOneToFour)
{
    const int32_t expected[] = { 0, 1, 1, 1, 1, 0, 0 };
    for (int32_t f = 0; f < 7; ++f)
        EXPECT_EQ (cpuHasFeature (f), expected[f]) << f;
    EXPECT_EQ (cpuHasFeature (-2), 0);
}

TEST (DmaCodecTable, SlotRowsMatchTheFormatGeometry)
{
    for (const DmaDecoderSlotInfo& d : kDmaDecoderSlots)
    {
        EXPECT_EQ (d.frames * 32 * d.wordBytes * 2, int (kDmaBlockBytes)) << d.name;
        EXPECT_EQ (d.count, 2 * d.lanes * d.frames) << d.name;
    }
    for (const DmaEncoderSlotInfo& e : kDmaEncoderSlots)
        EXPECT_EQ (e.count, uint32_t (e.frames * e.channels * 4)) << e.name;
}
