#include "asio_common/Latency.h"

#include <gtest/gtest.h>

using namespace asio_common;

namespace
{
struct LatencyCase
{
    const char* what;
    uint16_t vendor, product;
    uint32_t length, count, buffer, rate;
    bool interruptMode;
    int32_t offset, input, output;
};

// Worked by hand from the rules per device class.
const LatencyCase kCases[] = {
    { "second generation, product 12", 0x1935, 12, 3, 3, 256, 48000, false, 1062, 392, 871 },
    { "second generation ignores the rate", 0x1935, 12, 3, 3, 256, 96000, false, 1062, 392, 871 },
    // S = 48: I = 2 x 48 + 4 = 100, d = 232.
    { "second generation, product 16, B = 64, L = 1", 0x1935, 16, 1, 2, 64, 48000, false, 342, 216, 358 },
    // I is S itself while B <= S, then the next multiple of S (S = 144): 148 at B = 144, 292 at 145.
    { "second generation, B = S", 0x1935, 22, 3, 3, 144, 48000, false, 950, 231, 885 },
    { "second generation, B = S + 1", 0x1935, 22, 3, 3, 145, 48000, false, 951, 375, 742 },
    { "first generation", 0x1935, 8, 3, 3, 256, 48000, false, 1280, 640, 1104 },
    { "chip family 2.0 isochronous", VENDOR_DURNAVEL, 0x0201, 3, 3, 256, 48000, false, 1395, 292, 1146 },
    { "chip family 2.0 interrupt, L1 N3", VENDOR_DURNAVEL, 0x0201, 1, 3, 256, 48000, true, 565, 248, 372 },
    { "interrupt-only device ignores the mode", VENDOR_DURNAVEL, 0x0221, 1, 3, 256, 48000, false, 565, 248, 372 },
    // L2 N3 at 48 kHz: 2 x 56 x 3 + 341 + 144 = 821, G = 876.
    { "chip family 2.0 interrupt, L2 N3", VENDOR_DURNAVEL, 0x0201, 2, 3, 256, 48000, true, 821, 350, 526 },
    { "any other device", 0x1234, 0x5678, 3, 3, 256, 48000, false, 1280, 404, 1216 },
    // Interrupt streaming, L1 N3, B = 256, per rate (D, E, C, Q): offset = E - Q + B + (B - Q) / 2 + D,
    // G = offset + C, input 2G / 5.
    { "chip family 2.0 interrupt, 192000", VENDOR_DURNAVEL, 0x0201, 1, 3, 256, 192000, true, 1094, 521, 783 },
    { "chip family 2.0 interrupt, 176400", VENDOR_DURNAVEL, 0x0201, 1, 3, 256, 176400, true, 1042, 485, 729 },
    { "chip family 2.0 interrupt, 96000", VENDOR_DURNAVEL, 0x0201, 1, 3, 256, 96000, true, 758, 339, 509 },
    { "chip family 2.0 interrupt, 88200", VENDOR_DURNAVEL, 0x0201, 1, 3, 256, 88200, true, 718, 321, 482 },
    { "chip family 2.0 interrupt, 44100", VENDOR_DURNAVEL, 0x0201, 1, 3, 256, 44100, true, 543, 237, 356 },
    { "chip family 2.0 interrupt, another rate", VENDOR_DURNAVEL, 0x0201, 1, 3, 256, 32000, true, 543, 237, 356 },
    // Isochronous, L3 N3, B = 256, per rate (e, d, q), T = RL / 1000: offset = e + NT + 3B plus R / 1000
    // per halving of B / q, I = the next multiple of T from B plus R / 10000.
    { "chip family 2.0 isochronous, 44100", VENDOR_DURNAVEL, 0x0201, 3, 3, 256, 44100, false, 1335, 268, 1109 },
    { "chip family 2.0 isochronous, 88200", VENDOR_DURNAVEL, 0x0201, 3, 3, 256, 88200, false, 1848, 272, 1625 },
    { "chip family 2.0 isochronous, 96000", VENDOR_DURNAVEL, 0x0201, 3, 3, 256, 96000, false, 1964, 297, 1719 },
    { "chip family 2.0 isochronous, 176400", VENDOR_DURNAVEL, 0x0201, 3, 3, 256, 176400, false, 2771, 546, 2306 },
    { "chip family 2.0 isochronous, 192000", VENDOR_DURNAVEL, 0x0201, 3, 3, 256, 192000, false, 2980, 595, 2472 },
    { "chip family 2.0 isochronous, another rate", VENDOR_DURNAVEL, 0x0201, 3, 3, 256, 32000, false, 1184, 291, 935 },
    // Any other device: W 340 below 88200, 359 from 88200, 331 from 176400.
    { "any other device, 44100", 0x1234, 0x5678, 3, 3, 256, 44100, false, 1194, 392, 1142 },
    { "any other device, 88200", 0x1234, 0x5678, 3, 3, 256, 88200, false, 2164, 528, 1995 },
    { "any other device, 176400", 0x1234, 0x5678, 3, 3, 256, 176400, false, 4104, 802, 3633 },

    // Interrupt mode: 256 + 4 x 144 + 144 + 64 = 1040, W = 10.
    { "any other device, interrupt mode", 0x1234, 0x5678, 3, 3, 256, 48000, true, 1040, 404, 646 },
};
} // namespace

