#include "win32/CreateProcess.h"

#include "win32/LastError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace win32
{

std::vector<std::string> CommandLineToArgv (const std::string& line)
{
    std::vector<std::string> out;
    size_t i = 0;
    const size_t n = line.size();
    auto blank = [] (char c) { return c == ' ' || c == '\t'; };
    while (i < n && blank (line[i]))
        ++i;
    if (i >= n)
        return out;
    // The program name: quotes group, backslashes are literal.
    {
        std::string arg;
        bool quoted = false;
        for (; i < n; ++i)
        {
            const char c = line[i];
            if (c == '"')
                quoted = !quoted;
            else if (blank (c) && !quoted)
                break;
            else
                arg += c;
        }
        out.push_back (arg);
    }
    for (;;)
    {
        while (i < n && blank (line[i]))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        bool quoted = false;
        while (i < n)
        {
            const char c = line[i];
            if (c == '\\')
            {
                size_t slashes = 0;
                while (i < n && line[i] == '\\')
                {
                    ++slashes;
                    ++i;
                }
                if (i < n && line[i] == '"')
                {
                    arg.append (slashes / 2, '\\');
                    if (slashes % 2)
                    {
                        arg += '"';
                        ++i;
                    }
                }
                else
                    arg.append (slashes, '\\');
                continue;
            }
            if (c == '"')
            {
                if (quoted && i + 1 < n && line[i + 1] == '"')
                {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            if (blank (c) && !quoted)
                break;
            arg += c;
            ++i;
        }
        out.push_back (arg);
    }
    return out;
}

BOOL CreateProcessA (const char* application, char* commandLine, void*, void*, BOOL, DWORD creationFlags, void*, const char* directory,
                     STARTUPINFOA*, PROCESS_INFORMATION* info)
{
    std::vector<std::string> args = CommandLineToArgv (commandLine ? commandLine : "");
    std::string program = application ? application : (args.empty() ? std::string() : args[0]);
    if (program.empty())
    {
        SetLastError (ERROR_INVALID_PARAMETER);
        return FALSE_;
    }
    if (args.empty())
        args.push_back (program);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    if (creationFlags & CREATE_NEW_PROCESS_GROUP)
    {
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup (&attributes, 0);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    if (directory && *directory)
        posix_spawn_file_actions_addchdir_np (&actions, directory);
    pid_t pid = 0;
    const int r = program.find ('/') == std::string::npos
                      ? posix_spawnp (&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
                      : posix_spawn (&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    if (r != 0)
    {
        SetLastError (r == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE_;
    }
    if (info)
    {
        info->hProcess = pid;
        info->hThread = pid;
        info->dwProcessId = DWORD (pid);
        info->dwThreadId = DWORD (pid);
    }
    SetLastError (ERROR_SUCCESS);
    return TRUE_;
}

BOOL GetExitCodeProcessById (int process, DWORD* exitCode, BOOL wait)
{
    int status = 0;
    const pid_t r = ::waitpid (pid_t (process), &status, wait ? 0 : WNOHANG);
    if (r != pid_t (process))
        return FALSE_;
    if (exitCode)
        *exitCode = WIFEXITED (status) ? DWORD (WEXITSTATUS (status)) : DWORD (128 + WTERMSIG (status));
    return TRUE_;
}

void CloseProcessById (int process)
{
    if (process <= 0)
        return;
    std::thread ([process] { ::waitpid (pid_t (process), nullptr, 0); }).detach();
}

unsigned GetWindowsDirectoryA (char* buffer, unsigned size)
{
    const char* setting = std::getenv ("TANDEMLINK_WINDOWS_DIRECTORY");
    const char* folder = setting && *setting ? setting : "/usr/local/lib/tandemlink";
    const size_t length = std::strlen (folder);
    if (!buffer || size <= length)
        return unsigned (length + 1);
    std::memcpy (buffer, folder, length + 1);
    return unsigned (length);
}

} // namespace win32
