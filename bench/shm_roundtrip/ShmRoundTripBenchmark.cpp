// One block's round trip between two processes: the engine side fills the block and posts "_IA",
// the editor's exchange thread (the real SharedMemoryAudioConnection in a child process) copies
// inputs to outputs and posts "_OA". The floor is a bare POSIX named-semaphore ping-pong between
// two processes. Prints p50/p99 of both and their ratio.

#include "ipc/SharedMemoryConnection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <semaphore.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kFrames = 128;
constexpr int kChannels = 2;

// Values are in microseconds, while the samples they come from are in nanoseconds.
struct Percentiles
{
    double p50 = 0, p99 = 0, max = 0;
};
// Kept at file scope because main prints both results and their ratio after the benchmark
// functions have returned.
Percentiles gFloor, gBlock;

// Sorts the caller's samples in place, so their time order is lost. With 100000 samples p50 is
// element 50000 and p99 element 99000; no samples give all zeros.
Percentiles percentiles (std::vector<double>& ns)
{
    Percentiles p;
    if (ns.empty())
        return p;
    std::sort (ns.begin(), ns.end());
    p.p50 = ns[ns.size() / 2] / 1000.0;
    p.p99 = ns[std::min (ns.size() - 1, ns.size() * 99 / 100)] / 1000.0;
    p.max = ns.back() / 1000.0;
    return p;
}

void report (benchmark::State& state, std::vector<double>& ns, Percentiles& out)
{
    out = percentiles (ns);
    state.counters["p50_us"] = out.p50;
    state.counters["p99_us"] = out.p99;
    state.counters["max_us"] = out.max;
}

// The children loop forever, so they have to be killed; waitpid then reaps them so that no zombie
// remains.
void endChild (pid_t pid)
{
    ::kill (pid, SIGKILL);
    ::waitpid (pid, nullptr, 0);
}

void BM_PosixSemaphorePingPong (benchmark::State& state)
{
    const std::string a = "/tlbench_a_" + std::to_string (getpid()), b = "/tlbench_b_" + std::to_string (getpid());
    // O_EXCL makes sem_open fail on an existing name, so a leftover from an earlier process with
    // the same pid is removed first.
    sem_unlink (a.c_str());
    sem_unlink (b.c_str());
    sem_t* ping = sem_open (a.c_str(), O_CREAT | O_EXCL, 0600, 0);
    sem_t* pong = sem_open (b.c_str(), O_CREAT | O_EXCL, 0600, 0);
    if (ping == SEM_FAILED || pong == SEM_FAILED)
    {
        state.SkipWithError ("sem_open failed");
        return;
    }
    // Both semaphores are opened before the fork, so the child inherits the mappings and can use
    // the same pointers.
    const pid_t child = ::fork();
    if (child == 0)
    {
        for (;;)
        {
            sem_wait (ping);
            sem_post (pong);
        }
    }
    std::vector<double> ns;
    // Twice the registered iteration count, so push_back does not reallocate between measurements.
    ns.reserve (200000);
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        sem_post (ping);
        sem_wait (pong);
        ns.push_back ((double) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - t0).count());
    }
    endChild (child);
    sem_close (ping);
    sem_close (pong);
    sem_unlink (a.c_str());
    sem_unlink (b.c_str());
    report (state, ns, gFloor);
}

struct CopyClient : IpcConnectionAudioDataCommon::Client
{
    void audioFormatChanged (IpcConnectionAudioDataCommon&, int, int) override {}
    void processAudioBlock (IpcConnectionAudioDataCommon&, SharedMemoryAudioData& b) override
    {
        // The frame count is read from shared memory, so it is limited to the block's capacity
        // before it is used as a copy length.
        const int frames = std::min<int> (b.frames, kSharedAudioMaxFrames);
        for (int ch = 0; ch < kChannels; ++ch)
            std::copy (b.inputs[ch], b.inputs[ch] + frames, b.outputs[ch]);
    }
};

void BM_SharedAudioBlockRoundTrip (benchmark::State& state)
{
    const std::string name = "TL0xbench" + std::to_string (getpid());
    SharedMemoryOwner<SharedMemoryAudioData> owner;
    // The shared memory has to exist before the child connects to it by name.
    owner.create (name);
    const pid_t child = ::fork();
    if (child == 0)
    {
        CopyClient client;
        SharedMemoryAudioConnection connection (std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>());
        connection.setClient (&client);
        // _exit skips the exit handlers and buffered output that the child copied from the parent.
        if (!connection.connect (name))
            ::_exit (1);
        connection.start();
        // The main thread only keeps the child alive, with client and connection in scope, until
        // endChild kills it.
        for (;;)
            ::pause();
    }
    SharedMemoryAudioData* d = owner.getData();
    // Rounds start only after the child has attached, so its start-up time stays out of the
    // samples.
    while (d->attached != 1)
        ::usleep (100);
    d->frames = kFrames;
    d->numInputChannels = kChannels;
    d->numOutputChannels = kChannels;
    std::vector<double> ns;
    ns.reserve (200000);
    uint32_t counter = 0;
    int lost = 0;
    for (auto _ : state)
    {
        // The timed span includes filling the inputs, which the bare semaphore ping-pong does not
        // have.
        const auto t0 = std::chrono::steady_clock::now();
        d->bufferSwitchCounter = ++counter;
        for (int ch = 0; ch < kChannels; ++ch)
            for (int i = 0; i < kFrames; ++i)
                d->inputs[ch][i] = (float) i;
        // Posting comes after the counter and samples are written, since it hands the block to the
        // other process.
        owner.postInputSemaphore();
        // A round that times out is counted as lost, yet its time is still recorded and raises the
        // upper percentiles.
        if (!owner.waitOutputSemaphore (1000))
            ++lost;
        ns.push_back ((double) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - t0).count());
    }
    endChild (child);
    state.counters["lost"] = lost;
    report (state, ns, gBlock);
}
} // namespace

// Real time is used because a round trip is mostly waiting, which CPU time would not show.
BENCHMARK (BM_PosixSemaphorePingPong)->Iterations (100000)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SharedAudioBlockRoundTrip)->Iterations (100000)->UseRealTime()->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf ("\nPOSIX semaphore ping-pong (floor): p50 %.2f us, p99 %.2f us\n", gFloor.p50, gFloor.p99);
    std::printf ("shared audio block round trip:     p50 %.2f us, p99 %.2f us\n", gBlock.p50, gBlock.p99);
    // A benchmark that was filtered out or failed leaves zeros in the floor, so the ratio is left
    // out rather than divided by zero.
    if (gFloor.p50 > 0 && gFloor.p99 > 0)
        std::printf ("ratio to the floor:                p50 %.2fx, p99 %.2fx\n", gBlock.p50 / gFloor.p50, gBlock.p99 / gFloor.p99);
    return 0;
}
