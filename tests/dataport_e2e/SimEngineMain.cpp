// tl_sim_dataport_engine: a fake engine (master and slave) with the simulated instrument behind
// its slave, in a process of its own.
//
//   tl_sim_dataport_engine masterPort=P uid=0x<hex> [compress=1] [object=<dataType>:<argument>:<length>]
//
// Prints "READY" once it listens (the slave on P+1..P+3). Commands on standard input, one a line:
//   object <dataType> <argument> <length>   store a record of that length (byte i = (i*131)>>4)
//   compress <0|1>                          answers above 400 bytes as LZ4 frames
//   notify <dataType> <argument> <index> <parameter> <value>
//   report                                  one notification per realtime write received, with its
//                                           data type, argument and words, then data type 0xFF
//                                           carrying the count of channel 1 writes
//   quit
// Ends on "quit", at the end of its input, or on SIGTERM, removing its shared memory.
#include "DataPortRig.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
std::atomic<bool> quitSignalled { false };
void onSignal (int) { quitSignalled = true; }

/** The next command line; false at the end of the input or once a signal asks to quit. */
bool readCommand (std::string& line)
{
    line.clear();
    while (!quitSignalled)
    {
        pollfd p { STDIN_FILENO, POLLIN, 0 };
        if (::poll (&p, 1, 10) <= 0)
            continue;
        char c = 0;
        if (::read (STDIN_FILENO, &c, 1) <= 0)
            return false;
        if (c == '\n')
            return true;
        line += c;
    }
    return false;
}

std::vector<uint8_t> pattern (size_t n)
{
    std::vector<uint8_t> v (n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t> ((i * 131) >> 4);
    return v;
}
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
    std::signal (SIGPIPE, SIG_IGN);
    std::signal (SIGTERM, onSignal);
    std::signal (SIGINT, onSignal);
    const int masterPort = std::atoi (args["masterPort"].c_str());
    const uint64_t uid = std::strtoull (args["uid"].c_str(), nullptr, 0);
    dataport_e2e::SimulatedEngine engine (masterPort, uid);
    engine.instrument.setCompressResponses (args["compress"] == "1");
    if (!args["object"].empty())
    {
        unsigned dt = 0, arg = 0;
        size_t length = 0;
        if (std::sscanf (args["object"].c_str(), "%u:%u:%zu", &dt, &arg, &length) == 3)
            engine.instrument.setObject (static_cast<uint8_t> (dt), static_cast<uint16_t> (arg), pattern (length));
    }
    if (!engine.start())
    {
        std::fprintf (stderr, "tl_sim_dataport_engine: ports taken\n");
        return 2;
    }
    std::printf ("READY\n");
    std::fflush (stdout);

    std::string line;
    while (readCommand (line))
    {
        std::istringstream in (line);
        std::string cmd;
        in >> cmd;
        if (cmd == "quit")
            break;
        if (cmd == "object")
        {
            unsigned dt = 0, arg = 0;
            size_t length = 0;
            in >> dt >> arg >> length;
            engine.instrument.setObject (static_cast<uint8_t> (dt), static_cast<uint16_t> (arg), pattern (length));
        }
        else if (cmd == "compress")
        {
            int on = 0;
            in >> on;
            engine.instrument.setCompressResponses (on != 0);
        }
        else if (cmd == "notify")
        {
            unsigned dt = 0, arg = 0, index = 0, parameter = 0, value = 0;
            in >> dt >> arg >> index >> parameter >> value;
            engine.instrument.emitNotification (static_cast<uint8_t> (dt), static_cast<uint16_t> (arg), static_cast<uint16_t> (index),
                                                static_cast<uint16_t> (parameter), static_cast<uint16_t> (value));
        }
        else if (cmd == "report")
        {
            uint16_t channel1Writes = 0;
            for (const auto& t : engine.instrument.receivedWithCommand (0x10))
            {
                if (t.channelByte == 0xE1)
                {
                    ++channel1Writes;
                    continue;
                }
                if (t.payload.size() != 6)
                    continue;
                engine.instrument.emitNotification (t.dataType, t.argument, TlSim::readBe16 (&t.payload[0]),
                                                    TlSim::readBe16 (&t.payload[2]), TlSim::readBe16 (&t.payload[4]));
            }
            engine.instrument.emitNotification (0xFF, 0, channel1Writes, 0, 0);
        }
    }
    engine.stop();
    return 0;
}
