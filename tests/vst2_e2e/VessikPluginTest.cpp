// VessikPlugin and OmbrelPlugin as a DAW sees them, through the command-line host in a process of
// its own: identity, parameters, the state chunk across processes, hostile chunks, and both beside
// KorrimPlugin in one host.
#include "HostRunner.h"
#include "TemporaryHome.h"

#include "plugin_base/State/SynthPluginState.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include "zandorix/GlobalPreferences.h"
#include "zandorix/ZandorixLogger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

namespace
{
// Registered while the program's globals are set up, so that googletest knows it before the tests
// run; googletest owns and deletes the object. TemporaryHome::home is empty until SetUp has run,
// so it can't be used to initialise other globals.
[[maybe_unused]] auto* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome);

using Bytes = std::vector<unsigned char>;

// What the host must report for one build of the plug-in.
struct Build
{
    const char* name;
    std::string plugin;
    const char* uniqueId;
    // The four characters of uniqueId as one number, first character in the highest byte: 'Z' 5a,
    // 'R' 52, 'V' 56, 'S' 53 give 0x5a525653.
    int uniqueIdValue;
};

// The order matters: the tests below that use builds[0] look for log names beginning with
// "Vessik_".
const Build builds[] = {
    { "Vessik", TL_VESSIK_PLUGIN, "ZRVS", 0x5a525653 },
    { "Ombrel", TL_OMBREL_PLUGIN, "ZROM", 0x5a524f4d },
};

// Reads the chunk into a state object in the test process, lets edit change it and writes it out
// again, so the result is a chunk in the plug-in's own format. An unreadable chunk fails the test
// but doesn't stop it: the edit then works on whatever state the object holds.
Bytes editedChunk (const Bytes& chunk, const std::function<void (SynthPluginState&)>& edit)
{
    SynthPluginState state;
    EXPECT_TRUE (state.restoreFromChunk (chunk.data(), chunk.size()));
    edit (state);
    juce::MemoryBlock block;
    state.writeChunk (block);
    const auto* begin = static_cast<const unsigned char*> (block.getData());
    return Bytes (begin, begin + block.getSize());
}

