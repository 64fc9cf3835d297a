// KorrimPlugin as a DAW sees it, through the command-line host in a process of its own.
#include "HostRunner.h"

#include <gtest/gtest.h>

namespace
{
const std::string plugin = TL_KORRIM_PLUGIN;

// The host parameters of the processor currently behind the plug-in, in index order.
const char* const parameterNames[] = { "Level", "Mute" };

double parameterValue (const HostRun& run, int index)
{
    for (const auto& p : run.parameters)
        if (p.index == index)
            return p.value;
    ADD_FAILURE() << "no parameter " << index << " listed";
    return -1.0;
}
} // namespace

TEST (KorrimVst2, IdentityBusesAndChannelNames)
{
    const auto run = runHost ({ plugin, "info" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.value ("unique_id"), "ZRKR");
    EXPECT_EQ (run.intValue ("unique_id_value"), 0x5a524b52);
    EXPECT_EQ (run.value ("name"), "Korrim");
    EXPECT_EQ (run.intValue ("is_synth"), 1);
    EXPECT_EQ (run.intValue ("program_chunks"), 1);
    EXPECT_EQ (run.intValue ("has_editor"), 0);
    EXPECT_EQ (run.intValue ("programs"), 1);
    // Ten output buses offered as stereo pairs, four stereo sidechain inputs.
    EXPECT_EQ (run.intValue ("outputs"), 20);
    EXPECT_EQ (run.intValue ("inputs"), 8);

    struct Pin
    {
        bool input;
        int index;
        const char* label;
    };
    const Pin expected[] = {
        { false, 0, "Main L" },         { false, 1, "Main R" },       { false, 2, "BD 1 L" },
        { false, 7, "RS/CP 3/4 R" },    { false, 16, "CY/CB 11/12 L" }, { false, 19, "Input R" },
        { true, 0, "Sidechain 1/2 L" }, { true, 7, "Sidechain 7/8 R" },
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.label);
        bool found = false;
        for (const auto& p : run.pins)
            if (p.input == e.input && p.index == e.index)
            {
                found = true;
                EXPECT_EQ (p.label, e.label);
            }
        EXPECT_TRUE (found);
    }
}

TEST (KorrimVst2, ParameterNames)
{
    const auto run = runHost ({ plugin, "params" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    ASSERT_EQ (run.parameters.size(), std::size (parameterNames));
    for (size_t i = 0; i < run.parameters.size(); ++i)
    {
        EXPECT_EQ (run.parameters[i].index, (int) i);
        EXPECT_EQ (run.parameters[i].name, parameterNames[i]);
        EXPECT_TRUE (run.parameters[i].automatable);
    }
}

TEST (KorrimVst2, ProcessesBlocksWithEveryOutputWritten)
{
    // Without an instrument every output is silent: no stale buffer content, no host input leaking.
    for (const auto& [rate, block] : { std::pair { "44100", "32" }, std::pair { "48000", "512" },
                                       std::pair { "96000", "1024" } })
    {
        SCOPED_TRACE (std::string (rate) + " Hz, " + block + " frames");
        const auto run = runHost ({ plugin, "--rate", rate, "--block", block, "input", "sine", "0.5", "play",
                                    "process", "8", "midi", "0", "99", "24", "7f", "midi", "5", "f0", "7e", "7f",
                                    "06", "01", "f7", "process", "8", "host-stats" });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        ASSERT_EQ (run.processed.size(), 2u);
        for (const auto& outputs : run.processed)
        {
            ASSERT_EQ (outputs.size(), 20u);
            for (const auto& o : outputs)
            {
                EXPECT_EQ (o.peak, 0.0);
                EXPECT_EQ (o.untouched, 0);
                EXPECT_EQ (o.nonFinite, 0);
            }
        }
        EXPECT_EQ (run.intValue ("position"), 16 * std::stoi (block));
        // The wrapper asks for the transport once per block.
        EXPECT_GE (run.intValue ("time_requests"), 16);
    }
}

TEST (KorrimVst2, ChunkRoundTripsWithinAndAcrossInstances)
{
    const auto initial = tempPath ("initial.chunk");
    const auto edited = tempPath ("edited.chunk");
    const auto again = tempPath ("again.chunk");

    const auto first = runHost ({ plugin, "get-chunk", initial, "set-param", "0", "0.25", "set-param", "1", "1",
                                  "get-chunk", edited, "set-chunk", initial, "params", "get-chunk", again });
    ASSERT_EQ (first.exitCode, 0) << first.err;
    const auto initialBytes = readBytes (initial);
    ASSERT_FALSE (initialBytes.empty());
    EXPECT_NE (readBytes (edited), initialBytes);
    EXPECT_EQ (readBytes (again), initialBytes);
    EXPECT_NEAR (parameterValue (first, 0), 0.8, 1e-6);
    EXPECT_EQ (parameterValue (first, 1), 0.0);

    // A new instance restores the edited state from the file and gives back the same chunk.
    const auto roundTrip = tempPath ("roundtrip.chunk");
    const auto second = runHost ({ plugin, "set-chunk", edited, "params", "get-chunk", roundTrip });
    ASSERT_EQ (second.exitCode, 0) << second.err;
    EXPECT_NEAR (parameterValue (second, 0), 0.25, 1e-6);
    EXPECT_EQ (parameterValue (second, 1), 1.0);
    EXPECT_EQ (readBytes (roundTrip), readBytes (edited));

    for (const auto& path : { initial, edited, again, roundTrip })
        std::remove (path.c_str());
}

TEST (KorrimVst2, ForeignOrDamagedChunkLeavesTheStateAlone)
{
    const auto good = tempPath ("good.chunk");
    ASSERT_EQ (runHost ({ plugin, "set-param", "0", "0.3", "get-chunk", good }).exitCode, 0);
    auto truncated = readBytes (good);
    ASSERT_GT (truncated.size(), 4u);
    truncated.resize (truncated.size() / 2);

    const std::vector<std::vector<unsigned char>> chunks = {
        {},
        { 'n', 'o', 't', ' ', 'o', 'u', 'r', 's' },
        truncated,
        std::vector<unsigned char> (4096, 0xff),
    };
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto bad = tempPath ("bad.chunk");
        writeBytes (bad, chunks[i]);
        const auto run = runHost ({ plugin, "set-param", "0", "0.3", "set-chunk", bad, "param", "0", "process", "2" });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_NEAR (parameterValue (run, 0), 0.3, 1e-6);
        std::remove (bad.c_str());
    }
    std::remove (good.c_str());
}
