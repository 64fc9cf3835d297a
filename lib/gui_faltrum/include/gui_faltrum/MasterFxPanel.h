/*
 * Two panels tie on-screen controls to values of a shared kind of data object, in both directions:
 * control callbacks carry the user's edits, and onDataChanged carries changes reported by the
 * object. Each panel keeps an Identifier beside each control as the key that links the two. The
 * first panel listens to knobs and sliders, the second to sliders alone.
 */
#pragma once
// The kit tab's MASTER page (overdrive and the final mix volume) and its INPUT SENDS page (the external
// input's sends to chorus, delay and reverb), both on the kit's effects object.

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_faltrum/ConeSlider.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/DrawnRotarySliders.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "machine_data/MachineDataListener.h"

namespace Faltrum
{
class FaltrumAudioProcessor;

class MasterFxPanel : public zandorix::Panel,
                      public MachineDataObject::Listener<int, MachineDataObject>,
                      public BaseKnob::Listener,
                      public juce::Slider::Listener,
                      public juce::Timer
{
public:
    explicit MasterFxPanel (FaltrumAudioProcessor& processor);
    ~MasterFxPanel() override;

    // overdriveId and levelId are default-constructed, so they are null and match no named
    // parameter until they are assigned.
    void setParameterIds();

    void onDataChanged (MachineDataObject*, const juce::Identifier&, int) override;
    void knobValueChanged (BaseKnob&, double) override;
    void sliderValueChanged (juce::Slider*) override;
    // JUCE runs this on the message thread, and only after startTimer has been called.
    void timerCallback() override;
    void resized() override;

    SmallLabel overdriveLabel { "Overdrive" }, volumeLabel { "Pattern Volume" };
    OverdriveSlider overdrive;
    UnidirectionalKnob volume { "Volume" };
    juce::Identifier overdriveId, levelId;

private:
    // Held by reference and not owned, so the object must outlive the panel.
    MachineDataObject& effects;
};

class InputSendsPanel : public zandorix::Panel,
                        public MachineDataObject::Listener<int, MachineDataObject>,
                        public juce::Slider::Listener,
                        public juce::Timer
{
public:
    explicit InputSendsPanel (FaltrumAudioProcessor& processor);
    ~InputSendsPanel() override;

    void setParameterIds();

    void onDataChanged (MachineDataObject*, const juce::Identifier&, int) override;
    void sliderValueChanged (juce::Slider*) override;
    void timerCallback() override;
    void resized() override;

    SmallLabel chorusLabel { "Chorus" }, delayLabel { "Delay" }, reverbLabel { "Reverb" };
    ConeSlider chorusSend;
    CircleSlider delaySend;
    CubeSlider reverbSend;
    juce::Identifier chorusId, delayId, reverbId;

private:
    // Gives the three differently typed sliders one common base type, so a caller can handle a
    // send by its identifier alone; the result is a pointer, so check it before use.
    DrawnRotarySlider* sendFor (const juce::Identifier&);
    MachineDataObject& effects;
};

} // namespace Faltrum
