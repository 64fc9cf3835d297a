// One poll of the update timer over twelve settled machine pages (110 voice panels), against a peer loop
// that makes as many reads of a mutex-guarded map. The "ratio" counter of the first case is its time per
// poll over the peer's.

#include <benchmark/benchmark.h>

#include "gui_korrim/SynthPanel.h"
#include "gui_korrim/VoicePanel.h"
#include "korrim_model/Kit.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "support/KorrimEditorRig.h"

#include <map>
#include <mutex>

namespace
{

std::size_t watchedReads (const std::vector<std::unique_ptr<Korrim::SynthPanel>>& pages)
{
    std::size_t reads = 0;
    for (const auto& page : pages)
    {
        reads += 1; // the machine type
        for (const auto& [type, panel] : page->getPanels())
            if (auto* vp = dynamic_cast<Korrim::VoicePanel*> (panel.get()))
                reads += vp->getWatchedIds().size();
    }
    return reads;
}

struct Pages
{
    Pages()
    {
        rig.waitUntilRead();
        for (int t = 0; t < 12; ++t)
        {
            pages.push_back (std::make_unique<Korrim::SynthPanel> (rig.processor(), &rig.model().getKit().getSound (t), t));
            pages.back()->setParameterIds (Korrim::Sound_MachineType);
            pages.back()->setBounds (0, 0, 1000, 112);
        }
        rig.tick (3); // settled
    }
    tltest::KorrimEditorRig rig;
    std::vector<std::unique_ptr<Korrim::SynthPanel>> pages;
};

std::unique_ptr<Pages> made;

Pages& pages()
{
    if (made == nullptr)
        made = std::make_unique<Pages>();
    return *made;
}

void peerMapReads (benchmark::State& state)
{
    const auto reads = watchedReads (pages().pages);
    std::map<juce::Identifier, int> values;
    for (const auto* id : Korrim::allParameterIds())
        values[*id] = 0;
    std::vector<juce::Identifier> keys;
    for (const auto& [id, v] : values)
        keys.push_back (id);
    std::mutex lock;
    for (auto _ : state)
    {
        int sum = 0;
        for (std::size_t i = 0; i < reads; ++i)
        {
            const std::lock_guard<std::mutex> l (lock);
            sum += values.find (keys[i % keys.size()])->second;
        }
        benchmark::DoNotOptimize (sum);
    }
    state.counters["reads"] = (double) reads;
}

void idleTick (benchmark::State& state)
{
    auto& p = pages();
    for (auto _ : state)
        p.rig.tick();
    state.counters["reads"] = (double) watchedReads (p.pages);
}

BENCHMARK (peerMapReads)->Unit (benchmark::kMicrosecond);
BENCHMARK (idleTick)->Unit (benchmark::kMicrosecond);

/** Prints the idle tick's time over the peer loop's once both ran. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
            (r.benchmark_name() == "peerMapReads" ? peer : tick) = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns (runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (peer > 0.0 && tick > 0.0)
            std::printf ("idle tick / peer map reads: %.2f\n", tick / peer);
    }
    double peer = 0.0, tick = 0.0;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    made.reset(); // before the framework shuts down
    benchmark::Shutdown();
    return 0;
}
