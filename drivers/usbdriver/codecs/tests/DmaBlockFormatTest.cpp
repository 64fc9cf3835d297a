// The block format: channel-major device blocks of 32 values.
#include "CodecTestSupport.h"
#include "codecs/DmaCodecs.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace codectest;

// Device value ch * perBlock + f must land at host sample f * channels + ch of the same block.
// With 8 channels a block holds 4 frames, so channel 2 of frame 1 is device value 9 and host
// sample 10.
TEST (DmaBlockFormat, DecodersTransposeEachDeviceBlockAndKeepValuesAsTheyAre)
{
    // value p of device block b: b in the top byte, p in the middle, a non-zero low byte
    std::vector<uint8_t> device (kDmaBlockBytes);
    for (uint32_t b = 0; b < 4; ++b)
        for (uint32_t p = 0; p < 32; ++p)
        {
            // Every value names its own place, so a wrong order shows up in the failure message.
            // The low byte 0x5A must survive, since these decoders copy all 32 bits.
            const uint32_t v = b << 24 | p << 8 | 0x5A;
            std::memcpy (device.data() + 128 * b + 4 * p, &v, 4);
        }
    const struct
    {
        DmaDecoder decoder;
        int channels;
    } cases[] = { { dmaDecodeBlock08, 8 }, { dmaDecodeBlock16, 16 }, { dmaDecodeBlock32, 32 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels);
        GuardedBuffer out (512, 1);
        DmaCodecCall call;
        call.source = device.data();
        call.destination = out.data();
        // The return value counts samples: 4 blocks of 32, whatever the channel number.
        EXPECT_EQ (c.decoder (&call), 128);
        EXPECT_TRUE (out.guardsIntact());
        const int perBlock = 32 / c.channels;
        for (int b = 0; b < 4; ++b)
            for (int f = 0; f < perBlock; ++f)
                for (int ch = 0; ch < c.channels; ++ch)
                    ASSERT_EQ (uint32_t (out.sample (size_t (32 * b + f * c.channels + ch))),
                               uint32_t (b) << 24 | uint32_t (ch * perBlock + f) << 8 | 0x5A);
    }
    // literal spot checks of the 16-channel order: host (frame 0, channel 1) is value 2
    GuardedBuffer out (512, 0);
    DmaCodecCall call;
    call.source = device.data();
    call.destination = out.data();
    dmaDecodeBlock16 (&call);
    EXPECT_EQ (out.sample (1), 0x0000025A);
    // Sample 16 is channel 0 of frame 1, hence device value 1; sample 32 + 17 is channel 1 of
    // frame 1 in the second block, hence value 3.
    EXPECT_EQ (out.sample (16), 0x0000015A);
    EXPECT_EQ (out.sample (32 + 17), 0x0100035A);
}

// Five blocks of 32 samples shrink to 3 bytes each, 5 * 96 = 480 bytes in all. The expected return
// of 640 matches the 160 host samples at 4 bytes each, not the bytes written.
TEST (DmaBlockFormat, EncodersPackTopTwentyFourBitsChannelMajorIntoFourHundredEightyBytes)
{
    const struct
    {
        DmaEncoder encoder;
        int channels;
    } cases[] = { { dmaEncodeBlock08, 8 }, { dmaEncodeBlock16, 16 }, { dmaEncodeBlock32, 32 } };
    std::mt19937 rng (9);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels);
        std::vector<uint32_t> host (160);
        for (auto& v : host)
            v = rng();
        GuardedBuffer out (512, 3);
        DmaCodecCall call;
        call.source = host.data();
        call.destination = out.data();
        EXPECT_EQ (c.encoder (&call), 640u);
        EXPECT_TRUE (out.guardsIntact());
        // The buffer is larger than the output and prefilled with the canary, so writes past byte
        // 480 show up inside the usable part too.
        for (size_t i = 480; i < 512; ++i)
            ASSERT_EQ (out.data()[i], kCanary) << "byte " << i;
        const int perBlock = 32 / c.channels;
        for (int b = 0; b < 5; ++b)
            for (int f = 0; f < perBlock; ++f)
                for (int ch = 0; ch < c.channels; ++ch)
                {
                    const uint32_t v = host[size_t (32 * b + f * c.channels + ch)] >> 8;
                    // For 8 channels, channel 2 of frame 1 in block 1 is host sample 42 and starts
                    // at byte 96 + 3 * 9 = 123, lowest byte first.
                    const uint8_t* p = out.data() + 96 * b + 3 * (ch * perBlock + f);
                    ASSERT_EQ (uint32_t (p[0] | p[1] << 8 | p[2] << 16), v & 0xFFFFFF);
                }
    }
    // literal: 8 channels, host (frame 0, channel 1) is device value 4 of the first block
    std::vector<uint32_t> host (160, 0);
    // The low byte 0xEF is dropped, and device value 4 starts at byte 3 * 4 = 12.
    host[1] = 0x89ABCDEF;
    std::vector<uint8_t> out (512, 0);
    DmaCodecCall call;
    call.source = host.data();
    call.destination = out.data();
    dmaEncodeBlock08 (&call);
    EXPECT_EQ (out[12], 0xCD);
    EXPECT_EQ (out[13], 0xAB);
    EXPECT_EQ (out[14], 0x89);
}

// A null record still yields the normal return value, which lets a caller ask for the size. A
// record with a destination but no source, as left by default construction here, must produce
// silence.
TEST (DmaBlockFormat, NullPointersAndSizeQuery)
{
    for (DmaDecoder d : { dmaDecodeBlock08, dmaDecodeBlock16, dmaDecodeBlock32 })
    {
        EXPECT_EQ (d (nullptr), 128);
        GuardedBuffer out (512, 0);
        DmaCodecCall call;
        call.destination = out.data();
        EXPECT_EQ (d (&call), 128);
        for (size_t i = 0; i < 512; ++i)
            ASSERT_EQ (out.data()[i], 0);
    }
    for (DmaEncoder e : { dmaEncodeBlock08, dmaEncodeBlock16, dmaEncodeBlock32 })
    {
        EXPECT_EQ (e (nullptr), 640u);
        GuardedBuffer out (512, 0);
        DmaCodecCall call;
        call.destination = out.data();
        EXPECT_EQ (e (&call), 640u);
        for (size_t i = 0; i < 480; ++i)
            ASSERT_EQ (out.data()[i], 0);
        // The silence has to end where encoded data would end, so the first byte after it keeps
        // its canary.
        EXPECT_EQ (out.data()[480], kCanary);
    }
}