::testing::AssertionResult sameState (const Bytes& got, const Bytes& want)
{
    // Compares the parsed trees, not the bytes.
    const auto a = juce::ValueTree::readFromData (got.data(), got.size());
    const auto b = juce::ValueTree::readFromData (want.data(), want.size());
    // Validity is checked first because two invalid trees count as equivalent: without it, two
    // unreadable chunks would pass as the same state.
    if (a.isValid() && a.isEquivalentTo (b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got\n"
                                         << (a.isValid() ? a.toXmlString() : juce::String ("unreadable")) << "\nwanted\n"
                                         << b.toXmlString();
}

/** The host's lines (by its process id) in the logs whose names begin with prefix. */
std::string logLinesOf (const HostRun& run, const std::string& prefix)
{
    const auto folder = std::filesystem::path (TemporaryHome::home) / ".config" / Zandorix::ZandorixLogger::folderName;
    // The spaces on both sides keep process 12 from matching the lines of process 123.
    const auto tag = " P" + std::to_string (run.pid) + " ";
    std::string lines;
    std::error_code ec;
    // With the error code a missing folder gives an empty loop and so an empty result, not an
    // exception. Several files may match the prefix, and they come in no fixed order.
    for (const auto& entry : std::filesystem::directory_iterator (folder, ec))
        if (entry.path().filename().string().rfind (prefix, 0) == 0)
        {
            std::ifstream file (entry.path());
            for (std::string line; std::getline (file, line);)
                if (line.find (tag) != std::string::npos)
                    lines += line + "\n";
        }
    return lines;
}

/** The hosts of this test program log at info level (the temporary home is the program's). */
void logAtInfoLevel()
{
    // The setting goes into the preferences in the temporary home, so this has to run before the
    // hosts that should log. The preferences object is a temporary and is gone before JUCE is shut
    // down.
    juce::ScopedJuceInitialiser_GUI juce;
    GlobalPreferences (true).setLogLevel ("info");
}

// Counts occurrences that don't overlap: "aa" is found twice in "aaaa". The text searched for must
// not be empty, or the search would never advance.
size_t countOf (const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (auto at = text.find (what); at != std::string::npos; at = text.find (what, at + what.size()))
        ++n;
    return n;
}
} // namespace

TEST (VessikVst2, IdentityAndParametersOfBothBuilds)
{
    for (const auto& b : builds)
    {
        SCOPED_TRACE (b.name);
        const auto run = runHost ({ b.plugin, "info", "params" });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_EQ (run.value ("unique_id"), b.uniqueId);
        EXPECT_EQ (run.intValue ("unique_id_value"), b.uniqueIdValue);
        EXPECT_EQ (run.value ("name"), b.name);
        EXPECT_EQ (run.intValue ("is_synth"), 1);
        EXPECT_EQ (run.intValue ("program_chunks"), 1);
        EXPECT_EQ (run.intValue ("has_editor"), 1);
        EXPECT_EQ (run.intValue ("outputs"), 12) << "six buses offered as stereo pairs";
        // Stops here on a different count, since the checks below index up to 538, the last
        // parameter.
        ASSERT_EQ (run.parameters.size(), 539u);
        EXPECT_EQ (run.parameters[0].name, "T1 Osc1 Coarse Tune");
        EXPECT_EQ (run.parameters[392].name, "FX Ext.L Volume");
        EXPECT_EQ (run.parameters[538].name, "CV None");
    }
}

// The first host supplies a starting chunk and the parameter values; the test edits the chunk, and
// a second host loads it and hands its state back. The two processes share nothing but the chunk
// file and the temporary home.
TEST (VessikVst2, AChunkFromOneProcessGivesTheSameStateAndParametersInAnother)
{
    juce::ScopedJuceInitialiser_GUI juce;
    for (const auto& b : builds)
    {
        SCOPED_TRACE (b.name);
        const auto initial = tempPath ("initial.chunk");
        const auto first = runHost ({ b.plugin, "get-chunk", initial, "params" });
        ASSERT_EQ (first.exitCode, 0) << first.err;
        // The edit covers a flag, two integers and a binary block, so each of these kinds of
        // property has to survive the round trip.
        const auto edited = editedChunk (readBytes (initial),
                                         [] (SynthPluginState& s)
                                         {
                                             s.setBool (StateIds::AutoSelectDeviceEnabled, false);
                                             s.setInt (StateIds::SyncMode, 0);
                                             s.setInt (StateIds::TotalRecallSessionId, 321);
                                             const char project[] = "a project of the instrument";
                                             // sizeof counts the closing zero, so the block holds
                                             // 28 bytes for 27 characters.
                                             s.setTotalRecallData (juce::MemoryBlock (project, sizeof (project)));
                                         });
        const auto editedFile = tempPath ("edited.chunk");
        writeBytes (editedFile, edited);
        const auto back = tempPath ("back.chunk");
        // Audio is processed between loading and saving, so the state must also outlast that.
        const auto second = runHost ({ b.plugin, "set-chunk", editedFile, "process", "2", "get-chunk", back, "params" });
        ASSERT_EQ (second.exitCode, 0) << second.err;
        EXPECT_TRUE (sameState (readBytes (back), edited));
        // The edits touch no parameter, so the values must equal those of the first host. The
        // sizes are compared first because the loop indexes both lists.
        ASSERT_EQ (second.parameters.size(), first.parameters.size());
        for (size_t i = 0; i < first.parameters.size(); ++i)
            EXPECT_EQ (second.parameters[i].value, first.parameters[i].value) << i;
    }
}

// Each damaged chunk is loaded on top of a good one in a fresh host; the state saved afterwards
// must still be the good one.
TEST (VessikVst2, HostileChunksAreRefusedWithOneLineEachAndTheStateIsKept)
{
    logAtInfoLevel();
    juce::ScopedJuceInitialiser_GUI juce;
    const auto& b = builds[0];
    const auto initial = tempPath ("initial.chunk");
    ASSERT_EQ (runHost ({ b.plugin, "get-chunk", initial }).exitCode, 0);
    // Every damaged chunk except the noise and the hand-built tree is derived from this one.
    const auto good = editedChunk (readBytes (initial), [] (SynthPluginState& s) { s.setInt (StateIds::SyncMode, 1); });

    auto cutShort = good;
    cutShort.resize (good.size() / 2);
    // The framework's XML chunk ("VC2!" magic, a size, the text) where a value tree is expected.
    juce::MemoryBlock xmlChunk;
    juce::AudioProcessor::copyXmlToBinary (*juce::ValueTree::readFromData (good.data(), good.size()).createXml(), xmlChunk);
    const Bytes wrongMagic (static_cast<const unsigned char*> (xmlChunk.getData()),
                            static_cast<const unsigned char*> (xmlChunk.getData()) + xmlChunk.getSize());
    // A binary property whose length field claims more bytes than follow.
    juce::ValueTree tree (StateIds::PluginSettings);
    const char payload[] = "0123456789";
    tree.setProperty ("p", juce::var (juce::MemoryBlock (payload, 10)), nullptr);
    juce::MemoryBlock block;
    {
        // The inner scope ends the stream before the block is read: until then the block may be
        // larger than the data written to it.
        juce::MemoryOutputStream out (block, false);
        tree.writeToStream (out);
    }
    Bytes lengthPastEnd (static_cast<const unsigned char*> (block.getData()),
                         static_cast<const unsigned char*> (block.getData()) + block.getSize());
    const unsigned char lengthField[] = { 'p', 0, 1, 11 }; // "p", then a one-byte length: marker and 10 bytes
    auto at = std::search (lengthPastEnd.begin(), lengthPastEnd.end(), std::begin (lengthField), std::end (lengthField));
    // The next line writes through the iterator, so the pattern must have been found.
    ASSERT_NE (at, lengthPastEnd.end());
    // Raises the length from 11 to 120. That still fits in one byte, so the rest of the layout
    // stays as it was and only the claim is false.
    at[3] = 120;
    Bytes noise (16u * 1024u * 1024u);
    // A fixed seed gives the same noise on every run.
    std::mt19937 random (7);
    for (auto& byte : noise)
        byte = (unsigned char) random();

    struct Case
    {
        const char* what;
        Bytes chunk;
    };
    const Case cases[] = {
        { "cut short", cutShort }, { "wrong magic", wrongMagic }, { "length past its end", lengthPastEnd }, { "16 MB of noise", noise }
    };
    const auto goodFile = tempPath ("good.chunk");
    writeBytes (goodFile, good);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto bad = tempPath ("bad.chunk");
        writeBytes (bad, c.chunk);
        const auto after = tempPath ("after.chunk");
        // A refused chunk isn't an error of the command: the host goes on, processes a block and
        // ends with 0.
        const auto run = runHost ({ b.plugin, "set-chunk", goodFile, "set-chunk", bad, "process", "1", "get-chunk", after });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_TRUE (sameState (readBytes (after), good));
        // Exactly one line: loading the good chunk must not log it, and the bad one must log it
        // once. Filtering by process id keeps out the hosts of the earlier cases, which write to
        // the same folder.
        EXPECT_EQ (countOf (logLinesOf (run, "Vessik_"), "keeping the current state"), 1u) << logLinesOf (run, "Vessik_");
    }
}

