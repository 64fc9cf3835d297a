/*
 * Checks the shared vocabulary for audio formats: the rate table, sample widths, rate masks,
 * performance and buffer settings, and the translation of channel maps to flags. The tests work on
 * plain values and need no device. Much of what they pin down is the behaviour at the edges, where
 * lookups answer 0, setters keep the old value and clamp moves a value to the nearest limit.
 */
#include "usbdriver/FormatVocabulary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST (FormatVocabulary, RateTableAndWidths)
{
    EXPECT_EQ (sampleRateAt (0), 32000);
    EXPECT_EQ (sampleRateAt (2), 48000);
    // Index 16 is the last entry; an index on either side of the table gives 0, not the nearest
    // rate.
    EXPECT_EQ (sampleRateAt (16), 6144000);
    EXPECT_EQ (sampleRateAt (17), 0);
    EXPECT_EQ (sampleRateAt (-1), 0);
    // A 20-bit sample takes 3 whole bytes, and a width that is not supported gives 0.
    const std::pair<uint32_t, uint8_t> widths[] = { { 16, 2 }, { 20, 3 }, { 24, 3 }, { 32, 4 }, { 8, 0 }, { 0, 0 }, { 33, 0 } };
    for (auto [bits, bytes] : widths)
        EXPECT_EQ (bytesPerSampleForBits (bits), bytes) << bits;
}

TEST (FormatVocabulary, SampleRateMask)
{
    struct Case
    {
        uint32_t mask;
        std::vector<int32_t> rates;
    };
    // Each rate owns one bit: 44100 is 2, 48000 is 4 and 96000 is 16, so the three together make
    // 22.
    const Case cases[] = { { 2, { 44100 } },   { 4, { 48000 } },
                           { 16, { 96000 } },  { 22, { 44100, 48000, 96000 } },
                           { 64, { 192000 } }, { 126, { 44100, 48000, 88200, 96000, 176400, 192000 } } };
    for (const Case& c : cases)
    {
        SampleRateMask built;
        for (int32_t r : c.rates)
            EXPECT_TRUE (built.add (r));
        EXPECT_EQ (built.bits, c.mask);
        SampleRateMask m (c.mask);
        EXPECT_EQ (m.count(), int32_t (c.rates.size()));
        for (size_t n = 0; n < c.rates.size(); ++n)
        {
            // rateAt counts only the rates present, in rising order. In mask 22 index 2 is
            // therefore 96000, although its bit is number 4.
            EXPECT_EQ (m.rateAt (int32_t (n)), c.rates[n]);
            EXPECT_TRUE (m.contains (c.rates[n]));
        }
        EXPECT_EQ (m.rateAt (int32_t (c.rates.size())), 0);
    }
    SampleRateMask m (22);
    // A rate without a bit in the mask is refused and leaves the mask as it was.
    EXPECT_FALSE (m.add (22050));
    EXPECT_EQ (m.bits, 22u);
    EXPECT_FALSE (m.contains (22050));
    EXPECT_FALSE (m.contains (32000));
    EXPECT_EQ (m.rateAt (0), 44100);
    EXPECT_EQ (m.rateAt (2), 96000);
    EXPECT_EQ (m.rateAt (3), 0);
    EXPECT_EQ (m.rateAt (-1), 0);
    m.clear();
    EXPECT_EQ (m.count(), 0);
}

