#pragma once
// The kit tab's DELAY page: time, feedback, the feedback path's high- and low-pass, stereo width, ping-pong
// and the send into the reverb, with the delay's ring picture and a draggable band-pass curve.

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_faltrum/ModulationPopupMenu.h"
#include "gui_faltrum/RectangleWidget.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/DrawnRotarySliders.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_shared/graphs/DelayReverbGraphs.h"
#include "gui_shared/graphs/FilterGraph.h"
#include "gui_synth/SynthKnobs.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Faltrum
{
class FaltrumAudioProcessor;

class DelayPanel : public zandorix::Panel,
                   public MachineDataObject::Listener<int, MachineDataObject>,
                   public juce::Slider::Listener,
                   public BaseKnob::Listener,
                   public juce::Button::Listener,
                   public SafeChangeListener,
                   public juce::Timer
{
public:
    static constexpr int pageHue = 11;

    DelayPanel (FaltrumAudioProcessor& processor, MachineDataObject& effects, int menuFlags);
    ~DelayPanel() override;

    void setParameterIds();

    /** The feedback step's text: the integer part of step × 100 / 64 (0 to 198). */
    static juce::String feedbackText (double step);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier&, int) override;
    void sliderValueChanged (juce::Slider*) override;
    void knobValueChanged (BaseKnob&, double) override;
    void buttonClicked (juce::Button*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;

    /** The identifier of the control under a point of the page, in the right-click order; empty elsewhere. */
    juce::Identifier controlAt (juce::Point<int> pagePoint) const;

    MachineDataObject& effects;
    DelayRingGraph ringGraph;
    BPFilter filterGraph;
    ModulationPopupMenu menu;
    SmallLabel filterHeading { "Feedback Filters" }, timeLabel { "Delay Time" };
    UniHighResKnob time { "Time" };
    SmallLabel highPassLabel { "HP Filter" };
    UnidirectionalKnob highPass { "HP Filter" };
    SmallLabel lowPassLabel { "LP Filter" };
    UnidirectionalKnob lowPass { "LP Filter" };
    SmallLabel feedbackLabel { "Feedback" };
    ListKnob feedback { "Feedback", 127, &DelayPanel::feedbackText };
    SmallLabel widthLabel { "Stereo Width" };
    UniHighResKnob width { "Stereo Width" };
    LabeledOnOffButton pingPong { "Pingpong" };
    SmallLabel reverbLabel { "Reverb" };
    CubeSlider reverbSend;
    juce::Identifier timeId, feedbackId, highPassId, lowPassId, widthId, pingPongId, reverbSendId, noneId;
    std::array<RectangleWidget, 6> lines;
};

} // namespace Faltrum
