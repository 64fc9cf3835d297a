// Format changes of a running stream in real time: the device host with an instrument, a client
// process that streams, asks for a new format, re-attaches after the restart and checks the capture
// and the output the instrument received in the new format.
#include "DevhostProcess.h"
#include "StreamingHost.h"
#include "usbdrv_client/StreamingClient.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/StreamRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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
    Host (const std::string& instrument, const std::string& tag) : StreamingHost ("fmt", instrument, tag) {}
};

bool setFormat (usbdrv_client::StreamingClient& client, uint32_t rate, uint32_t channels, uint32_t bits)
{
    StreamSettings state {};
    win32::DWORD got = 0;
    if (!win32::DeviceIoControl (client.asioHandle(), QVIOCTL_READ_STREAM_STATE, nullptr, 0, &state, sizeof state, &got))
        return false;
    StreamFormat wanted = state.channels;
    wanted.rate = rate;
    wanted.inChannels = wanted.outChannels = channels;
    wanted.inRes = wanted.outRes = bits;
    return win32::DeviceIoControl (client.asioHandle(), QVIOCTL_SET_CHANNELS, nullptr, 0, &wanted, sizeof wanted, &got);
}

StreamFormat currentFormat (usbdrv_client::StreamingClient& client)
{
    StreamSettings state {};
    win32::DWORD got = 0;
    win32::DeviceIoControl (client.asioHandle(), QVIOCTL_READ_STREAM_STATE, nullptr, 0, &state, sizeof state, &got);
    return state.channels;
}

// Streams for a while: checks the capture against the pattern at `bits` and keeps the output ring
// ahead of it with the pattern at the same width; notifications are collected, not acted on.
struct Session
{
    usbdrv_client::StreamingClient& client;
    uint32_t channels, bits;
    uint64_t frames = 0, bad = 0, breaks = 0, notified = 0, startValue = 0;
    uint64_t captured = 0, written = 0; // since the session began; the output pattern counts on `written`
    int64_t expected = -1;
    std::vector<int32_t> in, out;
    Session (usbdrv_client::StreamingClient& c, uint32_t ch, uint32_t b) : client (c), channels (ch), bits (b), in (size_t (4096) * ch) {}

    void take()
    {
        const uint64_t note = client.takeNotification();
        notified |= note & 0xFFFFFFFF;
        if (note & 1)
            startValue = note >> 32;
    }
    void run (int ms) { runUntil (ms, UINT64_MAX); }
    // Streams until `count` more frames are captured, audio time rather than wall time, as a loaded
    // machine may take longer to carry them; `ms` bounds the wait. True when they came.
    bool runFrames (uint64_t count, int ms)
    {
        const uint64_t target = frames + count;
        runUntil (ms, target);
        return frames >= target;
    }
    void runUntil (int ms, uint64_t target)
    {
        const uint32_t mask = (1u << (bits - 5)) - 1;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
        while (frames < target && std::chrono::steady_clock::now() < end)
        {
            client.waitForAudio (20);
            take();
            const uint32_t n = client.readCapture (in.data(), 4096);
            for (uint32_t f = 0; f < n; ++f)
            {
                const uint32_t counter = uint32_t (in[size_t (f) * channels] >> (32 - bits)) & mask;
                if (expected >= 0 && counter != uint32_t (expected))
                    ++breaks;
                expected = (counter + 1) & mask;
                for (uint32_t ch = 0; ch < channels; ++ch)
                    bad += in[size_t (f) * channels + ch] != pattern (int (ch), counter, int (bits)) << (32 - bits) ? 1 : 0;
            }
            frames += n;
            captured += n;
            const AudioSM::Geometry& g = client.outputGeometry();
            const uint32_t count = client.outputFramesWanted (usbdrv_e2e::kOutputLead);
            if (count && g.channels)
            {
                out.resize (size_t (count) * g.channels);
                for (uint32_t i = 0; i < count; ++i)
                    for (uint32_t ch = 0; ch < g.channels; ++ch)
                        out[size_t (i) * g.channels + ch] = pattern (int (ch), written + i, int (bits)) << (24 - bits);
                written += client.writeOutput (out.data(), count);
            }
        }
    }
    // Counts the capture check again from here.
    void restartCheck()
    {
        frames = bad = breaks = 0;
        expected = -1;
    }
    // Waits for the stream's (re)start notification.
    bool waitForStart (int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
        while (!(notified & 1) && std::chrono::steady_clock::now() < end)
        {
            client.waitForAudio (20);
            take();
        }
        return (notified & 1) != 0;
    }
};

} // namespace

