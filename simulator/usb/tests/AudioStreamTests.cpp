// What the instruments send and how they check what they receive, on the stepped bus.
#include "StreamRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>

using namespace TlSim::Usb;
using namespace TlSim::Usb::testing;

namespace
{

// The expected counts are what rounding the running total up gives. At 44100 Hz a packet is worth
// 44.1 frames, so the totals 44.1, 88.2, 132.3 become 45, 89, 133 and the packets 45, 44, 44;
// after ten packets the total is exactly 441 and packet 10 takes 45 again. At 88200 Hz the total
// is whole after five packets, hence the 89 at packets 0, 5 and 10.
TEST (AudioPattern, FramesPerPacketFollowTheRate)
{
    struct Case
    {
        uint32_t rate;
        std::vector<int> first; // packets 0..10
    };
    const Case cases[] = {
        { 44100, { 45, 44, 44, 44, 44, 44, 44, 44, 44, 44, 45 } },
        { 48000, { 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48 } },
        { 88200, { 89, 88, 88, 88, 88, 89, 88, 88, 88, 88, 89 } },
        { 96000, { 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.rate);
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ (framesPerPacket (c.rate, i), c.first[i]) << i;
        // Summed as 64-bit integers, so a rate with a fraction per packet must come out even: at
        // 44100 Hz, 100 groups of 441 frames.
        uint64_t second = 0;
        for (uint64_t i = 0; i < 1000; ++i)
            second += uint64_t (framesPerPacket (c.rate, i));
        EXPECT_EQ (second, c.rate); // one second of packets carries the rate exactly
    }
}

// Frame sequences held against the pattern; n < 0 is a silent frame, `wrong` puts another channel's
// value on channel 1 of that frame.
TEST (AudioPattern, CheckCountsFramesBreaksAndBadSamples)
{
    struct Case
    {
        const char* name;
        int bits;
        std::vector<int64_t> counters;
        int wrongAt; // index into counters, -1: none
        AudioCheck expected;
    };
    // The arguments stand in the order frames, verified, silent, breaks, bad samples. The packet,
    // count and header fields of AudioCheck are not set or compared here, because PatternCheck is
    // fed bare frames.
    auto counts = [] (uint64_t frames, uint64_t verified, uint64_t silent, uint64_t breaks, uint64_t bad)
    {
        AudioCheck c;
        c.frames = frames;
        c.verified = verified;
        c.silent = silent;
        c.breaks = breaks;
        c.badSamples = bad;
        return c;
    };
    // The run crosses 2048, where the 11 bits go from 2047 back to 0; that step must count as the
    // next frame and not as a break. With counter 0 channel 0 is zero as well, and the other
    // channels tell the frame from silence.
    std::vector<int64_t> wrap;
    for (int64_t n = 2040; n < 2056; ++n)
        wrap.push_back (n); // the 16-bit counter is 11 bits wide
    // A break is counted at the jump, not per missing frame: 3 to 10 is one break, and the five
    // frames around it are still verified. In 1, 2, 2, 3 the second 2 breaks and the 3 follows on
    // from it. A silent frame leaves the expected counter where it was, so 3 after the silence
    // continues from 2. A wrong channel costs the frame its verification but not the sequence.
    const Case cases[] = {
        { "contiguous", 16, { 5, 6, 7, 8 }, -1, counts (4, 4, 0, 0, 0) },
        { "the counter wraps", 16, wrap, -1, counts (16, 16, 0, 0, 0) },
        { "silence first, then from anywhere", 16, { -1, -1, 700, 701 }, -1, counts (4, 2, 2, 0, 0) },
        { "silence inside a continuing stream", 16, { 1, 2, -1, 3, 4 }, -1, counts (5, 4, 1, 0, 0) },
        { "a gap", 24, { 1, 2, 3, 10, 11 }, -1, counts (5, 5, 0, 1, 0) },
        { "a repeated frame", 24, { 1, 2, 2, 3 }, -1, counts (4, 4, 0, 1, 0) },
        { "one wrong channel", 32, { 9, 10, 11 }, 1, counts (3, 2, 0, 0, 1) },
        { "a wrong channel does not break the count", 16, { 9, 10, 11, 12 }, 2, counts (4, 3, 0, 0, 1) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        PatternCheck check;
        const int channels = 4;
        for (size_t i = 0; i < c.counters.size(); ++i)
        {
            int32_t s[channels] = {};
            // A negative counter leaves the frame zeroed, which is what silence means here. At
            // wrongAt channel 1 carries the value of channel 3 for the same counter, so the sample
            // is well formed but sits in the wrong slot.
            if (c.counters[i] >= 0)
                for (int ch = 0; ch < channels; ++ch)
                    s[ch] = testSample (ch == 1 && int (i) == c.wrongAt ? 3 : ch, uint64_t (c.counters[i]), c.bits);
            check.frame (s, channels, c.bits);
        }
        const AudioCheck& got = check.counts();
        EXPECT_EQ (got.frames, c.expected.frames);
        EXPECT_EQ (got.verified, c.expected.verified);
        EXPECT_EQ (got.silent, c.expected.silent);
        EXPECT_EQ (got.breaks, c.expected.breaks);
        EXPECT_EQ (got.badSamples, c.expected.badSamples);
    }
    // Frames with nothing of the pattern count every sample bad; the next pattern frame starts anew.
    PatternCheck check;
    // Neither value fits the pattern of its channel, so two bad samples come from one frame. No
    // counter has been established by then, which is why frame 40 afterwards is verified without a
    // break.
    int32_t noise[2] = { 0x1234, -77 };
    check.frame (noise, 2, 16);
    int32_t good[2] = { testSample (0, 40, 16), testSample (1, 40, 16) };
    check.frame (good, 2, 16);
    EXPECT_EQ (check.counts().badSamples, 2u);
    EXPECT_EQ (check.counts().verified, 1u);
    EXPECT_EQ (check.counts().breaks, 0u);
}

// A 32-bit container carries either the full 32-bit pattern or 24-bit samples in its upper three
// bytes (low byte zero); both are held against their own pattern. The full pattern has a zero low
// byte at counters that are multiples of 256.
TEST (AudioPattern, ThirtyTwoBitContainerHoldsBothPatterns)
{
    struct Case
    {
        const char* name;
        bool shifted; // testSample (ch, n, 24) << 8, else testSample (ch, n, 32)
        std::vector<int64_t> counters;
        uint64_t breaks;
    };
    // The range is half open: run (10, 20) ends with 19. Joined with run (21, 40) it loses frame
    // 20, while run (10, 21) joined with run (20, 40) sends frame 20 twice.
    auto run = [] (int64_t from, int64_t to)
    {
        std::vector<int64_t> v;
        for (int64_t n = from; n < to; ++n)
            v.push_back (n);
        return v;
    };
    auto join = [] (std::vector<int64_t> a, const std::vector<int64_t>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    };
    // The hard spots are the counters where the full pattern has a zero low byte and could be
    // taken for shifted 24-bit samples. The cases therefore start at counter 0, pass 256, 512 and
    // 768, and lose a frame on either side of the boundary: 255, so that 256 is the first frame
    // after the gap, and 256 itself. Each loss must count as one break, with no bad samples from a
    // mistaken choice of pattern.
    const Case cases[] = {
        { "24-bit samples", true, run (0, 600), 0 },
        { "24-bit samples after silence", true, join ({ -1, -1 }, run (300, 700)), 0 },
        { "24-bit samples, a lost frame", true, join (run (10, 20), run (21, 40)), 1 },
        { "24-bit samples, a repeated frame", true, join (run (10, 21), run (20, 40)), 1 },
        { "32-bit pattern across multiples of 256", false, run (200, 800), 0 },
        { "32-bit pattern from counter 0", false, run (0, 300), 0 },
        { "32-bit pattern, a lost frame before 256", false, join (run (240, 255), run (256, 270)), 1 },
        { "32-bit pattern, a lost frame at 256", false, join (run (240, 256), run (257, 270)), 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        PatternCheck check;
        const int channels = 12;
        uint64_t silent = 0;
        for (int64_t n : c.counters)
        {
            int32_t s[channels] = {};
            // The shift is done on the unsigned value and converted back, so a 24-bit sample with
            // its top bit set moves into the upper three bytes without a signed overflow.
            if (n >= 0)
                for (int ch = 0; ch < channels; ++ch)
                    s[ch] = c.shifted ? int32_t (uint32_t (testSample (ch, uint64_t (n), 24)) << 8) : testSample (ch, uint64_t (n), 32);
            else
                ++silent;
            check.frame (s, channels, 32);
        }
        // Every frame that isn't silent must be verified, even next to a break: a lost or repeated
        // frame disturbs the sequence, not the samples.
        const AudioCheck& got = check.counts();
        EXPECT_EQ (got.frames, c.counters.size());
        EXPECT_EQ (got.verified, c.counters.size() - silent);
        EXPECT_EQ (got.breaks, c.breaks);
        EXPECT_EQ (got.badSamples, 0u);
    }
    // 24-bit samples with a wrong low byte are not the pattern.
    PatternCheck check;
    // Channel 1 has the lowest bit set, so the frame fits neither pattern as a whole. How many
    // samples count as bad depends on the pattern it is held against, so the test asks for more
    // than zero and for no verified frame.
    int32_t s[2] = { int32_t (uint32_t (testSample (0, 5, 24)) << 8), int32_t (uint32_t (testSample (1, 5, 24)) << 8) | 1 };
    check.frame (s, 2, 32);
    EXPECT_EQ (check.counts().verified, 0u);
    EXPECT_GT (check.counts().badSamples, 0u);
}

// A window of frames at 48 kHz: the peak level and the frequency of the zero crossings.
TEST (OutputTone, PeakAndFrequencyOfTheWindow)
{
    struct Case
    {
        const char* name;
        std::function<double (int n)> signal; // channel 0, in full-scale units; NaN: the test pattern
        int bits;
        double peakDb; // -inf for silence
        double hz;
    };
    // NaN serves as a marker, since no real signal value can be mistaken for it; the feeding loop
    // replaces it with testSample.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The phase of 0.3 keeps the tone from starting exactly on a zero crossing. At 1000 Hz a cycle
    // is 48 frames, 7.5 degrees apart, so the highest sample misses the crest by at most 3.75
    // degrees, under 0.02 dB and inside the 0.05 dB allowed below.
    auto sine = [] (double amplitude, double hz)
    { return [=] (int n) { return amplitude * std::sin (2 * M_PI * hz * n / 48000.0 + 0.3); }; };
    // A stream that restarts on a loaded machine: silent stretches in the tone, the longest 20 ms.
    auto gapped = [=] (double hz)
    {
        // The gap starts at frame 3040 of each block of 4000 and its length depends on the block
        // number: blocks 0 to 5 get 0, 480, 960, 480, 480 and 480 frames, then the series repeats.
        // 960 frames are the 20 ms at 48 kHz. The sine is computed from the absolute n, so the
        // tone comes back after a gap in the phase it would have had without it.
        return [=] (int n)
        {
            const int at = n % 4000;
            return at >= 3040 && at < 3040 + 960 * (n / 4000 % 2 ? 1 : n / 4000 % 3) / 2 ? 0.0 : sine (0.5, hz) (n);
        };
    };
    // The levels are 20 * log10 of the amplitude: 0.5 gives -6.02 dB and 0.05 gives -26.02 dB. The
    // 16-bit pattern on channel 0 peaks at 2047 of 32768 and does not go below zero, so it has a
    // level but no frequency. The noise changes sign at every frame, which would read as 24 kHz if
    // crossings that small were counted; 0 Hz is expected. The 1015 Hz case must not be pulled
    // towards 1000 by the gaps.
    const Case cases[] = {
        { "a half-scale sine at 16 bits", sine (0.5, 1000), 16, -6.02, 1000 },
        { "a sine with silent gaps", gapped (1000), 16, -6.02, 1000 },
        { "a sine 1.5 % high with silent gaps", gapped (1015), 24, -6.02, 1015 },
        { "the same at 24 bits", sine (0.5, 1000), 24, -6.02, 1000 },
        { "a quiet sine", sine (0.05, 1000), 16, -26.02, 1000 },
        { "another frequency", sine (0.5, 441), 16, -6.02, 441 },
        { "the test pattern, all above zero", [=] (int) { return nan; }, 16, 20 * std::log10 (2047.0 / 32768), 0 },
        { "noise below the hysteresis", [] (int n) { return n % 2 ? 0.005 : -0.005; }, 16, 20 * std::log10 (0.005), 0 },
        { "silence", [] (int) { return 0.0; }, 16, -INFINITY, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        ToneCheck check;
        // With no frames held there is nothing to measure, and the result is empty instead of a
        // silent channel.
        EXPECT_TRUE (check.measure (48000).empty());
        // Full scale is 2 to the power of bits - 1, 32768 at 16 bits. Samples are scaled by one
        // less, so an amplitude of 1.0 would still fit the positive range.
        const double full = std::ldexp (1.0, c.bits - 1);
        // The feed runs 100 frames past the window length, so the measurement also has to hold
        // once more than a window has gone by.
        for (int n = 0; n < ToneCheck::kFrames + 100; ++n)
        {
            const double v = c.signal (n);
            int32_t s[2] = { std::isnan (v) ? testSample (0, uint64_t (n), c.bits) : int32_t (std::lround (v * (full - 1))), 0 };
            check.frame (s, 2, c.bits);
        }
        const auto m = check.measure (48000);
        ASSERT_EQ (m.size(), 2u);
        // Silence has a peak of minus infinity, and the difference of two infinities is NaN, so it
        // can't go through a plain nearness check; the infinity and its sign are tested directly.
        if (std::isinf (c.peakDb))
            EXPECT_TRUE (std::isinf (m[0].peakDb) && m[0].peakDb < 0) << m[0].peakDb;
        else
            EXPECT_NEAR (m[0].peakDb, c.peakDb, 0.05);
        // The tolerance scales with the frequency: 1 Hz at 1000 Hz, about 1 Hz at 1015. For an
        // expected 0 it is zero, so a single stray frequency reading fails the case.
        EXPECT_NEAR (m[0].hz, c.hz, c.hz / 1000);
        EXPECT_TRUE (std::isinf (m[1].peakDb)); // the silent second channel
        EXPECT_EQ (m[1].hz, 0.0);
    }
}

TEST (OutputTone, AnotherChannelCountStartsANewWindowAndResetClearsIt)
{
    ToneCheck check;
    // Four values, so the same array can feed both the 2-channel and the 4-channel frames.
    int32_t s[4] = { 1000, 1000, 1000, 1000 };
    for (int n = 0; n < ToneCheck::kFrames; ++n)
        check.frame (s, 2, 16);
    EXPECT_EQ (check.measure (48000).size(), 2u);
    // One frame with another channel count drops the full 2-channel window and becomes the first
    // of a new one. A window that mixed both layouts would assign samples to the wrong channels.
    check.frame (s, 4, 16);
    EXPECT_EQ (check.framesHeld(), 1);
    EXPECT_TRUE (check.measure (48000).empty());
    check.reset();
    EXPECT_EQ (check.framesHeld(), 0);
}

// A first-generation packet as bytes: 2 channels of 16 bits, 3 frames, the count after it 0x01020303,
// a side-data byte at private index 1.
TEST (Gen1Output, GoldenPacketIsDecoded)
{
    auto korrim = createInstrument ("korrim", nullptr);
    korrim->interfaceSelected (kAudioOutInterfaceGen1, 2);
    // The header is 6 bytes: the frame count 3, the side-data index 1, then the running count with
    // its high byte first. The 98 side bytes follow, so the audio starts at byte 104; 3 frames of
    // 2 channels of 2 bytes add 12 and give the 116 checked below.
    std::vector<uint8_t> p = { 0x03, 0x01, 0x01, 0x02, 0x03, 0x03 };
    std::vector<uint8_t> side (98, 0);
    side[1] = 0x5A;
    p.insert (p.end(), side.begin(), side.end());
    // testSample (0, n, 16) = n, testSample (1, n, 16) = 0x0800 | n; frames 7, 8, 9.
    const uint8_t audio[] = { 0x07, 0x00, 0x07, 0x08, 0x08, 0x00, 0x08, 0x08, 0x09, 0x00, 0x09, 0x08 };
    p.insert (p.end(), std::begin (audio), std::end (audio));
    ASSERT_EQ (p.size(), 116u);
    ASSERT_TRUE (korrim->out (kAudioOutEndpoint, 0, p.data(), p.size()));
    // The first packet has no predecessor, so its count is taken as the starting point and is no
    // break, whatever its value.
    AudioCheck c = korrim->audioCheck();
    EXPECT_EQ (c.packets, 1u);
    EXPECT_EQ (c.frames, 3u);
    EXPECT_EQ (c.verified, 3u);
    EXPECT_EQ (c.headerErrors, 0u);
    EXPECT_EQ (c.countBreaks, 0u);
    // The next packet goes on from the count: 0x01020303 + 2.
    std::vector<uint8_t> next = gen1Packet (2, 2, 10, 2, 0x01020305);
    // The packet carries frames 10 and 11 after the 7, 8 and 9 above, so both sequences go on
    // together: the sample pattern and the count in the header.
    korrim->out (kAudioOutEndpoint, 0, next.data(), next.size());
    c = korrim->audioCheck();
    EXPECT_EQ (c.verified, 5u);
    EXPECT_EQ (c.countBreaks, 0u);
    EXPECT_EQ (c.breaks, 0u);
}

// One clean packet sets the starting point, then a second one is altered in a single respect. That
// keeps the counters apart: a bad index must not spoil the audio, and a jumping count must not be
// taken for a header error.
TEST (Gen1Output, HeaderFaultsAreCounted)
{
    struct Case
    {
        const char* name;
        std::function<void (std::vector<uint8_t>&)> change;
        uint64_t headerErrors, countBreaks, verified;
    };
    std::vector<uint8_t> busySide (98, 0);
    // Side data begins at byte 6, so p[6 + 7] is side index 7. With 48 frames the first 96 side
    // bytes count, and p[6 + 96] is the first one outside. Losing one byte cuts the last frame and
    // leaves 47 whole ones; 50 bytes do not even cover the 104 before the audio. The count after
    // the second packet is 96, 0x60, and flipping bit 0x10 makes it 112.
    const Case cases[] = {
        { "as the driver sends it", [] (std::vector<uint8_t>&) {}, 0, 0, 48 },
        { "byte 1 names no side data but there is", [] (std::vector<uint8_t>& p) { p[6 + 7] = 1; }, 1, 0, 48 },
        { "byte 1 names the wrong index",
          [] (std::vector<uint8_t>& p)
          {
              p[6 + 7] = 1;
              p[1] = 8;
          },
          1, 0, 48 },
        { "side data past 2 x frames does not count", [] (std::vector<uint8_t>& p) { p[6 + 96] = 1; }, 0, 0, 48 },
        { "a packet one byte short", [] (std::vector<uint8_t>& p) { p.pop_back(); }, 1, 0, 47 },
        { "shorter than its header", [] (std::vector<uint8_t>& p) { p.resize (50); }, 1, 0, 0 },
        { "the running count jumps", [] (std::vector<uint8_t>& p) { p[5] ^= 0x10; }, 0, 1, 48 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto korrim = createInstrument ("korrim", nullptr);
        korrim->interfaceSelected (kAudioOutInterfaceGen1, 2);
        // Frames 0 to 47 with a count of 48 after them. The altered packet goes on with frame 48
        // and a count of 96, so unaltered it raises neither counter.
        auto first = gen1Packet (2, 2, 0, 48, 48);
        korrim->out (kAudioOutEndpoint, 0, first.data(), first.size());
        auto p = gen1Packet (2, 2, 48, 48, 96);
        c.change (p);
        korrim->out (kAudioOutEndpoint, 0, p.data(), p.size());
        const AudioCheck got = korrim->audioCheck();
        EXPECT_EQ (got.packets, 2u);
        EXPECT_EQ (got.headerErrors, c.headerErrors);
        EXPECT_EQ (got.countBreaks, c.countBreaks);
        // The first packet contributes its 48 verified frames in each case; the table holds what
        // the second one adds.
        EXPECT_EQ (got.verified, 48u + c.verified);
        EXPECT_EQ (got.badSamples, 0u);
    }
}

TEST (Gen2Output, UnitsCarryTheirCountAndSideIndex)
{
    auto korrim2 = createInstrument ("korrim2", nullptr);
    const int channels = korrim2->kind().outputs;
    // Builds a unit of 7 frames: frame count, side index, a 16-bit count with its high byte first,
    // 28 side bytes (4 for each frame), and the audio from byte 32. An index of 255 says there is
    // no side data; with a side byte given, it is put at index 5 and byte 1 names that index.
    auto unit = [&] (uint32_t first, uint16_t countAfter, uint8_t sideByte)
    {
        std::vector<uint8_t> u (Instrument::gen2MaxPacket (channels), 0);
        u[0] = 7;
        u[1] = 255;
        u[2] = uint8_t (countAfter >> 8);
        u[3] = uint8_t (countAfter);
        if (sideByte)
        {
            u[4 + 5] = sideByte;
            u[1] = 5;
        }
        for (int f = 0; f < 7; ++f)
            for (int ch = 0; ch < channels; ++ch)
                putSample (u.data() + 32 + (f * channels + ch) * 4, testSample (ch, first + uint32_t (f), 32), 4, true);
        return u;
    };
    // The count wraps at 16 bits; units refused for flow control are offered again.
    uint32_t frame = 100;
    // Starts 16 below the wrap: the counts after the first accepted units are 0xFFF7, 0xFFFE and
    // then 0x0005. The checker must take the last step as 7 frames as well.
    uint16_t count = 0xFFF0;
    int accepted = 0;
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        auto u = unit (frame, uint16_t (count + 7), attempt == 3 ? 0x22 : 0);
        // Frame and count move on only when the unit is accepted. After a refusal the next attempt
        // starts from the same frame and count, so refusals leave no hole in either sequence.
        if (korrim2->out (kAudioOutEndpoint, 0, u.data(), u.size()))
        {
            frame += 7;
            count = uint16_t (count + 7);
            ++accepted;
        }
    }
    AudioCheck c = korrim2->audioCheck();
    // How many of the 40 attempts get through is up to the flow control, so the totals are
    // compared with the number accepted here and not with a fixed value.
    EXPECT_EQ (c.packets, uint64_t (accepted));
    EXPECT_EQ (c.verified, uint64_t (7 * accepted));
    EXPECT_EQ (c.countBreaks, 0u);
    EXPECT_EQ (c.headerErrors, 0u);
    EXPECT_EQ (c.breaks, 0u);
    // A unit whose byte 1 disagrees with its side data, and one whose count skips a unit.
    auto bad = unit (frame, uint16_t (count + 7), 0);
    // Byte 1 now names index 0 while the side area is all zero. Audio and count stay correct, so
    // this unit must give one header error and no break.
    bad[1] = 0;
    // A refusal is flow control and not an error, so the same unit is offered until it is taken.
    while (!korrim2->out (kAudioOutEndpoint, 0, bad.data(), bad.size()))
    {
    }
    // The faulty unit used up frames to frame + 6 and brought the count to count + 7. The next in
    // line would start at frame + 7 with count + 14; this one is a unit further on, so the running
    // count and the sample pattern each break once.
    auto skip = unit (frame + 14, uint16_t (count + 21), 0);
    while (!korrim2->out (kAudioOutEndpoint, 0, skip.data(), skip.size()))
    {
    }
    c = korrim2->audioCheck();
    EXPECT_EQ (c.headerErrors, 1u);
    EXPECT_EQ (c.countBreaks, 1u);
    EXPECT_EQ (c.breaks, 1u);
}

// Output on the bus as the driver sends it: 2 in / 2 out at 16 and 24 bits, 8 in at 16 bits; the
// inputs carry the pattern at the input's width and the output check sees every frame.
TEST (Gen1Stream, BothDirectionsOnTheSteppedBus)
{
    struct Case
    {
        int inAlt, outAlt;
    };
    for (Case c : { Case { 2, 2 }, Case { 6, 2 }, Case { 3, 3 } })
    {
        SCOPED_TRACE (std::to_string (c.inAlt) + "/" + std::to_string (c.outAlt));
        StreamRig rig;
        rig.plug ("korrim");
        // The pipes come in the order of this list: pipes[0] is the input here and pipes[1] the
        // output. The class-compliant test below lists its output first and uses them the other
        // way round.
        rig.configure (1, { { kAudioInInterfaceGen1, c.inAlt }, { kAudioOutInterfaceGen1, c.outAlt } });
        ASSERT_EQ (rig.pipes.size(), 2u);
        const AlternateFormat in = gen1Alternate (c.inAlt), out = gen1Alternate (c.outAlt);
        uint64_t inFrame = 0;
        uint32_t outFrame = 0;
        // 100 rounds of 10 packets with 48 frames make the 48000 frames expected at the end, one
        // second of audio.
        for (int round = 0; round < 100; ++round)
        {
            std::vector<std::vector<uint8_t>> packets;
            // outFrame advances after the packet is built, so the packet starts at outFrame and
            // its header carries the count after its last frame, outFrame + 48.
            for (int i = 0; i < 10; ++i, outFrame += 48)
                packets.push_back (gen1Packet (out.channels, out.bytesPerSample, outFrame, 48, outFrame + 48));
            auto o = rig.isoOut (rig.pipes[1], packets);
            auto r = rig.isoIn (rig.pipes[0], 10, 1023);
            // Both transfers are queued before the bus moves, so they run in the same frames. Ten
            // packets need ten frames; the eleventh leaves room for completion, and the packets
            // are read only once both have finished.
            rig.bus->stepFrames (11);
            ASSERT_TRUE (o->finished() && r->finished());
            for (ULONG i = 0; i < 10; ++i)
            {
                auto p = r->packet (i);
                // Input packets have the 6-byte header but no side area in front of the audio: 6 +
                // 192 = 198 bytes for 2 channels of 16 bits, 774 for 8 channels. inFrame is not
                // reset between rounds, so the pattern must also continue from one transfer to the
                // next.
                ASSERT_EQ (p.size(), 6u + 48 * in.channels * in.bytesPerSample);
                ASSERT_EQ (p[0], 48);
                for (int f = 0; f < 48; ++f, ++inFrame)
                    for (int ch = 0; ch < in.channels; ++ch)
                        ASSERT_EQ (sampleAt (p.data() + 6 + (f * in.channels + ch) * in.bytesPerSample, in.bytesPerSample),
                                   testSample (ch, inFrame, 8 * in.bytesPerSample));
            }
        }
        const AudioCheck check = rig.instrument->audioCheck();
        EXPECT_EQ (check.frames, 48000u);
        EXPECT_EQ (check.verified, 48000u);
        // The counters are unsigned, so a sum of zero means that each of them is zero.
        EXPECT_EQ (check.breaks + check.badSamples + check.countBreaks + check.headerErrors, 0u);
    }
}

// The class-compliant interface: input packets by the rate's pattern, 10 simulated seconds at each
// rate and width; output as the host counts it, here 2 frames early against the input's phase.
TEST (Uac1Stream, InputFollowsTheRatePatternAndOutputTakesTheHostCounts)
{
    for (uint32_t rate : { 44100u, 48000u, 88200u, 96000u })
        for (int alt : { 1, 2 })
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz alternate " + std::to_string (alt));
            StreamRig rig;
            rig.plug ("uac1");
            rig.configure (0, { { kUac1OutInterface, alt }, { kUac1InInterface, alt } });
            ASSERT_EQ (rig.pipes.size(), 2u);
            // In this device class the sampling rate belongs to an endpoint, so input and output
            // are set separately.
            rig.setRate (kAudioInEndpoint, rate);
            rig.setRate (kAudioOutEndpoint, rate);
            const int bytes = alt == 1 ? 2 : 3;
            const size_t frameBytes = size_t (2 * bytes);
            uint64_t packet = 0, inFrame = 0, outFrame = 0, hostPacket = 0;
            // Mismatches are added up and checked once after the run. At 96 kHz there are
            // 1,920,000 input samples, and a shifted pattern would otherwise report a failure for
            // nearly all of them.
            uint64_t wrongCounts = 0, wrongSamples = 0;
            for (int round = 0; round < 1000; ++round)
            {
                std::vector<std::vector<uint8_t>> packets;
                // At 44100 Hz the shift by 3 puts the 45-frame packets at host packets 7, 17 and
                // so on, where the input has them at 0, 10, 20. Out of 97 packets, number 5 gets
                // one frame more and number 6 one less, for example 49 and 47 at 48 kHz, so the
                // total stays the same. The instrument has to accept the size it is given and must
                // not expect its own.
                for (int i = 0; i < 10; ++i)
                {
                    // The host's own distribution, shifted, with one frame moved between two packets now and then.
                    int n = framesPerPacket (rate, hostPacket + 3) + (hostPacket % 97 == 5 ? 1 : hostPacket % 97 == 6 ? -1 : 0);
                    ++hostPacket;
                    std::vector<uint8_t> p (size_t (n) * frameBytes);
                    for (int f = 0; f < n; ++f, ++outFrame)
                        for (int ch = 0; ch < 2; ++ch)
                            putSample (p.data() + size_t (f) * frameBytes + size_t (ch * bytes), testSample (ch, outFrame, 8 * bytes),
                                       bytes);
                    packets.push_back (std::move (p));
                }
                auto o = rig.isoOut (rig.pipes[0], packets);
                auto r = rig.isoIn (rig.pipes[1], 10, 1023);
                rig.bus->stepFrames (11);
                ASSERT_TRUE (o->finished() && r->finished());
                // packet counts on through all rounds, so the sizes are held against the pattern
                // of the whole run: at 44100 Hz packet 10, the first of the second round, must
                // have 45 frames.
                for (ULONG i = 0; i < 10; ++i, ++packet)
                {
                    auto p = r->packet (i);
                    wrongCounts += p.size() != size_t (framesPerPacket (rate, packet)) * frameBytes ? 1 : 0;
                    for (size_t f = 0; f < p.size() / frameBytes; ++f, ++inFrame)
                        for (int ch = 0; ch < 2; ++ch)
                            wrongSamples +=
                                sampleAt (p.data() + f * frameBytes + size_t (ch * bytes), bytes) != testSample (ch, inFrame, 8 * bytes)
                                    ? 1
                                    : 0;
                }
            }
            EXPECT_EQ (wrongCounts, 0u);
            EXPECT_EQ (wrongSamples, 0u);
            // 10000 packets of 1 ms are ten seconds, which must hold exactly ten times the rate,
            // 441000 frames at 44100 Hz.
            EXPECT_EQ (inFrame, 10u * rate);
            const AudioCheck check = rig.instrument->audioCheck();
            EXPECT_EQ (check.packets, 10000u);
            EXPECT_EQ (check.frames, outFrame);
            EXPECT_EQ (check.verified, outFrame);
            EXPECT_EQ (check.breaks + check.badSamples + check.headerErrors, 0u);
        }
}

TEST (Uac1Stream, PartialFramesAndTheStoppedStream)
{
    auto uac1 = createInstrument ("uac1", nullptr);
    // Ten frames of 2 channels with 16 bits, and 3 bytes that are one short of another frame.
    std::vector<uint8_t> p (4 * 10 + 3, 0);
    for (int f = 0; f < 10; ++f)
        for (int ch = 0; ch < 2; ++ch)
            putSample (p.data() + f * 4 + ch * 2, testSample (ch, uint64_t (f), 16), 2);
    // Alternate 0: nothing streams, nothing is counted, no input packet.
    EXPECT_TRUE (uac1->out (kAudioOutEndpoint, 0, p.data(), p.size()));
    // The packet was accepted, yet it left no trace in the counters; the same bytes are counted
    // once alternate 1 is selected below.
    EXPECT_EQ (uac1->audioCheck().packets, 0u);
    uint8_t in[1024];
    EXPECT_FALSE (uac1->in (kAudioInEndpoint, 0, in, sizeof in));
    uac1->interfaceSelected (kUac1OutInterface, 1);
    EXPECT_TRUE (uac1->out (kAudioOutEndpoint, 0, p.data(), p.size()));
    const AudioCheck c = uac1->audioCheck();
    EXPECT_EQ (c.frames, 10u); // the 3 bytes of a partial frame are not a frame
    EXPECT_EQ (c.verified, 10u);
    EXPECT_EQ (c.headerErrors, 1u);
    // An input packet never exceeds the room given.
    uac1->interfaceSelected (kUac1InInterface, 2);
    // Alternate 2 uses 3 bytes a sample, 6 a frame. 100 / 6 rounds down to 16 frames, so 4 bytes
    // of the room stay unused and no frame is split.
    auto n = uac1->in (kAudioInEndpoint, 0, in, 100);
    ASSERT_TRUE (n);
    EXPECT_EQ (*n, 96u); // 16 whole frames of 6 bytes
}

TEST (InstrumentRelease, BcdOptionSetsTheReportedRelease)
{
    std::string error;
    auto odd = createInstrument ("korrim,bcd=2", &error);
    ASSERT_TRUE (odd) << error;
    // In a USB device descriptor bytes 10 and 11 are the product id and bytes 12 and 13 the device
    // release, both with the low byte first. The option must change the release alone: product id,
    // generation and configuration stay those of the plain instrument.
    auto d = odd->deviceDescriptor();
    EXPECT_EQ (d[12] | d[13] << 8, 0x0002);
    EXPECT_EQ (d[10] | d[11] << 8, 8);
    EXPECT_EQ (odd->kind().generation, Generation::first);
    EXPECT_EQ (odd->configurationDescriptor (1), createInstrument ("korrim", nullptr)->configurationDescriptor (1));
    auto both = createInstrument ("korrim,uid=0x55,bcd=0x0103", &error);
    ASSERT_TRUE (both) << error;
    EXPECT_EQ (both->uid(), 0x55u);
    d = both->deviceDescriptor();
    EXPECT_EQ (d[12] | d[13] << 8, 0x0103);
    // A rejected value must give no instrument at all, not one with a default release. The error
    // text is cleared before each attempt, so a message left from the previous one can't satisfy
    // the check for the prefix.
    for (const char* bad : { "korrim,bcd=", "korrim,bcd=0", "korrim,bcd=10000", "korrim,bcd=zz", "korrim,bcd=-1" })
    {
        error.clear();
        EXPECT_EQ (createInstrument (bad, &error), nullptr) << bad;
        EXPECT_EQ (error.rfind ("bad bcd", 0), 0u) << error;
    }
}

} // namespace
