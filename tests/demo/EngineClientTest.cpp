// engine_client in a process of its own against the fake master on loopback.
#include "support/FakeEngineMaster.h"
#include "support/ScopedTempPath.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct ClientRun
{
    int exitCode = -1;
    std::string out, err;
};

ClientRun runClient (const std::string& args)
{
    const tltest::ScopedTempPath errPath ("engine_client." + std::to_string (getpid()) + ".err");
    const std::string command = std::string (TL_ENGINE_CLIENT) + " " + args + " 2>" + errPath.path();
    ClientRun run;
    FILE* pipe = popen (command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    for (size_t n; (n = fread (buffer, 1, sizeof (buffer), pipe)) > 0;)
        run.out.append (buffer, n);
    const int status = pclose (pipe);
    run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    std::ifstream err (errPath);
    std::stringstream text;
    text << err.rdbuf();
    run.err = text.str();
    return run;
}

DeviceDescription device (uint64_t uid, int32_t product, const std::string& name, uint16_t protocol)
{
    DeviceDescription d;
    d.uid = uid;
    d.productId = product;
    d.name = name;
    d.tandemlinkProtocolVersion = protocol;
    d.numberOfAudioClients = 1;
    return d;
}

class EngineClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        port = tltest::findFreePortBlock (1);
        master = std::make_unique<tltest::FakeEngineMaster> (port);
        master->setDevices ({ device (0x1a2b, 8, "Korrim", 112), device (0xfeed, 16, "Korrim\tMKII\n\"x\"", 113) });
        DeviceConnectionData data;
        data.pluginAsyncPort = 46010;
        data.rpcAsyncPort = 46012;
        data.audioPort = 46011;
        data.audioStreamId = makeAudioStreamId (0x1a2b);
        master->setConnectionData (0x1a2b, data);
        ASSERT_TRUE (master->start());
    }
    void TearDown() override { master->stop(); }

    std::string at() const { return "--port " + std::to_string (port) + " --timeout 1000 "; }

    int port = 0;
    std::unique_ptr<tltest::FakeEngineMaster> master;
};
} // namespace

TEST_F (EngineClient, ListPrintsOneLinePerInstrumentWithNamesMadePrintable)
{
    const auto run = runClient (at() + "list");
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.out, "uid=0x1a2b productId=8 name=\"Korrim\" protocol=112 asyncClients=0 audioClients=1\n"
                        "uid=0xfeed productId=16 name=\"Korrim MKII 'x'\" protocol=113 asyncClients=0 audioClients=1\n");
}

TEST_F (EngineClient, ConnectPrintsThePortsOrTheRefusal)
{
    struct Case
    {
        const char* uid;
        int exitCode;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        { "0x1a2b", 0, "uid=0x1a2b pluginAsyncPort=46010 rpcAsyncPort=46012 audioPort=46011 audioStreamId=TL0x1a2b\n", "" },
        { "1A2B", 0, "uid=0x1a2b pluginAsyncPort=46010 rpcAsyncPort=46012 audioPort=46011 audioStreamId=TL0x1a2b\n", "" },
        { "0x99", 3, "", "the engine refused a connection to uid 0x99" },
        { "zz", 1, "", "bad uid: zz" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.uid);
        const auto run = runClient (at() + "connect " + c.uid);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ (run.out, c.out);
        EXPECT_NE (run.err.find (c.err), std::string::npos) << run.err;
    }
}

TEST_F (EngineClient, AnEngineThatDoesNotAnswerIsAFailureNotAnEmptyList)
{
    using Reply = tltest::FakeEngineMaster::Reply;
    master->setListReply (Reply::none);
    auto run = runClient (at() + "list");
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_NE (run.err.find ("did not send its device list"), std::string::npos) << run.err;

    master->setListReply (Reply::normal);
    master->setHelloVersion (3);
    run = runClient (at() + "list");
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_NE (run.err.find ("protocol version 3, not 2"), std::string::npos) << run.err;
    EXPECT_EQ (run.out, "");

    master->stop();
    run = runClient (at() + "list");
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_NE (run.err.find ("no engine answers on 127.0.0.1:" + std::to_string (port)), std::string::npos) << run.err;
}

TEST (EngineClientUsage, BadCommandLinesExitOneWithTheUsage)
{
    for (const char* args : { "", "frobnicate", "connect", "--port 70000 list", "list extra", "--bogus list" })
    {
        SCOPED_TRACE (args);
        const auto run = runClient (args);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_NE (run.err.find ("usage: engine_client"), std::string::npos) << run.err;
    }
}
