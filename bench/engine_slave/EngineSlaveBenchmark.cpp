// The slave's buffer switch against its peers: the conversion path for 16 channels of 512 frames
// each way beside a memcpy of the same bytes, and a block exchanged with an editor process (post,
// the editor's answer, wait) beside a bare POSIX semaphore ping-pong between two processes.
#include "driver/NoDeviceDriver.h"
#include "slave/TandemlinkDeviceClient.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// Both constants size the rig's channel buffers and the memcpy, so the two sides of the first
// ratio keep moving the same amount of data when either is changed.
constexpr int kChannels = 16;
constexpr int kFrames = 512;

/** One instrument that opens and streams; no data port. */
class BenchDriver : public NoDeviceDriver
{
public:
    uint32_t getDeviceCount() override { return 1; }
    // The driver object itself serves as the handle, so openDevice can ignore its argument.
    DeviceHandle getDevice (uint32_t) override { return this; }
    bool getDeviceInfo (uint32_t, DeviceInfo& info) override
    {
        info.uid = uid;
        info.productId = 12;
        return true;
    }
    // The assignment is intended: it sets the flag and returns true. From then on the open and
    // streaming queries all answer from this one flag.
    bool openDevice (DeviceHandle) override { return open = true; }
    bool isDeviceOpen() override { return open; }
    bool isOpenForStreaming() override { return open; }
    bool openForStreaming() override { return open; }
    bool startStreaming (uint32_t) override { return true; }
    std::optional<ProtocolVersions> getDeviceProtocolVersions() override { return ProtocolVersions { 112, 2 }; }
    uint64_t uid = 0;
    bool open = false;
};

// Stands in for the link to a master process. Each call drops its arguments and returns true, so
// the client sees a working connection while no message cost enters the timings, and since
// setClient keeps no pointer, nothing here can call back into the client.
class NullMaster : public SlaveMasterCommunicationIfc
{
public:
    void setClient (Client*) override {}
    bool connect (const std::string&, int, int) override { return true; }
    bool sendDeviceAttached (uint64_t) override { return true; }
    bool sendTandemlinkProtocolVersion (uint64_t, uint16_t) override { return true; }
    bool sendNumberOfClients (uint64_t, uint16_t, uint16_t) override { return true; }
    bool sendDeviceOsVersion (uint64_t, int32_t, const std::string&) override { return true; }
    bool sendDeviceName (uint64_t, const std::string&) override { return true; }
    bool sendSlaveProcessStatus (uint64_t, uint32_t) override { return true; }
    bool sendProtocolVersion() override { return true; }
    bool sendHeartbeat (uint64_t) override { return true; }
    bool sendReportToken (uint64_t, uint64_t) override { return true; }
};

// A started device client with its buffers, built entirely in the constructor so that a benchmark
// loop only has to call once(). The clock hook captures this, so a Rig must stay at the address
// where it was built.
struct Rig
{
    explicit Rig (uint64_t uid)
    {
        auto driver = std::make_unique<BenchDriver>();
        driver->uid = uid;
        TandemlinkDeviceClient::Settings s;
        // The uid and product id given here are the same ones BenchDriver reports in
        // getDeviceInfo; change them together.
        s.uid = uid;
        s.productId = 12;
        s.bufferSize = kFrames;
        TandemlinkDeviceClient::Parts p;
        p.deviceDriver = std::move (driver);
        p.masterConnection = std::make_unique<NullMaster>();
        p.sharedMemory = std::make_unique<SharedMemoryOwner<SharedMemoryAudioData>>();
        TandemlinkDeviceClient::Hooks h;
        // Every reading of the clock is 300 ms later: the measurement gives up at once.
        h.clockMs = [this] { return clock += 300.0; };
        // A quit request from the client is ignored, so it can't end the benchmark process.
        h.requestQuit = [] {};
        client = std::make_unique<TandemlinkDeviceClient> (s, std::move (p), SlaveTiming {}, std::move (h));
        client->start();
        for (int ch = 0; ch < kChannels; ++ch)
        {
            inputs[ch].assign (kFrames, 0x12345678 + ch);
            outputs[ch].assign (kFrames, 0);
            ins[ch] = inputs[ch].data();
            outs[ch] = outputs[ch].data();
        }
        // Runs real buffer switches until the latency measurement reports finished, so that phase
        // stays out of the timed loops. The count is only an upper bound that keeps setup from
        // looping forever.
        for (int i = 0; i < 100000 && !client->getLatencyMeasurer().isFinished(); ++i)
            once();
        clock = 0;
    }
    void once()
    {
        DeviceDriverIfc::DataBlock in { inSide, sizeof (inSide) }, out { outSide, sizeof (outSide) };
        client->onIoBufferSwitch (kFrames, kChannels, ins, kChannels, outs, 0, &in, &out);
    }

    double clock = 0;
    std::unique_ptr<TandemlinkDeviceClient> client;
    // Samples are 32-bit integers. ins and outs point into these vectors, so they must not be
    // resized after the constructor has filled them.
    std::vector<int32_t> inputs[kChannels], outputs[kChannels];
    void* ins[kChannels] = {};
    void* outs[kChannels] = {};
    uint8_t inSide[256] = {};
    uint8_t outSide[256] = {};
};

// The process id sits above the low byte and k fills that byte, so parallel runs and the rigs
// within one run get different uids. Process id 0x1234 with k = 2 gives 0x7b00000000123402; k must
// stay below 256.
uint64_t benchUid (int k) { return 0x7b00000000000000ull | ((uint64_t)::getpid() << 8) | (uint64_t) k; }

