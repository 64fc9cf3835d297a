// The slave connector: its command line, and the liveness poll and heartbeat watchdog against a
// real child process whose heartbeats cross a real message connection.
#include "EngineTestSupport.h"

#include "master/IpcMessageConnection.h"
#include "master/MasterSlaveConnectionServer.h"

#include "ipc/IpcMessages.h"
#include "ipc/SharedMemoryCommon.h"
#include "zandorix/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <signal.h>
#include <sys/wait.h>

using namespace enginetest;

namespace
{
// Runs the slave connector against real child processes and checks when it reports their end. A
// ChildEnv tells the child through environment variables how to behave, so it must exist before
// startProcess; a beating child dials the HeartbeatServer, which passes its heartbeats on to the
// connector. The connector's poll and watchdog make progress while the test pumps, and the end
// arrives as a change broadcast that a listener counts. Guards end children that a failed test
// leaves behind. The last tests put a MasterProcess behind the server, once with real children and
// once with bare sockets.
TEST (SlaveProcessTiming, TheProgramsPollWatchdogAndHeartbeatPeriods)
{
    const SlaveProcessTiming t;
    EXPECT_EQ (t.pollMs, 100);
    EXPECT_EQ (t.watchdogMs, 10000);
    EXPECT_EQ (t.heartbeatTransmitIntervalMs, 5000);
}

// The uid is written as unpadded lower-case hex over the full 64 bits. A duration is passed on
// only in test mode: the case with uid 0 has a duration of 60 but testMode false, so its line ends
// at baseServerPort.
TEST (SlaveProcessConnector, CommandLine)
{
    const juce::File exe ("/opt/Tandemlink/TandemlinkEngine");
    struct Case
    {
        uint64_t uid;
        bool testMode;
        std::optional<int64_t> duration;
        const char* tail;
    };
    const Case cases[] = {
        { 0x1a2b, false, {}, " uid=0x1a2b productId=12 bufferSize=128 heartbeatTransmitInterval=5000 baseServerPort=46010" },
        { 0x1a2b, true, 60,
          " uid=0x1a2b productId=12 bufferSize=128 heartbeatTransmitInterval=5000 baseServerPort=46010 testMode=1 testDuration=60" },
        { 0x1a2b, true, {}, " uid=0x1a2b productId=12 bufferSize=128 heartbeatTransmitInterval=5000 baseServerPort=46010 testMode=1" },
        { 0, false, 60, " uid=0x0 productId=12 bufferSize=128 heartbeatTransmitInterval=5000 baseServerPort=46010" },
        { 0xfedcba9876543210ull,
          false,
          {},
          " uid=0xfedcba9876543210 productId=12 bufferSize=128 heartbeatTransmitInterval=5000 baseServerPort=46010" },
    };
    for (const auto& c : cases)
    {
        SlaveProcessConnector connector (c.uid, 12, 128, 46010, c.testMode, c.duration, {}, exe);
        EXPECT_EQ (connector.getCommandLine(), juce::String ("\"/opt/Tandemlink/TandemlinkEngine\"") + c.tail);
    }
    // The argument list leaves out the executable and carries no quotes, so a space in the
    // program's path cannot split or shift an argument.
    SlaveProcessConnector connector (0x1a2b, 12, 128, 46010, false, {}, {}, juce::File ("/opt/with space/TandemlinkEngine"));
    EXPECT_EQ (connector.getArguments(), (std::vector<std::string> { "uid=0x1a2b", "productId=12", "bufferSize=128",
                                                                     "heartbeatTransmitInterval=5000", "baseServerPort=46010" }));
}

/** Counts the connector's change broadcasts. */
class EndCounter : public SafeChangeListener
{
public:
    void sourceUpdated (SafeChangeBroadcaster&) override
    {
        ++ends;
        when = std::chrono::steady_clock::now();
    }
    int ends = 0;
    std::chrono::steady_clock::time_point when;
};

/** Ends the child by pid unless it has already been reaped, also when a test fails. */
struct ChildGuard
{
    explicit ChildGuard (SlaveProcessConnector& c) : connector (c) {}
    // The guard is declared after the connector and so destroyed first, while the pid can still be
    // asked for.
    ~ChildGuard()
    {
        const pid_t pid = connector.getProcessId();
        // With WNOHANG, waitpid returns 0 only for a child that is still running. An ended child
        // is reaped by this call, and one reaped earlier gives -1; neither is signalled, since its
        // pid may belong to another process by then. The check for a positive pid matters because
        // 0 and negative values address whole process groups. After the kill, the blocking waitpid
        // leaves no zombie.
        if (pid > 0 && ::waitpid (pid, nullptr, WNOHANG) == 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }
    SlaveProcessConnector& connector;
};

/** A message server on a free port whose heartbeats go to one connector. */
class HeartbeatServer : public MasterSlaveConnectionServer::Listener, public MasterCommunicationIfc::Owner
{
public:
    // Tries the ports 47110 to 47399 in turn and keeps the first that can be bound. Only the
    // already-bound exception moves on to the next port; any other one leaves the constructor. If
    // none is free, port becomes 0, which the tests check before they start a child.
    HeartbeatServer() : server (*this)
    {
        for (port = 47110; port < 47400; ++port)
        {
            try
            {
                server.start ("127.0.0.1", port);
                return;
            }
            catch (const MasterSlaveConnectionServer::SocketAlreadyBoundException&)
            {
            }
        }
        port = 0;
    }
    ~HeartbeatServer() override
    {
        // Stopped before the lock is taken, so that a callback still delivering a new connection
        // can get the lock and finish.
        server.stop();
        std::lock_guard<std::mutex> l (lock);
        connections.clear();
    }

