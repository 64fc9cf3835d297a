#include "zandorix/Job.h"

Job::Job (const juce::String& name, Function f) : juce::ThreadPoolJob (name), function (std::move (f)) {}

Job::~Job() = default;

juce::ThreadPoolJob::JobStatus Job::runJob()
{
    if (shouldExit())
        return jobHasFinished;
    if (function)
        function (this);
    return jobHasFinished;
}
