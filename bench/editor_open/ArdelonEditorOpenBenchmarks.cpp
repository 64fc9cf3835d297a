// Opening the effects processor's editor: from construction to the first full frame painted in
// software at 100 %, with the simulated instrument's records read; the framework's generic editor on
// the same processor is the peer. The limit is 500 ms ("ratio" = time / limit, below 1 is within it;
// "vs_generic" = time / the generic editor's). One idle update tick is held against the timer's 33 ms
// period.

#include "EditorOpen.h"

#include "gui_ardelon/PluginAudioProcessorEditor.h"
#include "sim_ardelon/SimArdelonRecords.h"
#include "support/ArdelonEditorRig.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace
{

std::unique_ptr<tltest::ArdelonEditorRig> theRig; // ended in main, before the framework

tltest::ArdelonEditorRig& rig()
{
    if (theRig == nullptr)
    {
        tltest::ArdelonEditorRigOptions options;
        options.prepareDevice = [] (SimArdelon::ArdelonDevice& d)
        {
            d.setCurrentPreset (SimArdelon::distinctPreset ("BENCH PRESET"), 3);
            for (int i = 0; i < (int) SimArdelon::numSlots; i += 3)
                d.storeSlot (i, SimArdelon::randomPreset ((std::uint32_t) i + 1));
        };
        theRig = std::make_unique<tltest::ArdelonEditorRig> (options);
        theRig->waitUntilRead();
        theRig->preferences->showWelcome = false;
    }
    return *theRig;
}

double genericSeconds = 0.0;

void genericEditorOpen (benchmark::State& state)
{
    genericSeconds = EditorOpen::timeOpenings (
        state, [] { return std::make_unique<juce::GenericAudioProcessorEditor> (rig().processor()); }, [] { rig().tick (1); });
}
BENCHMARK (genericEditorOpen)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

void ardelonEditorOpen (benchmark::State& state)
{
    const double mean = EditorOpen::timeOpenings (
        state, [] { return std::make_unique<Ardelon::PluginAudioProcessorEditor> (rig().processor()); }, [] { rig().tick (1); });
    EditorOpen::reportOpening (state, mean, genericSeconds);
}
BENCHMARK (ardelonEditorOpen)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

void ardelonUpdateTick (benchmark::State& state)
{
    Ardelon::PluginAudioProcessorEditor editor (rig().processor());
    rig().tick (2);
    auto& timer = rig().processor().getMachineDataUpdateTimer();
    for (auto _ : state)
        timer.timerCallback();
    EditorOpen::reportTick (state);
}
BENCHMARK (ardelonUpdateTick)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    setenv ("TL_NO_OPENGL", "1", 1);
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theRig.reset();
    return 0;
}
