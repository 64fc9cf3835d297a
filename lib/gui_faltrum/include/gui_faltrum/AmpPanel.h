#pragma once
// The AMP page of an FM track: the amplitude envelope (with infinite decay and release and the reset
// on trig), drive, the chorus, delay and reverb sends, pan and volume, each showing how far the
// instrument modulates it now; a right click opens the modulation menu.

#include "gui_faltrum/ConeSlider.h"
#include "gui_faltrum/InfiniteEnvelopeStage.h"
#include "gui_faltrum/ModulationPopupMenu.h"
#include "gui_faltrum/RectangleWidget.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/DrawnRotarySliders.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/graphs/EnvelopeGraphs.h"
#include "gui_synth/SynthKnobs.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>

namespace Faltrum
{
class FaltrumAudioProcessor;

class AmpPanel : public zandorix::Panel,
                 public MachineDataObject::Listener<int, MachineDataObject>,
                 public juce::Slider::Listener,
                 public BaseKnob::Listener,
                 public juce::Button::Listener,
                 public SafeChangeListener,
                 public juce::Timer
{
public:
    /** A stage that can be infinite (127). */
    using InfiniteStage = InfiniteEnvelopeStage;

    AmpPanel (FaltrumAudioProcessor& processor, MachineDataObject& sound, int trackIndex);
    ~AmpPanel() override;

    void setParameterIds();

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void sliderValueChanged (juce::Slider*) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void buttonClicked (juce::Button*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The parameter of the control under a screen point, in the menu's hit order; empty for none. */
    juce::Identifier controlAt (juce::Point<int> screenPoint) const;

    EnvelopePanelGraph<EnvData> graph;
    SmallLabel attackLabel { "Attack" }, decayLabel { "Decay" }, sustainLabel { "Sustain" }, releaseLabel { "Release" },
        decayInfLabel { juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")) },
        releaseInfLabel { juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")) }, resetLabel { "Reset" };
    LabeledOnOffButton decayInf { "" }, releaseInf { "" }, reset { "" };
    RectangleWidget lineA, lineB;
    InfiniteStage decayStage, releaseStage;
    TextBoxSlider attack, decay, sustain, release;
    ModulationSlider attackBar, decayBar, sustainBar, releaseBar;
    SmallLabel heading { "Amp Envelope" }, volumeLabel { "Volume" }, driveLabel { "Drive" }, panLabel { "Pan" }, delayLabel { "Delay" },
        reverbLabel { "Reverb" }, chorusLabel { "Chorus" };
    OverdriveSlider drive;
    ConeSlider chorus;
    DuodirectionalKnob pan { "Pan" };
    std::unique_ptr<UniHighResKnob> volume;
    std::unique_ptr<CircleSlider> delay;
    std::unique_ptr<CubeSlider> reverb;
    FaltrumAudioProcessor& processor;
    MachineDataObject& sound;
    const int trackIndex;
    ModulationPopupMenu menu;

private:
    std::pair<float, float> readModulation (int number);
    void showStage (InfiniteStage& stage, TextBoxSlider& box, ModulationSlider& bar, LabeledOnOffButton& toggle, int b, bool isDecay);
    void switchInfinity (InfiniteStage& stage, TextBoxSlider& box, LabeledOnOffButton& toggle, const juce::Identifier& id, bool isDecay);
};
} // namespace Faltrum
