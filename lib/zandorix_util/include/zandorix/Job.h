#pragma once
#include <juce_core/juce_core.h>

#include <functional>

/** A named unit of background work for a juce::ThreadPool (which deletes it when it finishes). */
class Job : public juce::ThreadPoolJob
{
public:
    using Function = std::function<void (juce::ThreadPoolJob*)>;

    Job (const juce::String& name, Function function);
    ~Job() override;

    /** Calls the function with this job (so long work can poll shouldExit()), unless the pool has
        already asked the job to exit. Never asks to be run again. */
    JobStatus runJob() override;

private:
    Function function;
};
