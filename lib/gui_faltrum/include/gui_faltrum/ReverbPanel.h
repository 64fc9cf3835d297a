#pragma once
// The kit tab's REVERB page: pre-delay and decay with the decay picture, the feedback path's shelving
// (frequency and gain) and the input's high- and low-pass, both as draggable curves.

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_faltrum/ModulationPopupMenu.h"
#include "gui_faltrum/RectangleWidget.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_shared/graphs/FilterGraph.h"
#include "gui_synth/SynthGraphs.h"
#include "gui_synth/SynthKnobs.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Faltrum
{
class FaltrumAudioProcessor;

class ReverbPanel : public zandorix::Panel,
                    public MachineDataObject::Listener<int, MachineDataObject>,
                    public BaseKnob::Listener,
                    public SafeChangeListener,
                    public juce::Timer
{
public:
    static constexpr int pageHue = 14;
    static constexpr juce::uint32 boxColour = 0xff282d30;

    ReverbPanel (FaltrumAudioProcessor& processor, MachineDataObject& effects, int menuFlags);
    ~ReverbPanel() override;

    void setParameterIds();

    /** The decay step's text: "Infinite" at 128, else the step. */
    static juce::String decayText (double step);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier&, int) override;
    void knobValueChanged (BaseKnob&, double) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;

    /** The identifier of the knob under a point of the page, in the right-click order; empty elsewhere. */
    juce::Identifier controlAt (juce::Point<int> pagePoint) const;

    MachineDataObject& effects;
    ModulationPopupMenu menu;
    SmallLabel preDelayLabel { "Pre-Delay" }, decayLabel { "Decay Time" }, frequencyLabel { "Frequency" }, gainLabel { "Gain" },
        lowPassLabel { "LP Filter" }, highPassLabel { "HP Filter" };
    UniHighResKnob preDelay { "Pre-Delay" };
    UnidirectionalKnob frequency { "Shelving Frequency" };
    UniHighResKnob gain { "Shelving Gain" };
    UnidirectionalKnob lowPass { "LP Filter" }, highPass { "HP Filter" };
    ListKnob decay { "DecayTime", 128, &ReverbPanel::decayText };
    ReverbDecayGraph decayGraph;
    juce::Identifier preDelayId, decayId, frequencyId, gainId, lowPassId, highPassId;
    BPFilter inputGraph;
    ShelvingFilter shelvingGraph;
    SmallLabel shelvingHeading { "Feedback Shelving" }, inputHeading { "Input Filtering" };
    std::array<RectangleWidget, 5> lines;
};

} // namespace Faltrum
