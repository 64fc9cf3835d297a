// The client library streaming in real time on the device host: a recording owner on the audio
// thread, the driver's input ring read bit-exact, the output received by the instrument.
#include "DevhostProcess.h"
#include "support/ScopedTempPath.h"
#include "StreamCheck.h"

#include "asio_client/DeviceIo.h"
#include "asio_client/QVWinDevice.h"
#include "support/TestUtil.h"
#include "usbdriver/DispatchRequests.h"
#include "win32/Registry.h"
#include "win32/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace asio_client;
using stream_check::RecordingOwner;

namespace
{

std::map<std::string, uint64_t> parseCounts (const std::string& text)
{
    std::map<std::string, uint64_t> m;
    std::istringstream in (text);
    std::string key;
    uint64_t value;
    while (in >> key >> value)
        m[key] = value;
    return m;
}

struct StreamHost
{
    tltest::ScopedTempFolder folder;
    std::unique_ptr<DevhostProcess> process;
    InterfaceEntry entry;
    explicit StreamHost (const std::string& tag, const std::string& instrument = "korrim") : folder ("tl-client-stream-" + tag + "-")
    {
        setenv ("TANDEMLINK_REGISTRY_DIR", folder.c_str(), 1);
        win32::RegistryStore::shared().setFolder (folder / "client");
        win32::setRegistryElevated (true);
        process = std::make_unique<DevhostProcess> (std::vector<std::string> { "--instrument", instrument }, "client-stream-" + tag);
        if (!process->ready())
            return;
        Win32DeviceIo io;
        for (int i = 0; i < 500 && entry.path.empty(); ++i)
        {
            std::vector<InterfaceEntry> list;
            if (io.enumerate (DeviceInterfaceGuid, list) && list.size() == 1)
                entry = list[0];
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }
    ~StreamHost()
    {
        process.reset();
        unsetenv ("TANDEMLINK_REGISTRY_DIR");
    }
    bool ready() const { return process && !entry.path.empty(); }
    std::map<std::string, uint64_t> audio() { return parseCounts (process->control ("audio 1")); }
};

// An opened device of this process, released on scope exit.
struct Device
{
    QVWinDevice* d;
    explicit Device (const InterfaceEntry& e) : d (new QVWinDevice (nullptr, QVString (e.path.c_str()), e.devInst, true)) { d->retain(); }
    ~Device()
    {
        d->stopStreaming();
        d->release (true);
        d->QVObject::release();
    }
    QVWinDevice* operator->() const { return d; }
    bool openWith (StreamFormat& format, asio_common::AsioRegistry* settings)
    {
        if (!d->initialize() || !d->open())
            return false;
        uint8_t state[72] = {};
        return d->applyStreamFormat (format, settings, state);
    }
};

void runFor (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); }

struct Format
{
    uint32_t in, out, bits;
    uint32_t seconds; // one format streams a 10 s soak; the other shows the same in 2 s
};

class ClientStreaming : public ::testing::TestWithParam<Format>
{
};

} // namespace