    void onNewConnectionCreated (std::unique_ptr<MasterCommunicationIfc> c) override
    {
        // The owner is set before the connection is stored, so its events have a receiver from
        // then on. The server hands over ownership, and without the push_back the connection would
        // be destroyed on return.
        c->setOwner (this);
        std::lock_guard<std::mutex> l (lock);
        connections.push_back (std::move (c));
    }
    void heartbeat (uint64_t uid, MasterCommunicationIfc&) override
    {
        // Every heartbeat is counted, whatever its uid, but only those with the connector's own
        // uid reach its watchdog. Until a test sets the connector, heartbeats are counted and go
        // no further.
        ++heartbeats;
        if (connector != nullptr && connector->getUid() == uid)
            connector->heartbeat();
    }
    void connected (MasterCommunicationIfc&) override { ++handshakes; }
    void disconnected (MasterCommunicationIfc&) override {}
    void slaveProcessReady (uint64_t, MasterCommunicationIfc&) override {}
    void getDeviceList (MasterCommunicationIfc&) override {}
    void deviceConnectionRequest (uint64_t, MasterCommunicationIfc&) override {}
    void numberOfClients (uint64_t, uint16_t, uint16_t, MasterCommunicationIfc&) override {}
    void tandemlinkProtocolVersion (uint64_t, uint16_t, MasterCommunicationIfc&) override {}
    void deviceOsVersion (uint64_t, const std::string&, MasterCommunicationIfc&) override {}
    void deviceName (uint64_t, const std::string&, MasterCommunicationIfc&) override {}
    void slaveProcessStatus (uint64_t, uint32_t, MasterCommunicationIfc&) override {}
    void reportToken (uint64_t, uint64_t, MasterCommunicationIfc&) override {}