TEST (FormatVocabulary, PerformanceModeAndBufferSize)
{
    PerformanceMode p;
    EXPECT_EQ (p.setLength (5), 5u);
    // The setters refuse a value out of range and return the one still held, so 0 and 6 both leave
    // the length at 5.
    EXPECT_EQ (p.setLength (0), 5u);
    EXPECT_EQ (p.setLength (6), 5u);
    EXPECT_EQ (p.setCount (2), 2u);
    EXPECT_EQ (p.setCount (1), 2u);
    EXPECT_EQ (p.setCount (5), 2u);
    p.setDefault();
    EXPECT_EQ (p.length(), 3u);
    EXPECT_EQ (p.count(), 3u);
    // Writing the fields directly goes round the setters. Then clamp pulls the length into 1 to 5
    // and the count into 2 to 4.
    p.mLength = 0;
    p.mCount = 7;
    p.clamp();
    EXPECT_EQ (p.length(), 1u);
    EXPECT_EQ (p.count(), 4u);
    p.mLength = 9;
    p.mCount = 0;
    p.clamp();
    EXPECT_EQ (p.length(), 5u);
    EXPECT_EQ (p.count(), 2u);

    DefaultBufferSize b;
    // set stores any size; only clamp brings it into 32 to 4096.
    b.set (8192, true);
    EXPECT_EQ (b.size(), 8192u);
    EXPECT_TRUE (b.force());
    b.clamp();
    EXPECT_EQ (b.size(), 4096u);
    b.set (1, false);
    b.clamp();
    EXPECT_EQ (b.size(), 32u);
    EXPECT_FALSE (b.force());
}

namespace
{
std::vector<int> setFlags (const uint8_t* flags)
{
    std::vector<int> v;
    for (int k = 0; k < kChannelFlags; ++k)
        if (flags[k])
            v.push_back (k);
    return v;
}
} // namespace

TEST (FormatVocabulary, ChannelMapsToFlags)
{
    const UsbDeviceId korrim (VENDOR_ZANDORIX, 8, 3), vessik (VENDOR_ZANDORIX, 4, 3);
    struct Case
    {
        const char* what;
        UsbDeviceId id;
        ChannelMaps maps;
        std::vector<int> in, out;
    };
    // Six codes set six flags: code 0 is position 4 and code 7 position 11 on product 8.
    const Case cases[] = {
        { "product 8 inputs",
          korrim,
          { { 160, 161, 135, 255, 255, 255, 255, 255 }, { 255, 255, 255, 255, 255, 255, 255, 255 } },
          { 0, 1, 9 },
          {} },
        { "product 4 inputs",
          vessik,
          { { 160, 161, 135, 255, 255, 255, 255, 255 }, { 255, 255, 255, 255, 255, 255, 255, 255 } },
          { 0, 1 },
          {} },
        { "product 8 outputs",
          korrim,
          { { 255, 255, 255, 255, 255, 255, 255, 255 }, { 32, 33, 70, 71, 0, 7, 255, 255 } },
          {},
          { 0, 1, 2, 3, 4, 11 } },
        { "other outputs",
          vessik,
          { { 128, 131, 192, 193, 132, 136, 0, 255 }, { 32, 33, 70, 0, 3, 4, 255, 255 } },
          { 2, 5, 6, 7 },
          { 0, 1, 2, 5 } },
    };
    // The first two cases hold the same codes, yet code 135 sets flag 9 on product 8 and adds no
    // flag on product 4. The value 255 marks an unused entry.
    for (const Case& c : cases)
    {
        uint8_t in[kChannelFlags], out[kChannelFlags];
        // Both arrays start non-zero, so a flag that the call fails to clear shows up as set.
        std::fill (in, in + kChannelFlags, 7);
        std::fill (out, out + kChannelFlags, 7);
        activeChannelsFromMaps (c.maps, in, out, c.id);
        EXPECT_EQ (setFlags (in), c.in) << c.what;
        EXPECT_EQ (setFlags (out), c.out) << c.what;
        for (int k = 0; k < kChannelFlags; ++k)
            EXPECT_LE (in[k] + out[k], 2);
    }

    ChannelMaps maps;
    setDefaultChannelMaps (maps, korrim);
    // The whole struct is compared, so the defaults must also write 255 into each unused entry.
    const ChannelMaps expected { { 160, 161, 255, 255, 255, 255, 255, 255 }, { 255, 255, 255, 255, 255, 255, 255, 255 } };
    EXPECT_EQ (std::memcmp (&maps, &expected, sizeof (maps)), 0);
}
