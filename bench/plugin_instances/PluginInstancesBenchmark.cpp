// Resident memory and threads of one vst2_host process as drum-machine plug-in instances are added:
// the host reads its commands from a pipe, and after each "open" the benchmark waits until the
// process's thread count has settled, then reads VmRSS and Threads from /proc. Printed per added
// instance, beside the limit of 20 MB.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

struct Usage
{
    double residentMb = 0;
    int threads = 0;
};

Usage usageOf (pid_t pid)
{
    Usage u;
    std::ifstream status ("/proc/" + std::to_string (pid) + "/status");
    std::string line;
    while (std::getline (status, line))
    {
        if (line.rfind ("VmRSS:", 0) == 0)
            u.residentMb = std::stod (line.substr (6)) / 1024.0;
        else if (line.rfind ("Threads:", 0) == 0)
            u.threads = std::stoi (line.substr (8));
    }
    return u;
}

// One vst2_host reading commands from standard input; each command is answered by "done: N".
class HostProcess
{
public:
    bool start()
    {
        int in[2], out[2];
        if (pipe (in) != 0 || pipe (out) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, in[0], 0);
        posix_spawn_file_actions_adddup2 (&actions, out[1], 1);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose (&actions, in[1]);
        posix_spawn_file_actions_addclose (&actions, out[0]);
        std::vector<std::string> args { TL_VST2_HOST, TL_KORRIM_PLUGIN, "-" };
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        const bool ok = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
        close (in[0]);
        close (out[1]);
        toHost = in[1];
        fromHost = fdopen (out[0], "r");
        if (!ok)
            pid = -1;
        return ok && fromHost != nullptr;
    }

    // Sends one command and reads up to its "done:" line; false when the host has gone.
    bool command (const std::string& text)
    {
        const std::string line = text + "\n";
        if (write (toHost, line.data(), line.size()) != ssize_t (line.size()))
            return false;
        char buffer[4096];
        while (std::fgets (buffer, sizeof buffer, fromHost))
            if (std::strncmp (buffer, "done:", 5) == 0)
                return true;
        return false;
    }

    // The usage once the thread count has held for half a second (at most 20 s).
    Usage settled() const
    {
        Usage last = usageOf (pid);
        auto stableSince = Clock::now();
        const auto until = Clock::now() + std::chrono::seconds (20);
        while (Clock::now() < until && Clock::now() - stableSince < std::chrono::milliseconds (500))
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            const Usage now = usageOf (pid);
            if (now.threads != last.threads)
                stableSince = Clock::now();
            last = now;
        }
        return last;
    }

    ~HostProcess()
    {
        if (toHost >= 0)
            close (toHost);
        if (fromHost)
            std::fclose (fromHost);
        if (pid > 0)
        {
            for (int i = 0; i < 500 && waitpid (pid, nullptr, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            if (kill (pid, 0) == 0)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
        }
    }

    pid_t pid = -1;

private:
    int toHost = -1;
    FILE* fromHost = nullptr;
};

void PluginInstances (benchmark::State& state)
{
    const int instances = int (state.range (0));
    HostProcess host;
    if (!host.start() || !host.command ("idle 5"))
    {
        state.SkipWithError ("vst2_host did not start with the plug-in");
        for (auto _ : state)
        {
        }
        return;
    }
    Usage first, last;
    for (auto _ : state)
    {
        first = host.settled();
        last = first;
        for (int k = 1; k < instances; ++k)
        {
            if (!host.command (std::string ("open ") + TL_KORRIM_PLUGIN) || !host.command ("idle 5"))
            {
                state.SkipWithError ("vst2_host did not open another instance");
                break;
            }
        }
        if (instances > 1)
            last = host.settled();
    }
    const int added = instances - 1;
    state.counters["instances"] = instances;
    state.counters["resident_mb"] = last.residentMb;
    state.counters["threads"] = last.threads;
    if (added > 0)
    {
        const double perInstance = (last.residentMb - first.residentMb) / added;
        state.counters["resident_mb_per_added_instance"] = perInstance;
        state.counters["threads_per_added_instance"] = double (last.threads - first.threads) / added;
        state.counters["ratio_to_20_mb"] = perInstance / 20.0;
    }
}

} // namespace

BENCHMARK (PluginInstances)->Arg (1)->Arg (6)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
