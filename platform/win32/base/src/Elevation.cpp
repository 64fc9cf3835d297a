#include "win32/Elevation.h"

#include "win32/LastError.h"
#include "win32/Process.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace win32
{
namespace
{
std::atomic<AdminProbe> adminProbe { nullptr };
std::mutex executableMutex;
std::string executableOverride;

bool environmentSays (const char* name, const char* value)
{
    const char* text = std::getenv (name);
    return text != nullptr && std::strcmp (text, value) == 0;
}

std::string elevatedExecutable()
{
    std::lock_guard<std::mutex> lock (executableMutex);
    return executableOverride.empty() ? GetProcessImageFileName() : executableOverride;
}
} // namespace

bool isUserAdmin()
{
    if (auto probe = adminProbe.load())
        return probe();
    return environmentSays ("TANDEMLINK_ELEVATED", "1");
}

void setAdminProbeForTesting (AdminProbe probe) { adminProbe.store (probe); }

void setElevatedExecutableForTesting (const std::string& path)
{
    std::lock_guard<std::mutex> lock (executableMutex);
    executableOverride = path;
}

bool runElevated (const std::string& parameters, ElevatedProcess* started)
{
    const std::string executable = elevatedExecutable();
    if (executable.empty() || executable.size() > 260)
    {
        SetLastError (ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (environmentSays ("TANDEMLINK_ELEVATION", "decline"))
    {
        SetLastError (ERROR_CANCELLED);
        return false;
    }

    std::vector<std::string> environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (std::strncmp (*entry, "TANDEMLINK_ELEVATED=", 20) != 0)
            environment.emplace_back (*entry);
    environment.emplace_back ("TANDEMLINK_ELEVATED=1");
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back (e.data());
    envp.push_back (nullptr);

    std::string program = executable;
    std::string argument = parameters;
    char* argv[] = { program.data(), argument.data(), nullptr };
    pid_t pid = -1;
    if (::posix_spawn (&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
    {
        SetLastError (ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (started != nullptr)
        started->pid = pid;
    else
        std::thread (
            [pid]
            {
                int status = 0;
                ::waitpid (pid, &status, 0);
            })
            .detach();
    return true;
}

bool waitForElevatedExit (ElevatedProcess& process, DWORD timeoutMs, DWORD& exitCode)
{
    if (process.pid <= 0)
    {
        SetLastError (ERROR_INVALID_HANDLE);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        int status = 0;
        const pid_t r = ::waitpid (process.pid, &status, WNOHANG);
        if (r == process.pid)
        {
            process.pid = -1;
            exitCode = WIFEXITED (status) ? DWORD (WEXITSTATUS (status)) : DWORD (1);
            return true;
        }
        if (r < 0 && errno != EINTR)
        {
            process.pid = -1;
            SetLastError (ERROR_INVALID_HANDLE);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline)
        {
            // Left running; reaped in the background when it ends.
            std::thread (
                [pid = process.pid]
                {
                    int ignored = 0;
                    ::waitpid (pid, &ignored, 0);
                })
                .detach();
            process.pid = -1;
            return false;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}
} // namespace win32
