#pragma once

#include "gui_machine/BaseKnob.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_synth/SynthGraphs.h"
#include "gui_synth/SynthKnobs.h"
#include "gui_vessik/SoundPage.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Vessik
{
class Sound;

/** A track's first filter, the four-pole ladder: frequency (raw), resonance, overdrive, keytrack,
    envelope depth and the resonance boost switch, with a response graph whose handle sets frequency
    and resonance. */
class Filter1Panel : public SoundPage,
                     public BaseKnob::Listener,
                     public juce::Button::Listener,
                     public SafeChangeListener,
                     public juce::Timer
{
public:
    static constexpr int menuMask = 0x3e00;

    Filter1Panel (VessikAudioProcessor& processor, Sound& sound);
    ~Filter1Panel() override;

    /** Resonance, frequency, envelope depth, keytrack, overdrive (always `Sound_FilterOverdrive`),
        resonance boost (may be empty: the switch then writes nothing). */
    void setParameterIds (const juce::Identifier& resonance, const juce::Identifier& frequency, const juce::Identifier& envDepth,
                          const juce::Identifier& keytrack, const juce::Identifier& overdrive, const juce::Identifier& resonanceBoost);

    void onDataChanged (MachineDataObject*, const juce::Identifier&, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void buttonClicked (juce::Button*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override { fadeHighlights(); }
    void resized() override;

    std::vector<RightClickTarget> rightClickTargets() const override;
    juce::Rectangle<int> backdropArea() const override;

    zandorix::FourPoleFilterComponent graph;
    UniHighResKnob frequencyKnob { "Frequency" };
    UnidirectionalKnob resonanceKnob { "Resonance" };
    DuodirectionalKnob overdriveKnob { "Overdrive" };
    DuodirectionalKnob keytrackKnob { "Keytrack" };
    DuodirectionalKnob envDepthKnob { "Env. Depth" };
    LabeledOnOffButton boostButton { "Res. Boost" };
    SmallLabel frequencyCaption { "Frequency" }, resonanceCaption { "Resonance" }, overdriveCaption { "Overdrive" },
        keytrackCaption { "Keytrack" }, envDepthCaption { "Env. Depth" };

    juce::Identifier resonanceId, frequencyId, envDepthId, keytrackId, overdriveId, boostId;
};
} // namespace Vessik
