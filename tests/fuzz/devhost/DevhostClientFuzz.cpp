// Feeds a device-host client's messages to a running device host (the test driver, one simulated
// instrument, the frame clock in real time) over its real socket. An input is a list of
// messages, each [flags u8][length u16][message bytes]; flag bit 0 sends an eventfd with it, bit 1 a
// memory file of 64 KiB sealed against shrinking (a block to lend). Every
// message must be answered and the host must stay up. An open whose path starts with "@" opens the
// instrument's interface with the rest as suffix, so that device controls reach the driver.
#include "devhost/DeviceHost.h"
#include "kernel/Simulation.h"
#include "win32/DevhostProtocol.h"

#include "TestDriverControl.h"
#include "support/TempPath.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

NTSTATUS DevhostTestDriverEntry (PDRIVER_OBJECT driver, PUNICODE_STRING registryPath);

namespace
{
using namespace devhost;

// The socket's path, removed when the process exits, after the host has ended.
std::string& socketToRemove()
{
    static std::string path;
    return path;
}

struct RunningHost
{
    RunningHost()
    {
        try
        {
            path = tltest::socketPath ("tl_fuzz_devhost_" + std::to_string (getpid()) + ".sock");
        }
        catch (const std::length_error& e)
        {
            std::fprintf (stderr, "%s\n", e.what());
            std::abort();
        }
        socketToRemove() = path;
        std::atexit ([] { unlink (socketToRemove().c_str()); });
        Options options;
        options.socketPath = path;
        options.instruments = { "korrim,uid=0x1a2b3c4d5e6f7081" };
        options.stepped = false; // the frame clock runs, as in the program
        std::string error;
        if (!host.start (options, &error))
        {
            std::fprintf (stderr, "device host did not start: %s\n", error.c_str());
            std::abort();
        }
        server = std::thread ([this] { host.run(); });
        interfacePath = firstInterfacePath();
    }

    int connectClient() const
    {
        int fd = socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::memcpy (addr.sun_path, path.c_str(), path.size() + 1);
        if (fd < 0 || connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof addr) != 0)
            std::abort();
        return fd;
    }

    std::string firstInterfacePath()
    {
        Writer w;
        w.u32 (uint32_t (Op::enumerate));
        w.u32 (1);
        w.i32 (0);
        w.u32 (testdriver::kGuidData1);
        w.u16 (testdriver::kGuidData2);
        w.u16 (testdriver::kGuidData3);
        w.raw (testdriver::kGuidData4, 8);
        int fd = connectClient();
        std::vector<uint8_t> reply;
        std::vector<win32::UniqueFd> fds;
        std::string found;
        if (sendMessage (fd, w.bytes) && receiveMessage (fd, reply, fds) > 0)
        {
            Reader r (reply.data(), reply.size());
            Header h;
            uint32_t count = 0, devInst = 0;
            if (r.raw (&h, sizeof h) && r.u32 (count) && count > 0 && r.u32 (devInst))
                r.text (found, kMaxPath);
        }
        close (fd);
        return found;
    }

    std::string path, interfacePath;
    DeviceHost host { { { "TL_DEVHOST_TEST", DevhostTestDriverEntry } } };
    std::thread server;
};

// The host lives for the whole run; at exit it is stopped, its serving thread joined and it is
// destroyed, so that no client thread of its outlives the program.
RunningHost& runningHost()
{
    static RunningHost* host = new RunningHost;
    static const bool ends = std::atexit (
                                 []
                                 {
                                     host->host.stop();
                                     if (host->server.joinable())
                                         host->server.join();
                                     delete host;
                                 }) == 0;
    (void) ends;
    return *host;
}

