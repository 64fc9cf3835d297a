/*
 * Takes one two-thread executor through its whole life: eight counting jobs run to the end,
 * shutdown stops a job that is still waiting, and a job added afterwards is refused.
 */
#include "ipc/JobExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST (JobExecutor, RunsJobsUntilShutdownThenRefusesAndRemovesWhatIsLeft)
{
    JobExecutor executor (2);
    std::atomic<int> ran { 0 };
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE (executor.addJob ("count", [&] (juce::ThreadPoolJob*) { ++ran; }));
    // The poll gives up after five seconds, so a lost job shows up as a wrong count below and not
    // as a test that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (ran < 8 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_EQ (ran, 8);

    // A job that waits in slices for its stop request is asked to stop by the shutdown.
    std::atomic<bool> stopped { false };
    ASSERT_TRUE (executor.addJob ("waits",
                                  [&] (juce::ThreadPoolJob* job)
                                  {
                                      // Nothing but a stop request ends this loop, so stopped
                                      // turning true proves that the shutdown reached the running
                                      // job.
                                      while (!job->shouldExit())
                                          std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                      stopped = true;
                                  }));
    const auto t0 = std::chrono::steady_clock::now();
    executor.shutdownJobs (50);
    EXPECT_LT (std::chrono::steady_clock::now() - t0, std::chrono::seconds (2));
    EXPECT_TRUE (stopped);
    EXPECT_EQ (executor.getNumJobs(), 0);
    EXPECT_FALSE (executor.addJob ("late", [&] (juce::ThreadPoolJob*) { ++ran; }));
    EXPECT_FALSE (executor.isAcceptingJobs());
}
