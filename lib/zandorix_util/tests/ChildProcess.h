#pragma once
// Starts a helper program with pipes to its standard input and output; the destructor closes its
// input and reaps it (killing it when it does not end within a few seconds).
#include <chrono>
#include <string>
#include <vector>

class ChildProcess
{
public:
    ChildProcess (const std::string& program, const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

    bool started() const { return pid > 0; }
    /** Reads one line of output; false on end of output or time-out. */
    bool readLine (std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds (10));
    void closeInput();
    /** Waits for the end; returns the raw wait status, or -1 after a time-out (the child is killed). */
    int wait (std::chrono::milliseconds timeout = std::chrono::seconds (20));

private:
    int pid = -1;
    int inFd = -1;
    int outFd = -1;
    std::string pending;
    bool reaped = false;
    int status = 0;
};
