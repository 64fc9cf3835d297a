// The real TandemlinkEngine program, each run with a temporary HOME and registry. These tests use
// port 46000: each case has a network of its own.
#include "EngineTestSupport.h"

#include "support/SanitizerOptions.h"
#include "support/TemporaryHome.h"
#include "zandorix/GlobalPreferences.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace enginetest;
using Bytes = ZandorixIpcMessages::Bytes;

namespace
{
// A file that can't be opened gives an empty string, not an error, so callers may poll a log that
// does not exist yet. A test that compares contents must therefore check that they are not empty.
std::string readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool fileExists (const std::string& path) { return ::access (path.c_str(), F_OK) == 0; }

/** A temporary HOME with the shared preferences the test asks for; removed at the end. */
class EngineHome : public tltest::TemporaryHome
{
public:
    explicit EngineHome (bool autoStart = true)
    {
        // The preferences are written where the engine will look: this HOME's config folder.
        GlobalPreferences prefs (false);
        prefs.setLogLevel ("info");
        prefs.setLogFlushLevel ("info");
        prefs.setAutoStartEngine (autoStart);
    }

    std::string folder() const { return tandemlinkFolder().string(); }
    std::string masterLog() const { return folder() + "/tandemlink_engine_master_process.log"; }

    // Initialised after the base class, so path() is already valid here, and before the
    // constructor body runs.
    const std::string root = path().string();
};

/** One engine process; ended by pid when the test ends, whatever happened. */
class EngineProcess
{
public:
    // The counter is shared by the whole test program, so two engines started in the same HOME
    // still write to separate stderr files.
    EngineProcess (const EngineHome& home, std::vector<std::string> args) : stderrPath (home.root + "/stderr." + std::to_string (++counter))
    {
        std::vector<std::string> argv { TL_ENGINE_PROGRAM };
        argv.insert (argv.end(), args.begin(), args.end());
        // The pointers refer into the strings of argv, so argv must be complete before this loop
        // and must not change until the spawn; a reallocation would leave them dangling. The same
        // holds for env and cenv below.
        std::vector<char*> cargv;
        for (auto& a : argv)
            cargv.push_back (a.data());
        cargv.push_back (nullptr);

        // This list is the child's whole environment; nothing is inherited from the test program.
        // That keeps the user's real HOME out of reach and leaves DISPLAY unset, which the first
        // test relies on.
        std::vector<std::string> env { "HOME=" + home.root, "XDG_CONFIG_HOME=" + home.userFolder().string(),
                                       "TANDEMLINK_REGISTRY_DIR=" + home.root + "/registry", "TANDEMLINK_ENGINE_DIALOGS=stderr",
                                       "PATH=/usr/bin:/bin" };
        // Since nothing is inherited, the sanitizer settings have to be handed over explicitly.
        for (auto& option : tltest::sanitizerOptions())
            env.push_back (std::move (option));
        std::vector<char*> cenv;
        for (auto& e : env)
            cenv.push_back (e.data());
        cenv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // posix_spawn takes cargv[0] as a path and does no PATH search. On failure pid is set to
        // 0, which the destructor treats as nothing to end; kill() with pid 0 would signal the
        // test's own process group.
        if (::posix_spawn (&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~EngineProcess()
    {
        // A known exit code means the child has been reaped. Its pid may since belong to another
        // process, so it must not be signalled again.
        if (pid <= 0 || exitCode.has_value())
            return;
        ::kill (pid, SIGTERM);
        // The engine gets five seconds to end in an orderly way before SIGKILL. The blocking
        // waitpid after that leaves no zombie, and the port is free again before the next test
        // starts its engine.
        if (!waitForExit (5000))
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    /** True when the process ended within the time; its exit code is then known. */
    bool waitForExit (int timeoutMs)
    {
        // A child can be reaped only once; a second waitpid would fail, so later calls answer from
        // the stored code.
        if (exitCode.has_value())
            return true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        // The child is checked before the clock, so a timeout of 0 still makes one real check and
        // can serve as an "is it still running" question.
        for (;;)
        {
            int status = 0;
            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                // A death by signal is reported the way a shell does it: SIGTERM (15) gives 143,
                // SIGKILL (9) gives 137. An expected 0 therefore proves that the engine handled
                // the signal and exited by itself.
                exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
                return true;
            }
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    std::string standardError() const { return readFile (stderrPath); }

    pid_t pid = 0;
    std::optional<int> exitCode;

private:
    std::string stderrPath;
    static inline int counter = 0;
};

/** A bare message-protocol client: the real framing, nothing else. */
class RawClient : public IpcSocketConnectionIfc::Client
{
public:
    RawClient() { connection.setClient (this); }
    // Members are destroyed in reverse order, so the queue, condition variable and mutex go before
    // the connection. Detaching first keeps a late callback from reaching them.
    ~RawClient() override { connection.setClient (nullptr); }

    // Retries because a freshly spawned engine may not be listening yet. The deadline is checked
    // only between attempts, so the last one may run past it.
    bool connect (int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (std::chrono::steady_clock::now() < end)
        {
            if (connection.connectToSocket ("127.0.0.1", kEngineMessagePort, 200))
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return false;
    }

    std::optional<Bytes> next (int timeoutMs)
    {
        std::unique_lock<std::mutex> l (lock);
        // The predicate covers a message that arrived before the call as well as spurious
        // wake-ups. Messages come out in order of arrival, and a timeout gives nullopt.
        if (!cv.wait_for (l, std::chrono::milliseconds (timeoutMs), [&] { return !received.empty(); }))
            return std::nullopt;
        auto m = received.front();
        received.pop_front();
        return m;
    }

    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const ZandorixIpcMessages::IpcMemoryBlock& m) override
    {
        std::lock_guard<std::mutex> l (lock);
        received.push_back (m.getData());
        cv.notify_all();
    }

    ZandorixInterProcessConnection connection;

private:
    std::mutex lock;
    std::condition_variable cv;
    std::deque<Bytes> received;
};

/** Hello both ways, then a device list request answered by an empty list. */
void expectHelloAndEmptyList()
{
    // A failed ASSERT leaves only this function, and the calling test goes on. The client is
    // local, so its connection ends on return.
    RawClient client;
    ASSERT_TRUE (client.connect (10000));
    const auto hello = client.next (5000);
    ASSERT_TRUE (hello.has_value());
    // Nothing has been sent yet at this point, so the engine has to say hello first, unprompted.
    EXPECT_EQ (*hello, (Bytes { 1, 0, 0, 0, 2, 0, 0, 0 }));
    ASSERT_TRUE (client.connection.sendMessage ({ 1, 0, 0, 0, 2, 0, 0, 0 }));
    ASSERT_TRUE (client.connection.sendMessage ({ 4, 0, 0, 0 }));
    const auto list = client.next (5000);
    ASSERT_TRUE (list.has_value());
    EXPECT_EQ (*list, (Bytes { 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
}

// Calls read() afresh on each round, so text appended to a growing file is found. The text is
// looked for before the clock is checked.
bool waitForText (const std::function<std::string()>& read, const std::string& text, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (read().find (text) == std::string::npos)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return true;
}

TEST (EngineProcess, MasterAnswersARawClientAndEndsOnSigterm)
{
    EngineHome home;
    EngineProcess engine (home, {});
    ASSERT_GT (engine.pid, 0);
    expectHelloAndEmptyList();
    ::kill (engine.pid, SIGTERM);
    ASSERT_TRUE (engine.waitForExit (10000));
    EXPECT_EQ (*engine.exitCode, 0);
    // Read only after the process has ended, so the shutdown lines are already in the file.
    const auto log = readFile (home.masterLog());
    EXPECT_NE (log.find ("MASTER PROCESS START. Tandemlink version: 2.0.47.1"), std::string::npos);
    EXPECT_NE (log.find (" MHz), cpus: "), std::string::npos);
    EXPECT_NE (log.find ("No display: running without tray icon and status window"), std::string::npos); // no DISPLAY given
    EXPECT_NE (log.find ("Sending device list to client"), std::string::npos);
    EXPECT_NE (log.find ("About to shutdown. Goodbye!"), std::string::npos);
}

TEST (EngineProcess, ASecondMasterIsTurnedAwayAndTheFirstServesOn)
{
    EngineHome home;
    EngineProcess first (home, {});
    // Besides checking the answers, this makes sure the first master is up and holds the port
    // before a second one is started.
    expectHelloAndEmptyList();
    // The client's end is the last line the first master writes here.
    ASSERT_TRUE (waitForText ([&] { return readFile (home.masterLog()); }, "Client (slave process or plugin) ", 10000));
    const auto logBefore = readFile (home.masterLog());
    ASSERT_FALSE (logBefore.empty());

    {
        // Same HOME: the log file is held by the first master.
        EngineProcess second (home, {});
        ASSERT_TRUE (second.waitForExit (15000));
        EXPECT_NE (second.standardError().find ("Tandemlink Engine is already running."), std::string::npos) << second.standardError();
    }
    EngineHome otherHome;
    {
        // Another HOME: its own log, but port 46000 is taken.
        EngineProcess second (otherHome, {});
        ASSERT_TRUE (second.waitForExit (15000));
        EXPECT_NE (second.standardError().find ("Tandemlink Engine is already running."), std::string::npos) << second.standardError();
        EXPECT_TRUE (
            waitForText ([&] { return readFile (otherHome.masterLog()); }, "Exception: Socket is already bound (127.0.0.1:46000)", 5000));
    }
    // This comparison has to come before the next client connects, because serving a client adds
    // lines to the log.
    EXPECT_EQ (readFile (home.masterLog()), logBefore);
    EXPECT_FALSE (first.waitForExit (0));
    expectHelloAndEmptyList();
}

TEST (EngineProcess, StartsThatEndAtOnce)
{
    {
        // Auto start is switched off in the preferences while the argument says the start was
        // automatic: the engine must leave quietly with code 0.
        EngineHome home (false);
        EngineProcess engine (home, { "isAutoStarted=1" });
        ASSERT_TRUE (engine.waitForExit (10000));
        EXPECT_EQ (*engine.exitCode, 0);
        EXPECT_FALSE (fileExists (home.masterLog())) << "nothing is logged";
        EXPECT_EQ (engine.standardError().find ("] Engine: "), std::string::npos) << "no message box: " << engine.standardError();
    }
    {
        EngineHome home;
        // A uid alone selects slave mode but lacks the other arguments that the slave test below
        // passes. The engine must fail with code 1 before creating either log.
        EngineProcess engine (home, { "uid=0x1a2b" });
        ASSERT_TRUE (engine.waitForExit (10000));
        EXPECT_EQ (*engine.exitCode, 1);
        EXPECT_NE (engine.standardError().find ("Exception: could not start as slave process (maybe bad command line args)!"),
                   std::string::npos);
        EXPECT_FALSE (fileExists (home.folder() + "/slave_process_Undefined_uid_1a2b.log"));
        EXPECT_FALSE (fileExists (home.masterLog()));
    }
    {
        EngineHome home;
        EngineProcess engine (home, { "testMode=1" });
        ASSERT_TRUE (engine.waitForExit (10000)) << "test mode without an instrument quits";
        EXPECT_EQ (*engine.exitCode, 0);
    }
}

TEST (EngineProcess, ASlaveWithoutItsInstrumentQuitsWithBothGoodbyes)
{
    EngineHome home;
    // With the full set of arguments the slave gets as far as opening its device. The uid 0x1a2b
    // appears in the log and its file name as 1a2b, without the prefix.
    EngineProcess slave (home, { "uid=0x1a2b", "productId=8", "bufferSize=128", "heartbeatTransmitInterval=5000", "baseServerPort=46010" });
    ASSERT_TRUE (slave.waitForExit (10000));
    const auto log = readFile (home.folder() + "/slave_process_KR_uid_1a2b.log");
    EXPECT_NE (log.find ("SLAVE PROCESS START. Tandemlink version: 2.0.47.1"), std::string::npos) << log;
    EXPECT_NE (log.find ("Opening Korrim device UID=1a2b with bufferSize=128 Using base server port 46010"), std::string::npos);
    EXPECT_NE (log.find ("Opening device UID=1a2b with bufferSize=128. Using base server port 46010"), std::string::npos);
    EXPECT_NE (log.find ("No device opened. Quitting!: "), std::string::npos);
    const auto first = log.find ("About to shutdown. Goodbye!");
    // This must stop the test on failure: npos + 1 wraps to 0, so the search below would start
    // again from the beginning. Starting one past the first match makes it find a second goodbye.
    ASSERT_NE (first, std::string::npos);
    EXPECT_NE (log.find ("About to shutdown. Goodbye!", first + 1), std::string::npos);
}
} // namespace
