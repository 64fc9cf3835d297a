#pragma once

#include <map>
#include <string>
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

/** A fresh file name under the test's temporary folder, unique per process. */
std::string tempPath (const std::string& name);

std::vector<unsigned char> readBytes (const std::string& path);
void writeBytes (const std::string& path, const std::vector<unsigned char>& bytes);
