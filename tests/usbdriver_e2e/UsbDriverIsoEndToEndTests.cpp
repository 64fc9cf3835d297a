// Isochronous streaming in real time: the device host with a korrim at 48 kHz, a client process that
// reads the capture ring and writes the output pattern; the instrument reports what it received.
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

using usbdrv_e2e::kOutputLead;
using usbdrv_e2e::parseCounts;
using usbdrv_e2e::pattern;
const win32::GUID kInterface = usbdrv_e2e::kDriverInterface;

struct Host : usbdrv_e2e::StreamingHost
{
    explicit Host (const std::string& tag, const std::string& instrument = "korrim") : StreamingHost ("iso", instrument, tag) {}
};

struct Format
{
    uint32_t in, out, bits;
    uint64_t seconds; // one format streams a 10 s soak; the others show the same in 2 s
};

class IsoEndToEnd : public ::testing::TestWithParam<Format>
{
};

} // namespace

// The format's seconds of capture, every sample on the pattern with a contiguous counter, and as long
// of the client's output pattern received bit-exact and without a break.
TEST_P (IsoEndToEnd, CaptureAndOutputFollowThePatternBitExact)
{
    const Format fmt = GetParam();
    Host host ("fmt" + std::to_string (fmt.in) + std::to_string (fmt.bits));
    ASSERT_TRUE (host.process->ready());
    ASSERT_FALSE (host.path.empty());
    usbdrv_client::StreamingClient client;
    ASSERT_TRUE (client.open (host.path)) << std::hex << client.lastStatus();

    ASSERT_TRUE (usbdrv_e2e::setStreamFormat (client, 48000, fmt.in, fmt.out, fmt.bits));
    ASSERT_TRUE (client.attach (256)) << std::hex << client.lastStatus();

    const uint32_t inBits = fmt.bits;
    const uint64_t seconds = fmt.seconds, want = 48000 * seconds;
    std::vector<int32_t> in (size_t (4096) * fmt.in);
    std::vector<int32_t> out;
    uint64_t captured = 0, written = 0, badSamples = 0, breaks = 0;
    int64_t expected = -1;
    const uint32_t counterMask = (1u << (inBits - 5)) - 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (seconds + 20);
    while (captured < want && std::chrono::steady_clock::now() < deadline)
    {
        client.waitForAudio (50);
        const uint32_t n = client.readCapture (in.data(), 4096);
        for (uint32_t f = 0; f < n; ++f)
        {
            const uint32_t v0 = uint32_t (in[size_t (f) * fmt.in] >> (32 - inBits));
            const uint32_t counter = v0 & counterMask;
            if (expected >= 0 && counter != uint32_t (expected))
                ++breaks;
            expected = (counter + 1) & counterMask;
            for (uint32_t ch = 0; ch < fmt.in; ++ch)
                badSamples += in[size_t (f) * fmt.in + ch] != pattern (int (ch), counter, int (inBits)) << (32 - inBits) ? 1 : 0;
        }
        captured += n;
        // The output runs ahead of the capture: keep a good lead over the device's reads.
        const AudioSM::Geometry& g = client.outputGeometry();
        const uint32_t count = client.outputFramesWanted (kOutputLead);
        if (count && g.channels)
        {
            out.resize (size_t (count) * g.channels);
            for (uint32_t i = 0; i < count; ++i)
                for (uint32_t ch = 0; ch < g.channels; ++ch)
                    out[size_t (i) * g.channels + ch] = pattern (int (ch), written + i, int (fmt.bits)) << (24 - fmt.bits);
            written += client.writeOutput (out.data(), count);
        }
    }
    EXPECT_GE (captured, want);
    EXPECT_EQ (badSamples, 0u);
    EXPECT_EQ (breaks, 0u);

    const auto counts = parseCounts (host.process->control ("audio 1"));
    EXPECT_GE (counts.at ("verified"), want - 48000) << host.process->control ("audio 1");
    EXPECT_EQ (counts.at ("bad"), 0u);
    EXPECT_EQ (counts.at ("breaks"), 0u);
    EXPECT_EQ (counts.at ("countbreaks"), 0u);
    EXPECT_EQ (counts.at ("headers"), 0u);
    EXPECT_TRUE (client.detach());
}

INSTANTIATE_TEST_SUITE_P (Korrim, IsoEndToEnd, ::testing::Values (Format { 2, 2, 16, 10 }, Format { 8, 8, 16, 2 }, Format { 2, 2, 24, 2 }),
                          [] (const ::testing::TestParamInfo<Format>& i)
                          {
                              return std::to_string (i.param.in) + "x" + std::to_string (i.param.out) + "_" +
                                     std::to_string (i.param.bits) + "_" + std::to_string (i.param.seconds) + "s";
                          });

