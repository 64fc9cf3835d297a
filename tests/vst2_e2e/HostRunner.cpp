/*
 * Starts the vst2_host program for the tests and turns its text output into values they can check.
 * A one-shot run writes the input to a temporary file, spawns the host on files for its three
 * standard streams, polls until it ends or the deadline passes, then reads both outputs and parses
 * standard output into a HostRun. The interactive form keeps the host alive on two pipes and
 * matches each command to its output by a running number, so its commands must be sent one after
 * another.
 */
#include "HostRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace
{
// Empty fields between separators are kept, so the positions stay fixed, but an empty field at the
// very end is dropped: "a,,b" split at commas gives three fields, "a," only one. An empty line
// gives no fields at all, which is why parse() tests f.empty() before it looks at f[0].
std::vector<std::string> split (const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in (line);
    while (std::getline (in, field, separator))
        fields.push_back (field);
    return fields;
}

// Reads the number after the equals sign: "peak=0.5" gives 0.5. Without one, find() returns npos,
// and npos + 1 wraps to 0, so the whole field is read as the number. Text that is no number makes
// std::stod throw.
double fieldNumber (const std::string& field)
{
    const auto eq = field.find ('=');
    return std::stod (field.substr (eq + 1));
}

// Sorts each line by its first tab-separated field. Lines that fit none of the known kinds, or
// have too few fields for theirs, are tried as "key: value" and otherwise ignored.
void parse (HostRun& run)
{
    std::istringstream in (run.out);
    std::string line;
    std::vector<HostRun::Output>* current = nullptr;
    std::string lastKind;
    while (std::getline (in, line))
    {
        const auto f = split (line, '\t');
        if (!f.empty() && f[0] == "param" && f.size() >= 7)
            run.parameters.push_back ({ std::stoi (f[1]), f[2], std::stod (f[3]), f[4], f[5], f[6] == "automatable" });
        else if (!f.empty() && (f[0] == "input_pin" || f[0] == "output_pin") && f.size() >= 4)
            run.pins.push_back ({ f[0] == "input_pin", std::stoi (f[1]), f[2], (int) std::stol (f[3], nullptr, 16) });
        else if (!f.empty() && f[0] == "output" && f.size() >= 7)
        {
            // Adjacent output lines share one list; a line of another kind between them makes the
            // next output line start a new one. The pointer stays good because it is set again
            // whenever run.processed grows.
            if (lastKind != "output")
            {
                run.processed.emplace_back();
                current = &run.processed.back();
            }
            current->push_back ({ fieldNumber (f[2]), fieldNumber (f[3]), (long long) fieldNumber (f[4]), (long long) fieldNumber (f[5]),
                                  (long long) fieldNumber (f[6]) });
        }
        else
        {
            // Split at the first ": ", so a value may contain the separator itself.
            const auto colon = line.find (": ");
            if (colon != std::string::npos)
                run.values[line.substr (0, colon)] = line.substr (colon + 2);
        }
        lastKind = f.empty() ? "" : f[0];
    }
}

// Reads up to end of file. A read interrupted by a signal is repeated; any other error ends the
// loop and keeps the text read so far.
std::string drain (int fd)
{
    std::string text;
    char buffer[4096];
    for (;;)
    {
        const auto n = read (fd, buffer, sizeof (buffer));
        if (n > 0)
            text.append (buffer, (size_t) n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    return text;
}
} // namespace

std::string HostRun::value (const std::string& key) const
{
    const auto it = values.find (key);
    return it == values.end() ? std::string() : it->second;
}

// -1 stands for a missing or empty value, so it cannot be told from a printed -1. Text that does
// not start with a number throws.
int HostRun::intValue (const std::string& key) const
{
    const auto v = value (key);
    return v.empty() ? -1 : std::stoi (v);
}

HostRun runHost (const std::vector<std::string>& args, int timeoutMs) { return runHostWithInput (args, std::string(), timeoutMs); }

HostRun runHostWithInput (const std::vector<std::string>& args, const std::string& standardInput, int timeoutMs)
{
    // Output goes to files: the child may write more than a pipe holds before it ends.
    const auto outPath = tempPath ("host.out");
    // These path objects must outlive the reading below, since their files are removed with them.
    const auto errPath = tempPath ("host.err");
    const auto inPath = tempPath ("host.in");
    writeBytes (inPath, std::vector<unsigned char> (standardInput.begin(), standardInput.end()));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen (&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> all { TL_VST2_HOST };
    all.insert (all.end(), args.begin(), args.end());
    // The pointers refer to the strings in `all`, which must not change until the spawn is done.
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    pid_t pid = 0;
    HostRun run;
    // The host inherits this process's environment, so a setenv() made before the call reaches it.
    // The error comes back as the return value, not in errno.
    const int spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    if (spawned != 0)
        throw std::runtime_error ("cannot start vst2_host");

    run.pid = (int) pid;

    // A host that hangs (a plug-in that never closes) is killed rather than holding up the suite.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        // With WNOHANG, 0 means the host is still running, and the loop goes on to the deadline
        // check.
        const auto done = waitpid (pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (std::chrono::steady_clock::now() >= deadline)
        {
            kill (pid, SIGKILL);
            // The killed child still has to be waited for: this fills in status and leaves no
            // zombie.
            while (waitpid (pid, &status, 0) < 0 && errno == EINTR)
            {
            }
            run.timedOut = true;
            break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    // A host ended by a signal gets 128 plus the signal's number, as in a shell: SIGKILL, which is
    // 9, gives 137.
    run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);

    // The pairs hold pointers, so the text lands in run itself although each pair is copied.
    for (auto [path, text] : { std::pair { &outPath, &run.out }, std::pair { &errPath, &run.err } })
    {
        const int fd = open (path->c_str(), O_RDONLY);
        if (fd >= 0)
        {
            *text = drain (fd);
            close (fd);
        }
    }
    if (run.timedOut)
        run.err += "\n(vst2_host killed after " + std::to_string (timeoutMs) + " ms)";
    parse (run);
    return run;
}

// The counter keeps calls with the same name apart, as every run asks for "host.out": process 4242
// gets tl_vst2_4242_1_host.out first.
tltest::ScopedTempPath tempPath (const std::string& name, tltest::ScopedTempPath::KeepIf keepIf)
{
    static int counter = 0;
    return tltest::ScopedTempPath ("tl_vst2_" + std::to_string (getpid()) + "_" + std::to_string (++counter) + "_" + name, keepIf);
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<unsigned char> readBytes (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    return std::vector<unsigned char> (std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>());
}

// Replaces what the file held. Empty bytes still create the file, which runHostWithInput() needs:
// the child opens its input without O_CREAT.
void writeBytes (const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
}

std::vector<std::string> pluginHostEnvironment (const std::string& home)
{
    // Built from nothing, not from this process's environment: a test that needs another variable,
    // such as XAUTHORITY, has to append it.
    std::vector<std::string> env { "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CONFIG_DIRS=" + home + "/common",
                                   "PATH=/usr/bin:/bin" };
    if (const char* display = std::getenv ("DISPLAY"))
        env.push_back (std::string ("DISPLAY=") + display);
    // The sanitizers' options, so that the host's reports reach the test world's report folder under
    // the run's suppressions; the leak checker stays off, as the plug-in is unloaded before it reports.
    for (const char* name : { "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS" })
        if (const char* options = std::getenv (name))
            env.push_back (std::string (name) + "=" + options + (std::string (name) == "ASAN_OPTIONS" ? ":detect_leaks=0" : ""));
    return env;
}

InteractiveHost::InteractiveHost (const std::vector<std::string>& args, const std::vector<std::string>& environment)
{
    int in[2], out[2];
    // O_CLOEXEC keeps the pipes' original descriptors out of the host; the copies dup2 makes on 0
    // and 1 stay open. Otherwise the host would hold the writing end of its own input and never
    // see it close. When a pipe cannot be made, pid stays -1 and running() is false.
    if (::pipe2 (in, O_CLOEXEC) != 0)
        return;
    if (::pipe2 (out, O_CLOEXEC) != 0)
    {
        ::close (in[0]);
        ::close (in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Only input and output are redirected; the host's error output goes where this process's
    // does.
    posix_spawn_file_actions_adddup2 (&actions, in[0], 0);
    posix_spawn_file_actions_adddup2 (&actions, out[1], 1);
    std::vector<std::string> all { TL_VST2_HOST };
    all.insert (all.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (auto& a : all)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);
    for (auto& e : environment)
        envp.push_back (const_cast<char*> (e.c_str()));
    envp.push_back (nullptr);
    // After a failed spawn the value in pid is unspecified, so it is set back to -1, which
    // running(), command() and the destructor test.
    if (::posix_spawn (&pid, all[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    // The host has its own copies by now. This process must give up its writing end of the output
    // pipe, or command() would never read end of file after the host exits.
    posix_spawn_file_actions_destroy (&actions);
    ::close (in[0]);
    ::close (out[1]);
    toHost = in[1];
    fromHost = out[0];
}

// The input is closed first, since that tells the host to end; it then has 15 seconds before it is
// killed. The output pipe is closed last, so that a host still writing while it shuts down does
// not hit a broken pipe.
InteractiveHost::~InteractiveHost()
{
    if (toHost >= 0)
        ::close (toHost);
    if (pid > 0)
    {
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (15);
        while (::waitpid (pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() >= end)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }
    if (fromHost >= 0)
        ::close (fromHost);
}

std::optional<std::vector<std::string>> InteractiveHost::command (const std::string& line, int timeoutMs)
{
    if (pid <= 0)
        return std::nullopt;
    const std::string text = line + "\n";
    if (::write (toHost, text.data(), text.size()) != (ssize_t) text.size())
        return std::nullopt;
    // The number rises with each line sent, so a command must be a single line. After a timeout
    // the late output is not lost: if command 3 timed out, its remaining lines, "done: 3" among
    // them, are returned with command 4's.
    const std::string done = "done: " + std::to_string (++commands);
    std::vector<std::string> lines;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        // A read may end in the middle of a line or bring several, so complete lines are taken
        // from pending before more is read, and a partial one waits there for its rest.
        if (const auto newline = pending.find ('\n'); newline != std::string::npos)
        {
            std::string l = pending.substr (0, newline);
            pending.erase (0, newline + 1);
            if (l == done)
                return lines;
            lines.push_back (l);
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return std::nullopt;
        pollfd p { fromHost, POLLIN, 0 };
        // A timeout or an interrupted poll goes round again, where the time left decides.
        if (::poll (&p, 1, int (left)) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read (fromHost, buffer, sizeof buffer);
        // End of file means the host closed its output before finishing the command; the lines
        // collected so far are dropped.
        if (n <= 0)
            return std::nullopt;
        pending.append (buffer, size_t (n));
    }
}

// Only a match at the start of a line counts, and the prefix includes the colon, so "level1" does
// not match "level10: 5". Here the first match wins, while in HostRun::values the last one does.
std::string InteractiveHost::valueOf (const std::vector<std::string>& lines, const std::string& key)
{
    const std::string prefix = key + ": ";
    for (const auto& l : lines)
        if (l.rfind (prefix, 0) == 0)
            return l.substr (prefix.size());
    return {};
}
