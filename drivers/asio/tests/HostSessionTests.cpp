// asio_host as an ASIO host of a registered driver copy, calling in any order; no instrument is
// attached, so every call that needs one is refused and nothing streams.
#include "win32/Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

struct HostSession : ::testing::Test
{
    fs::path root;

    void SetUp() override
    {
        root = fs::temp_directory_path() /
               ("tl-asio-host-" + std::to_string (::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all (root);
        fs::create_directories (root / "Drivers");
        fs::copy_file (fs::path (std::getenv ("TL_ASIO_DRIVER_DIR")) / "TandemlinkAsioDriver_kr_.so",
                       root / "Drivers" / "TandemlinkAsioDriver_kr_.so");
        std::string out;
        ASSERT_EQ (host ("register \"" + (root / "Drivers" / "TandemlinkAsioDriver_kr_.so").string() + "\"", out), 0) << out;
    }
    void TearDown() override { fs::remove_all (root); }

    int host (const std::string& args, std::string& out)
    {
        // Its own registry, and a device host that is not there.
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 TANDEMLINK_REGISTRY_DIR=\"" + (root / "registry").string() +
                                    "\" TANDEMLINK_DEVHOST_SOCKET=\"" + (root / "no-devhost").string() + "\" \"" +
                                    std::getenv ("TL_ASIO_HOST") + "\" " + args + " 2>&1";
        FILE* pipe = popen (command.c_str(), "r");
        if (!pipe)
            return -1;
        out.clear();
        char buffer[512];
        while (std::fgets (buffer, sizeof buffer, pipe))
            out += buffer;
        const int status = pclose (pipe);
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }
};

TEST_F (HostSession, CallsInAnyOrderWithoutAnInstrument)
{
    std::string out;
    ASSERT_EQ (host ("run \"Zandorix Korrim\" --script \"outputready;start;init;error;channels;buffersize;getrate;canrate 44100;"
                     "canrate 22050;setrate 44100;clocks;setclock 0;setclock 1;future 1;future 2;future 11;future 5;start;"
                     "createbuffers 2 2 256;start;stop;dispose;dispose;channelinfo in -1;channelinfo out 0;position;latencies;init;"
                     "release;init;create;init;run 50;release\"",
                     out),
               0)
        << out;
    const char* expected = "create: ok\n"
                           "outputReady: ASE_NotPresent\n"
                           "start: ASE_NotPresent\n"
                           "init: 0\n"
                           "error: USB hardware not found.\n"
                           "channels: ASE_NotPresent 0 0\n"
                           "buffersize: ASE_OK 32 4096 256 -1\n"
                           "getrate: ASE_OK 44100\n"
                           "canrate 44100: ASE_OK\n"
                           "canrate 22050: ASE_NoClock\n"
                           "setrate 44100: ASE_NoClock\n"
                           "clocks: ASE_OK 1 Hardware\n"
                           "setclock 0: ASE_OK\n"
                           "setclock 1: ASE_NotPresent\n"
                           "future 1: ASE_NotPresent\n"
                           "future 2: ASE_SUCCESS\n"
                           "future 11: ASE_SUCCESS\n"
                           "future 5: ASE_NotPresent\n"
                           "start: ASE_NotPresent\n"
                           "createBuffers 2 2 256: ASE_NotPresent\n"
                           "start: ASE_NotPresent\n"
                           "stop: ASE_OK\n"
                           "disposeBuffers: ASE_OK\n"
                           "disposeBuffers: ASE_OK\n"
                           "channelinfo in -1: ASE_NotPresent  type 0 active 0\n"
                           "channelinfo out 0: ASE_NotPresent  type 0 active 0\n"
                           "position: ASE_OK 0 0\n";
    EXPECT_EQ (out.rfind (expected, 0), 0u) << out;
    for (const char* line : { "init: 1\nrelease: ok\ninit: no driver\ncreate: ok\ninit: 0\nrelease: ok\n", "switches: 0\n", "resets: 0\n" })
        EXPECT_NE (out.find (line), std::string::npos) << line << "\n" << out;
}

TEST_F (HostSession, TheDefaultSessionEndsCleanlyAndBadArgumentsAreRefused)
{
    std::string out;
    EXPECT_EQ (host ("run \"Zandorix Korrim\" --seconds 0.1 --output-ready thread --pattern 24 --check-pattern --record \"" +
                         (root / "in.wav").string() + "\"",
                     out),
               0)
        << out;
    EXPECT_NE (out.find ("start: ASE_NotPresent\n"), std::string::npos) << out;
    EXPECT_NE (out.find ("pattern errors: 0\n"), std::string::npos) << out;
    const struct
    {
        const char* args;
        int code;
    } refused[] = { { "run \"Zandorix Nothing\"", 1 },
                    { "run \"Zandorix Korrim\" --script \"init;explode\"", 2 },
                    { "run \"Zandorix Korrim\" --buffer", 2 },
                    { "run \"Zandorix Korrim\" --buffer 12x", 2 },
                    { "run \"Zandorix Korrim\" --seconds nan", 2 },
                    { "run \"Zandorix Korrim\" --inputs 1000", 2 },
                    { "run \"Zandorix Korrim\" --output-ready sometimes", 2 } };
    for (const auto& r : refused)
        EXPECT_EQ (host (r.args, out), r.code) << r.args << "\n" << out;
}

} // namespace
