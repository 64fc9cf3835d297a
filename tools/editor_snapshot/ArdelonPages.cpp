#include "ArdelonPages.h"

#include "ardelon_storage/ArdelonParameterIds.h"
#include "gui_ardelon/WaveformPanel.h"
#include "gui_harness/RenderHarness.h"

#include <chrono>
#include <cstdio>
#include <cmath>
#include <thread>

namespace ArdelonPages
{
namespace
{
void pump (int ms)
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        mm->runDispatchLoopUntil (ms);
}

/** One block of the scripted project: a 220 Hz tone under a slow swell into the effect, its half and
    a little of its octave back, and the instrument's envelope, follower, trigger and LFO at 1500 values
    per second. */
void publishBlock (SamplePublisher& publisher, int block, int frames)
{
    std::vector<float> inL ((size_t) frames), inR ((size_t) frames), outL ((size_t) frames), outR ((size_t) frames);
    for (int k = 0; k < frames; ++k)
    {
        const double t = (double) (block * frames + k) / 48000.0;
        const double swell = 0.5 + 0.5 * std::sin (t * 6.0);
        const double tone = std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t);
        inL[(size_t) k] = (float) (0.8 * swell * tone);
        inR[(size_t) k] = (float) (0.6 * swell * tone);
        outL[(size_t) k] = (float) (0.4 * swell * tone + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t));
        outR[(size_t) k] = 0.5f * inR[(size_t) k];
    }
    publisher.publish (0, 0, 0, inL.data(), frames);
    publisher.publish (0, 0, 1, inR.data(), frames);
    publisher.publish (1, 0, 0, outL.data(), frames);
    publisher.publish (1, 0, 1, outR.data(), frames);
    const int values = frames * 1500 / 48000;
    for (int v = 0; v < values; ++v)
    {
        const double t = (double) (block * values + v) / 1500.0;
        const float envelope = (float) (0.5 + 0.5 * std::sin (t * 8.0));
        const float follower = (float) (0.3 + 0.25 * std::sin (t * 3.0));
        const float trigger = std::fmod (t, 0.5) < 0.25 ? 1.0f : 0.0f;
        const float lfo = (float) std::sin (t * 14.0);
        publisher.publish (2, 0, 0, &envelope, 1);
        publisher.publish (2, 0, 1, &follower, 1);
        publisher.publish (2, 0, 2, &trigger, 1);
        publisher.publish (2, 0, 3, &lfo, 1);
    }
    for (int d = 0; d < SamplePublisher::numDirections; ++d)
        publisher.endBlock (d);
}
} // namespace

const std::vector<Page>& pages()
{
    static const std::vector<Page> all = {
        { "ArdelonWaveform", 600, 200, "the oscilloscope section with every trace shown, both channels, fast" },
    };
    return all;
}

const Page* find (const juce::String& name)
{
    for (const auto& p : pages())
        if (name == p.name)
            return &p;
    return nullptr;
}

juce::Image render (const Page&, int width, int height, float scale)
{
    auto processor = Ardelon::createDeviceProcessor();
    processor->setRateAndBufferSizeDetails (48000.0, 1024);
    auto& state = processor->getPluginState();
    state.setInt (Ardelon::WaveformPanelSpeed, 0);
    for (const auto* key :
         { &Ardelon::WaveformPanelFollowerVisible, &Ardelon::WaveformPanelLfoVisible, &Ardelon::WaveformPanelTriggerVisible })
        state.setBool (*key, true);

    // As while an editor is open.
    processor->getSamplePublisher().start();
    Ardelon::WaveformPanel panel (*processor);
    panel.setSize (width, height);
    panel.setHue (9);
    // The panel's own reset after the buffer-size notice comes first.
    pump (100);
    panel.handleAsyncUpdate();
    pump (100);

    // Block by block until every point of the rings is the script's.
    auto& publisher = processor->getSamplePublisher();
    constexpr int frames = 1024;
    const int blocks = (int) panel.inputLeft->getRing().size() * 64 / frames + 2;
    for (int b = 0; b < blocks; ++b)
    {
        // A block published while a reset is pending is dropped by it, as the audio thread's would be:
        // it goes again.
        for (int attempt = 0; attempt < 20 && panel.inputLeft->getNumReady() < frames; ++attempt)
        {
            publishBlock (publisher, b, frames);
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (150);
            while (panel.inputLeft->getNumReady() < frames && std::chrono::steady_clock::now() < until)
                pump (2);
        }
        if (panel.inputLeft->getNumReady() < frames)
        {
            std::fprintf (stderr, "editor_snapshot: the scripted streams did not reach the panel\n");
            return {};
        }
        panel.getDisplay().updateGenerators();
    }
    const auto image = RenderHarness::snapshot (panel, width, height, scale);
    publisher.stop (1000);
    return image;
}
} // namespace ArdelonPages
