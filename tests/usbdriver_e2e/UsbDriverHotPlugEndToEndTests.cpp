// Hot plug in real time: instruments come and go on the device host's control socket while a client
// process streams from each one and opens it again at every arrival. Nothing may hang or crash, and
// the kernel ends where it began.
#include "DevhostProcess.h"
#include "support/ScopedTempPath.h"
#include "midi_client/MidiClient.h"
#include "StreamingHost.h"
#include "usbdrv_client/StreamingClient.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/DeviceQuirks.h"
#include "usbdriver/StreamRecords.h"
#include "usbdriver/UsbDeviceId.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

namespace
{

using usbdrv_e2e::kDriverInterface;

// Frames a stream captures before the client reports it running.
constexpr uint32_t kReportFrames = 1024;
constexpr win32::NTSTATUS kStatusDeletePending = win32::NTSTATUS (0xC0000056);

// The client side, in its own process (TL_HOTPLUG_CLIENT set): one streaming session per interface
// that arrives, ended when the interface leaves, and a render and a capture pin on every MIDI port
// that appears, with a note sent and input awaited on each pass until the port fails. It reports on
// standard output, one line each: "stream PATH" once a session captures, "closed PATH" when it has
// closed its handles, "fail PATH STEP STATUS" when a step fails, and at the end "midi OPENED SENT".
// It ends when its standard input closes. With TL_HOTPLUG_CLIENT_TRACE set it writes each session's
// steps, with their times, to that file, for the test to show when a step does not come.
class ClientProcess
{
public:
    int run()
    {
        if (const char* path = getenv ("TL_HOTPLUG_CLIENT_TRACE"))
            traceFile.open (path, std::ios::app);
        const int id = win32::RegisterDeviceNotification (kDriverInterface,
                                                          [this] (const win32::DeviceChange& c)
                                                          {
                                                              if (c.arrived)
                                                                  arrive (c.DevicePath);
                                                              else
                                                                  leave (c.DevicePath);
                                                          });
        if (id == 0)
        {
            say ("fail - register 0");
            return 1;
        }
        std::thread midi ([this] { midiPorts(); });
        say ("ready");
        char b;
        while (read (0, &b, 1) > 0)
        {
        }
        quit = true;
        midi.join();
        win32::UnregisterDeviceNotification (id);
        std::vector<std::unique_ptr<Session>> all;
        {
            std::lock_guard<std::mutex> lock (mutex);
            for (auto& s : sessions)
                s->stop = true;
            all.swap (sessions);
        }
        for (auto& s : all)
            s->thread.join();
        say ("midi " + std::to_string (midiOpened) + " " + std::to_string (midiSent));
        return 0;
    }

private:
    struct Session
    {
        std::string path;
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    void say (const std::string& line)
    {
        trace ("say " + line);
        std::lock_guard<std::mutex> lock (outMutex);
        std::printf ("%s\n", line.c_str());
        std::fflush (stdout);
    }

    void trace (const std::string& line)
    {
        std::lock_guard<std::mutex> lock (traceMutex);
        if (!traceFile.is_open())
            return;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - started).count();
        traceFile << ms << " ms: " << line << std::endl;
    }

    void arrive (const std::string& path)
    {
        trace ("arrived " + path);
        auto s = std::make_unique<Session>();
        s->path = path;
        Session* raw = s.get();
        std::lock_guard<std::mutex> lock (mutex);
        // Sessions that have ended are joined here.
        for (auto it = sessions.begin(); it != sessions.end();)
        {
            if ((*it)->stop && (*it)->thread.joinable() && ended.count (it->get()))
            {
                (*it)->thread.join();
                ended.erase (it->get());
                it = sessions.erase (it);
            }
            else
            {
                ++it;
            }
        }
        s->thread = std::thread ([this, raw] { stream (*raw); });
        sessions.push_back (std::move (s));
    }

    void leave (const std::string& path)
    {
        trace ("left " + path);
        std::lock_guard<std::mutex> lock (mutex);
        for (auto& s : sessions)
            if (s->path == path)
                s->stop = true;
    }

