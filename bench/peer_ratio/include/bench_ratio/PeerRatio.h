#pragma once
// A benchmark's work timed beside a peer that does the same job (memcpy of the same bytes, or a
// plain loop): the counter "ratio" says how the work compares with the peer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tlbench
{
/** Best of `runs` timed runs of `reps` memcpy calls over `bytes` bytes, in bytes a second. */
inline double memcpyBytesPerSecond (std::size_t bytes, int runs, int reps)
{
    std::vector<std::uint8_t> from (bytes, 1), to (bytes);
    double best = 0;
    for (int run = 0; run < runs; ++run)
    {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < reps; ++i)
        {
            benchmark::DoNotOptimize (from.data());
            std::memcpy (to.data(), from.data(), bytes);
            benchmark::ClobberMemory();
        }
        const double s = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        best = std::max (best, double (bytes) * reps / s);
    }
    return best;
}

/** Best of several timed runs of memcpy over `bytes` bytes, in GB/s. */
inline double memcpyGBps (std::size_t bytes)
{
    return memcpyBytesPerSecond (bytes, 7, std::max<int> (4, int (200000000 / std::max<std::size_t> (bytes, 1) / 50))) / 1e9;
}

/** Reports a loop that handled `bytes` bytes an iteration in `seconds`, beside memcpy of as many
    bytes: "memcpy_GBps", and "ratio" (the work's rate over memcpy's). */
inline void reportAgainstMemcpy (benchmark::State& state, std::size_t bytes, double seconds)
{
    const double gbps = double (bytes) * double (state.iterations()) / seconds / 1e9;
    const double peer = memcpyGBps (bytes);
    state.SetBytesProcessed (int64_t (state.iterations()) * int64_t (bytes));
    state.counters["memcpy_GBps"] = benchmark::Counter (peer);
    state.counters["ratio"] = benchmark::Counter (gbps / peer);
}

/** Runs `convert` as the benchmark's loop over `bytes` bytes and reports it beside memcpy. */
template <typename Convert>
void runAgainstMemcpy (benchmark::State& state, std::size_t bytes, Convert&& convert)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        convert();
        benchmark::ClobberMemory();
    }
    reportAgainstMemcpy (state, bytes, std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count());
}

/** Nanoseconds a call of `work`, over `runs` calls. */
template <typename Work>
double nanosecondsPerCall (Work&& work, int runs)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
    {
        work();
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - t0).count() / runs;
}

/** Runs `work` as the benchmark's loop, then `peer` `peerRuns` times: "peer_ns", and "ratio" (the
    peer's time over the work's). */
template <typename Work, typename Peer>
void runAgainst (benchmark::State& state, int peerRuns, Work&& work, Peer&& peer)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        work();
        benchmark::ClobberMemory();
    }
    const double ours =
        std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - t0).count() / static_cast<double> (state.iterations());
    const double theirs = nanosecondsPerCall (peer, peerRuns);
    state.counters["peer_ns"] = benchmark::Counter (theirs);
    state.counters["ratio"] = benchmark::Counter (theirs / ours);
}
} // namespace tlbench
