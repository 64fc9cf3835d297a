/*
 * Checks two kinds of integer mixing: mixAddInt32, which adds two source runs onto one
 * destination, and the mixerIfAMix kernels for 2, 4 and 6 channels. The kernel tests build an
 * interleaved block and a row with one coefficient per input channel, and mixChannel packs them
 * into a call record and runs the kernel. A kernel writes a single output channel, so a marker
 * value in the other channels exposes stray writes.
 */
#include "codecs/DmaCodecTable.h"
#include "codecs/IsoConverters.h"

#include <gtest/gtest.h>

#include <vector>

// The second run lands right after the first, and sums wrap modulo 2^32 instead of saturating.
// When the first run is empty, the second starts at element 0, which is why 7 + 4 = 11 is expected
// there.
TEST (MixAddInt32, AddsBothRunsOfAWrappedRingIntoConsecutiveElements)
{
    std::vector<int32_t> dst = { 10, 20, 30, 40, 50, 60 };
    const int32_t first[] = { 1, 2, 3 };
    const int32_t second[] = { 4, 5 };
    mixAddInt32 (dst.data(), first, 3, second, 2);
    EXPECT_EQ (dst, (std::vector<int32_t> { 11, 22, 33, 44, 55, 60 }));

    std::vector<int32_t> wrap = { 0x7FFFFFFF, int32_t (0x80000000) };
    const int32_t one[] = { 1 };
    const int32_t minusOne[] = { -1 };
    mixAddInt32 (wrap.data(), one, 1, minusOne, 1);
    EXPECT_EQ (uint32_t (wrap[0]), 0x80000000u);
    EXPECT_EQ (uint32_t (wrap[1]), 0x7FFFFFFFu);

    mixAddInt32 (nullptr, first, 3, second, 2); // returns at once
    std::vector<int32_t> untouched = { 7, 7, 7 };
    mixAddInt32 (untouched.data(), nullptr, 0, second, 2);
    EXPECT_EQ (untouched, (std::vector<int32_t> { 11, 12, 7 }));
}

namespace
{

using MixKernel = void (*) (MixerIfAMixCall*);

/// Mixes output channel `out` of an interleaved block; the other channels keep a marker.
std::vector<int32_t> mixChannel (MixKernel kernel, int channels, int out, const std::vector<int32_t>& source,
                                 const std::vector<int64_t>& row)
{
    std::vector<int32_t> dst (source.size(), 0x5A5A5A5A);
    MixerIfAMixCall call;
    // The kernel steps from here by its channel count, so out = 1 in a stereo block of three
    // frames addresses elements 1, 3 and 5.
    call.destination = dst.data() + out;
    call.source = source.data();
    call.frameCount = uint32_t (source.size() / size_t (channels));
    call.coefficients = row.data();
    kernel (&call);
    return dst;
}

} // namespace

TEST (MixerIfAMix, UnityRowCopiesTheChannelWithoutItsLowByte)
{
    const struct
    {
        MixKernel kernel;
        int channels;
    } kernels[] = { { mixerIfAMix2Ch, 2 }, { mixerIfAMix4Ch, 4 }, { mixerIfAMix6Ch, 6 } };
    for (const auto& k : kernels)
        for (int in = 0; in < k.channels; ++in)
        {
            std::vector<int32_t> source (size_t (3 * k.channels));
            for (size_t i = 0; i < source.size(); ++i)
                source[i] = int32_t (0x01234567u * uint32_t (i + 1));
            std::vector<int64_t> row (size_t (k.channels), 0);
            // 16384 is 2^14, a gain of one. With the other coefficients zero, 0x01234567 comes out
            // as 0x01234500.
            row[size_t (in)] = 16384;
            // Input and output channel differ, so mixing up the two positions cannot pass
            // unnoticed.
            const int out = (in + 1) % k.channels;
            const auto dst = mixChannel (k.kernel, k.channels, out, source, row);
            for (size_t f = 0; f < 3; ++f)
                for (int c = 0; c < k.channels; ++c)
                {
                    const size_t i = f * size_t (k.channels) + size_t (c);
                    const int32_t expected =
                        c == out ? int32_t (uint32_t (source[f * size_t (k.channels) + size_t (in)]) & 0xFFFFFF00u) : 0x5A5A5A5A;
                    EXPECT_EQ (dst[i], expected) << k.channels << " ch, in " << in << ", frame " << f << ", ch " << c;
                }
        }
}

// A full-scale sample of 2^31 times the unity coefficient 2^14 is 2^45, where the sum clips. The
// positive side ends just below that, the negative side exactly on it.
TEST (MixerIfAMix, SumsSaturateAtTwoToTheFortyFifth)
{
    const struct
    {
        int32_t a;
        int32_t b;
        int64_t ca;
        int64_t cb;
        uint32_t expected;
    } cases[] = {
        { 0x7FFFFF00, 0, 32768, 0, 0x7FFFFF00 },               // twice full scale
        { int32_t (0x80000000), 0, 32768, 0, 0x80000000 },     // twice full negative
        { int32_t (0x80000000), 0, 16384, 0, 0x80000000 },     // exactly -2^45: still in range
        { 0x7FFFFFFF, 0, 16384, 0, 0x7FFFFF00 },               // 2^45 - 2^14: in range
        { 0x40000000, 0x40000000, 16384, 16384, 0x7FFFFF00 },  // exactly 2^45: saturates
        { 0x40000000, int32_t (0xC0000000), 16384, 16384, 0 }, // cancels
        { 0x10000000, 0x10000000, 8192, -8192, 0 },
        { 0x10000000, 0x20000000, 8192, 8192, 0x18000000 }, // half of each
        { 0x7FFFFF00, 0x7FFFFF00, -16384, -16384, 0x80000000 },
    };
    for (const auto& c : cases)
    {
        const auto dst = mixChannel (mixerIfAMix2Ch, 2, 0, { c.a, c.b }, { c.ca, c.cb });
        EXPECT_EQ (uint32_t (dst[0]), c.expected) << std::hex << c.a << " " << c.b;
        EXPECT_EQ (dst[1], 0x5A5A5A5A);
    }
}

TEST (MixerIfAMix, ZeroFramesOrMissingPointersDoNothing)
{
    int32_t dst[2] = { 1, 2 };
    const int32_t src[2] = { 3, 4 };
    const int64_t row[2] = { 16384, 16384 };
    MixerIfAMixCall call;
    call.destination = dst;
    call.source = src;
    call.coefficients = row;
    call.frameCount = 0;
    mixerIfAMix2Ch (&call);
    // With one frame requested, the null source is the only reason left to write nothing.
    call.frameCount = 1;
    call.source = nullptr;
    mixerIfAMix2Ch (&call);
    mixerIfAMix4Ch (nullptr);
    EXPECT_EQ (dst[0], 1);
    EXPECT_EQ (dst[1], 2);
}