    MasterSlaveConnectionServer server;
    int port = 0;
    SlaveProcessConnector* connector = nullptr;
    int heartbeats = 0;
    int handshakes = 0;
    std::mutex lock;
    std::vector<std::unique_ptr<MasterCommunicationIfc>> connections;
};

juce::File childProgram() { return juce::File (TL_ENGINE_TEST_CHILD); }

// The child inherits these variables when it is spawned, so the object must live across every
// start, restarts included. The destructor removes them again so that no later test's child picks
// up an old mode.
struct ChildEnv
{
    ChildEnv (const char* mode, int port = 0, int beats = 0, int periodMs = 100)
    {
        setenv ("TL_ENGINE_CHILD_MODE", mode, 1);
        setenv ("TL_ENGINE_CHILD_PORT", std::to_string (port).c_str(), 1);
        setenv ("TL_ENGINE_CHILD_BEATS", std::to_string (beats).c_str(), 1);
        setenv ("TL_ENGINE_CHILD_PERIOD_MS", std::to_string (periodMs).c_str(), 1);
    }
    ~ChildEnv()
    {
        for (const char* n : { "TL_ENGINE_CHILD_MODE", "TL_ENGINE_CHILD_PORT", "TL_ENGINE_CHILD_BEATS", "TL_ENGINE_CHILD_PERIOD_MS" })
            unsetenv (n);
    }
};

TEST (SlaveProcessConnector, HeartbeatsKeepTheSlaveAliveAndTheirEndTerminatesIt)
{
    Zandorix::LogCapture log;
    HeartbeatServer server;
    ASSERT_NE (server.port, 0);
    const int watchdogMs = 600;
    const int beats = 12;
    // A beat every 300 ms against a watchdog of 600 ms leaves a full period of slack for a late
    // one. Twelve beats take about 3.6 s, enough for several watchdog periods to pass without a
    // miss.
    ChildEnv env ("heartbeat", server.port, beats, watchdogMs / 2);
    // The timing is given as poll, watchdog and transmit interval, here 50, 600 and 5000 ms. The
    // last only goes into the command line; the child's real pace comes from ChildEnv.
    SlaveProcessConnector connector (0x77, 8, 128, 46010, false, {}, { 50, watchdogMs, 5000 }, childProgram());
    ChildGuard guard (connector);
    // Linked before the start, so that the child's first heartbeat already reaches the watchdog.
    server.connector = &connector;
    EndCounter ends;
    connector.addChangeListener (&ends);
    connector.startProcess();
    ASSERT_GT (connector.getProcessId(), 0);

    ASSERT_TRUE (pumpUntil ([&] { return server.heartbeats >= beats; }, 20000));
    EXPECT_EQ (log.count ("One heartbeat has failed to arrive"), 0u) << "beats at half the period never trip the watchdog";
    EXPECT_EQ (ends.ends, 0);

    ASSERT_TRUE (pumpUntil ([&] { return ends.ends == 1; }, 20000));
    // Four more poll periods, in which a second broadcast for the same end would show up.
    pump (200);
    EXPECT_EQ (ends.ends, 1);
    // The uid 0x77 is logged as hex without a prefix. One missed heartbeat only warns; the second
    // in a row terminates the child, and the poll then finds it gone, so each line appears once.
    EXPECT_EQ (log.count ("One heartbeat has failed to arrive from slave process 77"), 1u);
    EXPECT_EQ (log.count ("Terminating slave process 77. 2 heartbeats in a row have failed to arrive."), 1u);
    EXPECT_EQ (log.count ("Slave process is no longer running for 77"), 1u);
    EXPECT_GE (server.handshakes, 1);
}

// No server runs here, so no heartbeat can ever arrive. The watchdog therefore has to count from
// the start of the process and not from the first heartbeat.
TEST (SlaveProcessConnector, ASlaveHangingBeforeItsFirstHeartbeatIsEnded)
{
    Zandorix::LogCapture log;
    ChildEnv env ("hang");
    SlaveProcessConnector connector (0x78, 8, 128, 46010, false, {}, { 50, 300, 5000 }, childProgram());
    ChildGuard guard (connector);
    EndCounter ends;
    connector.addChangeListener (&ends);
    connector.startProcess();
    ASSERT_TRUE (pumpUntil ([&] { return ends.ends == 1; }, 10000));
    EXPECT_EQ (log.count ("Terminating slave process 78. 2 heartbeats in a row have failed to arrive."), 1u);
}

TEST (SlaveProcessConnector, ASlaveKilledFromOutsideIsReportedWithinAPoll)
{
    Zandorix::LogCapture log;
    ChildEnv env ("hang");
    const int pollMs = 100;
    // A watchdog of ten minutes cannot fire during the test, so only the poll can notice the
    // death.
    SlaveProcessConnector connector (0x79, 8, 128, 46010, false, {}, { pollMs, 600000, 5000 }, childProgram());
    ChildGuard guard (connector);
    EndCounter ends;
    connector.addChangeListener (&ends);
    connector.startProcess();
    // Longer than one poll of 100 ms, so a poll has seen the living child and must not have
    // reported it.
    pump (150);
    EXPECT_EQ (ends.ends, 0);
    const auto killedAt = std::chrono::steady_clock::now();
    ::kill (connector.getProcessId(), SIGKILL);
    ASSERT_TRUE (pumpUntil ([&] { return ends.ends == 1; }, 5000));
    // Measured to the time stamped inside the callback, which keeps the test's own wait for the
    // condition out of the result. The bound is 100 + 400 = 500 ms.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (ends.when - killedAt).count();
    EXPECT_LT (ms, pollMs + 400) << "one poll plus scheduling slack";
    EXPECT_EQ (log.count ("Slave process is no longer running for 79"), 1u);
    EXPECT_EQ (log.count ("heartbeats in a row"), 0u);
}

TEST (SlaveProcessConnector, AKilledSlavesSharedMemoryIsRemovedBeforeItsEndIsReported)
{
    namespace bip = boost::interprocess;
    ChildEnv env ("hang");
    // The test's own pid is part of the uid, so that runs in parallel do not share object names:
    // pid 0x4d2 gives 0x7a0004d2.
    const uint64_t uid = 0x7a000000u + (uint64_t)::getpid();
    const auto name = makeAudioStreamId (uid);
    const auto otherName = makeAudioStreamId (uid + 1);
    // Declared before the objects are created, so they are removed even when an assertion leaves
    // the test early.
    struct Cleanup
    {
        std::vector<std::string> names;
        ~Cleanup()
        {
            for (const auto& n : names)
                removeSharedMemoryObjects (n);
        }
    } cleanup { { name, otherName } };
    // What a slave killed while streaming leaves, and another instrument's objects that must stay.
    for (const auto& n : { name, otherName })
    {
        // Closing the handle at the end of the loop body does not remove the named object; like
        // the semaphores below, it stays until it is removed by name, just as after a killed
        // process. create_only throws if the name is already taken.
        bip::shared_memory_object block (bip::create_only, n.c_str(), bip::read_write, sharedMemoryPermissions());
        block.truncate (64);
        for (const char* suffix : { "_IA", "_OA" })
            bip::named_semaphore (bip::create_only, (n + suffix).c_str(), 0u, sharedMemoryPermissions());
    }
    // On Linux both kinds of object are files in /dev/shm, where a named semaphore has the prefix
    // "sem." before its name.
    auto exists = [] (const std::string& file) { return ::access (("/dev/shm/" + file).c_str(), F_OK) == 0; };
    ASSERT_TRUE (exists (name));

    SlaveProcessConnector connector (uid, 8, 128, 46010, false, {}, { 50, 600000, 5000 }, childProgram());
    ChildGuard guard (connector);
    struct Probe : SafeChangeListener
    {
        std::function<bool (const std::string&)> exists;
        std::string name;
        int ends = 0;
        bool goneAtEnd = false;
        void sourceUpdated (SafeChangeBroadcaster&) override
        {
            ++ends;
            // Looked up inside the callback because the order is what counts: a check after the
            // wait would also pass if the objects were removed only after the report.
            goneAtEnd = !exists (name) && !exists ("sem." + name + "_IA") && !exists ("sem." + name + "_OA");
        }
    } probe;
    probe.exists = exists;
    probe.name = name;
    connector.addChangeListener (&probe);
    connector.startProcess();
    pump (100);
    EXPECT_TRUE (exists (name)) << "a running slave's objects stay";
    ::kill (connector.getProcessId(), SIGKILL);
    ASSERT_TRUE (pumpUntil ([&] { return probe.ends == 1; }, 5000));
    EXPECT_TRUE (probe.goneAtEnd);
    EXPECT_TRUE (exists (otherName));
    EXPECT_TRUE (exists ("sem." + otherName + "_IA"));
    connector.removeChangeListener (&probe);
}

// No child comes into being, so neither a guard nor an environment is needed. The failure must
// reach listeners through the same single broadcast as a death, so that they need no second path
// for it.
TEST (SlaveProcessConnector, AFailedSpawnIsReportedLikeADeadSlave)
{
    Zandorix::LogCapture log;
    SlaveProcessConnector connector (0x7a, 8, 128, 46010, false, {}, {}, juce::File ("/nonexistent/TandemlinkEngine"));
    EndCounter ends;
    connector.addChangeListener (&ends);
    connector.startProcess();
    ASSERT_TRUE (pumpUntil ([&] { return ends.ends == 1; }, 2000));
    EXPECT_TRUE (log.contains (spdlog::level::err, "Could not start the slave process for 7a"));
    pump (200);
    EXPECT_EQ (ends.ends, 1);
}

TEST (SlaveProcessConnector, AChildThatExitsIsReportedOnce)
{
    ChildEnv env ("exit");
    SlaveProcessConnector connector (0x7b, 8, 128, 46010, false, {}, { 20, 10000, 5000 }, childProgram());
    ChildGuard guard (connector);
    EndCounter ends;
    connector.addChangeListener (&ends);
    connector.startProcess();
    ASSERT_TRUE (pumpUntil ([&] { return ends.ends == 1; }, 5000));
    connector.heartbeat(); // after the end: no watchdog again
    // Ten poll periods of 20 ms, none of which may report the same end again.
    pump (200);
    EXPECT_EQ (ends.ends, 1);
}

// Output that nobody reads fills a pipe and then blocks its writer, so such a child would never
// exit. The watchdog cannot hide this: it needs two misses of 10 s each, longer than the 10 s
// allowed here, so the child has to end by itself.
TEST (SlaveProcessConnector, ASlaveThatWritesMuchOutputNeverBlocks)
{
    ChildEnv env ("spam");
    SlaveProcessConnector connector (0x7c, 8, 128, 46010, false, {}, { 20, 10000, 5000 }, childProgram());
    ChildGuard guard (connector);
    EndCounter ends;
    connector.addChangeListener (&ends);
    connector.startProcess();
    EXPECT_TRUE (pumpUntil ([&] { return ends.ends == 1; }, 10000));
}

/** Starts real connectors and remembers their pids, so that the test can end every child. */
class PidRecordingFactory : public SlaveProcessConnectorFactoryIfc
{
public:
    // The vector belongs to the test and is held by reference, because the factory itself is moved
    // into the master and the pids must stay readable outside it.
    explicit PidRecordingFactory (std::vector<pid_t>& pids) : pids (pids) {}
    std::unique_ptr<SlaveProcessConnectorIfc> createSlaveProcessConnector (uint64_t uid, int productId, int bufferSize, int basePort,
                                                                           bool testMode,
                                                                           const std::optional<int64_t>& testDuration) override
    {
        auto c = std::make_unique<SlaveProcessConnector> (uid, productId, bufferSize, basePort, testMode, testDuration,
                                                          SlaveProcessTiming { 50, 500, 5000 }, childProgram());
        c->startProcess();
        // Read after startProcess, as there is no pid before. Each start adds an entry, so a
        // restarted slave shows up as a second pid.
        pids.push_back (c->getProcessId());
        return c;
    }
    std::vector<pid_t>& pids;
};

// Works on bare pids because the master owns the connectors. It is declared before the master and
// so destroyed after it, catching whatever children are still running then.
struct PidsGuard
{
    ~PidsGuard()
    {
        for (pid_t pid : pids)
            if (pid > 0 && ::waitpid (pid, nullptr, WNOHANG) == 0)
                ::kill (pid, SIGKILL);
    }
    std::vector<pid_t> pids;
};

TEST (MasterWithRealSlaves, HeartbeatsCrossTheServerAndAHungSlaveIsRestarted)
{
    Zandorix::LogCapture log;
    PidsGuard pids;
    RecordingMasterListener listener;
    std::vector<KeyValueSender::Keys> events;
    auto driver = std::make_unique<FakeDeviceDriver>();
    driver->addDevice (0x5a, 8);
    // The driver is moved into the master below; this plain pointer remains for detaching the
    // device later and is valid as long as the master lives.
    auto* fakeDriver = driver.get();
    // Each child beats 6 times every 150 ms, then hangs until the watchdog ends it.
    ChildEnv env ("heartbeat", 0, 6, 150);
    int port = 0;
    {
        // Find a free port for the master's server first; the children dial it.
        HeartbeatServer probe;
        // The probe's destructor at the end of this block stops its server and gives the port back
        // for the master's server.
        port = probe.port;
    }
    ASSERT_NE (port, 0);
    // Replaces the port 0 that ChildEnv had to start with. It is done before the master exists, so
    // no child can be started with the old value.
    setenv ("TL_ENGINE_CHILD_PORT", std::to_string (port).c_str(), 1);
    MasterProcess master (false, {}, 46000, std::move (driver), listener, std::make_unique<PidRecordingFactory> (pids.pids),
                          std::make_unique<FakePreferences>(), std::make_unique<RecordingKeyValueSender> (events), [] {});
    MasterSlaveConnectionServer server (master);
    server.start ("127.0.0.1", port);

    // Six beats at 150 ms take about 0.9 s and two missed periods of 500 ms about 1 s more, so the
    // second start is due after roughly 2 s.
    ASSERT_TRUE (pumpUntil ([&] { return pids.pids.size() >= 2; }, 20000)) << "the hung slave is ended and started again";
    EXPECT_GE (log.count ("Removing slave process connector for 5a"), 1u);
    EXPECT_GE (log.count ("Terminating slave process 5a. 2 heartbeats in a row have failed to arrive."), 1u);
    // The restarted child has the same uid but a new connection, which the master must accept as
    // belonging to the new process.
    EXPECT_EQ (log.count ("not the connection of its slave process"), 0u);
    EXPECT_EQ (master.getBasePort (0x5a).value_or (0), 46010);

    fakeDriver->detach (0x5a);
    EXPECT_FALSE (master.isAttached (0x5a));
    server.stop();
}

TEST (MasterSlaveConnectionServer, AcceptsConcurrentPeersAndRefusesAfterStop)
{
    Zandorix::LogCapture log;
    RecordingMasterListener listener;
    std::vector<KeyValueSender::Keys> events;
    MasterProcess master (false, {}, 46000, std::make_unique<FakeDeviceDriver>(), listener, std::make_unique<RecordingConnectorFactory>(),
                          std::make_unique<FakePreferences>(), std::make_unique<RecordingKeyValueSender> (events), [] {});
    // Serves two purposes: it finds a free port and then keeps it occupied, so that the second
    // server has something to collide with.
    HeartbeatServer probe;
    const int port = probe.port;
    ASSERT_NE (port, 0);
    try
    {
        MasterSlaveConnectionServer second (master);
        second.start ("127.0.0.1", port);
        // Reached only if start did not throw.
        FAIL() << "a taken port must be refused";
    }
    catch (const MasterSlaveConnectionServer::SocketAlreadyBoundException& e)
    {
        EXPECT_EQ (std::string (e.what()), "Socket is already bound (127.0.0.1:" + std::to_string (port) + ")");
    }
    // Frees the port, which the real server binds next.
    probe.server.stop();

    MasterSlaveConnectionServer server (master);
    server.start ("127.0.0.1", port);
    juce::StreamingSocket a, b;
    // Each connect blocks until it succeeds or its 2 s run out, so two threads are needed to have
    // both peers dial at the same time.
    std::thread ta ([&] { a.connect ("127.0.0.1", port, 2000); });
    std::thread tb ([&] { b.connect ("127.0.0.1", port, 2000); });
    ta.join();
    tb.join();
    ASSERT_TRUE (a.isConnected() && b.isConnected());
    ASSERT_TRUE (pumpUntil ([&] { return master.getNumConnections() == 2; }));

    // A frame above the message limit ends that connection only.
    const uint8_t header[8] = { 0xb1, 0x68, 0xde, 0x3a, 0x00, 0x00, 0x20, 0x00 };
    // Only the header is sent and no body follows, so the refusal has to come from the header
    // alone.
    ASSERT_EQ (a.write (header, 8), 8);
    ASSERT_TRUE (pumpUntil ([&] { return master.getNumConnections() == 1; }));
    EXPECT_TRUE (log.contains ("exceeds the limit"));
    char byte = 0;
    uint8_t hello[64];
    // The hello is sent from the message thread, which may not have reached b's connection yet.
    ASSERT_TRUE (pumpUntil ([&] { return b.waitUntilReady (true, 0) == 1; })) << "the other peer got its hello";
    EXPECT_EQ (b.read (hello, 8, true), 8);
    int r = 0;
    // Reads away whatever was sent to this peer before the refusal, such as its hello. The loop
    // ends when read returns 0 or less, which is how the closed connection shows.
    while ((r = a.read (&byte, 1, true)) > 0)
    {
    }
    EXPECT_LE (r, 0) << "the offending peer's socket is closed";

    // After the stop nothing may listen on the port any more, so a new peer's connect has to fail.
    server.stop();
    juce::StreamingSocket c;
    EXPECT_FALSE (c.connect ("127.0.0.1", port, 500));
}
} // namespace