TEST (VessikVst2, BothSynthesizersAndTheDrumMachineInOneHostKeepTheirOwnFramework)
{
    logAtInfoLevel();
    // Three plug-ins are opened in turn, each processing before the next arrives, then closed in
    // reverse order: the drum machine, which is current after its "open", then number 2, then
    // number 1. The first processes once more after the others have gone, which would show if
    // closing them had taken away something it needs.
    const auto run = runHost ({ builds[0].plugin,
                                "process",
                                "10",
                                "open",
                                builds[1].plugin,
                                "process",
                                "10",
                                "open",
                                TL_KORRIM_PLUGIN,
                                "process",
                                "10",
                                "close",
                                "use",
                                "2",
                                "close",
                                "use",
                                "1",
                                "process",
                                "10",
                                "close" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.value ("closed"), "1");
    // Each module's own logger, from its first line to its processor's last.
    for (const auto* name : { "Vessik", "Ombrel", "Korrim" })
    {
        SCOPED_TRACE (name);
        // All three run in one process and so share its id; the file name's prefix is what tells
        // their lines apart.
        const auto lines = logLinesOf (run, std::string (name) + "_");
        EXPECT_EQ (countOf (lines, std::string ("Logger created for ") + name + " DAW plugin"), 1u) << lines;
        EXPECT_EQ (countOf (lines, "About to shutdown. Goodbye!"), 1u) << lines;
    }
}
