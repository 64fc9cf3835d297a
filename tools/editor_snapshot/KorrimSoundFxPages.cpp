/*
 * Lists the sound header, save panel and effect pages and builds the one asked for by name.
 * withSoundFxPages extends a list that other page sources have begun, while makeSoundFxPage turns
 * a name from that list into a live panel on the rig's processor and kit. A panel is created as
 * its own class, given its identifiers and hue where it takes them, and then handed over as a
 * plain component. The names in both functions must match, since a listed name without a branch
 * would yield null.
 */
#include "KorrimSoundFxPages.h"

#include "gui_korrim/EffectPanels.h"
#include "gui_korrim/SoundNamePanel.h"
#include "korrim_model/Kit.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "support/KorrimEditorRig.h"

namespace KorrimPages
{
std::vector<Page> withSoundFxPages (const std::vector<Page>& before)
{
    auto all = before;
    all.push_back ({ "SoundNamePanel", 904, 46, "sound page header: name, chromatic playback, reload, clear, save, load" });
    all.push_back ({ "TagPanel", 400, 220, "save panel: sound tags and the pool and library save buttons" });
    all.push_back ({ "CompressorPanel", 380, 284, "kit effect page: compressor" });
    all.push_back ({ "DelayPanel", 816, 200, "kit effect page: delay" });
    all.push_back ({ "DistortionPanel", 1000, 300, "kit effect page: distortion" });
    all.push_back ({ "ReverbPanel", 760, 200, "kit effect page: reverb" });
    return all;
}

std::unique_ptr<juce::Component> makeSoundFxPage (const juce::String& className, tltest::KorrimEditorRig& rig)
{
    using namespace Korrim;
    // Serves the header and save panel; the four effect panels bind to effectsTrack and its data
    // object instead.
    constexpr int track = 1;
    auto& p = rig.processor();
    auto* fx = rig.model().getKit().getTrackDataObject (KorrimAudioProcessor::effectsTrack);
    std::unique_ptr<zandorix::Panel> page;
    if (className == "SoundNamePanel")
    {
        // Kept under its concrete type until the identifiers are set, because after the move into
        // page this pointer is null.
        auto header = std::make_unique<SoundNamePanel> (p, track);
        header->setParameterIds (Sound_Name, Sound_ChromaticEnabledSample, Sound_ChromaticEnabledSynth);
        page = std::move (header);
    }
    else if (className == "TagPanel")
        page = std::make_unique<Korrim::TagPanel> (p, track);
    else if (className == "CompressorPanel")
    {
        auto c = std::make_unique<CompressorPanel> (p, fx, KorrimAudioProcessor::effectsTrack);
        // The identifiers are matched by position, so their order must follow the panel's own
        // parameter order.
        c->setParameterIds (FX_CompressorThreshold, FX_CompressorMakeupGain, FX_CompressorMix, FX_CompressorRatio, FX_CompressorSidechainEq,
                            FX_CompressorAttack, FX_CompressorRelease, FX_CompressorVolume);
        c->setHue (10);
        page = std::move (c);
    }
    else if (className == "DelayPanel")
    {
        auto d = std::make_unique<DelayPanel> (p, fx, KorrimAudioProcessor::effectsTrack);
        d->setParameterIds (FX_DelayTime, FX_DelayFeedback, FX_DelayHpFilter, FX_DelayLpFilter, FX_DelayWidth, FX_DelayPingPong,
                            FX_DelayReverbSend, FX_DelayVolume, FX_DelayOverdrive);
        d->setHue (11);
        page = std::move (d);
    }
    else if (className == "DistortionPanel")
    {
        auto d = std::make_unique<DistortionPanel> (p, fx, KorrimAudioProcessor::effectsTrack);
        d->setParameterIds (FX_DistAmount, FX_DistSymmetry, FX_DelayDistComp, FX_ReverbDistComp);
        d->setHue (13);
        page = std::move (d);
    }
    else if (className == "ReverbPanel")
    {
        auto r = std::make_unique<ReverbPanel> (p, fx, KorrimAudioProcessor::effectsTrack);
        r->setParameterIds (FX_ReverbPreDelay, FX_ReverbDecayTime, FX_ReverbShelvingFrequency, FX_ReverbShelvingGain, FX_ReverbLpFilter,
                            FX_ReverbHpFilter, FX_ReverbVolume);
        r->setHue (14);
        page = std::move (r);
    }
    // An unknown name leaves page null and the rig unticked; a built panel gets one tick before it
    // is handed out.
    if (page != nullptr)
        rig.tick();
    return page;
}
} // namespace KorrimPages
