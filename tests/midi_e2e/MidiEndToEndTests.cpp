// The MIDI driver in the real device host beside the USB driver, its instrument-side commands and the
// midi_client program. Every process a test starts is ended by its owner, also on failure.
#include "DevhostProcess.h"
#include "midi_client/MidiClient.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace
{

// Runs midi_client with the arguments; its exit code (-1 when it could not run or was killed).
int runClient (std::vector<std::string> args)
{
    // args is a by-value copy, so the program path can go in front as argv[0] while the caller's
    // table stays as it was.
    args.insert (args.begin(), TL_MIDI_CLIENT_BINARY);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    // posix_spawn finds the end of the arguments by this null. The pointers lead into the strings
    // of args, which must not change or move from here on.
    argv.push_back (nullptr);
    pid_t pid = -1;
    if (posix_spawn (&pid, TL_MIDI_CLIENT_BINARY, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // Polls instead of blocking, so a hung client costs about 10 s (1000 rounds of 10 ms) and not
    // the whole test run.
    for (int i = 0; i < 1000; ++i)
    {
        // An end by signal becomes -1, which no test here expects, so a crash cannot pass for a
        // refusal.
        if (waitpid (pid, &status, WNOHANG) == pid)
            return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    kill (pid, SIGKILL);
    // The killed child still has to be reaped, or it would stay as a zombie.
    waitpid (pid, nullptr, 0);
    return -1;
}

// Rejoins the fields in their order with one space after each, so two results compare as plain
// strings: "threads=4 a=1" gives "a=1 ".
std::string counts (const std::string& kstats)
{
    // Thread counts move with the frame clock's work; the rest must come back to its baseline.
    std::string out;
    std::istringstream in (kstats);
    std::string field;
    while (in >> field)
        if (field.rfind ("threads=", 0) != 0)
            out += field + " ";
    return out;
}

} // namespace

TEST (MidiEndToEnd, MidiDriverLoadsBesideTheUsbDriverAndStaysIdle)
{
    DevhostProcess host ({ "--instrument", "korrim", "--instrument", "vessik2" }, "midi-idle");
    ASSERT_TRUE (host.ready());
    // One load is expected although two instruments are attached: the entry runs per driver, not
    // per device.
    EXPECT_EQ (host.control ("dbgcount LOAD DriverEntry (MIDI) 2.9.96.2 built:"), "1");
    EXPECT_EQ (host.control ("dbgcount ...exit Error StartDevice"), "0");
    std::vector<std::string> ports;
    ASSERT_TRUE (midi_client::listPorts (ports));
    // Checks whatever ports are up at this moment, and an empty list passes; the wait for both
    // ports is in EachInstrumentGetsOneMidiPortThroughItsMidiChild.
    for (const std::string& p : ports)
        EXPECT_NE (p.find ("ZANDORIX_TANDEMLINK_MIDI_"), std::string::npos) << p;
    EXPECT_EQ (runClient ({ "list" }), 0);
}

TEST (MidiEndToEnd, AttachDetachCyclesLeaveTheKernelAtItsBaseline)
{
    DevhostProcess host ({}, "midi-cycles");
    ASSERT_TRUE (host.ready());
    auto cycle = [&]
    {
        std::string port = host.control ("attach korrim");
        ASSERT_EQ (port.rfind ("port ", 0), 0u) << port;
        // The number after "port " names the instrument to detach: "port 3" gives "detach 3".
        EXPECT_EQ (host.control ("detach " + port.substr (5)), "ok");
    };
    cycle(); // the first attach makes what the host keeps for good (registry, parameters)
    const std::string baseline = counts (host.control ("kstats"));
    for (int i = 0; i < 20; ++i)
        cycle();
    EXPECT_EQ (counts (host.control ("kstats")), baseline);
}

TEST (MidiEndToEnd, InstrumentMidiCommandsCheckTheirArguments)
{
    DevhostProcess host ({ "--instrument", "korrim" }, "midi-commands");
    ASSERT_TRUE (host.ready());
    // The expected answer also sets the expected result: text starting with "error" means the call
    // must return false. Three bytes are no whole packet, while "4g" and "140" are no hex bytes at
    // all and so get the other message.
    const std::pair<const char*, const char*> cases[] = {
        { "midiout 1", "" },
        { "midiin 1 09 90 3c 40 0f f8 00 00", "ok" },
        { "midiin 1 09 90 3c", "error midiin takes whole 4-byte packets" },
        { "midiin 1", "error midiin takes whole 4-byte packets" },
        { "midiin 1 09 90 3c 4g", "error midiin takes a port and up to 4096 hex bytes" },
        { "midiin 1 09 90 3c 140", "error midiin takes a port and up to 4096 hex bytes" },
        { "midiin 7 09 90 3c 40", "error no such port" },
        { "midiout 7", "error midiout takes a port" },
        { "midiout 1 2", "error midiout takes a port" },
    };
    for (auto [command, answer] : cases)
    {
        SCOPED_TRACE (command);
        std::string got;
        const bool ok = win32::DevhostControl (command, got);
        EXPECT_EQ (ok, std::string (answer).rfind ("error", 0) != 0);
        if (ok)
        {
            EXPECT_EQ (got, answer);
        }
    }
    // The command holds what its answer promises: 4096 bytes are taken, one more is refused by the
    // command itself, not cut off on the way.
    std::string most = "midiin 1";
    // 4096 bytes are 1024 whole packets, and at three characters each they make a command of 12296
    // characters.
    for (int i = 0; i < 4096; ++i)
        most += " 0f";
    std::string got;
    EXPECT_TRUE (win32::DevhostControl (most, got));
    EXPECT_EQ (got, "ok");
    // Four more bytes keep the packets whole, so the refusal can only come from the size limit.
    EXPECT_FALSE (win32::DevhostControl (most + " 00 00 00 00", got));
    EXPECT_EQ (got, "error midiin takes a port and up to 4096 hex bytes");
}

TEST (MidiEndToEnd, ClientProgramRefusesBadArgumentsAndMissingPorts)
{
    DevhostProcess host ({}, "midi-client");
    ASSERT_TRUE (host.ready());
    // Exit code 2 stands for bad arguments, 1 for a well-formed command whose port cannot be
    // opened. Port "x" with bad bytes expects 2, so the arguments must be checked before the port
    // is tried.
    const std::pair<std::vector<std::string>, int> cases[] = {
        { {}, 2 },
        { { "list", "extra" }, 2 },
        { { "send", "\\\\?\\nothing#{6994AD04-93EF-11D0-A3CC-00A0C9223196}\\ZANDORIX_TANDEMLINK_MIDI_1", "90", "3c", "40" }, 1 },
        { { "send", "x", "9" }, 2 },
        { { "send", "x", "zz" }, 2 },
        { { "receive", "x", "--count" }, 2 },
        { { "receive", "x", "--timeout", "-5" }, 2 },
        { { "receive", "\\\\?\\nothing\\ZANDORIX_TANDEMLINK_MIDI_1", "--timeout", "10" }, 1 },
    };
    for (auto& [args, code] : cases)
    {
        // The empty case needs its own label, since args[0] does not exist there.
        SCOPED_TRACE (args.empty() ? std::string ("(none)") : args[0] + " " + (args.size() > 1 ? args[1] : ""));
        EXPECT_EQ (runClient (args), code);
    }
}

TEST (MidiEndToEnd, EachInstrumentGetsOneMidiPortThroughItsMidiChild)
{
    DevhostProcess host ({ "--instrument", "korrim", "--instrument", "vessik2" }, "midi-ports");
    ASSERT_TRUE (host.ready());
    std::vector<std::string> ports;
    // Ports may come up after the host reports ready, so this looks for up to about 2 s and clears
    // the list so that each round counts afresh.
    for (int i = 0; i < 200 && ports.size() < 2; ++i)
    {
        ports.clear();
        ASSERT_TRUE (midi_client::listPorts (ports));
        if (ports.size() < 2)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    ASSERT_EQ (ports.size(), 2u);
    // Both names are expected to carry number 1: the numbering does not run on from one instrument
    // to the next.
    for (const std::string& p : ports)
        EXPECT_NE (p.find ("ZANDORIX_TANDEMLINK_MIDI_1"), std::string::npos) << p;
    EXPECT_EQ (host.control ("dbgcount ...exit Error StartDevice"), "0");
}
