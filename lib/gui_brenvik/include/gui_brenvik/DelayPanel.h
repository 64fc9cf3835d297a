/*
 * Presents the delay parameters of a single data object and carries them both ways: the knob,
 * slider and button callbacks bring the user's edits, and onDataChanged brings stored changes back
 * to the controls. The identifiers given to setParameterIds tell the parameters apart, so that
 * call has to come first. The ring graph is a second view of these settings, which is why feedback
 * has a helper for the ring besides its knob.
 */
#pragma once
// The kit tab's "DELAY": time, filters, width, feedback, ping-pong, reverb send and volume of the kit's
// delay, with the delay drawn as rings.

#include "gui_brenvik/ModulationPopupMenu.h"
#include "gui_brenvik/ParameterRightClick.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/DrawnRotarySliders.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_shared/graphs/DelayReverbGraphs.h"
#include "gui_synth/SynthKnobs.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Brenvik
{
class BrenvikAudioProcessor;

class DelayPanel : public zandorix::Panel,
                   public MachineDataObject::Listener<int, MachineDataObject>,
                   public juce::Slider::Listener,
                   public BaseKnob::Listener,
                   public juce::Button::Listener,
                   public SafeChangeListener,
                   public juce::Timer
{
public:
    // The menu takes track numbers as ModulationPopupMenu defines them: 16 acts on the kit's
    // effects and 0 to 7 on a track's sound. Other values are clamped, so 8 would act on track 7.
    DelayPanel (BrenvikAudioProcessor& processor, MachineDataObject* dataObject, int menuTrack);
    ~DelayPanel() override;

    void setParameterIds (const juce::Identifier& time, const juce::Identifier& feedback, const juce::Identifier& highPass,
                          const juce::Identifier& lowPass, const juce::Identifier& width, const juce::Identifier& pingPong,
                          const juce::Identifier& reverbSend, const juce::Identifier& volume, const juce::Identifier& none);

    /** The controls in the order a right click tests them. */
    std::vector<RightClickTarget> rightClickOrder();

    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void sliderValueChanged (juce::Slider*) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void buttonClicked (juce::Button*) override;
    // Deliberately empty body: a broadcast leaves this page unchanged, so periodic updates belong
    // in timerCallback.
    void sourceUpdated (SafeChangeBroadcaster&) override {}
    void timerCallback() override;

    BrenvikAudioProcessor& processor;
    // The pointer is fixed for the panel's lifetime, but the object behind it stays writable and
    // must outlive the panel.
    MachineDataObject* const fxObject;
    DelayRingGraph ringGraph;
    ModulationPopupMenu modulationMenu;
    SmallLabel timeLabel { "Delay Time" }, hpLabel { "HP Filter" }, lpLabel { "LP Filter" }, feedbackLabel { "Feedback" },
        widthLabel { "Stereo Width" }, volumeLabel { "Mix Volume" }, reverbLabel { "Reverb" };
    UniHighResKnob time { "Delay Time" }, highPass { "HP Filter" }, lowPass { "LP Filter" }, width { "Stereo Width" },
        volume { "Mix Volume" };
    ListKnob feedback;
    LabeledOnOffButton pingPong { "Pingpong" };
    CubeSlider reverbSend;
    juce::Identifier timeId, feedbackId, highPassId, lowPassId, widthId, pingPongId, reverbSendId, volumeId, noneId;
    /** The page's right click: the control under the mouse opens its parameter's menu. */
    ParameterRightClick rightClick;

private:
    // Serves the five high-resolution knobs: time, highPass, lowPass, width and volume. Feedback
    // is a ListKnob and doesn't fit the parameter type.
    void showHighRes (UniHighResKnob& knob, double value);
    void showFeedbackOnRing (double feedbackValue);
};
} // namespace Brenvik
