// The host's side of the interface, seen from a plug-in that reports back what it was given.
#include "HostRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace
{
const std::string probe = TL_VST2_PROBE;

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
    std::remove (chunkFile.c_str());
    return report;
}
} // namespace

TEST (Vst2HostProbe, TimeInformationFollowsTheTransport)
{
    struct Case
    {
        std::vector<std::string> transport;
        const char* blocks;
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
        EXPECT_EQ (run.intValue ("position"), c.playing ? (int) c.samplePos + 480 : 0);
    }
}

TEST (Vst2HostProbe, EventsReachTheNextBlockOnceAtTheirOffsets)
{
    const auto chunk = tempPath ("events.chunk");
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
    EXPECT_NEAR (pass.rms, 0.5 / std::sqrt (3.0 * 128.0), 1e-6);
    const auto& constant = run.processed[0][1];
    EXPECT_DOUBLE_EQ (constant.peak, 0.25);
    EXPECT_NEAR (constant.rms, 0.25, 1e-6);
}
