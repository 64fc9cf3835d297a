// The host's side of the interface, seen from a plug-in that reports back what it was given.
#include "HostRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>

namespace
{
// Drives the probe plug-in through the command-line host and compares what each side saw. For time
// information and events the probe's chunk is the evidence: get-chunk saves it after the blocks
// have run, and probeReport turns its text into a map. The other tests read the host's own output,
// exit code or running time. Commands take effect in the order given, so transport, parameter and
// input settings have to stand before the process or meter command they are meant for.
const std::string probe = TL_VST2_PROBE;

// Reads key=value lines, splitting at the first '=' so that a value may hold further ones. A line
// counts only once its newline is reached, lines without '=' are skipped, and a repeated key keeps
// its last value. A missing key shows up in the tests as the exception thrown by at().
std::map<std::string, std::string> probeReport (const std::string& chunkFile)
{
    std::map<std::string, std::string> report;
    const auto bytes = readBytes (chunkFile);
    std::string line;
    for (char c : bytes)
    {
        if (c != '\n')
        {
            line += c;
            continue;
        }
        const auto eq = line.find ('=');
        if (eq != std::string::npos)
            report[line.substr (0, eq)] = line.substr (eq + 1);
        line.clear();
    }
    return report;
}
} // namespace

TEST (Vst2HostProbe, TimeInformationFollowsTheTransport)
{
    struct Case
    {
        // Has to begin with "tempo" and its value, since the trace text and the tempo check both
        // read element 1.
        std::vector<std::string> transport;
        const char* blocks;
        // Expected at the start of the last block. For 100 blocks that is 99 * 480 = 47520 samples
        // or 0.99 s, and at 140 bpm 0.99 * 140 / 60 = 2.31 quarter notes. Bars of 3/4 and 6/8 both
        // last three quarters, so a ppq of 4.6433333 or 4.5 lies in the bar that starts at 3.
        double samplePos, ppq, barStart;
        int playing, recording;
        const char* sig;
    };
    // 48 kHz, 480-frame blocks: the last block starts at (blocks - 1) * 480 while the transport runs.
    const Case cases[] = {
        { { "tempo", "140", "timesig", "3/4", "play" }, "100", 47520, 2.31, 0, 1, 0, "3/4" },
        { { "tempo", "140", "timesig", "3/4", "play" }, "200", 95520, 4.6433333, 3, 1, 0, "3/4" },
        { { "tempo", "90", "timesig", "6/8", "record" }, "301", 144000, 4.5, 3, 1, 1, "6/8" },
        { { "tempo", "120", "stop" }, "50", 0, 0, 0, 0, 0, "4/4" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.transport[1] + " bpm, " + c.blocks + " blocks");
        const auto chunk = tempPath ("time.chunk");
        std::vector<std::string> args { probe, "--rate", "48000", "--block", "480" };
        // The transport commands go before process, so the change falls on the first block and the
        // last one, which the report describes, no longer carries the mark.
        args.insert (args.end(), c.transport.begin(), c.transport.end());
        args.insert (args.end(), { "process", c.blocks, "get-chunk", chunk });
        const auto run = runHost (args);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        const auto r = probeReport (chunk);
        EXPECT_EQ (r.at ("rate"), "48000");
        EXPECT_EQ (r.at ("block"), "480");
        EXPECT_EQ (r.at ("blocks"), c.blocks);
        EXPECT_EQ (r.at ("time"), "1");
        EXPECT_DOUBLE_EQ (std::stod (r.at ("samplePos")), c.samplePos);
        EXPECT_DOUBLE_EQ (std::stod (r.at ("sampleRate")), 48000.0);
        EXPECT_NEAR (std::stod (r.at ("ppq")), c.ppq, 1e-5);
        EXPECT_NEAR (std::stod (r.at ("barStart")), c.barStart, 1e-9);
        EXPECT_NEAR (std::stod (r.at ("tempo")), std::stod (c.transport[1]), 1e-9);
        EXPECT_EQ (r.at ("sig"), c.sig);
        EXPECT_EQ (std::stoi (r.at ("playing")), c.playing);
        EXPECT_EQ (std::stoi (r.at ("recording")), c.recording);
        EXPECT_EQ (r.at ("tempoValid"), "1");
        EXPECT_EQ (r.at ("ppqValid"), "1");
        // Only the first block after a transport change is marked as changed.
        EXPECT_EQ (r.at ("changed"), "0");
        // The host prints where the next block would start, one block past the last one reported:
        // 47520 + 480 = 48000. A stopped transport stays at 0.
        EXPECT_EQ (run.intValue ("position"), c.playing ? (int) c.samplePos + 480 : 0);
    }
}

