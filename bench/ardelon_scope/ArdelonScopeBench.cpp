// One frame of the oscilloscope at 60 frames per second: a frame's samples reach the nine traces'
// FIFOs (800 audio samples each at 48 kHz, 25 values of each modulation signal at 1500 per second),
// then the generators' update and the batch build for a 1680-pixel display with every trace shown,
// rings full. The peer is a plain min/max loop over the same samples. The counter "ratio" is the
// peer's time over ours: 1 is as fast as the peer.
#include "gui_ardelon/ScrollingAudioDisplay.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace Ardelon;

constexpr int displayWidth = 1680, displayHeight = 300;
constexpr int audioPerFrame = 48000 / 60, modulationPerFrame = 1500 / 60;
constexpr int samplesPerPoint = 64; // "Fast": the most points per frame
constexpr int peerRuns = 20000;

struct Scope
{
    Scope()
    {
        display.setSize (displayWidth, displayHeight);
        const juce::Rectangle<int> whole (0, 0, displayWidth, displayHeight), upper (0, 0, displayWidth, displayHeight / 2 - 1),
            lower (0, displayHeight / 2 + 1, displayWidth, displayHeight / 2 - 1);
        const auto add = [&] (std::shared_ptr<WaveformPathGeneratorBase> g, int rate, int lane, bool line, juce::Rectangle<int> area)
        {
            g->setSourceRate (rate);
            {
                const std::lock_guard<std::mutex> l (g->getMutex());
                g->lane = lane;
                g->lineMode = line;
                g->area = area;
                g->traceColour = juce::Colour (0xff2dbce6);
                g->rebuildBuffers();
            }
            display.addGenerator (g);
            (rate == 48000 ? audio : modulation).push_back (g);
        };
        for (int lane : { 2, 2, 3, 3 })
            add (std::make_shared<AudioPathGenerator> (0), 48000, lane, false, lane == 2 ? upper : lower);
        add (std::make_shared<EnvFollowerPathGenerator> (1), 1500, 2, false, upper);
        add (std::make_shared<EnvFollowerPathGenerator> (1), 1500, 3, false, lower);
        add (std::make_shared<UnipolarPathGenerator> (1), 1500, 1, true, whole);
        add (std::make_shared<BipolarPathGenerator> (1), 1500, 1, true, whole);
        add (std::make_shared<UnipolarPathGenerator> (1), 1500, 1, true, whole);
        display.setSamplesPerPoint (samplesPerPoint);

        audioSamples.resize (audioPerFrame);
        modulationSamples.resize (modulationPerFrame);
        for (size_t i = 0; i < audioSamples.size(); ++i)
            audioSamples[i] = (float) std::sin ((double) i * 0.07);
        for (size_t i = 0; i < modulationSamples.size(); ++i)
            modulationSamples[i] = (float) i / modulationPerFrame;
        // Rings full before measuring.
        for (int i = 0; i < displayWidth * samplesPerPoint / audioPerFrame + 2; ++i)
            frame();
    }

    size_t frame()
    {
        for (auto& g : audio)
            g->receiveSamples (audioSamples.data(), audioPerFrame);
        for (auto& g : modulation)
            g->receiveSamples (modulationSamples.data(), modulationPerFrame);
        display.updateGenerators();
        display.buildFrame (batches);
        return batches.filledVertices.size() + batches.lineVertices.size();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ScrollingAudioDisplay display { 1.0f, false };
    std::vector<std::shared_ptr<WaveformPathGeneratorBase>> audio, modulation;
    std::vector<float> audioSamples, modulationSamples;
    ScrollingAudioDisplay::Batches batches;
};

/** The peer: minimum and maximum of every sample of the frame, one compare at a time. */
float minMaxPeer (const Scope& s)
{
    float lo = 0.0f, hi = 0.0f;
    const auto scan = [&] (const std::vector<float>& v, size_t traces)
    {
        for (size_t t = 0; t < traces; ++t)
            for (float x : v)
            {
                lo = x < lo ? x : lo;
                hi = x > hi ? x : hi;
            }
    };
    scan (s.audioSamples, s.audio.size());
    scan (s.modulationSamples, s.modulation.size());
    return lo + hi;
}

void BM_OneFrameOfNineTraces (benchmark::State& state)
{
    Scope scope;
    size_t vertices = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        vertices = scope.frame();
        benchmark::DoNotOptimize (vertices);
    }
    const double ours =
        std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - t0).count() / static_cast<double> (state.iterations());
    const auto p0 = std::chrono::steady_clock::now();
    for (int i = 0; i < peerRuns; ++i)
    {
        auto r = minMaxPeer (scope);
        benchmark::DoNotOptimize (r);
    }
    const double theirs = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - p0).count() / peerRuns;
    state.counters["vertices"] = benchmark::Counter ((double) vertices);
    state.counters["peer_ns"] = benchmark::Counter (theirs);
    state.counters["ratio"] = benchmark::Counter (theirs / ours);
}
BENCHMARK (BM_OneFrameOfNineTraces)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
