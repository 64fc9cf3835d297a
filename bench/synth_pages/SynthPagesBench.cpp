// One idle update tick over the synthesizer's settled effects tab and CV tab: every listener of the
// tabs polled, nothing changed on the instrument. Peer: a loop doing as many mutex-guarded map reads
// as the tabs' listeners watch identifiers.

#include <benchmark/benchmark.h>

#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_vessik/DataListener.h"
#include "gui_vessik/CvTab.h"
#include "gui_vessik/FxTab.h"
#include "gui_vessik/KitTab.h"
#include "support/VessikEditorRig.h"
#include "vessik_model/Cv.h"
#include "vessik_model/Globals.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikParameterIds.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace
{
/** The identifiers a listener watches (its list is protected; a derived class names it). */
template <typename Obj>
struct WatchedIds : MachineDataObject::Listener<int, Obj>
{
    static std::size_t of (const MachineDataObject::Listener<int, Obj>& l)
    {
        // Access to a protected member is checked against the class that names it, so naming it
        // through WatchedIds is allowed. The resulting pointer has the type of the base that
        // declares ids, so it applies to l although l is no WatchedIds.
        constexpr auto ids = &WatchedIds::ids;
        return (l.*ids).size();
    }
};

template <typename Obj>
std::size_t idsOf (juce::Component& c)
{
    // A cross-cast: Component and Listener are separate bases of the same object, so the lookup
    // needs its run-time type. A component that does not listen to Obj counts as zero.
    if (auto* l = dynamic_cast<MachineDataObject::Listener<int, Obj>*> (&c))
        return WatchedIds<Obj>::of (*l);
    return 0;
}

/** Identifiers watched by a component and all its descendants. */
std::size_t watchedIn (juce::Component& c)
{
    // One component can listen to several kinds of object, so the four counts add up. An
    // identifier watched by two components counts twice.
    std::size_t n = idsOf<MachineDataObject> (c) + idsOf<Vessik::Cv> (c) + idsOf<Vessik::Globals> (c) + idsOf<Vessik::Kit> (c);
    for (auto* child : c.getChildren())
        n += watchedIn (*child);
    return n;
}

// The rig is declared first and therefore destroyed last, after the tabs built on its processor.
struct Tabs
{
    Tabs()
    {
        rig.waitUntilRead();
        fx = std::make_unique<Vessik::FxTab> (rig.processor());
        cv = std::make_unique<Vessik::CvTab> (rig.processor());
        kit = std::make_unique<Vessik::KitTab> (rig.processor());
        fx->setSize (1216, 652);
        cv->setSize (1216, 652);
        kit->setSize (1200, 652);
        rig.tick (3); // every first value shown
        reads = watchedIn (*fx) + watchedIn (*cv) + watchedIn (*kit);
    }

    tltest::VessikEditorRig rig;
    std::unique_ptr<Vessik::FxTab> fx;
    std::unique_ptr<Vessik::CvTab> cv;
    std::unique_ptr<Vessik::KitTab> kit;
    std::size_t reads = 0;
};

std::unique_ptr<LookAndFeelZandorix> lookAndFeel;
std::unique_ptr<Tabs> made;

// Built on first use and then shared, because the framework may call a benchmark function several
// times while it settles the iteration count. JUCE must be initialised before the first call.
Tabs& tabs()
{
    if (made == nullptr)
        made = std::make_unique<Tabs>();
    return *made;
}

void idleTick (benchmark::State& state)
{
    auto& t = tabs();
    auto& timer = t.rig.processor().getMachineDataUpdateTimer();
    // Taken after the setup, so the counter shows just the writes made during the timed ticks,
    // summed over all iterations.
    const auto writes = t.rig.numRealtimeWrites();
    for (auto _ : state)
        timer.timerCallback();
    state.counters["reads"] = (double) t.reads;
    state.counters["writes"] = (double) (t.rig.numRealtimeWrites() - writes);
}

void peerMapReads (benchmark::State& state)
{
    const auto reads = tabs().reads;
    std::unordered_map<const void*, int> values;
    std::vector<const void*> keys;
    for (const auto* ids : { &Vessik::allFxIds(), &Vessik::allCvIds(), &Vessik::allGlobalsIds() })
        for (const auto* id : *ids)
        {
            // The key is the address of the identifier's characters, so a lookup hashes a pointer
            // and compares no text.
            values[id->getCharPointer().getAddress()] = 0;
            keys.push_back (id->getCharPointer().getAddress());
        }
    std::mutex lock;
    for (auto _ : state)
    {
        int sum = 0;
        for (std::size_t i = 0; i < reads; ++i)
        {
            const std::lock_guard<std::mutex> l (lock);
            // The index wraps when there are more reads than keys: with 100 keys, read 249 takes
            // keys[49].
            const auto it = values.find (keys[i % keys.size()]);
            sum += it != values.end() ? it->second : 0;
        }
        benchmark::DoNotOptimize (sum);
    }
    state.counters["reads"] = (double) reads;
}

// Both use the same unit, which the reporter relies on when it divides one time by the other.
BENCHMARK (peerMapReads)->Unit (benchmark::kMicrosecond);
BENCHMARK (idleTick)->Unit (benchmark::kMicrosecond);

/** Prints the idle tick against the peer once both ran. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        // Any name other than peerMapReads lands in tick, so a third benchmark would overwrite it.
        for (const auto& r : runs)
            (r.benchmark_name() == "peerMapReads" ? peer : tick) = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns (runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // A time stays zero if a filter left its benchmark out, and then no ratio is printed. A
        // tick of 30 against a peer of 20 prints 1.50.
        if (peer > 0.0 && tick > 0.0)
            std::printf ("idle tick (effects, CV and kit tabs) / as many map reads: %.2f\n", tick / peer);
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
    // JUCE keeps a plain pointer to the default, so it is cleared before the object goes.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();
    benchmark::Shutdown();
    return 0;
}
