// MIDI through the whole chain while an audio client streams: client pins over the device host's
// socket, the MIDI driver, the USB driver's MIDI channel and the simulated instrument's endpoints.
#include "DevhostProcess.h"
#include "support/ScopedTempPath.h"
#include "midi_client/MidiClient.h"
#include "usbdrv_client/StreamingClient.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/StreamRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <spawn.h>

#include <sys/wait.h>

namespace
{

const win32::GUID kAudioInterface = { 0xF6960B6C, 0x24CC, 0x4323, { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 } };

// Started again as a pin holder (TL_MIDI_HOLD_PINS=<port path>): before any test runs, opens a render
// and a capture pin, sends a note, says "ready" and waits to be killed.
struct PinHolder : ::testing::Environment
{
    void SetUp() override
    {
        const char* path = getenv ("TL_MIDI_HOLD_PINS");
        if (!path)
            return;
        midi_client::Pin render, capture;
        if (!render.open (path, false) || !capture.open (path, true) || !render.send ({ 0x90, 0x3C, 0x40 }))
        {
            std::fprintf (stderr, "holder: %s%s\n", render.error().c_str(), capture.error().c_str());
            _exit (1);
        }
        std::printf ("ready\n");
        std::fflush (stdout);
        for (;;)
            pause();
    }
};
[[maybe_unused]] ::testing::Environment* const kPinHolder = ::testing::AddGlobalTestEnvironment (new PinHolder);

std::vector<uint8_t> bytesOf (const std::string& hex)
{
    std::vector<uint8_t> out;
    std::istringstream in (hex);
    std::string w;
    while (in >> w)
        out.push_back (uint8_t (std::stoul (w, nullptr, 16)));
    return out;
}

std::string hexOf (const std::vector<uint8_t>& bytes) { return midi_client::hexText (bytes); }

// The bytes as one word of hex pairs, as the send program takes them.
std::string hexWord (const std::vector<uint8_t>& bytes)
{
    std::string text = hexOf (bytes);
    text.erase (std::remove (text.begin(), text.end(), ' '), text.end());
    return text;
}

// Streams 2/2 x 16 bit at 48 kHz (a korrim with no stored format needs one set).
bool startStream (usbdrv_client::StreamingClient& audio, const std::string& path)
{
    if (!audio.open (path))
        return false;
    StreamSettings state {};
    win32::DWORD got = 0;
    if (!win32::DeviceIoControl (audio.asioHandle(), QVIOCTL_READ_STREAM_STATE, nullptr, 0, &state, sizeof state, &got))
        return false;
    StreamFormat wanted = state.channels;
    wanted.rate = 48000;
    wanted.inChannels = wanted.outChannels = 2;
    wanted.inRes = wanted.outRes = 16;
    if (!win32::DeviceIoControl (audio.asioHandle(), QVIOCTL_SET_CHANNELS, nullptr, 0, &wanted, sizeof wanted, &got))
        return false;
    return audio.attach (256);
}

// The device host with one instrument, its audio stream running (the MIDI channel runs only then)
// and its MIDI port found.
struct Rig
{
    tltest::ScopedTempFolder registry;
    std::unique_ptr<DevhostProcess> host;
    usbdrv_client::StreamingClient audio;
    std::string audioPath, midiPath;

