// What both ZqThread benchmarks share: the message count, the executed counter, the producers, the
// moodycamel peer and the reporter that keeps each run's rate for the closing ratios.
#pragma once

#include <benchmark/benchmark.h>
#include <blockingconcurrentqueue.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace queue_bench
{

// Runs a fixed batch of messages through a queue and detects its end by counting executions. Each
// iteration resets gExecuted, lets produce post from its threads, then spins in waitExecuted until
// the consumer has counted the whole batch. The counter is global, so only one queue may be in use
// at a time.
constexpr int64_t kMessages = 20000;
inline std::atomic<int64_t> gExecuted { 0 };

inline int64_t countExecuted() { return gExecuted.fetch_add (1, std::memory_order_release); }

inline void waitExecuted (int64_t n)
{
    // The acquire load pairs with the release increment, so work done before a message was counted
    // is visible here.
    while (gExecuted.load (std::memory_order_acquire) < n)
        std::this_thread::yield();
}

// Returns once all producers have posted, not once the messages have run. Each value holds the
// producer above bit 32 and the index below: producer 1, index 5 gives 0x100000005.
template <typename Post>
void produce (int producers, int64_t perProducer, Post post)
{
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back (
            [&, p]
            {
                for (int64_t i = 0; i < perProducer; ++i)
                    post (uint64_t (p) << 32 | uint64_t (i));
            });
    for (auto& t : threads)
        t.join();
}

struct MoodycamelQueue
{
    moodycamel::BlockingConcurrentQueue<uint64_t> queue;
    std::atomic<bool> stop { false };
    std::thread consumer;
    MoodycamelQueue()
    {
        consumer = std::thread (
            [this]
            {
                uint64_t v;
                // The 10 ms timeout lets an idle consumer notice stop; an untimed wait would block
                // the join.
                while (!stop.load())
                    if (queue.wait_dequeue_timed (v, std::chrono::milliseconds (10)))
                        countExecuted();
            });
    }
    ~MoodycamelQueue()
    {
        stop = true;
        consumer.join();
    }
};

inline void runMoodycamel (benchmark::State& state)
{
    int producers = int (state.range (0));
    MoodycamelQueue q;
    for (auto _ : state)
    {
        gExecuted = 0;
        // The producer count must divide kMessages: 3 would post only 19998 messages and
        // waitExecuted would never return.
        produce (producers, kMessages / producers, [&] (uint64_t v) { q.queue.enqueue (v); });
        waitExecuted (kMessages);
    }
    state.SetItemsProcessed (state.iterations() * kMessages);
}

// Keeps the rates of the runs for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter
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
    double rate (const std::string& name, const char* producers) const
    {
        // Rebuilds the library's run name, such as "BM_MoodycamelQueue/2/real_time"; a run that
        // was filtered out yields 0.
        auto it = rates.find (name + "/" + producers + "/real_time");
        return it == rates.end() ? 0.0 : it->second;
    }
};

} // namespace queue_bench
