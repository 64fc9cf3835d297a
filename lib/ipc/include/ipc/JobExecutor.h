#pragma once
// A pool of eight threads that runs named jobs (the update jobs and other waiting work), and stops
// accepting them at shutdown.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <string>

class JobExecutor
{
public:
    explicit JobExecutor (int numThreads = 8);
    virtual ~JobExecutor();

    /** Any thread, pool threads included. False (the function dropped) once shutdown has begun.
        Virtual so that a test can record the jobs instead. */
    virtual bool addJob (std::string name, std::function<void (juce::ThreadPoolJob*)> function);

    /** Stops accepting jobs, waits in 10 ms steps up to timeoutMs for the pool to drain, then removes
        what is left (running jobs are asked to stop). */
    void shutdownJobs (int timeoutMs = 5000);

    int getNumJobs() const { return pool_.getNumJobs(); }
    bool isAcceptingJobs() const { return accepting_.load(); }

private:
    std::atomic<bool> accepting_ { true };
    juce::ThreadPool pool_;
};
