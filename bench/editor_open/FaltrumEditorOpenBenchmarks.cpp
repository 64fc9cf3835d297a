// Opening the FM synthesizer's editor: from construction to the first full frame painted in software
// at 100 %, with the simulated instrument's records read; the framework's generic editor on the same
// processor is the peer. The limit is 500 ms ("ratio" = time / limit, below 1 is within it;
// "vs_generic" = time / the generic editor's). One idle tick of the update timer and of every page's
// own timer, hidden tabs included, is held against the timers' 33 ms period.

#include <benchmark/benchmark.h>

#include "gui_faltrum/PluginAudioProcessorEditor.h"
#include "support/FaltrumEditorRig.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr double openLimitSeconds = 0.5;
constexpr double tickPeriodSeconds = 0.033;

std::unique_ptr<tltest::FaltrumEditorRig> theRig; // ended in main, before the framework

tltest::FaltrumEditorRig& rig()
{
    if (theRig == nullptr)
    {
        theRig = std::make_unique<tltest::FaltrumEditorRig>();
        theRig->waitUntilRead();
        theRig->preferences->showWelcome = false;
    }
    return *theRig;
}

double genericSeconds = 0.0;

template <typename Make>
double openAndPaint (Make make)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto editor = make();
    rig().tick (1);
    juce::Image frame (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (frame);
        editor->paintEntireComponent (g, true);
    }
    benchmark::DoNotOptimize (frame.getPixelAt (1, 1));
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    editor.reset();
    return seconds;
}

/** Every component of the tree that runs a timer of its own. */
void collectTimers (juce::Component& c, std::vector<juce::Timer*>& out)
{
    if (auto* t = dynamic_cast<juce::Timer*> (&c))
        out.push_back (t);
    for (auto* child : c.getChildren())
        collectTimers (*child, out);
}

void genericEditorOpen (benchmark::State& state)
{
    double total = 0.0;
    for (auto _ : state)
    {
        const auto s = openAndPaint ([] { return std::make_unique<juce::GenericAudioProcessorEditor> (rig().processor()); });
        state.SetIterationTime (s);
        total += s;
    }
    genericSeconds = total / (double) state.iterations();
}
BENCHMARK (genericEditorOpen)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

void faltrumEditorOpen (benchmark::State& state)
{
    double total = 0.0;
    for (auto _ : state)
    {
        const auto s = openAndPaint ([] { return std::make_unique<Faltrum::PluginAudioProcessorEditor> (rig().processor()); });
        state.SetIterationTime (s);
        total += s;
    }
    const double mean = total / (double) state.iterations();
    state.counters["ratio"] = mean / openLimitSeconds;
    if (genericSeconds > 0.0)
        state.counters["vs_generic"] = mean / genericSeconds;
}
BENCHMARK (faltrumEditorOpen)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

void idleTick (benchmark::State& state)
{
    Faltrum::PluginAudioProcessorEditor editor (rig().processor());
    rig().tick (2);
    std::vector<juce::Timer*> timers;
    collectTimers (editor, timers);
    auto& update = rig().processor().getMachineDataUpdateTimer();
    for (auto _ : state)
    {
        update.timerCallback();
        for (auto* t : timers)
            t->timerCallback();
    }
    state.counters["timers"] = (double) timers.size();
    state.counters["ratio"] =
        benchmark::Counter ((double) state.iterations() * tickPeriodSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (idleTick)->Unit (benchmark::kMicrosecond);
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
