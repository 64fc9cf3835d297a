// The engine's block round trip on a simulated Korrim. The device host runs stepped; the benchmark
// steps its clock one period at a time and is itself the editor, copying input 0 to output 0. With
// the instrument looping its outputs back to its inputs after D frames, a pulse the editor sends once
// comes back every D + R frames, R being the round trip from the instrument's input through the
// driver, the slave and the editor to the instrument's output. The floor is one input period, one
// output period and the USB driver's output queue (its heartbeat times its output requests).
// The driver client places the editor's output in the driver's output ring a fixed number of frames
// ahead of the input it answers (the write offset the ASIO driver computes for the instrument), so the
// round trip is that offset whenever the output is in time: a late slave or editor shows as missing
// output, never as a longer trip. The benchmark prints the offset's terms beyond the floor, and where
// the frames wait on their way out, from the device host's stamps (the editor's block, the driver's
// submission of the transfer that carries them, the bus frame they are played in). It runs at the
// driver's default performance mode (3 ms heartbeat, 3 output requests) and at its shortest (1 ms, 2).
// The slave's CPU is taken with the clock at real-time pace, for 1, 3 and 6 Korrims at once (one
// slave each, one editor each), per period and per thread of the slave.
#include "asio_common/Latency.h"
#include "ipc/IpcConnectionAsyncData.h"
#include "ipc/IpcSocket.h"
#include "ipc/SharedMemoryCommon.h"
#include "ipc/SharedMemoryConnection.h"
#include "support/TemporaryHome.h"
#include "win32/Device.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint64_t kFirstUid = 0x4b520000000de300ull;
constexpr int kPeriod = 96; // frames: two USB frames at 48 kHz
// The device host's step counts 125 us microframes: eight to a 1 ms frame.
constexpr int kPeriodMicroframes = kPeriod / 48 * 8;
constexpr int kLoopDelay = 96;     // frames from the instrument's output back to its input
constexpr int kHeartbeatMs = 3;    // the driver's default output heartbeat (PerformanceMode_USB_LEN)
constexpr int kOutputRequests = 3; // its default output requests (PerformanceMode_USB_NUM)
constexpr uint16_t kKorrimVendor = 0x1935, kKorrimProduct = 0x0008;

// The monotonic clock in milliseconds, the one the slave stamps its blocks with.
double monotonicMs()
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return double (t.tv_sec) * 1e3 + double (t.tv_nsec) / 1e6;
}

std::string dword (const char* name, uint32_t v)
{
    char line[96];
    std::snprintf (line, sizeof line, "V %s 4 %02X%02X%02X%02X\n", name, v & 255, v >> 8 & 255, v >> 16 & 255, v >> 24 & 255);
    return line;
}

bool portInUse (int port)
{
    std::string answer;
    char command[128];
    std::snprintf (command, sizeof command, "exec 3<>/dev/tcp/127.0.0.1/%d", port);
    return std::system ((std::string ("bash -c '") + command + "' 2>/dev/null").c_str()) == 0;
}

std::string hexUid (uint64_t uid, bool upper)
{
    char text[24];
    std::snprintf (text, sizeof text, upper ? "%016llX" : "%016llx", (unsigned long long) uid);
    return text;
}

