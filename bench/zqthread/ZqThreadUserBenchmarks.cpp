// The user-mode flavour's ZqThread queue: messages posted by one or two producers and executed by the
// thread's message loop, against moodycamel's BlockingConcurrentQueue with one consumer. Prints the
// ratio of moodycamel's rate to the ZqThread rate at the end.
#include "zqcore/userruntime.h"
#include "zqcore/userthread.h"

#include <benchmark/benchmark.h>
#include <blockingconcurrentqueue.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int64_t kMessages = 20000;
std::atomic<int64_t> gExecuted { 0 };

void waitExecuted (int64_t n)
{
    while (gExecuted.load (std::memory_order_acquire) < n)
        std::this_thread::yield();
}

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

int64_t countMessage (uint64_t, ZqRoutine, uint64_t) { return gExecuted.fetch_add (1, std::memory_order_release); }

struct ZqLoop
{
    Core::ZqThread* thread;
    Core::Event started;
    ZqLoop()
    {
        ZqCore::init ("Benchmark");
        started.create (true, false);
        thread = new Core::ZqThread();
        thread->retain();
        thread->create (
            this,
            [] (void* self, Core::ZqThread* t) -> int64_t
            {
                t->runMessageLoop (nullptr, &static_cast<ZqLoop*> (self)->started, nullptr, nullptr, nullptr, -1);
                return 0;
            },
            true);
        started.wait (-1);
    }
    ~ZqLoop()
    {
        thread->quitMessageLoop();
        thread->waitForExit (nullptr);
        while (thread->isRunning())
            std::this_thread::yield();
        thread->release();
        Core::term();
    }
};

void BM_UserZqThread (benchmark::State& state)
{
    int producers = int (state.range (0));
    ZqLoop loop;
    for (auto _ : state)
    {
        gExecuted = 0;
        produce (producers, kMessages / producers,
                 [&] (uint64_t v)
                 {
                     while (!loop.thread->post (countMessage, 0, nullptr, v))
                         std::this_thread::yield();
                 });
        waitExecuted (kMessages);
    }
    state.SetItemsProcessed (state.iterations() * kMessages);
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
                while (!stop.load())
                    if (queue.wait_dequeue_timed (v, std::chrono::milliseconds (10)))
                        countMessage (0, nullptr, v);
            });
    }
    ~MoodycamelQueue()
    {
        stop = true;
        consumer.join();
    }
};

void BM_MoodycamelQueue (benchmark::State& state)
{
    int producers = int (state.range (0));
    MoodycamelQueue q;
    for (auto _ : state)
    {
        gExecuted = 0;
        produce (producers, kMessages / producers, [&] (uint64_t v) { q.queue.enqueue (v); });
        waitExecuted (kMessages);
    }
    state.SetItemsProcessed (state.iterations() * kMessages);
}

BENCHMARK (BM_UserZqThread)->Arg (1)->Arg (2)->UseRealTime();
BENCHMARK (BM_MoodycamelQueue)->Arg (1)->Arg (2)->UseRealTime();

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
};

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    for (const char* producers : { "1", "2" })
    {
        auto rate = [&] (const char* name)
        {
            auto it = reporter.rates.find (std::string (name) + "/" + producers + "/real_time");
            return it == reporter.rates.end() ? 0.0 : it->second;
        };
        double zq = rate ("BM_UserZqThread");
        if (zq > 0)
            std::printf ("%s producer(s): moodycamel / user ZqThread = %.2f\n", producers, rate ("BM_MoodycamelQueue") / zq);
    }
    benchmark::Shutdown();
    return 0;
}
