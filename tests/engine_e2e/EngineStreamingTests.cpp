// The engine serving an editor client in this process: the Korrim listed once its latency is
// measured, its connection, audio both ways through the real driver to the simulated instrument,
// the measured latency following the instrument's loop-back delay, and a killed slave's stream
// coming back.
#include "EngineRig.h"

#include "asio_common/AsioRegistry.h"
#include "asio_common/DriverIdentity.h"
#include "ipc/IpcMessages.h"
#include "ipc/RemoteIpcMessageConnection.h"
#include "ipc/ZandorixInterProcessConnection.h"
#include "sim_usb/Instrument.h"
#include "support/EditorClient.h"
#include "support/TestUtil.h"
#include "win32/Registry.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <condition_variable>
#include <csignal>
#include <map>
#include <optional>
#include <mutex>
#include <sstream>

#include <unistd.h>

using namespace enginee2e;

namespace
{
struct JuceEnvironment : ::testing::Environment
{
    void SetUp() override { juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce_.reset(); }
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
};
[[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);

// The driver's samples are left-justified: a sample of `bits` is shifted by 32 - bits.
uint32_t counterMask (int bits) { return (1u << (bits - 5)) - 1; } // testSample's frame counter

/** The sample an input channel carries: the driver's left-justified 32-bit value scaled by 2^-31. */
float expectedInput (int channel, uint64_t frame, int bits)
{
    return (float) ((int64_t) TlSim::Usb::testSample (channel, frame, bits) * (int64_t (1) << (32 - bits))) * (float) (1.0 / 2147483648.0);
}

/** What the instrument receives for f: rounded f x 2,147,483,392 (ties to even), the bits below its width dropped. */
int32_t predictedOutput (float f, int bits)
{
    double v = std::nearbyint ((double) f * 2147483392.0);
    v = std::fmin (std::fmax (v, -2147483392.0), 2147483392.0);
    return (int32_t) v >> (32 - bits);
}

/** A float the prediction turns into sample s: the nearest one of a few around s x 2^(1 - width). */
float outputFor (int32_t s, int bits)
{
    float f = (float) s * (float) (1.0 / double (int64_t (1) << (bits - 1)));
    for (int step = 0; step < 8 && predictedOutput (f, bits) != s; ++step)
        f = std::nextafter (f, predictedOutput (f, bits) < s ? 1.0f : -1.0f);
    return f;
}

/** Holds every input block against the pattern and writes the pattern to every output. */
class PatternListener : public RemoteDeviceClient::DeviceListener
{
public:
    void deviceOpened() override {}
    void deviceClosed() override {}
    void startStreaming() override {}
    void privateDataReceived (const uint8_t*, int) override {}
    void prepareSyncBlock (uint8_t*, uint32_t, int, int) override {}
    void handleAsyncData (const uint8_t*, int) override {}

    void processDeviceAudio (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int frames, double) override
    {
        std::lock_guard<std::mutex> l (lock);
        ++blocks;
        for (int i = 0; i < frames; ++i)
        {
            if (numInputs > 0)
            {
                const int32_t v = (int32_t) std::lrint ((double) inputs[0][i] * 2147483648.0) >> (32 - inBits);
                const uint32_t counter = uint32_t (v) & counterMask (inBits);
                if (expected < 0)
                    expected = counter;
                else if (counter != uint32_t (expected))
                    ++gaps;
                // The stream's channels carry the pattern, the block's others stay silent.
                for (int ch = 0; ch < numInputs; ++ch)
                    if (inputs[ch][i] != (ch < inChannels ? expectedInput (ch, uint64_t (expected), inBits) : 0.0f))
                        ++badInputs;
                expected = int64_t ((uint32_t (expected) + 1) & counterMask (inBits));
                ++inputFrames;
            }
            for (int ch = 0; ch < numOutputs; ++ch)
                outputs[ch][i] = outputFor (TlSim::Usb::testSample (ch, outputFrame, outBits), outBits);
            outputFrame = (outputFrame + 1) & counterMask (outBits);
        }
        channelsIn = numInputs;
        channelsOut = numOutputs;
    }

    /** Starts the count afresh: the next frame sets the counter the inputs must follow. */
    void restart()
    {
        std::lock_guard<std::mutex> l (lock);
        expected = -1;
        gaps = badInputs = inputFrames = 0;
    }

    /** The stream's format: its input channels and the widths of both directions. */
    void follow (int inputs, int inputBits, int outputBits)
    {
        std::lock_guard<std::mutex> l (lock);
        inChannels = inputs;
        inBits = inputBits;
        outBits = outputBits;
        outputFrame = 0;
        expected = -1;
        gaps = badInputs = inputFrames = 0;
    }

    std::mutex lock;
    int inChannels = kStreamChannels, inBits = kStreamBits, outBits = kStreamBits;
    int64_t blocks = 0, inputFrames = 0, gaps = 0, badInputs = 0;
    int64_t expected = -1;
    uint64_t outputFrame = 0;
    int channelsIn = 0, channelsOut = 0;
};

/** The engine's message port seen from this process, after its hello. */
class MasterLink : public RemoteIpcMessageConnectionIfc::Listener
{
public:
    MasterLink() : connection (std::make_unique<ZandorixInterProcessConnection>(), timing())
    {
        connection.addListener (this);
        connection.connect();
    }
    ~MasterLink() override
    {
        connection.removeListener (this);
        connection.disconnect();
    }
    bool ready (int ms)
    {
        std::unique_lock<std::mutex> l (lock);
        return condition.wait_for (l, std::chrono::milliseconds (ms), [this] { return hello; });
    }
    std::optional<DeviceDescription> korrim()
    {
        std::vector<DeviceDescription> list;
        if (!connection.requestDeviceList (list))
            return std::nullopt;
        for (const auto& d : list)
            if (d.uid == korrimUid())
                return d;
        return std::nullopt;
    }
    RemoteIpcMessageConnection connection;
    /** DeviceDetachedMessages for the Korrim. */
    std::atomic<int> detached { 0 };

private:
    static RemoteIpcMessageConnection::Timing timing()
    {
        RemoteIpcMessageConnection::Timing t;
        t.connectTimeoutMs = 1000;
        return t;
    }
    void deviceAttached (uint64_t) override {}
    void deviceDetached (uint64_t uid) override { detached += uid == korrimUid() ? 1 : 0; }
    void deviceDescriptionUpdated (uint64_t) override {}
    void bufferSizeChanged (uint32_t) override {}
    void connected (bool) override
    {
        std::lock_guard<std::mutex> l (lock);
        hello = true;
        condition.notify_all();
    }
    void disconnected() override {}
    std::mutex lock;
    std::condition_variable condition;
    bool hello = false;
};

/** True when something accepts connections on 127.0.0.1:port. */
/** A socket of this network listens on the loopback port. Read from the kernel's table rather than
    probed by a connection: a probe may be given the port itself as its own end and then holds it. */
bool listening (int port)
{
    std::ifstream table ("/proc/net/tcp");
    std::string line;
    std::getline (table, line);
    while (std::getline (table, line))
    {
        unsigned address = 0, localPort = 0, state = 0;
        if (std::sscanf (line.c_str(), " %*d: %x:%x %*x:%*x %x", &address, &localPort, &state) == 3 && (int) localPort == port &&
            state == 0x0A && (address == 0 || address == 0x0100007F))
            return true;
    }
    return false;
}

struct EngineStreaming : ::testing::Test
{
    explicit EngineStreaming (bool storedFormat = true) : rig ("korrim", korrimUid(), storedFormat) {}
    EngineRig rig;
    void SetUp() override
    {
        if (!enginePortFree (30000))
            TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is in use (another engine runs)");
        ASSERT_TRUE (rig.hostReady());
        ASSERT_TRUE (rig.startMaster());
        // Clients here connect once; their retries run on a message loop this process does not run.
        ASSERT_TRUE (waitFor ([] { return listening (46000); }, 30000));
        // Another engine that took the port first makes ours end at once.
        if (waitFor ([&] { return rig.masterExit().has_value(); }, 500))
            TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 was taken by another engine as ours started");
    }
    /** A link to the master that had its hello. */
    std::unique_ptr<MasterLink> linkToMaster()
    {
        for (int attempt = 0; attempt < 5; ++attempt)
            if (auto link = std::make_unique<MasterLink>(); link->ready (2000))
                return link;
        return nullptr;
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "---- master log\n" << rig.masterLog() << "\n---- slave log\n" << rig.slaveLog() << std::endl;
    }
    /** The Korrim as the master lists it, once it is listed (its latency measured). */
    std::optional<DeviceDescription> listedKorrim (MasterLink& link, int ms)
    {
        std::optional<DeviceDescription> d;
        waitFor (
            [&]
            {
                d = link.korrim();
                return d.has_value();
            },
            ms);
        return d;
    }
};

TEST_F (EngineStreaming, TheKorrimIsListedWithItsNameAndProtocolAndItsConnectionAnswered)
{
    auto link = linkToMaster();
    ASSERT_NE (link, nullptr);
    const auto korrim = listedKorrim (*link, 15000);
    ASSERT_TRUE (korrim.has_value());
    EXPECT_EQ (korrim->productId, 8);
    EXPECT_EQ (korrim->name, "Zandorix Korrim");
    EXPECT_EQ (korrim->tandemlinkProtocolVersion, 112);
    // Listed after a measured latency (a time-out before is retried): the slave streams and reports
    // its normal status, which the master logs once it has handled that message of its own.
    EXPECT_TRUE (latencyMeasured (rig, 10000));
    EXPECT_TRUE (waitFor ([&] { return rig.slaveLog().find ("Streaming started!") != std::string::npos; }, 10000));
    EXPECT_TRUE (waitFor (
        [&] { return rig.masterLog().find ("Received slave process status \"Normal\" for " + uidText()) != std::string::npos; }, 10000));

    DeviceConnectionData data;
    ASSERT_TRUE (link->connection.requestDeviceConnection (korrimUid(), data));
    EXPECT_EQ (data.pluginAsyncPort, 46010);
    EXPECT_EQ (data.rpcAsyncPort, 46012);
    EXPECT_EQ (data.audioPort, 46011);
    EXPECT_EQ (data.audioStreamId, "TL0x" + uidText());
}

struct EditorStreaming : EngineStreaming
{
    explicit EditorStreaming (bool storedFormat = true) : EngineStreaming (storedFormat) {}
    PatternListener listener;
    std::unique_ptr<RemoteDeviceClient> client;

    void SetUp() override
    {
        EngineStreaming::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        client = tltest::makeEditorClient (46000);
        client->setDeviceListener (&listener);
        client->setSelectedDeviceUID (korrimUid());
        client->start();
    }
    void TearDown() override
    {
        if (client)
            client->shutdownLink();
        client.reset();
        EngineStreaming::TearDown();
    }
    int64_t blocks()
    {
        std::lock_guard<std::mutex> l (listener.lock);
        return listener.blocks;
    }
    bool streaming (int ms)
    {
        if (!waitFor ([&] { return client->isDeviceOpen(); }, ms))
            return false;
        const auto before = blocks();
        return waitFor ([&] { return blocks() > before + 20; }, ms);
    }
    std::string outcheck() { return rig.control ("outcheck 1"); }
};

/** "verified V mismatches M silent S" as three numbers. */
struct OutCheck
{
    uint64_t verified = 0, mismatches = 0, silent = 0;
};
OutCheck parseOutCheck (const std::string& text)
{
    OutCheck c;
    std::istringstream in (text);
    std::string w;
    in >> w >> c.verified >> w >> c.mismatches >> w >> c.silent;
    return c;
}

TEST_F (EditorStreaming, AudioFlowsBothWaysBitExactForTenSeconds)
{
    ASSERT_TRUE (streaming (20000));
    // Let the first blocks (silence before the editor wrote, the stream settling) pass: count from
    // once the instrument verifies the editor's output, whatever the machine's load.
    const auto first = parseOutCheck (outcheck());
    ASSERT_TRUE (waitFor ([&] { return parseOutCheck (outcheck()).verified > first.verified + 4800; }, 20000)) << outcheck();
    // A further 0.2 s of blocks in the editor before the count starts.
    auto inputFrames = [&]
    {
        std::lock_guard<std::mutex> l (listener.lock);
        return listener.inputFrames;
    };
    const auto settling = inputFrames();
    ASSERT_TRUE (waitFor ([&] { return inputFrames() >= settling + 9600; }, 20000));
    listener.restart();
    const auto before = parseOutCheck (outcheck());
    // Ten seconds of audio each way, however long a loaded machine takes to carry them.
    OutCheck after;
    EXPECT_TRUE (waitFor (
        [&]
        {
            after = parseOutCheck (outcheck());
            return inputFrames() >= 10 * 48000 && after.verified - before.verified >= 10u * 48000u;
        },
        60000))
        << inputFrames() << " frames in, " << after.verified - before.verified << " verified out";
    after = parseOutCheck (outcheck());
    std::lock_guard<std::mutex> l (listener.lock);
    EXPECT_GE (listener.channelsIn, kStreamChannels);
    EXPECT_GE (listener.channelsOut, kStreamChannels);
    EXPECT_EQ (listener.gaps, 0);
    EXPECT_EQ (listener.badInputs, 0);
    EXPECT_EQ (after.mismatches, before.mismatches) << outcheck();
}

TEST_F (EditorStreaming, TheMeasuredLatencyFollowsTheLoopBackDelay)
{
    ASSERT_TRUE (streaming (20000));
    const int first = client->getDeviceLatency();
    ASSERT_GT (first, 0);
    // Each new slave measures again: the delay moved from 37 to 100 frames moves the latency by 63.
    ASSERT_EQ (rig.control ("set 1 latency 37"), "ok");
    const pid_t slave = rig.slaves().front().pid;
    ::kill (slave, SIGKILL);
    ASSERT_TRUE (waitFor ([&] { return !rig.slaves().empty() && rig.slaves().front().pid != slave; }, 10000));
    ASSERT_TRUE (waitFor ([&] { return client->isDeviceOpen() && client->getDeviceLatency() != first; }, 20000)) << first;
    ASSERT_EQ (rig.control ("set 1 latency 100"), "ok");
    const int second = client->getDeviceLatency();
    const pid_t next = rig.slaves().front().pid;
    ::kill (next, SIGKILL);
    ASSERT_TRUE (waitFor ([&] { return !rig.slaves().empty() && rig.slaves().front().pid != next; }, 10000));
    ASSERT_TRUE (waitFor ([&] { return client->isDeviceOpen() && client->getDeviceLatency() != second; }, 20000)) << second;
    EXPECT_EQ (client->getDeviceLatency() - second, 100 - 37);
}

TEST_F (EditorStreaming, BlocksFlowAgainAfterTheSlaveIsKilled)
{
    ASSERT_TRUE (streaming (20000));
    const pid_t slave = rig.slaves().front().pid;
    ::kill (slave, SIGKILL);
    EXPECT_TRUE (
        waitFor ([&] { return rig.masterLog().find ("Slave process is no longer running for " + uidText()) != std::string::npos; }, 1000));
    ASSERT_TRUE (waitFor (
        [&]
        {
            for (const auto& s : rig.slaves())
                if (s.pid != slave && s.commandLine.find ("baseServerPort=46010") != std::string::npos)
                    return true;
            return false;
        },
        10000));
    const auto before = blocks();
    EXPECT_TRUE (waitFor ([&] { return blocks() > before + 20; }, 10000)) << "blocks " << before << " -> " << blocks();
}
TEST_F (EngineStreaming, HotPlugCyclesListAndDetachTheKorrimAndLeaveOneSlaveAndItsSharedMemory)
{
    auto link = linkToMaster();
    ASSERT_NE (link, nullptr);
    ASSERT_TRUE (listedKorrim (*link, 15000).has_value());
    auto slavePorts = [&]
    {
        std::vector<std::string> ports;
        for (const auto& s : rig.slaves())
            ports.push_back (s.commandLine.substr (s.commandLine.find ("baseServerPort=")));
        return ports;
    };
    int port = 1;
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        SCOPED_TRACE (cycle);
        const int detachedBefore = link->detached.load();
        ASSERT_EQ (rig.control ("detach " + std::to_string (port)), "ok");
        EXPECT_TRUE (waitFor ([&] { return link->detached.load() == detachedBefore + 1; }, 2000));
        ASSERT_TRUE (waitFor ([&] { return rig.slaves().empty(); }, 2000));
        const std::string attached = rig.control ("attach korrim,uid=" + uidText());
        ASSERT_EQ (attached.rfind ("port ", 0), 0u) << attached;
        port = std::stoi (attached.substr (5));
        ASSERT_TRUE (listedKorrim (*link, 10000).has_value());
    }
    EXPECT_EQ (slavePorts(), std::vector<std::string> { "baseServerPort=46010 " });
    // Only the slave's audio block and its two semaphores (other test processes' objects carry other uids).
    const std::string name = "TL0x" + uidText();
    auto left = rig.sharedMemory (name);
    std::sort (left.begin(), left.end());
    EXPECT_EQ (left, (std::vector<std::string> { name, "sem." + name + "_IA", "sem." + name + "_OA" }));
}
std::map<std::string, int32_t> storedFormat (const EngineRig& rig)
{
    const auto key = lastFormatKey (rig);
    std::map<std::string, int32_t> out;
    for (const char* name : { "IN_CHA", "IN_RES", "OUT_CHA", "OUT_RES", "CONFIG" })
        if (int32_t v = 0; key.readDword (name, &v, 0))
            out[name] = v;
    return out;
}

/** The slave's logged first-run choice at 48000 Hz: inputs, their bits, outputs, their bits. */
std::optional<std::array<int, 4>> loggedChoice (const std::string& log)
{
    const char* line = "No stream format stored for the device: chose %d Hz, %d inputs of %d bits, %d outputs of %d bits";
    const auto at = log.find ("No stream format stored for the device: chose ");
    std::array<int, 4> f {};
    int rate = 0;
    if (at == std::string::npos || std::sscanf (log.c_str() + at, line, &rate, &f[0], &f[1], &f[2], &f[3]) != 5 || rate != 48000)
        return std::nullopt;
    return f;
}

/** The rig's Korrim with no stored format streams its own default, 2 inputs and no outputs; the engine
    runs with administrator rights or without (the parameter). */
struct FirstRunStreaming : EditorStreaming, ::testing::WithParamInterface<bool>
{
    FirstRunStreaming() : EditorStreaming (false) { rig.elevateEngine (GetParam()); }
};

TEST_P (FirstRunStreaming, AFreshKorrimGetsAFormatWithOutputsItsLatencyMeasuredAndItsOutputVerified)
{
    ASSERT_TRUE (waitFor ([&] { return loggedChoice (rig.slaveLog()).has_value(); }, 20000)) << "no first-run choice";
    const auto chosen = *loggedChoice (rig.slaveLog());
    EXPECT_GT (chosen[2], 0) << "outputs";
    auto stored = storedFormat (rig);
    if (GetParam())
    {
        // Stored as the driver object writes it, "Last_48000" with the chosen format.
        ASSERT_EQ (stored.count ("CONFIG"), 1u);
        EXPECT_EQ (stored, (std::map<std::string, int32_t> { { "IN_CHA", chosen[0] },
                                                             { "IN_RES", chosen[1] },
                                                             { "OUT_CHA", chosen[2] },
                                                             { "OUT_RES", chosen[3] },
                                                             { "CONFIG", stored["CONFIG"] } }));
    }
    else
    {
        // Without administrator rights the write below HKEY_LOCAL_MACHINE is refused: the driver object
        // goes on with the format in memory, and the device's own settings (written by its driver)
        // keep the choice from being made again.
        EXPECT_TRUE (stored.empty());
    }
    listener.follow (chosen[0], chosen[1], chosen[3]);
    ASSERT_TRUE (streaming (20000));
    EXPECT_TRUE (waitFor ([&] { return client->getDeviceLatency() > 0; }, 20000)) << "latency " << client->getDeviceLatency();
    EXPECT_TRUE (latencyMeasured (rig, 10000));
    const auto first = parseOutCheck (outcheck());
    EXPECT_TRUE (waitFor ([&] { return parseOutCheck (outcheck()).verified > first.verified + 4800; }, 20000)) << outcheck();
    // The choice is made once: the next slave finds it stored.
    const pid_t slave = rig.slaves().front().pid;
    const size_t mark = rig.slaveLog().size();
    auto since = [&]
    {
        const std::string log = rig.slaveLog();
        return log.size() >= mark ? log.substr (mark) : log;
    };
    ::kill (slave, SIGKILL);
    ASSERT_TRUE (waitFor ([&] { return !rig.slaves().empty() && rig.slaves().front().pid != slave; }, 10000));
    ASSERT_TRUE (waitFor ([&] { return since().find ("Streaming started!") != std::string::npos; }, 20000));
    EXPECT_FALSE (loggedChoice (since()).has_value());
    EXPECT_EQ (storedFormat (rig), stored);
}

INSTANTIATE_TEST_SUITE_P (Rights, FirstRunStreaming, ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& info) { return info.param ? "Administrator" : "User"; });

