#pragma once
// A standalone editor program started by a test in a home folder of its own: on the test audio
// device type unless told otherwise, with the software renderer; ended (SIGKILL) and reaped when the
// object goes, also when the test fails.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

#include <sys/types.h>

class StandaloneProgram
{
public:
    /** Runs the program at `path` on the test device type, or with `extraEnvironment` on the machine's
        devices; pid is -1 when it could not start. */
    StandaloneProgram (const std::string& path, const juce::File& home, const std::vector<std::string>& extraEnvironment = {},
                       bool testAudio = true);
    ~StandaloneProgram();
    StandaloneProgram (const StandaloneProgram&) = delete;
    StandaloneProgram& operator= (const StandaloneProgram&) = delete;

    /** Sends the signal and waits for the exit; the exit status, or -1 on a time-out. */
    int terminate (int signal, int timeoutMs);

    pid_t pid = -1;
};

/** Waits until the file holds the text; false after the time-out. */
bool waitForFileText (const juce::File& file, const juce::String& text, int timeoutMs);
