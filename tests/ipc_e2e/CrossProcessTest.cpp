// The editor's engine link against the fake engine running as a process of its own: the message
// port, the data sockets and the shared audio block all cross a process boundary.

#include "EngineLinkRig.h"
#include "support/FakeEngineProcess.h"

#include <fmt/format.h>
#include <filesystem>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

using namespace tltest;

namespace
{
struct ProcessRig
{
    explicit ProcessRig (uint32_t hello = 2)
        : uid (uniqueUid()),
          masterPort (findFreePortBlock (1)),
          slavePort (findFreePortBlock (3)),
          engine (TL_FAKE_ENGINE, { fmt::format ("masterPort={}", masterPort), fmt::format ("slavePort={}", slavePort),
                                    fmt::format ("uid=0x{:x}", uid), fmt::format ("hello={}", hello), "latency=300" })
    {
        RemoteIpcMessageConnection::Timing timing;
        timing.port = masterPort;
        messageConnection = std::make_shared<RemoteIpcMessageConnection> (std::make_unique<ZandorixInterProcessConnection>(), timing);
        client = std::make_unique<RemoteDeviceClient> (
            std::set<int32_t> { 8, 16 }, std::make_shared<FakeGlobalPreferences>(),
            std::make_unique<IpcConnectionAudioData> (std::make_unique<IpcSocket>()),
            std::make_unique<IpcConnectionAsyncData> (std::make_unique<IpcSocket>()),
            std::make_unique<SharedMemoryAudioConnection> (std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>()), messageConnection);
        client->setDeviceListener (&listener);
    }
    ~ProcessRig()
    {
        client.reset();
        engine.terminate();
    }

    uint64_t uid;
    int masterPort, slavePort;
    FakeEngineProcess engine;
    std::shared_ptr<RemoteIpcMessageConnection> messageConnection;
    RecordingDeviceListener listener;
    std::unique_ptr<RemoteDeviceClient> client;
};
} // namespace

TEST (CrossProcess, AudioAndDataFlowBetweenProcessesAndCloseDetachesAtOnce)
{
    ProcessRig rig;
    ASSERT_TRUE (rig.engine.start());
    rig.client->setSelectedDeviceUID (rig.uid); // not listed yet: the engine's attach notice opens it
    rig.client->start();
    ASSERT_TRUE (waitUntil ([&] { return rig.client->isDeviceOpen(); }, 5000));
    ASSERT_TRUE (waitUntil ([&] { return rig.listener.audioBlocks > 20 && rig.client->getDeviceLatency() == 300; }, 5000));
    EXPECT_TRUE (rig.listener.inputsAsExpected);
    EXPECT_EQ (rig.listener.lastFrames, 128);

    // The fake engine echoes data frames: one frame out, the same frame back.
    const uint8_t packet[] = { 0xE0, 0x02, 0x00, 0x00, 0x00, 0x64 };
    ASSERT_TRUE (rig.client->sendAsyncData (packet, (int) sizeof (packet)));
    ASSERT_TRUE (waitUntil ([&] { return !rig.listener.frames().empty(); }, 2000));
    EXPECT_EQ (rig.listener.frames()[0], std::vector<uint8_t> (packet, packet + sizeof (packet)));

    // The attached byte as the engine sees it, through a mapping of our own.
    SharedMemoryUser<SharedMemoryAudioData> peek;
    peek.connect (makeAudioStreamId (rig.uid));
    EXPECT_EQ (peek.getData()->attached, 1);
    rig.client->closeDevice();
    EXPECT_TRUE (waitUntil ([&] { return peek.getData()->attached == 0; }, 150));
    EXPECT_FALSE (rig.client->isDeviceOpen());
}

// The thread that notices the engine is gone is still closing the old session when the engine is
// back: a slow listener holds it there, as a loaded machine may. The reopen must not be undone by it.
class EngineRestart : public ::testing::TestWithParam<int>
{
};

