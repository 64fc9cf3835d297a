// Bulk streaming in real time: the device host with a kvbbulk at 48 kHz, 8 channels of 24 bits each
// way; a client process reads the capture ring and writes the output pattern; the instrument reports
// what it received in its lane-format units.
#include "DevhostProcess.h"
#include "StreamingHost.h"
#include "usbdrv_client/StreamingClient.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/StreamRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace
{

using usbdrv_e2e::parseCounts;
using usbdrv_e2e::pattern;

struct Host : usbdrv_e2e::StreamingHost
{
    Host (const std::string& tag, const std::string& instrument) : StreamingHost ("bulk", instrument, tag) {}
};

} // namespace

TEST (BulkEndToEnd, KvbBulkCaptureAndOutputFollowThePatternForTenSeconds)
{
    constexpr uint32_t kIn = 8, kOut = 8, kBits = 24;
    // The isochronous keep-alive endpoint paces the service pass, which reads the input units as they
    // arrive.
    Host host ("kvbbulk", "kvbbulk,keepalive=iso");
    ASSERT_TRUE (host.process->ready());
    ASSERT_FALSE (host.path.empty());
    usbdrv_client::StreamingClient client;
    ASSERT_TRUE (client.open (host.path)) << std::hex << client.lastStatus();

    ASSERT_TRUE (usbdrv_e2e::setStreamFormat (client, 48000, kIn, kOut, kBits));
    ASSERT_TRUE (client.attach (256)) << std::hex << client.lastStatus();

    const uint64_t seconds = 10, want = 48000 * seconds;
    std::vector<int32_t> in (size_t (4096) * kIn);
    std::vector<int32_t> out;
    uint64_t captured = 0, written = 0, badSamples = 0, breaks = 0;
    int64_t expected = -1;
    const uint32_t counterMask = (1u << (kBits - 5)) - 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (seconds + 20);
    // The client's own stalls, told apart from the driver's faults when the case fails.
    auto lastPass = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration longestPass {};
    while (captured < want && std::chrono::steady_clock::now() < deadline)
    {
        client.waitForAudio (20);
        const auto now = std::chrono::steady_clock::now();
        longestPass = std::max (longestPass, now - lastPass);
        lastPass = now;
        const uint32_t n = client.readCapture (in.data(), 4096);
        for (uint32_t f = 0; f < n; ++f)
        {
            // 24-bit samples at the top of the ring's 32 bits.
            const uint32_t counter = (uint32_t (in[size_t (f) * kIn]) >> 8) & counterMask;
            if (expected >= 0 && counter != uint32_t (expected))
                ++breaks;
            expected = (counter + 1) & counterMask;
            for (uint32_t ch = 0; ch < kIn; ++ch)
                badSamples += in[size_t (f) * kIn + ch] != int32_t (uint32_t (pattern (int (ch), counter, int (kBits))) << 8) ? 1 : 0;
        }
        captured += n;
        // The driver encodes whole requests ahead of the unit the device plays (seven of 2560 frames in
        // flight, 15520 to 20128 frames ahead of the capture): the output runs that far ahead and a
        // further 12288 frames (a stall of the client of up to about 150 ms), within the ring.
        const AudioSM::Geometry& g = client.outputGeometry();
        ASSERT_GE (g.frames, 16384u);
        const uint64_t target = captured + 7 * 2560 + 12288;
        if (written < target && g.channels)
        {
            const uint32_t count = uint32_t (target - written);
            out.resize (size_t (count) * g.channels);
            for (uint32_t i = 0; i < count; ++i)
                for (uint32_t ch = 0; ch < g.channels; ++ch)
                    out[size_t (i) * g.channels + ch] = pattern (int (ch), written + i, 24);
            // Nothing is taken before the driver has attached the client: only what was taken counts.
            written += client.writeOutput (out.data(), count);
        }
    }
    const std::string clientSide = "the client lost " + std::to_string (client.overrunFrames()) +
                                   " capture frames by falling a ring behind; its longest pass took " +
                                   std::to_string (std::chrono::duration_cast<std::chrono::milliseconds> (longestPass).count()) + " ms";
    // A keep-alive pass that comes late makes the driver restart the stream and attach the client
    // again at the new start: the capture breaks and this case's output, which keeps no lead past a
    // restart, plays silence from there.
    EXPECT_EQ (host.process->control ("dbgcount initNextTransactionKeepAlive CALLBACK to late"), "0")
        << "the driver's keep-alive passes came late and it restarted the stream";
    EXPECT_GE (captured, want) << clientSide;
    EXPECT_EQ (badSamples, 0u) << clientSide;
    EXPECT_EQ (breaks, 0u) << clientSide;

    // The requests sent before the client's first write carry silence; from there every frame follows
    // the pattern, bit-exact and without a break.
    const auto counts = parseCounts (host.process->control ("audio 1"));
    EXPECT_GE (counts.at ("verified"), want - 48000) << host.process->control ("audio 1") << "\n" << clientSide;
    EXPECT_EQ (counts.at ("bad"), 0u) << host.process->control ("audio 1");
    EXPECT_EQ (counts.at ("breaks"), 0u) << host.process->control ("audio 1");
    EXPECT_EQ (counts.at ("countbreaks"), 0u);
    EXPECT_TRUE (client.detach());
}
