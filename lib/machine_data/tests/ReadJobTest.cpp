#include "messagedispatchers/InterfaceHelpers.h"

#include "support/TestUtil.h"
#include "zandorix/LogCapture.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <thread>

namespace
{
/** Keeps this thread, and the threads it starts, on the processor it runs on while in scope. */
class OnOneProcessor
{
public:
    OnOneProcessor()
    {
        held = ::sched_getaffinity (0, sizeof (before), &before) == 0;
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (::sched_getcpu(), &one);
        held = held && ::sched_setaffinity (0, sizeof (one), &one) == 0;
    }
    ~OnOneProcessor()
    {
        if (held)
            ::sched_setaffinity (0, sizeof (before), &before);
    }
    OnOneProcessor (const OnOneProcessor&) = delete;
    OnOneProcessor& operator= (const OnOneProcessor&) = delete;

private:
    cpu_set_t before;
    bool held = false;
};

/** The instrument never answers. */
class Silence : public IpcAsyncOutputStream::AsyncInterface
{
public:
    bool sendAsyncData (const uint8_t*, int) override { return true; }
};
} // namespace

TEST (ReadJob, AReadDroppedWhileTheJobWaitsIsReportedAsAFailureOnce)
{
    // The pending reads are cleared (a reset of the link) while a job waits for its answer: the job
    // logs the error and calls its failure function, not its result function. On one processor the
    // woken job mostly runs to its end before the clearing thread lets go of the broken answer, which
    // then frees the error whose text the job formatted; rounds, as that order is not certain.
    const OnOneProcessor oneProcessor;
    Silence silence;
    TlAsyncDataWorker worker (&silence);
    Zandorix::LogCapture log;
    for (int round = 0; round < 100; ++round)
    {
        SCOPED_TRACE (round);
        std::atomic<int> results { 0 }, failures { 0 };
        std::thread job (
            [&]
            {
                startReadRequestHelper<uint32_t> (
                    nullptr, &worker, 0, 0, 0, 0, [&] (uint32_t) { ++results; }, [&] { ++failures; });
            });
        // A cycle takes the job's request once it is queued.
        ASSERT_TRUE (tltest::waitUntil (
            [&]
            {
                worker.runCycle();
                return worker.getNumPendingReadRequests() > 0;
            }));
        worker.clearPendingReadRequests();
        job.join();
        EXPECT_EQ (results, 0);
        EXPECT_EQ (failures, 1);
    }
    EXPECT_EQ (log.count ("Error: "), 100u);
}
