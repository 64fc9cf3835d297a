/*
 * Declares four effect panels built to one pattern, together with the functions that turn raw
 * values into the text a user reads. Changes from the instrument reach onDataChanged together with
 * the parameter's identifier, while user edits come in through the callbacks of the knob, slider
 * and button listener bases. The data object is fixed at construction, but the identifier members
 * start out null, so setParameterIds has to run before a panel can tell one parameter from
 * another. A right click takes its own path: findRightClickTarget turns the point into an
 * identifier, for which the modulation menu opens.
 */
#pragma once
// The kit effect pages: compressor, delay, distortion and reverb. Each binds the identifiers its
// effects tab hands it through setParameterIds on the kit's effect data object, follows the
// instrument through its data listener and writes user edits back. Message thread only.

#include "gui_korrim/ModulationPopupMenu.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/PrePostSelector.h"
#include "gui_shared/ValueSelectors.h"
#include "gui_shared/graphs/DelayReverbGraphs.h"
#include "gui_shared/graphs/DistKneeGraphs.h"
#include "gui_shared/graphs/FilterGraph.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Korrim
{
// Only references to this class appear below, so a forward declaration is enough; code that calls
// into the processor needs its full definition.
class KorrimAudioProcessor;

namespace EffectTexts
{
/** "0.03" ... "30" for 0..6, "error" otherwise. */
juce::String attackText (double v);
/** "0.1" ... "2", "A1", "A2" for 0..7, "error" otherwise. */
juce::String releaseText (double v);
/** trunc(v * 100 / 64). */
juce::String feedbackText (double v);
/** "Inf" for 127, else v + 1. */
juce::String decayText (double v);
} // namespace EffectTexts

// Six knobs and two selectors, with one identifier for each of these eight controls. The knee
// graph has no identifier of its own, because it pictures values that belong to other controls.
class CompressorPanel : public zandorix::Panel,
                        public MachineDataObject::Listener<int, MachineDataObject>,
                        public juce::Slider::Listener,
                        public BaseKnob::Listener,
                        public SafeChangeListener,
                        public juce::Timer
{
public:
    CompressorPanel (KorrimAudioProcessor& processor, MachineDataObject* dataObject, int trackIndex);
    ~CompressorPanel() override;

    // All eight arguments have the same type, so two swapped identifiers compile without a warning
    // and bind controls to the wrong parameters. The order is that of the identifier members
    // below, not that of the knobs.
    void setParameterIds (const juce::Identifier& threshold, const juce::Identifier& makeupGain, const juce::Identifier& mix,
                          const juce::Identifier& ratio, const juce::Identifier& sidechainEq, const juce::Identifier& attack,
                          const juce::Identifier& release, const juce::Identifier& volume);

    /** The parameter a right click at this point opens the menu for; empty for none. */
    juce::Identifier findRightClickTarget (juce::Point<int> positionInPanel);

    // JUCE gives event positions relative to the component that received the click, whereas
    // findRightClickTarget expects panel coordinates, so a click received by a child has to be
    // converted before the lookup.
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    // The slider listener base makes this override mandatory. The body is empty, so a slider edit
    // reported here changes nothing; knob edits go through knobValueChanged.
    void sliderValueChanged (juce::Slider*) override {}
    void knobValueChanged (BaseKnob&, double value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;

    // The pointer cannot be redirected after construction, so showing another data object takes a
    // new panel; setParameterIds changes only which of this object's parameters are used.
    MachineDataObject* const trackDataObject;
    ModulationPopupMenu modulationMenu;
    SmallLabel thresholdLabel { "Threshold" }, mixLabel { "Mix" }, attackLabel { "Attack (ms)" }, releaseLabel { "Release (s)" },
        makeupLabel { "Makeup Gain" }, volumeLabel { "Volume" };
    UnidirectionalKnob threshold { "Threshold" }, mix { "Mix" };
    // These two are list knobs since their positions name uneven steps instead of a linear scale.
    // Attack has seven texts for 0 to 6; release has eight for 0 to 7, where 6 reads "A1" and 7
    // reads "A2".
    ListKnob attack, release;
    UnidirectionalKnob volume { "Volume Level" }, makeupGain { "Makeup Gain" };
    juce::Identifier thresholdId, makeupGainId, mixId, ratioId, sidechainEqId, attackId, releaseId, volumeId;
    CompressionRatioSelector ratioSelector;
    SidechainEQSelector sidechainSelector;
    KneeGraph kneeGraph;
};

// Six knobs, two vertical sliders and one switch share nine identifiers, which is why the panel
// implements the knob, slider and button listeners side by side.
class DelayPanel : public zandorix::Panel,
                   public MachineDataObject::Listener<int, MachineDataObject>,
                   public juce::Slider::Listener,
                   public BaseKnob::Listener,
                   public juce::Button::Listener,
                   public SafeChangeListener,
                   public juce::Timer
{
public:
    DelayPanel (KorrimAudioProcessor& processor, MachineDataObject* dataObject, int trackIndex);
    ~DelayPanel() override;

    // The high pass comes before the low pass here, while ReverbPanel::setParameterIds takes them
    // the other way round. An argument list copied between the two would exchange the filters
    // without a compile error.
    void setParameterIds (const juce::Identifier& time, const juce::Identifier& feedback, const juce::Identifier& highPass,
                          const juce::Identifier& lowPass, const juce::Identifier& width, const juce::Identifier& pingPong,
                          const juce::Identifier& reverbSend, const juce::Identifier& volume, const juce::Identifier& overdrive);

    juce::Identifier findRightClickTarget (juce::Point<int> positionInPanel);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void sliderValueChanged (juce::Slider*) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void buttonClicked (juce::Button*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;

    MachineDataObject* const trackDataObject;
    DelayRingGraph ringGraph;
    BPFilter bandPass;
    ModulationPopupMenu modulationMenu;
    SmallLabel timeLabel { "Time" }, hpLabel { "HP Filter" }, lpLabel { "LP Filter" }, overdriveLabel { "Overdrive" },
        feedbackLabel { "Feedback" }, widthLabel { "Stereo Width" };
    UnidirectionalKnob time { "Time" }, highPass { "HP Filter" }, lowPass { "LP Filter" }, overdrive { "Overdrive" };
    // Feedback is shown on a scale where 64 reads 100, so higher values read above 100: 127 gives
    // 12700 / 64 = 198.4, truncated to 198.
    ListKnob feedback;
    DuodirectionalKnob width { "Stereo Width" };
    LabeledOnOffButton pingPong { "Ping Pong" };
    VerticalSlider reverbSend, volume;
    juce::Identifier timeId, feedbackId, highPassId, lowPassId, widthId, pingPongId, reverbSendId, volumeId, overdriveId;
};

// The pre/post routing of delay and reverb is held here, next to the distortion it relates to, so
// DelayPanel and ReverbPanel have no identifier for it.
class DistortionPanel : public zandorix::Panel,
                        public MachineDataObject::Listener<int, MachineDataObject>,
                        public BaseKnob::Listener,
                        public juce::Timer
{
public:
    DistortionPanel (KorrimAudioProcessor& processor, MachineDataObject* dataObject, int trackIndex);
    ~DistortionPanel() override;

    void setParameterIds (const juce::Identifier& amount, const juce::Identifier& symmetry, const juce::Identifier& delayRouting,
                          const juce::Identifier& reverbRouting);

    juce::Identifier findRightClickTarget (juce::Point<int> positionInPanel);

    void mouseDown (const juce::MouseEvent&) override;
    // The empty override replaces any drawing inherited from the base panel, leaving the visible
    // content to the child components.
    void paint (juce::Graphics&) override {}
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void timerCallback() override;

    MachineDataObject* const trackDataObject;
    SmallLabel amountLabel { "Amount" }, symmetryLabel { "Symmetry" };
    UnidirectionalKnob amount { "Amount" };
    DuodirectionalKnob symmetry { "Symmetry" };
    PrePostSelector delayOption, reverbOption;
    juce::Identifier amountId, symmetryId, delayRoutingId, reverbRoutingId;
    DistGraph graph;
    ModulationPopupMenu modulationMenu;
};

// Decay time is the one parameter here with two controls, the knob and the "Inf" switch, so this
// panel keeps extra decay state that the other three do not need.
class ReverbPanel : public zandorix::Panel,
                    public MachineDataObject::Listener<int, MachineDataObject>,
                    public juce::Slider::Listener,
                    public BaseKnob::Listener,
                    public juce::Button::Listener,
                    public SafeChangeListener,
                    public juce::Timer
{
public:
    ReverbPanel (KorrimAudioProcessor& processor, MachineDataObject* dataObject, int trackIndex);
    ~ReverbPanel() override;

    // The low pass precedes the high pass, the reverse of DelayPanel. There is no argument for the
    // "Inf" switch, because it shares the decay time parameter.
    void setParameterIds (const juce::Identifier& preDelay, const juce::Identifier& decayTime, const juce::Identifier& shelvingFrequency,
                          const juce::Identifier& shelvingGain, const juce::Identifier& lowPass, const juce::Identifier& highPass,
                          const juce::Identifier& volume);

    juce::Identifier findRightClickTarget (juce::Point<int> positionInPanel);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void sliderValueChanged (juce::Slider*) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void buttonClicked (juce::Button*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;

    MachineDataObject* const trackDataObject;
    ModulationPopupMenu modulationMenu;
    SmallLabel preDelayLabel { "Pre-Delay" }, decayLabel { "Decay Time" }, frequencyLabel { "Frequency" }, gainLabel { "Gain" },
        lpLabel { "LP Filter" }, hpLabel { "HP Filter" };
    UnidirectionalKnob preDelay { "Pre-Delay" }, shelvingFrequency { "Shelving Frequency" }, shelvingGain { "Shelving Gain" },
        lowPass { "LP Filter" }, highPass { "HP Filter" };
    VerticalSlider volume;
    ListKnob decayTime;
    // Infinite decay is not a parameter of its own but the value 127 of decayTimeId. The switch
    // and the decay knob therefore show the same value and have to be kept in step.
    LabeledOnOffButton inf { "Inf" };
    juce::Identifier preDelayId, decayTimeId, shelvingFrequencyId, shelvingGainId, lowPassId, highPassId, volumeId;
    BPFilter bandPass;
    ReverbGraph reverbGraph;
    ShelvingFilter shelvingGraph;
    int decayValue = 0;
    // Starts at 126, the highest finite setting, so there is a finite value to return to even when
    // none has been remembered yet. decayText adds one, so 126 is displayed as "127" and cannot be
    // confused with the raw value 127, which reads "Inf".
    int decayBeforeInfinite = 126;
    // Has to equal the value that decayText prints as "Inf"; if only one of them changed, the text
    // and the switch would disagree about when the decay is infinite.
    const int infiniteDecayValue = 127;
};
} // namespace Korrim
