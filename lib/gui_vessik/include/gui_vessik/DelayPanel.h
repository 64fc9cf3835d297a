#pragma once

#include "gui_machine/HouseButtons.h"
#include "gui_shared/graphs/DelayReverbGraphs.h"
#include "gui_shared/graphs/FilterGraph.h"
#include "gui_vessik/EffectPage.h"

#include <memory>

namespace Vessik
{
/** The delay: time, feedback, width, filters, overdrive, the Ping Pong switch, the reverb send, the level,
    the ring display and the input filter graph. */
class DelayPanel : public EffectPage
{
public:
    enum SlotIndex
    {
        timeSlot,
        feedbackSlot,
        widthSlot,
        hpFilterSlot,
        lpFilterSlot,
        overdriveSlot,
        modeSlot,
        reverbSendSlot,
        sendLevelSlot
    };

    explicit DelayPanel (VessikAudioProcessor& processor);
    ~DelayPanel() override;

    void setParameterIds (const juce::Identifier& time, const juce::Identifier& feedback, const juce::Identifier& width,
                          const juce::Identifier& hpFilter, const juce::Identifier& lpFilter, const juce::Identifier& overdrive,
                          const juce::Identifier& mode, const juce::Identifier& reverbSend, const juce::Identifier& sendLevel);

    void sourceUpdated (SafeChangeBroadcaster&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The feedback knob's text: the percentage per echo, 0 to 198. */
    static juce::String feedbackText (double x);

    SmallLabel timeLabel { "Time" }, hpFilterLabel { "HP Filter" }, lpFilterLabel { "LP Filter" }, overdriveLabel { "Overdrive" },
        feedbackLabel { "Feedback" }, widthLabel { "Width" }, reverbLabel { "Reverb" };
    UnidirectionalKnob time { "Time" }, hpFilter { "HP Filter" }, lpFilter { "LP Filter" }, overdrive { "Overdrive" };
    ListKnob feedback;
    DuodirectionalKnob width { "Width" };
    std::unique_ptr<LabeledOnOffButton> pingPong;
    CubeSlider reverbSend;
    VerticalSlider volume;
    BPFilter inputFilter;
    DelayRingGraph ring;
    bool pingPongMode = false;
};
} // namespace Vessik