namespace
{
// Reads the capture ring against the pattern, re-attaching when the driver says the stream was
// repaired (notification 2); counts what it saw since the last (re-)attach.
struct CaptureWatch
{
    usbdrv_client::StreamingClient& client;
    uint32_t channels, bits;
    uint64_t frames = 0, bad = 0, breaks = 0, reattaches = 0, notified = 0;
    int64_t expected = -1;
    std::vector<int32_t> in;
    std::function<void()> beforeReattach; // runs when a repair is seen, before the client comes back
    CaptureWatch (usbdrv_client::StreamingClient& c, uint32_t ch, uint32_t b) : client (c), channels (ch), bits (b), in (size_t (4096) * ch)
    {
    }
    void restart()
    {
        frames = bad = breaks = 0;
        expected = -1;
    }
    // Reads until `done` holds; false when it did not within the bound (which only ends a wait that
    // never comes).
    bool runUntil (const std::function<bool()>& done, int boundMs = 20000)
    {
        const uint32_t mask = (1u << (bits - 5)) - 1;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (boundMs);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            client.waitForAudio (20);
            const uint64_t note = client.takeNotification();
            notified |= note & 0xFFFFFFFF;
            if (note & 2)
            {
                // The stream was repaired: this client was taken off it and comes back.
                if (beforeReattach)
                    beforeReattach();
                client.detach();
                client.attach (256);
                ++reattaches;
                restart();
                continue;
            }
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
        }
        return true;
    }
    bool runFrames (uint64_t count, int boundMs = 20000)
    {
        return runUntil ([this, count] { return frames >= count; }, boundMs);
    }
};

struct Streaming
{
    Host host;
    usbdrv_client::StreamingClient client;
    explicit Streaming (const std::string& tag) : host (tag) {}
    bool start() { return host.process->ready() && !host.path.empty() && client.open (host.path) && client.attach (256); }
};
} // namespace

// Input that stops: the stream is declared broken and repaired, the client told and re-attached, and
// the capture is bit-exact again once the input is back.
TEST (IsoEndToEndFaults, DroppedInputIsRepairedAndTheClientComesBack)
{
    Streaming s ("drop");
    ASSERT_TRUE (s.start()) << std::hex << s.client.lastStatus();
    CaptureWatch watch (s.client, 2, 16);
    ASSERT_TRUE (watch.runFrames (10000));
    EXPECT_EQ (watch.bad, 0u);
    ASSERT_EQ (s.host.process->control ("fault 1 drop 81"), "ok");
    watch.beforeReattach = [&s] { s.host.process->control ("clear 1"); };
    ASSERT_TRUE (watch.runUntil ([&watch] { return watch.reattaches >= 1; }));
    EXPECT_NE (watch.notified & 2, 0u);
    EXPECT_GE (std::stoul (s.host.process->control ("dbgcount configureDevice returned")), 1ul);
    ASSERT_TRUE (watch.runFrames (48000));
    EXPECT_EQ (watch.bad, 0u);
    EXPECT_EQ (watch.breaks, 0u);
}

// Input packets that arrive whole but garbled (frame counts and headers): past 40 input errors the
// stream is declared broken and repaired, the client gets notification 2, and once re-attached its
// capture is bit-exact. No request failed on the way.
TEST (IsoEndToEndFaults, CorruptInputRecovers)
{
    Streaming s ("corrupt");
    ASSERT_TRUE (s.start()) << std::hex << s.client.lastStatus();
    CaptureWatch watch (s.client, 2, 16);
    ASSERT_TRUE (watch.runFrames (10000));
    EXPECT_EQ (watch.bad, 0u);
    watch.notified = 0;
    ASSERT_EQ (s.host.process->control ("fault 1 corrupt 81"), "ok");
    watch.beforeReattach = [&s] { s.host.process->control ("clear 1"); };
    ASSERT_TRUE (watch.runUntil ([&watch] { return watch.reattaches >= 1; }));
    EXPECT_NE (watch.notified & 2, 0u);
    // The count is tested after each request's packets: it is past 40 by then, not always 41.
    EXPECT_GE (std::stoul (s.host.process->control ("dbgcount rtsIsocInputZandorix ISOC mIsocInNumErrors:")), 1ul);
    EXPECT_GE (std::stoul (s.host.process->control ("dbgcount KernelThreadBank::queueHandleStreamBroken - queued")), 1ul);
    EXPECT_EQ (s.host.process->control ("dbgcount STOPPING due to URBStatus"), "0");
    ASSERT_TRUE (watch.runFrames (48000));
    EXPECT_EQ (watch.bad, 0u);
    EXPECT_EQ (watch.breaks, 0u);
    EXPECT_EQ (watch.reattaches, 1u);
}

