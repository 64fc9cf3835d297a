// KorrimPlugin with an engine on the engine's own port: the plug-in finds the instrument the engine
// lists, selects it and opens it. The port is fixed, so these tests run alone and skip when
// something else holds it.
#include "HostRunner.h"
#include "TemporaryHome.h"

#include "ipc/IpcMessages.h"
#include "plugin_base/State/PluginState.h"
#include "sim_korrim_device/KorrimDevice.h"
#include "support/FakeEngineMaster.h"
#include "support/FakeSlave.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <thread>

namespace
{
const std::string plugin = TL_KORRIM_PLUGIN;

[[maybe_unused]] auto* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome);

/** A named pipe the host reads a chunk from: the host waits there until the test lets it go on. */
class Gate
{
public:
    Gate() : path (tempPath ("gate")) { created = mkfifo (path.c_str(), 0600) == 0; }

    /** Lets the waiting host go on with an empty chunk; false when no host came to the gate. */
    bool open (const std::future<HostRun>& host)
    {
        for (;;)
        {
            const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
            {
                close (fd);
                return true;
            }
            if (errno != ENXIO || host.wait_for (std::chrono::milliseconds (5)) == std::future_status::ready)
                return false;
        }
    }

    const tltest::ScopedTempPath path;
    bool created = false;
};

/** The simulated drum machine behind the fake slave's data port: it answers the plug-in's reads. */
class Instrument
{
public:
    explicit Instrument (tltest::FakeSlave& s) : slave (s)
    {
        device.setSender ([this] (const std::vector<uint8_t>& block) { slave.deliverToEditor (block); });
        bridge = std::thread (
            [this]
            {
                size_t seen = 0;
                while (!stop)
                {
                    const auto frames = slave.framesFromEditor();
                    for (; seen < frames.size(); ++seen)
                        device.receive (frames[seen].data(), frames[seen].size());
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
                }
            });
    }

    ~Instrument()
    {
        stop = true;
        bridge.join();
    }

private:
    tltest::FakeSlave& slave;
    SimKorrim::KorrimDevice device;
    std::atomic<bool> stop { false };
    std::thread bridge;
};
} // namespace

TEST (KorrimVst2Engine, FindsSelectsAndOpensTheInstrumentTheEngineLists)
{
    tltest::FakeSlave::Config cfg;
    cfg.uid = tltest::uniqueUid();
    cfg.basePort = tltest::findFreePortBlock (3);
    cfg.numInputs = cfg.numOutputs = 12;
    tltest::FakeSlave slave (cfg);
    Instrument instrument (slave);
    tltest::FakeEngineMaster master (kEngineMessagePort);
    master.setDevices ({ DeviceDescription { cfg.uid, 8, "Korrim", 112, 0, 0 } });
    master.setConnectionData (cfg.uid, slave.connectionData());
    ASSERT_TRUE (slave.start());
    if (!master.start())
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("the engine's port " << kEngineMessagePort << " is taken");

    Gate gate;
    ASSERT_TRUE (gate.created);
    const auto chunk = tempPath ("selected.chunk");
    auto host = std::async (std::launch::async,
                            [&]
                            {
                                return runHost ({ plugin, "--rate", "48000", "--block", "256", "set-chunk", gate.path, "process", "8",
                                                  "get-chunk", chunk, "host-stats" },
                                                30000);
                            });

    // The plug-in connects to the engine, selects the listed drum machine and opens its data and
    // audio connections while the host waits at the gate.
    const bool opened = tltest::waitUntil ([&] { return slave.numAsyncConnections() == 1 && slave.numAudioConnections() >= 1; }, 10000);
    ASSERT_TRUE (gate.open (host));
    const auto run = host.get();
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (opened) << "async " << slave.numAsyncConnections() << ", audio " << slave.numAudioConnections();

    const auto bytes = readBytes (chunk);
    const auto settings = juce::ValueTree::readFromData (bytes.data(), bytes.size()).getChildWithName (StateIds::PluginSettings);
    ASSERT_TRUE (settings.isValid());
    EXPECT_EQ ((juce::int64) settings[StateIds::SelectedDeviceUID], (juce::int64) cfg.uid) << "selected automatically";
    EXPECT_EQ (settings[StateIds::SelectedDeviceName].toString(), "Korrim");
    EXPECT_TRUE ((bool) settings[StateIds::AutoSelectDeviceEnabled]);
}
