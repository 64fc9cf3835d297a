// Opening the sampler's editor: from construction to the first full frame painted in software at
// 100 %, with the simulated Brenvik's records read; the framework's generic editor on the same
// processor is the peer. The limit is 500 ms ("ratio" = time / limit, below 1 is within it;
// "vs_generic" = time / the generic editor's). One update tick of every page is held against the
// timer's 33 ms period.

#include "EditorOpen.h"

#include "gui_brenvik/PluginAudioProcessorEditor.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "support/BrenvikEditorRig.h"

#include <cstdlib>
#include <memory>

namespace
{

std::unique_ptr<tltest::BrenvikEditorRig> theRig; // ended in main, before the framework

tltest::BrenvikEditorRig& rig()
{
    if (theRig == nullptr)
    {
        theRig = std::make_unique<tltest::BrenvikEditorRig>();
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

void brenvikEditorOpen (benchmark::State& state)
{
    const double mean = EditorOpen::timeOpenings (
        state, [] { return std::make_unique<Brenvik::PluginAudioProcessorEditor> (rig().processor()); }, [] { rig().tick (1); });
    EditorOpen::reportOpening (state, mean, genericSeconds);
}
BENCHMARK (brenvikEditorOpen)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

void updateTick (benchmark::State& state)
{
    Brenvik::PluginAudioProcessorEditor editor (rig().processor());
    rig().tick (2);
    auto& timer = rig().processor().getMachineDataUpdateTimer();
    for (auto _ : state)
        timer.timerCallback();
    EditorOpen::reportTick (state);
}
BENCHMARK (updateTick)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    setenv (OpenGLRendererParent::noOpenGlVariable, "1", 1);
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theRig.reset();
    return 0;
}