// A korrim streaming 2/2 x 16 bit is asked for 24 bits: the stream stops and restarts in the new
// format, the client is told, re-attaches, and capture and output are bit-exact at 24 bits.
TEST (FormatChangeEndToEnd, AResolutionChangeRestartsTheStreamInTheNewFormat)
{
    Host host ("korrim", "res");
    ASSERT_TRUE (host.process->ready());
    ASSERT_FALSE (host.path.empty());
    usbdrv_client::StreamingClient client;
    ASSERT_TRUE (client.open (host.path)) << std::hex << client.lastStatus();
    ASSERT_TRUE (setFormat (client, 48000, 2, 16));
    ASSERT_TRUE (client.attach (256)) << std::hex << client.lastStatus();
    {
        Session before (client, 2, 16);
        ASSERT_TRUE (before.runFrames (24000, 20000)) << before.frames << " frames";
        EXPECT_EQ (before.bad, 0u);
    }

    Session change (client, 2, 24);
    ASSERT_TRUE (setFormat (client, 48000, 2, 24));
    ASSERT_TRUE (change.waitForStart (5000)) << "no restart notification";
    EXPECT_EQ (change.startValue, 48000u);
    const StreamFormat f = currentFormat (client);
    EXPECT_EQ (f.inRes, 24u);
    EXPECT_EQ (f.outRes, 24u);

    // The client takes the new layout and streams again, on a new client file.
    client.detach();
    client.close();
    usbdrv_client::StreamingClient again;
    ASSERT_TRUE (again.open (host.path)) << std::hex << again.lastStatus();
    ASSERT_TRUE (again.attach (256)) << std::hex << again.lastStatus();
    Session after (again, 2, 24);
    ASSERT_TRUE (after.runFrames (24000, 20000)) << after.frames << " frames";
    ASSERT_EQ (host.process->control ("audio 1 reset"), "ok");
    after.restartCheck();
    // Two seconds of audio, however long a loaded machine takes to carry them.
    EXPECT_TRUE (after.runFrames (96000, 30000)) << after.frames << " frames";
    EXPECT_EQ (after.bad, 0u);
    EXPECT_EQ (after.breaks, 0u);
    const auto counts = parseCounts (host.process->control ("audio 1"));
    EXPECT_GT (counts.at ("verified"), 48000u) << host.process->control ("audio 1");
    EXPECT_EQ (counts.at ("bad"), 0u) << host.process->control ("audio 1");
    EXPECT_EQ (counts.at ("breaks"), 0u) << host.process->control ("audio 1");
    EXPECT_TRUE (again.detach());
}

// The class-compliant interface streaming at 44100 Hz is changed to 96000 Hz: it restarts and
// streams at the new rate.
TEST (FormatChangeEndToEnd, ARateChangeRestartsAClassCompliantInterface)
{
    Host host ("uac1", "rate");
    ASSERT_TRUE (host.process->ready());
    ASSERT_FALSE (host.path.empty());
    usbdrv_client::StreamingClient client;
    ASSERT_TRUE (client.open (host.path)) << std::hex << client.lastStatus();
    ASSERT_TRUE (setFormat (client, 44100, 2, 16));
    ASSERT_TRUE (client.attach (256)) << std::hex << client.lastStatus();
    {
        Session before (client, 2, 16);
        before.run (1000);
        ASSERT_GT (before.frames, 20000u);
        EXPECT_LT (before.frames, 66000u) << "44100 frames a second";
        EXPECT_EQ (before.bad, 0u);
    }

    Session change (client, 2, 16);
    ASSERT_TRUE (setFormat (client, 96000, 2, 16));
    ASSERT_TRUE (change.waitForStart (5000)) << "no restart notification";
    EXPECT_EQ (change.startValue, 96000u);
    EXPECT_EQ (currentFormat (client).rate, 96000u);

    // A new client file streams at the new rate.
    client.detach();
    client.close();
    usbdrv_client::StreamingClient fresh;
    ASSERT_TRUE (fresh.open (host.path));
    ASSERT_TRUE (fresh.attach (256)) << std::hex << fresh.lastStatus();
    Session after (fresh, 2, 16);
    after.run (500);
    ASSERT_EQ (host.process->control ("audio 1 reset"), "ok");
    after.restartCheck();
    after.run (2000);
    EXPECT_GT (after.frames, 150000u) << "96000 frames a second";
    EXPECT_EQ (after.bad, 0u);
    EXPECT_EQ (after.breaks, 0u);
    const auto counts = parseCounts (host.process->control ("audio 1"));
    EXPECT_GT (counts.at ("verified"), 96000u) << host.process->control ("audio 1");
    EXPECT_EQ (counts.at ("bad"), 0u) << host.process->control ("audio 1");
    EXPECT_TRUE (fresh.detach());
}
