// ArdelonPlugin as a DAW sees it, through the command-line host in a process of its own, and the
// effects processor made in this process: buses, host parameters, the editor, the state chunk.
#include "HostRunner.h"
#include "TemporaryHome.h"

#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

#include "ardelon_storage/ArdelonParameterIds.h"
#include "zandorix/GlobalPreferences.h"
#include "zandorix/ZandorixLogger.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace
{
const std::string plugin = TL_ARDELON_PLUGIN;

// GoogleTest owns the environment and sets it up after static initialisation, before the first
// test. The pointer exists only so that the registration runs.
[[maybe_unused]] auto* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome);

// The effects processor with what it needs to live in this process. Only one should exist at a
// time, since its destructor shuts down the logger that is shared by the whole process.
struct LocalProcessor
{
    explicit LocalProcessor (juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST)
    {
        auto preferences = std::make_shared<GlobalPreferences> (true);
        auto state = std::make_shared<Ardelon::ArdelonPluginState>();
        {
            // The tree is changed under the state's lock, and the block releases it before the
            // processor is given the state.
            const juce::ScopedLock sl (state->getLock());
            state->upgradeTree();
        }
        // The processor and its device client share one preferences object. The wrapper type is
        // what makes the plug-in and standalone variants differ.
        processor = std::make_unique<Ardelon::ArdelonAudioProcessor> (
            state, preferences, createRemoteDeviceClient (Ardelon::ArdelonAudioProcessor::productIds(), preferences),
            HostContext { 0, false, wrapper });
    }
    ~LocalProcessor()
    {
        // Reset by hand because members are destroyed only after this body has run, which would
        // let the processor outlive the logger.
        processor.reset();
        Zandorix::ZandorixLogger::shutdown();
    }

    // Declared before the processor so that JUCE is initialised first and shut down last.
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<Ardelon::ArdelonAudioProcessor> processor;
};

// Gives each bus as name and channel count, such as "FX Return:2", so that one comparison covers
// number, order, names and widths of the buses.
std::vector<std::string> busNames (juce::AudioProcessor& p, bool input)
{
    std::vector<std::string> names;
    for (int i = 0; i < p.getBusCount (input); ++i)
        names.push_back (p.getBus (input, i)->getName().toStdString() + ":" + std::to_string (p.getChannelCountOfBus (input, i)));
    return names;
}

