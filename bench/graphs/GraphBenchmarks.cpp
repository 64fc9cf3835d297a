// recalculateCurve of the multimode filter graph, 400 pixels wide, for each filter type at the lowest and
// highest Q (the fine steps through a resonance peak are the worst case). The limit is one drag step of
// 1 ms; each case reports its time as a share of that budget ("ratio" counter, below 1 is within it).

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "gui_shared/graphs/MultimodeFilterComponent.h"

namespace
{
constexpr double dragStepBudgetSeconds = 0.001;

void recalculateCurve (benchmark::State& state)
{
    const int type = (int) state.range (0);
    const float resonance = state.range (1) == 0 ? 0.0f : 127.0f; // Q 0.51 and 70
    zandorix::MultimodeFilterComponent graph;
    graph.setBounds (0, 0, 400, 120);
    graph.setFilterType (type);
    graph.setResonance (resonance);
    float step = 0.0f;
    for (auto _ : state)
    {
        // Move the cutoff a little each time, as a drag does.
        graph.frequency = 40.0f + step;
        step = step > 40.0f ? 0.0f : step + 0.37f;
        graph.recalculateCurve();
        benchmark::DoNotOptimize (graph.curve);
    }
    state.counters["ratio"] =
        benchmark::Counter ((double) state.iterations() * dragStepBudgetSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["samples"] = (double) graph.samples.size();
    state.SetLabel (juce::String ("type " + juce::String (type) + ", Q " + (resonance == 0.0f ? "0.51" : "70")).toStdString());
}
BENCHMARK (recalculateCurve)->ArgsProduct ({ { 0, 1, 2, 3, 4, 5, 6, 7 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // components want a message manager
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
