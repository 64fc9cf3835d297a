/*
 * Runs named jobs on a thread pool until shutdownJobs(), which the destructor also calls, turns
 * new ones away.
 */
#include "ipc/JobExecutor.h"

#include "ipc/RemoteDeviceClient.h"

#include "zandorix/Job.h"

JobExecutor::JobExecutor (int numThreads) : pool_ (numThreads) {}

JobExecutor::~JobExecutor() { shutdownJobs(); }

bool JobExecutor::addJob (std::string name, std::function<void (juce::ThreadPoolJob*)> function)
{
    if (!accepting_)
        return false;
    // Passing true makes the pool delete the Job once it is done.
    pool_.addJob (new Job (juce::String (name), std::move (function)), true);
    return true;
}

void JobExecutor::shutdownJobs (int timeoutMs)
{
    accepting_ = false;
    waitForJobs (pool_, timeoutMs);
}