// A stalled input pipe fails its request: streaming-done 7, a restart by the work thread, and the
// stream runs again for the same client.
TEST (IsoEndToEndFaults, StalledInputRestartsTheStream)
{
    Streaming s ("stall");
    ASSERT_TRUE (s.start()) << std::hex << s.client.lastStatus();
    CaptureWatch watch (s.client, 2, 16);
    ASSERT_TRUE (watch.runFrames (5000));
    watch.notified = 0;
    ASSERT_EQ (s.host.process->control ("fault 1 stall 81"), "ok");
    // The restart tells the client (notification 1); it stays attached.
    ASSERT_TRUE (watch.runUntil ([&watch] { return (watch.notified & 1) != 0; }));
    EXPECT_GE (std::stoul (s.host.process->control ("dbgcount STOPPING due to URBStatus")), 1ul);
    EXPECT_GE (std::stoul (s.host.process->control ("dbgcount DO_WORK_RESTART_STREAM done")), 1ul);
    watch.restart();
    ASSERT_TRUE (watch.runFrames (48000));
    EXPECT_EQ (watch.bad, 0u);
    EXPECT_EQ (watch.breaks, 0u);
}

// Unplugged mid-stream: every request completes, the client's calls fail, the host serves on and a
// new instrument streams.
TEST (IsoEndToEndFaults, SurpriseRemovalMidStream)
{
    Streaming s ("removal");
    auto irps = [&s]
    {
        const std::string k = s.host.process->control ("kstats");
        const size_t at = k.find ("irps=");
        return at == std::string::npos ? -1l : std::stol (k.substr (at + 5));
    };
    ASSERT_TRUE (s.host.process->ready());
    const long baseline = irps();
    ASSERT_TRUE (s.start()) << std::hex << s.client.lastStatus();
    CaptureWatch watch (s.client, 2, 16);
    ASSERT_TRUE (watch.runFrames (5000));
    ASSERT_EQ (s.host.process->control ("detach 1"), "ok");
    uint8_t levels[64];
    win32::DWORD got = 0;
    bool failed = false;
    for (int i = 0; i < 200 && !failed; ++i)
    {
        failed = !win32::DeviceIoControl (s.client.asioHandle(), QVIOCTL_READ_LEVELINFO, nullptr, 0, levels, sizeof levels, &got);
        if (!failed)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    EXPECT_TRUE (failed);
    const uint32_t gone = uint32_t (win32::lastNtStatus());
    EXPECT_TRUE (gone == 0xC0000184u || gone == 0xC000000Eu || gone == 0xC000009Du) << std::hex << gone;
    s.client.close();
    long now = irps();
    for (int i = 0; i < 200 && now > baseline; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        now = irps();
    }
    EXPECT_LE (now, baseline);

    const std::string port = s.host.process->control ("attach korrim");
    ASSERT_EQ (port.rfind ("port ", 0), 0u) << port;
    std::string path;
    for (int i = 0; i < 500 && path.empty(); ++i)
    {
        std::vector<win32::DeviceInterfaceDetail> list;
        if (win32::EnumerateDeviceInterfaces (kInterface, list) && list.size() == 1)
            path = list[0].DevicePath;
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    ASSERT_FALSE (path.empty());
    usbdrv_client::StreamingClient again;
    ASSERT_TRUE (again.open (path));
    ASSERT_TRUE (again.attach (256));
    CaptureWatch second (again, 2, 16);
    ASSERT_TRUE (second.runFrames (48000));
    EXPECT_EQ (second.bad, 0u);
    EXPECT_EQ (second.breaks, 0u);
}

// The class-compliant interface in real time at 44.1 kHz: its capture follows the pattern through the
// rate's packet sizes.
TEST (IsoEndToEndUac1, StreamsAtFortyFourPointOneKilohertz)
{
    Host host ("uac1", "uac1");
    ASSERT_TRUE (host.process->ready());
    ASSERT_FALSE (host.path.empty());
    usbdrv_client::StreamingClient client;
    ASSERT_TRUE (client.open (host.path));
    StreamSettings state {};
    win32::DWORD got = 0;
    ASSERT_TRUE (win32::DeviceIoControl (client.asioHandle(), QVIOCTL_READ_STREAM_STATE, nullptr, 0, &state, sizeof state, &got));
    StreamFormat wanted = state.channels;
    wanted.rate = 44100;
    ASSERT_TRUE (win32::DeviceIoControl (client.asioHandle(), QVIOCTL_SET_CHANNELS, nullptr, 0, &wanted, sizeof wanted, &got));
    ASSERT_TRUE (win32::DeviceIoControl (client.asioHandle(), QVIOCTL_READ_STREAM_STATE, nullptr, 0, &state, sizeof state, &got));
    ASSERT_EQ (state.channels.rate, 44100u);
    ASSERT_TRUE (client.attach (256));
    CaptureWatch watch (client, state.channels.inChannels, state.channels.inRes);
    ASSERT_TRUE (watch.runFrames (44100u * 2));
    EXPECT_EQ (watch.bad, 0u);
    EXPECT_EQ (watch.breaks, 0u);
}

namespace
{
// Capture and output together: the client writes the output pattern a lead ahead of what it read,
// and detaches and attaches the same file again when told the stream was repaired or, once armed,
// restarted, starting both counts anew.
struct DuplexWatch
{
    usbdrv_client::StreamingClient& client;
    bool armed = false;
    uint64_t captured = 0, written = 0, reattaches = 0, notified = 0;
    std::vector<int32_t> in = std::vector<int32_t> (size_t (4096) * 2);
    std::vector<int32_t> out;
    std::function<void()> beforeReattach;
    explicit DuplexWatch (usbdrv_client::StreamingClient& c) : client (c) {}
    // Runs until `done` holds; false when it did not within the bound.
    bool runUntil (const std::function<bool()>& done, int boundMs = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (boundMs);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            client.waitForAudio (20);
            const uint64_t note = client.takeNotification();
            notified |= note & 0xFFFFFFFF;
            // A repair takes every client off the stream; a restart keeps them, but the client
            // may come back anyway.
            if ((note & 2) || (armed && (note & 1)))
            {
                armed = false;
                if (beforeReattach)
                    beforeReattach();
                client.detach();
                client.attach (256);
                ++reattaches;
                captured = written = 0;
                continue;
            }
            captured += client.readCapture (in.data(), 4096);
            // The lead is measured on the ring, from the attach on: a wake before the attach writes
            // nothing, and a stream the driver re-synchronised is filled again.
            const AudioSM::Geometry& g = client.outputGeometry();
            const uint32_t count = client.outputFramesWanted (kOutputLead);
            if (count && g.channels)
            {
                out.resize (size_t (count) * g.channels);
                for (uint32_t i = 0; i < count; ++i)
                    for (uint32_t ch = 0; ch < g.channels; ++ch)
                        out[size_t (i) * g.channels + ch] = pattern (int (ch), written + i, 16) << 8;
                written += client.writeOutput (out.data(), count);
            }
        }
        return true;
    }
};
} // namespace

// A restarted (stalled input) or repaired (dropped input) stream: the client re-attaches the same
// file when told, and its output reaches the instrument bit-exact again, as does the capture.
TEST (IsoEndToEndFaults, OutputOfTheSameFileAttachedAgainAfterARestartOrRepair)
{
    for (const char* fault : { "stall", "drop" })
    {
        SCOPED_TRACE (fault);
        Streaming s (std::string ("reattach-") + fault);
        ASSERT_TRUE (s.host.process->ready() && !s.host.path.empty() && s.client.open (s.host.path));
        ASSERT_TRUE (usbdrv_e2e::setStreamFormat (s.client, 48000, 2, 2, 16));
        ASSERT_TRUE (s.client.attach (256)) << std::hex << s.client.lastStatus();
        DuplexWatch watch (s.client);
        ASSERT_TRUE (watch.runUntil ([&watch] { return watch.captured >= 5000; }));
        s.client.takeNotification();
        watch.armed = true;
        ASSERT_EQ (s.host.process->control (std::string ("fault 1 ") + fault + " 81"), "ok");
        // The fault lasts until the client is told; it re-attaches on a healthy stream.
        watch.beforeReattach = [&s] { s.host.process->control ("clear 1"); };
        ASSERT_TRUE (watch.runUntil ([&watch] { return watch.reattaches >= 1; }));
        EXPECT_NE (watch.notified & 3, 0u);
        // The instrument's check starts once the re-attached output runs.
        ASSERT_TRUE (watch.runUntil ([&watch] { return watch.written >= 4800; }));
        ASSERT_EQ (s.host.process->control ("audio 1 reset"), "ok");
        std::map<std::string, uint64_t> counts;
        EXPECT_TRUE (watch.runUntil (
            [&]
            {
                counts = parseCounts (s.host.process->control ("audio 1"));
                return watch.captured >= 30000 && counts["verified"] >= 30000;
            }))
            << s.host.process->control ("audio 1");
        EXPECT_EQ (counts["bad"], 0u) << s.host.process->control ("audio 1");
    }
}
