// One 33 ms tick of the sampler's sample page while the playhead moves: the page's timer, then the
// overlay painted over the graph's buffered image, as the tick's repaint does. Peer: a full repaint of
// the page at the same size with the waveform drawn anew.

#include <benchmark/benchmark.h>

#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/SamplePanel.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "support/BrenvikEditorRig.h"

#include <cstring>
#include <memory>

namespace
{
constexpr int width = 676, height = 222, track = 0;

struct Page
{
    Page()
    {
        rig.waitUntilRead();
        auto& settings = rig.model().getSettings();
        settings.setSampleSlotInfo (1, Brenvik::SampleSlotInfo { 1, 0x1234, 1000, 0 });
        std::uint8_t header[16] {}, upper[360], lower[360];
        const std::uint32_t hash = 0x1234;
        std::memcpy (header + 4, &hash, sizeof hash);
        for (int i = 0; i < 360; ++i)
        {
            upper[i] = static_cast<std::uint8_t> ((i * 7) % 128);
            lower[i] = static_cast<std::uint8_t> (-((i * 5) % 128));
        }
        settings.sampleWaveformCache.setWaveform (header, upper, lower, 360);
        auto& sound = rig.model().getKit().getSound (track);
        sound.setValueFromMachine (Brenvik::Sound_SampleSlot, 1 << 8, false);
        page = std::make_unique<Brenvik::SamplePanel> (rig.processor(), sound, track);
        page->setParameterIds (Brenvik::Sound_SampleTune, Brenvik::Sound_SamplePlayMode, Brenvik::Sound_SampleBitReduction,
                               Brenvik::Sound_SampleSlot, Brenvik::Sound_SampleStart, Brenvik::Sound_SampleLength,
                               Brenvik::Sound_SampleLoopPos, Brenvik::Sound_SampleLevel);
        page->setSize (width, height);
        rig.tick (2);
        page->stopTimer(); // the benchmark ticks it
        juce::Graphics g (canvas);
        page->paintEntireComponent (g, false); // fills the graph's image once
    }

    /** The instrument reports a new play position, as one decoded record would. */
    void movePlayhead (int step)
    {
        Brenvik::PrivateDataRecord record {};
        record.startMarker = Brenvik::privateDataStartMarker;
        record.endMarker = Brenvik::privateDataEndMarker;
        record.playPosition[track] = static_cast<std::uint16_t> ((step * 97) % 32767);
        rig.processor().getRealtimeState().decode (record);
    }

    tltest::BrenvikEditorRig rig;
    std::unique_ptr<Brenvik::SamplePanel> page;
    juce::Image canvas { juce::Image::ARGB, width, height, true };
};

std::unique_ptr<LookAndFeelZandorix> lookAndFeel;
std::unique_ptr<Page> made;

Page& page()
{
    if (made == nullptr)
        made = std::make_unique<Page>();
    return *made;
}

void playheadTick (benchmark::State& state)
{
    auto& p = page();
    auto& graph = p.page->graph;
    auto& overlay = p.page->overlay;
    int step = 0;
    const int graphPaints = graph.paints;
    for (auto _ : state)
    {
        p.movePlayhead (++step);
        p.page->timerCallback();
        // The overlay's repaint: the page within its bounds, the graph from its image.
        juce::Graphics g (p.canvas);
        g.reduceClipRegion (overlay.getBounds());
        p.page->paintEntireComponent (g, false);
    }
    state.counters["graph paints"] = (double) (graph.paints - graphPaints);
}

void peerFullRepaint (benchmark::State& state)
{
    auto& p = page();
    for (auto _ : state)
    {
        p.page->graph.repaint(); // the waveform is drawn anew
        juce::Graphics g (p.canvas);
        p.page->paintEntireComponent (g, false);
    }
}

BENCHMARK (peerFullRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (playheadTick)->Unit (benchmark::kMicrosecond);

/** Prints the playhead tick against the full repaint once both ran. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
            (r.benchmark_name() == "peerFullRepaint" ? peer : tick) = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns (runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (peer > 0.0 && tick > 0.0)
            std::printf ("playhead tick / full repaint: %.3f\n", tick / peer);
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
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();
    benchmark::Shutdown();
    return 0;
}