    void stream (Session& s)
    {
        usbdrv_client::StreamingClient client;
        auto fail = [&] (const char* step)
        {
            char status[16];
            std::snprintf (status, sizeof status, "%08X", unsigned (client.lastStatus()));
            say ("fail " + s.path + " " + step + " " + status);
        };
        // The interface is there before the device has started, which turns openers away meanwhile.
        bool opened = client.open (s.path);
        int retries = 0;
        for (; retries < 500 && !opened && !s.stop && client.lastStatus() == kStatusDeletePending; ++retries)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
            opened = client.open (s.path);
        }
        trace (s.path + ": opened " + (opened ? "" : "not ") + "after " + std::to_string (retries) + " retries");
        const bool formatSet = opened && setFormat (client);
        if (opened)
            trace (s.path + ": format " + (formatSet ? "set" : "not set"));
        if (!opened)
            fail ("open");
        else if (!formatSet)
            fail ("format");
        else if (!client.attach (256))
            fail ("attach");
        else
        {
            trace (s.path + ": attached");
            auto nextTrace = std::chrono::steady_clock::now() + std::chrono::seconds (1);
            std::vector<int32_t> in (size_t (4096) * 32), out;
            uint64_t captured = 0, written = 0;
            bool reported = false;
            while (!s.stop)
            {
                client.waitForAudio (20);
                captured += client.readCapture (in.data(), 4096);
                const AudioSM::Geometry& g = client.outputGeometry();
                if (g.channels && written < captured + 1024)
                {
                    const uint32_t count = uint32_t (captured + 1024 - written);
                    out.assign (size_t (count) * g.channels, 0);
                    for (uint32_t i = 0; i < count; ++i)
                        for (uint32_t ch = 0; ch < g.channels; ++ch)
                            out[size_t (i) * g.channels + ch] = usbdrv_e2e::pattern (int (ch), written + i, 24);
                    written += client.writeOutput (out.data(), count);
                }
                if (!reported && captured >= kReportFrames)
                {
                    reported = true;
                    say ("stream " + s.path);
                }
                if (!reported && std::chrono::steady_clock::now() >= nextTrace)
                {
                    trace (s.path + ": " + std::to_string (captured) + " frames captured");
                    nextTrace += std::chrono::seconds (1);
                }
            }
            // The device may be gone already: a detach that fails is fine, the close must return.
            client.detach();
        }
        client.close();
        say ("closed " + s.path);
        std::lock_guard<std::mutex> lock (mutex);
        s.stop = true;
        ended.insert (&s);
    }