TEST (ArdelonVst2, AStereoInsertEffectWithItsEditor)
{
    const auto run = runHost ({ plugin, "info" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (run.value ("unique_id"), "ZRAL");
    EXPECT_EQ (run.value ("name"), "Ardelon");
    EXPECT_EQ (run.intValue ("is_synth"), 0);
    EXPECT_EQ (run.intValue ("has_editor"), 1);
    EXPECT_EQ (run.intValue ("inputs"), 2);
    EXPECT_EQ (run.intValue ("outputs"), 2);
    std::vector<std::string> pins;
    // The direction goes in front of the label so that the comparison also catches a pin on the
    // wrong side.
    for (const auto& p : run.pins)
        pins.push_back ((p.input ? "in " : "out ") + p.label);
    EXPECT_EQ (pins, (std::vector<std::string> { "in Sidechain 1/2 L", "in Sidechain 1/2 R", "out FX Return L", "out FX Return R" }));

    // Without an instrument the output is silent and finite; the editor opens and closes.
    const auto png = tempPath ("ardelon-editor.png");
    // Stays in force to the end of the test, so it covers the run with the editor but not the
    // plain info run above.
    const HostWithoutLeakChecker noLeakChecker;
    const auto audio = runHost ({ plugin, "input", "sine", "0.5", "440", "process", "8", "editor", "500", png });
    ASSERT_EQ (audio.exitCode, 0) << audio.err;
    // Guards the index below: the single process command must have left exactly one result, with
    // an entry for each output.
    ASSERT_EQ (audio.processed.size(), 1u);
    for (const auto& o : audio.processed[0])
        EXPECT_EQ (o.nonFinite, 0);
    EXPECT_EQ (audio.value ("editor_closed"), "1");
    EXPECT_FALSE (audio.value ("editor_rect").empty());
}

TEST (ArdelonVst2, ThirtyFourHostParametersInTheSoundsOrder)
{
    LocalProcessor local;
    auto& parameters = local.processor->getParameters();
    // Stops the test here on a wrong count, since the checks below index up to 33.
    ASSERT_EQ (parameters.size(), 34);
    // The ids are not in ascending order: "53@0" at index 9 comes before "29@0" at index 10.
    // Checking them by position therefore pins the order.
    const auto idOf = [&] (int i) { return dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i])->paramID.toStdString(); };
    EXPECT_EQ (idOf (0), "20@0");
    EXPECT_EQ (idOf (1), "21@0");
    EXPECT_EQ (idOf (9), "53@0"); // the Sound's eleventh registration, after Preset_None
    EXPECT_EQ (idOf (10), "29@0");
    EXPECT_EQ (idOf (33), "52@0");
    auto& sound = local.processor->getArdelonInterface().getSound();
    EXPECT_EQ (parameters[0]->getName (64), sound.getDisplayName (Ardelon::Preset_DistCircuitSelect));
    EXPECT_EQ (parameters[9]->getName (64), sound.getDisplayName (Ardelon::Preset_FilterFrequencyPan));
    EXPECT_EQ (parameters[33]->getName (64), sound.getDisplayName (Ardelon::Preset_LfoDepth2));

    // The host sees the same list.
    const auto run = runHost ({ plugin, "params" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    ASSERT_EQ (run.parameters.size(), 34u);
    // The run in the other process is compared by name and position with the processor made here,
    // and the index is printed on a mismatch.
    for (int i = 0; i < 34; ++i)
        EXPECT_EQ (run.parameters[(size_t) i].name, parameters[i]->getName (64).toStdString()) << i;
}

TEST (ArdelonVst2, BusesChannelNamesAndMonitorGainOfPlugInAndStandalone)
{
    {
        // The inner block destroys this processor, and with it the logger and JUCE, before the
        // standalone one is made.
        LocalProcessor local;
        auto& p = *local.processor;
        EXPECT_EQ (busNames (p, true), (std::vector<std::string> { "Sidechain 1/2:2" }));
        EXPECT_EQ (busNames (p, false), (std::vector<std::string> { "FX Return:2" }));
        EXPECT_EQ (p.getName(), "Ardelon");
        EXPECT_EQ (p.getInputChannelNames(), (juce::StringArray { "FX Send L", "FX Send R" }));
        EXPECT_EQ (p.getDeviceMonitorGain(), 32.0);
        EXPECT_TRUE (p.hasEditor());
    }
    LocalProcessor standalone (juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_EQ (busNames (*standalone.processor, true), (std::vector<std::string> { "Sidechain 1/2:2" }));
    // Only the standalone wrapper adds the second output bus, while the input side is the same for
    // both.
    EXPECT_EQ (busNames (*standalone.processor, false), (std::vector<std::string> { "FX Return:2", "Input:2" }));
}

TEST (ArdelonVst2, TheChunkCarriesTheEffectsProcessorsProperties)
{
    const auto file = tempPath ("ardelon.chunk");
    const auto run = runHost ({ plugin, "get-chunk", file });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    std::ifstream in (file, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    // The chunk is a serialised ValueTree with the settings in a child. Unreadable data and a
    // missing child both give an invalid tree, which the next check catches.
    const auto tree = juce::ValueTree::readFromData (bytes.data(), bytes.size()).getChildWithName (StateIds::PluginSettings);
    ASSERT_TRUE (tree.isValid());
    // Checks presence separately, because a missing property and an empty one both read as an
    // empty string.
    for (const auto* id : Ardelon::pluginStateIds)
        EXPECT_TRUE (tree.hasProperty (*id)) << id->toString();
    // No instrument: the preset is cleared when storing.
    EXPECT_EQ (tree[Ardelon::PresetData].toString(), "");
}
} // namespace