// The format's seconds through the library's audio thread: every input frame on the pattern with a
// contiguous counter, every output frame received by the instrument without a mismatch or a break.
TEST_P (ClientStreaming, ARecordingOwnerStreamsBitExact)
{
    const Format fmt = GetParam();
    StreamHost host ("ten" + std::to_string (fmt.in) + "-" + std::to_string (fmt.bits));
    ASSERT_TRUE (host.ready());
    StreamFormat format { 48000, fmt.in, fmt.out, 0, fmt.bits, fmt.bits };
    RecordingOwner owner (format, 256, true);
    Device dev (host.entry);
    ASSERT_TRUE (dev.openWith (format, owner.settingsRegistry()));
    ASSERT_TRUE (dev->start (&owner, true));
    runFor (500);
    owner.restart();
    ASSERT_EQ (host.process->control ("audio 1 reset"), "ok");
    runFor (int (fmt.seconds) * 1000);
    const auto c = owner.counts();
    const auto out = host.audio();
    EXPECT_TRUE (dev->stopStreaming());
    // All but the last second's frames: the driver and the instrument may still hold those.
    const uint32_t wanted = 48000u * (fmt.seconds - 1);
    EXPECT_GE (c.frames, wanted) << c.text();
    EXPECT_EQ (c.bad, 0u) << c.text();
    EXPECT_EQ (c.breaks, 0u) << c.text();
    EXPECT_EQ (c.zeros, 0u) << c.text();
    EXPECT_LE (c.maxFrames, 16384u);
    EXPECT_GE (out.at ("verified"), wanted) << host.process->control ("audio 1");
    EXPECT_EQ (out.at ("bad"), 0u) << host.process->control ("audio 1");
    EXPECT_EQ (out.at ("breaks"), 0u) << host.process->control ("audio 1");
    const auto check = parseCounts (host.process->control ("outcheck 1"));
    EXPECT_GE (check.at ("verified"), wanted);
    EXPECT_EQ (check.at ("mismatches"), 0u);
    EXPECT_EQ (host.process->control ("dbgcount BUGCHECK"), "0");
}

INSTANTIATE_TEST_SUITE_P (Korrim, ClientStreaming, ::testing::Values (Format { 2, 2, 24, 10 }, Format { 2, 2, 16, 2 }),
                          [] (const ::testing::TestParamInfo<Format>& i)
                          {
                              return std::to_string (i.param.in) + "x" + std::to_string (i.param.out) + "_" +
                                     std::to_string (i.param.bits) + "_" + std::to_string (i.param.seconds) + "s";
                          });

