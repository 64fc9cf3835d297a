// The engine master and its slave on the device host's simulated Korrim, through the real USB audio
// driver: the slave's start, the identity it reads, hot-plug, a killed slave and SIGTERM.
#include "EngineRig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace enginee2e;

namespace
{
std::string expectedSlaveArguments()
{
    return "uid=0x" + uidText() + " productId=8 bufferSize=128 heartbeatTransmitInterval=5000 baseServerPort=46010";
}

bool hasSlaveWith (EngineRig& rig, const std::string& text)
{
    for (const auto& s : rig.slaves())
        if (s.commandLine.find (text) != std::string::npos)
            return true;
    return false;
}

// A process that has ended but waits to be reaped (its parent gone, nobody reaping in this
// container) still answers kill 0: it counts as ended.
bool running (pid_t pid)
{
    if (::kill (pid, 0) != 0)
        return false;
    std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
    std::string text ((std::istreambuf_iterator<char> (stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind (')');
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'Z';
}

sockaddr_in loopback (int port)
{
    sockaddr_in where {};
    where.sin_family = AF_INET;
    where.sin_port = htons ((uint16_t) port);
    where.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    return where;
}

/** Holds a loopback port as the local end of an outgoing connection, the way any program's connection
    may take a port of the local range; freed with an abortive close, so no TIME_WAIT keeps it. The
    sockets are closed on exec: the engine started afterwards must not inherit them. */
class HeldPort
{
public:
    explicit HeldPort (int port)
    {
        server = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        auto any = loopback (0);
        socklen_t length = sizeof any;
        if (::bind (server, reinterpret_cast<sockaddr*> (&any), sizeof any) != 0 || ::listen (server, 1) != 0 ||
            ::getsockname (server, reinterpret_cast<sockaddr*> (&any), &length) != 0)
            return;
        client = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto local = loopback (port);
        held = ::bind (client, reinterpret_cast<const sockaddr*> (&local), sizeof local) == 0 &&
               ::connect (client, reinterpret_cast<const sockaddr*> (&any), sizeof any) == 0;
        peer = held ? ::accept4 (server, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    }
    ~HeldPort() { release(); }
    bool isHeld() const { return held; }
    void release()
    {
        if (client >= 0)
        {
            const linger abortive { 1, 0 };
            ::setsockopt (client, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
            ::close (client);
        }
        for (int fd : { peer, server })
            if (fd >= 0)
                ::close (fd);
        client = peer = server = -1;
        held = false;
    }

private:
    int server = -1, client = -1, peer = -1;
    bool held = false;
};

bool accepts (int port)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto where = loopback (port);
    const bool connected = ::connect (fd, reinterpret_cast<const sockaddr*> (&where), sizeof where) == 0;
    ::close (fd);
    return connected;
}

int portOf (const std::string& answer) { return answer.rfind ("port ", 0) == 0 ? std::stoi (answer.substr (5)) : -1; }

struct EngineEndToEnd : ::testing::Test
{
    EngineRig rig;
    void SetUp() override
    {
        if (!enginePortFree (30000))
            TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is in use (another engine runs)");
        ASSERT_TRUE (rig.hostReady());
        ASSERT_TRUE (rig.startMaster());
    }
    bool driverStarted()
    {
        return waitFor ([&] { return rig.masterLog().find ("Streaming library version: 2.9.96.2") != std::string::npos; }, 10000);
    }
    void TearDown() override
    {
        if (HasFailure())
        {
            std::cerr << "---- master log\n" << rig.masterLog() << "\n---- slave log\n" << rig.slaveLog() << std::endl;
        }
    }
};

TEST_F (EngineEndToEnd, TheMasterStartsASlaveThatReadsTheKorrimsIdentity)
{
    ASSERT_TRUE (driverMapsItsBlock()) << "without its block mapped the client library opens no device";
    ASSERT_TRUE (waitFor ([&] { return hasSlaveWith (rig, expectedSlaveArguments()); }, 10000));
    // The master's log is written by a thread of its own: the line may follow the slave's start.
    EXPECT_TRUE (
        waitFor ([&] { return rig.masterLog().find ("Found device " + uidText() + " Korrim (0x8)") != std::string::npos; }, 10000));
    // The slave logs the identity line by line as it reads it: wait for all of them.
    const std::vector<std::string> lines { "Tandemlink Protocol Version: 112", "Found device with UID: " + uidText(),
                                           "Device OS Version: ", "Async Message Header Version: 2",
                                           "Streaming library version: 2.9.96.2" };
    waitFor (
        [&]
        {
            const std::string log = rig.slaveLog();
            return std::all_of (lines.begin(), lines.end(), [&] (const std::string& l) { return log.find (l) != std::string::npos; });
        },
        10000);
    const std::string log = rig.slaveLog();
    for (const auto& line : lines)
        EXPECT_NE (log.find (line), std::string::npos) << line;
}

TEST_F (EngineEndToEnd, SigtermEndsTheSlavesBeforeTheMasterAndLeavesTheCacheAlone)
{
    ASSERT_TRUE (driverStarted());
    ASSERT_TRUE (waitFor ([&] { return hasSlaveWith (rig, expectedSlaveArguments()); }, 10000));
    const auto before = rig.slaves();
    ASSERT_EQ (before.size(), 1u);
    // A slave ends with its master through its master connection: one signalled before it has
    // connected only gives up on its own, 2 s later, which the master's wait need not cover.
    ASSERT_TRUE (waitFor (
        [&] { return rig.slaveLog().find ("Connected to master process, sending protocol version") != std::string::npos; }, 10000));
    ::kill (rig.masterPid(), SIGTERM);
    ASSERT_TRUE (waitFor ([&] { return rig.masterExit().has_value(); }, 10000));
    // The master waited for its slave: none is left the moment it has ended.
    for (const auto& s : before)
        EXPECT_FALSE (running (s.pid)) << s.commandLine;
    EXPECT_EQ (rig.masterExit(), std::optional<int> (0));
    EXPECT_TRUE (waitFor ([&] { return rig.sharedMemory ("TL0x" + uidText()).empty(); }, 1000));
    // Nothing of the engine's processes is written below XDG_CACHE_HOME.
    std::vector<std::string> cached;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator (rig.homeFolder() + "/.cache", ec))
        cached.push_back (e.path().string());
    EXPECT_TRUE (cached.empty()) << cached.front();
}

TEST_F (EngineEndToEnd, HotPlugCyclesStartAndEndTheSlave)
{
    ASSERT_TRUE (driverMapsItsBlock()) << "without its block mapped the client library opens no device";
    ASSERT_TRUE (waitFor ([&] { return hasSlaveWith (rig, expectedSlaveArguments()); }, 10000));
    int port = 1;
    const std::string list = rig.control ("list");
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        SCOPED_TRACE (cycle);
        ASSERT_EQ (rig.control ("detach " + std::to_string (port)), "ok") << list;
        ASSERT_TRUE (waitFor ([&] { return rig.slaves().empty(); }, 10000));
        port = portOf (rig.control ("attach korrim,uid=" + uidText()));
        ASSERT_GT (port, 0);
        ASSERT_TRUE (waitFor ([&] { return hasSlaveWith (rig, expectedSlaveArguments()); }, 10000));
    }
    EXPECT_TRUE (waitFor ([&] { return rig.slaves().size() == 1; }, 2000));
}
TEST_F (EngineEndToEnd, AKilledSlaveIsReportedAndReplaced)
{
    ASSERT_TRUE (driverMapsItsBlock()) << "without its block mapped the client library opens no device";
    ASSERT_TRUE (waitFor ([&] { return hasSlaveWith (rig, expectedSlaveArguments()); }, 10000));
    const pid_t first = rig.slaves().front().pid;
    ::kill (first, SIGKILL);
    EXPECT_TRUE (
        waitFor ([&] { return rig.masterLog().find ("Slave process is no longer running for " + uidText()) != std::string::npos; }, 1000));
    EXPECT_TRUE (waitFor (
        [&]
        {
            for (const auto& s : rig.slaves())
                if (s.pid != first && s.commandLine.find (expectedSlaveArguments()) != std::string::npos)
                    return true;
            return false;
        },
        10000));
}

// Any outgoing connection may hold a slave's fixed port (they lie in Linux's default local port
// range): the slave names the port and takes it once it is free.
TEST (EngineEndToEndPorts, ASlaveWhosePortIsTakenNamesItAndListensOnceItIsFree)
{
    if (!enginePortFree (30000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is in use (another engine runs)");
    EngineRig rig;
    ASSERT_TRUE (rig.hostReady());
    HeldPort held (46010);
    ASSERT_TRUE (held.isHeld());
    ASSERT_TRUE (rig.startMaster());
    ASSERT_TRUE (waitFor ([&] { return hasSlaveWith (rig, expectedSlaveArguments()); }, 10000));
    const std::string failed = "Failed to start plugin async IPC server @ port 46010";
    const std::string retrying = "Port 46010 could not be taken; trying again every";
    ASSERT_TRUE (waitFor ([&] { return rig.slaveLog().find (failed) != std::string::npos; }, 10000));
    EXPECT_TRUE (waitFor ([&] { return rig.slaveLog().find (retrying) != std::string::npos; }, 10000));
    // The slave's other ports did not wait for this one (the RPC port is probed: a probe of the audio
    // port would hold the slave's one audio connection).
    EXPECT_TRUE (waitFor ([] { return accepts (46012); }, 10000));
    EXPECT_FALSE (accepts (46010));

    held.release();
    EXPECT_TRUE (waitFor ([] { return accepts (46010); }, 10000)) << rig.slaveLog();
    // The line follows the listen: wait for it too.
    EXPECT_TRUE (waitFor ([&] { return rig.slaveLog().find ("Port 46010 is free now: IPC server started") != std::string::npos; }, 10000));
    EXPECT_EQ (rig.slaves().size(), 1u);
}
} // namespace
