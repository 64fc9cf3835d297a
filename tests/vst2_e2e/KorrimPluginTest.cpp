// KorrimPlugin as a DAW sees it, through the command-line host in a process of its own, compared
// with the drum machine's processor made in this process.
#include "HostRunner.h"
#include "TemporaryHome.h"

#include "plugin_base/Korrim/KorrimAudioProcessor.h"
#include "zandorix/GlobalPreferences.h"
#include "zandorix/ZandorixLogger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace
{
// Each test hands this path to the host as its first argument, and the two-library test also
// copies the file it names.
const std::string plugin = TL_KORRIM_PLUGIN;

// GoogleTest takes ownership of the environment and deletes it, so nothing here may. Registration
// happens during static initialisation, before the tests run, and the pointer only gives that call
// something to initialise.
[[maybe_unused]] auto* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome);

/** The processor the plug-in makes, made the same way in this process. */
struct LocalProcessor
{
    // The order matters: the processor goes first, then the logger is shut down. Members are
    // destroyed after this body, so JUCE is still initialised during both steps.
    ~LocalProcessor()
    {
        processor.reset();
        Zandorix::ZandorixLogger::shutdown();
    }

    // Declared before the processor, so JUCE is up when the processor is constructed.
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<Korrim::KorrimAudioProcessor> processor = Korrim::createDeviceProcessor();
};

using Bytes = std::vector<unsigned char>;

// Gives an invalid tree when the chunk can't be read or has no settings child. Properties of an
// invalid tree read as 0, false or an empty string, so check isValid() before trusting an expected
// zero.
juce::ValueTree settingsOf (const Bytes& chunk)
{
    return juce::ValueTree::readFromData (chunk.data(), chunk.size()).getChildWithName (StateIds::PluginSettings);
}

/** The chunk's tree as text, or "unreadable". */
std::string xmlOf (const Bytes& chunk)
{
    const auto tree = juce::ValueTree::readFromData (chunk.data(), chunk.size());
    return tree.isValid() ? tree.toXmlString().toStdString() : "unreadable";
}

