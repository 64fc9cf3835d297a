// Second-generation streaming over interrupt endpoints in real time: the device host with a korrim2 at
// 48 kHz, 12 channels of 32 bits each way; a client process reads the capture ring and writes the output
// pattern; the instrument reports what it received in its 7-frame units.
#include "DevhostProcess.h"
#include "StreamingHost.h"
#include "usbdrv_client/StreamingClient.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/StreamRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

namespace
{

using usbdrv_e2e::parseCounts;
using usbdrv_e2e::pattern;
const win32::GUID kInterface = usbdrv_e2e::kDriverInterface;

struct Host : usbdrv_e2e::StreamingHost
{
    explicit Host (const std::string& tag, const std::string& instrument = "korrim") : StreamingHost ("int", instrument, tag) {}
};

} // namespace

TEST (InterruptEndToEnd, Korrim2CaptureAndOutputFollowThePatternForTenSeconds)
{
    constexpr uint32_t kIn = 12, kOut = 12, kBits = 32;
    Host host ("korrim2", "korrim2");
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
    while (captured < want && std::chrono::steady_clock::now() < deadline)
    {
        client.waitForAudio (50);
        const uint32_t n = client.readCapture (in.data(), 4096);
        for (uint32_t f = 0; f < n; ++f)
        {
            const uint32_t counter = uint32_t (in[size_t (f) * kIn]) & counterMask;
            if (expected >= 0 && counter != uint32_t (expected))
                ++breaks;
            expected = (counter + 1) & counterMask;
            for (uint32_t ch = 0; ch < kIn; ++ch)
                badSamples += in[size_t (f) * kIn + ch] != pattern (int (ch), counter, int (kBits)) ? 1 : 0;
        }
        captured += n;
        // The output runs ahead of the capture; the ring carries 24-bit samples (the 24-bit pattern),
        // the units 32 bits.
        const AudioSM::Geometry& g = client.outputGeometry();
        const uint32_t count = client.outputFramesWanted (2048);
        if (count && g.channels)
        {
            out.resize (size_t (count) * g.channels);
            for (uint32_t i = 0; i < count; ++i)
                for (uint32_t ch = 0; ch < g.channels; ++ch)
                    out[size_t (i) * g.channels + ch] = pattern (int (ch), written + i, 24);
            written += client.writeOutput (out.data(), count);
        }
    }
    EXPECT_GE (captured, want);
    EXPECT_EQ (badSamples, 0u);
    EXPECT_EQ (breaks, 0u);

    // Units of 7 frames, byte 1 255, the counter rising by 7, the samples bit-exact: the instrument
    // holds the 24-bit samples in its 32-bit units against the 24-bit pattern, frame after frame.
    const auto counts = parseCounts (host.process->control ("audio 1"));
    EXPECT_GE (counts.at ("verified"), want - 48000) << host.process->control ("audio 1");
    EXPECT_EQ (counts.at ("bad"), 0u);
    EXPECT_EQ (counts.at ("breaks"), 0u) << host.process->control ("audio 1");
    EXPECT_EQ (counts.at ("countbreaks"), 0u);
    EXPECT_EQ (counts.at ("headers"), 0u);
    EXPECT_TRUE (client.detach());
}

// Garbled interrupt input through the host ("fault 1 corrupt 81"): the driver skips the units whose
// bytes do not hold together, so the capture jumps but never carries a garbled sample, and once the
// fault is cleared the stream goes on bit-exact.
TEST (InterruptEndToEnd, CorruptedInputUnitsAreSkippedAndTheStreamGoesOn)
{
    constexpr uint32_t kIn = 12, kBits = 32;
    Host host ("korrim2-corrupt", "korrim2");
    ASSERT_TRUE (host.process->ready());
    ASSERT_FALSE (host.path.empty());
    usbdrv_client::StreamingClient client;
    ASSERT_TRUE (client.open (host.path)) << std::hex << client.lastStatus();
    ASSERT_TRUE (usbdrv_e2e::setStreamFormat (client, 48000, kIn, kIn, kBits));
    ASSERT_TRUE (client.attach (256)) << std::hex << client.lastStatus();

    std::vector<int32_t> in (size_t (4096) * kIn);
    uint64_t frames = 0, bad = 0, breaks = 0;
    int64_t expected = -1;
    const uint32_t counterMask = (1u << (kBits - 5)) - 1;
    // Reads until `done` holds; the bound only ends a wait that never comes.
    auto readUntil = [&] (const std::function<bool()>& done)
    {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (!done() && std::chrono::steady_clock::now() < bound)
        {
            client.waitForAudio (50);
            if (client.takeNotification() & 2)
            {
                // A repaired stream takes the client off; it comes back.
                client.detach();
                client.attach (256);
                expected = -1;
                continue;
            }
            const uint32_t n = client.readCapture (in.data(), 4096);
            for (uint32_t f = 0; f < n; ++f)
            {
                const uint32_t counter = uint32_t (in[size_t (f) * kIn]) & counterMask;
                if (expected >= 0 && counter != uint32_t (expected))
                    ++breaks;
                expected = (counter + 1) & counterMask;
                for (uint32_t ch = 0; ch < kIn; ++ch)
                    bad += in[size_t (f) * kIn + ch] != pattern (int (ch), counter, int (kBits)) ? 1 : 0;
            }
            frames += n;
        }
        return done();
    };
    // The counts start again; the counter's continuity is kept across.
    auto restart = [&] { frames = bad = breaks = 0; };
    ASSERT_TRUE (readUntil ([&] { return frames >= 4800; }));
    EXPECT_EQ (bad, 0u);
    // The fault lasts while the instrument takes 200 output packets (as many frames of the bus).
    auto outputPackets = [&] { return parseCounts (host.process->control ("audio 1"))["packets"]; };
    const uint64_t packets = outputPackets();
    ASSERT_EQ (host.process->control ("fault 1 corrupt 81"), "ok");
    restart();
    ASSERT_TRUE (readUntil ([&] { return outputPackets() >= packets + 200; }));
    const uint64_t duringFault = frames;
    ASSERT_EQ (host.process->control ("clear 1"), "ok");
    // The capture jumps over the skipped units; requests in flight still hold units garbled before the
    // fault ended, so the bit-exact count starts from a position after them.
    ASSERT_TRUE (readUntil ([&] { return breaks >= 1 && frames >= duringFault + 4800; })) << frames << " frames, " << breaks << " breaks";
    EXPECT_EQ (bad, 0u) << "a garbled unit reached the capture";
    EXPECT_LT (duringFault, 200u * 48 / 2) << "most units of the fault were skipped";
    restart();
    ASSERT_TRUE (readUntil ([&] { return frames >= 48000; }));
    EXPECT_EQ (bad, 0u);
    EXPECT_EQ (breaks, 0u);
    EXPECT_TRUE (client.detach());
}
