#pragma once
// The kit tab's CHORUS page: LFO speed and depth, stereo width with its picture, the input high-pass with
// its draggable curve, and the chorus's sends into the delay and the reverb.

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_faltrum/RectangleWidget.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/DrawnRotarySliders.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_shared/graphs/ChorusGraph.h"
#include "gui_shared/graphs/FilterGraph.h"
#include "gui_synth/SynthKnobs.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Faltrum
{
class FaltrumAudioProcessor;

/** The high-pass response curve: a filter graph whose one handle (node 0's x) is the cut-off 0..127. */
class HPFilter : public FilterGraph
{
public:
    using FilterGraph::FilterGraph;
};

class ChorusPanel : public zandorix::Panel,
                    public MachineDataObject::Listener<int, MachineDataObject>,
                    public juce::Slider::Listener,
                    public BaseKnob::Listener,
                    public SafeChangeListener,
                    public juce::Timer
{
public:
    static constexpr int pageHue = 12;

    explicit ChorusPanel (FaltrumAudioProcessor& processor);
    ~ChorusPanel() override;

    void setParameterIds();

    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier&, int) override;
    void sliderValueChanged (juce::Slider*) override;
    void knobValueChanged (BaseKnob&, double) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;

    SmallLabel chorusHeading { "Chorus Width" }, speedLabel { "Speed" }, depthLabel { "Depth" }, widthLabel { "Width" },
        highPassLabel { "HP Filter" }, highPassHeading { "High-Pass Filter" }, delayLabel { "Delay" }, reverbLabel { "Reverb" };
    UniHighResKnob speed { "Speed" }, depth { "Depth" };
    UnidirectionalKnob width { "Width" }, highPass { "HP Filter" };
    ChorusGraph chorusGraph;
    CircleSlider delaySend;
    CubeSlider reverbSend;
    juce::Identifier speedId, depthId, widthId, highPassId, delaySendId, reverbSendId;
    HPFilter highPassGraph;
    RectangleWidget upperLine, lowerLine;

private:
    MachineDataObject& effects;
};

} // namespace Faltrum
