#pragma once
// The kit tab's "REVERB": pre-delay, decay, the feedback shelving filter and the input filter band of
// the kit's reverb, with its place before or after the compressor.

#include "gui_brenvik/ModulationPopupMenu.h"
#include "gui_brenvik/ParameterRightClick.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/DrawnRotarySliders.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_shared/PrePostSelector.h"
#include "gui_shared/graphs/FilterGraph.h"
#include "gui_synth/SynthKnobs.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Brenvik
{
class BrenvikAudioProcessor;

/** The decay time 1..128 as rings; 128 (infinite) reads "Inf" in place of the number box. */
class ReverbDecayKnob : public CircleSlider
{
public:
    static constexpr int infinite = 128, boxWidth = 80, boxHeight = 20;
    static constexpr juce::uint32 infColour = 0xfff0f0f0;

    ReverbDecayKnob();

    void valueChanged() override { updateTextBox(); }
    /** Shrinks the number box away at the infinite step and restores it elsewhere. */
    void updateTextBox();
    void paint (juce::Graphics&) override;
    /** Where "Inf" is drawn. */
    juce::Rectangle<int> infTextBox() const;
};

class ReverbPanel : public zandorix::Panel,
                    public MachineDataObject::Listener<int, MachineDataObject>,
                    public juce::Slider::Listener,
                    public BaseKnob::Listener,
                    public SafeChangeListener,
                    public juce::Timer
{
public:
    /** A section heading between two lines. */
    class Title : public juce::Component, public HasHue
    {
    public:
        explicit Title (const juce::String& text);
        void paint (juce::Graphics&) override;
        /** The text's box, centred and as wide as the text (at most the component). */
        juce::Rectangle<int> textBox() const;

        juce::String text;
        juce::Font font;
    };

    ReverbPanel (BrenvikAudioProcessor& processor, MachineDataObject* dataObject, int menuTrack);
    ~ReverbPanel() override;

    void setParameterIds (const juce::Identifier& preDelay, const juce::Identifier& decayTime, const juce::Identifier& shelvingFrequency,
                          const juce::Identifier& shelvingGain, const juce::Identifier& lowPass, const juce::Identifier& highPass,
                          const juce::Identifier& volume);

    std::vector<RightClickTarget> rightClickOrder();

    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void sliderValueChanged (juce::Slider*) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;

    BrenvikAudioProcessor& processor;
    MachineDataObject* const fxObject;
    ModulationPopupMenu modulationMenu;
    SmallLabel preDelayLabel { "Pre-Delay" }, decayLabel { "Decay Time" }, frequencyLabel { "Frequency" }, gainLabel { "Gain" },
        lpLabel { "LP Filter" }, hpLabel { "HP Filter" }, volumeLabel { "Mix Volume" };
    UniHighResKnob preDelay { "Pre-Delay" }, shelvingFrequency { "Frequency" }, shelvingGain { "Gain" }, lowPass { "LP Filter" },
        highPass { "HP Filter" }, volume { "Mix Volume" };
    ReverbDecayKnob decay;
    juce::Identifier preDelayId, decayId, shelvingFrequencyId, shelvingGainId, lowPassId, highPassId, volumeId;
    BPFilter bandGraph;
    ShelvingFilter shelvingGraph;
    PrePostSelector prePost;
    Title shelvingTitle { "FEEDBACK SHELVING" }, filterTitle { "INPUT FILTERING" };
    /** The page's right click: the control under the mouse opens its parameter's menu. */
    ParameterRightClick rightClick;

private:
    void showBand (int lowerEdge, int width);
};
} // namespace Brenvik
