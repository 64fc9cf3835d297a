// Runs ./scripts/demo in a process of its own and keeps its exit status and lines.
#pragma once

#include "support/ScopedTempPath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace demotest
{
struct DemoRun
{
    int exitCode = -1;
    std::vector<std::string> lines;
    std::string err;
};

/** The Korrim uid of this process's demo runs (the demo takes it from TL_DEMO_UID; another kind's
    uid has that kind's first two bytes): no two test processes share its shared memory. */
inline std::string demoUid()
{
    char uid[24];
    std::snprintf (uid, sizeof uid, "4b5200de%08x", unsigned (getpid()));
    return uid;
}

/** The part of the uid every kind's run shares. */
inline std::string demoUidTail() { return demoUid().substr (4); }

/** `environment`: what env(1) takes before the demo ("NAME=value ...", "-u NAME" to leave one out). */
inline DemoRun runDemo (const std::string& extra = {}, const std::string& environment = {})
{
    setenv ("TL_DEMO_UID", demoUid().c_str(), 1);
    const tltest::ScopedTempPath errPath ("demo." + std::to_string (getpid()) + ".err");
    const std::string command = (environment.empty() ? "" : "env " + environment + " ") + std::string (TL_DEMO_SCRIPT) +
                                " --no-build --build-dir " + TL_BUILD_DIR + " " + extra + " 2>" + errPath.path();
    DemoRun run;
    FILE* pipe = popen (command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread (buffer, 1, sizeof (buffer), pipe)) > 0;)
        out.append (buffer, n);
    const int status = pclose (pipe);
    run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    std::istringstream split (out);
    for (std::string line; std::getline (split, line);)
        run.lines.push_back (line);
    std::ifstream err (errPath);
    std::stringstream text;
    text << err.rdbuf();
    run.err = text.str();
    return run;
}

inline std::string joined (const DemoRun& r)
{
    std::string s;
    for (const auto& l : r.lines)
        s += l + "\n";
    return s + "--- stderr\n" + r.err;
}

/** A listener on the engine's port, standing in for an engine that runs. */
class PortHolder
{
public:
    explicit PortHolder (int port)
    {
        fd = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons (uint16_t (port));
        a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        held = bind (fd, reinterpret_cast<sockaddr*> (&a), sizeof a) == 0 && listen (fd, 8) == 0;
    }
    ~PortHolder() { close (fd); }
    bool stillListening() const
    {
        int accepting = 0;
        socklen_t n = sizeof accepting;
        return getsockopt (fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &n) == 0 && accepting == 1;
    }
    int fd = -1;
    bool held = false;
};

inline std::vector<std::string> shmOfDemo()
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator ("/dev/shm", ec))
        if (const auto name = e.path().filename().string();
            name.find ("TL0x") != std::string::npos && name.find (demoUidTail()) != std::string::npos)
            out.push_back (e.path().filename().string());
    return out;
}
/** True when something listens on the loopback port. */
inline bool portTaken (int port)
{
    const int fd = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons (uint16_t (port));
    a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    const bool taken = connect (fd, reinterpret_cast<sockaddr*> (&a), sizeof a) == 0;
    close (fd);
    return taken;
}
} // namespace demotest