TEST (ComputeLatencies, ByDeviceClass)
{
    for (const LatencyCase& c : kCases)
    {
        SCOPED_TRACE (c.what);
        PerformanceMode mode { c.length, c.count };
        UsbDeviceId id;
        id.set (c.vendor, c.product, 0);
        LatencyInfo info;
        info.bufferSize = c.buffer;
        computeLatencies (mode, id, 0, info, c.rate, c.interruptMode);
        EXPECT_EQ (info.outputOffset, c.offset);
        EXPECT_EQ (info.inputLatency, c.input);
        EXPECT_EQ (info.outputLatency, c.output);
        EXPECT_EQ (info.bufferSize, c.buffer);
    }
}

TEST (ComputeLatencies, SecondGenerationAmountPerProduct)
{
    // L = 3, N = 3, B = 256: outputOffset 1062, I = 292, O = 770; d = 166 + the product's amount,
    // inputLatency = I + d / 2, outputLatency = O + (d - d / 2).
    const struct
    {
        uint16_t product;
        int32_t input, output;
    } cases[] = {
        { 10, 376, 854 }, // +2
        { 12, 392, 871 }, // +35
        { 14, 394, 873 }, // +39
        { 16, 408, 886 }, // +66
        { 20, 392, 871 }, // +35
        { 22, 375, 853 }, // +0
        { 28, 392, 871 }, // +35
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.product);
        PerformanceMode mode { 3, 3 };
        UsbDeviceId id;
        id.set (0x1935, c.product, 0);
        ASSERT_TRUE (id.isTandemlink2Device());
        LatencyInfo info;
        info.bufferSize = 256;
        computeLatencies (mode, id, 0, info, 48000, false);
        EXPECT_EQ (info.outputOffset, 1062);
        EXPECT_EQ (info.inputLatency, c.input);
        EXPECT_EQ (info.outputLatency, c.output);
    }
}

TEST (ComputeLatencies, InterruptStreamingAboveFortyEightKilohertzIsNeverBelowItsHalfRateCopy)
{
    // At 96 kHz the case is also computed at 48 kHz with half the buffer; the 96 kHz latency in
    // time is raised to at least that copy's.
    PerformanceMode mode { 2, 3 };
    UsbDeviceId id;
    id.set (VENDOR_DURNAVEL, 0x0201, 0);
    LatencyInfo fast, slow;
    fast.bufferSize = 512;
    slow.bufferSize = 256;
    computeLatencies (mode, id, 0, fast, 96000, true);
    computeLatencies (mode, id, 0, slow, 48000, true);
    double fastUs = (fast.inputLatency + fast.outputLatency) * 1e6 / 96000;
    double slowUs = (slow.inputLatency + slow.outputLatency) * 1e6 / 48000;
    EXPECT_GE (fastUs + 1e6 / 96000 * 2, slowUs);
    EXPECT_GT (fast.outputOffset, 0);
}

TEST (ComputeLatencies, OddInputsStayFiniteAndWithinRange)
{
    // A zero length or a zero rate (bad device answers) must not divide by zero, and every result
    // stays a plausible count of frames: none negative, none beyond a few buffers' worth.
    UsbDeviceId isoc, other;
    isoc.set (VENDOR_DURNAVEL, 0x0201, 0);
    other.set (0x1234, 1, 0);
    for (uint32_t rate : { 0u, 44100u, 192000u })
        for (uint32_t length : { 0u, 1u, 5u })
            for (int path = 0; path < 3; ++path)
            {
                SCOPED_TRACE (::testing::Message() << "rate " << rate << " length " << length << " path " << path);
                LatencyInfo info;
                info.bufferSize = 4096;
                PerformanceMode mode { length, 4 };
                computeLatencies (mode, path == 2 ? other : isoc, 0, info, rate, path != 0);
                for (int32_t v : { info.inputLatency, info.outputLatency, info.outputOffset })
                {
                    EXPECT_GE (v, 0);
                    EXPECT_LT (v, 16 * 4096);
                }
                EXPECT_GT (info.inputLatency + info.outputLatency, 0);
            }
}
