/*
 * Renders the envelope, LFO, oscillator, mixer, name and tag panels of a simulated instrument. Two
 * other modules contribute pages: pages() joins their tables to the local one, and make() asks
 * them in turn for names it does not handle itself. So render() can treat every entry alike: it
 * creates a rig, waits until it has been read, builds the panel on it, lets it update and takes
 * the snapshot. A page needs both a table entry and a branch in one of the make() functions.
 */
#include "VessikSoundPages.h"

#include "PageBackdrop.h"
#include "VessikNameTagPages.h"
#include "VessikOscillatorMixerPages.h"
#include "gui_harness/RenderHarness.h"
#include "gui_vessik/AmpEnvelopePanel.h"
#include "gui_vessik/FilterEnvelopePanel.h"
#include "gui_vessik/LFOPanel.h"
#include "gui_vessik/TrackLFOPanel.h"
#include "support/VessikEditorRig.h"
#include "vessik_model/Kit.h"
#include "vessik_model/Sound.h"
#include "vessik_model/VessikParameterIds.h"

namespace VessikSoundPages
{
namespace
{
constexpr int soundHue = 11;
constexpr int lfoHue = 12;

/** Track 1's LFO 1 or LFO 2 as the sound track tab builds it. */
std::unique_ptr<juce::Component> trackLfo (Vessik::VessikAudioProcessor& p, bool second)
{
    using namespace Vessik;
    auto& sound = p.getVessikInterface().getKit().getSound (0);
    // Both LFOs use the same class and sound; the flag selects the last constructor argument, the
    // identifiers and the mask index together.
    auto page = std::make_unique<TrackLFOPanel> (p, &sound, 1, second ? 0x200 : 0xe00);
    if (second)
        page->setParameterIds (Sound_Lfo2Waveform, Sound_Lfo2Depth1, Sound_Lfo2Depth2, Sound_Lfo2Dest1, Sound_Lfo2Dest2, Sound_Lfo2Speed,
                               Sound_Lfo2Mult, Sound_Lfo2Start, Sound_Lfo2Fade, Sound_Lfo2Trig);
    else
        page->setParameterIds (Sound_Lfo1Waveform, Sound_Lfo1Depth1, Sound_Lfo1Depth2, Sound_Lfo1Dest1, Sound_Lfo1Dest2, Sound_Lfo1Speed,
                               Sound_Lfo1Mult, Sound_Lfo1Start, Sound_Lfo1Fade, Sound_Lfo1Trig);
    // The first LFO's boxes get index 0 and the second's get 1, continuing the numbering that the
    // envelopes below use with 2 and 3.
    for (auto* box : { &page->destinationA, &page->destinationB })
        box->categoryMaskIndex = second ? 1 : 0;
    page->setHue (lfoHue);
    return page;
}

/** Track 1's filter or user envelope, with its first destination pointed at a parameter. */
std::unique_ptr<juce::Component> envelope (Vessik::VessikAudioProcessor& p, bool user)
{
    using namespace Vessik;
    auto& sound = p.getVessikInterface().getKit().getSound (0);
    // Chosen once and used for the write below, so that the example destination lands in the
    // envelope being shown.
    const auto& dest1 = user ? Sound_Env2Dest1 : Sound_EnvFilterDest1;
    int number = 0;
    // The user envelope is pointed at the second oscillator's pulse width and the filter envelope
    // at the first filter's frequency. If the sound has no number for the target, the destination
    // stays as it was. The factor 256 puts the number in the upper byte, so 2 would be stored as
    // 512.
    if (sound.getModulationDestination (user ? Sound_Osc2PulseWidth : Sound_Filter1Frequency, number))
        sound.setValueFromGui2 (dest1, number * 256);
    auto page = std::make_unique<FilterEnvelopePanel> (p, &sound, 1, 0x3e00, "T");
    // Both lists follow one order: two depths, two destinations, shape, then attack to gate
    // length. Swapping two entries would still compile, since all are identifiers.
    if (user)
        page->setParameterIds (Sound_Env2Depth1, Sound_Env2Depth2, Sound_Env2Dest1, Sound_Env2Dest2, Sound_Env2Shape, Sound_Env2Attack,
                               Sound_Env2Decay, Sound_Env2Sustain, Sound_Env2Release, Sound_Env2GateLength);
    else
        page->setParameterIds (Sound_EnvFilterDepth1, Sound_EnvFilterDepth2, Sound_EnvFilterDest1, Sound_EnvFilterDest2,
                               Sound_EnvFilterShape, Sound_EnvFilterAttack, Sound_EnvFilterDecay, Sound_EnvFilterSustain,
                               Sound_EnvFilterRelease, Sound_EnvFilterGateLength);
    // The sound track tab's modulation source numbers: 2 for the filter envelope, 3 for the user one.
    for (auto* box : { &page->destinationA, &page->destinationB })
    {
        box->categoryMaskIndex = user ? 3 : 2;
        box->targetTrack = 0;
    }
    page->setHue (soundHue);
    return page;
}

std::unique_ptr<juce::Component> make (const juce::String& name, tltest::VessikEditorRig& rig)
{
    using namespace Vessik;
    auto& p = rig.processor();
    if (name == "VessikFilterEnvelopePanel")
        return envelope (p, false);
    if (name == "VessikUserEnvelopePanel")
        return envelope (p, true);
    if (name == "VessikAmpEnvelopePanel")
    {
        auto& sound = p.getVessikInterface().getKit().getSound (0);
        // This panel takes just five identifiers and has no destination boxes to set up.
        auto page = std::make_unique<AmpEnvelopePanel> (p, &sound, 1, 0x3e00);
        page->setParameterIds (Sound_EnvAmpAttack, Sound_EnvAmpDecay, Sound_EnvAmpSustain, Sound_EnvAmpRelease, Sound_EnvAmpShape);
        page->setHue (soundHue);
        return page;
    }
    if (name == "VessikCvLfoPanel")
    {
        // Bound to the CV track instead of a sound, so its identifiers, mask index and target
        // track all differ from those of the track LFOs.
        auto& cv = p.getVessikInterface().getKit().getCv();
        auto page = std::make_unique<LFOPanel> (p, &cv, 6, 0x200, 23);
        page->setParameterIds (CV_Lfo1Waveform, CV_Lfo1Depth1, CV_Lfo1Depth2, CV_Lfo1Dest1, CV_Lfo1Dest2, CV_Lfo1Speed, CV_Lfo1Mult,
                               CV_Lfo1Start, CV_Lfo1Fade, CV_Lfo1Trig);
        for (auto* box : { &page->destinationA, &page->destinationB })
        {
            box->categoryMaskIndex = 8;
            box->targetTrack = 5;
        }
        page->setHue (lfoHue);
        return page;
    }
    if (name == "VessikTrackLfo1Panel")
        return trackLfo (p, false);
    if (name == "VessikTrackLfo2Panel")
        return trackLfo (p, true);
    // Reached only when no name above matched. Each call returns either a finished panel, which is
    // passed on with its ownership, or null, in which case the next source is tried.
    if (auto page = VessikOscillatorMixerPages::make (name, rig))
        return page;
    if (auto page = VessikNameTagPages::make (name, rig))
        return page;
    return nullptr;
}
} // namespace

const std::vector<Page>& pages()
{
    static const std::vector<Page> all = {
        { "VessikFilterEnvelopePanel", 336, 300, "synth sound page: track 1's filter envelope with destinations and depths" },
        { "VessikUserEnvelopePanel", 336, 300, "synth sound page: track 1's user envelope with destinations and depths" },
        { "VessikAmpEnvelopePanel", 336, 300, "synth sound page: track 1's amplitude envelope" },
        { "VessikCvLfoPanel", 600, 300, "synth CV page: the CV track's LFO 1" },
        { "VessikTrackLfo1Panel", 900, 130, "synth sound page: track 1's LFO 1" },
        { "VessikTrackLfo2Panel", 900, 130, "synth sound page: track 1's LFO 2" },
    };
    // The oscillator and mixer pages have a file of their own.
    static const std::vector<Page> withOscillators = []
    {
        // Copies the local table, which is static and already initialised, so the lambda needs no
        // capture. The result holds the six local pages, then four oscillator and mixer pages,
        // then two name and tag pages, twelve in all. It is built once, on the first call.
        auto list = all;
        for (const auto& page : VessikOscillatorMixerPages::pages())
            list.push_back (page);
        for (const auto& page : VessikNameTagPages::pages())
            list.push_back (page);
        return list;
    }();
    return withOscillators;
}

const Page* find (const juce::String& name)
{
    // Searches the joined list, so the other modules' pages are found here too. The pointer stays
    // valid because the list is static and is not changed after it is built.
    for (const auto& p : pages())
        if (name == p.name)
            return &p;
    return nullptr;
}

juce::Image render (const Page& page, int width, int height, float scale, int ticks)
{
    tltest::VessikEditorRig rig;
    if (!rig.waitUntilRead())
        return {};
    // Null here means that no make() function recognised the name; the caller gets an invalid
    // image, as when the instrument could not be read.
    auto made = make (page.name, rig);
    if (made == nullptr)
        return {};
    // Created after the rig, so the view is destroyed first, while the model behind the panel
    // still exists.
    PageBackdrop view (std::move (made));
    view.setSize (width, height);
    // Out-of-range counts are clamped: 0 becomes 1 and 5000 becomes 1000. The message loop then
    // gets 50 milliseconds to deliver pending timers and asynchronous updates before the capture.
    rig.tick (juce::jlimit (1, 1000, ticks));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return RenderHarness::snapshot (view, width, height, scale);
}
} // namespace VessikSoundPages
