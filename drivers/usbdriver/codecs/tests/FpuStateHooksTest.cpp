/*
 * Checks that the save and restore hooks carry the SSE control register through a caller's byte
 * area of any alignment. Each test changes MXCSR between the two calls and looks at what comes
 * back, while fill bytes reveal writes outside the saved image. The no-op pair must leave its area
 * alone.
 */
#include "codecs/DmaCodecTable.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cstring>

namespace
{

constexpr unsigned kDefaultMxcsr = 0x1F80;
constexpr unsigned kFlushToZero = 0x8000;

} // namespace

TEST (FpuStateHooks, RestoreBringsBackWhatSaveStoredAtAnyAreaAlignment)
{
    for (size_t offset = 0; offset < 16; ++offset)
    {
        SCOPED_TRACE (offset);
        alignas (16) unsigned char storage[kDmaStateAreaBytes + 16 + 64];
        std::memset (storage, 0xCC, sizeof storage);
        // Sixteen bytes stay free in front, so a hook that rounded the address down instead of up
        // would damage the fill.
        unsigned char* area = storage + 16 + offset;
        const unsigned before = _mm_getcsr();
        _mm_setcsr (kDefaultMxcsr | kFlushToZero);
        saveFpuState (area);
        _mm_setcsr (kDefaultMxcsr);
        restoreFpuState (area);
        EXPECT_EQ (_mm_getcsr(), kDefaultMxcsr | kFlushToZero);
        // Put back before the fatal checks below, which could leave the test early with
        // flush-to-zero still on.
        _mm_setcsr (before);

        // the image sits at the area rounded up to 16 and stays within kDmaStateAreaBytes
        const size_t imageStart = (16 - offset) % 16;
        unsigned mxcsr;
        // MXCSR sits 24 bytes into the 512-byte FXSAVE image. With offset 3 the image starts 13
        // bytes into the area.
        std::memcpy (&mxcsr, area + imageStart + 24, 4);
        EXPECT_EQ (mxcsr, kDefaultMxcsr | kFlushToZero);
        for (unsigned char* p = storage; p < area + imageStart; ++p)
            ASSERT_EQ (*p, 0xCC);
        for (unsigned char* p = area + imageStart + 512; p < storage + sizeof storage; ++p)
            ASSERT_EQ (*p, 0xCC);
        EXPECT_LE (imageStart + 512, kDmaStateAreaBytes);
    }
}

TEST (FpuStateHooks, NestedBracketsEachRestoreTheirOwnState)
{
    alignas (16) unsigned char outer[kDmaStateAreaBytes];
    alignas (16) unsigned char inner[kDmaStateAreaBytes];
    const unsigned before = _mm_getcsr();
    _mm_setcsr (kDefaultMxcsr);
    saveFpuState (outer + 3);
    _mm_setcsr (kDefaultMxcsr | kFlushToZero);
    saveFpuState (inner + 9);
    // A third value, so neither restore can pass by finding its state already in place.
    _mm_setcsr (kDefaultMxcsr | 0x0040); // denormals-are-zero
    restoreFpuState (inner + 9);
    EXPECT_EQ (_mm_getcsr(), kDefaultMxcsr | kFlushToZero);
    restoreFpuState (outer + 3);
    EXPECT_EQ (_mm_getcsr(), kDefaultMxcsr);
    _mm_setcsr (before);
}

TEST (FpuStateHooks, NoOpHooksTouchNothing)
{
    unsigned char area[kDmaStateAreaBytes];
    std::memset (area, 0x11, sizeof area);
    noSaveHook (area);
    noRestoreHook (area);
    for (unsigned char b : area)
        ASSERT_EQ (b, 0x11);
}
