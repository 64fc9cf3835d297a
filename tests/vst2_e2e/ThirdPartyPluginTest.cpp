// Plug-ins built by others with their own copy of the VST2 interface: the host's records, opcodes and
// events must match theirs byte for byte.
#include "HostRunner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

namespace
{
// Builds a path only, without looking whether the file is there; each test checks that itself.
std::string systemPlugin (const std::string& file) { return std::string (TL_SYSTEM_VST_DIR) + "/" + file; }

// GTEST_SKIP returns from the enclosing function, so this has to stand directly in a TEST body:
// inside a helper it would leave the helper and the test would go on.
#define REQUIRE_PLUGIN(path)                \
    if (access ((path).c_str(), R_OK) != 0) \
    GTEST_SKIP() << (path) << " is not installed (Debian package dpf-plugins-vst)"

const std::string equaliser = systemPlugin ("3BandEQ-vst.so");
const std::string synth = systemPlugin ("Kars-vst.so");
} // namespace

// One host run answers both commands: "info" fills the named values, "params" the parameter list
// in index order.
TEST (ThirdPartyVst2, EqualiserDescribesItselfAndItsParameters)
{
    REQUIRE_PLUGIN (equaliser);
    const auto run = runHost ({ equaliser, "info", "params" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.value ("unique_id"), "D3EQ");
    EXPECT_EQ (run.value ("vendor"), "DISTRHO");
    EXPECT_EQ (run.intValue ("inputs"), 2);
    EXPECT_EQ (run.intValue ("outputs"), 2);
    EXPECT_EQ (run.intValue ("can_replacing"), 1);
    EXPECT_EQ (run.intValue ("vst_version"), 2400);

    // In index order: Master is number 3, the index that the gain checks here and in the next test
    // use.
    const char* const names[] = { "Low", "Mid", "High", "Master", "Low-Mid Freq", "Mid-High Freq" };
    // An ASSERT, because the loop runs to the plug-in's count and would read past the end of names
    // if there were more.
    ASSERT_EQ (run.parameters.size(), std::size (names));
    for (size_t i = 0; i < run.parameters.size(); ++i)
    {
        EXPECT_EQ (run.parameters[i].name, names[i]);
        EXPECT_GE (run.parameters[i].value, 0.0);
        EXPECT_LE (run.parameters[i].value, 1.0);
    }
    // Gains at the middle of their range are 0 dB.
    EXPECT_NEAR (std::stod (run.parameters[3].display), 0.0, 1e-3);
    EXPECT_EQ (run.parameters[3].label, "dB");
}

// Both "process" commands run in the same host, so the second result differs from the first only
// by the parameter set between them.
TEST (ThirdPartyVst2, EqualiserProcessesAudioAndFollowsItsMasterGain)
{
    REQUIRE_PLUGIN (equaliser);
    // Flat, then the master gain at its minimum (-24 dB); at two rates and block sizes.
    for (const auto& [rate, block] : { std::pair { "44100", "512" }, std::pair { "96000", "64" } })
    {
        SCOPED_TRACE (std::string (rate) + " Hz, " + block + " frames");
        const auto run = runHost ({ equaliser, "--rate", rate, "--block", block, "input", "sine", "0.5", "1000", "process", "40",
                                    "set-param", "3", "0", "param", "3", "process", "40" });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        // One entry per "process" command: 0 is before the gain change, 1 after it.
        ASSERT_EQ (run.processed.size(), 2u);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto& flat = run.processed[0][ch];
            const auto& quiet = run.processed[1][ch];
            EXPECT_EQ (flat.nonFinite + quiet.nonFinite, 0);
            EXPECT_EQ (flat.untouched + quiet.untouched, 0);
            EXPECT_NEAR (flat.peak, 0.5, 0.02);
            // A level difference in dB from the RMS ratio: -24 dB is a ratio of about 0.063, and
            // the tolerance admits roughly 0.060 to 0.067.
            EXPECT_NEAR (20.0 * std::log10 (quiet.rms / flat.rms), -24.0, 0.5);
        }
        // Only "param 3" was asked for, so the master gain is entry 0 here and not entry 3.
        ASSERT_EQ (run.parameters.size(), 1u);
        EXPECT_NEAR (std::stod (run.parameters[0].display), -24.0, 1e-3);
    }
}

TEST (ThirdPartyVst2, SynthPlaysANoteAtItsSampleOffset)
{
    REQUIRE_PLUGIN (synth);
    // The MIDI bytes are hexadecimal: 90 is note-on on the first channel, 3c is note 60 and 64 is
    // velocity 100. The offset 300 is decimal and lies within the 512 frames of a block. The first
    // "process" comes before the note and must be silent.
    const auto run = runHost ({ synth, "--block", "512", "info", "process", "2", "midi", "300", "90", "3c", "64", "process", "4" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.intValue ("is_synth"), 1);
    ASSERT_EQ (run.processed.size(), 2u);
    ASSERT_EQ (run.processed[0].size(), 1u);
    EXPECT_EQ (run.processed[0][0].peak, 0.0);
    // The first sound must fall on the event's own frame; a host or plug-in that dropped the
    // offset would start the note at 0.
    EXPECT_EQ (run.processed[1][0].first, 300);
    EXPECT_GT (run.processed[1][0].peak, 0.1);
    EXPECT_EQ (run.processed[1][0].nonFinite, 0);
}

TEST (Vst2HostErrors, ClearMessagesAndExitCodes)
{
    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const auto missing = tempPath ("missing.so");
    // Exit code 1 stands for a command line that can't be understood, 2 for a request that fails.
    // The last two cases name a missing file and still expect 1, so the options must be checked
    // before the plug-in is loaded.
    std::vector<Case> cases = {
        { { missing, "info" }, 2, "cannot load" },
        { { "/lib/x86_64-linux-gnu/libm.so.6", "info" }, 2, "exports neither VSTPluginMain nor main" },
        { { missing, "--rate" }, 1, "missing rate" },
        { { missing, "--block", "0" }, 1, "bad block size" },
    };
    const auto chunk = tempPath ("x.bin");
    // These cases need a plug-in that loads. Without it they are left out rather than the test
    // skipped, so the cases above still run.
    if (access (equaliser.c_str(), R_OK) == 0)
    {
        // One past the end: the equaliser has six parameters, 0 to 5.
        cases.push_back ({ { equaliser, "param", "6" }, 2, "parameter index 6 out of range" });
        cases.push_back ({ { equaliser, "set-param", "0", "1.5" }, 2, "between 0 and 1" });
        cases.push_back ({ { equaliser, "get-chunk", chunk }, 2, "keeps no state chunk" });
        cases.push_back ({ { equaliser, "midi", "512", "90", "3c", "64" }, 2, "MIDI offset outside the block" });
        cases.push_back ({ { equaliser, "frobnicate" }, 1, "unknown command frobnicate" });
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.back());
        const auto run = runHost (c.args);
        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_NE (run.err.find (c.message), std::string::npos) << run.err;
    }
}
