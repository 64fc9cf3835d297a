// vst2_host with a plug-in against the engine rig, reading commands from a pipe, and the helpers its
// answers are read with; the host runs in the rig's HOME and ends when the object goes.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace enginee2e
{
/** vst2_host reading commands from a pipe; each command's lines are collected up to "done: N". */
class PluginHost
{
public:
    PluginHost (const std::string& home, const std::string& plugin)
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
        std::vector<std::string> args { TL_VST2_HOST, plugin, "--rate", "48000", "--block", "256", "--realtime", "-" };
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

inline std::vector<std::string> split (const std::string& line, char by)
{
    std::vector<std::string> out;
    std::stringstream s (line);
    std::string part;
    while (std::getline (s, part, by))
        out.push_back (part);
    return out;
}

inline size_t lineCount (const std::string& text)
{
    size_t n = 0;
    for (char c : text)
        n += c == '\n' ? 1 : 0;
    return n;
}
} // namespace enginee2e