    Rig (const std::string& instrument, const std::string& tag) : registry ("tl-midi-stream-" + tag + "-")
    {
        setenv ("TANDEMLINK_REGISTRY_DIR", registry.c_str(), 1);
        host = std::make_unique<DevhostProcess> (std::vector<std::string> { "--instrument", instrument }, "midi-stream-" + tag);
        if (!host->ready())
            return;
        for (int i = 0; i < 500 && (audioPath.empty() || midiPath.empty()); ++i)
        {
            std::vector<win32::DeviceInterfaceDetail> list;
            if (audioPath.empty() && win32::EnumerateDeviceInterfaces (kAudioInterface, list) && list.size() == 1)
                audioPath = list[0].DevicePath;
            std::vector<std::string> ports;
            if (midiPath.empty() && midi_client::listPorts (ports) && ports.size() == 1)
                midiPath = ports[0];
            if (audioPath.empty() || midiPath.empty())
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }
    ~Rig()
    {
        audio.close();
        host.reset();
        unsetenv ("TANDEMLINK_REGISTRY_DIR");
    }

    bool stream() { return !audioPath.empty() && !midiPath.empty() && startStream (audio, audioPath); }

    // What the instrument's MIDI OUT endpoint received until `bytes` have come or the time is up.
    std::string midiOut (size_t bytes, int ms = 3000)
    {
        std::vector<uint8_t> all;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
        while (all.size() < bytes && std::chrono::steady_clock::now() < end)
        {
            const std::vector<uint8_t> more = bytesOf (host->control ("midiout 1"));
            all.insert (all.end(), more.begin(), more.end());
            if (all.size() < bytes)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return hexOf (all);
    }

    // Pool, IRP and object counts; threads move with the frame clock's work.
    std::string counts()
    {
        std::string out;
        std::istringstream in (host->control ("kstats"));
        std::string field;
        while (in >> field)
            if (field.rfind ("threads=", 0) != 0)
                out += field + " ";
        return out;
    }
};

// The packets an encoder makes of a SysEx of `n` bytes (F0, n-2 data bytes counting up, F7) on cable 0.
std::string sysexPackets (size_t n, std::vector<uint8_t>& message)
{
    message.assign (1, 0xF0);
    for (size_t i = 0; i + 2 < n; ++i)
        message.push_back (uint8_t (i & 0x7F));
    message.push_back (0xF7);
    std::vector<uint8_t> packets;
    size_t i = 0;
    for (; i + 3 < message.size(); i += 3)
        packets.insert (packets.end(), { 0x04, message[i], message[i + 1], message[i + 2] });
    const size_t rest = message.size() - i;
    const uint8_t cin = uint8_t (4 + rest);
    packets.push_back (cin);
    for (size_t k = 0; k < 3; ++k)
        packets.push_back (k < rest ? message[i + k] : 0);
    return hexOf (packets);
}

// Sends the bytes on a render pin and keeps it open until the instrument has them all.
std::string sendAndCollect (Rig& rig, const std::vector<uint8_t>& bytes, size_t packetBytes)
{
    midi_client::Pin pin;
    if (!pin.open (rig.midiPath, false))
        return "open: " + pin.error();
    if (!pin.send (bytes))
        return "send: " + pin.error();
    return rig.midiOut (packetBytes, 5000);
}

// A client program in its own process (`midi_client receive` unless told otherwise), its lines into a file.
struct Receiver
{
    pid_t pid = -1;
    tltest::ScopedTempPath file;
    Receiver (const std::string& path, const std::string& tag, int count, int timeoutMs = 10000)
        : Receiver (tag, std::vector<std::string> { TL_MIDI_CLIENT_BINARY, "receive", path, "--count", std::to_string (count), "--timeout",
                                                    std::to_string (timeoutMs) })
    {
    }
    Receiver (const std::string& tag, std::vector<std::string> args) : file ("tl-midi-recv-" + tag + "-" + std::to_string (getpid()))
    {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn (&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }
    ~Receiver()
    {
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }
    std::vector<std::string> lines()
    {
        std::ifstream in (file);
        std::vector<std::string> out;
        for (std::string line; std::getline (in, line);)
            out.push_back (line);
        return out;
    }
    bool ready()
    {
        for (int i = 0; i < 500; ++i)
        {
            const auto l = lines();
            if (std::find (l.begin(), l.end(), "ready") != l.end())
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return false;
    }
    // Its exit code once it ended by itself, -1 when it did not within `ms`.
    int wait (int ms)
    {
        for (int i = 0; i < ms / 10 && pid > 0; ++i)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return -1;
    }
    void killNow()
    {
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
            pid = -1;
        }
    }
};

class MidiStream : public ::testing::TestWithParam<const char*>
{
};

} // namespace

TEST_P (MidiStream, ClientOutputReachesTheInstrumentAsExactPackets)
{
    Rig rig (GetParam(), std::string ("out-") + GetParam());
    ASSERT_TRUE (rig.stream()) << std::hex << rig.audio.lastStatus();
    rig.host->control ("midiout 1");

    // Running status: the second note-on carries its status again in its packet.
    EXPECT_EQ (sendAndCollect (rig, bytesOf ("90 3c 40 3c 00"), 8), "09 90 3c 40 09 90 3c 00");
    EXPECT_EQ (sendAndCollect (rig, bytesOf ("f8"), 4), "0f f8 00 00");

    std::vector<uint8_t> sysex;
    const std::string expected = sysexPackets (1000, sysex);
    const size_t packetBytes = (expected.size() + 1) / 3;
    EXPECT_EQ (packetBytes, 4u * 334);
    EXPECT_EQ (sendAndCollect (rig, sysex, packetBytes), expected);
    // Nothing more follows.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (rig.host->control ("midiout 1"), "");
}

// The program's own send: long SysEx messages go out whole and in order before the pin closes. On
// the full-speed korrim: a high-speed instrument takes more between two looks than one answer of the
// device host's control socket holds.
TEST (MidiSendProgram, DeliversLongSysExWholeBeforeItExits)
{
    Rig rig ("korrim", "send-korrim");
    ASSERT_TRUE (rig.stream()) << std::hex << rig.audio.lastStatus();
    rig.host->control ("midiout 1");
    for (size_t n : { 30000u, 60000u })
    {
        SCOPED_TRACE (n);
        std::vector<uint8_t> sysex;
        const std::string expected = sysexPackets (n, sysex);
        std::vector<std::string> args { TL_MIDI_CLIENT_BINARY, "send", rig.midiPath };
        for (size_t at = 0; at < sysex.size(); at += 1000)
            args.push_back (
                hexWord (std::vector<uint8_t> (sysex.begin() + long (at), sysex.begin() + long (std::min (sysex.size(), at + 1000)))));
        const auto started = std::chrono::steady_clock::now();
        Receiver sender ("send-" + std::to_string (n), args);
        // The instrument's side is read while the program runs, and often: one answer of the device
        // host's control socket holds at most 16 KiB.
        std::string got;
        int exitCode = -1;
        for (auto until = started + std::chrono::seconds (120); exitCode < 0 && std::chrono::steady_clock::now() < until;)
        {
            int status = 0;
            if (sender.pid > 0 && waitpid (sender.pid, &status, WNOHANG) == sender.pid)
            {
                sender.pid = -1;
                exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128;
            }
            const std::string more = rig.host->control ("midiout 1");
            got += (got.empty() || more.empty() ? "" : " ") + more;
        }
        EXPECT_EQ (exitCode, 0);
        // The program is gone: what reaches the instrument now was sent before it closed its pin.
        const std::string rest = rig.midiOut ((expected.size() + 1) / 3 - (got.size() + 1) / 3, 10000);
        got += (got.empty() || rest.empty() ? "" : " ") + rest;
        EXPECT_TRUE (got == expected)
            << got.size() << " of " << expected.size() << " hex characters, first difference at "
            << std::mismatch (got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin() << ", after "
            << std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - started).count() << " ms";
    }
    // A drain with no time to wait names what was left, and fails.
    std::vector<uint8_t> sysex;
    sysexPackets (30000, sysex);
    Receiver impatient ("send-impatient", { TL_MIDI_CLIENT_BINARY, "send", "--drain-timeout", "0", rig.midiPath, hexWord (sysex) });
    EXPECT_EQ (impatient.wait (60000), 4);
}

TEST_P (MidiStream, InstrumentInputReachesEachCaptureClientAsEvents)
{
    Rig rig (GetParam(), std::string ("in-") + GetParam());
    ASSERT_TRUE (rig.stream()) << std::hex << rig.audio.lastStatus();

    // Packets and the events they give with their channel groups, in order; F9 and reserved CINs give
    // none, single bytes go through the byte parser with running status.
    struct Case
    {
        const char* packet;
        const char* event;
        uint32_t group;
    };
    const Case table[] = {
        { "09 90 3c 40", "90 3c 40", 0 }, { "08 80 3c 00", "80 3c 00", 0 }, { "0b b5 07 7f", "b5 07 7f", 5 },
        { "0c c3 05 00", "c3 05", 3 },    { "0d d2 30 00", "d2 30", 2 },    { "0e e1 00 40", "e1 00 40", 1 },
        { "0f f8 00 00", "f8", 0 },       { "0f f9 00 00", nullptr, 0 },    { "0f fa 00 00", "fa", 0 },
        { "01 11 22 33", nullptr, 0 },    { "0f fe 00 00", "fe", 0 },       { "0f fc 00 00", "fc", 0 },
        { "0f c3 00 00", nullptr, 0 },    { "0f 10 00 00", "c3 10", 3 },    { "0f 11 00 00", "c3 11", 3 },
        { "03 f2 01 02", "f2 01 02", 2 }, { "02 f3 05 00", "f3 05", 3 },
    };
    std::string packets;
    std::vector<std::string> expected;
    std::vector<uint32_t> groups;
    for (const Case& c : table)
    {
        packets += std::string (" ") + c.packet;
        if (c.event)
        {
            expected.push_back (c.event);
            groups.push_back (c.group);
        }
    }
    // A 300-byte SysEx: 99 packets of CIN 4 (group from their first byte) and one of CIN 7 (group 0),
    // each a 3-byte event.
    std::vector<uint8_t> sysex;
    const std::vector<uint8_t> sysexBytes = bytesOf (sysexPackets (300, sysex));
    for (size_t i = 0; i < sysexBytes.size(); i += 4)
    {
        expected.push_back (hexOf ({ sysexBytes.begin() + long (i) + 1, sysexBytes.begin() + long (i) + 4 }));
        groups.push_back (sysexBytes[i] == 0x04 ? sysexBytes[i + 1] & 0x0Fu : 0u);
    }
    ASSERT_EQ (expected.size(), 14u + 100u);
    const std::string sysexText = hexOf (sysexBytes);

    Receiver first (rig.midiPath, "a", int (expected.size()));
    Receiver second (rig.midiPath, "b", int (expected.size()));
    ASSERT_TRUE (first.ready());
    ASSERT_TRUE (second.ready());
    midi_client::Pin third; // in this process: the events' channel groups too
    ASSERT_TRUE (third.open (rig.midiPath, true)) << third.error();
    ASSERT_EQ (rig.host->control ("midiin 1" + packets), "ok");
    // Control commands are bounded in length: the SysEx goes over in two parts.
    const size_t half = sysexText.size() / 2 + 1; // after the 50th packet's separator
    ASSERT_EQ (sysexText[half - 1], ' ');
    ASSERT_EQ (rig.host->control ("midiin 1 " + sysexText.substr (0, half - 1)), "ok");
    ASSERT_EQ (rig.host->control ("midiin 1 " + sysexText.substr (half)), "ok");
    for (Receiver* r : { &first, &second })
    {
        EXPECT_EQ (r->wait (10000), 0);
        std::vector<std::string> got = r->lines();
        ASSERT_FALSE (got.empty());
        got.erase (got.begin());
        EXPECT_EQ (got, expected);
    }
    std::vector<midi_client::Event> events;
    for (int i = 0; i < 100 && events.size() < expected.size(); ++i)
    {
        std::vector<midi_client::Event> more;
        ASSERT_TRUE (third.receive (more, 50)) << third.error();
        events.insert (events.end(), more.begin(), more.end());
    }
    ASSERT_EQ (events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i)
    {
        SCOPED_TRACE (expected[i]);
        EXPECT_EQ (hexOf (events[i].bytes), expected[i]);
        EXPECT_EQ (events[i].group, groups[i]);
    }
    EXPECT_EQ (third.dropped(), 0u);
}

TEST_P (MidiStream, AClientKilledWithOpenPinsLeavesNoStream)
{
    Rig rig (GetParam(), std::string ("kill-") + GetParam());
    ASSERT_TRUE (rig.stream()) << std::hex << rig.audio.lastStatus();
    const std::string baseline = rig.counts();
    {
        setenv ("TL_MIDI_HOLD_PINS", rig.midiPath.c_str(), 1);
        Receiver holder ("holder", std::vector<std::string> { "/proc/self/exe" });
        unsetenv ("TL_MIDI_HOLD_PINS");
        ASSERT_TRUE (holder.ready());
        Receiver listening (rig.midiPath, "kill-capture", 1, 60000);
        ASSERT_TRUE (listening.ready());
        EXPECT_EQ (rig.midiOut (4), "09 90 3c 40");
        EXPECT_NE (rig.counts(), baseline);
        holder.killNow();
        listening.killNow();
    }
    std::string now;
    for (int i = 0; i < 300 && (now = rig.counts()) != baseline; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_EQ (now, baseline);

    // The port works on: a new capture client gets the next note.
    Receiver next (rig.midiPath, "kill-next", 1);
    ASSERT_TRUE (next.ready());
    ASSERT_EQ (rig.host->control ("midiin 1 09 90 3c 40"), "ok");
    EXPECT_EQ (next.wait (5000), 0);
    EXPECT_EQ (next.lines(), (std::vector<std::string> { "ready", "90 3c 40" }));
}

TEST_P (MidiStream, ADetachWithOutputQueuedAndAPinOpenFailsThePin)
{
    Rig rig (GetParam(), std::string ("detach-") + GetParam());
    ASSERT_TRUE (rig.stream()) << std::hex << rig.audio.lastStatus();
    midi_client::Pin render, capture;
    ASSERT_TRUE (render.open (rig.midiPath, false)) << render.error();
    ASSERT_TRUE (capture.open (rig.midiPath, true)) << capture.error();
    // The instrument takes nothing from here on: what is sent stays queued until the instrument goes.
    ASSERT_EQ (rig.host->control ("set 1 midiout hold"), "ok");
    rig.host->control ("midiout 1"); // whatever came before
    std::vector<uint8_t> sysex;
    sysexPackets (12000, sysex); // within what a render pin holds
    ASSERT_TRUE (render.send (sysex)) << render.error();
    EXPECT_EQ (rig.host->control ("midiout 1"), "");
    ASSERT_EQ (rig.host->control ("detach 1"), "ok");

    // The host lives on, and the pins fail rather than hang.
    EXPECT_EQ (rig.host->control ("clients").empty(), false);
    bool sent = true;
    for (int i = 0; i < 300 && sent; ++i)
    {
        sent = render.send ({ 0x90, 0x3C, 0x40 });
        if (sent)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    EXPECT_FALSE (sent);
    std::vector<midi_client::Event> events;
    EXPECT_FALSE (capture.receive (events, 100));
    render.close();
    capture.close();
    rig.audio.close();
    EXPECT_FALSE (rig.host->control ("kstats").empty());
}

// Twenty instruments come and go, each with its MIDI port up and a render and a capture pin open when
// it leaves: the kernel's pool, IRPs and objects come back to what the first cycle left.
TEST (MidiStreamCycles, AttachDetachWithPortsUpLeavesTheKernelAtItsBaseline)
{
    DevhostProcess host ({}, "midi-port-cycles");
    ASSERT_TRUE (host.ready());
    auto counts = [&]
    {
        std::string out;
        std::istringstream in (host.control ("kstats"));
        std::string field;
        while (in >> field)
            if (field.rfind ("threads=", 0) != 0)
                out += field + " ";
        return out;
    };
    auto cycle = [&]
    {
        const std::string port = host.control ("attach korrim");
        ASSERT_EQ (port.rfind ("port ", 0), 0u) << port;
        std::vector<std::string> ports;
        for (int i = 0; i < 500 && ports.size() != 1; ++i)
        {
            ports.clear();
            ASSERT_TRUE (midi_client::listPorts (ports));
            if (ports.size() != 1)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        ASSERT_EQ (ports.size(), 1u);
        midi_client::Pin render, capture;
        ASSERT_TRUE (render.open (ports[0], false)) << render.error();
        ASSERT_TRUE (capture.open (ports[0], true)) << capture.error();
        EXPECT_TRUE (render.send ({ 0x90, 0x3C, 0x40 })) << render.error();
        EXPECT_EQ (host.control ("detach " + port.substr (5)), "ok");
        render.close();
        capture.close();
        for (int i = 0; i < 500 && !ports.empty(); ++i)
        {
            ports.clear();
            ASSERT_TRUE (midi_client::listPorts (ports));
            if (!ports.empty())
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        EXPECT_TRUE (ports.empty());
    };
    cycle(); // the first attach makes what the host keeps for good (registry, parameters)
    ASSERT_FALSE (HasFatalFailure());
    const std::string baseline = counts();
    for (int i = 0; i < 20 && !HasFatalFailure(); ++i)
        cycle();
    std::string now;
    for (int i = 0; i < 300 && (now = counts()) != baseline; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_EQ (now, baseline);
}

// The same while the instruments stream and their MIDI channel runs: each leaves in the middle of it.
TEST (MidiStreamCycles, AttachDetachWhileStreamingLeavesTheKernelAtItsBaseline)
{
    const tltest::ScopedTempFolder registry ("tl-midi-stream-cycles-");
    setenv ("TANDEMLINK_REGISTRY_DIR", registry.c_str(), 1);
    {
        DevhostProcess host ({}, "midi-stream-cycles");
        ASSERT_TRUE (host.ready());
        auto counts = [&]
        {
            std::string out;
            std::istringstream in (host.control ("kstats"));
            std::string field;
            while (in >> field)
                if (field.rfind ("threads=", 0) != 0)
                    out += field + " ";
            return out;
        };
        auto cycle = [&]
        {
            const std::string port = host.control ("attach korrim");
            ASSERT_EQ (port.rfind ("port ", 0), 0u) << port;
            const std::string n = port.substr (5);
            std::string audioPath, midiPath;
            for (int i = 0; i < 500 && (audioPath.empty() || midiPath.empty()); ++i)
            {
                std::vector<win32::DeviceInterfaceDetail> list;
                if (audioPath.empty() && win32::EnumerateDeviceInterfaces (kAudioInterface, list) && list.size() == 1)
                    audioPath = list[0].DevicePath;
                std::vector<std::string> ports;
                if (midiPath.empty() && midi_client::listPorts (ports) && ports.size() == 1)
                    midiPath = ports[0];
                if (audioPath.empty() || midiPath.empty())
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
            ASSERT_FALSE (audioPath.empty());
            ASSERT_FALSE (midiPath.empty());
            usbdrv_client::StreamingClient audio;
            ASSERT_TRUE (startStream (audio, audioPath)) << std::hex << audio.lastStatus();
            midi_client::Pin render, capture;
            ASSERT_TRUE (render.open (midiPath, false)) << render.error();
            ASSERT_TRUE (capture.open (midiPath, true)) << capture.error();
            ASSERT_TRUE (render.send ({ 0x90, 0x3C, 0x40 })) << render.error();
            std::string out;
            for (int i = 0; i < 300 && out.empty(); ++i)
                if ((out = host.control ("midiout " + n)).empty())
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
            EXPECT_EQ (out, "09 90 3c 40");
            EXPECT_EQ (host.control ("detach " + n), "ok");
            render.close();
            capture.close();
            audio.close();
            std::vector<std::string> ports = { "" };
            for (int i = 0; i < 500 && !ports.empty(); ++i)
            {
                ports.clear();
                ASSERT_TRUE (midi_client::listPorts (ports));
                if (!ports.empty())
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
            EXPECT_TRUE (ports.empty());
        };
        cycle();
        ASSERT_FALSE (HasFatalFailure());
        const std::string baseline = counts();
        for (int i = 0; i < 20 && !HasFatalFailure(); ++i)
            cycle();
        std::string now;
        for (int i = 0; i < 300 && (now = counts()) != baseline; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        EXPECT_EQ (now, baseline);
    }
    unsetenv ("TANDEMLINK_REGISTRY_DIR");
}

INSTANTIATE_TEST_SUITE_P (Instruments, MidiStream, ::testing::Values ("korrim", "vessik2"));
