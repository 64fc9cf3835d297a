/*
 * Runs a helper program over two pipes, reads its output by lines and collects its wait status.
 * The constructor spawns the child and keeps one end of each pipe; readLine gathers output in
 * pending until a newline arrives; wait polls for the end and kills a child that overruns its
 * time. A failed start leaves pid at -1, and wait then returns -1 at once.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

ChildProcess::ChildProcess (const std::string& program, const std::vector<std::string>& args)
{
    int inPipe[2];
    int outPipe[2];
    // Close-on-exec keeps the original pipe ends out of the child, while the dup2 copies at 0 and
    // 1 stay open. A child holding the write end of its own input would never see that input end.
    if (::pipe2 (inPipe, O_CLOEXEC) != 0)
        return;
    if (::pipe2 (outPipe, O_CLOEXEC) != 0)
    {
        ::close (inPipe[0]);
        ::close (inPipe[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2 (&actions, outPipe[1], 1);

    std::vector<char*> argv;
    argv.push_back (const_cast<char*> (program.c_str()));
    for (auto& a : args)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);

    pid_t child = -1;
    if (::posix_spawn (&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        pid = child;
    // The parent drops the child's ends next: as long as it held the write end of the output, read
    // would never report the end.
    posix_spawn_file_actions_destroy (&actions);
    ::close (inPipe[0]);
    ::close (outPipe[1]);
    inFd = inPipe[1];
    outFd = outPipe[0];
}

ChildProcess::~ChildProcess()
{
    closeInput();
    if (pid > 0 && !reaped)
        wait (std::chrono::seconds (5));
    if (outFd >= 0)
        ::close (outFd);
}

bool ChildProcess::readLine (std::string& line, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        if (const auto nl = pending.find ('\n'); nl != std::string::npos)
        {
            line = pending.substr (0, nl);
            pending.erase (0, nl + 1);
            return true;
        }
        // Computed anew each round, so output that arrives in pieces doesn't stretch the total
        // time-out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        if (outFd < 0 || left.count() <= 0)
            return false;
        pollfd p { outFd, POLLIN, 0 };
        if (::poll (&p, 1, static_cast<int> (left.count())) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = ::read (outFd, buffer, sizeof (buffer));
        if (n <= 0)
            return false;
        pending.append (buffer, static_cast<size_t> (n));
    }
}

void ChildProcess::closeInput()
{
    if (inFd >= 0)
    {
        ::close (inFd);
        inFd = -1;
    }
}

int ChildProcess::wait (std::chrono::milliseconds timeout)
{
    if (pid <= 0)
        return -1;
    if (reaped)
        return status;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        const pid_t r = ::waitpid (pid, &status, WNOHANG);
        if (r == pid)
        {
            // The system may give a reaped pid to another process, so later calls return the
            // stored status instead of waiting again.
            reaped = true;
            return status;
        }
        if (r < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
            reaped = true;
            return -1;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}
