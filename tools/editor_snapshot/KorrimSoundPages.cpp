/*
 * Lists the track sound pages and the effect LFO page and builds them on the track that the sound
 * showcase fills. One static table feeds both the combined list and the isSoundPage test, so the
 * two cannot disagree. makeSoundPage picks the panel by name, binds it to the showcase sound or
 * the effects track, then waits for the sample waveform before ticking the rig. The rig has to
 * outlive the returned component, which was built on its processor.
 */
#include "KorrimSoundPages.h"

#include "gui_korrim/AmpEnvelopePanel.h"
#include "gui_korrim/EnvelopePanel.h"
#include "gui_korrim/LfoPanels.h"
#include "gui_korrim/MixerConfigPanel.h"
#include "gui_korrim/ModulationTabContent.h"
#include "gui_korrim/SamplePanel.h"
#include "korrim_model/Kit.h"
#include "korrim_model/Sound.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "sim_korrim_device/KorrimSoundShowcase.h"
#include "support/KorrimEditorRig.h"

namespace KorrimPages
{
namespace
{
// Built on the first call and kept for the rest of the program. Both callers get the same vector,
// which is what makes the separate begin and end calls in withSoundPages a valid range.
const std::vector<Page>& soundPages()
{
    static const std::vector<Page> pages = {
        { "SamplePanel", 676, 190, "track sound page: sample slot, tune, start and end, loop, level, waveform" },
        { "EnvelopePanel", 236, 492, "track sound page: filter envelope and multimode filter" },
        { "AmpEnvelopePanel", 440, 492, "track sound page: amp envelope, pan, sends and volume" },
        { "MixerConfigPanel", 300, 100, "track sound page: velocity to volume" },
        { "LfoPanel", 676, 126, "track sound page: the track's LFO" },
        { "LfoFxPanel", 380, 244, "kit effect page: the effect LFO" },
        { "ModulationTabContent", 1000, 400, "track sound page: velocity destinations and depths" },
        { "ModulationTabContentAftertouch", 1000, 400, "track sound page: aftertouch destinations and depths" },
    };
    return pages;
}
} // namespace

std::vector<Page> withSoundPages (const std::vector<Page>& before)
{
    auto all = before;
    all.insert (all.end(), soundPages().begin(), soundPages().end());
    return all;
}

bool isSoundPage (const juce::String& className)
{
    // The match is exact and case-sensitive: "LfoPanel" is found, "LfoPanel1" is not.
    for (const auto& p : soundPages())
        if (className == p.name)
            return true;
    return false;
}

std::unique_ptr<juce::Component> makeSoundPage (const juce::String& className, tltest::KorrimEditorRig& rig)
{
    using namespace Korrim;
    // Taken from the showcase rather than written as a number, so the panels stay on the track
    // whose sound it prepares.
    constexpr int track = SimKorrim::SoundShowcase::track;
    auto& p = rig.processor();
    auto& sound = rig.model().getKit().getSound (track);
    std::unique_ptr<zandorix::Panel> page;
    if (className == "SamplePanel")
    {
        // Sound_SampleSlot goes in twice, once to the constructor and once as the last identifier
        // below; change both together.
        auto s = std::make_unique<SamplePanel> (p, sound, Sound_SampleSlot, track);
        s->setParameterIds (Sound_SampleTune, Sound_SampleFineTune, Sound_SampleBitReduction, Sound_SampleStart, Sound_SampleEnd,
                            Sound_SampleLoop, Sound_SampleLevel, Sound_SampleSlot);
        s->setHue (10);
        page = std::move (s);
    }
    else if (className == "EnvelopePanel")
    {
        auto e = std::make_unique<EnvelopePanel> (p, &sound, track);
        e->setParameterIds (Sound_FilterAttack, Sound_FilterDecay, Sound_FilterSustain, Sound_FilterRelease, Sound_FilterEnvRestart,
                            Sound_FilterResonance, Sound_FilterFrequency, Sound_FilterEnvDepth, Sound_FilterType);
        e->setHue (11);
        page = std::move (e);
    }
    else if (className == "AmpEnvelopePanel")
    {
        auto a = std::make_unique<AmpEnvelopePanel> (p, &sound, track);
        a->setParameterIds (Sound_AmpAttack, Sound_AmpHold, Sound_AmpDecay, Sound_AmpOverdrive, Sound_AmpPan, Sound_AccentLevel,
                            Sound_AmpVolume, Sound_AmpReverbSend, Sound_AmpDelaySend);
        a->setHue (13);
        page = std::move (a);
    }
    else if (className == "MixerConfigPanel")
    {
        auto m = std::make_unique<MixerConfigPanel> (p, &sound);
        m->setParameterIds (Sound_VelocityVolMode);
        m->setHue (8);
        page = std::move (m);
    }
    else if (className == "LfoPanel")
    {
        auto l = std::make_unique<LfoPanel> (p, &sound, track);
        l->setParameterIds (Sound_LfoSpeed, Sound_LfoMult, Sound_LfoFade, Sound_LfoTrig, Sound_LfoStart, Sound_LfoWaveform, Sound_LfoDest,
                            Sound_LfoDepth);
        l->setHue (12);
        page = std::move (l);
    }
    else if (className == "LfoFxPanel")
    {
        // Unlike the track LFO above, this panel reads the effects track's data object, so it
        // needs the FX_ identifiers and not the Sound_ ones.
        auto l = std::make_unique<LfoFxPanel> (p, rig.model().getKit().getTrackDataObject (KorrimAudioProcessor::effectsTrack),
                                               KorrimAudioProcessor::effectsTrack);
        l->setParameterIds (FX_LfoSpeed, FX_LfoMult, FX_LfoFade, FX_LfoTrig, FX_LfoStart, FX_LfoWaveform, FX_LfoDest, FX_LfoDepth);
        l->setHue (12);
        page = std::move (l);
    }
    else if (className == "ModulationTabContent" || className == "ModulationTabContentAftertouch")
    {
        // Two page names share this class. The suffix picks the source:
        // "ModulationTabContentAftertouch" gives "AFTERTOUCH", the bare name gives "VELOCITY". No
        // identifiers are set here, only the hue.
        auto m = std::make_unique<ModulationTabContent> (p, className.endsWith ("Aftertouch") ? "AFTERTOUCH" : "VELOCITY", &sound);
        m->setHue (12);
        page = std::move (m);
    }
    if (page != nullptr)
    {
        // The sample overview arrives after the slot record.
        auto& waveforms = rig.model().getSettings().sampleWaveformCache;
        // Waits at most 200 x 10 ms, about two seconds, and tests the cache before each sleep, so
        // a waveform already there costs no time. Running out of tries is no error: the page is
        // returned as it stands. Sleeping dispatches no messages on this thread, so the entry has
        // to come from another one.
        for (int i = 0; i < 200 && !waveforms.contains (SimKorrim::SoundShowcase::sampleHash); ++i)
            juce::Thread::sleep (10);
        // Gives messages queued during the wait 50 ms to be handled, since the sleeps held them
        // up; the tick then comes after them.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        rig.tick();
    }
    return page;
}
} // namespace KorrimPages
