#pragma once
// Timing an editor's opening: construction, one update tick and the first full frame painted in
// software. The limit is 500 ms; an update tick is held against the timer's 33 ms period.

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace EditorOpen
{
constexpr double openLimitSeconds = 0.5;
constexpr double tickPeriodSeconds = 0.033;

/** Seconds from make() to the painted frame; tick() runs the data update once in between. */
template <typename Make, typename Tick>
double openAndPaint (Make make, Tick tick)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto editor = make();
    tick();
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

/** The benchmark's iterations of openAndPaint, each timed as the iteration's; the mean seconds. */
template <typename Make, typename Tick>
double timeOpenings (benchmark::State& state, Make make, Tick tick)
{
    double total = 0.0;
    for (auto _ : state)
    {
        const auto s = openAndPaint (make, tick);
        state.SetIterationTime (s);
        total += s;
    }
    return total / (double) state.iterations();
}

/** The opening's ratios: against the limit and, once measured, against the generic editor. */
inline void reportOpening (benchmark::State& state, double mean, double genericSeconds)
{
    state.counters["ratio"] = mean / openLimitSeconds;
    if (genericSeconds > 0.0)
        state.counters["vs_generic"] = mean / genericSeconds;
}

/** One update tick's ratio against the timer's period. */
inline void reportTick (benchmark::State& state)
{
    state.counters["ratio"] =
        benchmark::Counter ((double) state.iterations() * tickPeriodSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace EditorOpen
