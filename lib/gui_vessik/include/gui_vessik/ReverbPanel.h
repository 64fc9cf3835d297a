#pragma once

#include "gui_shared/graphs/FilterGraph.h"
#include "gui_synth/SynthGraphs.h"
#include "gui_vessik/EffectPage.h"

namespace Vessik
{
/** The reverb: pre-delay, decay time (0..127, as the instrument holds it), the feedback shelving, the
    input filters and the level, with the decay display and the shelving and input filter graphs. */
class ReverbPanel : public EffectPage
{
public:
    enum SlotIndex
    {
        preDelaySlot,
        decayTimeSlot,
        shelvingFrequencySlot,
        shelvingGainSlot,
        hpFilterSlot,
        lpFilterSlot,
        sendLevelSlot
    };

    explicit ReverbPanel (VessikAudioProcessor& processor);
    ~ReverbPanel() override;

    void setParameterIds (const juce::Identifier& preDelay, const juce::Identifier& decayTime, const juce::Identifier& shelvingFrequency,
                          const juce::Identifier& shelvingGain, const juce::Identifier& hpFilter, const juce::Identifier& lpFilter,
                          const juce::Identifier& sendLevel);

    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The decay knob's text: the step's number. */
    static juce::String decayText (double x);

    SmallLabel preDelayLabel { "Predelay" }, frequencyLabel { "Frequency" }, gainLabel { "Gain" }, hpFilterLabel { "HP Filter" },
        lpFilterLabel { "LP Filter" }, decayLabel { "Decay" };
    UnidirectionalKnob preDelay { "Predelay" }, frequency { "Frequency" }, gain { "Gain" }, hpFilter { "HP Filter" },
        lpFilter { "LP Filter" };
    VerticalSlider volume;
    ListKnob decayTime;
    ReverbDecayGraph decayGraph;
    BPFilter inputFilter;
    ShelvingFilter shelving;
};
} // namespace Vessik
