// Graph rebuilds that run on every drag step, against the 1 ms budget of one step; each case reports its
// time as a share of that budget ("ratio" counter, below 1 is within it):
// - recalculateCurve of the multimode filter graph, 400 pixels wide, for each filter type at the lowest
//   and highest Q (the fine steps through a resonance peak are the worst case);
// - updateCurve of the four-pole filter graph at 170 and 400 pixels, over a sweep of cutoff, resonance
//   and boost (below 0 dB the response is sampled five times as finely, so resonance peaks cost most);
// - the oscillator selector's waveform path, rebuilt for each pulse width a sideways drag passes;
// - the effects processor's equalizer curve: one side of the tone-circuit model updated and the path of
//   74 magnitudes of four sections rebuilt, as each step of a Low or High knob drag does.

#include <algorithm>
#include <string>

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "gui_shared/graphs/MultimodeFilterComponent.h"
#include "gui_synth/OscillatorWidgets.h"
#include "gui_synth/SynthGraphs.h"
#if TL_BENCH_ARDELON_EQUALIZER
#include "gui_ardelon/EqualizerPanel.h"
#endif

namespace
{
constexpr double dragStepBudgetSeconds = 0.001;

void setBudgetRatio (benchmark::State& state)
{
    state.counters["ratio"] =
        benchmark::Counter ((double) state.iterations() * dragStepBudgetSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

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
    setBudgetRatio (state);
    state.counters["samples"] = (double) graph.samples.size();
    state.SetLabel (juce::String ("type " + juce::String (type) + ", Q " + (resonance == 0.0f ? "0.51" : "70")).toStdString());
}
BENCHMARK (recalculateCurve)->ArgsProduct ({ { 0, 1, 2, 3, 4, 5, 6, 7 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);

// Arguments: width, cutoff (0..127), resonance (0..127), boost. The drag nudges the cutoff around its
// start, as a horizontal drag through the graph does.
void fourPoleUpdateCurve (benchmark::State& state)
{
    const int width = (int) state.range (0);
    const float cutoff = (float) state.range (1), resonance = (float) state.range (2);
    const float centre = juce::jlimit (2.0f, 125.0f, cutoff); // so that every step changes the cutoff
    zandorix::FourPoleFilterComponent graph;
    graph.setBounds (0, 0, width, 150);
    graph.boost = state.range (3) != 0;
    graph.setResonance (resonance);
    float step = 0.0f;
    size_t samples = 0;
    for (auto _ : state)
    {
        // A changed cutoff runs updateCurve once, as the model's echo of a drag step does.
        graph.setFrequency ((centre + step) * 256.0f);
        step = step > 1.9f ? -2.0f : step + 0.13f;
        samples = std::max (samples, graph.samples.size());
        benchmark::DoNotOptimize (graph.curve);
    }
    setBudgetRatio (state);
    state.counters["samples"] = (double) samples;
    state.SetLabel ((juce::String (width) + " px, cutoff " + juce::String (cutoff) + ", resonance " + juce::String (resonance) +
                     (graph.boost ? ", boost" : ""))
                        .toStdString());
}
BENCHMARK (fourPoleUpdateCurve)->ArgsProduct ({ { 170, 400 }, { 0, 64, 127 }, { 0, 64, 127 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);

// Arguments: waveform (0..3). Each step moves the pulse width by one, the finest step of a drag, across
// the whole range -64..63 and back.
void oscillatorPathRebuild (benchmark::State& state)
{
    const int waveform = (int) state.range (0);
    OscillatorSelector selector (true);
    selector.setBounds (0, 0, 200, 80);
    selector.setWaveform (waveform);
    int v = -64, direction = 1;
    for (auto _ : state)
    {
        selector.setValue (v);
        benchmark::DoNotOptimize (selector.path);
        if (v + direction > 63 || v + direction < -64)
            direction = -direction;
        v += direction;
    }
    setBudgetRatio (state);
    state.SetLabel ("waveform " + std::to_string (waveform) + ", 200 x 80 px");
}
BENCHMARK (oscillatorPathRebuild)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);

#if TL_BENCH_ARDELON_EQUALIZER
// Arguments: circuit (0..7), side (0 Low, 1 High). The drag sweeps the control over its whole range.
void equalizerCurve (benchmark::State& state)
{
    const int circuit = (int) state.range (0);
    const bool highSide = state.range (1) != 0;
    Ardelon::EqualizerGraph graph;
    graph.setBounds (0, 0, 300, 100);
    graph.model.k = circuit;
    int raw = 0;
    int points = 0;
    for (auto _ : state)
    {
        if (highSide)
            graph.setHighValue (raw);
        else
            graph.setLowValue (raw);
        raw = raw >= 32512 ? 0 : raw + 128;
        auto path = graph.buildModelPath();
        path.applyTransform (graph.view);
        benchmark::DoNotOptimize (path);
        points = 0;
        for (juce::Path::Iterator it (path); it.next();)
            ++points;
    }
    setBudgetRatio (state);
    state.counters["points"] = (double) points;
    state.SetLabel ("circuit " + std::to_string (circuit) + (highSide ? ", High" : ", Low"));
}
BENCHMARK (equalizerCurve)->ArgsProduct ({ { 0, 1, 3, 4, 7 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
#endif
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
