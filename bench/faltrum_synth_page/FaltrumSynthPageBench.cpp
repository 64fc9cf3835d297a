// One 33 ms tick of the FM SYNTH page with every modulation pair moving: the decoder's fold of new
// values, the page's reads, and the bars whose range changed painted into an image. Peers: the 33 ms
// period itself, and painting as many modulation bars alone.

#include <benchmark/benchmark.h>

#include "gui_faltrum/SynthPanel.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "support/FaltrumEditorRig.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{
// In microseconds because both benchmarks are registered with kMicrosecond, the unit in which
// GetAdjustedRealTime then reports; changing a benchmark's unit means changing this too.
constexpr double periodUs = 33000.0;

struct Page
{
    Page()
    {
        rig.waitUntilRead();
        page = std::make_unique<Faltrum::SynthPanel> (rig.processor(), rig.sound (0), 0);
        page->setSize (904, 260);
        page->bindParameters();
        rig.tick (2);
        // Only direct children of the page are searched, so a bar nested in a child component
        // would be neither painted nor counted.
        for (auto* c : page->getChildren())
            if (auto* bar = dynamic_cast<ModulationSlider*> (c))
                bars.push_back (bar);
    }

    // Declared before page so that it is destroyed after it: the panel is built on the rig's
    // processor and sound. The pointers in bars don't own anything; the panel's children must
    // outlive their use.
    tltest::FaltrumEditorRig rig;
    std::unique_ptr<Faltrum::SynthPanel> page;
    std::vector<ModulationSlider*> bars;
    juce::Image canvas { juce::Image::ARGB, 904, 260, true };
};

std::unique_ptr<LookAndFeelZandorix> lookAndFeel;
std::unique_ptr<Page> made;

// Built on first use rather than as a static, since the components need JUCE running and the look
// and feel set, which main does first. Both benchmarks share the one instance.
Page& page()
{
    if (made == nullptr)
        made = std::make_unique<Page>();
    return *made;
}

/** Moves every pair of the page's parameter numbers (17 to 53) a little, as one decoded record would. */
void moveEveryPair (tltest::FaltrumEditorRig& rig, int step)
{
    auto& state = rig.processor().getRealtimeStates().tracks[0];
    // Values run from -0.25 to 0.24 and differ from the previous step's for every n: at step 1, n
    // = 17 gives 0.18 - 0.25 = -0.07, at step 2 -0.06.
    for (int n = 17; n <= 53; ++n)
        state.addModulation (n, 0.01f * (float) ((step + n) % 50) - 0.25f);
    state.fold();
}

void pageTick (benchmark::State& state)
{
    auto& p = page();
    std::vector<std::pair<float, float>> before (p.bars.size());
    int step = 0, repainted = 0;
    for (auto _ : state)
    {
        moveEveryPair (p.rig, ++step);
        // The ranges must be copied before timerCallback, or there would be nothing to compare
        // against when choosing which bars to paint.
        for (std::size_t i = 0; i < p.bars.size(); ++i)
            before[i] = { p.bars[i]->modulationStart, p.bars[i]->modulationEnd };
        p.page->timerCallback();
        juce::Graphics g (p.canvas);
        for (std::size_t i = 0; i < p.bars.size(); ++i)
        {
            auto* bar = p.bars[i];
            if (before[i] == std::make_pair (bar->modulationStart, bar->modulationEnd))
                continue;
            // Restores the origin after each bar; without it the setOrigin offsets would add up
            // from bar to bar.
            const juce::Graphics::ScopedSaveState s (g);
            g.setOrigin (bar->getPosition());
            bar->paintEntireComponent (g, false);
            ++repainted;
        }
    }
    state.counters["bars"] = (double) p.bars.size();
    state.counters["repainted/tick"] = benchmark::Counter ((double) repainted / (double) std::max<int64_t> (1, state.iterations()));
}

void peerBarsAlone (benchmark::State& state)
{
    // Taking the count from the real page keeps the two timings comparable. This call may also
    // build the page, before the timed loop starts.
    const auto count = page().bars.size();
    std::vector<std::unique_ptr<ModulationSlider>> bars;
    for (std::size_t i = 0; i < count; ++i)
    {
        bars.push_back (std::make_unique<ModulationSlider>());
        bars.back()->setSize (28, 8);
    }
    juce::Image canvas (juce::Image::ARGB, 904, 260, true);
    int step = 0;
    for (auto _ : state)
    {
        juce::Graphics g (canvas);
        ++step;
        for (std::size_t i = 0; i < bars.size(); ++i)
        {
            // The range is symmetric and changes with every step: a remainder of 7 gives -0.07 to
            // 0.07, and 0 collapses it to nothing.
            bars[i]->setModulationRange ({ -0.01f * (float) ((step + (int) i) % 25), 0.01f * (float) ((step + (int) i) % 25) });
            const juce::Graphics::ScopedSaveState s (g);
            // Twenty 28 x 8 bars to a row on a 30 x 10 grid, so they don't overlap: bar 23 lands
            // at (90, 10).
            g.setOrigin ({ (int) (i % 20) * 30, (int) (i / 20) * 10 });
            bars[i]->paintEntireComponent (g, false);
        }
    }
    state.counters["bars"] = (double) bars.size();
}

BENCHMARK (peerBarsAlone)->Unit (benchmark::kMicrosecond);
BENCHMARK (pageTick)->Unit (benchmark::kMicrosecond);

/** Prints the page tick against the bars alone and against its 33 ms period once both ran. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        // Any name but the peer's counts as the tick, so a further benchmark would need its own
        // branch here.
        for (const auto& r : runs)
            (r.benchmark_name() == "peerBarsAlone" ? peer : tick) = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns (runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Both stay 0 until their benchmark has reported, so a filtered run prints no ratio and
        // never divides by zero.
        if (peer > 0.0 && tick > 0.0)
        {
            std::printf ("page tick / bars alone: %.2f\n", tick / peer);
            std::printf ("page tick / 33 ms period: %.4f\n", tick / periodUs);
        }
    }
    double peer = 0.0, tick = 0.0;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    lookAndFeel = std::make_unique<LookAndFeelZandorix>();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    made.reset(); // before the framework shuts down
    // JUCE doesn't own the default look and feel, so it is unset before the object is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();
    benchmark::Shutdown();
    return 0;
}
