// Allocate/free pairs of 32 B to 4 KiB blocks from the simulated kernel's non-paged pool beside
// malloc/free of the same sizes, on one and four threads. A few blocks stay live per thread so that
// the pair is not the allocator's best case. The pool also fills every fresh block (0xA5), which
// malloc does not: the gap grows with the size. Prints, per size, pool time / malloc time on one
// thread and the pool's four-thread total rate over its one-thread rate.
#include "kernel/Wdm.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

constexpr ULONG kTag = 0x6C6F6F50; // "Pool"
constexpr int kLive = 16;

void BM_PoolPair (benchmark::State& state)
{
    const auto size = size_t (state.range (0));
    void* live[kLive];
    for (auto& p : live)
        p = ExAllocatePoolWithTag (NonPagedPool, size, kTag);
    int i = 0;
    for (auto _ : state)
    {
        ExFreePoolWithTag (live[i], kTag);
        live[i] = ExAllocatePoolWithTag (NonPagedPool, size, kTag);
        benchmark::DoNotOptimize (live[i]);
        i = (i + 1) % kLive;
    }
    for (auto* p : live)
        ExFreePoolWithTag (p, kTag);
    state.SetItemsProcessed (state.iterations());
}

void BM_MallocPair (benchmark::State& state)
{
    const auto size = size_t (state.range (0));
    void* live[kLive];
    for (auto& p : live)
        p = std::malloc (size);
    int i = 0;
    for (auto _ : state)
    {
        std::free (live[i]);
        live[i] = std::malloc (size);
        benchmark::DoNotOptimize (live[i]);
        i = (i + 1) % kLive;
    }
    for (auto* p : live)
        std::free (p);
    state.SetItemsProcessed (state.iterations());
}

void sizes (benchmark::internal::Benchmark* b)
{
    for (int size : { 32, 256, 1024, 4096 })
        b->Arg (size);
}

BENCHMARK (BM_PoolPair)->Apply (sizes)->Threads (1)->Threads (4)->UseRealTime();
BENCHMARK (BM_MallocPair)->Apply (sizes)->Threads (1)->Threads (4)->UseRealTime();

// Keeps the total rates of the runs for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            const std::string name = run.benchmark_name();
            const auto slash = name.find ('/');
            const auto size = std::atoi (name.c_str() + slash + 1);
            const auto rate = run.counters.count ("items_per_second") ? double (run.counters.at ("items_per_second")) : 0.0;
            rates[{ name.substr (0, slash), size, int (run.threads) }] = rate;
        }
        ConsoleReporter::ReportRuns (runs);
    }
    std::map<std::tuple<std::string, int, int>, double> rates;
};

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    for (int size : { 32, 256, 1024, 4096 })
    {
        const double pool1 = reporter.rates[{ "BM_PoolPair", size, 1 }], pool4 = reporter.rates[{ "BM_PoolPair", size, 4 }];
        const double malloc1 = reporter.rates[{ "BM_MallocPair", size, 1 }];
        if (pool1 > 0 && malloc1 > 0)
            std::printf ("%d B: pool / malloc time on one thread = %.2f, pool rate on four threads / one thread = %.2f\n", size,
                         malloc1 / pool1, pool4 / pool1);
    }
    benchmark::Shutdown();
    return 0;
}
