/*
 * Starts a program as a child process with an environment built for the test, and makes sure it is
 * ended and reaped. The constructor spawns it; terminate() ends it in an orderly way and clears
 * pid, and the destructor kills whatever pid still names. waitForFileText() stands apart and polls
 * a file for text.
 */
#include "gui_harness/StandaloneProgram.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

StandaloneProgram::StandaloneProgram (const std::string& path, const juce::File& home, const std::vector<std::string>& extraEnvironment,
                                      bool testAudio)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);
        // The inherited values of the names set below are dropped, as two entries of one name
        // would leave it to the program's lookup which one counts.
        if (entry.rfind ("HOME=", 0) != 0 && entry.rfind ("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind ("TANDEMLINK_TEST_AUDIO=", 0) != 0 &&
            entry.rfind ("TL_NO_OPENGL=", 0) != 0)
            env.push_back (entry);
    }
    // The software renderer: what is tested here is the program's start and end, and the system's
    // OpenGL driver keeps allocations in a library it unloads, which the leak checker reports.
    env.push_back ("TL_NO_OPENGL=1");
    env.push_back ("HOME=" + home.getFullPathName().toStdString());
    env.push_back ("XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName().toStdString());
    if (testAudio)
        env.push_back ("TANDEMLINK_TEST_AUDIO=1");
    env.insert (env.end(), extraEnvironment.begin(), extraEnvironment.end());
    // Holds pointers into the strings of env, so env must be complete by now: a later push_back
    // could move them.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back (e.data());
    envp.push_back (nullptr);
    std::string program = path;
    char* argv[] = { program.data(), nullptr };
    // After a failed spawn the content of pid is unspecified, so it is set back to -1.
    if (::posix_spawn (&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        pid = -1;
}

StandaloneProgram::~StandaloneProgram()
{
    // After a successful terminate() pid is -1, so a process id the system may have given to
    // another process is not signalled.
    if (pid > 0)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }
}

int StandaloneProgram::terminate (int signal, int timeoutMs)
{
    ::kill (pid, signal);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        int status = 0;
        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            // A death by signal is reported as a shell does it: SIGTERM, 15, gives 143.
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        }
        juce::Thread::sleep (20);
    }
    // pid is kept after a time-out, so the destructor still kills and reaps the program.
    return -1;
}

bool waitForFileText (const juce::File& file, const juce::String& text, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        // The whole file is read anew on each round; a file that does not exist yet reads as
        // empty, so waiting may start before it is created.
        if (file.loadFileAsString().contains (text))
            return true;
        juce::Thread::sleep (50);
    }
    return false;
}
