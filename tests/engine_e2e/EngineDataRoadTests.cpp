// KorrimPlugin in tools/vst2_host against the engine on the device host: a host parameter change
// reaches the simulated instrument as a realtime write, a knob turned on the instrument reaches the
// plug-in's parameter.
#include "EngineRig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace enginee2e;

namespace
{
/** vst2_host reading commands from a pipe; each command's lines are collected up to "done: N". */
class PluginHost
{
public:
    PluginHost (const std::string& home)
    {
        int in[2], out[2];
        if (::pipe (in) != 0 || ::pipe (out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, in[0], 0);
        posix_spawn_file_actions_adddup2 (&actions, out[1], 1);
        posix_spawn_file_actions_addclose (&actions, in[1]);
        posix_spawn_file_actions_addclose (&actions, out[0]);
        std::vector<std::string> env { "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CONFIG_DIRS=" + home + "/common",
                                       "PATH=/usr/bin:/bin" };
        if (const char* display = std::getenv ("DISPLAY"))
            env.push_back (std::string ("DISPLAY=") + display);
        std::vector<char*> cenv;
        for (auto& e : env)
            cenv.push_back (e.data());
        cenv.push_back (nullptr);
        std::vector<std::string> args { TL_VST2_HOST, TL_KORRIM_PLUGIN, "--rate", "48000", "--block", "256", "--realtime", "-" };
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        if (::posix_spawn (&pid, args[0].c_str(), &actions, nullptr, argv.data(), cenv.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        ::close (in[0]);
        ::close (out[1]);
        toHost = in[1];
        fromHost = out[0];
    }

    ~PluginHost()
    {
        if (toHost >= 0)
            ::close (toHost); // the host ends when its input closes
        if (pid > 0)
        {
            int status = 0;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
            while (::waitpid (pid, &status, WNOHANG) == 0)
            {
                if (std::chrono::steady_clock::now() >= end)
                {
                    ::kill (pid, SIGKILL);
                    ::waitpid (pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            }
        }
        if (fromHost >= 0)
            ::close (fromHost);
    }

    bool running() const { return pid > 0; }

    /** The command's output lines; nothing when the host did not finish it within timeoutMs. */
    std::optional<std::vector<std::string>> command (const std::string& line, int timeoutMs)
    {
        const std::string text = line + "\n";
        if (::write (toHost, text.data(), text.size()) != (ssize_t) text.size())
            return std::nullopt;
        const std::string done = "done: " + std::to_string (++commands);
        std::vector<std::string> lines;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        for (;;)
        {
            const auto newline = pending.find ('\n');
            if (newline != std::string::npos)
            {
                std::string l = pending.substr (0, newline);
                pending.erase (0, newline + 1);
                if (l == done)
                    return lines;
                lines.push_back (l);
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd p { fromHost, POLLIN, 0 };
            if (::poll (&p, 1, int (left)) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read (fromHost, buffer, sizeof buffer);
            if (n <= 0)
                return std::nullopt;
            pending.append (buffer, size_t (n));
        }
    }

private:
    pid_t pid = -1;
    int toHost = -1, fromHost = -1;
    int commands = 0;
    std::string pending;
};

std::vector<std::string> split (const std::string& line, char by)
{
    std::vector<std::string> out;
    std::stringstream s (line);
    std::string part;
    while (std::getline (s, part, by))
        out.push_back (part);
    return out;
}

size_t lineCount (const std::string& text)
{
    size_t n = 0;
    for (char c : text)
        n += c == '\n' ? 1 : 0;
    return n;
}

TEST (EngineDataRoad, HostParameterChangesReachTheInstrumentAndKnobTurnsReachThePlugin)
{
    if (!enginePortFree (30000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is in use (another engine runs)");
    EngineRig rig;
    ASSERT_TRUE (rig.hostReady());
    ASSERT_TRUE (rig.startMaster());
    PluginHost host (rig.homeFolder());
    ASSERT_TRUE (host.running());

    // Track 1's volume: data type 5 (a sound), index 0, transmit number 78.
    const auto params = host.command ("params", 30000);
    ASSERT_TRUE (params.has_value());
    int volume = -1;
    for (const auto& line : *params)
    {
        const auto f = split (line, '\t');
        if (f.size() > 3 && f[0] == "param" && f[2] == "T1 Volume")
            volume = std::stoi (f[1]);
    }
    ASSERT_GE (volume, 0);

    // The plug-in finds the listed Korrim on its own: a set value reaches the instrument once it did.
    const size_t before = lineCount (rig.control ("writes 1"));
    std::string received;
    int attempt = 0;
    bool answered = waitFor (
        [&]
        {
            // Another value each time: a value the plug-in already holds sends nothing.
            const char* value = ++attempt % 2 ? " 0.5" : " 0.25";
            if (!host.command ("set-param " + std::to_string (volume) + value, 10000) || !host.command ("idle 5", 10000))
                return false;
            const std::string writes = rig.control ("writes 1");
            if (lineCount (writes) <= before)
                return false;
            received = writes;
            return true;
        },
        30000);
    ASSERT_TRUE (answered) << rig.slaveLog();
    // The new write names the sound's data type.
    const auto lines = split (received, '\n');
    ASSERT_GT (lines.size(), before);
    EXPECT_EQ (lines[before].rfind ("5 ", 0), 0u) << received;

    // The knob at 100 of 127 on the instrument: the host sees 100/127.
    ASSERT_EQ (rig.control ("turn 1 5 0 78 " + std::to_string (100 * 256)), "ok");
    const auto seen = host.command ("wait-param " + std::to_string (volume) + " 0.787402 5000", 10000);
    ASSERT_TRUE (seen.has_value());
    bool matched = false;
    for (const auto& line : *seen)
        matched = matched || line.rfind ("param\t" + std::to_string (volume) + "\t", 0) == 0;
    EXPECT_TRUE (matched);
}
} // namespace