TEST_P (EngineRestart, TheEditorReconnectsAndReopensAfterTheEngineRestarts)
{
    ProcessRig rig;
    ASSERT_TRUE (rig.engine.start());
    rig.client->setSelectedDeviceUID (rig.uid);
    rig.client->start();
    ASSERT_TRUE (waitUntil ([&] { return rig.client->isDeviceOpen(); }, 5000));

    rig.listener.closeDelayMs = GetParam();
    rig.engine.terminate();
    ASSERT_TRUE (waitUntil ([&] { return !rig.client->isDeviceOpen() && rig.messageConnection->getState() == 0; }, 3000));

    ASSERT_TRUE (rig.engine.start());
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE (waitUntil ([&] { return rig.messageConnection->getState() == 2; }, 3000));
    EXPECT_LT (std::chrono::steady_clock::now() - t0, std::chrono::milliseconds (1250));
    ASSERT_TRUE (waitUntil ([&] { return rig.client->isDeviceOpen(); }, 5000));
    rig.listener.closeDelayMs = 0;
    const int before = rig.listener.audioBlocks;
    EXPECT_TRUE (waitUntil ([&] { return rig.listener.audioBlocks > before + 10; }, 5000))
        << "blocks " << before << " -> " << rig.listener.audioBlocks << ", open " << rig.client->isDeviceOpen() << ", closed "
        << rig.listener.closed << ", opened " << rig.listener.opened;
    EXPECT_TRUE (rig.client->isDeviceOpen());
    EXPECT_EQ (rig.listener.opened, 2);
}

INSTANTIATE_TEST_SUITE_P (CrossProcess, EngineRestart, ::testing::Values (0, 400),
                          [] (const ::testing::TestParamInfo<int>& info) { return info.param == 0 ? "Promptly" : "SlowListener"; });

TEST (CrossProcess, TheClientIsDestroyedWhileItsReaderIsStillClosingTheLostSession)
{
    ProcessRig rig;
    ASSERT_TRUE (rig.engine.start());
    rig.client->setSelectedDeviceUID (rig.uid);
    rig.client->start();
    ASSERT_TRUE (waitUntil ([&] { return rig.client->isDeviceOpen(); }, 5000));

    rig.listener.closeDelayMs = 300;
    rig.engine.terminate();
    ASSERT_TRUE (waitUntil ([&] { return rig.listener.closed > 0; }, 3000));
    rig.client.reset(); // the reader is inside the listener's report, the close still ahead of it
    const int closed = rig.listener.closed;
    // Nothing marks a report that does not come: the window outlasts the listener's 300 ms hold.
    pumpMessages (400);
    EXPECT_EQ (rig.listener.closed, closed);
}

TEST (CrossProcess, AnEngineSpeakingVersion3IsRefusedAndNothingIsAsked)
{
    LogCapture log;
    ProcessRig rig (3);
    ASSERT_TRUE (rig.engine.start());
    rig.client->setSelectedDeviceUID (rig.uid);
    rig.client->start();
    ASSERT_TRUE (waitUntil ([&] { return rig.messageConnection->getState() == 3; }, 3000));
    ASSERT_TRUE (waitUntil ([&] { return log.contains ("Connection connected, protocol version is NOT OK!"); }, 1000));
    pumpMessages (100);
    EXPECT_TRUE (rig.client->getDeviceList()->getDeviceUids().empty());
    EXPECT_FALSE (rig.client->isDeviceOpen());
}

TEST (CrossProcess, AnEngineEndedByASignalLeavesNoSharedMemoryBehind)
{
    const int signals[] = { SIGABRT, SIGSEGV, SIGHUP, SIGTERM };
    for (int signal : signals)
    {
        SCOPED_TRACE (strsignal (signal));
        ProcessRig rig;
        // The signal is the test's, not a fault of the engine: a sanitizer's handler stands aside
        // for the engine's own.
        for (const char* sanitizer : { "ASAN_OPTIONS", "TSAN_OPTIONS" })
        {
            const char* given = std::getenv (sanitizer);
            rig.engine.setEnvironment (std::string (sanitizer) + "=" + (given != nullptr ? given : "") + ":handle_segv=0:handle_abort=0");
        }
        ASSERT_TRUE (rig.engine.start());
        const std::string name = makeAudioStreamId (rig.uid);
        const auto shm = std::filesystem::path ("/dev/shm") / name;
        ASSERT_TRUE (waitUntil ([&] { return std::filesystem::exists (shm); }, 5000));
        ASSERT_EQ (::kill (rig.engine.getPid(), signal), 0);
        // The engine ends by this signal alone (a second one on its heels is not the case).
        EXPECT_NE (rig.engine.waitForExit (10000), -1);
        rig.engine.terminate();
        for (const auto& left : { shm.string(), "/dev/shm/sem." + name + "_IA", "/dev/shm/sem." + name + "_OA" })
        {
            EXPECT_FALSE (std::filesystem::exists (left)) << left;
            std::filesystem::remove (left);
        }
    }
}
