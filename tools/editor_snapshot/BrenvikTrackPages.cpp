/*
 * Draws the sampler's track SAMPLE and LFO pages on a simulated instrument. Instead of waiting for
 * transfers, it writes slot data, a synthetic waveform, sound values and a live record straight
 * into the model and processor, then builds the panel on top of them. The renderer ticks the page
 * and runs the message loop before taking the snapshot, and the view goes away before the rig it
 * refers to.
 */
#include "BrenvikTrackPages.h"

#include "PageBackdrop.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/LfoPanel.h"
#include "gui_brenvik/SamplePanel.h"
#include "gui_harness/RenderHarness.h"
#include "support/BrenvikEditorRig.h"
#include "support/TestUtil.h"

#include <cmath>
#include <cstring>

namespace BrenvikTrackPages
{
namespace
{
// Counted from 0, so this is the third track. The sound, the panels and the live record share this
// index; with different ones the playhead would belong to another track.
constexpr int track = 2;
constexpr std::uint32_t sampleHash = 0x51000010;

/** Slot 5 holds a sample; with `overview` its waveform arrives as the instrument would send it. */
void prepareSlot (Brenvik::Settings& settings, bool overview)
{
    settings.setSampleSlotInfo (5, Brenvik::SampleSlotInfo { 5, sampleHash, 48000, 0 });
    // The name is stored under the sample's hash, not the slot, so it has to be the same hash as
    // in the slot info above.
    settings.sampleNameCache.setName (sampleHash, "BREAK 120");
    if (!overview)
        return;
    std::uint8_t header[16] {}, upper[360], lower[360];
    // The waveform is tied to its sample by the hash at byte 4 of the header, written in the
    // host's byte order; the other header bytes stay zero.
    std::memcpy (header + 4, &sampleHash, sizeof sampleHash);
    for (int i = 0; i < 360; ++i)
    {
        // A decaying hit every 90 columns.
        const double envelope = std::exp (-(double) (i % 90) / 25.0);
        const double wiggle = 0.6 + 0.4 * std::sin (i * 0.9);
        // The wiggle lies between 0.2 and 1, so the result stays within 0 to 120. Column 0 gives
        // 120 * 1 * 0.6 = 72; at column 90 the envelope starts again at 1 and gives 41.
        upper[i] = static_cast<std::uint8_t> ((int) (120.0 * envelope * wiggle));
        lower[i] = static_cast<std::uint8_t> (-(int) (118.0 * envelope * (1.0 - 0.3 * std::cos (i * 1.3))));
    }
    settings.sampleWaveformCache.setWaveform (header, upper, lower, 360);
}

/** The instrument's play position and LFO output for the track, as one decoded record gives them. */
void decodeLive (Brenvik::BrenvikAudioProcessor& p, std::int16_t playPosition, std::int8_t lfoOutput)
{
    // Starts zeroed, so the other tracks report position and output 0. Decoding takes a whole
    // record, which is why both markers are filled in too.
    Brenvik::PrivateDataRecord record {};
    record.startMarker = Brenvik::privateDataStartMarker;
    record.endMarker = Brenvik::privateDataEndMarker;
    record.playPosition[track] = static_cast<std::uint16_t> (playPosition);
    record.tracks[track].lfoDisplayValue = static_cast<std::uint8_t> (lfoOutput);
    p.getRealtimeState().decode (record);
}

std::unique_ptr<juce::Component> makePage (const juce::String& name, tltest::BrenvikEditorRig& rig)
{
    using namespace Brenvik;
    auto& p = rig.processor();
    auto& sound = rig.model().getKit().getSound (track);
    auto set = [&] (const juce::Identifier& id, int v) { sound.setValueFromMachine (id, v, false); };
    if (name.startsWith ("BrenvikSamplePage"))
    {
        // Just the exact name gets a waveform; the NoOverview variant shares the branch but keeps
        // slot info and name alone.
        prepareSlot (rig.model().getSettings(), name == "BrenvikSamplePage");
        set (Sound_SampleTune, 16384 + 512);
        set (Sound_SamplePlayMode, 2 << 8);
        // Has to name the slot prepareSlot() filled, otherwise the page would show a different
        // one.
        set (Sound_SampleSlot, 5 << 8);
        set (Sound_SampleStart, 15 << 8);
        set (Sound_SampleLength, 75 << 8);
        set (Sound_SampleLoopPos, (45 << 8) + 1);
        set (Sound_SampleLevel, 100 << 8);
        decodeLive (p, 13000, 0);
        auto page = std::make_unique<SamplePanel> (p, sound, track);
        page->setParameterIds (Sound_SampleTune, Sound_SamplePlayMode, Sound_SampleBitReduction, Sound_SampleSlot, Sound_SampleStart,
                               Sound_SampleLength, Sound_SampleLoopPos, Sound_SampleLevel);
        page->setHue (10);
        return page;
    }
    set (Sound_LfoWaveform, 1 << 8);
    set (Sound_LfoTrig, 1 << 8);
    set (Sound_LfoStart, 32 << 8);
    set (Sound_LfoMult, 14 << 8);
    set (Sound_LfoSpeed, 16384 + 4096);
    set (Sound_LfoDepth, 16384 + 6000);
    int destination = 0;
    // The destination number depends on the sound, so it is looked up from the filter frequency's
    // identifier. If there is none, the present destination is kept.
    if (sound.getModulationDestination (Sound_FilterFrequency, destination))
        set (Sound_LfoDest, destination << 8);
    decodeLive (p, 0, 64);
    auto page = std::make_unique<LfoPanel> (p, sound, track, 0, track);
    page->setParameterIds (Sound_LfoSpeed, Sound_LfoMult, Sound_LfoFade, Sound_LfoTrig, Sound_LfoStart, Sound_LfoWaveform, Sound_LfoDest,
                           Sound_LfoDepth);
    page->setHue (12);
    return page;
}
} // namespace

const std::vector<Page>& pages()
{
    static const std::vector<Page> all {
        { "BrenvikSamplePage", 676, 222, "sampler track SAMPLE page: slot 5's waveform, the played part, loop and playhead" },
        { "BrenvikSamplePageNoOverview", 676, 222, "sampler track SAMPLE page before the slot's waveform has arrived" },
        { "BrenvikLfoPage", 676, 146, "sampler track LFO page: sine, TRIG, the filter frequency as destination" },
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

juce::Image render (const Page& page, int width, int height, float scale, int ticks)
{
    tltest::BrenvikEditorRig rig;
    if (!rig.waitUntilRead())
        return {};
    // makePage() treats each name outside the SAMPLE pages as the LFO page and so doesn't return
    // null, which the backdrop relies on.
    PageBackdrop view (makePage (page.name, rig));
    view.setSize (width, height);
    rig.tick (juce::jlimit (1, 1000, ticks));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
    return RenderHarness::snapshot (view, width, height, scale);
}
} // namespace BrenvikTrackPages
