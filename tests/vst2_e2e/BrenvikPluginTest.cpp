// BrenvikPlugin as a DAW sees it, through the command-line host in a process of its own: identity and
// buses, the state chunk within and across instances, and one log per plug-in module.
#include "HostRunner.h"
#include "TemporaryHome.h"

#include "plugin_base/State/SynthPluginState.h"
#include "zandorix/GlobalPreferences.h"
#include "zandorix/ZandorixLogger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
const std::string plugin = TL_BRENVIK_PLUGIN;

// GoogleTest takes ownership of the environment and sets it up before the first test runs; the
// pointer exists only so that the registration happens during static initialisation.
[[maybe_unused]] auto* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome);

using Bytes = std::vector<unsigned char>;

// Data that does not parse gives an invalid tree, and looking up a child in that gives an invalid
// tree again, so callers can test isValid() instead of handling an error.
juce::ValueTree settingsOf (const Bytes& chunk)
{
    return juce::ValueTree::readFromData (chunk.data(), chunk.size()).getChildWithName (StateIds::PluginSettings);
}

/** The host's log lines (by its process tag) of every Brenvik log file, one string per file. */
std::vector<std::string> brenvikLogsOf (int pid)
{
    const auto folder = std::filesystem::path (TemporaryHome::home) / ".config" / Zandorix::ZandorixLogger::folderName;
    // The blanks on both sides are part of the match: " P123 " does not pick up lines of process
    // 1234.
    const auto tag = " P" + std::to_string (pid) + " ";
    std::vector<std::string> logs;
    // With the error code, a folder that cannot be opened gives an empty result instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator (folder, ec))
        if (entry.path().filename().string().rfind ("Brenvik_", 0) == 0)
        {
            std::ifstream file (entry.path());
            std::string lines;
            for (std::string line; std::getline (file, line);)
                if (line.find (tag) != std::string::npos)
                    lines += line + "\n";
            // Files without a line from this process are left out, so the size of the result is
            // the number of log files the process wrote to.
            if (!lines.empty())
                logs.push_back (lines);
        }
    return logs;
}

/** Runs the host with the log level at info, as the user's preferences had it before afterwards. */
HostRun runHostLogging (const std::vector<std::string>& args)
{
    juce::String levelBefore;
    {
        // The preferences are destroyed before JUCE, and both are gone before the host starts.
        juce::ScopedJuceInitialiser_GUI juce;
        GlobalPreferences preferences (true);
        levelBefore = preferences.getLogLevel();
        preferences.setLogLevel ("info");
    }
    auto run = runHost (args);
    {
        // A failed run also comes through here, since its exit code is returned and not asserted,
        // so the old level is back before a caller's ASSERT can leave the test.
        juce::ScopedJuceInitialiser_GUI juce;
        GlobalPreferences (true).setLogLevel (levelBefore);
    }
    return run;
}
} // namespace

TEST (BrenvikVst2, IdentityAndTheTenOutputBuses)
{
    const auto run = runHost ({ plugin, "info" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.value ("unique_id"), "ZRBV");
    // The same identity as a number, one ASCII byte per letter with the first one highest: 5a 52
    // 42 56 is Z R B V.
    EXPECT_EQ (run.intValue ("unique_id_value"), 0x5a524256);
    EXPECT_EQ (run.value ("name"), "Brenvik");
    EXPECT_EQ (run.intValue ("is_synth"), 1);
    EXPECT_EQ (run.intValue ("program_chunks"), 1);
    EXPECT_EQ (run.intValue ("has_editor"), 1); // the editor comes with the plug-in
    // Ten stereo buses: main, eight tracks and the input, 2 + 16 + 2 channels.
    EXPECT_EQ (run.intValue ("outputs"), 20);

    struct Pin
    {
        int index;
        const char* label;
    };
    // Track n has its left channel at index 2n and its right at 2n + 1, so track 8 R is 17 and the
    // input follows at 18.
    const Pin expected[] = {
        { 0, "Main L" }, { 1, "Main R" }, { 2, "Track 1 L" }, { 17, "Track 8 R" }, { 18, "Input L" }, { 19, "Input R" }
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.label);
        // Without this flag a missing pin would pass unnoticed, as the label is compared only
        // inside the match.
        bool found = false;
        for (const auto& p : run.pins)
            if (!p.input && p.index == e.index)
            {
                found = true;
                EXPECT_EQ (p.label, e.label);
            }
        EXPECT_TRUE (found);
    }
}

