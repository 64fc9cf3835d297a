// The device host's commands for the data-port devices and the private data of the instruments, by
// instrument kind.
#include "DevhostProcess.h"

#include <gtest/gtest.h>

TEST (DevhostSharedRoad, KnobsAndWritesServeEveryInstrumentWithADataPortDevice)
{
    DevhostProcess host ({ "--stepped" }, "dataport");
    ASSERT_TRUE (host.ready());
    // One row for each instrument kind: hasDevice decides whether "turn" and "writes" are expected
    // to succeed or to name the missing data-port device.
    struct Row
    {
        const char* kind;
        bool hasDevice;
    };
    const Row rows[] = { { "korrim", true },  { "korrim2", true }, { "vessik", true },  { "ombrel", true },
                         { "vessik2", true }, { "faltrum", true }, { "brenvik", true }, { "uac1", false } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.kind);
        const std::string attached = host.control (std::string ("attach ") + r.kind);
        ASSERT_EQ (attached.rfind ("port ", 0), 0u) << attached;
        // Skips the five characters of "port ", so the answer "port 1" leaves "1" for the commands
        // that follow.
        const std::string port = attached.substr (5);
        const std::string noDevice = "error no data-port device on port " + port;
        EXPECT_EQ (host.control ("turn " + port + " 5 2 40 99"), r.hasDevice ? "ok" : noDevice);
        EXPECT_EQ (host.control ("writes " + port), r.hasDevice ? "" : noDevice);
        EXPECT_EQ (host.control ("detach " + port), "ok");
    }
    EXPECT_EQ (host.control ("turn 9 5 2 40 99"), "error no such port");
}

TEST (DevhostSharedRoad, PrivateDataIsQueuedOnSecondGenerationPortsOnly)
{
    DevhostProcess host ({ "--stepped" }, "privdata");
    ASSERT_TRUE (host.ready());
    ASSERT_EQ (host.control ("attach korrim2"), "port 1");
    ASSERT_EQ (host.control ("attach korrim"), "port 2");
    const std::string usage = "error privdata takes a port and 1 to 4096 hex bytes";
    struct Row
    {
        std::string command, answer;
    };
    // Port 1 holds korrim2 and port 2 korrim. Hex digits pass in either case; "100" does not fit
    // in a byte, and "zz" and "+1" show that non-digits and a sign are refused too.
    const Row rows[] = {
        { "privdata 1 e0 01 02 ef", "ok" },
        { "privdata 1 E0", "ok" },
        { "privdata 2 e0 01", "error privdata needs a second-generation instrument on port 2" },
        { "privdata 1", usage },
        { "privdata 1 e0 100", usage },
        { "privdata 1 zz", usage },
        { "privdata 1 +1", usage },
        { "privdata 7 e0", "error no such port" },
    };
    for (const auto& r : rows)
        EXPECT_EQ (host.control (r.command), r.answer) << r.command;

    // 4097 bytes is one more than the usage text allows, so the whole command must be refused
    // instead of being cut to 4096.
    std::string many = "privdata 1";
    for (int i = 0; i < 4097; ++i)
        many += " aa";
    EXPECT_EQ (host.control (many), usage);
}
