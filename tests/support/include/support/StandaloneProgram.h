#pragma once
// A standalone editor program started as a process of its own on a temporary home folder, ended
// (SIGKILL) and reaped when the test leaves, also on failure; and a wait for a text in a file.

#include "support/ScopedTempPath.h"

#include <juce_core/juce_core.h>

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tltest
{
class StandaloneProgram
{
public:
    /** Runs the program on the test device type, or with `extraEnvironment` on the machine's devices. */
    StandaloneProgram (std::string path, const juce::File& home, const std::vector<std::string>& extraEnvironment = {},
                       bool testAudio = true)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            if (entry.rfind ("HOME=", 0) != 0 && entry.rfind ("XDG_CONFIG_HOME=", 0) != 0 &&
                entry.rfind ("TANDEMLINK_TEST_AUDIO=", 0) != 0 && entry.rfind ("TL_NO_OPENGL=", 0) != 0)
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
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back (e.data());
        envp.push_back (nullptr);
        char* argv[] = { path.data(), nullptr };
        if (::posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
            pid = -1;
    }

    ~StandaloneProgram()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    StandaloneProgram (const StandaloneProgram&) = delete;
    StandaloneProgram& operator= (const StandaloneProgram&) = delete;

    /** Sends the signal and waits for the exit; the exit status, or -1 on a time-out. */
    int terminate (int signal, int timeoutMs)
    {
        ::kill (pid, signal);
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            int status = 0;
            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            }
            juce::Thread::sleep (20);
        }
        return -1;
    }

    pid_t pid = -1;
};

/** A temporary home folder for a standalone program, removed with everything in it when the test
    leaves; its Tandemlink folder holds global settings that log, and flush, at info level. */
struct StandaloneHome
{
    explicit StandaloneHome (const juce::String& prefix)
        : root (prefix.toStdString() + "_"), dir (root.path()), folder (dir.getChildFile (".config/Zandorix Tandemlink"))
    {
        ready = folder.createDirectory().wasOk() &&
                folder.getChildFile ("Global.settings")
                    .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"LogLevel\" "
                                      "val=\"info\"/>\n  <VALUE name=\"LogFlushLevel\" val=\"info\"/>\n</PROPERTIES>\n");
    }
    StandaloneHome (const StandaloneHome&) = delete;
    StandaloneHome& operator= (const StandaloneHome&) = delete;

private:
    ScopedTempFolder root; // before dir: the folder it names

public:
    juce::File dir;    // HOME
    juce::File folder; // the Tandemlink folder below it
    bool ready = false;
};

/** Waits until the file holds the text. */
inline bool waitForTextInFile (const juce::File& file, const juce::String& text, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (file.loadFileAsString().contains (text))
            return true;
        juce::Thread::sleep (50);
    }
    return false;
}
} // namespace tltest