// Control commands that change the rig itself (end the host, plug instruments, run the clock, inject
// faults) are the test harness's, not a client's request; only the reading ones are fuzzed.
bool allowedControl (const std::vector<uint8_t>& message)
{
    Reader r (message.data() + sizeof (Header), message.size() - sizeof (Header));
    std::string command;
    if (!r.text (command, kMaxControlCommand))
        return true; // malformed: refused by the host
    const std::string verb = command.substr (0, command.find (' '));
    return verb == "list" || verb == "stats" || verb == "dbgcount" || verb == "kstats";
}

// Rewrites an open of "@suffix" into the instrument's interface path with that suffix.
void expandOpen (std::vector<uint8_t>& message, const std::string& interfacePath)
{
    Reader r (message.data() + sizeof (Header), message.size() - sizeof (Header));
    std::string path;
    if (!r.text (path, kMaxPath) || path.empty() || path[0] != '@')
        return;
    Writer w;
    w.raw (message.data(), sizeof (Header));
    w.text (interfacePath + path.substr (1));
    w.raw (r.rest(), r.remaining());
    message = std::move (w.bytes);
}

// 1: an answer; 0: the host ended the connection; -1: no answer in time.
int awaitReply (int fd)
{
    pollfd p { fd, POLLIN, 0 };
    if (poll (&p, 1, 20000) != 1)
        return -1;
    std::vector<uint8_t> reply;
    std::vector<win32::UniqueFd> fds; // received descriptors close themselves
    const long n = receiveMessage (fd, reply, fds);
    return n > 0 ? 1 : 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    RunningHost& rig = runningHost();
    const int clientsBefore = rig.host.clientCount();
    const int fd = rig.connectClient();
    size_t at = 0;
    while (at + 3 <= size)
    {
        const uint8_t flags = data[at];
        const size_t length = std::min<size_t> (size_t (data[at + 1]) | size_t (data[at + 2]) << 8, size - at - 3);
        std::vector<uint8_t> message (data + at + 3, data + at + 3 + length);
        at += 3 + length;

        uint32_t op = 0;
        if (message.size() >= sizeof (Header))
            std::memcpy (&op, message.data(), 4);
        if (op == uint32_t (Op::control) && message.size() >= sizeof (Header) && !allowedControl (message))
            continue;
        if (op == uint32_t (Op::open) && message.size() >= sizeof (Header))
            expandOpen (message, rig.interfacePath);
        if (message.empty())
            continue; // a zero-length datagram reads as the end of the connection

        int event = -1;
        if (flags & 1)
            event = eventfd (0, EFD_CLOEXEC);
        else if (flags & 2)
        {
            event = memfd_create ("tl-fuzz-lend", MFD_CLOEXEC | MFD_ALLOW_SEALING);
            if (event >= 0 && (ftruncate (event, 65536) != 0 || fcntl (event, F_ADD_SEALS, F_SEAL_SHRINK) != 0))
            {
                close (event);
                event = -1;
            }
        }
        const bool sent = sendMessage (fd, message, event >= 0 ? &event : nullptr, event >= 0 ? 1 : 0);
        if (event >= 0)
            close (event);
        if (!sent)
            break;
        // Every request is answered; a short message is refused without an answer.
        if (message.size() >= sizeof (Header))
        {
            const int answer = awaitReply (fd);
            if (answer <= 0)
            {
                std::fprintf (stderr, "device host %s request %u; its last kernel lines:\n", answer < 0 ? "did not answer" : "hung up on",
                              op);
                const auto lines = kernel::sim::debugLines();
                for (size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i)
                    std::fprintf (stderr, "  %s\n", lines[i].c_str());
                if (std::getenv ("TL_FUZZ_PAUSE_ON_HANG")) // time to attach a debugger
                    std::this_thread::sleep_for (std::chrono::seconds (120));
                std::abort();
            }
        }
        if (op == uint32_t (Op::subscribe))
            break; // the connection now carries device changes only
    }
    close (fd);
    // The host ends the client as a process exit would, before the next input.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (rig.host.clientCount() > clientsBefore && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    return 0;
}
