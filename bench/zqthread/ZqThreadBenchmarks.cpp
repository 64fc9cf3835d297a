// Messages posted by one or two producers and executed by one consumer thread: the driver's
// ZqThread queue against a mutex + condition variable queue and moodycamel's BlockingConcurrentQueue.
// Prints the ratio of each peer's rate to the ZqThread rate at the end.
#include "zqcore/coreinit.h"
#include "zqcore/zqthread.h"

#include "QueueBenchSupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace queue_bench;

// The driver's queue ------------------------------------------------------------------------------
int64_t countMessage (uint64_t, ZqRoutine, uint64_t) { return countExecuted(); }

// Keeps one ZqThread running its message loop for the lifetime of a benchmark run. The constructor
// returns only after the loop has signalled started, so messages can be posted straight away. The
// destructor ends the loop, waits for the thread, gives up the reference and only then shuts the
// runtime down.
struct ZqLoop
{
    Core::ZqThread* thread;
    Core::Event started;
    ZqLoop()
    {
        ZqCore::init ("Benchmark");
        Core::eventInit (&started, true, false);
        thread = new Core::ZqThread();
        // Holds a reference of its own, which the destructor gives back with release.
        thread->retain();
        thread->create (
            this,
            [] (void* self, Core::ZqThread* t) -> intptr_t
            {
                // Runs on the new thread and stays in the loop until quitMessageLoop. The lambda
                // captures nothing, so the ZqLoop comes back through self.
                t->runMessageLoop (nullptr, &static_cast<ZqLoop*> (self)->started, nullptr, nullptr, nullptr, 1000);
                return 0;
            },
            true);
        Core::eventWait (&started, -1);
    }
    ~ZqLoop()
    {
        thread->quitMessageLoop();
        thread->waitForExit (nullptr);
        thread->release();
        Core::term();
    }
};

void BM_ZqThread (benchmark::State& state)
{
    int producers = int (state.range (0));
    ZqLoop loop;
    for (auto _ : state)
    {
        gExecuted = 0;
        produce (producers, kMessages / producers,
                 [&] (uint64_t v)
                 {
                     // A refused post is repeated until it is accepted. A dropped message would
                     // leave the count short of kMessages, and waitExecuted would never finish.
                     while (!loop.thread->postFunction (countMessage, 0, nullptr, v))
                         std::this_thread::yield();
                 });
        waitExecuted (kMessages);
    }
    state.SetItemsProcessed (state.iterations() * kMessages);
}

// Mutex and condition variable ------------------------------------------------------------------
struct LockedQueue
{
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<uint64_t> items;
    // Guarded by mutex, like items.
    bool stop = false;
    std::thread consumer;
    LockedQueue()
    {
        consumer = std::thread (
            [this]
            {
                std::unique_lock<std::mutex> lock (mutex);
                for (;;)
                {
                    // Testing the condition under the lock covers spurious wakeups and messages
                    // posted before the wait began.
                    cv.wait (lock, [this] { return stop || !items.empty(); });
                    // The wait ends with an empty queue only when stop is set, so messages still
                    // queued at shutdown are executed before the thread returns.
                    if (items.empty())
                        return;
                    items.pop_front();
                    // The message runs without the lock, so producers can post meanwhile. The lock
                    // is taken again before the next look at items.
                    lock.unlock();
                    countMessage (0, nullptr, 0);
                    lock.lock();
                }
            });
    }
    void post (uint64_t v)
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            items.push_back (v);
        }
        // Notifying after the lock is released spares the woken consumer from blocking on it at
        // once.
        cv.notify_one();
    }
    ~LockedQueue()
    {
        {
            // stop changes under the mutex; otherwise the consumer could test it, miss the
            // notification and then sleep for good, hanging the join.
            std::lock_guard<std::mutex> lock (mutex);
            stop = true;
        }
        cv.notify_one();
        consumer.join();
    }
};

void BM_MutexConditionQueue (benchmark::State& state)
{
    int producers = int (state.range (0));
    LockedQueue queue;
    for (auto _ : state)
    {
        gExecuted = 0;
        produce (producers, kMessages / producers, [&] (uint64_t v) { queue.post (v); });
        waitExecuted (kMessages);
    }
    state.SetItemsProcessed (state.iterations() * kMessages);
}

void BM_MoodycamelQueue (benchmark::State& state) { runMoodycamel (state); }

// Arg is the number of producers. Real time is used because the work happens on other threads, and
// it also adds the "/real_time" suffix that RatioReporter::rate looks up.
BENCHMARK (BM_ZqThread)->Arg (1)->Arg (2)->UseRealTime();
BENCHMARK (BM_MutexConditionQueue)->Arg (1)->Arg (2)->UseRealTime();
BENCHMARK (BM_MoodycamelQueue)->Arg (1)->Arg (2)->UseRealTime();

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    // These must match the Arg values above, as they become part of the names looked up.
    for (const char* producers : { "1", "2" })
    {
        auto rate = [&] (const char* name) { return reporter.rate (name, producers); };
        double zq = rate ("BM_ZqThread");
        // Skips the line when the ZqThread run has no rate, which would otherwise be a division by
        // zero. A missing peer prints as 0.00, and 2.00 means the peer was twice as fast.
        if (zq <= 0)
            continue;
        std::printf ("%s producer(s): mutex+condition variable / ZqThread = %.2f, moodycamel / ZqThread = %.2f\n", producers,
                     rate ("BM_MutexConditionQueue") / zq, rate ("BM_MoodycamelQueue") / zq);
    }
    benchmark::Shutdown();
    return 0;
}
