#pragma once
// Runs tl_fake_engine as a child process: waits for its "READY", sends it commands, and ends it
// (also when the test fails) in its destructor.

#include <string>
#include <sys/types.h>
#include <vector>

namespace tltest
{
class FakeEngineProcess
{
public:
    FakeEngineProcess (std::string executable, std::vector<std::string> args);
    ~FakeEngineProcess();
    FakeEngineProcess (const FakeEngineProcess&) = delete;
    FakeEngineProcess& operator= (const FakeEngineProcess&) = delete;

    /** A variable ("NAME=value") the process is started with, in place of the one it would inherit. */
    void setEnvironment (std::string variable);
    /** Starts the process and waits for its "READY" line. */
    bool start (int timeoutMs = 5000);
    /** One command line on its standard input ("attach", "detach", "quit"). */
    bool send (const std::string& command);
    /** Waits up to timeoutMs for the process to end by itself; its exit status, or -1 while it runs. */
    int waitForExit (int timeoutMs);
    /** SIGTERM, then SIGKILL if it has not ended within timeoutMs; returns its exit status. */
    int terminate (int timeoutMs = 3000);
    bool isRunning() const { return pid_ > 0; }
    pid_t getPid() const { return pid_; }

private:
    std::string executable_;
    std::vector<std::string> args_;
    std::vector<std::string> environment_;
    pid_t pid_ = -1;
    int stdinFd_ = -1;
    int stdoutFd_ = -1;
};
} // namespace tltest