namespace
{

// A client process of one build of the library; its stdout read line by line, killed if still running.
class ClientProcess
{
public:
    explicit ClientProcess (std::vector<std::string> args)
    {
        int out[2], in[2];
        if (pipe (out) != 0)
            return;
        if (pipe (in) != 0)
        {
            close (out[0]);
            close (out[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, out[1], 1);
        posix_spawn_file_actions_adddup2 (&actions, in[0], 0);
        posix_spawn_file_actions_addclose (&actions, out[0]);
        posix_spawn_file_actions_addclose (&actions, in[1]);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        close (out[1]);
        close (in[0]);
        readFd = out[0];
        writeFd = in[1];
    }
    ~ClientProcess()
    {
        if (writeFd >= 0)
            close (writeFd);
        if (pid > 0)
        {
            for (int i = 0; i < 300 && pid > 0; ++i)
            {
                if (waitpid (pid, nullptr, WNOHANG) == pid)
                    pid = -1;
                else
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
            if (pid > 0)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
        }
        if (readFd >= 0)
            close (readFd);
    }
    // The next line starting with `key`, or "" when the process says nothing more in time.
    std::string waitFor (const std::string& key, int ms = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
        for (;;)
        {
            const size_t nl = buffered.find ('\n');
            if (nl != std::string::npos)
            {
                std::string line = buffered.substr (0, nl);
                buffered.erase (0, nl + 1);
                lines += line + "\n";
                if (line.rfind (key, 0) == 0)
                    return line;
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now()).count();
            if (left <= 0 || readFd < 0)
                return "";
            pollfd p { readFd, POLLIN, 0 };
            if (poll (&p, 1, int (left)) <= 0)
                return "";
            char chunk[512];
            const ssize_t n = read (readFd, chunk, sizeof chunk);
            if (n <= 0)
                return "";
            buffered.append (chunk, size_t (n));
        }
    }
    void say (const std::string& line)
    {
        if (writeFd >= 0)
            (void) !write (writeFd, (line + "\n").data(), line.size() + 1);
    }
    std::string lines; // everything read so far, for failure messages

private:
    pid_t pid = -1;
    int readFd = -1, writeFd = -1;
    std::string buffered;
};

std::vector<std::string> clientArgs (const char* binary, const InterfaceEntry& e, int ms, const char* output,
                                     std::vector<std::string> more = {})
{
    std::vector<std::string> a = { binary, e.path, std::to_string (e.devInst), std::to_string (ms), output };
    a.insert (a.end(), more.begin(), more.end());
    return a;
}

// The starting pieces of every two-process case: the host, and this process streaming the pattern.
struct SharedStream
{
    StreamHost host;
    StreamFormat format { 48000, 2, 2, 0, 24, 24 };
    RecordingOwner owner { format, 256, true };
    std::unique_ptr<Device> dev;
    explicit SharedStream (const std::string& tag) : host (tag) {}
    bool start()
    {
        if (!host.ready())
            return false;
        dev = std::make_unique<Device> (host.entry);
        return dev->openWith (format, owner.settingsRegistry()) && (*dev)->start (&owner, true);
    }
};

} // namespace

// The ASIO build (this process) and the engine build (another) stream one instrument together: both
// read the input bit-exact, the instrument receives the mix (this pattern and the other's silence)
// bit-exact, and no second engine-build client opens, in that process or a third one.
TEST (ClientStreamingTwoProcesses, AsioAndEngineBuildsStreamOneInstrumentTogether)
{
    SharedStream s ("two");
    ASSERT_TRUE (s.start());
    ClientProcess engine (clientArgs (TL_ENGINE_CLIENT_BINARY, s.host.entry, 5000, "silence"));
    ASSERT_EQ (engine.waitFor ("open"), "open 1") << engine.lines;
    EXPECT_EQ (engine.waitFor ("second"), "second 0") << engine.lines;
    ASSERT_EQ (engine.waitFor ("started"), "started 1") << engine.lines;
    std::this_thread::sleep_for (std::chrono::milliseconds (400));
    s.owner.restart();
    ASSERT_EQ (s.host.process->control ("audio 1 reset"), "ok");
    {
        ClientProcess third (clientArgs (TL_ENGINE_CLIENT_BINARY, s.host.entry, 100, "silence"));
        EXPECT_EQ (third.waitFor ("open"), "open 0") << third.lines;
    }
    const std::string counts = engine.waitFor ("frames");
    ASSERT_FALSE (counts.empty()) << engine.lines;
    const auto mine = s.owner.counts();
    const auto theirs = parseCounts (counts);
    EXPECT_GE (theirs.at ("frames"), 48000u * 4) << counts;
    EXPECT_EQ (theirs.at ("bad"), 0u) << counts;
    EXPECT_EQ (theirs.at ("breaks"), 0u) << counts;
    EXPECT_EQ (theirs.at ("zeros"), 0u) << counts;
    EXPECT_GE (mine.frames, 48000u * 4) << mine.text();
    EXPECT_EQ (mine.bad, 0u) << mine.text();
    EXPECT_EQ (mine.breaks, 0u) << mine.text();
    EXPECT_EQ (mine.zeros, 0u) << mine.text();
    const auto out = s.host.audio();
    EXPECT_GE (out.at ("verified"), 48000u * 4) << s.host.process->control ("audio 1");
    EXPECT_EQ (out.at ("bad"), 0u) << s.host.process->control ("audio 1");
    EXPECT_EQ (out.at ("breaks"), 0u) << s.host.process->control ("audio 1");
    // An ASIO-build client of another process streams beside this one.
    ClientProcess asio (clientArgs (TL_ASIO_CLIENT_BINARY, s.host.entry, 1000, "silence"));
    EXPECT_EQ (asio.waitFor ("open"), "open 1") << asio.lines;
    EXPECT_EQ (asio.waitFor ("second"), "second 1") << asio.lines;
    const auto other = parseCounts (asio.waitFor ("frames"));
    EXPECT_GE (other.count ("frames") ? other.at ("frames") : 0, 40000u) << asio.lines;
    EXPECT_EQ (other.count ("bad") ? other.at ("bad") : 1, 0u) << asio.lines;
}

// Exclusive input claimed by the engine-build client: its input stays bit-exact, this client's input
// is silence while its ring goes on advancing; given up, the input comes back.
TEST (ClientStreamingTwoProcesses, AnExclusiveInputClaimSilencesTheOtherClient)
{
    SharedStream s ("exclusive");
    ASSERT_TRUE (s.start());
    ClientProcess engine (clientArgs (TL_ENGINE_CLIENT_BINARY, s.host.entry, 2000, "silence", { "claim" }));
    ASSERT_EQ (engine.waitFor ("started"), "started 1") << engine.lines;
    std::this_thread::sleep_for (std::chrono::milliseconds (400));
    s.owner.restart();
    std::this_thread::sleep_for (std::chrono::milliseconds (1000));
    const auto silenced = s.owner.counts();
    const auto theirs = parseCounts (engine.waitFor ("frames"));
    EXPECT_EQ (engine.waitFor ("exclusive"), "exclusive 1") << engine.lines;
    EXPECT_GE (theirs.count ("frames") ? theirs.at ("frames") : 0, 48000u) << engine.lines;
    EXPECT_EQ (theirs.count ("bad") ? theirs.at ("bad") : 1, 0u) << engine.lines;
    EXPECT_EQ (theirs.count ("zeros") ? theirs.at ("zeros") : 1, 0u) << engine.lines;
    EXPECT_GE (silenced.frames, 40000u) << silenced.text();
    EXPECT_EQ (silenced.zeros, silenced.frames) << silenced.text();
    EXPECT_EQ ((*s.dev)->isExclusiveInputOwner(), 0);
    // The claim given up: this client hears the input again.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    s.owner.restart();
    std::this_thread::sleep_for (std::chrono::milliseconds (800));
    const auto back = s.owner.counts();
    EXPECT_GE (back.frames, 20000u) << back.text();
    EXPECT_EQ (back.zeros, 0u) << back.text();
    EXPECT_EQ (back.bad, 0u) << back.text();
}

// The device mutex is one across builds and processes: while the engine-build process holds it, this
// process's open waits, and goes on once it is given back.
TEST (ClientStreamingTwoProcesses, BothBuildsMeetOneDeviceMutex)
{
    StreamHost host ("mutex");
    ASSERT_TRUE (host.ready());
    ClientProcess holder (clientArgs (TL_ENGINE_CLIENT_BINARY, host.entry, 0, "silence", { "hold" }));
    ASSERT_EQ (holder.waitFor ("held"), "held 1") << holder.lines;
    Device dev (host.entry);
    std::atomic<bool> opened { false };
    std::thread t ([&] { opened = dev->initialize() && dev->open(); });
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    EXPECT_FALSE (opened.load());
    holder.say ("go");
    t.join();
    EXPECT_TRUE (opened.load());
}

// A host that falls more than a ring behind: the device skips one ring of input and keeps the output
// aligned, the stream goes on bit-exact after the one break, and no buffer switch is offered more
// frames than the ring holds.
TEST (ClientStreamingRing, AHostFallingARingBehindSkipsOneRing)
{
    StreamHost host ("skip");
    ASSERT_TRUE (host.ready());
    StreamFormat format { 48000, 2, 2, 0, 24, 24 };
    RecordingOwner owner (format, 256, true);
    Device dev (host.entry);
    ASSERT_TRUE (dev.openWith (format, owner.settingsRegistry()));
    ASSERT_TRUE (dev->start (&owner, true));
    AudioSM::Geometry ring;
    ASSERT_TRUE (dev->driverGeometry (ring));
    runFor (500);
    owner.restart();
    ASSERT_EQ (host.process->control ("audio 1 reset"), "ok");
    runFor (200);
    // Stalled for longer than the ring lasts.
    owner.stallOnce (int (uint64_t (ring.frames) * 1000 / 48000) + 150);
    runFor (1500);
    const auto c = owner.counts();
    EXPECT_EQ (c.bad, 0u) << c.text();
    EXPECT_EQ (c.breaks, 1u) << c.text();
    EXPECT_EQ (c.zeros, 0u) << c.text();
    EXPECT_LE (c.maxFrames, ring.frames) << c.text();
    const auto out = host.audio();
    EXPECT_EQ (out.at ("bad"), 0u) << host.process->control ("audio 1");
    // Caught up: a second without a break either way.
    ASSERT_EQ (host.process->control ("audio 1 reset"), "ok");
    owner.restart();
    runFor (1000);
    const auto after = owner.counts();
    EXPECT_GE (after.frames, 40000u) << after.text();
    EXPECT_EQ (after.bad + after.breaks + after.zeros, 0u) << after.text();
    const auto outAfter = host.audio();
    EXPECT_GE (outAfter.at ("verified"), 40000u) << host.process->control ("audio 1");
    EXPECT_EQ (outAfter.at ("bad") + outAfter.at ("breaks"), 0u) << host.process->control ("audio 1");
}

namespace
{
// A window that records the notices a device posts, and drops each posted reference as the device
// manager does.
struct NoticeWindow
{
    static inline std::vector<win32::UINT> messages;
    win32::HWND window = nullptr;
    NoticeWindow()
    {
        messages.clear();
        win32::WNDCLASSA wc {};
        wc.lpfnWndProc = [] (win32::HWND w, win32::UINT m, win32::WPARAM wp, win32::LPARAM lp) -> win32::LRESULT
        {
            if (m >= win32::WM_USER + 1 && m <= win32::WM_USER + 5)
            {
                messages.push_back (m);
                if (auto* d = reinterpret_cast<QVWinDevice*> (lp))
                    d->QVObject::release();
                return 0;
            }
            return win32::DefWindowProcA (w, m, wp, lp);
        };
        wc.lpszClassName = "ClientStreamNoticeWindow";
        win32::RegisterClassA (&wc);
        window = win32::CreateWindowExA (0, wc.lpszClassName, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }
    ~NoticeWindow()
    {
        pump (0);
        win32::DestroyWindow (window);
        win32::UnregisterClassA ("ClientStreamNoticeWindow", nullptr);
    }
    void pump (int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
        do
        {
            win32::MSG msg;
            while (win32::PeekMessageA (&msg, nullptr, 0, 0, win32::PM_REMOVE))
                win32::DispatchMessageA (&msg);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        } while (std::chrono::steady_clock::now() < end);
    }
};
} // namespace

// The driver's notices while streaming: a repaired stream posts only the reset notice; the format set
// again at the current rate posts nothing; every posted reference is dropped once handled.
TEST (ClientStreamingNotices, WhileStreamingARepairPostsOnlyTheResetNotice)
{
    StreamHost host ("notice");
    ASSERT_TRUE (host.ready());
    NoticeWindow notices;
    ASSERT_NE (notices.window, nullptr);
    StreamFormat format { 48000, 2, 2, 0, 24, 24 };
    RecordingOwner owner (format, 256, true);
    auto* d = new QVWinDevice (notices.window, QVString (host.entry.path.c_str()), host.entry.devInst, true);
    d->retain();
    // A new name is noticed after everything the driver noted before it: once its notice is handled
    // (and taken off the list again), so is every notice posted before it.
    int renames = 0;
    const auto handleEarlierNotices = [&]
    {
        asio_client::DispatchRecord rename {};
        rename.request = EPT_SetDeviceName;
        std::snprintf (reinterpret_cast<char*> (rename.payload), sizeof rename.payload, "Renamed %d", ++renames);
        if (!d->dispatch (&rename))
            return false;
        const auto renamed = [&] { return !NoticeWindow::messages.empty() && NoticeWindow::messages.back() == win32::WM_USER + 5; };
        const bool seen = tltest::waitUntil (
            [&]
            {
                notices.pump (0);
                return renamed();
            });
        if (seen)
            NoticeWindow::messages.pop_back();
        return seen;
    };
    ASSERT_TRUE (d->initialize() && d->open());
    uint8_t state[72] = {};
    ASSERT_TRUE (d->applyStreamFormat (format, owner.settingsRegistry(), state));
    ASSERT_TRUE (d->start (&owner, true));
    ASSERT_TRUE (handleEarlierNotices());
    const int32_t references = d->refCount();
    NoticeWindow::messages.clear();

    // The same format set once more through a handle of its own: the rate has not changed.
    {
        Win32DeviceIo io;
        win32::HANDLE h = io.open (host.entry.path);
        ASSERT_NE (h, win32::INVALID_HANDLE_VALUE);
        StreamFormat same = format;
        EXPECT_TRUE (io.ioctl (h, QVIOCTL_SET_CHANNELS, nullptr, 0, &same, sizeof same, nullptr));
        io.close (h);
    }
    ASSERT_TRUE (handleEarlierNotices());
    EXPECT_TRUE (NoticeWindow::messages.empty()) << NoticeWindow::messages.size() << " notices, first " << NoticeWindow::messages[0];

    // Input that stops: the driver repairs the stream while it lasts and tells its clients.
    ASSERT_EQ (host.process->control ("fault 1 drop 81"), "ok");
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            notices.pump (0);
            return !NoticeWindow::messages.empty();
        }));
    ASSERT_EQ (host.process->control ("clear 1"), "ok");
    ASSERT_TRUE (handleEarlierNotices());
    ASSERT_FALSE (NoticeWindow::messages.empty());
    for (win32::UINT m : NoticeWindow::messages)
        EXPECT_EQ (m, win32::WM_USER + 1);
    EXPECT_EQ (d->refCount(), references);
    d->stopStreaming();
    d->release (true);
    d->QVObject::release();
}

// The Korrim MKII streams over interrupt endpoints: two seconds through the library in the format the
// instrument comes up in, input bit-exact and the output received without a mismatch (the interrupt
// transport's 10 s soak is the driver's own end-to-end program). Its output ring carries 24-bit samples
// in the 32-bit format, so the owner plays the 24-bit pattern.
TEST (ClientStreamingMkII, ARecordingOwnerStreamsBitExact)
{
    StreamHost host ("mk2", "korrim2");
    ASSERT_TRUE (host.ready());
    Device dev (host.entry);
    ASSERT_TRUE (dev->initialize() && dev->open());
    StreamSettings state {};
    ASSERT_TRUE (dev->readStreamState (reinterpret_cast<uint8_t*> (&state)));
    StreamFormat format = state.channels;
    format.rate = 48000;
    // A second-generation device in performance mode 3/3 at 256 frames places its output 1062 ahead.
    RecordingOwner owner (format, 256, true, 1062, 24);
    uint8_t before[72] = {};
    ASSERT_TRUE (dev->applyStreamFormat (format, owner.settingsRegistry(), before));
    ASSERT_TRUE (dev->start (&owner, true));
    runFor (500);
    owner.restart();
    ASSERT_EQ (host.process->control ("audio 1 reset"), "ok");
    dev->takeUnderrunCount();
    runFor (2000);
    const auto c = owner.counts();
    const auto out = host.audio();
    const uint64_t missing = uint64_t (dev->takeUnderrunCount());
    EXPECT_TRUE (dev->stopStreaming());
    SCOPED_TRACE (std::to_string (format.inChannels) + " in, " + std::to_string (format.outChannels) + " out, " +
                  std::to_string (format.inRes) + " bits");
    EXPECT_GE (c.frames, 48000u) << c.text();
    EXPECT_EQ (c.bad, 0u) << c.text();
    EXPECT_EQ (c.breaks, 0u) << c.text();
    EXPECT_EQ (c.zeros, 0u) << c.text();
    EXPECT_GE (out.at ("verified"), 48000u) << host.process->control ("audio 1");
    EXPECT_EQ (out.at ("bad"), 0u) << host.process->control ("audio 1");
    // Every break in the output's counter is a deadline the owner missed on a loaded machine: output
    // frames the driver found unwritten, or a unit whose running count did not follow.
    EXPECT_LE (out.at ("breaks"), missing + out.at ("countbreaks")) << host.process->control ("audio 1") << " missing " << missing;
    EXPECT_EQ (host.process->control ("dbgcount BUGCHECK"), "0");
}
