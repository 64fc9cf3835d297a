// Opening the synthesizers' whole editor: from construction to its first full frame painted in
// software at 100 %, with the simulated synthesizer's records read, beside the framework's generic
// editor on the same processor (limit 500 ms; "ratio" = time / limit, "vs_generic" = time / the
// generic editor's). One idle tick of the open editor (the update timer's poll and every page's
// highlight timer) is held against the 33 ms period.

#include <benchmark/benchmark.h>

#include "gui_vessik/PluginAudioProcessorEditor.h"
#include "support/VessikEditorRig.h"

#include <cstdlib>
#include <memory>

void endSynthEditorRig();

namespace
{
constexpr double openLimitSeconds = 0.5;
constexpr double tickPeriodSeconds = 0.033;

std::unique_ptr<tltest::VessikEditorRig> theRig; // ended from main, before the framework

tltest::VessikEditorRig& rig()
{
    if (theRig == nullptr)
    {
        setenv (OpenGLRendererParent::noOpenGlVariable, "1", 1);
        theRig = std::make_unique<tltest::VessikEditorRig>();
        theRig->waitUntilRead();
        theRig->preferences->showWelcome = false;
    }
    return *theRig;
}

void fireTimers (juce::Component& c)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&c))
        timer->timerCallback();
    for (auto* child : c.getChildren())
        fireTimers (*child);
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

void synthGenericEditorOpen (benchmark::State& state)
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
BENCHMARK (synthGenericEditorOpen)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

void synthEditorOpen (benchmark::State& state)
{
    double total = 0.0;
    for (auto _ : state)
    {
        const auto s = openAndPaint ([] { return std::make_unique<Vessik::PluginAudioProcessorEditor> (rig().processor()); });
        state.SetIterationTime (s);
        total += s;
    }
    const double mean = total / (double) state.iterations();
    state.counters["ratio"] = mean / openLimitSeconds;
    if (genericSeconds > 0.0)
        state.counters["vs_generic"] = mean / genericSeconds;
}
BENCHMARK (synthEditorOpen)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

void synthIdleTick (benchmark::State& state)
{
    Vessik::PluginAudioProcessorEditor editor (rig().processor());
    editor.setVisible (true);
    rig().tick (2);
    for (int i = 0; i < 40; ++i) // every highlight has faded
        fireTimers (editor);
    auto& timer = rig().processor().getMachineDataUpdateTimer();
    for (auto _ : state)
    {
        timer.timerCallback();
        fireTimers (editor);
    }
    state.counters["ratio"] =
        benchmark::Counter ((double) state.iterations() * tickPeriodSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (synthIdleTick)->Unit (benchmark::kMicrosecond);
} // namespace

void endSynthEditorRig() { theRig.reset(); }