    // The MIDI ports as they come and go, polled; a port whose pins failed is opened again when it is
    // listed once more (its instrument came back).
    void midiPorts()
    {
        struct Port
        {
            midi_client::Pin render, capture;
            bool seen = false;
        };
        std::map<std::string, std::unique_ptr<Port>> ports;
        while (!quit)
        {
            std::vector<std::string> listed;
            midi_client::listPorts (listed);
            for (auto& [path, port] : ports)
                port->seen = false;
            for (const std::string& path : listed)
            {
                auto& port = ports[path];
                if (!port)
                    port = std::make_unique<Port>();
                port->seen = true;
                if (!port->render.isOpen() && port->render.open (path, false) && port->capture.open (path, true))
                    ++midiOpened;
            }
            for (auto it = ports.begin(); it != ports.end();)
            {
                Port& p = *it->second;
                std::vector<midi_client::Event> events;
                const bool ok =
                    p.render.isOpen() && p.capture.isOpen() && p.render.send ({ 0x90, 0x3C, 0x40 }) && p.capture.receive (events, 2);
                midiSent += ok ? 1 : 0;
                if (!ok)
                {
                    p.render.close();
                    p.capture.close();
                }
                it = p.seen || ok ? std::next (it) : ports.erase (it);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    // The first generation streams 2/2 x 16 bit, the second 12/12 x 32 bit, both at 48 kHz.
    static bool setFormat (usbdrv_client::StreamingClient& client)
    {
        StreamSettings state {};
        DeviceDescriptorRecord descriptor {};
        win32::DWORD got = 0;
        if (!win32::DeviceIoControl (client.asioHandle(), QVIOCTL_READ_STREAM_STATE, nullptr, 0, &state, sizeof state, &got) ||
            !win32::DeviceIoControl (client.asioHandle(), QVIOCTL_GET_DEVICE_DESCRIPTOR, nullptr, 0, &descriptor, sizeof descriptor, &got))
            return false;
        const bool second = UsbDeviceId (descriptor.idVendor, descriptor.idProduct, descriptor.bcdDevice).isTandemlink2Device();
        StreamFormat wanted = state.channels;
        wanted.rate = 48000;
        wanted.inChannels = wanted.outChannels = second ? 12 : 2;
        wanted.inRes = wanted.outRes = second ? 32 : 16;
        return win32::DeviceIoControl (client.asioHandle(), QVIOCTL_SET_CHANNELS, nullptr, 0, &wanted, sizeof wanted, &got);
    }

    std::mutex mutex;
    std::vector<std::unique_ptr<Session>> sessions;
    std::set<Session*> ended;
    std::mutex outMutex;
    std::mutex traceMutex;
    std::ofstream traceFile;
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::atomic<bool> quit { false };
    uint64_t midiOpened = 0, midiSent = 0;
};

struct ClientMode : ::testing::Environment
{
    void SetUp() override
    {
        if (getenv ("TL_HOTPLUG_CLIENT"))
            _exit (ClientProcess().run());
    }
};
[[maybe_unused]] ::testing::Environment* const kClientMode = ::testing::AddGlobalTestEnvironment (new ClientMode);

// The client process as the test sees it: its lines, read with a time limit; closing its input ends it.
class Client
{
public:
    Client()
    {
        int in[2], out[2];
        if (pipe2 (in, O_CLOEXEC) != 0 || pipe2 (out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, in[0], 0);
        posix_spawn_file_actions_adddup2 (&actions, out[1], 1);
        setenv ("TL_HOTPLUG_CLIENT", "1", 1);
        char self[] = "/proc/self/exe";
        char* argv[] = { self, nullptr };
        if (posix_spawn (&pid, self, &actions, nullptr, argv, environ) != 0)
            pid = -1;
        unsetenv ("TL_HOTPLUG_CLIENT");
        posix_spawn_file_actions_destroy (&actions);
        close (in[0]);
        close (out[1]);
        input = in[1];
        output = out[0];
    }
    ~Client()
    {
        endInput();
        if (pid > 0 && wait (5000) < 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        if (output >= 0)
            close (output);
    }

    // The next line, or "" when none came within `ms`.
    std::string line (int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
        for (;;)
        {
            const size_t nl = pending.find ('\n');
            if (nl != std::string::npos)
            {
                std::string l = pending.substr (0, nl);
                pending.erase (0, nl + 1);
                return l;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now()).count();
            if (left <= 0 || output < 0)
                return "";
            pollfd p { output, POLLIN, 0 };
            if (poll (&p, 1, int (left)) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = read (output, buffer, sizeof buffer);
            if (n <= 0)
                return "";
            pending.append (buffer, size_t (n));
        }
    }
    void endInput()
    {
        if (input >= 0)
            close (input);
        input = -1;
    }
    // Its exit code once it ended within `ms`, else -1.
    int wait (int ms)
    {
        for (int i = 0; i < ms / 10 && pid > 0; ++i)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return -1;
    }

    pid_t pid = -1;

private:
    int input = -1, output = -1;
    std::string pending;
};

// Every kstats field; the first cycle makes what the host keeps for good (registry, parameters).
std::string kernelCounts (DevhostProcess& host) { return host.control ("kstats"); }

} // namespace

// A temporary registry and the host's log, removed when the test ends, also on failure.
struct HotPlugEndToEnd : ::testing::Test
{
    tltest::ScopedTempFolder folder { "tl-usbdrv-hotplug-" };
    std::string log = (folder / "devhost.log").string();
    std::string clientTrace = (folder / "client.trace").string();

    void SetUp() override
    {
        setenv ("TANDEMLINK_REGISTRY_DIR", folder.c_str(), 1);
        setenv ("TL_HOTPLUG_CLIENT_TRACE", clientTrace.c_str(), 1);
    }
    // Whether the host still runs, the end of its log and the end of the client's trace: what a failed
    // step says of them.
    std::string hostState (DevhostProcess& host)
    {
        std::string state = "\nhost: ";
        int status = 0;
        if (host.pid > 0 && waitpid (host.pid, &status, WNOHANG) == host.pid)
        {
            host.pid = -1;
            state += "ended, status " + std::to_string (status);
        }
        else
            state += host.pid > 0 ? "running" : "ended";
        return state + "\nend of its log:\n" + tail (log, 6000) + "\nend of the client's trace:\n" + tail (clientTrace, 3000);
    }
    // The last `bytes` of a file.
    static std::string tail (const std::string& path, size_t bytes)
    {
        std::ifstream in (path);
        const std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        return text.substr (text.size() > bytes ? text.size() - bytes : 0);
    }
    void TearDown() override
    {
        unsetenv ("TANDEMLINK_REGISTRY_DIR");
        unsetenv ("TL_HOTPLUG_CLIENT_TRACE");
    }
};

TEST_F (HotPlugEndToEnd, HundredCyclesOfTwoInstrumentsWhileAClientStreamsLeaveTheKernelAtItsBaseline)
{
    {
        DevhostProcess host ({}, "usbdrv-hotplug", log);
        ASSERT_TRUE (host.ready());
        Client client;
        ASSERT_GT (client.pid, 0);
        // The test framework's banner comes first.
        std::string first;
        while (!(first = client.line (5000)).empty() && first != "ready")
        {
        }
        ASSERT_EQ (first, "ready");

        // One cycle: both instruments arrive, the client streams from each, then they leave (in turns
        // the one or the other first, a little later each time) and the client closes each session.
        // Every fourth cycle they leave at once, while the client may still be opening them.
        auto cycle = [&] (int n)
        {
            const bool early = n % 4 == 3;
            const char* const kinds[] = { "korrim", "korrim2" };
            std::vector<std::string> ports;
            for (const char* kind : kinds)
            {
                const std::string answer = host.control (std::string ("attach ") + kind);
                ASSERT_EQ (answer.rfind ("port ", 0), 0u) << "cycle " << n << ": " << answer << hostState (host);
                ports.push_back (answer.substr (5));
            }
            for (int streams = 0; streams < 2 && !early; ++streams)
            {
                const std::string l = client.line (10000);
                ASSERT_EQ (l.rfind ("stream ", 0), 0u) << "cycle " << n << ": " << l << hostState (host);
            }
            // The instruments send MIDI to the MIDI driver on the way out.
            for (const std::string& p : ports)
                ASSERT_EQ (host.control ("midiin " + p + " 09 90 3c 40 08 80 3c 00"), "ok");
            if (!early)
                std::this_thread::sleep_for (std::chrono::milliseconds (n % 5 * 4));
            if (n % 2)
                std::swap (ports[0], ports[1]);
            for (const std::string& p : ports)
                ASSERT_EQ (host.control ("detach " + p), "ok") << "cycle " << n;
            // A session cut short may report its stream or a failed step before it closes.
            for (int closed = 0; closed < 2;)
            {
                const std::string l = client.line (10000);
                const bool cut = early && (l.rfind ("stream ", 0) == 0 || l.rfind ("fail ", 0) == 0);
                ASSERT_TRUE (cut || l.rfind ("closed ", 0) == 0) << "cycle " << n << ": " << l;
                closed += cut ? 0 : 1;
            }
        };
        cycle (0);
        ASSERT_FALSE (HasFatalFailure());
        // The baseline is taken once the first cycle's work has ended and the client's files are closed.
        std::string baseline;
        bool settled = false;
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
             !(settled = (baseline = kernelCounts (host)).find ("threads=0 ") != std::string::npos &&
                         baseline.find (" handles=0 ") != std::string::npos) &&
             std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        ASSERT_TRUE (settled) << baseline;
        for (int n = 1; n <= 100 && !HasFatalFailure(); ++n)
            cycle (n);
        ASSERT_FALSE (HasFatalFailure()) << hostState (host);
        client.endInput();
        // The MIDI ports were served through most arrivals.
        const std::string midi = client.line (10000);
        unsigned long long opened = 0, sent = 0;
        EXPECT_EQ (std::sscanf (midi.c_str(), "midi %llu %llu", &opened, &sent), 2) << midi;
        EXPECT_GE (opened, 50u) << midi;
        EXPECT_GE (sent, opened) << midi;
        EXPECT_EQ (client.wait (10000), 0);
        std::string now;
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
             (now = kernelCounts (host)) != baseline && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        EXPECT_EQ (now, baseline);

        // The host quits by itself and reports what the drivers left behind; a bug check on the way
        // fails the soak here and in the host's exit status.
        EXPECT_EQ (host.control ("dbgcount *** BUGCHECK"), "0");
        EXPECT_EQ (host.control ("quit"), "ok");
        int status = -1;
        for (int i = 0; i < 1000 && host.pid > 0; ++i)
            if (waitpid (host.pid, &status, WNOHANG) == host.pid)
                host.pid = -1;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        EXPECT_EQ (host.pid, -1);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;
    }
    std::ifstream in (log);
    const std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    EXPECT_NE (text.find ("tandemlink-devhost: ready"), std::string::npos) << text;
    EXPECT_EQ (text.find ("POOL LEAK"), std::string::npos) << text;
    const size_t bugCheck = text.find ("BUGCHECK ");
    EXPECT_EQ (bugCheck, std::string::npos) << text.substr (bugCheck == std::string::npos ? 0 : bugCheck, 4000);
}
