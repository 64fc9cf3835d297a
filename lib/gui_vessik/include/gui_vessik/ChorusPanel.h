/*
 * Declares the chorus page as an EffectPage whose controls are plain members, so they live exactly
 * as long as the panel. Ten parameters are bound through setParameterIds, while the chorus graph
 * and the input filter are displays without a slot of their own.
 */
#pragma once

#include "gui_shared/graphs/ChorusGraph.h"
#include "gui_shared/graphs/FilterGraph.h"
#include "gui_vessik/EffectPage.h"

namespace Vessik
{
/** The chorus: six knobs, the bipolar feedback, the delay and reverb sends, the level, the width display
    and the input filter graph. */
class ChorusPanel : public EffectPage
{
public:
    // The values run from 0 in the same order as the arguments of setParameterIds, so a new slot
    // has to be inserted at the same place in both.
    enum SlotIndex
    {
        preDelaySlot,
        speedSlot,
        depthSlot,
        widthSlot,
        hpFilterSlot,
        lpFilterSlot,
        feedbackSlot,
        delaySendSlot,
        reverbSendSlot,
        sendLevelSlot
    };

    explicit ChorusPanel (VessikAudioProcessor& processor);
    ~ChorusPanel() override;

    // All ten arguments have the same type, so two swapped identifiers still compile and would
    // bind the wrong parameters.
    void setParameterIds (const juce::Identifier& preDelay, const juce::Identifier& speed, const juce::Identifier& depth,
                          const juce::Identifier& width, const juce::Identifier& hpFilter, const juce::Identifier& lpFilter,
                          const juce::Identifier& feedback, const juce::Identifier& delaySend, const juce::Identifier& reverbSend,
                          const juce::Identifier& sendLevel);

    void sourceUpdated (SafeChangeBroadcaster&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    SmallLabel preDelayLabel { "Predelay" }, speedLabel { "Speed" }, depthLabel { "Depth" }, widthLabel { "Width" },
        hpFilterLabel { "HP Filter" }, lpFilterLabel { "LP Filter" }, feedbackLabel { "Feedback" }, delayLabel { "Delay" },
        reverbLabel { "Reverb" };
    UnidirectionalKnob preDelay { "Predelay" }, speed { "Speed" }, depth { "Depth" }, width { "Width" }, hpFilter { "HP Filter" },
        lpFilter { "LP Filter" };
    VerticalSlider volume;
    ChorusGraph chorusGraph;
    DuodirectionalKnob feedback { "Feedback" };
    CircleSlider delaySend;
    CubeSlider reverbSend;
    BPFilter inputFilter;
};
} // namespace Vessik
