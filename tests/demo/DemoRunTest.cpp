// ./scripts/demo from start to end: its steps in order, three times in a row with the Korrim: a new
// one (no stored format) under an engine with and without administrator rights, then with the stored
// one; every kind once, one after another, as --instrument all plays them, on an idle machine and beside a
// busy loop on every core; and a SIGTERM midway.
#include "DemoRun.h"

#include "support/ScopedTempPath.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstring>
#include <regex>
#include <thread>

#include <fcntl.h>

namespace
{
struct Kind
{
    const char* name; // as --instrument takes it
    int outputs;      // the plug-in's outputs: one level each on every line
    int toneOutput;   // the first of the instrument's two outputs the host's tone reaches
};

// The synthesizers' sidechain inputs routed to the instrument's outputs 1 and 2; the effects
// processor sends its inputs to its FX Send, outputs 3 and 4.
const Kind kinds[] = {
    { "korrim", 20, 1 }, { "vessik", 12, 1 }, { "ombrel", 12, 1 }, { "faltrum", 12, 1 }, { "brenvik", 20, 1 }, { "ardelon", 2, 3 },
};

std::string displayName (const char* name)
{
    std::string s = name;
    s[0] = char (std::toupper ((unsigned char) s[0]));
    return s;
}

std::string text (const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l + "\n";
    return s;
}

/** One kind's run of the demo, its lines from the device host's start to "demo finished cleanly":
    every step in order. `stored`: the line on the format stored for 48000 Hz, after its prefix;
    `streamed`: the format in the instrument's settings at the end, after "Frequency=48000". */
void expectSteps (const std::vector<std::string>& lines, const Kind& kind, const std::string& stored,
                  const std::string& streamed = " InChannels=[1-9][0-9]* InResolution=(16|24|32) OutChannels=[1-9][0-9]* "
                                                "OutResolution=(16|24|32)")
{
    const std::string display = displayName (kind.name);
    const std::regex listed (display + " listed: uid=0x[0-9a-f]{4}" + demotest::demoUidTail() + " name=\"Zandorix " + display +
                             "\" protocol=[0-9]+ ports: pluginAsyncPort=[0-9]+ rpcAsyncPort=[0-9]+ audioPort=[0-9]+ "
                             "audioStreamId=TL0x[0-9a-f]{4}" +
                             demotest::demoUidTail());
    const std::regex level ("  [0-9]+\\.[0-9]{3}(\t(-inf|-?[0-9]+\\.[0-9]{2})){" + std::to_string (kind.outputs) + "}");
    const std::regex latency ("measured latency: [1-9][0-9]* samples \\([0-9]+\\.[0-9]{2} ms\\)");
    // The host plays a sine: the frames arrive off the instrument's pattern, and carry the tone.
    const std::regex output ("instrument output check: verified [0-9]+ mismatches [1-9][0-9]* silent [1-9][0-9]*");
    const int a = kind.toneOutput, b = a + 1;
    const std::string other = "( channel [0-9]+ peak [-0-9.inf]+ hz [0-9.]+)*";
    const std::regex tone ("instrument output tone \\(host plays 1000 Hz at -6.02 dBFS to outputs " + std::to_string (a) + " and " +
                           std::to_string (b) + "\\): frames [0-9]+" + other + " channel " + std::to_string (a) +
                           " peak -[56]\\.[0-9]{2} hz [0-9.]+ channel " + std::to_string (b) + " peak -[56]\\.[0-9]{2} hz [0-9.]+" + other);
    const std::regex storedLine ("stored format for 48000 Hz \\(Last_48000\\)" + stored);
    const std::regex streamedLine ("stream format in the instrument's settings: Frequency=48000" + streamed);
    // The parameter the host set is the one whose change on the instrument the host then sees.
    const std::regex received (
        "instrument received: data type [0-9]+ argument [0-9]+ payload [0-9a-f]+ \\(host set (\"[^\"]+\") to 0.5\\)");
    std::string parameter;
    enum Step
    {
        list,
        levels,
        toned,
        measured,
        checked,
        storedFormat,
        sent,
        seen,
        streamedFormat,
        done
    };
    Step step = list;
    int levelLines = 0;
    for (const auto& line : lines)
    {
        std::smatch m;
        if (step == list && std::regex_match (line, listed))
            step = levels;
        else if (step == levels && std::regex_match (line, level))
            ++levelLines;
        else if (step == levels && levelLines > 0 && std::regex_match (line, tone))
            step = toned;
        else if (step == toned && std::regex_match (line, latency))
            step = measured;
        else if (step == measured && std::regex_match (line, output))
            step = checked;
        else if (step == checked && std::regex_match (line, storedLine))
            step = storedFormat;
        else if (step == storedFormat && std::regex_match (line, m, received))
        {
            parameter = m[1];
            step = sent;
        }
        else if (step == sent && line.rfind ("host now sees: " + parameter + " = 0.787402", 0) == 0)
            step = seen;
        else if (step == seen && std::regex_match (line, streamedLine))
            step = streamedFormat;
        else if (step == streamedFormat && line == "demo finished cleanly")
            step = done;
    }
    EXPECT_EQ (step, done) << text (lines);
    EXPECT_GE (levelLines, 4) << text (lines);
}
} // namespace