TEST (BrenvikVst2, ChunkRoundTripsWithinAndAcrossInstances)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto initial = tempPath ("brenvik-initial.chunk");
    ASSERT_EQ (runHost ({ plugin, "get-chunk", initial }).exitCode, 0);
    const auto initialBytes = readBytes (initial);
    ASSERT_TRUE (settingsOf (initialBytes).isValid());

    // A project saved with the instrument chosen by hand and another sync mode.
    SynthPluginState state;
    // Starting from the plug-in's own chunk keeps every setting that is not changed below at the
    // value the plug-in gave it.
    ASSERT_TRUE (state.restoreFromChunk (initialBytes.data(), initialBytes.size()));
    state.setBool (StateIds::AutoSelectDeviceEnabled, false);
    state.setInt64 (StateIds::SelectedDeviceUID, 0x5678abcd);
    state.setSelectedDeviceName ("Brenvik 2");
    state.setInt (StateIds::SyncMode, 0);
    juce::MemoryBlock block;
    state.writeChunk (block);
    const Bytes edited (static_cast<const unsigned char*> (block.getData()),
                        static_cast<const unsigned char*> (block.getData()) + block.getSize());
    const auto editedFile = tempPath ("brenvik-edited.chunk");
    writeBytes (editedFile, edited);

    const auto restored = tempPath ("brenvik-restored.chunk");
    const auto first = runHost ({ plugin, "set-chunk", editedFile, "process", "2", "get-chunk", restored });
    ASSERT_EQ (first.exitCode, 0) << first.err;
    const auto again = tempPath ("brenvik-again.chunk");
    const auto second = runHost ({ plugin, "set-chunk", restored, "process", "2", "get-chunk", again });
    ASSERT_EQ (second.exitCode, 0) << second.err;
    // The edited chunk is not compared byte for byte; what has to be stable is the plug-in's own
    // output, so the second process must write exactly what it was given by the first.
    EXPECT_EQ (readBytes (again), readBytes (restored));
    // Read from the last chunk, so the four values have survived two separate host processes.
    const auto settings = settingsOf (readBytes (again));
    EXPECT_FALSE ((bool) settings[StateIds::AutoSelectDeviceEnabled]);
    EXPECT_EQ ((juce::int64) settings[StateIds::SelectedDeviceUID], 0x5678abcd);
    EXPECT_EQ (settings[StateIds::SelectedDeviceName].toString(), "Brenvik 2");
    EXPECT_EQ ((int) settings[StateIds::SyncMode], 0);
}

TEST (BrenvikVst2, TwoPluginModulesInOneHostKeepTheirOwnLogs)
{
    // Opening the same path twice would give the already loaded library with its globals shared; a
    // copy is a different file and loads as a module of its own.
    const auto copy = tempPath ("BrenvikPluginCopy.so");
    std::filesystem::copy_file (plugin, copy.path(), std::filesystem::copy_options::overwrite_existing);
    // The first module is closed while the second stays open, and the second then processes again,
    // so it has to keep working after its twin has gone.
    const auto run = runHostLogging (
        { plugin, "process", "20", "open", copy, "process", "20", "use", "1", "close", "use", "2", "process", "20", "close" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.value ("closed"), "2");
    const auto logs = brenvikLogsOf (run.pid);
    // A log shared by both modules would give one entry here instead of two.
    ASSERT_EQ (logs.size(), 2u);
    for (const auto& lines : logs)
    {
        EXPECT_NE (lines.find ("Logger created for Brenvik DAW plugin"), std::string::npos) << lines;
        EXPECT_NE (lines.find ("About to shutdown. Goodbye!"), std::string::npos) << lines;
    }
}
