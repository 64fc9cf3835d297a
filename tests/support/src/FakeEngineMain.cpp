// tl_fake_engine: the fake engine master and one fake slave in a process of their own.
//
//   tl_fake_engine masterPort=P slavePort=B uid=0x<hex> [productId=8] [protocol=112] [hello=2]
//                  [frames=128] [latency=300] [audioClients=0]
//
// Every frame an editor sends on its data connection is sent back to it unchanged.
// Prints "READY" once it listens. Reads commands from standard input, one per line:
// "attach", "detach", "quit". Ends on "quit", at the end of its input, or on SIGTERM or SIGINT,
// removing its shared memory. The two signals are blocked in every thread and read by the main loop,
// so no handler waits for a thread to reach a point where it may run (the thread sanitizer defers a
// handler to such points, and on a loaded machine it did not run within the rig's 3 s).

#include "support/FakeEngineMaster.h"
#include "support/FakeSlave.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>

int main (int argc, char** argv)
{
    std::map<std::string, std::string> args;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        const auto eq = a.find ('=');
        if (eq != std::string::npos)
            args[a.substr (0, eq)] = a.substr (eq + 1);
    }
    auto num = [&] (const char* key, long long def)
    {
        auto it = args.find (key);
        return it == args.end() ? def : std::strtoll (it->second.c_str(), nullptr, 0);
    };
    // Before the first thread starts, so that every thread inherits the mask.
    sigset_t quitSignals;
    sigemptyset (&quitSignals);
    sigaddset (&quitSignals, SIGTERM);
    sigaddset (&quitSignals, SIGINT);
    pthread_sigmask (SIG_BLOCK, &quitSignals, nullptr);
    const int signals = ::signalfd (-1, &quitSignals, SFD_CLOEXEC);
    if (signals < 0)
    {
        std::perror ("tl_fake_engine: signalfd");
        return 2;
    }

    tltest::FakeSlave::Config cfg;
    cfg.uid = (uint64_t) std::strtoull (args["uid"].c_str(), nullptr, 0);
    cfg.basePort = (int) num ("slavePort", 0);
    cfg.frames = (int) num ("frames", 128);
    tltest::FakeSlave slave (cfg);
    slave.setLatency ((uint16_t) num ("latency", 300));

    tltest::FakeEngineMaster master ((int) num ("masterPort", 0));
    master.setHelloVersion ((uint32_t) num ("hello", 2));
    master.setAnnounceDevicesOnConnect (true);
    DeviceDescription d;
    d.uid = cfg.uid;
    d.productId = (int32_t) num ("productId", 8);
    d.name = "Fake";
    d.tandemlinkProtocolVersion = (uint16_t) num ("protocol", 112);
    d.numberOfAudioClients = (uint16_t) num ("audioClients", 0);
    master.setDevices ({ d });
    master.setConnectionData (cfg.uid, slave.connectionData());

    if (!slave.start() || !master.start())
    {
        std::fprintf (stderr, "tl_fake_engine: ports taken\n");
        return 2;
    }
    std::printf ("READY\n");
    std::fflush (stdout);

    std::string line;
    size_t echoed = 0;
    for (;;)
    {
        const auto frames = slave.framesFromEditor();
        for (; echoed < frames.size(); ++echoed)
            slave.deliverToEditor (frames[echoed]);
        pollfd p[2] = { { signals, POLLIN, 0 }, { STDIN_FILENO, POLLIN, 0 } };
        if (::poll (p, 2, 2) <= 0)
            continue;
        if (p[0].revents != 0)
            break;
        if (p[1].revents == 0)
            continue;
        char c = 0;
        const ssize_t n = ::read (STDIN_FILENO, &c, 1);
        if (n <= 0)
            break;
        if (c != '\n')
        {
            line += c;
            continue;
        }
        if (line == "quit")
            break;
        if (line == "attach")
            master.pushAttached (cfg.uid);
        else if (line == "detach")
            master.pushDetached (cfg.uid);
        line.clear();
    }
    master.stop();
    slave.stop();
    ::close (signals);
    return 0;
}