TEST (Vst2HostProbe, EventsReachTheNextBlockOnceAtTheirOffsets)
{
    const auto chunk = tempPath ("events.chunk");
    // Offsets are decimal and message bytes hexadecimal. Offset 63 is the last frame of a 64-frame
    // block, and the two-byte program change arrives padded to three bytes, c00500. The second
    // process command adds blocks without new events, so a repeated delivery would show in the
    // report.
    const auto run = runHost ({ probe, "--block", "64", "midi", "10", "90", "3c", "64",      "midi", "20",      "f0", "7e",        "7f",
                                "06",  "01",      "f7", "midi", "63", "c0", "05", "process", "1",    "process", "3",  "get-chunk", chunk });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto r = probeReport (chunk);
    EXPECT_EQ (r.at ("events"), "3");
    EXPECT_EQ (r.at ("eventText"), "midi@10:903c64;sysex@20:6;midi@63:c00500;");
}

TEST (Vst2HostProbe, AudioAndParametersPassThroughTheRecord)
{
    const auto run =
        runHost ({ probe, "--block", "128", "info", "set-param", "0", "0.25", "params", "input", "impulse", "0.5", "process", "3" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.value ("unique_id"), "TlPb");
    EXPECT_EQ (run.intValue ("inputs"), 1);
    EXPECT_EQ (run.intValue ("outputs"), 2);
    ASSERT_EQ (run.parameters.size(), 1u);
    EXPECT_EQ (run.parameters[0].name, "Probe");
    EXPECT_DOUBLE_EQ (run.parameters[0].value, 0.25);
    EXPECT_EQ (run.parameters[0].display, "0.25");
    EXPECT_EQ (run.parameters[0].label, "x");
    ASSERT_EQ (run.processed.size(), 1u);
    ASSERT_EQ (run.processed[0].size(), 2u);
    const auto& pass = run.processed[0][0];
    EXPECT_EQ (pass.first, 0);
    EXPECT_DOUBLE_EQ (pass.peak, 0.5);
    // A single sample of 0.5 over all 3 * 128 = 384 frames gives 0.5 / sqrt(384), about 0.0255. An
    // impulse repeated in each block would give a larger value.
    EXPECT_NEAR (pass.rms, 0.5 / std::sqrt (3.0 * 128.0), 1e-6);
    const auto& constant = run.processed[0][1];
    EXPECT_DOUBLE_EQ (constant.peak, 0.25);
    // Output 1 holds the parameter's value throughout, so its peak and rms are equal.
    EXPECT_NEAR (constant.rms, 0.25, 1e-6);
}

namespace
{
// Splits the lines at tabs and keeps those whose first field equals the given word. Empty fields
// between tabs are kept, so the column numbers hold; an empty line yields no fields, hence the
// check before fields[0].
std::vector<std::vector<std::string>> linesStartingWith (const std::string& out, const std::string& first)
{
    std::vector<std::vector<std::string>> found;
    std::istringstream lines (out);
    for (std::string line; std::getline (lines, line);)
    {
        std::vector<std::string> fields;
        std::istringstream split (line);
        for (std::string f; std::getline (split, f, '\t');)
            fields.push_back (f);
        if (!fields.empty() && fields[0] == first)
            found.push_back (fields);
    }
    return found;
}
} // namespace

TEST (Vst2HostProbe, MeterPrintsEveryOutputsPeakInDecibelsTwiceASecond)
{
    // Output 0 carries the input sine, output 1 the parameter's constant.
    const auto run = runHost ({ probe, "--rate", "48000", "--block", "480", "input", "sine", "0.5", "1000", "set-param", "0", "0.25",
                                "meter", "1.5", "set-param", "0", "0", "meter", "0.5" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto lines = linesStartingWith (run.out, "meter");
    ASSERT_EQ (lines.size(), 4u) << run.out;
    // The time counts from the start of each meter command: 1.5 seconds give three lines, and the
    // second command begins again at 0.500.
    const char* times[] = { "0.500", "1.000", "1.500", "0.500" };
    for (size_t i = 0; i < lines.size(); ++i)
    {
        ASSERT_EQ (lines[i].size(), 4u);
        EXPECT_EQ (lines[i][1], times[i]);
        // 20 * log10(0.5) is -6.02, and 0.25 gives -12.04. At 48 kHz a 1000 Hz sine has 48 samples
        // a period, so a sample falls right on its crest.
        EXPECT_NEAR (std::stod (lines[i][2]), -6.02, 0.01);
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR (std::stod (lines[i][3]), -12.04, 0.01);
    // Compared as text, because silence has no finite decibel value.
    EXPECT_EQ (lines[3][3], "-inf");
}

TEST (Vst2HostProbe, RealtimeBlocksTakeTheirPeriod)
{
    // 200 blocks of 10 ms: two seconds paced, against the same run unpaced (start-up included in both).
    const std::vector<std::string> base { probe, "--rate", "48000", "--block", "480" };
    // Measures the whole host run, start-up and exit included. The checks inside are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    auto timed = [] (std::vector<std::string> args)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto run = runHost (args);
        EXPECT_EQ (run.exitCode, 0) << run.err;
        EXPECT_EQ (run.intValue ("position"), 0);
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    };
    auto paced = base;
    // Inserted right after the plug-in's path, ahead of the other options and of process.
    paced.insert (paced.begin() + 1, "--realtime");
    paced.insert (paced.end(), { "process", "200" });
    auto unpaced = base;
    unpaced.insert (unpaced.end(), { "process", "200" });
    // The paced run cannot end before its two seconds, whatever its start-up takes; the unpaced
    // run's time only widens the upper bound, since either start-up may be the slower one.
    const double overhead = timed (unpaced);
    const double pacedSeconds = timed (paced);
    EXPECT_GE (pacedSeconds, 1.99);
    // With an unpaced run of 0.3 s the paced one may take up to 2.1 + 0.3 + 0.3 = 2.7 s.
    EXPECT_LE (pacedSeconds - overhead, 2.1 + overhead);
}

TEST (Vst2HostProbe, CommandsFromStandardInputRunLineByLine)
{
    // The set-param among the arguments runs before "-" starts reading the input, so the first
    // line already finds 0.125.
    const auto run = runHostWithInput ({ probe, "set-param", "0", "0.125", "-" },
                                       "param 0\n\n# a comment\nset-param 0 0.5\nwait-param 0 0.5 1000\nprocess 1\n");
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // Empty lines and comments are counted and answered too: the six are param, the empty line,
    // the comment, set-param, wait-param and process.
    for (int n = 1; n <= 6; ++n)
        EXPECT_NE (run.out.find ("done: " + std::to_string (n) + "\n"), std::string::npos) << n;
    // The line's output comes before its "done".
    EXPECT_LT (run.out.find ("param\t0\tProbe\t0.125000"), run.out.find ("done: 1\n"));
    // The fifth line is wait-param, which prints the parameter once it has the value. Were that
    // print missing, find would return npos, the largest value, and the comparison would fail.
    EXPECT_LT (run.out.find ("param\t0\tProbe\t0.500000"), run.out.find ("done: 5\n"));
    ASSERT_EQ (run.processed.size(), 1u);
    EXPECT_DOUBLE_EQ (run.processed[0][1].peak, 0.5);
}

TEST (Vst2HostProbe, WaitParamSucceedsOnTheValueAndFailsOnItsTimeOut)
{
    struct Case
    {
        const char* wanted;
        const char* timeout;
        int exitCode;
        const char* printed;
    };
    // The parameter stands at 0.3 throughout. The last case allows no waiting time and misses by
    // only 0.01, which still has to count as a different value.
    const Case cases[] = { { "0.3", "1000", 0, "" }, { "0.9", "200", 2, "0.900000" }, { "0.31", "0", 2, "0.310000" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.wanted);
        const auto start = std::chrono::steady_clock::now();
        const auto run = runHost ({ probe, "set-param", "0", "0.3", "wait-param", "0", c.wanted, c.timeout, "param", "0" });
        EXPECT_EQ (run.exitCode, c.exitCode) << run.err;
        // One parameter line comes from the successful wait itself, the other from the param
        // command after it.
        if (c.exitCode == 0)
            EXPECT_EQ (run.parameters.size(), 2u);
        else
        {
            EXPECT_NE (run.err.find (std::string ("parameter 0 is 0.300000, not ") + c.printed), std::string::npos) << run.err;
            // Only a lower bound: the run must last at least the time-out, and start-up may add to
            // it.
            EXPECT_GE (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (std::atoi (c.timeout)));
            EXPECT_TRUE (run.parameters.empty()); // nothing after the failed wait ran
        }
    }
    // Without its time-out argument the command is refused with exit code 1, distinct from the 2
    // of a wait that ran out.
    EXPECT_EQ (runHost ({ probe, "wait-param", "0", "0.5" }).exitCode, 1);
}
