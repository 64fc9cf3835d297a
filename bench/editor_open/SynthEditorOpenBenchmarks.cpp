// Opening the synthesizer's sound editor: the four track tabs from construction to their first full
// frame painted in software, with the simulated synthesizer's records read, beside the framework's
// generic editor on the same processor (limit 500 ms; "ratio" = time / limit, "vs_generic" = time /
// the generic editor's). One idle tick of the four tabs (the update timer's poll and every page's
// highlight timer) is held against the 33 ms period.

#include <benchmark/benchmark.h>

#include "gui_vessik/TheTrackTab.h"
#include "support/VessikEditorRig.h"

#include <array>
#include <memory>

void endSynthEditorRig();

namespace
{
constexpr double openLimitSeconds = 0.5;
constexpr double tickPeriodSeconds = 0.033;
constexpr int tabWidth = 1000, tabHeight = 500;

std::unique_ptr<tltest::VessikEditorRig> theRig; // ended from main, before the framework

tltest::VessikEditorRig& rig()
{
    if (theRig == nullptr)
    {
        theRig = std::make_unique<tltest::VessikEditorRig>();
        theRig->waitUntilRead();
    }
    return *theRig;
}

/** The four track tabs as the sound editor holds them, one above the other. */
struct FourTabs : juce::Component
{
    FourTabs()
    {
        for (int t = 0; t < 4; ++t)
        {
            tabs[(size_t) t] = std::make_unique<Vessik::TheTrackTab> (rig().processor(), t);
            addAndMakeVisible (*tabs[(size_t) t]);
        }
        setSize (tabWidth, 4 * tabHeight);
    }
    void resized() override
    {
        for (int t = 0; t < 4; ++t)
            tabs[(size_t) t]->setBounds (0, t * tabHeight, tabWidth, tabHeight);
    }
    std::array<std::unique_ptr<Vessik::TheTrackTab>, 4> tabs;
};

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
    auto view = make();
    rig().tick (1);
    juce::Image frame (juce::Image::ARGB, view->getWidth(), view->getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (frame);
        view->paintEntireComponent (g, true);
    }
    benchmark::DoNotOptimize (frame.getPixelAt (1, 1));
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    view.reset();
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

void synthTrackTabsOpen (benchmark::State& state)
{
    double total = 0.0;
    for (auto _ : state)
    {
        const auto s = openAndPaint ([] { return std::make_unique<FourTabs>(); });
        state.SetIterationTime (s);
        total += s;
    }
    const double mean = total / (double) state.iterations();
    state.counters["ratio"] = mean / openLimitSeconds;
    if (genericSeconds > 0.0)
        state.counters["vs_generic"] = mean / genericSeconds;
}
BENCHMARK (synthTrackTabsOpen)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

void synthIdleTick (benchmark::State& state)
{
    FourTabs view;
    view.setVisible (true);
    rig().tick (2);
    for (int i = 0; i < 40; ++i) // every highlight has faded
        fireTimers (view);
    auto& timer = rig().processor().getMachineDataUpdateTimer();
    for (auto _ : state)
    {
        timer.timerCallback();
        fireTimers (view);
    }
    state.counters["ratio"] =
        benchmark::Counter ((double) state.iterations() * tickPeriodSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (synthIdleTick)->Unit (benchmark::kMicrosecond);
} // namespace

void endSynthEditorRig() { theRig.reset(); }
