// FaltrumPlugin as a DAW sees it, through the command-line host in a process of its own: its
// identity, twelve outputs, the host parameters and the state chunk.
#include "HostRunner.h"
#include "TemporaryHome.h"

#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

#include "storage_common/StorageOutput.h"
#include "zandorix/GlobalPreferences.h"
#include "zandorix/ZandorixLogger.h"

#include <gtest/gtest.h>

namespace
{
// Runs the plug-in through the command-line host and checks what the host reports about it. Each
// runHost call is one host run that takes its commands in order, so nothing carries over between
// runs except the chunk files a test passes on by path. The expected values are literals, the
// parameter names of a processor built inside the test process, or the bytes an earlier run wrote.
const std::string plugin = TL_FALTRUM_PLUGIN;

// Registered while the statics initialise, so it is in place before the tests run. GoogleTest owns
// the object, and the variable exists only to make the call happen.
[[maybe_unused]] auto* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome);

TEST (FaltrumVst2, AnFmSynthesizerWithTwelveOutputs)
{
    const auto run = runHost ({ plugin, "info" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.value ("unique_id"), "ZRFL");
    EXPECT_EQ (run.value ("name"), "Faltrum");
    EXPECT_EQ (run.intValue ("is_synth"), 1);
    EXPECT_EQ (run.intValue ("outputs"), 12);
    EXPECT_EQ (run.intValue ("has_editor"), 1);
    EXPECT_EQ (run.intValue ("midi_outputs"), 16) << "as every instrument's plug-in";

    // Without an instrument the outputs are silent and finite.
    const auto audio = runHost ({ plugin, "process", "8" });
    ASSERT_EQ (audio.exitCode, 0) << audio.err;
    // One process command gives one record, holding an entry for each output.
    ASSERT_EQ (audio.processed.size(), 1u);
    ASSERT_EQ (audio.processed[0].size(), 12u);
    for (const auto& o : audio.processed[0])
        EXPECT_EQ (o.nonFinite, 0);
}

TEST (FaltrumVst2, TheHostSeesTheProcessorsParameters)
{
    std::vector<std::string> names;
    {
        // The inner scope destroys the processor and JUCE before the logger is shut down below.
        // The names are copied out as std::string and outlive both.
        juce::ScopedJuceInitialiser_GUI juce;
        StorageOutputCapture quiet;
        auto preferences = std::make_shared<GlobalPreferences> (true);
        Faltrum::FaltrumAudioProcessor local (std::make_shared<SynthPluginState>(), preferences,
                                              createRemoteDeviceClient (Faltrum::FaltrumAudioProcessor::productIds(), preferences),
                                              HostContext { 0, false, juce::AudioProcessor::wrapperType_VST });
        for (auto* p : local.getParameters())
            names.push_back (p->getName (64).toStdString());
    }
    Zandorix::ZandorixLogger::shutdown();
    ASSERT_FALSE (names.empty());
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ (names.front().rfind ("T1 ", 0), 0u) << names.front();

    const auto run = runHost ({ plugin, "params" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // Equal counts are asserted first because the loop indexes both lists by the same i.
    ASSERT_EQ (run.parameters.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ (run.parameters[i].name, names[i]) << i;
}

TEST (FaltrumVst2, TheChunkRoundTripsAndAHostileOneLeavesThePlugInWorking)
{
    const auto initial = tempPath ("faltrum-initial.chunk");
    const auto restored = tempPath ("faltrum-restored.chunk");
    ASSERT_EQ (runHost ({ plugin, "get-chunk", initial }).exitCode, 0);
    const auto bytes = readBytes (initial);
    ASSERT_FALSE (bytes.empty());

    // Another instance takes it and gives back the same.
    const auto again = runHost ({ plugin, "set-chunk", initial, "process", "2", "get-chunk", restored });
    ASSERT_EQ (again.exitCode, 0) << again.err;
    EXPECT_EQ (readBytes (restored), bytes);

    // Hostile chunks: the state refuses them and the plug-in keeps its own.
    const auto hostile = tempPath ("faltrum-hostile.chunk");
    const auto afterHostile = tempPath ("faltrum-after-hostile.chunk");
    // The first half of a valid chunk, rounded down: 101 bytes would give 50.
    std::vector<unsigned char> torn (bytes.begin(), bytes.begin() + (long) bytes.size() / 2);
    for (const auto& bad : { torn, std::vector<unsigned char> (64, 0xFF), std::vector<unsigned char> {} })
    {
        writeBytes (hostile, bad);
        const auto run = runHost ({ plugin, "set-chunk", hostile, "process", "2", "get-chunk", afterHostile });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        // The run's own state was never changed, so it must give the same bytes as the untouched
        // first run.
        EXPECT_EQ (readBytes (afterHostile), bytes) << bad.size();
    }
}
} // namespace
