// Starts tandemlink-devhost on a socket of its own (under TMPDIR) and ends it when the owner goes, also on failure.
#pragma once

#include "support/TempPath.h"
#include "win32/Device.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class DevhostProcess
{
public:
    // `outputFile`, when given, receives the host's standard output and error. `environment` ("NAME=value")
    // replaces or adds variables of this process's environment for the host: a rig hands it its own HOME
    // and registry folder, so the driver reads and writes the rig's settings and nobody else's.
    explicit DevhostProcess (std::vector<std::string> args, const std::string& tag, const std::string& outputFile = {},
                             const std::vector<std::string>& environment = {})
    {
        socket = tltest::socketPath ("tl-devhost-" + tag + "-" + std::to_string (getpid()) + ".sock");
        setenv ("TANDEMLINK_DEVHOST_SOCKET", socket.c_str(), 1);
        win32::ResetDevhostConnection();
        std::vector<std::string> all = { TL_DEVHOST_BINARY, "--socket", socket };
        all.insert (all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            const auto eq = entry.find ('=');
            const auto name = entry.substr (0, eq == std::string::npos ? entry.size() : eq + 1);
            bool replaced = false;
            for (const auto& own : environment)
                replaced = replaced || own.compare (0, name.size(), name) == 0;
            if (!replaced)
                env.push_back (entry);
        }
        env.insert (env.end(), environment.begin(), environment.end());
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back (e.data());
        envp.push_back (nullptr);
        // The host goes with this process even when it is killed (a test time-out): it would hold the
        // instrument's shared memory and sockets for the next run.
        const pid_t parent = getpid();
        const int output = outputFile.empty() ? -1 : open (outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        pid = fork();
        if (pid == 0)
        {
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit (127);
            if (output >= 0)
            {
                dup2 (output, 1);
                dup2 (output, 2);
            }
            execve (TL_DEVHOST_BINARY, argv.data(), envp.data());
            _exit (127);
        }
        if (output >= 0)
            close (output);
    }
    ~DevhostProcess()
    {
        win32::ResetDevhostConnection();
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            for (int i = 0; i < 500; ++i)
            {
                int status;
                if (waitpid (pid, &status, WNOHANG) == pid)
                {
                    pid = -1;
                    break;
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
            if (pid > 0)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
        }
        unlink (socket.c_str());
    }
    // Waits until the host answers control commands. It answers once its instruments are plugged in
    // and started, which on a busy machine takes many seconds: the bound only ends a host that never
    // comes up.
    bool ready()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (90);
        while (pid > 0 && std::chrono::steady_clock::now() < end)
        {
            std::string answer;
            if (win32::DevhostControl ("clients", answer))
                return true;
            int status;
            if (waitpid (pid, &status, WNOHANG) == pid)
                pid = -1; // it ended without coming up
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return false;
    }
    std::string control (const std::string& command)
    {
        std::string answer;
        win32::DevhostControl (command, answer);
        return answer;
    }
    pid_t pid = -1;
    std::string socket;
};

/** Transactions of a command and data type in the host's "transactions PORT" answer ("command type
    argument size" a line); the payload sizes of those found go to sizes. */
inline int countTransactions (const std::string& listing, int command, int dataType, std::vector<int>* sizes = nullptr)
{
    std::istringstream lines (listing);
    int n = 0, c = 0, t = 0, a = 0, size = 0;
    while (lines >> c >> t >> a >> size)
        if (c == command && t == dataType)
        {
            ++n;
            if (sizes)
                sizes->push_back (size);
        }
    return n;
}
