// tl_fake_engine: the fake engine master and one fake slave in a process of their own.
//
//   tl_fake_engine masterPort=P slavePort=B uid=0x<hex> [productId=8] [protocol=112] [hello=2]
//                  [frames=128] [latency=300] [audioClients=0]
//
// Every frame an editor sends on its data connection is sent back to it unchanged.
// Prints "READY" once it listens. Reads commands from standard input, one per line:
// "attach", "detach", "quit". Ends on "quit", at the end of its input, or on SIGTERM, removing
// its shared memory.

#include "support/FakeEngineMaster.h"
#include "support/FakeSlave.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
std::atomic<bool> gQuit { false };
void onSignal (int) { gQuit = true; }
} // namespace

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
    std::signal (SIGTERM, onSignal);
    std::signal (SIGINT, onSignal);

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
    while (!gQuit)
    {
        const auto frames = slave.framesFromEditor();
        for (; echoed < frames.size(); ++echoed)
            slave.deliverToEditor (frames[echoed]);
        pollfd p { STDIN_FILENO, POLLIN, 0 };
        if (::poll (&p, 1, 2) <= 0)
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
    return 0;
}
