/*
 * Runs an executable as a child process with pipes on its standard input and output. start() forks
 * and waits for the line READY; after that send() writes commands, and waitForExit() or
 * terminate() reaps the child. pid_ and the descriptors go back to -1 once released, so
 * terminate() can be called again, as start() and the destructor do.
 */
#include "support/FakeEngineProcess.h"

#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tltest
{
FakeEngineProcess::FakeEngineProcess (std::string executable, std::vector<std::string> args)
    : executable_ (std::move (executable)), args_ (std::move (args))
{
}

FakeEngineProcess::~FakeEngineProcess() { terminate(); }

void FakeEngineProcess::setEnvironment (std::string variable)
{
    // The name keeps its '=', so that "A=" does not match "AB=1". The variable must have the form
    // NAME=value.
    const std::string name = variable.substr (0, variable.find ('=') + 1);
    for (auto& v : environment_)
        if (v.compare (0, name.size(), name) == 0)
        {
            v = std::move (variable);
            return;
        }
    environment_.push_back (std::move (variable));
}

bool FakeEngineProcess::start (int timeoutMs)
{
    terminate();
    int in[2], out[2];
    if (::pipe (in) != 0)
        return false;
    if (::pipe (out) != 0)
    {
        ::close (in[0]);
        ::close (in[1]);
        return false;
    }
    // These pointers lead into the strings of this object, which must not change before the exec.
    std::vector<char*> argv;
    argv.push_back (executable_.data());
    for (auto& a : args_)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    // The inherited environment with the variables set for this process in place of their own;
    // made before the fork, as the child may only exec.
    std::vector<std::string> inherited;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string v (*e);
        const std::string name = v.substr (0, v.find ('=') + 1);
        bool replaced = false;
        for (const auto& own : environment_)
            replaced = replaced || own.compare (0, name.size(), name) == 0;
        if (!replaced)
            inherited.push_back (v);
    }
    inherited.insert (inherited.end(), environment_.begin(), environment_.end());
    std::vector<char*> envp;
    for (auto& v : inherited)
        envp.push_back (v.data());
    envp.push_back (nullptr);
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::dup2 (in[0], STDIN_FILENO);
        ::dup2 (out[1], STDOUT_FILENO);
        ::close (in[0]);
        ::close (in[1]);
        ::close (out[0]);
        ::close (out[1]);
        ::execve (executable_.c_str(), argv.data(), envp.data());
        ::_exit (127);
    }
    ::close (in[0]);
    ::close (out[1]);
    // The parent has closed its copies of the child's ends by now, so a child that exits early, or
    // whose exec fails, shows as end of stream below instead of using up the timeout.
    if (pid < 0)
    {
        ::close (in[1]);
        ::close (out[0]);
        return false;
    }
    pid_ = pid;
    stdinFd_ = in[1];
    stdoutFd_ = out[0];

    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        // The short poll keeps the deadline in view while the child is silent. Reading one
        // character at a time leaves whatever follows READY in the pipe.
        pollfd p { stdoutFd_, POLLIN, 0 };
        if (::poll (&p, 1, 10) <= 0)
            continue;
        char c = 0;
        if (::read (stdoutFd_, &c, 1) <= 0)
            break;
        if (c == '\n')
        {
            if (line == "READY")
                return true;
            line.clear();
        }
        else
            line += c;
    }
    terminate();
    return false;
}

bool FakeEngineProcess::send (const std::string& command)
{
    if (stdinFd_ < 0)
        return false;
    const std::string l = command + "\n";
    return ::write (stdinFd_, l.data(), l.size()) == (ssize_t) l.size();
}

// Returns the raw wait status, not the exit code: on Linux an exit with 2 comes back as 512. -1
// means that there is no child or that it is still running.
int FakeEngineProcess::waitForExit (int timeoutMs)
{
    if (pid_ <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        int status = 0;
        if (::waitpid (pid_, &status, WNOHANG) == pid_)
        {
            // Forgotten once reaped, since the system may give the number to another process,
            // which terminate() would then signal.
            pid_ = -1;
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

int FakeEngineProcess::terminate (int timeoutMs)
{
    int status = -1;
    if (pid_ > 0)
    {
        ::kill (pid_, SIGTERM);
        status = waitForExit (timeoutMs);
        // Still set only if the wait timed out. SIGKILL cannot be blocked, so the wait that
        // follows needs no time limit, and its status replaces the -1.
        if (pid_ > 0)
        {
            ::kill (pid_, SIGKILL);
            ::waitpid (pid_, &status, 0);
            pid_ = -1;
        }
    }
    if (stdinFd_ >= 0)
        ::close (stdinFd_);
    if (stdoutFd_ >= 0)
        ::close (stdoutFd_);
    stdinFd_ = stdoutFd_ = -1;
    return status;
}
} // namespace tltest
