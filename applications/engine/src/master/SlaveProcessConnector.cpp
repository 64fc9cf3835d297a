/*
 * Launches a slave with posix_spawn and follows it with two timers. The liveness timer polls the
 * process, and once it is gone reportEnd cleans up and broadcasts, at most once per connector.
 * Heartbeats push the watchdog back; when it expires twice in a row it kills the process and
 * leaves the reporting to the liveness poll. A failed launch takes the same reportEnd path, so the
 * listener has one kind of end to handle.
 */
#include "master/SlaveProcessConnector.h"

#include "app/SlaveReportToken.h"
#include "ipc/IpcMessages.h"
#include "ipc/SharedMemoryCommon.h"
#include "zandorix/ZandorixLogger.h"

#include <fmt/format.h>

#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

PosixChildProcess::~PosixChildProcess()
{
    // running stays true until isRunning has seen the end, so a child already reaped is not waited
    // for again. The pid is copied because the thread outlives this object.
    if (running && pid > 0)
    {
        // Not ended here: the slave ends by itself once its master connection is gone.
        std::thread ([p = pid] { ::waitpid (p, nullptr, 0); }).detach();
    }
}

bool ChildProcessIfc::waitForExit (std::chrono::steady_clock::time_point deadline)
{
    // The process is checked before the clock, so one that has ended gives true even when the
    // deadline has already passed.
    while (isRunning())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

bool PosixChildProcess::start (const std::vector<std::string>& argv, const std::vector<std::string>& environment)
{
    // One child at a time: another start works only after isRunning has noticed the end of the
    // earlier one.
    if (running || argv.empty())
        return false;
    // These arrays only point into argv and environment, which must stay unchanged until the spawn
    // returns; a null pointer has to end each array.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back (const_cast<char*> (a.c_str()));
    args.push_back (nullptr);
    // This process's environment less the names given, then the entries given.
    std::vector<char*> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    {
        bool replaced = false;
        for (const auto& entry : environment)
        {
            // The '=' is part of the comparison: an entry A=1 replaces an inherited A=0 but leaves
            // AB=2 alone. Each entry needs its '=', since an empty name would match every
            // inherited variable.
            const auto name = entry.substr (0, entry.find ('=') + 1);
            replaced = replaced || std::strncmp (*e, name.c_str(), name.size()) == 0;
        }
        if (!replaced)
            env.push_back (*e);
    }
    for (const auto& entry : environment)
        env.push_back (const_cast<char*> (entry.c_str()));
    env.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init (&attr);
    sigset_t none;
    sigemptyset (&none);
    posix_spawnattr_setsigmask (&attr, &none); // the engine blocks its quit signals; the child must not
    // Ignored signals stay ignored in a spawned program, unlike handlers, so these three are put
    // back to their default action explicitly.
    sigset_t defaults;
    sigemptyset (&defaults);
    sigaddset (&defaults, SIGTERM);
    sigaddset (&defaults, SIGINT);
    sigaddset (&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault (&attr, &defaults);
    posix_spawnattr_setflags (&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    // args[0] is used as a path, with no search through PATH. The error comes back as the return
    // value, not in errno.
    const int rc = ::posix_spawn (&child, args[0], &actions, &attr, args.data(), env.data());
    posix_spawnattr_destroy (&attr);
    posix_spawn_file_actions_destroy (&actions);
    if (rc != 0)
        return false;
    pid = child;
    running = true;
    return true;
}

bool PosixChildProcess::isRunning()
{
    if (!running)
        return false;
    int status = 0;
    // With WNOHANG the result is 0 while the child runs, its pid once it is reaped and -1 on an
    // error. Clearing running on the last two keeps a pid that the system may reuse from being
    // waited for or signalled later.
    const pid_t r = ::waitpid (pid, &status, WNOHANG);
    if (r == 0)
        return true;
    running = false; // ended (reaped now) or not ours any more
    return false;
}

// Does not wait: running stays true until isRunning collects the killed child.
void PosixChildProcess::kill()
{
    if (running && pid > 0)
        ::kill (pid, SIGKILL);
}

// Only prepares; startProcess does the launch. A null process_ selects the POSIX child, and an
// empty executable selects the program that is running now.
SlaveProcessConnector::SlaveProcessConnector (uint64_t uid_, int productId_, int bufferSize_, int baseServerPort_, bool testMode,
                                              const std::optional<int64_t>& testDuration, SlaveProcessTiming timing_,
                                              juce::File executable_, std::unique_ptr<ChildProcessIfc> process_)
    : process (process_ != nullptr ? std::move (process_) : std::make_unique<PosixChildProcess>()),
      uid (uid_),
      productId (productId_),
      bufferSize (bufferSize_),
      baseServerPort (baseServerPort_),
      reportToken (makeSlaveReportToken()),
      executable (executable_ != juce::File() ? executable_ : juce::File::getSpecialLocation (juce::File::currentExecutableFile)),
      timing (timing_)
{
    TL_LOG_INFO ("Spawning child process. UID={:x}, BufferSize={}, BaseServerPort={}", uid, bufferSize, baseServerPort);
    if (testMode)
    {
        // The leading spaces matter, because getCommandLine appends this text directly after the
        // port number. A duration without testMode is dropped.
        testArguments = " testMode=1";
        if (testDuration.has_value())
            testArguments << " testDuration=" << juce::String (*testDuration);
    }
}

// The timers stop before the members go, since timerCallback uses process. The slave itself is not
// killed here.
SlaveProcessConnector::~SlaveProcessConnector()
{
    stopTimer (livenessTimer);
    stopTimer (watchdogTimer);
}

std::vector<std::string> SlaveProcessConnector::getArguments() const
{
    juce::StringArray words;
    // Splitting starts after the closing quote, so spaces in the executable's path do no harm: "/a
    // b/engine" uid=0x1f productId=2 gives uid=0x1f and productId=2. The launch and the log thus
    // share one source of arguments.
    words.addTokens (getCommandLine().fromLastOccurrenceOf ("\"", false, false), " ", "");
    words.removeEmptyStrings();
    std::vector<std::string> out;
    for (const auto& w : words)
        out.push_back (w.toStdString());
    return out;
}

juce::String SlaveProcessConnector::getCommandLine() const
{
    juce::String s;
    s << "\"" << executable.getFullPathName() << "\""
      << " uid=0x" << juce::String (fmt::format ("{:x}", uid)) << " productId=" << productId << " bufferSize=" << bufferSize
      << " heartbeatTransmitInterval=" << timing.heartbeatTransmitIntervalMs << " baseServerPort=" << baseServerPort << testArguments;
    return s;
}

void SlaveProcessConnector::startProcess()
{
    const auto commandLine = getCommandLine();
    TL_LOG_INFO ("Launching new slave process. Command line: '{}'", commandLine.toStdString());
    std::vector<std::string> argv { executable.getFullPathName().toStdString() };
    for (auto& a : getArguments())
        argv.push_back (std::move (a));
    // In the environment, not on the command line: other users may read a command line.
    if (!process->start (argv, { std::string (kSlaveReportTokenVariable) + "=" + fmt::format ("{:016x}", reportToken) }))
    {
        // Reported like a slave that died, so that the master retries within its start limit
        // instead of listing a device that never comes up.
        TL_LOG_ERROR ("Could not start the slave process for {:x}", uid);
        reportEnd();
        return;
    }
    startTimer (livenessTimer, timing.pollMs);
    // Armed at once: a slave that hangs before its first heartbeat is ended too.
    startTimer (watchdogTimer, timing.watchdogMs);
}

void SlaveProcessConnector::heartbeat()
{
    // A late heartbeat must not arm the watchdog again after reportEnd has stopped it.
    if (ended)
        return;
    startTimer (watchdogTimer, timing.watchdogMs);
    missedHeartbeats = 0;
}

void SlaveProcessConnector::reportEnd()
{
    if (ended)
        return;
    // Set first, so that a second call or a late heartbeat finds the end already handled.
    ended = true;
    stopTimer (livenessTimer);
    stopTimer (watchdogTimer);
    // A slave that was killed could not remove its audio block and semaphores; they go before the
    // master starts the next slave for this instrument, which would otherwise meet stale ones.
    if (!process->isRunning())
        removeSharedMemoryObjects (makeAudioStreamId (uid));
    // Sent last, so that whoever reacts to it finds the timers stopped and the cleanup done.
    sendChangeMessage();
}

void SlaveProcessConnector::timerCallback (int timerId)
{
    if (timerId == livenessTimer)
    {
        if (process->isRunning())
            return;
        TL_LOG_WARN ("Slave process is no longer running for {:x}", uid);
        reportEnd();
        return;
    }
    if (timerId == watchdogTimer)
    {
        // With the default 10000 ms, a slave silent from the start gets a warning after about 10 s
        // and is killed after about 20 s. A heartbeat in between sets the count back to 0.
        ++missedHeartbeats;
        if (missedHeartbeats == 1)
        {
            TL_LOG_WARN ("One heartbeat has failed to arrive from slave process {:x}", uid);
            return;
        }
        TL_LOG_ERROR ("Terminating slave process {:x}. {} heartbeats in a row have failed to arrive.", uid, missedHeartbeats);
        // Stopped so that the kill is not repeated. ended stays false, so the next liveness poll
        // can find the process gone and report it.
        stopTimer (watchdogTimer);
        process->kill();
    }
}

std::unique_ptr<SlaveProcessConnectorIfc>
SlaveProcessConnectorFactory::createSlaveProcessConnector (uint64_t uid, int productId, int bufferSize, int basePort, bool testMode,
                                                           const std::optional<int64_t>& testDuration)
{
    auto c = std::make_unique<SlaveProcessConnector> (uid, productId, bufferSize, basePort, testMode, testDuration, timing, executable);
    // The connector is returned even when the launch fails; the failure is told through reportEnd,
    // not by a null pointer.
    c->startProcess();
    return c;
}