// Filled by RatioReporter and read in main; 0 means that benchmark did not run. The values are in
// the unit each benchmark is registered with, microseconds at present, so both halves of a ratio
// must share one unit.
double gSwitchNs = 0, gMemcpyNs = 0, gExchangeNs = 0, gPingPongNs = 0;

void BM_BufferSwitch16x512 (benchmark::State& state)
{
    Rig rig (benchUid (1));
    for (auto _ : state)
        rig.once();
    // Eight bytes per channel and frame: four in and four out. One switch therefore counts 16 *
    // 512 * 8 = 65536 bytes, the size of the memcpy buffers.
    state.SetBytesProcessed ((int64_t) state.iterations() * kChannels * kFrames * 8);
}

void BM_MemcpySameBytes (benchmark::State& state)
{
    // What the switch moves: 16 x 512 samples in and out, each once.
    std::vector<uint8_t> a ((size_t) kChannels * kFrames * 8, 1), b (a.size());
    for (auto _ : state)
    {
        // The copied result is never read, so the two calls after it keep the optimizer from
        // dropping the memcpy.
        std::memcpy (b.data(), a.data(), a.size());
        benchmark::DoNotOptimize (b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) a.size());
}

/** An editor process: opens the block, sets the attached flag and answers every block. */
pid_t startEditor (const std::string& name)
{
    // The parent returns at once with the child's id and must kill and reap it. The child never
    // returns from this function: it leaves through _exit, which skips the destructors of the Rig
    // copied by fork, or loops until killed.
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    SharedMemoryUser<SharedMemoryAudioData> user;
    // A failed connect throws, so it is retried every 10 ms, up to 500 times or about 5 seconds.
    for (int i = 0; i < 500; ++i)
    {
        try
        {
            user.connect (name);
            break;
        }
        catch (...)
        {
            ::usleep (10000);
        }
    }
    if (user.getData() == nullptr)
        ::_exit (1);
    user.getData()->attached = 1;
    // Output is signalled only after a wait that returned true, so a timed-out wait just starts
    // the next one and never yields an answer without a block.
    for (;;)
        if (user.waitForInput (1000))
            user.signalOutput();
}

void BM_BlockExchangeWithEditor (benchmark::State& state)
{
    const uint64_t uid = benchUid (2);
    // The rig comes before the editor, so the latency measurement is over before the editor
    // process exists.
    Rig rig (uid);
    const pid_t editor = startEditor (makeAudioStreamId (uid));
    SharedMemoryUser<SharedMemoryAudioData> look;
    look.connect (makeAudioStreamId (uid));
    // Timing starts only once the editor has set its flag; otherwise the first iterations would
    // measure switches with no editor to answer.
    while (look.getData()->attached == 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    for (auto _ : state)
        rig.once();
    ::kill (editor, SIGKILL);
    ::waitpid (editor, nullptr, 0);
}

void BM_PosixSemaphorePingPong (benchmark::State& state)
{
    const std::string a = "/tl_bench_slave_a_" + std::to_string (::getpid()), b = "/tl_bench_slave_b_" + std::to_string (::getpid());
    // Both semaphores start at 0 and are opened before the fork, so the child inherits them and
    // each side blocks until the other posts. One iteration is a full round trip with two process
    // wakeups.
    sem_t* ping = ::sem_open (a.c_str(), O_CREAT, 0600, 0);
    sem_t* pong = ::sem_open (b.c_str(), O_CREAT, 0600, 0);
    const pid_t child = ::fork();
    if (child == 0)
    {
        for (;;)
        {
            ::sem_wait (ping);
            ::sem_post (pong);
        }
    }
    for (auto _ : state)
    {
        ::sem_post (ping);
        ::sem_wait (pong);
    }
    ::kill (child, SIGKILL);
    ::waitpid (child, nullptr, 0);
    ::sem_close (ping);
    ::sem_close (pong);
    ::sem_unlink (a.c_str());
    ::sem_unlink (b.c_str());
}

// Prints the normal console output and also keeps each benchmark's time per iteration for the
// ratios in main.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
        {
            const double ns = r.GetAdjustedRealTime();
            const std::string n = r.benchmark_name();
            // Matches on the prefix because the library appends the run's options to the name,
            // such as "/iterations:20000/real_time".
            if (n.find ("BM_BufferSwitch16x512") == 0)
                gSwitchNs = ns;
            else if (n.find ("BM_MemcpySameBytes") == 0)
                gMemcpyNs = ns;
            else if (n.find ("BM_BlockExchangeWithEditor") == 0)
                gExchangeNs = ns;
            else if (n.find ("BM_PosixSemaphorePingPong") == 0)
                gPingPongNs = ns;
        }
        ConsoleReporter::ReportRuns (runs);
    }
};
} // namespace

BENCHMARK (BM_BufferSwitch16x512)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MemcpySameBytes)->Unit (benchmark::kMicrosecond);
// Wall time is needed here because most of an exchange is spent waiting on another process, which
// this process's CPU time would miss. The fixed count avoids the trial runs that would repeat the
// fork and setup.
BENCHMARK (BM_BlockExchangeWithEditor)->Iterations (20000)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PosixSemaphorePingPong)->Iterations (20000)->UseRealTime()->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    // A command-line filter can leave either time at 0; the ratio is then skipped, which also
    // avoids dividing by zero.
    if (gMemcpyNs > 0 && gSwitchNs > 0)
        std::printf ("buffer switch 16 x 512 / memcpy of the same bytes: %.2fx\n", gSwitchNs / gMemcpyNs);
    if (gPingPongNs > 0 && gExchangeNs > 0)
        std::printf ("block exchange with an editor process / bare semaphore ping-pong: %.2fx\n", gExchangeNs / gPingPongNs);
    benchmark::Shutdown();
    return 0;
}