/** Both chunks hold the same settings (compared by value, so a difference shows as text). */
::testing::AssertionResult sameState (const Bytes& got, const Bytes& want)
{
    // The validity check on the first tree is needed because two unreadable chunks both give a
    // null tree, and JUCE counts two null trees as equivalent. Without it, a plug-in returning
    // garbage would match a garbage expectation.
    const auto a = juce::ValueTree::readFromData (got.data(), got.size());
    const auto b = juce::ValueTree::readFromData (want.data(), want.size());
    if (a.isValid() && a.isEquivalentTo (b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got\n" << xmlOf (got) << "\nwanted\n" << xmlOf (want);
}

/** The chunk with some settings changed, made by the state class the plug-in keeps. */
Bytes editedChunk (const Bytes& chunk, const std::function<void (SynthPluginState&)>& edit)
{
    // Starts from a real chunk, so settings that the edit doesn't touch keep the values the
    // plug-in wrote.
    SynthPluginState state;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can't be
    // used in a function that returns Bytes.
    EXPECT_TRUE (state.restoreFromChunk (chunk.data(), chunk.size()));
    edit (state);
    juce::MemoryBlock block;
    state.writeChunk (block);
    const auto* begin = static_cast<const unsigned char*> (block.getData());
    return Bytes (begin, begin + block.getSize());
}

Bytes treeBytes (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    // The stream may grow the block beyond what has been written; flush() trims it to the written
    // size. Without it, spare bytes could end up in the result, since the stream is still alive
    // when the block is copied.
    out.flush();
    const auto* begin = static_cast<const unsigned char*> (block.getData());
    return Bytes (begin, begin + block.getSize());
}

// A file that can't be opened gives an empty string, so in the log tests it simply contributes no
// lines.
std::string readText (const std::filesystem::path& path)
{
    std::ifstream file (path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

TEST (KorrimVst2, IdentityBusesAndChannelNames)
{
    const auto run = runHost ({ plugin, "info" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.value ("unique_id"), "ZRKR");
    // The same four characters as a number, first character in the highest byte: 5a is 'Z', 52
    // 'R', 4b 'K' and 52 'R'.
    EXPECT_EQ (run.intValue ("unique_id_value"), 0x5a524b52);
    EXPECT_EQ (run.value ("name"), "Korrim");
    EXPECT_EQ (run.intValue ("is_synth"), 1);
    EXPECT_EQ (run.intValue ("program_chunks"), 1);
    EXPECT_EQ (run.intValue ("has_editor"), 1); // the editor comes with the plug-in
    EXPECT_EQ (run.intValue ("programs"), 1);
    // Ten output buses offered as stereo pairs, four stereo sidechain inputs.
    EXPECT_EQ (run.intValue ("outputs"), 20);
    // Channels are counted, not buses: four stereo inputs make 8, as ten stereo outputs make 20.
    EXPECT_EQ (run.intValue ("inputs"), 8);

    struct Pin
    {
        bool input;
        int index;
        const char* label;
    };
    // A sample from the ends and the middle of both directions. Within a pair the even index is
    // left and the odd one right, so output 7 is the right side of the fourth pair and 16 the left
    // side of the ninth.
    const Pin expected[] = {
        { false, 0, "Main L" },         { false, 1, "Main R" },   { false, 2, "BD 1 L" },         { false, 7, "RS/CP 3/4 R" },
        { false, 16, "CY/CB 11/12 L" }, { false, 19, "Input R" }, { true, 0, "Sidechain 1/2 L" }, { true, 7, "Sidechain 7/8 R" },
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.label);
        // Without this flag a pin the host never reported would pass, because the label check only
        // runs on a match.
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

TEST (KorrimVst2, ParametersAreTheDrumMachinesHostParameters)
{
    const auto run = runHost ({ plugin, "info", "params" });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    LocalProcessor local;
    const auto& expected = local.processor->getParameters();
    // The sounds of twelve tracks, the effects, the kit and the settings.
    ASSERT_GT (expected.size(), 500);
    EXPECT_EQ (run.intValue ("params"), expected.size());
    // Fatal, because the loop below uses one index for both lists and front() needs at least one
    // entry.
    ASSERT_EQ (run.parameters.size(), (size_t) expected.size());
    // rfind with position 0 is a prefix test. The space after the number matters: "T1" alone would
    // also accept "T10", "T11" and "T12".
    ASSERT_EQ (run.parameters.front().name.rfind ("T1 ", 0), 0u) << run.parameters.front().name;

    int mismatches = 0;
    bool sawTrack12 = false, sawFx = false;
    for (size_t i = 0; i < run.parameters.size(); ++i)
    {
        const auto& got = run.parameters[i];
        auto* want = expected[(int) i];
        // The wrapper hands the host at most 32 characters of a name.
        const auto wantName = want->getName (32).toStdString();
        // Position counts as well as content: the host's index, name, automatable flag and value
        // must all agree with the processor's parameter at the same place.
        const bool same = got.index == (int) i && got.name == wantName && got.automatable == want->isAutomatable() &&
                          std::abs (got.value - want->getValue()) < 1e-6;
        // Every mismatch is counted, but only the first five are printed, so a shift in the order
        // doesn't flood the output with hundreds of lines. The count is checked after the loop.
        if (!same && ++mismatches <= 5)
            ADD_FAILURE() << "parameter " << i << ": host sees \"" << got.name << "\" = " << got.value
                          << (got.automatable ? "" : " (fixed)") << ", the processor has \"" << wantName << "\" = " << want->getValue();
        // These two flags show that the list runs past the first track, through the twelfth and
        // into the effects.
        sawTrack12 = sawTrack12 || got.name.rfind ("T12 ", 0) == 0;
        sawFx = sawFx || got.name.rfind ("FX ", 0) == 0;
    }
    EXPECT_EQ (mismatches, 0);
    EXPECT_TRUE (sawTrack12);
    EXPECT_TRUE (sawFx);
}

TEST (KorrimVst2, ProcessesBlocksWithEveryOutputWritten)
{
    // Without an instrument every output is silent: no stale buffer content, no host input leaking.
    for (const auto& [rate, block] : { std::pair { "44100", "32" }, std::pair { "48000", "512" }, std::pair { "96000", "1024" } })
    {
        SCOPED_TRACE (std::string (rate) + " Hz, " + block + " frames");
        // Plays a sine into the inputs and sends note-ons on channels 10 (99 24 7f) and 16 (9f 24
        // 7f), channel pressure on channel 3 (d2 40) and a SysEx identity request. Since the
        // outputs must stay silent, neither the audio nor the events may produce sound.
        const auto run =
            runHost ({ plugin, "--rate", rate, "--block", block,  "input", "sine", "0.5", "play", "process", "8", "midi",
                       "0",    "99",     "24", "7f",      "midi", "0",     "9f",   "24",  "7f",   "midi",    "0", "d2",
                       "40",   "midi",   "5",  "f0",      "7e",   "7f",    "06",   "01",  "f7",   "process", "8", "host-stats" });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        // One entry for each "process" command, so the blocks before and after the events are
        // checked separately.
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
        // Two runs of 8 blocks make 16 blocks; with 512 frames the position must be 8192.
        EXPECT_EQ (run.intValue ("position"), 16 * std::stoi (block));
        // The wrapper asks for the transport once per block.
        EXPECT_GE (run.intValue ("time_requests"), 16);
    }
}

TEST (KorrimVst2, ChunkRoundTripsWithinAndAcrossInstances)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto initial = tempPath ("initial.chunk");
    ASSERT_EQ (runHost ({ plugin, "get-chunk", initial }).exitCode, 0);
    const auto initialBytes = readBytes (initial);
    const auto defaults = settingsOf (initialBytes);
    // Fatal, since the defaults read below would otherwise come from an invalid tree.
    ASSERT_TRUE (defaults.isValid());
    EXPECT_TRUE ((bool) defaults[StateIds::AutoSelectDeviceEnabled]);
    EXPECT_EQ ((int) defaults[StateIds::SyncMode], 2);

    // A project saved with the instrument chosen by hand, another sync mode, host input 1 feeding
    // the instrument's input 5 and the keyboard shown.
    const auto handPicked = editedChunk (initialBytes,
                                         [] (SynthPluginState& s)
                                         {
                                             s.setBool (StateIds::AutoSelectDeviceEnabled, false);
                                             s.setInt64 (StateIds::SelectedDeviceUID, 0x1234abcd);
                                             s.setSelectedDeviceName ("Korrim 2");
                                             s.setInt (StateIds::SyncMode, 0);
                                             // The host input counts from zero here, so index 0 is
                                             // host input 1, while the 5 is stored as it stands
                                             // and read back as 5 at the end of the test.
                                             s.setAudioInputRouting (0, 5);
                                             s.setBool (StateIds::ShowKeyboard, true);
                                         });
    // The same with automatic selection on: the instrument it names is forgotten on restore.
    const auto autoSelected = editedChunk (initialBytes,
                                           [] (SynthPluginState& s)
                                           {
                                               // Automatic selection is not set here: the edit
                                               // starts from the initial chunk, where it was just
                                               // checked to be on.
                                               s.setInt64 (StateIds::SelectedDeviceUID, 0x1234abcd);
                                               s.setInt (StateIds::SyncMode, 1);
                                           });
    // If the edits had changed nothing, the round trip below would prove nothing.
    ASSERT_NE (handPicked, initialBytes);
    const auto handPickedFile = tempPath ("hand.chunk");
    const auto autoSelectedFile = tempPath ("auto.chunk");
    writeBytes (handPickedFile, handPicked);
    writeBytes (autoSelectedFile, autoSelected);

    const auto restored = tempPath ("restored.chunk");
    const auto defaultsAgain = tempPath ("defaults.chunk");
    const auto viaProgram = tempPath ("program.chunk");
    const auto autoRestored = tempPath ("auto-restored.chunk");
    // All in one instance. Loading the initial chunk between the two hand-picked ones shows that a
    // restore also takes changed settings back to their defaults, and that the second hand-picked
    // result isn't left over from the first.
    const auto first = runHost ({ plugin,           "set-chunk", handPickedFile, "process",   "2",           "get-chunk",
                                  restored,         "set-chunk", initial,        "get-chunk", defaultsAgain, "set-chunk",
                                  handPickedFile,   "program",   "get-chunk",    viaProgram,  "program",     "set-chunk",
                                  autoSelectedFile, "get-chunk", autoRestored });
    ASSERT_EQ (first.exitCode, 0) << first.err;
    EXPECT_TRUE (sameState (readBytes (restored), handPicked));
    EXPECT_TRUE (sameState (readBytes (defaultsAgain), initialBytes));
    EXPECT_TRUE (sameState (readBytes (viaProgram), handPicked));

    const auto automatic = settingsOf (readBytes (autoRestored));
    // The sync mode of 1 checked next shows that the chunk was accepted, so the 0 here comes from
    // dropping the device and not from refusing the whole chunk. The state before it had sync mode
    // 0 and automatic selection off.
    EXPECT_EQ ((juce::int64) automatic[StateIds::SelectedDeviceUID], 0);
    EXPECT_EQ ((int) automatic[StateIds::SyncMode], 1);
    EXPECT_TRUE ((bool) automatic[StateIds::AutoSelectDeviceEnabled]);

    // Another instance restores what the first gave back and gives back the same.
    const auto again = tempPath ("again.chunk");
    const auto second = runHost ({ plugin, "set-chunk", restored, "process", "2", "get-chunk", again });
    ASSERT_EQ (second.exitCode, 0) << second.err;
    const auto againBytes = readBytes (again);
    // Byte for byte, stricter than sameState(): both chunks were written by the plug-in, so
    // restoring and saving again must not change even the layout.
    EXPECT_EQ (againBytes, readBytes (restored));
    const auto settings = settingsOf (againBytes);
    // Read by key, because comparing chunks can't reveal an edit that never reached the
    // hand-picked chunk in the first place.
    EXPECT_FALSE ((bool) settings[StateIds::AutoSelectDeviceEnabled]);
    EXPECT_EQ ((juce::int64) settings[StateIds::SelectedDeviceUID], 0x1234abcd);
    EXPECT_EQ (settings[StateIds::SelectedDeviceName].toString(), "Korrim 2");
    EXPECT_EQ ((int) settings[StateIds::SyncMode], 0);
    EXPECT_EQ ((int) settings[StateIds::audioInputRouting (0)], 5);
    EXPECT_TRUE ((bool) settings[StateIds::ShowKeyboard]);
}

TEST (KorrimVst2, ForeignOrDamagedChunkLeavesTheStateAlone)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto initial = tempPath ("initial.chunk");
    ASSERT_EQ (runHost ({ plugin, "get-chunk", initial }).exitCode, 0);
    // Made to differ from a fresh instance, whose sync mode is 2, so a bad chunk that reset the
    // state would show.
    const auto good = editedChunk (readBytes (initial),
                                   [] (SynthPluginState& s)
                                   {
                                       s.setInt (StateIds::SyncMode, 0);
                                       s.setBool (StateIds::ShowKeyboard, true);
                                   });
    auto truncated = good;
    truncated.resize (good.size() / 2);
    juce::ValueTree placeholder ("KorrimPlaceholder");
    placeholder.setProperty ("level", 0.25, nullptr);
    // The settings type stands at the root here, not as a child, so a lookup of the settings child
    // finds nothing. Its sync mode of 1 differs from the good state's 0, so taking it over would
    // be noticed.
    juce::ValueTree noSettings (StateIds::PluginSettings);
    noSettings.setProperty (StateIds::SyncMode, 1, nullptr);

    struct Case
    {
        const char* what;
        Bytes chunk;
    };
    const Case cases[] = {
        { "empty", {} },
        { "not a value tree", { 'n', 'o', 't', ' ', 'o', 'u', 'r', 's' } },
        { "truncated", truncated },
        { "all ones", Bytes (4096, 0xff) },
        { "the former stand-in's chunk", treeBytes (placeholder) },
        { "a state without its settings", treeBytes (noSettings) },
    };

    const auto goodFile = tempPath ("good.chunk");
    writeBytes (goodFile, good);
    std::vector<std::string> args { plugin, "set-chunk", goodFile };
    // Two entries per case: the bad chunk at 2 * i and the state read back afterwards at 2 * i +
    // 1. The paths stay in this list until the results have been read.
    std::vector<tltest::ScopedTempPath> files;
    for (const auto& c : cases)
    {
        files.push_back (tempPath ("bad.chunk"));
        writeBytes (files.back(), c.chunk);
        files.push_back (tempPath ("after.chunk"));
        // The good chunk is loaded once, before the first case, and not again in between. Damage
        // done by one case would therefore also show in the cases after it.
        args.insert (args.end(), { "set-chunk", files[files.size() - 2], "process", "1", "get-chunk", files.back() });
    }
    const auto run = runHost (args);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // For the third case, i = 2, the bad chunk is files[4] and the state saved after it is
    // files[5].
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_TRUE (sameState (readBytes (files[2 * i + 1]), good)) << cases[i].what;
}

TEST (KorrimVst2, LogsInTheUsersFolderAndClosesTheLogWithTheLastInstance)
{
    juce::String levelBefore;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        GlobalPreferences preferences (true);
        levelBefore = preferences.getLogLevel();
        preferences.setLogLevel ("info");
    }
    const auto run = runHost ({ plugin, "info", "process", "4" });
    {
        juce::ScopedJuceInitialiser_GUI juce;
        // Put back before the assertions, so a failed run doesn't leave the changed level to later
        // tests.
        GlobalPreferences (true).setLogLevel (levelBefore);
    }
    ASSERT_EQ (run.exitCode, 0) << run.err;

    // The host's lines, written out by the time it ended.
    const auto folder = std::filesystem::path (TemporaryHome::home) / ".config" / Zandorix::ZandorixLogger::folderName;
    // The spaces on both sides keep one process id from matching a longer one: " P123 " isn't
    // found in " P1234 ".
    const auto tag = " P" + std::to_string (run.pid) + " ";
    std::string lines;
    // With an error code, a missing folder gives an empty iteration instead of an exception, and
    // the test then fails on the missing log line.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator (folder, ec))
        if (entry.path().filename().string().rfind ("Korrim_", 0) == 0)
        {
            std::istringstream text (readText (entry.path()));
            for (std::string line; std::getline (text, line);)
                if (line.find (tag) != std::string::npos)
                    lines += line + "\n";
        }
    EXPECT_NE (lines.find ("Logger created for Korrim DAW plugin"), std::string::npos) << lines;
}

TEST (KorrimVst2, TwoPluginLibrariesInOneHostKeepTheirOwnLogs)
{
    // The same plug-in under a second file name is a second module with its own log.
    const auto copy = tempPath ("KorrimPluginCopy.so");
    // Replaces a file already at that path instead of throwing.
    std::filesystem::copy_file (plugin, copy.path(), std::filesystem::copy_options::overwrite_existing);
    const auto secondChunk = tempPath ("second.chunk");
    juce::String levelBefore;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        GlobalPreferences preferences (true);
        levelBefore = preferences.getLogLevel();
        preferences.setLogLevel ("info");
    }
    // The first instance is closed while the second is still open, and the second then processes
    // 50 more blocks and saves its state. Closing one module must therefore leave the other
    // working, with its log still open.
    const auto run = runHost ({ plugin, "process", "20", "open", copy, "process", "20", "use", "1", "close", "use", "2", "process", "50",
                                "get-chunk", secondChunk, "close" });
    {
        juce::ScopedJuceInitialiser_GUI juce;
        GlobalPreferences (true).setLogLevel (levelBefore);
    }
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.value ("closed"), "2");
    // Three "process" commands: one in the first instance and two in the second.
    ASSERT_EQ (run.processed.size(), 3u);

    // One file per module, each from its first line to the processor's last.
    const auto folder = std::filesystem::path (TemporaryHome::home) / ".config" / Zandorix::ZandorixLogger::folderName;
    const auto tag = " P" + std::to_string (run.pid) + " ";
    std::vector<std::string> logs;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator (folder, ec))
        if (entry.path().filename().string().rfind ("Korrim_", 0) == 0)
        {
            std::istringstream text (readText (entry.path()));
            std::string lines;
            for (std::string line; std::getline (text, line);)
                if (line.find (tag) != std::string::npos)
                    lines += line + "\n";
            // Files without a line from this host process, such as those of earlier tests, don't
            // count as logs.
            if (!lines.empty())
                logs.push_back (lines);
        }
    // A log shared by both modules would give 1 here.
    ASSERT_EQ (logs.size(), 2u);
    for (const auto& lines : logs)
    {
        EXPECT_NE (lines.find ("Logger created for Korrim DAW plugin"), std::string::npos) << lines;
        EXPECT_NE (lines.find ("About to shutdown. Goodbye!"), std::string::npos) << lines;
    }
}
