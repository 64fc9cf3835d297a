/*
 * Supplies the oscillator panels and the sound mixer of the first track to the sound pages, which
 * merge this table into their own and do the rendering. make() builds a panel on the caller's rig,
 * binds its parameters where the class takes them, and hands over ownership. The rig must outlive
 * the panel, which is given its processor and sound.
 */
#include "VessikOscillatorMixerPages.h"

#include "gui_vessik/OscillatorCommon.h"
#include "gui_vessik/OscillatorTunePanel.h"
#include "gui_vessik/SoundMixerPanel.h"
#include "support/VessikEditorRig.h"
#include "vessik_model/Kit.h"
#include "vessik_model/Sound.h"
#include "vessik_model/VessikParameterIds.h"

namespace VessikOscillatorMixerPages
{
namespace
{
constexpr int oscillatorHue = 14;
constexpr int mixerHue = 13;
} // namespace

const std::vector<VessikSoundPages::Page>& pages()
{
    static const std::vector<VessikSoundPages::Page> all = {
        { "VessikOsc1Panel", 900, 100, "synth sound page: track 1's first oscillator" },
        { "VessikOsc2Panel", 900, 100, "synth sound page: track 1's second oscillator" },
        { "VessikOscCommonPanel", 900, 120, "synth sound page: track 1's common oscillator settings" },
        { "VessikSoundMixerPanel", 600, 120, "synth sound page: track 1's mixer" },
    };
    return all;
}

std::unique_ptr<juce::Component> make (const juce::String& name, tltest::VessikEditorRig& rig)
{
    using namespace Vessik;
    auto& p = rig.processor();
    auto& sound = p.getVessikInterface().getKit().getSound (0);
    if (name == "VessikOsc1Panel" || name == "VessikOsc2Panel")
    {
        // One flag picks both the constructor argument and the set of identifiers, so the two
        // cannot disagree. Both calls list the identifiers in the same order, and a change to one
        // must be repeated in the other.
        const bool first = name == "VessikOsc1Panel";
        auto page = std::make_unique<OscillatorTunePanel> (p, &sound, first);
        if (first)
            page->setParameterIds (Sound_Osc1Level, Sound_Osc1Tune, Sound_Osc1Waveform, Sound_Osc1PulseWidth, Sound_Osc1SubOscillator,
                                   Sound_Osc1Detune, Sound_Osc1PitchMod, Sound_Osc1Am, Sound_Osc1Keytrack, Sound_Osc1PwmSpeed,
                                   Sound_Osc1PwmDepth);
        else
            page->setParameterIds (Sound_Osc2Level, Sound_Osc2Tune, Sound_Osc2Waveform, Sound_Osc2PulseWidth, Sound_Osc2SubOscillator,
                                   Sound_Osc2Detune, Sound_Osc2PitchMod, Sound_Osc2Am, Sound_Osc2Keytrack, Sound_Osc2PwmSpeed,
                                   Sound_Osc2PwmDepth);
        page->setHue (oscillatorHue);
        return page;
    }
    if (name == "VessikOscCommonPanel")
    {
        // Unlike its neighbours, this panel is given no identifiers here.
        auto page = std::make_unique<OscillatorCommon> (p, &sound);
        page->setHue (oscillatorHue);
        return page;
    }
    if (name == "VessikSoundMixerPanel")
    {
        auto page = std::make_unique<SoundMixerPanel> (p, &sound);
        // The last identifier is a kit parameter, the first track's level, among four that belong
        // to the sound.
        page->setParameterIds (Sound_FxChorusSend, Sound_FxDelaySend, Sound_FxReverbSend, Sound_AmpVolume, Kit_TrackLevel1);
        page->setHue (mixerHue);
        return page;
    }
    // A null result tells the sound pages to try their next source of panels.
    return nullptr;
}
} // namespace VessikOscillatorMixerPages
