// The user-mode flavour's ZqThread queue: messages posted by one or two producers and executed by the
// thread's message loop, against moodycamel's BlockingConcurrentQueue with one consumer. Prints the
// ratio of moodycamel's rate to the ZqThread rate at the end.
#include "zqcore/userruntime.h"
#include "zqcore/userthread.h"

#include "QueueBenchSupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace queue_bench;

// Drives the user-mode thread's message loop with the shared producers and counter. ZqLoop brings
// the runtime and the thread up and takes them down again, and each message calls back here to be
// counted. The moodycamel run comes from the shared header, and main divides its rate by the
// ZqThread rate from the reporter.
int64_t countMessage (uint64_t, ZqRoutine, uint64_t) { return countExecuted(); }

struct ZqLoop
{
    Core::ZqThread* thread;
    Core::Event started;
    ZqLoop()
    {
        ZqCore::init ("Benchmark");
        // The event must exist before the thread starts, because the loop signals it from there.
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
        // The thread object is released, and the runtime ended, only after isRunning has turned
        // false; waitForExit is not relied on alone.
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
                     // Retries until the post is accepted, since waitExecuted needs every one of
                     // the kMessages to arrive.
                     while (!loop.thread->post (countMessage, 0, nullptr, v))
                         std::this_thread::yield();
                 });
        waitExecuted (kMessages);
    }
    state.SetItemsProcessed (state.iterations() * kMessages);
}

void BM_MoodycamelQueue (benchmark::State& state) { runMoodycamel (state); }

// The registered names and Arg values must stay in step with the strings main uses to look up the
// rates.
BENCHMARK (BM_UserZqThread)->Arg (1)->Arg (2)->UseRealTime();
BENCHMARK (BM_MoodycamelQueue)->Arg (1)->Arg (2)->UseRealTime();

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    for (const char* producers : { "1", "2" })
    {
        auto rate = [&] (const char* name) { return reporter.rate (name, producers); };
        double zq = rate ("BM_UserZqThread");
        // Prints nothing for a producer count whose ZqThread run was filtered out, which also
        // avoids dividing by zero.
        if (zq > 0)
            std::printf ("%s producer(s): moodycamel / user ZqThread = %.2f\n", producers, rate ("BM_MoodycamelQueue") / zq);
    }
    benchmark::Shutdown();
    return 0;
}