// utime + stime in microseconds of a /proc stat file (a process or one of its threads).
double statCpuMicros (const std::string& statPath)
{
    std::ifstream stat (statPath);
    std::string line;
    std::getline (stat, line);
    const auto close = line.rfind (')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest (line.substr (close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
    {
        if (i == 14)
            utime = std::stoull (field);
        if (i == 15)
            stime = std::stoull (field);
    }
    return double (utime + stime) * 1e6 / double (sysconf (_SC_CLK_TCK));
}

// Each thread of a process: its id, its name and its CPU so far in microseconds.
struct ThreadCpu
{
    std::string name;
    double micros = 0;
};

std::map<pid_t, ThreadCpu> threadCpu (pid_t pid)
{
    std::map<pid_t, ThreadCpu> threads;
    std::error_code ec;
    const fs::path task = "/proc/" + std::to_string (pid) + "/task";
    for (const auto& e : fs::directory_iterator (task, ec))
    {
        ThreadCpu t;
        std::ifstream comm (e.path() / "comm");
        std::getline (comm, t.name);
        t.micros = statCpuMicros ((e.path() / "stat").string());
        threads[pid_t (std::stol (e.path().filename().string()))] = t;
    }
    return threads;
}

std::string control (const std::string& command)
{
    std::string answer;
    win32::DevhostControl (command, answer);
    return answer;
}

// The editor: copies input 0 to output 0, sends one pulse when asked, notes where pulses arrive.
struct Editor : IpcConnectionAudioDataCommon::Client
{
    std::atomic<uint32_t> blocks { 0 };
    std::atomic<int> frames { 0 };
    std::atomic<int> latency { 0 };
    std::atomic<bool> sendPulse { false };
    // The device host's 1 ms bus frame at the end of the step this block belongs to (stepped clock).
    std::atomic<uint64_t> busFrame { 0 };
    // Milliseconds from the slave's buffer switch to this block, and spent in it, summed over blocks.
    std::atomic<double> handOffMs { 0 }, processMs { 0 };
    std::mutex lock;
    std::vector<int64_t> arrivals;
    std::vector<uint64_t> arrivalBusFrames;
    uint64_t sentBusFrame = 0;
    bool high = false;

    void audioFormatChanged (IpcConnectionAudioDataCommon&, int, int) override {}
    void processAudioBlock (IpcConnectionAudioDataCommon&, SharedMemoryAudioData& b) override
    {
        const double start = monotonicMs();
        handOffMs = handOffMs + (start - b.time);
        const int n = std::min<int> (b.frames, kSharedAudioMaxFrames);
        frames = n;
        latency = b.latency;
        const int64_t base = int64_t (b.bufferSwitchCounter) * n;
        for (int i = 0; i < n; ++i)
        {
            const float v = b.inputs[0][i];
            const bool now = std::fabs (v) > 0.5f;
            if (now && !high)
            {
                std::lock_guard<std::mutex> g (lock);
                arrivals.push_back (base + i);
                arrivalBusFrames.push_back (busFrame);
            }
            high = now;
            b.outputs[0][i] = v;
        }
        if (n > 0 && sendPulse.exchange (false))
        {
            b.outputs[0][0] = 0.9f;
            std::lock_guard<std::mutex> g (lock);
            sentBusFrame = busFrame;
        }
        processMs = processMs + (monotonicMs() - start);
        blocks.fetch_add (1);
    }
};

// One editor's connection to one slave.
struct Link
{
    uint64_t uid = 0;
    std::unique_ptr<IpcConnectionAudioData> audio;
    std::unique_ptr<SharedMemoryAudioConnection> shared;
    Editor editor;
};

struct Rig
{
    std::optional<tltest::TemporaryHome> temporaryHome;
    fs::path home;
    pid_t devhost = -1, engine = -1;
    std::string error;
    std::vector<std::unique_ptr<Link>> links;
    bool stepped = true;
    std::atomic<bool> stepping { false };
    std::atomic<int> stepMs { 2 };
    std::thread stepper;

    Editor& editor() { return links.front()->editor; }

    static pid_t spawn (const std::vector<std::string>& args, const std::string& log)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);
        pid_t pid = -1;
        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        return pid;
    }

    static void end (pid_t& pid, int graceMs)
    {
        if (pid <= 0)
            return;
        kill (pid, SIGTERM);
        for (int i = 0; i < graceMs / 10; ++i)
        {
            if (waitpid (pid, nullptr, WNOHANG) == pid)
            {
                pid = -1;
                return;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
        pid = -1;
    }

    std::vector<pid_t> slaves() const
    {
        std::vector<pid_t> found;
        for (const auto& e : fs::directory_iterator ("/proc"))
        {
            const std::string name = e.path().filename();
            if (name.find_first_not_of ("0123456789") != std::string::npos)
                continue;
            std::ifstream stat (e.path() / "stat");
            std::string line;
            std::getline (stat, line);
            const auto close = line.rfind (')');
            if (close == std::string::npos)
                continue;
            std::istringstream rest (line.substr (close + 2));
            char state;
            pid_t parent = 0;
            rest >> state >> parent;
            if (parent == engine)
                found.push_back (pid_t (std::stol (name)));
        }
        return found;
    }

    static double cpuMicros (pid_t pid) { return statCpuMicros ("/proc/" + std::to_string (pid) + "/stat"); }

    // instruments Korrims with two outputs each; the clock stepped by the benchmark or at real time.
    bool start (int instruments, bool steppedClock, int heartbeatMs = kHeartbeatMs, int outputRequests = kOutputRequests)
    {
        stepped = steppedClock;
        if (portInUse (46000))
            return fail ("port 46000 is in use");
        try
        {
            temporaryHome.emplace();
        }
        catch (const std::exception& e)
        {
            return fail (e.what());
        }
        home = temporaryHome->path();
        const fs::path config = home / ".config" / "Zandorix Tandemlink";
        fs::create_directories (config);
        fs::create_directories (home / "registry");
        std::ofstream (config / "Global.settings") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                                      "  <VALUE name=\"LogLevel\" val=\"info\"/>\n</PROPERTIES>\n";
        // The Korrims with two outputs, and the buffer size held at one period.
        const std::string service = "System\\CurrentControlSet\\Services\\ZANDORIX_TANDEMLINK_USB";
        std::ofstream reg (home / "registry" / "HKEY_LOCAL_MACHINE.reg");
        reg << "TANDEMLINK REGISTRY 1\nK\nK System\nK System\\CurrentControlSet\nK System\\CurrentControlSet\\Services\nK " << service
            << "\nK " << service << "\\Parameters\n"
            << dword ("DefBufferSize", kPeriod) << dword ("DefBufferSize_Force", 1)
            << dword ("PerformanceMode_USB_LEN", uint32_t (heartbeatMs)) << dword ("PerformanceMode_USB_NUM", uint32_t (outputRequests))
            << "K " << service << "\\Parameters_1935_0008\n";
        for (int k = 0; k < instruments; ++k)
            reg << "K " << service << "\\Parameters_1935_0008_" << hexUid (kFirstUid + uint64_t (k), true) << "\n"
                << dword ("Frequency", 48000) << dword ("InChannels", 2) << dword ("OutChannels", 2) << dword ("InResolution", 16)
                << dword ("OutResolution", 16) << dword ("Configuration", 1);
        reg.close();
        setenv ("TANDEMLINK_DEVHOST_SOCKET", (home / "devhost.sock").c_str(), 1);
        setenv ("TANDEMLINK_REGISTRY_DIR", (home / "registry").c_str(), 1);
        setenv ("TANDEMLINK_ENGINE_DIALOGS", "stderr", 1);

        std::vector<std::string> devhostArgs { TL_DEVHOST_BINARY, "--socket", (home / "devhost.sock").string() };
        for (int k = 0; k < instruments; ++k)
        {
            devhostArgs.push_back ("--instrument");
            devhostArgs.push_back ("korrim,uid=" + hexUid (kFirstUid + uint64_t (k), false));
        }
        if (stepped)
            devhostArgs.push_back ("--stepped");
        devhost = spawn (devhostArgs, (home / "devhost.log").string());
        if (devhost <= 0)
            return fail ("the device host did not start");
        for (int i = 0; i < 100 && control ("clients").empty(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        if (control ("clients").empty())
            return fail ("the device host does not answer");
        // A stepped clock runs at about real-time pace until the editor steps it itself.
        stepping = stepped;
        if (stepped)
            stepper = std::thread (
                [this]
                {
                    while (stepping)
                    {
                        const int ms = stepMs;
                        if (ms > 0)
                        {
                            control ("step " + std::to_string (kPeriodMicroframes));
                            std::this_thread::sleep_for (std::chrono::milliseconds (ms));
                        }
                        else
                            std::this_thread::sleep_for (std::chrono::milliseconds (1));
                    }
                });
        engine = spawn ({ TL_ENGINE_BINARY }, (home / "engine.log").string());
        if (engine <= 0)
            return fail ("the engine did not start");
        for (int k = 0; k < instruments; ++k)
        {
            links.push_back (std::make_unique<Link>());
            links.back()->uid = kFirstUid + uint64_t (k);
            if (!connect (*links.back()))
                return false;
        }
        // Until every slave has measured its latency.
        const auto until = Clock::now() + std::chrono::seconds (30 + 5 * instruments);
        for (auto& link : links)
        {
            while (link->editor.latency == 0 && Clock::now() < until)
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            if (link->editor.latency == 0)
                return fail ("the slave of " + hexUid (link->uid, false) + " measured no latency in time");
        }
        return true;
    }

    // The editor of one instrument: the slave's connection data from the master, then its ports.
    bool connect (Link& link)
    {
        const std::string uid = hexUid (link.uid, false);
        std::string ports;
        for (int i = 0; i < 300 && ports.find ("audioPort=") == std::string::npos; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            ports = run (std::string (TL_ENGINE_CLIENT) + " --timeout 2000 connect " + uid);
        }
        const auto at = ports.find ("audioPort=");
        const auto id = ports.find ("audioStreamId=");
        if (at == std::string::npos || id == std::string::npos)
            return fail ("the engine gave no connection for " + uid + ": " + ports);
        const int audioPort = std::atoi (ports.c_str() + at + 10);
        std::string streamId = ports.substr (id + 14);
        streamId = streamId.substr (0, streamId.find_first_of (" \n"));

        // The master answers before its slave listens.
        for (int i = 0; i < 150; ++i)
        {
            link.audio = std::make_unique<IpcConnectionAudioData> (std::make_unique<IpcSocket>());
            if (link.audio->connect ("127.0.0.1", audioPort))
                break;
            link.audio.reset();
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
        if (!link.audio)
            return fail ("the audio port of " + uid + " did not accept");
        link.shared = std::make_unique<SharedMemoryAudioConnection> (std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>());
        link.shared->setClient (&link.editor);
        for (int i = 0; i < 100 && !link.shared->connect (streamId); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        if (!link.shared->isConnected())
            return fail ("the audio block " + streamId + " did not open");
        link.shared->start();
        return true;
    }

    // A 32-bit value of the registry store under a key; the fallback when it is not there.
    uint32_t registryDword (const std::string& key, const std::string& name, uint32_t fallback) const
    {
        std::ifstream in (home / "registry" / "HKEY_LOCAL_MACHINE.reg");
        std::string line;
        bool inKey = false;
        while (std::getline (in, line))
        {
            if (line.rfind ("K", 0) == 0)
                inKey = line == "K " + key;
            else if (inKey && line.rfind ("V " + name + " 4 ", 0) == 0 && line.size() >= name.size() + 13)
            {
                const std::string hex = line.substr (name.size() + 5, 8);
                uint32_t v = 0;
                for (int b = 3; b >= 0; --b)
                    v = v << 8 | uint32_t (std::stoul (hex.substr (size_t (b) * 2, 2), nullptr, 16));
                return v;
            }
        }
        return fallback;
    }

    static std::string run (const std::string& command)
    {
        std::string out;
        FILE* p = popen ((command + " 2>&1").c_str(), "r");
        if (!p)
            return out;
        char buffer[512];
        while (std::fgets (buffer, sizeof buffer, p))
            out += buffer;
        pclose (p);
        return out;
    }

    bool fail (const std::string& what)
    {
        error = what;
        return false;
    }

    int stepsWithoutBlock = 0;
    uint64_t lastBusFrame = 0;

    // Steps one period and waits until the editor has served the block it produced.
    bool stepOnePeriod()
    {
        const uint32_t before = editor().blocks;
        // The block may be served before the answer comes: its frame is set ahead.
        editor().busFrame = lastBusFrame + kPeriodMicroframes / 8;
        const std::string answer = control ("step " + std::to_string (kPeriodMicroframes));
        if (answer.rfind ("frame ", 0) == 0)
            lastBusFrame = std::stoull (answer.substr (6));
        const auto until = Clock::now() + std::chrono::milliseconds (200);
        while (editor().blocks == before && Clock::now() < until)
            std::this_thread::yield();
        if (editor().blocks == before)
            ++stepsWithoutBlock;
        return editor().blocks != before;
    }

    ~Rig()
    {
        stepping = false;
        if (stepper.joinable())
            stepper.join();
        for (auto& link : links)
        {
            if (link->shared)
            {
                link->shared->setClient (nullptr);
                link->shared->closeConnection();
            }
            if (link->audio)
                link->audio->closeConnection();
        }
        const std::vector<pid_t> seen = engine > 0 ? slaves() : std::vector<pid_t> {};
        end (engine, 10000);
        for (pid_t p : seen)
            for (int i = 0; i < 100 && kill (p, 0) == 0; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
        end (devhost, 5000);
        // The home goes with the rig; after a failure its logs are kept in a copy.
        if (!error.empty() && !home.empty())
        {
            std::string kept = (fs::temp_directory_path() / "tl_roundtrip_logs_XXXXXX").string();
            std::error_code ec;
            if (mkdtemp (kept.data()) != nullptr)
                fs::copy (home, kept, fs::copy_options::recursive, ec);
            std::fprintf (stderr, "engine round trip: %s; logs kept in %s\n", error.c_str(), kept.c_str());
        }
    }
};

// The device host's frame-stamped output check: "out P@F/S ... in P@F ...", position, bus frame and,
// for the output, the bus frame the driver submitted the transfer in.
struct Edge
{
    uint64_t position = 0, busFrame = 0, submitted = 0;
};
struct Edges
{
    std::vector<Edge> output, input;
};

Edges readEdges (const std::string& answer)
{
    Edges e;
    std::istringstream in (answer);
    std::string token;
    std::vector<Edge>* into = nullptr;
    while (in >> token)
    {
        if (token == "out" || token == "in")
            into = token == "out" ? &e.output : &e.input;
        else if (const auto at = token.find ('@'); into && at != std::string::npos)
        {
            Edge edge;
            edge.position = std::stoull (token.substr (0, at));
            edge.busFrame = std::stoull (token.substr (at + 1));
            if (const auto slash = token.find ('/', at); slash != std::string::npos)
                edge.submitted = std::stoull (token.substr (slash + 1));
            into->push_back (edge);
        }
    }
    return e;
}

void skipAll (benchmark::State& state, const std::string& why)
{
    state.SkipWithError (why.c_str());
    for (auto _ : state)
    {
    }
}

// Halvings of a buffer size until it is at most 32 frames.
int halvings (int frames)
{
    int h = 0;
    for (; frames > 32; frames /= 2)
        ++h;
    return h;
}

// Arguments: the driver's heartbeat in ms and its output requests (its performance mode).
void EngineRoundTrip (benchmark::State& state)
{
    const int heartbeatMs = int (state.range (0));
    const int outputRequests = int (state.range (1));
    Rig rig;
    if (!rig.start (1, true, heartbeatMs, outputRequests))
        return skipAll (state, rig.error);
    Editor& editor = rig.editor();
    double roundTrip = 0;
    constexpr double kBusFramesPerPeriod = kPeriod / 48.0;
    const auto periods = [] (double busFrames) { return busFrames / kBusFramesPerPeriod; };
    for (auto _ : state)
    {
        // The editor steps the clock now: one period, then the block it made.
        rig.stepMs = 0;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        control ("set 1 loopback " + std::to_string (kLoopDelay));
        for (int i = 0; i < 50; ++i)
            rig.stepOnePeriod();
        {
            std::lock_guard<std::mutex> g (editor.lock);
            editor.arrivals.clear();
            editor.arrivalBusFrames.clear();
        }
        control ("audio 1 reset");
        const uint32_t blocksBefore = editor.blocks;
        const double handOffBefore = editor.handOffMs, processBefore = editor.processMs;
        editor.sendPulse = true;
        for (int i = 0; i < 400; ++i)
        {
            rig.stepOnePeriod();
            std::lock_guard<std::mutex> g (editor.lock);
            if (editor.arrivals.size() >= 3)
                break;
        }
        std::vector<int64_t> arrivals;
        std::vector<uint64_t> arrivalBus;
        uint64_t sentBus = 0;
        {
            std::lock_guard<std::mutex> g (editor.lock);
            arrivals = editor.arrivals;
            arrivalBus = editor.arrivalBusFrames;
            sentBus = editor.sentBusFrame;
        }
        const Edges edges = readEdges (control ("audio 1 edges"));
        control ("set 1 loopback off");
        if (arrivals.size() < 2)
        {
            state.SkipWithError ("the pulse did not come back twice");
            break;
        }
        roundTrip = double (arrivals[1] - arrivals[0] - kLoopDelay) / kPeriod;
        // Where the second pass waits, in bus frames (two to a period): from the editor's block to the
        // instrument's output, inside the instrument beyond the loop-back's delay, and from the
        // instrument's input to the editor's block. The first pass, from the editor's pulse, beside it.
        if (edges.output.size() >= 2 && edges.input.size() >= 2)
        {
            const Edge& out = edges.output[1];
            state.counters["split editor_to_instrument_periods"] = periods (double (out.busFrame) - double (arrivalBus[0]));
            // The road out: in the driver's output ring until the driver fills the transfer that carries
            // the frames (at its submission), then in the driver's queue until the frame it is due in.
            state.counters["split road client_ring_periods"] = periods (double (out.submitted) - double (arrivalBus[0]));
            state.counters["split road driver_queue_periods"] = periods (double (out.busFrame) - double (out.submitted));
            state.counters["split instrument_beyond_delay_periods"] =
                periods (double (edges.input[1].busFrame) - double (out.busFrame) - kLoopDelay / 48.0);
            state.counters["split instrument_to_editor_periods"] = periods (double (arrivalBus[1]) - double (edges.input[1].busFrame));
            state.counters["split frame_in_editor_block"] = double (arrivals[1] % kPeriod);
            state.counters["split first_pass editor_to_instrument_periods"] =
                periods (double (edges.output[0].busFrame) - double (sentBus));
            state.counters["split first_pass instrument_to_editor_periods"] =
                periods (double (arrivalBus[0]) - double (edges.input[0].busFrame));
        }
        else
            state.counters["split missing"] = 1;
        // The slave's hand-off to the editor and the editor's own time, in real time per block: the
        // block's place in the ring is fixed, so neither adds to the trip while the output is in time.
        if (const uint32_t served = editor.blocks - blocksBefore; served > 0)
        {
            constexpr double kPeriodMs = kPeriod / 48.0;
            state.counters["split road slave_handoff_periods"] = (editor.handOffMs - handOffBefore) / served / kPeriodMs;
            state.counters["split road plugin_periods"] = (editor.processMs - processBefore) / served / kPeriodMs;
        }
    }
    // The output queue as the driver keeps it in its settings: heartbeat milliseconds times requests.
    const std::string parameters = "System\\CurrentControlSet\\Services\\ZANDORIX_TANDEMLINK_USB\\Parameters";
    const uint32_t heartbeat = rig.registryDword (parameters, "PerformanceMode_USB_LEN", uint32_t (heartbeatMs));
    const uint32_t requests = rig.registryDword (parameters, "PerformanceMode_USB_NUM", uint32_t (outputRequests));
    const double floor = 2.0 + double (heartbeat * requests * 48) / kPeriod;
    state.counters["output_queue_ms"] = double (heartbeat * requests);
    state.counters["buffer_frames"] = editor.frames.load();
    state.counters["round_trip_periods"] = roundTrip;
    state.counters["floor_periods"] = floor;
    state.counters["ratio"] = floor > 0 ? roundTrip / floor : 0;
    state.counters["ratio_to_goal_1.3"] = floor > 0 ? roundTrip / floor / 1.3 : 0;
    // The floor's parts, and what the measurement holds beyond them.
    state.counters["floor input_periods"] = 1.0;
    state.counters["floor output_periods"] = 1.0;
    state.counters["floor output_queue_periods"] = floor - 2.0;
    state.counters["beyond_floor_periods"] = roundTrip - floor;
    state.counters["steps_without_block"] = rig.stepsWithoutBlock;
    // The write offset the driver client computes for a Korrim at this mode and buffer size, and its
    // terms beyond the floor: the output request one more than the count (the driver submits while
    // no more than the count are pending), one 1 ms frame, the heartbeat once per halving of the
    // buffer down to 32 frames, and 32 frames less than the floor's input and output periods.
    PerformanceMode mode;
    mode.setLength (heartbeat);
    mode.setCount (requests);
    asio_common::LatencyInfo latency;
    latency.bufferSize = uint32_t (kPeriod);
    asio_common::computeLatencies (mode, UsbDeviceId (kKorrimVendor, kKorrimProduct, 0), 0, latency, 48000, false);
    const double offset = double (latency.outputOffset) / kPeriod;
    state.counters["write_offset_periods"] = offset;
    state.counters["round_trip_less_write_offset_periods"] = roundTrip - offset;
    state.counters["write_offset ratio_to_floor"] = floor > 0 ? offset / floor : 0;
    state.counters["offset beyond extra_output_request_periods"] = double (48 * heartbeat) / kPeriod;
    state.counters["offset beyond one_frame_periods"] = 48.0 / kPeriod;
    state.counters["offset beyond buffer_halvings_periods"] = double (48 * halvings (kPeriod) * int (heartbeat)) / kPeriod;
    state.counters["offset beyond less_than_two_periods"] = double (kPeriod - 32 - 2 * kPeriod) / kPeriod;
    state.counters["offset beyond_floor_periods"] = offset - floor;
    // The slave's own measurement of the driver's path (its marker, answered after the same delay):
    // what is left of the round trip beyond it is the editor's hand-off.
    state.counters["slave_measured_driver_periods"] = double (editor.latency.load() - kLoopDelay) / kPeriod;
    state.counters["beyond_driver_periods"] = roundTrip - double (editor.latency.load() - kLoopDelay) / kPeriod;
}

// The slaves' CPU with the clock at real-time pace: per slave and period, against the limit of 5 %
// of a period, and for the first slave per thread.
void EngineSlaveCpu (benchmark::State& state)
{
    const int instruments = int (state.range (0));
    Rig rig;
    if (!rig.start (instruments, false))
        return skipAll (state, rig.error);
    constexpr double kPeriodMicros = kPeriod * 1e6 / 48000.0;
    double perSlave = 0, worst = 0;
    std::map<std::string, double> perThread;
    for (auto _ : state)
    {
        std::vector<pid_t> slaves = rig.slaves();
        if (int (slaves.size()) != instruments)
        {
            state.SkipWithError ("not one slave per instrument");
            break;
        }
        std::sort (slaves.begin(), slaves.end());
        std::vector<double> before;
        std::vector<uint32_t> blocksBefore;
        for (pid_t p : slaves)
            before.push_back (Rig::cpuMicros (p));
        for (auto& link : rig.links)
            blocksBefore.push_back (link->editor.blocks);
        const auto threadsBefore = threadCpu (slaves[0]);
        std::this_thread::sleep_for (std::chrono::seconds (10));
        const auto threadsAfter = threadCpu (slaves[0]);
        double cpu = 0;
        for (size_t k = 0; k < slaves.size(); ++k)
        {
            const double c = Rig::cpuMicros (slaves[k]) - before[k];
            cpu += c;
            worst = std::max (worst, c);
        }
        uint32_t periods = 0;
        for (size_t k = 0; k < rig.links.size(); ++k)
            periods += rig.links[k]->editor.blocks - blocksBefore[k];
        if (periods == 0)
        {
            state.SkipWithError ("no blocks reached the editors");
            break;
        }
        const double periodsPerSlave = double (periods) / instruments;
        perSlave = cpu / double (periods);
        worst /= periodsPerSlave;
        // Threads that share a name (unnamed ones carry the program's) are told apart by their order.
        std::map<std::string, int> seen;
        for (const auto& [tid, t] : threadsAfter)
        {
            const auto was = threadsBefore.find (tid);
            const std::string key = t.name + " #" + std::to_string (++seen[t.name]);
            perThread[key] += (t.micros - (was != threadsBefore.end() ? was->second.micros : 0)) / periodsPerSlave;
        }
        state.counters["periods_per_second"] = periodsPerSlave / 10.0;
    }
    state.counters["instruments"] = instruments;
    state.counters["slave_cpu_us_per_period"] = perSlave;
    state.counters["worst_slave_us_per_period"] = worst;
    state.counters["slave_cpu_percent_of_period"] = perSlave / kPeriodMicros * 100.0;
    state.counters["ratio_to_5_percent"] = perSlave / kPeriodMicros * 100.0 / 5.0;
    for (const auto& [name, micros] : perThread)
        state.counters["thread " + name + " us_per_period"] = micros;
}

} // namespace

BENCHMARK (EngineRoundTrip)
    ->Args ({ kHeartbeatMs, kOutputRequests })
    ->Args ({ 1, 2 })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK (EngineSlaveCpu)->Arg (1)->Arg (3)->Arg (6)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
