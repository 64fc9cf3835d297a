// Allocate/free pairs of 32 B to 4 KiB blocks: the simulated kernel's pool beside malloc/free, on one
// and four threads (the pool also fills each fresh block, as the kernel stand-in always does). Prints,
// per size, the pool's time per pair against malloc's, and how the pool's total rate grows from one
// thread to four beside malloc's growth in the same run.
#include "kernel/Simulation.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{

// A few blocks live at once, as in a driver that keeps some messages in flight.
constexpr int kInFlight = 8;

void BM_PoolPair (benchmark::State& state)
{
    const auto size = size_t (state.range (0));
    void* blocks[kInFlight] = {};
    int i = 0;
    for (auto _ : state)
    {
        int slot = i++ % kInFlight;
        if (blocks[slot])
            ExFreePoolWithTag (blocks[slot], poolTag ("Bnch"));
        blocks[slot] = ExAllocatePoolWithTag (NonPagedPool, size, poolTag ("Bnch"));
        benchmark::DoNotOptimize (blocks[slot]);
    }
    for (void* p : blocks)
        if (p)
            ExFreePoolWithTag (p, poolTag ("Bnch"));
    state.SetItemsProcessed (state.iterations());
}

void BM_MallocPair (benchmark::State& state)
{
    const auto size = size_t (state.range (0));
    void* blocks[kInFlight] = {};
    int i = 0;
    for (auto _ : state)
    {
        int slot = i++ % kInFlight;
        std::free (blocks[slot]);
        blocks[slot] = std::malloc (size);
        benchmark::DoNotOptimize (blocks[slot]);
    }
    for (void* p : blocks)
        std::free (p);
    state.SetItemsProcessed (state.iterations());
}

BENCHMARK (BM_PoolPair)->RangeMultiplier (4)->Range (32, 4096)->Threads (1)->Threads (4)->UseRealTime();
BENCHMARK (BM_MallocPair)->RangeMultiplier (4)->Range (32, 4096)->Threads (1)->Threads (4)->UseRealTime();

class RateReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> rates;
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
        {
            auto it = r.counters.find ("items_per_second");
            if (it != r.counters.end())
                rates[r.benchmark_name()] = it->second;
        }
        ConsoleReporter::ReportRuns (runs);
    }
};

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    auto rate = [&] (const char* name, int size, int threads)
    {
        auto it = reporter.rates.find (std::string (name) + "/" + std::to_string (size) + "/real_time/threads:" + std::to_string (threads));
        return it == reporter.rates.end() ? 0.0 : it->second;
    };
    for (int size : { 32, 64, 256, 1024, 4096 })
    {
        double pool1 = rate ("BM_PoolPair", size, 1), pool4 = rate ("BM_PoolPair", size, 4);
        double malloc1 = rate ("BM_MallocPair", size, 1), malloc4 = rate ("BM_MallocPair", size, 4);
        if (pool1 <= 0 || malloc1 <= 0)
            continue;
        // malloc's own growth in the same run tells a busy machine from contention in the pool.
        std::printf ("%4d B: pool pair / malloc pair (time, 1 thread) = %.2f, pool 4 threads / 1 thread (total rate) = %.2f "
                     "(malloc: %.2f)\n",
                     size, malloc1 / pool1, pool4 / pool1, malloc4 / malloc1);
    }
    benchmark::Shutdown();
    return 0;
}