TEST (Demo, RunsEveryStepInOrderAndEndsCleanlyTwiceInARow)
{
    if (demotest::portTaken (46000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is taken by something else");
    struct Round
    {
        const char* options;
        const char* environment;
        const char* stored;   // the line on the format stored for 48000 Hz, after its prefix
        const char* streamed; // the format in the instrument's settings, after its frequency
    };
    const Round rounds[] = {
        // Administrator rights: the first run's choice is stored as the driver object writes it.
        { "--seconds 2", "TANDEMLINK_ELEVATED=1", ": IN_CHA=[1-9][0-9]* IN_RES=(16|24) OUT_CHA=[1-9][0-9]* OUT_RES=(16|24) CONFIG=[0-9]+",
          " InChannels=[1-9][0-9]* InResolution=(16|24) OutChannels=[1-9][0-9]* OutResolution=(16|24)" },
        // The first run's choice, kept by the driver.
        { "--seconds 2", "", ": none, the engine runs without administrator rights",
          " InChannels=[1-9][0-9]* InResolution=(16|24) OutChannels=[1-9][0-9]* OutResolution=(16|24)" },
        // What the control panel stored, the stream's format.
        { "--seconds 2 --stored-format", "", ": none, the device's settings were stored before",
          " InChannels=2 InResolution=16 OutChannels=2 OutResolution=16" },
    };
    for (const Round& round : rounds)
    {
        SCOPED_TRACE (std::string (round.options) + " " + round.environment);
        const auto run = demotest::runDemo (round.options, round.environment);
        ASSERT_EQ (run.exitCode, 0) << demotest::joined (run);
        expectSteps (run.lines, kinds[0], round.stored, round.streamed);
        EXPECT_NE (demotest::joined (run).find ("host now sees: \"T1 Volume\" = 0.787402"), std::string::npos) << demotest::joined (run);
        EXPECT_EQ (run.lines.back(), "demo finished cleanly");
        EXPECT_TRUE (demotest::shmOfDemo().empty());
    }
}

namespace
{
/** Every kind's lines in the order of the kinds, each run with every step in order. */
void expectEveryKind (const demotest::DemoRun& run)
{
    ASSERT_EQ (run.exitCode, 0) << demotest::joined (run);
    // Each kind's lines follow its heading, in the order of the kinds.
    std::vector<std::pair<std::string, std::vector<std::string>>> parts;
    for (const auto& line : run.lines)
        if (line.rfind ("==== ", 0) == 0)
            parts.push_back ({ line.substr (5), {} });
        else if (!parts.empty())
            parts.back().second.push_back (line);
    ASSERT_EQ (parts.size(), std::size (kinds)) << demotest::joined (run);
    for (size_t i = 0; i < parts.size(); ++i)
    {
        SCOPED_TRACE (kinds[i].name);
        EXPECT_EQ (parts[i].first, kinds[i].name);
        expectSteps (parts[i].second, kinds[i], ": none, the engine runs without administrator rights");
    }
    EXPECT_EQ (run.lines.back(), "demo finished cleanly for every instrument");
    EXPECT_TRUE (demotest::shmOfDemo().empty());
    EXPECT_FALSE (demotest::portTaken (46000));
}

/** A busy loop on every core while it lives, at the test's own priority. */
class BusyCores
{
public:
    BusyCores()
    {
        for (unsigned i = 0; i < std::max (2u, std::thread::hardware_concurrency()); ++i)
            threads.emplace_back (
                [this]
                {
                    volatile unsigned spin = 0;
                    while (!stop.load (std::memory_order_relaxed))
                        spin = spin + 1;
                });
    }
    ~BusyCores()
    {
        stop = true;
        for (auto& t : threads)
            t.join();
    }

private:
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
};
} // namespace

TEST (Demo, EveryKindInTurnRunsEveryStepAndEndsCleanly)
{
    if (demotest::portTaken (46000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is taken by something else");
    // Without a display, as from a plain terminal: one virtual display of the demo's own serves every kind.
    expectEveryKind (demotest::runDemo ("--instrument all --seconds 2", "-u DISPLAY"));
}

TEST (Demo, EveryKindPlaysTheHostsToneToTheInstrumentWhileEveryCoreIsBusy)
{
    // The machine as loaded as a full test run makes it: a busy loop on every core from before the first
    // kind starts to after the last ends. The host's tone reaches every kind's instrument and every
    // step holds as on an idle machine.
    if (demotest::portTaken (46000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is taken by something else");
    BusyCores busy;
    expectEveryKind (demotest::runDemo ("--instrument all --seconds 2", "-u DISPLAY"));
}

namespace
{
/** The processes below `root`, walking /proc: pid and name. */
std::vector<std::pair<int, std::string>> descendants (int root)
{
    std::vector<std::pair<int, int>> parents; // pid, parent
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator ("/proc", ec))
    {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of ("0123456789") != std::string::npos)
            continue;
        std::ifstream stat (e.path() / "stat");
        std::string line;
        std::getline (stat, line);
        const auto close = line.rfind (')');
        int parent = 0;
        char state = 0;
        if (close != std::string::npos && std::sscanf (line.c_str() + close + 1, " %c %d", &state, &parent) == 2)
            parents.push_back ({ std::stoi (name), parent });
    }
    std::vector<std::pair<int, std::string>> out;
    std::vector<int> open { root };
    while (!open.empty())
    {
        const int p = open.back();
        open.pop_back();
        for (const auto& [pid, parent] : parents)
            if (parent == p)
            {
                std::ifstream comm ("/proc/" + std::to_string (pid) + "/comm");
                std::string name;
                std::getline (comm, name);
                out.push_back ({ pid, name });
                open.push_back (pid);
            }
    }
    return out;
}

/** The demo in a process of its own with `args`, this process's environment less DISPLAY (as from a
    terminal without a display: the demo runs a virtual one of its own) and with `environment` added,
    its output and errors into `out`; -1 when it cannot start. */
pid_t startDemo (const std::vector<std::string>& args, const std::vector<std::string>& environment, const std::string& out)
{
    std::vector<std::string> all;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry = *e;
        const auto named = [&] (const std::string& e) { return entry.compare (0, e.find ('=') + 1, e, 0, e.find ('=') + 1) == 0; };
        if (entry.rfind ("DISPLAY=", 0) != 0 && entry.rfind ("TL_DEMO_UID=", 0) != 0 &&
            std::none_of (environment.begin(), environment.end(), named))
            all.push_back (entry);
    }
    all.push_back ("TL_DEMO_UID=" + demotest::demoUid());
    all.insert (all.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (auto& e : all)
        envp.push_back (e.data());
    envp.push_back (nullptr);
    std::vector<std::string> command { TL_DEMO_SCRIPT, "--no-build", "--build-dir", TL_BUILD_DIR };
    command.insert (command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : command)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    const int fd = open (out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    const pid_t demo = fork();
    if (demo == 0)
    {
        dup2 (fd, 1);
        dup2 (fd, 2);
        execve (TL_DEMO_SCRIPT, argv.data(), envp.data());
        _exit (127);
    }
    close (fd);
    return demo;
}

/** The names in a folder, sorted. */
std::vector<std::string> namesIn (const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator (folder))
        names.push_back (e.path().filename().string());
    std::sort (names.begin(), names.end());
    return names;
}

/** What `text` names on its line "logs and settings kept in <folder>/<home>": the home, or "" where no
    such line is. */
std::string keptHome (const std::string& text, const std::string& folder)
{
    const std::string keptLine = "logs and settings kept in " + folder + "/";
    const auto kept = text.find (keptLine);
    if (kept == std::string::npos)
        return {};
    return text.substr (kept + keptLine.size(), text.find ('\n', kept) - kept - keptLine.size());
}

std::string readText (const std::string& path)
{
    std::ifstream in (path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/** Ends the demo with SIGTERM and waits up to a minute for it (then kills it): its exit status, or -1. */
int terminated (pid_t demo)
{
    kill (demo, SIGTERM);
    int status = -1;
    if (tltest::waitUntil ([&] { return waitpid (demo, &status, WNOHANG) == demo; }, 60000))
        return status;
    kill (demo, SIGKILL);
    waitpid (demo, &status, 0);
    return -1;
}

bool running (int pid, const std::string& name)
{
    std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
    std::string line;
    if (!std::getline (stat, line))
        return false;
    const auto close = line.rfind (')');
    // A zombie has ended; a new process under a reused pid has another name.
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z' &&
           line.find ("(" + name + ")") != std::string::npos;
}
} // namespace

TEST (Demo, EndedBySigtermMidwayItEndsEverythingItStartedAndSaysSo)
{
    if (demotest::portTaken (46000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is taken by something else");
    // A temporary folder for the run alone: the logs it keeps for the interrupted kind go with it.
    const tltest::ScopedTempFolder temporary ("tl_demo_tmp_");
    const tltest::ScopedTempPath out ("demo-sigterm." + std::to_string (getpid()) + ".out");
    const pid_t demo = startDemo ({ "--instrument", "all", "--seconds", "2" }, { "TMPDIR=" + temporary.path() }, out);
    ASSERT_GE (demo, 0);
    const auto printed = [&] { return readText (out); };
    // Once the first kind's plug-in plays: its device host, engine, slave, plug-in host and display.
    std::vector<std::pair<int, std::string>> started;
    const bool playing = tltest::waitUntil (
        [&]
        {
            started = descendants (demo);
            return printed().find ("in vst2_host, real time") != std::string::npos &&
                   std::any_of (started.begin(), started.end(), [] (const auto& p) { return p.second == "vst2_host"; });
        },
        60000);
    EXPECT_TRUE (playing) << printed();
    const int status = terminated (demo);
    ASSERT_NE (status, -1) << printed();
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 1) << status << "\n" << printed();
    const std::string text = printed();
    EXPECT_NE (text.find ("demo failed: interrupted"), std::string::npos) << text;
    EXPECT_NE (text.find ("demo: interrupted"), std::string::npos) << text;
    EXPECT_EQ (text.find ("==== vessik"), std::string::npos) << "the other kinds do not start\n" << text;
    EXPECT_TRUE (std::any_of (started.begin(), started.end(), [] (const auto& p) { return p.second == "Xvfb"; })) << text;
    for (const auto& [pid, name] : started)
        EXPECT_FALSE (running (pid, name)) << name << " " << pid << " outlived the demo";
    EXPECT_TRUE (demotest::shmOfDemo().empty());
    EXPECT_FALSE (demotest::portTaken (46000));
    // Of the run, only the logs it keeps, and names, for a look are left.
    const std::string home = keptHome (text, temporary.path());
    EXPECT_EQ (namesIn (temporary.path()), home.empty() ? std::vector<std::string> {} : std::vector<std::string> { home }) << text;
}

TEST (Demo, EndedWhileItsDisplayStartsItLeavesOnlyTheFolderItNames)
{
    if (demotest::portTaken (46000))
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("port 46000 is taken by something else");
    // A display server that never takes connections, and a temporary folder for the run alone.
    const tltest::ScopedTempFolder bin ("tl_demo_bin_"), temporary ("tl_demo_tmp_");
    std::ofstream (bin / "Xvfb") << "#!/bin/sh\nexec sleep 60\n";
    std::filesystem::permissions (bin / "Xvfb", std::filesystem::perms::owner_all);
    const char* path = std::getenv ("PATH");
    const tltest::ScopedTempPath out ("demo-display." + std::to_string (getpid()) + ".out");
    const pid_t demo =
        startDemo ({ "--instrument", "korrim", "--seconds", "2" },
                   { "TMPDIR=" + temporary.path(), "PATH=" + bin.path() + ":" + (path != nullptr ? path : "/usr/bin:/bin") }, out);
    ASSERT_GE (demo, 0);
    // The demo waits for the server's display number, in a file of its own.
    const bool waiting = tltest::waitUntil (
        [&]
        {
            const auto names = namesIn (temporary.path());
            return std::any_of (names.begin(), names.end(), [] (const std::string& n) { return n.rfind ("tl_demo_display_", 0) == 0; });
        },
        30000);
    EXPECT_TRUE (waiting) << readText (out);
    const int status = terminated (demo);
    const std::string text = readText (out);
    ASSERT_NE (status, -1) << text;
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 1) << status << "\n" << text;
    EXPECT_NE (text.find ("demo failed: interrupted"), std::string::npos) << text;
    // The home it keeps, and names, for a look at what ran; nothing else.
    const std::string home = keptHome (text, temporary.path());
    ASSERT_FALSE (home.empty()) << text;
    EXPECT_EQ (namesIn (temporary.path()), std::vector<std::string> { home }) << text;
}