/** A stored choice of no outputs is the user's: nothing is chosen over it. */
struct StoredNoOutputs : EngineStreaming
{
    StoredNoOutputs() : EngineStreaming (false) {}
    void SetUp() override
    {
        const auto key = lastFormatKey (rig);
        ASSERT_TRUE (asio_common::AsioRegistry::ensureKey (key.path()));
        for (const auto& [name, value] :
             std::map<std::string, int32_t> { { "IN_CHA", 2 }, { "IN_RES", 24 }, { "OUT_CHA", 0 }, { "OUT_RES", 24 }, { "CONFIG", 0 } })
            ASSERT_TRUE (key.writeDword (name.c_str(), value));
        EngineStreaming::SetUp();
    }
};

TEST_F (StoredNoOutputs, NothingIsChosenAndTheStoredFormatStays)
{
    const auto before = storedFormat (rig);
    ASSERT_EQ (before.at ("OUT_CHA"), 0);
    ASSERT_TRUE (waitFor ([&] { return rig.slaveLog().find ("Streaming started!") != std::string::npos; }, 20000));
    // Without outputs no marker reaches the instrument: the measurement times out.
    EXPECT_TRUE (waitFor ([&] { return rig.slaveLog().find ("Timeout during latency measurement!") != std::string::npos; }, 20000));
    EXPECT_FALSE (loggedChoice (rig.slaveLog()).has_value());
    EXPECT_EQ (storedFormat (rig), before);
}
} // namespace
