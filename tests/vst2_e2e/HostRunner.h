#pragma once

#include "support/ScopedTempPath.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

/** One run of vst2_host in a child process, with its output parsed. */
struct HostRun
{
    int exitCode = -1;
    /** The host's process id while it ran (its log lines carry it). */
    int pid = 0;
    /** The host did not end in time and was killed. */
    bool timedOut = false;
    std::string out, err;

    /** "key: value" lines; the last one wins. */
    std::map<std::string, std::string> values;

    struct Parameter
    {
        int index;
        std::string name;
        double value;
        std::string display, label;
        bool automatable;
    };
    std::vector<Parameter> parameters;

    struct Output
    {
        double peak, rms;
        long long nonFinite, untouched, first;
    };
    /** One list of outputs per "process" command. */
    std::vector<std::vector<Output>> processed;

    struct Pin
    {
        bool input;
        int index;
        std::string label;
        int flags;
    };
    std::vector<Pin> pins;

    std::string value (const std::string& key) const;
    int intValue (const std::string& key) const;
};

/** Runs the host and waits for it; a host still running after timeoutMs is killed, its run marked
    timedOut with a failing exit code. */
HostRun runHost (const std::vector<std::string>& args, int timeoutMs = 60000);
/** The same, with standardInput as the host's standard input. */
HostRun runHostWithInput (const std::vector<std::string>& args, const std::string& standardInput, int timeoutMs = 60000);

/** A fresh path under the test's temporary folder, unique per process, ending in `name`: what is made
    there is removed when the returned object goes (kept, and named, when keepIf() then holds). */
tltest::ScopedTempPath tempPath (const std::string& name, tltest::ScopedTempPath::KeepIf keepIf = nullptr);

std::vector<unsigned char> readBytes (const std::string& path);
void writeBytes (const std::string& path, const std::vector<unsigned char>& bytes);

/** A plug-in host's environment on a test home folder: HOME and the XDG folders there, this
    process's DISPLAY and its sanitizers' options (without the leak checker). Without a DISPLAY the framework falls back to ":0", which on a test machine may
    be another test's X server, gone when that test ends. */
std::vector<std::string> pluginHostEnvironment (const std::string& home);

/** vst2_host reading its commands from a pipe ("-"), for tests that act between commands; each
    command's output lines are collected up to its "done: N". The host ends when its input closes;
    one still running a while after is killed. */
class InteractiveHost
{
public:
    /** args: what follows the host's program name, ending in "-"; environment: the host's whole
        environment ("NAME=value"). */
    InteractiveHost (const std::vector<std::string>& args, const std::vector<std::string>& environment);
    ~InteractiveHost();
    InteractiveHost (const InteractiveHost&) = delete;
    InteractiveHost& operator= (const InteractiveHost&) = delete;

    bool running() const { return pid > 0; }
    /** The command's output lines; nothing when the host did not finish it within timeoutMs. */
    std::optional<std::vector<std::string>> command (const std::string& line, int timeoutMs);
    /** The value of the first "key: value" line of a command's output, or empty. */
    static std::string valueOf (const std::vector<std::string>& lines, const std::string& key);

private:
    pid_t pid = -1;
    int toHost = -1, fromHost = -1;
    int commands = 0;
    std::string pending;
};

/** Under the sanitizers the host runs without the leak checker while this lives: the plug-in and the
    system's OpenGL driver are unloaded before it reports, so their allocations cannot be attributed. */
class HostWithoutLeakChecker
{
public:
    HostWithoutLeakChecker()
    {
        if (const char* options = std::getenv ("ASAN_OPTIONS"))
        {
            saved = options;
            setenv ("ASAN_OPTIONS", (*saved + ":detect_leaks=0").c_str(), 1);
        }
    }
    ~HostWithoutLeakChecker()
    {
        if (saved)
            setenv ("ASAN_OPTIONS", saved->c_str(), 1);
    }
    HostWithoutLeakChecker (const HostWithoutLeakChecker&) = delete;
    HostWithoutLeakChecker& operator= (const HostWithoutLeakChecker&) = delete;

private:
    std::optional<std::string> saved;
};
